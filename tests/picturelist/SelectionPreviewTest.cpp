// The preview of a selected picture shows it as the album will (upright, alpha over black),
// scaled as FreeImage's box filter scales it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "picturelist/PictureProbe.h"
#include "picturelist/SelectionPreview.h"
#include "support/TestSupport.h"
#include "tools/SamplePictures.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The colour at (x, y) of a prepared preview, whose first row in memory is the top row.
std::uint32_t PreviewPixel(FIBITMAP* preview, int x, int y) {
  const BYTE* p = FreeImage_GetScanLine(preview, y) + 4 * x;
  return std::uint32_t{p[FI_RGBA_RED]} << 16 | std::uint32_t{p[FI_RGBA_GREEN]} << 8 | p[FI_RGBA_BLUE];
}

picturelist::PictureEntry Probed(const std::string& path, const album::ViewerImage& viewer) {
  picturelist::PictureEntry entry;
  entry.path = path;
  ScriptedPrompter prompter;
  EXPECT_TRUE(picturelist::ProbePictureEntry(entry, viewer, prompter)) << path;
  return entry;
}

TEST(SelectionPreview, PictureIsShownUprightAndOverBlack) {
  const TemporaryWorkingDirectory folder;
  const album::ViewerImage viewer = MakeViewer(3000);

  // Stored as a portrait, shown turned a quarter clockwise: a landscape.
  const album::FreeImageBitmap scene = MakeBlockScene(8, 6);
  SaveJpegWithOrientation("upright.jpg", scene.get(), 0);
  SaveJpegWithOrientation("tagged.jpg", StoreForOrientation(scene.get(), 6).get(), 6);
  picturelist::PictureEntry upright = Probed("upright.jpg", viewer);
  picturelist::PictureEntry tagged = Probed("tagged.jpg", viewer);
  const album::FreeImageBitmap expected = picturelist::PreparePreviewBitmap(upright, viewer);
  const album::FreeImageBitmap shown = picturelist::PreparePreviewBitmap(tagged, viewer);
  ASSERT_TRUE(expected && shown);
  EXPECT_EQ(tagged.width, 64);
  EXPECT_EQ(tagged.height, 48);
  EXPECT_TRUE(SamePixels(shown.get(), expected.get()));

  // White everywhere, drawn in alpha: a white square on black.
  album::FreeImageBitmap drawing(FreeImage_Allocate(40, 40, 32));
  for (int y = 0; y < 40; ++y) {
    BYTE* line = FreeImage_GetScanLine(drawing.get(), y);
    for (int x = 0; x < 40; ++x) {
      line[4 * x + FI_RGBA_RED] = line[4 * x + FI_RGBA_GREEN] = line[4 * x + FI_RGBA_BLUE] = 255;
      line[4 * x + FI_RGBA_ALPHA] = x >= 10 && x < 30 && y >= 10 && y < 30 ? 255 : 0;
    }
  }
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, drawing.get(), "drawing.png", 0));
  picturelist::PictureEntry entry = Probed("drawing.png", viewer);
  const album::FreeImageBitmap preview = picturelist::PreparePreviewBitmap(entry, viewer);
  ASSERT_TRUE(preview);
  EXPECT_EQ(entry.bpp, 32);
  EXPECT_EQ(PreviewPixel(preview.get(), 20, 20), 0xFFFFFFu);
  EXPECT_EQ(PreviewPixel(preview.get(), 2, 2), 0x000000u);
}

// An album swapped for a named pipe after it was added shows nothing, at once.
TEST(SelectionPreview, AlbumSwappedForAPipeShowsNothingWithoutWaiting) {
  const TemporaryWorkingDirectory folder;
  const album::ViewerImage viewer = MakeViewer(3000);
  WriteFileBytes("album.gba", MakeAlbumBytes(viewer, 2));
  picturelist::PictureEntry entry = Probed("album.gba", viewer);
  ASSERT_EQ(entry.format, album::kAlbumFormat);
  ASSERT_TRUE(picturelist::PreparePreviewBitmap(entry, viewer));
  fs::remove("album.gba");
  ASSERT_EQ(::mkfifo("album.gba", 0600), 0);
  EXPECT_FALSE(picturelist::PreparePreviewBitmap(entry, viewer));
}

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
