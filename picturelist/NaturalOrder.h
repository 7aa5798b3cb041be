// The order file managers show names in: runs of digits compared as numbers, letters without
// regard to case or accents, and the bytes only when nothing else tells two names apart; and the
// order a folder's walk adds its files in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace picturelist {

// The name as compared: ASCII letters in lower case, Latin letters with accents (Latin-1 and
// Latin Extended-A) as their base letters ("Æ" as "ae", "ß" as "ss"). Other bytes stay.
std::string FoldForOrder(std::string_view name);

// True when a comes before b. A strict total order on distinct names.
bool NaturalLess(std::string_view a, std::string_view b);

// A name a folder's walk passes over: hidden entries (thumbnail caches, other systems' resource
// files) are not the person's pictures.
bool WalkPassesOver(std::string_view name);

// Files of one folder, named by their paths relative to it ("day 2/b.jpg"), in the order its walk
// adds them: each folder's items by NaturalLess, a sub-folder's files where the sub-folder
// stands. Gives positions in paths; a path with a name the walk passes over is left out.
std::vector<std::size_t> WalkOrder(const std::vector<std::string>& paths);

}  // namespace picturelist
