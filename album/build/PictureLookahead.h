// Converting the pictures of a build ahead of the writer, on other threads, so that every
// core works while the album is still written strictly in list order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "album/base/OrderedLookahead.h"
#include "album/build/BuildList.h"
#include "album/build/BuildProgress.h"
#include "album/convert/PictureConversion.h"

namespace album {

struct PreparedPicture {
  bool loaded = false;
  // What the program as a whole ran out of while reading or converting the picture ("not
  // enough memory", "too many open files"; see ExhaustedResource): not the picture's fault,
  // so the build ends rather than leave it out.
  std::string exhausted;
  std::string reason;              // why not, for a person, when not loaded
  std::string damage;              // for a person, when loaded from a damaged file
  std::string notes;               // what the decoder's libraries said of a file that reads well
  std::vector<std::string> steps;  // status texts of the conversion, in order
  std::optional<ConvertedPicture> converted;
};

// Loads and converts one picture; the status texts go to the observer as they happen.
// threads: how many threads its rescales may use.
PreparedPicture PreparePicture(const BuildItem& item, ConversionObserver& observer, unsigned threads = 1);

class PictureLookahead {
 public:
  struct Ahead {
    BuildItem item;  // what the row held when its conversion started
    PreparedPicture prepared;
  };
  using Lookahead = OrderedLookahead<std::int32_t, Ahead>;

  // threads: how many conversions may run at once (1: none ahead, all on the caller's thread).
  PictureLookahead(BuildList& list, BuildProgress& progress, unsigned threads,
                   Lookahead::ThreadStarter start = Lookahead::StartThread);

  // The picture of row k, converted now or earlier; status texts are shown on the progress.
  PreparedPicture Take(std::int32_t row, const BuildItem& item);

 private:
  void StartAhead(std::int32_t fromRow);

  BuildList& list_;
  BuildProgress& progress_;
  Lookahead lookahead_;
  unsigned rescaleThreads_ = 1;  // every thread for a picture converted alone, else one
};

}  // namespace album
