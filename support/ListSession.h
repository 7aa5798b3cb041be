// A picture list in memory with everything it talks to, as the command line sets it up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "album/build/AlbumBuild.h"
#include "album/format/AlbumLayout.h"
#include "album/format/ViewerImage.h"
#include "picturelist/PictureList.h"
#include "picturelist/PictureRows.h"
#include "support/RecordingProgress.h"
#include "support/ScriptedPrompter.h"

namespace testing_support {

struct ListSession {
  explicit ListSession(album::ViewerImage v, int sizeIndex = album::kDefaultCartridgeSizeIndex)
      : viewer(std::move(v)), list(rows, viewer, prompter, events) {
    list.SetCartridgeSize(sizeIndex);
  }
  // Adds a file (or a folder, walked); gives the number of rows it added.
  std::int32_t Add(const std::filesystem::path& path);
  album::BuildReport Build(const std::filesystem::path& destination);
  album::BuildReport Build(const std::filesystem::path& destination, std::int32_t capacity);
  std::vector<std::string> RowPaths() const;

  album::ViewerImage viewer;
  picturelist::PlainPictureRows rows;
  ScriptedPrompter prompter;
  picturelist::PictureListEvents events;
  RecordingProgress progress;
  picturelist::PictureList list;
};

// An album of the given files, built as the command line builds it (every question answered
// yes) with the given picture settings; false when an input was not taken or the build failed.
bool BuildTestAlbum(const std::filesystem::path& destination, const std::vector<std::filesystem::path>& inputs,
                    const album::ViewerImage& viewer, const album::ConversionSettings& settings = {});

}  // namespace testing_support
