// The order file managers show names in: runs of digits compared as numbers, letters without
// regard to case or accents, and the bytes only when nothing else tells two names apart.
#pragma once

#include <string>
#include <string_view>

namespace picturelist {

// The name as compared: ASCII letters in lower case, Latin letters with accents (Latin-1 and
// Latin Extended-A) as their base letters ("Æ" as "ae", "ß" as "ss"). Other bytes stay.
std::string FoldForOrder(std::string_view name);

// True when a comes before b. A strict total order on distinct names.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace picturelist
