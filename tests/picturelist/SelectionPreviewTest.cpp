// The preview scaled as FreeImage's box filter scales it, down and up.
#include <gtest/gtest.h>

#include <algorithm>

#include "picturelist/SelectionPreview.h"
#include "support/TestSupport.h"
#include "tools/SamplePictures.h"

namespace {

TEST(SelectionPreview, ScaledWithFreeImagesBoxFilter) {
  struct Case {
    int width, height, areaWidth, areaHeight;
  } cases[] = {{1600, 1200, 317, 211}, {300, 451, 317, 211}, {40, 25, 317, 211}};
  for (const Case& c : cases) {
    const album::FreeImageBitmap photo = tools::MakeSamplePicture(c.width, c.height, 9);
    const album::FreeImageBitmap prepared(FreeImage_ConvertTo32Bits(photo.get()));
    const picturelist::ScaledPreview preview = picturelist::ScalePreview(prepared.get(), c.areaWidth, c.areaHeight);
    ASSERT_TRUE(preview.bitmap) << c.width << "x" << c.height;
    const album::FreeImageBitmap want(
        FreeImage_Rescale(prepared.get(), preview.placement.width, preview.placement.height, FILTER_BOX));
    ASSERT_EQ(FreeImage_GetWidth(preview.bitmap.get()), FreeImage_GetWidth(want.get()));
    ASSERT_EQ(FreeImage_GetHeight(preview.bitmap.get()), FreeImage_GetHeight(want.get()));
    ASSERT_EQ(FreeImage_GetBPP(preview.bitmap.get()), 32u);
    for (unsigned y = 0; y < FreeImage_GetHeight(want.get()); ++y) {
      const BYTE* got = FreeImage_GetScanLine(preview.bitmap.get(), static_cast<int>(y));
      const BYTE* expected = FreeImage_GetScanLine(want.get(), static_cast<int>(y));
      ASSERT_TRUE(std::equal(expected, expected + FreeImage_GetLine(want.get()), got))
          << c.width << "x" << c.height << ", scan line " << y;
    }
  }
}

}  // namespace
