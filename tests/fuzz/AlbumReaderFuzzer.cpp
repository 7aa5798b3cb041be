// Arbitrary bytes as an album ROM: locating the album, its count, its whole contents.
#include <sstream>

#include "album/format/AlbumLayout.h"
#include "album/format/AlbumReader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const album::ViewerImage& viewer = fuzz::FuzzViewer();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::istringstream located(bytes);
  if (album::LocateAlbum(located, viewer)) {
    const auto magicAt = static_cast<std::int64_t>(located.tellg());
    // LocateAlbum leaves the stream at the album's four-byte magic, and ReadAlbumCount goes on
    // from there. So the offset must be a block start with all four bytes inside the input; a
    // tellg() of -1 fails the first test.
    fuzz::Require(magicAt >= 0 && magicAt % album::kBlockSize == 0 && magicAt + 4 <= std::int64_t(size));
    (void)album::ReadAlbumCount(located);
  }

  std::istringstream in(bytes);
  const auto info = album::ReadAlbumInfo(in, viewer);
  if (info) {
    // An album is recognised only where the file holds all of it.
    fuzz::Require(info->pictureCount >= 0);
    fuzz::Require(album::AlbumEnd(info->magicOffset, info->pictureCount) <= std::int64_t(size));
    fuzz::Require(in.tellg() == info->recordsOffset());
  }

  const auto contents = album::ReadAlbumContents(fuzz::WriteInput(data, size, "album.gba"), viewer);
  // Reading through a file must accept the same inputs as reading through the stream. This check
  // also makes the uses of info below valid.
  fuzz::Require(contents.has_value() == info.has_value());
  if (contents) {
    fuzz::Require(contents->records.size() == std::size_t(album::kRecordSize) * std::size_t(info->pictureCount));
    // AlbumEnd, checked above, keeps this comparison inside the input.
    fuzz::Require(std::equal(contents->records.begin(), contents->records.end(), data + info->recordsOffset()));
  }
  return 0;
}
