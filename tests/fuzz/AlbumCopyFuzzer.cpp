// Arbitrary bytes as an earlier album on the list of a build, twice: its records must reach
// the new album unchanged, or the rows be left out with nothing of them written.
#include <sstream>

#include "album/build/AlbumBuild.h"
#include "album/format/AlbumLayout.h"
#include "album/format/AlbumReader.h"
#include "support/SilentProgress.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

class TwiceTheSameAlbum : public album::BuildList {
 public:
  explicit TwiceTheSameAlbum(std::string path) : path_(std::move(path)) {}
  std::int32_t RowCount() const override { return 2; }
  album::BuildItem Row(std::int32_t row) const override {
    return {.path = path_, .kind = album::BuildItemKind::Album, .pictureCount = counts_[row]};
  }
  void SetPictureCount(std::int32_t row, std::int32_t count) override { counts_[row] = count; }

 private:
  std::string path_;
  std::int32_t counts_[2] = {0, 0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const album::ViewerImage& viewer = fuzz::FuzzViewer();
  TwiceTheSameAlbum list(fuzz::WriteInput(data, size, "earlier.gba").string());
  const std::int32_t total = album::CountAlbumPictures(list, viewer);
  // The build refuses more than the largest cartridge holds before it writes anything.
  if (total > album::ComputeCapacity(album::kDefaultCartridgeSizeIndex, std::int32_t(viewer.paddedSize))) return 0;

  std::ostringstream out;
  testing_support::SilentProgress progress;
  const album::BodyResult body = album::WriteAlbumBody(out, total, list, viewer, progress);
  fuzz::Require(body.outcome == album::BuildOutcome::Written);
  fuzz::Require(body.written == total);
  fuzz::Require(std::int64_t(out.tellp()) ==
                std::int64_t{album::kRecordSize} * body.written + album::ThumbnailAreaSize(body.written));
  if (body.written > 0) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const auto info = album::ReadAlbumInfo(in, viewer);
    fuzz::Require(info.has_value());
    const std::string written = out.str();
    const std::size_t recordBytes = std::size_t(album::kRecordSize) * std::size_t(info->pictureCount);
    for (std::size_t copy = 0; copy < 2; ++copy)
      fuzz::Require(std::equal(written.begin() + std::ptrdiff_t(copy * recordBytes),
                               written.begin() + std::ptrdiff_t((copy + 1) * recordBytes),
                               reinterpret_cast<const char*>(data) + info->recordsOffset()));
  }
  return 0;
}
