// The viewer program image that heads every album ROM, kept in memory for the whole run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace album {

inline constexpr const char* kViewerFileName = "viewer.bin";
// A viewer larger than the largest cartridge leaves no room for an album.
inline constexpr std::uint64_t kMaxViewerSize = std::uint64_t{32} << 20;

struct ViewerImage {
  std::uint32_t rawSize = 0;        // size of the file as read
  std::uint32_t paddedSize = 0;     // rawSize rounded up to a multiple of 512
  std::vector<std::uint8_t> bytes;  // paddedSize bytes: the file, then zeros
};

constexpr std::uint32_t PaddedViewerSize(std::uint32_t rawSize) { return (rawSize + 511u) & ~511u; }

enum class ViewerLoadStatus {
  Loaded,      // the whole file was read
  NotOpened,   // missing or unreadable; nothing allocated
  ReadShort,   // fewer bytes than the file's size; the image holds what was read, zero-filled
  TooLarge,    // larger than kMaxViewerSize; nothing allocated
  NotRegular,  // a pipe, a device or a socket: never opened, as reading one could wait for ever
};

struct ViewerLoadResult {
  ViewerLoadStatus status = ViewerLoadStatus::NotOpened;
  ViewerImage image;
  bool ok() const { return status == ViewerLoadStatus::Loaded; }
};

ViewerLoadResult ReadViewerImage(const std::filesystem::path& file);

}  // namespace album
