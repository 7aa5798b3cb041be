// The viewer program the person pointed at when none was found, kept in the settings for the
// next starts. It is looked at before every other place.
#pragma once

#include <filesystem>
#include <string>

namespace ui {

// Empty when none was chosen.
std::filesystem::path ChosenViewer();
void SetChosenViewer(const std::filesystem::path& file);

// Empty when the file can head an album; otherwise the message that refuses it, naming it.
std::string CheckChosenViewer(const std::filesystem::path& file);

}  // namespace ui
