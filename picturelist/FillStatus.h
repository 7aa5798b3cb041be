// How full the cartridge is: the fill text and the gauge's colour and position.
#pragma once

#include <cstdint>
#include <string>

namespace picturelist {

// Colours in 0x00BBGGRR order.
inline constexpr std::uint32_t kFillGreen = 0x0000FF00;
inline constexpr std::uint32_t kFillYellow = 0x0000FFFF;
inline constexpr std::uint32_t kFillOrange = 0x000050FF;
inline constexpr std::uint32_t kFillRed = 0x000000FF;

struct FillStatus {
  std::string text;  // "# of Pictures : 0012/0772"
  std::uint32_t colour = kFillGreen;
  std::int32_t position = 0;
};

FillStatus ComputeFillStatus(std::int32_t totalPictures, std::int32_t pictureCapacity);

}  // namespace picturelist
