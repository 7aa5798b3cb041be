// Converting the pictures of a build ahead of the writer, on other threads, so that every
// core works while the album is still written strictly in list order.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AlbumBuild.h"
#include "PictureConversion.h"

namespace album {

struct PreparedPicture {
  bool loaded = false;
  std::vector<std::string> steps;  // status texts of the conversion, in order
  std::optional<ConvertedPicture> converted;
};

// Loads and converts one picture; the status texts go to the observer as they happen.
// threads: how many threads its rescales may use.
PreparedPicture PreparePicture(const BuildItem& item, ConversionObserver& observer, unsigned threads = 1);

class PictureLookahead {
 public:
  // threads: how many conversions may run at once (1: none ahead, all on the caller's thread).
  PictureLookahead(BuildList& list, BuildProgress& progress, unsigned threads);
  ~PictureLookahead();  // waits for conversions still running
  PictureLookahead(const PictureLookahead&) = delete;
  PictureLookahead& operator=(const PictureLookahead&) = delete;

  // The picture of row k, converted now or earlier; status texts are shown on the progress.
  PreparedPicture Take(std::int32_t row, const BuildItem& item);

 private:
  struct Pending {
    BuildItem item;
    std::future<PreparedPicture> result;
  };
  void StartAhead(std::int32_t fromRow);

  BuildList& list_;
  BuildProgress& progress_;
  unsigned threads_;
  unsigned rescaleThreads_;  // every thread for a picture converted alone, else one
  std::map<std::int32_t, Pending> pending_;
};

}  // namespace album
