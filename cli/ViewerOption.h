// The viewer image a command works with, loaded from --viewer or found where it may be.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "album/ViewerImage.h"

namespace cli {

// The whole viewer image, or nothing after telling the person why. foundAt, when given, is
// set to the file it was read from.
std::optional<album::ViewerImage> LoadViewerOption(const std::string& file, std::filesystem::path* foundAt = nullptr);

}  // namespace cli
