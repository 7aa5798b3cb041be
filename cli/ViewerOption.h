// The viewer image a command works with, loaded from --viewer or found where it may be.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "album/format/ViewerImage.h"

namespace cli {

// The whole viewer image, or nothing after telling the person why.
std::optional<album::ViewerImage> LoadViewerOption(const std::filesystem::path& file);

}  // namespace cli
