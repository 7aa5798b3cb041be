/*
 * Converts the coming rows of a build list on background threads while the caller takes them one
 * by one. Take starts what fits, waits for its row, replays that row's status texts and fills the
 * freed place. The tasks work on copies, so the pending map, the list and the progress object are
 * used on the caller's thread only.
 */
#include "PictureLookahead.h"

#include <algorithm>
#include <filesystem>

#include "FreeImageBitmap.h"

namespace album {

namespace {

// Keeps the status texts of a conversion running on another thread for later.
class RecordingObserver : public ConversionObserver {
 public:
  RecordingObserver(bool autoRotate, std::vector<std::string>& steps) : autoRotate_(autoRotate), steps_(steps) {}
  bool AutoRotate() override { return autoRotate_; }
  void SetStatusLine(std::string_view text) override { steps_.emplace_back(text); }

 private:
  bool autoRotate_;
  std::vector<std::string>& steps_;
};

bool SameItem(const BuildItem& a, const BuildItem& b) { return a.path == b.path && a.format == b.format; }

}  // namespace

PreparedPicture PreparePicture(const BuildItem& item, ConversionObserver& observer, unsigned threads) {
  PreparedPicture prepared;
  const FreeImageBitmap source = LoadBitmap(item.format, item.path.c_str());
  if (!source) return prepared;
  // Tells a file that did not load from one that loaded but could not be converted, where only
  // converted stays empty.
  prepared.loaded = true;
  prepared.converted = ConvertPictureToRecord(source.get(), observer, threads);
  return prepared;
}

PictureLookahead::PictureLookahead(BuildList& list, BuildProgress& progress, unsigned threads)
    : list_(list), progress_(progress), threads_(threads), rescaleThreads_(1) {
  // A build of one picture has nothing to convert side by side: its rescales share the threads.
  std::int32_t pictures = 0;
  for (std::int32_t row = 0; row < list_.RowCount() && pictures < 2; ++row)
    if (list_.Row(row).format != kAlbumFormat) ++pictures;
  if (pictures == 1) rescaleThreads_ = std::max(1u, threads_);
}

PictureLookahead::~PictureLookahead() {
  // Uses wait() rather than get(), which would rethrow a task's exception out of the destructor.
  for (auto& [row, pending] : pending_) pending.result.wait();
}

void PictureLookahead::StartAhead(std::int32_t fromRow) {
  // Rows after the one being written, up to one conversion per thread besides the writer's wait.
  for (std::int32_t row = fromRow; row < list_.RowCount() && pending_.size() < threads_; ++row) {
    if (pending_.count(row)) continue;
    BuildItem item = list_.Row(row);
    if (item.format == kAlbumFormat) continue;
    std::error_code ec;
    if (!std::filesystem::exists(item.path, ec)) continue;
    // Asked here, not in the task, so that progress_ is never called from another thread.
    const bool autoRotate = progress_.AutoRotate();
    auto task = [item, autoRotate, rescaleThreads = rescaleThreads_] {
      std::vector<std::string> steps;
      RecordingObserver observer(autoRotate, steps);
      PreparedPicture prepared = PreparePicture(item, observer, rescaleThreads);
      prepared.steps = std::move(steps);
      return prepared;
    };
    pending_.emplace(row, Pending{std::move(item), std::async(std::launch::async, std::move(task))});
  }
}

PreparedPicture PictureLookahead::Take(std::int32_t row, const BuildItem& item) {
  if (threads_ <= 1) return PreparePicture(item, progress_, rescaleThreads_);

  StartAhead(row);
  PreparedPicture prepared;
  const auto found = pending_.find(row);
  if (found != pending_.end() && SameItem(found->second.item, item)) {
    prepared = found->second.result.get();
    pending_.erase(found);
    for (const std::string& step : prepared.steps) progress_.SetStatusLine(step);
  } else {
    // The row now holds another item than when its task began: that result is dropped and the
    // current item converted here. Rows StartAhead passed over, such as missing files, also end up
    // here.
    if (found != pending_.end()) {
      found->second.result.wait();
      pending_.erase(found);
    }
    prepared = PreparePicture(item, progress_, rescaleThreads_);
  }
  // Must follow the erase, which frees the place: with 4 threads, taking row 0 leaves rows 1 to 3
  // pending and lets row 4 start.
  StartAhead(row + 1);
  return prepared;
}

}  // namespace album
