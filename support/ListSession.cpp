/*
 * Runs album builds on a picture list held in memory. Rows go in through the list, and a build
 * hands that list, the viewer, the progress recorder and the prompter to the album builder.
 * BuildTestAlbum wraps one whole session for callers that just want an album on disk.
 */
#include "support/ListSession.h"

namespace testing_support {

namespace fs = std::filesystem;

std::int32_t ListSession::Add(const fs::path& path) {
  const std::int32_t before = rows.Count();
  // With an error code, a path that cannot be examined does not throw here; it goes on as a file.
  std::error_code ec;
  static_cast<void>(list.AddPath(
      path, fs::is_directory(path, ec) ? picturelist::DroppedKind::Folder : picturelist::DroppedKind::File));
  return rows.Count() - before;
}

album::BuildReport ListSession::Build(const fs::path& destination) {
  return Build(destination, list.pictureCapacity());
}

album::BuildReport ListSession::Build(const fs::path& destination, std::int32_t capacity) {
  return album::BuildAlbum(destination, list, viewer, capacity, progress, prompter);
}

std::vector<std::string> ListSession::RowPaths() const {
  std::vector<std::string> paths;
  for (std::int32_t row = 0; row < rows.Count(); ++row) paths.push_back(rows.EntryAt(row).path);
  return paths;
}

bool BuildTestAlbum(const fs::path& destination, const std::vector<fs::path>& inputs, const album::ViewerImage& viewer,
                    const album::ConversionSettings& settings) {
  ListSession session(viewer);
  session.progress.settings = settings;
  for (const fs::path& input : inputs)
    if (!session.list.AddPath(input, picturelist::DroppedKind::File).AllAdded()) return false;
  return session.Build(destination, 1 << 20).ok();
}

}  // namespace testing_support
