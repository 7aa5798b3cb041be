/*
 * Turns the list's total and the cartridge's capacity into the gauge's text, colour and position.
 */
#include "picturelist/FillStatus.h"

#include "album/base/TextFormat.h"

namespace picturelist {

FillStatus ComputeFillStatus(std::int32_t totalPictures, std::int32_t pictureCapacity) {
  FillStatus status;
  status.text = album::FormatText("# of Pictures : %04ld/%04ld", static_cast<long>(totalPictures),
                                  static_cast<long>(pictureCapacity));
  // Tested from the fullest down. At capacity 772, yellow starts at 579 and orange at 694; exactly
  // 772 is still orange.
  if (totalPictures > pictureCapacity)
    status.colour = kFillRed;
  else if (totalPictures >= pictureCapacity * 90 / 100)
    status.colour = kFillOrange;
  else if (totalPictures >= pictureCapacity * 75 / 100)
    status.colour = kFillYellow;
  else
    status.colour = kFillGreen;
  status.position = totalPictures;
  return status;
}

}  // namespace picturelist
