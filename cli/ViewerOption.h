// The viewer image a command works with, loaded from --viewer or the working directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "album/ViewerImage.h"

namespace cli {

// The whole viewer image, or nothing after telling the person why.
std::optional<album::ViewerImage> LoadViewerOption(const std::string& file);

// Takes "--viewer FILE" out of args; false (after an error message) when FILE is missing.
bool TakeViewerOption(std::vector<std::string>& args, std::string& viewer);

}  // namespace cli
