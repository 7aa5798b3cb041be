#include "PictureLookahead.h"

#include <filesystem>

#include "PictureDecode.h"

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

PreparedPicture PreparePicture(const BuildItem& item, ConversionObserver& observer) {
  PreparedPicture prepared;
  const DecodedPicture source = DecodePicture(item.path, item.format, item.allowLarge);
  if (!source.ok()) {
    prepared.whyNotLoaded = DescribeDecodeFailure(source);
    return prepared;
  }
  prepared.loaded = true;
  if (source.damaged()) prepared.damage = DescribeDamage(source);
  prepared.converted = ConvertPictureToRecord(source.bitmap.get(), observer);
  return prepared;
}

PictureLookahead::PictureLookahead(BuildList& list, BuildProgress& progress, unsigned threads)
    : list_(list), progress_(progress), threads_(threads) {}

PictureLookahead::~PictureLookahead() {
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
    const bool autoRotate = progress_.AutoRotate();
    auto task = [item, autoRotate] {
      std::vector<std::string> steps;
      RecordingObserver observer(autoRotate, steps);
      PreparedPicture prepared = PreparePicture(item, observer);
      prepared.steps = std::move(steps);
      return prepared;
    };
    pending_.emplace(row, Pending{std::move(item), std::async(std::launch::async, std::move(task))});
  }
}

PreparedPicture PictureLookahead::Take(std::int32_t row, const BuildItem& item) {
  if (threads_ <= 1) return PreparePicture(item, progress_);

  StartAhead(row);
  PreparedPicture prepared;
  const auto found = pending_.find(row);
  if (found != pending_.end() && SameItem(found->second.item, item)) {
    prepared = found->second.result.get();
    pending_.erase(found);
    for (const std::string& step : prepared.steps) progress_.SetStatusLine(step);
  } else {
    if (found != pending_.end()) {
      found->second.result.wait();
      pending_.erase(found);
    }
    prepared = PreparePicture(item, progress_);
  }
  StartAhead(row + 1);
  return prepared;
}

}  // namespace album
