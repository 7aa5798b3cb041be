#include "album/build/PictureLookahead.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>

#include "album/base/SystemErrors.h"
#include "album/decode/PictureDecode.h"

namespace album {

namespace {

// Keeps the status texts of a conversion running on another thread for later.
class RecordingObserver : public FixedChoices {
 public:
  RecordingObserver(bool autoRotate, const ConversionSettings& settings, std::vector<std::string>& steps)
      : FixedChoices(autoRotate, settings), steps_(steps) {}
  void SetStatusLine(std::string_view text) override { steps_.emplace_back(text); }

 private:
  std::vector<std::string>& steps_;
};

bool SameItem(const BuildItem& a, const BuildItem& b) {
  return a.path == b.path && a.kind == b.kind && a.format == b.format;
}

}  // namespace

PreparedPicture PreparePicture(const BuildItem& item, ConversionObserver& observer, unsigned threads) {
  PreparedPicture prepared;
  try {
    const DecodedPicture source = DecodePicture(item.path, item.format, item.allowLarge, {.threads = threads});
    prepared.notes = source.notes;
    if (source.status == PictureFileStatus::OutOfResources) {
      // Said as every resource failure of the build is, where opening the file tells which.
      prepared.exhausted = ExhaustedOpening(item.path, source.reason);
      return prepared;
    }
    if (!source.ok()) {
      prepared.reason = DescribeDecodeFailure(source);
      if (source.status == PictureFileStatus::Unreadable) prepared.exhausted = ExhaustedOpening(item.path);
      return prepared;
    }
    prepared.loaded = true;
    if (source.damaged()) prepared.damage = DescribeDamage(source);
    // FreeImage answers a failed allocation with no image; malloc says why in errno.
    errno = 0;
    prepared.converted = ConvertPictureToRecord(source.bitmap.get(), observer, threads);
    // An ordinary bitmap within the cap always converts but for memory (every step allocates):
    // the build's trouble, not the picture's.
    FIBITMAP* decoded = source.bitmap.get();
    const bool ordinary =
        FreeImage_GetImageType(decoded) == FIT_BITMAP &&
        std::int64_t{FreeImage_GetWidth(decoded)} * FreeImage_GetHeight(decoded) <= kMostDecodedPixels;
    if (!prepared.converted && (errno == ENOMEM || ordinary)) prepared.exhausted = *ExhaustedResource(ENOMEM);
  } catch (const std::bad_alloc&) {
    prepared.converted.reset();
    prepared.exhausted = *ExhaustedResource(ENOMEM);
  }
  return prepared;
}

PictureLookahead::PictureLookahead(BuildList& list, BuildProgress& progress, unsigned threads,
                                   Lookahead::ThreadStarter start)
    : list_(list), progress_(progress), lookahead_(threads <= 1 ? 0 : threads, std::move(start)) {
  // A build of one picture has nothing to convert side by side: its rescales share the threads.
  std::int32_t pictures = 0;
  for (std::int32_t row = 0; row < list_.RowCount() && pictures < 2; ++row)
    if (!list_.Row(row).IsAlbum()) ++pictures;
  if (pictures == 1) rescaleThreads_ = std::max(1u, threads);
}

void PictureLookahead::StartAhead(std::int32_t fromRow) {
  // The row being written and those after it, up to one conversion per thread.
  for (std::int32_t row = fromRow; row < list_.RowCount() && lookahead_.HasRoom(); ++row) {
    if (lookahead_.IsStarted(row)) continue;
    BuildItem item = list_.Row(row);
    if (item.IsAlbum()) continue;
    std::error_code ec;
    if (!std::filesystem::exists(item.path, ec)) continue;
    // Read here, on the caller's thread, as a conversion on it would read them when it starts.
    const bool autoRotate = progress_.AutoRotate();
    const ConversionSettings settings = progress_.Settings();
    lookahead_.Start(row, [item, autoRotate, settings, rescaleThreads = rescaleThreads_] {
      std::vector<std::string> steps;
      RecordingObserver observer(autoRotate, settings, steps);
      Ahead ahead{item, PreparePicture(item, observer, rescaleThreads)};
      ahead.prepared.steps = std::move(steps);
      return ahead;
    });
  }
}

PreparedPicture PictureLookahead::Take(std::int32_t row, const BuildItem& item) {
  StartAhead(row);
  PreparedPicture prepared;
  // A row changed since its conversion started is converted anew, as it is now.
  if (std::optional<Ahead> ahead = lookahead_.Collect(row); ahead && SameItem(ahead->item, item)) {
    prepared = std::move(ahead->prepared);
    for (const std::string& step : prepared.steps) progress_.SetStatusLine(step);
  } else {
    prepared = PreparePicture(item, progress_, rescaleThreads_);
  }
  StartAhead(row + 1);
  return prepared;
}

}  // namespace album
