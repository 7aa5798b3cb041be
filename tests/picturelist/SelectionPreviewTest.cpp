// The preview of a selected picture shows it as the album will (upright, alpha over black),
// scaled as FreeImage's box filter scales it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "picturelist/PictureProbe.h"
#include "picturelist/SelectionPreview.h"
#include "support/TestSupport.h"
#include "tools/HostilePictures.h"
#include "tools/SamplePictures.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The colour at (x, y) of a prepared preview, whose first row in memory is the top row.
std::uint32_t PreviewPixel(FIBITMAP* preview, int x, int y) {
  // Assumes 32 bits a pixel, hence 4 * x. The FI_RGBA constants give each channel's place, which
  // depends on the platform.
  const BYTE* p = FreeImage_GetScanLine(preview, y) + 4 * x;
  // Packs the colour as 0xRRGGBB and leaves alpha out.
  return std::uint32_t{p[FI_RGBA_RED]} << 16 | std::uint32_t{p[FI_RGBA_GREEN]} << 8 | p[FI_RGBA_BLUE];
}

// Gives the preview an entry filled by the real probe. The check is an EXPECT because ASSERT works
// only in functions returning void; after a failure the entry is still returned.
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
  // The pixels are turned beforehand so that tag 6 brings them back to the scene: 64 x 48 upright,
  // stored as 48 x 64. Both files must then give the same preview.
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
      // Opaque for 10 to 29 in both directions. The square is centred in the 40 x 40 picture, so
      // it looks the same whether rows count from the top or the bottom.
      line[4 * x + FI_RGBA_ALPHA] = x >= 10 && x < 30 && y >= 10 && y < 30 ? 255 : 0;
    }
  }
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, drawing.get(), "drawing.png", 0));
  picturelist::PictureEntry entry = Probed("drawing.png", viewer);
  const album::FreeImageBitmap preview = picturelist::PreparePreviewBitmap(entry, viewer);
  ASSERT_TRUE(preview);
  EXPECT_EQ(entry.bpp, 32);
  EXPECT_EQ(PreviewPixel(preview.get(), 20, 20), 0xFFFFFFu);
  // This pixel is white in the file and has alpha 0, so black here proves that alpha was applied
  // and not just dropped.
  EXPECT_EQ(PreviewPixel(preview.get(), 2, 2), 0x000000u);
}

// The preview decodes through the one decoder, so a size only the reader learns is held to the
// cap there too: a bilevel TIFF of 46000 x 46000, allowed, shows nothing rather than 6 GB.
TEST(SelectionPreview, PictureBeyondTheCapShowsNothing) {
  const TemporaryWorkingDirectory folder;
  tools::WriteBytes("bilevel.tif", tools::BilevelTiff(46000, 46000));
  picturelist::PictureEntry entry;
  entry.path = "bilevel.tif";
  entry.format = FIF_TIFF;
  entry.pictureCount = 1;
  entry.allowLarge = true;
  EXPECT_FALSE(picturelist::PreparePreviewBitmap(entry, album::ViewerImage{}, 0));
  tools::WriteBytes("bilevel.tif", tools::BilevelTiff(400, 100));
  EXPECT_TRUE(picturelist::PreparePreviewBitmap(entry, album::ViewerImage{}, 0));
}

// An album swapped for a named pipe after it was added shows nothing, at once.
TEST(SelectionPreview, AlbumSwappedForAPipeShowsNothingWithoutWaiting) {
  const TemporaryWorkingDirectory folder;
  const album::ViewerImage viewer = MakeViewer(3000);
  WriteFileBytes("album.gba", MakeAlbumBytes(viewer, 2));
  picturelist::PictureEntry entry = Probed("album.gba", viewer);
  ASSERT_EQ(entry.format, picturelist::kAlbumFormat);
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
    // The wanted bitmap takes its size from the returned placement, so this test checks the
    // filter's pixels and not how the picture is fitted into the area.
    const album::FreeImageBitmap want(
        FreeImage_Rescale(prepared.get(), preview.placement.width, preview.placement.height, FILTER_BOX));
    ASSERT_EQ(FreeImage_GetWidth(preview.bitmap.get()), FreeImage_GetWidth(want.get()));
    ASSERT_EQ(FreeImage_GetHeight(preview.bitmap.get()), FreeImage_GetHeight(want.get()));
    ASSERT_EQ(FreeImage_GetBPP(preview.bitmap.get()), 32u);
    for (unsigned y = 0; y < FreeImage_GetHeight(want.get()); ++y) {
      const BYTE* got = FreeImage_GetScanLine(preview.bitmap.get(), static_cast<int>(y));
      const BYTE* expected = FreeImage_GetScanLine(want.get(), static_cast<int>(y));
      // Compares whole rows byte for byte, alpha included. The size and depth checks above must
      // come first, as they keep the comparison inside both bitmaps.
      ASSERT_TRUE(std::equal(expected, expected + FreeImage_GetLine(want.get()), got))
          << c.width << "x" << c.height << ", scan line " << y;
    }
  }
}

}  // namespace

// The picture keeps its shape in areas of any shape: its longer side (relative to the area)
// fits, the other is scaled by the same factor, and it is centred.
TEST(SelectionPreview, PlacementKeepsProportionsInAnyArea) {
  struct Case {
    int width, height, areaWidth, areaHeight;
    picturelist::PreviewPlacement want;
  } cases[] = {
      {300, 300, 200, 160, {20, 0, 160, 160}},               // square picture, wide area
      {400, 100, 200, 160, {0, 55, 200, 50}},                //
      {100, 400, 200, 160, {80, 0, 40, 160}},                //
      {800, 800, 272, 233, {19, 0, 233, 233}},               // the circle that came out an ellipse
      {6000, 4000, 284, 300, {0, 55, 284, 189}},             // 3:2 in a tall area
      {4000, 3000, 530, 400, {0, 1, 530, 397}},              // 4:3 in a nearly 4:3 area
      {3000, 4000, 530, 400, {115, 0, 300, 400}},            // portrait in a wide area
      {240, 148, 530, 400, {0, 37, 530, 326}},               // an album's thumbnail sheet
      {1000, 1000, 160, 200, {0, 20, 160, 160}},             // square picture, tall area
      {9000, 6000, 7, 5, {0, 0, 7, 4}},                      // tiny area
      {10000, 1, 200, 160, {0, 80, 200, 0}},                 // too thin: a side of 0, only black is drawn
      {0, 10, 200, 160, {0, 0, 0, 0}},                       // nothing to place
      {1000000, 1000000, 5000, 4000, {500, 0, 4000, 4000}},  // products beyond 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.areaWidth << "x" << c.areaHeight);
    const picturelist::PreviewPlacement at =
        picturelist::ComputePreviewPlacement(c.width, c.height, c.areaWidth, c.areaHeight);
    EXPECT_EQ(at.x, c.want.x);
    EXPECT_EQ(at.y, c.want.y);
    EXPECT_EQ(at.width, c.want.width);
    EXPECT_EQ(at.height, c.want.height);
    // Inside the area, touching two of its sides, and of the picture's proportions within a pixel.
    EXPECT_LE(at.x + at.width, c.areaWidth);
    EXPECT_LE(at.y + at.height, c.areaHeight);
    if (c.width > 0 && c.height > 0) {
      EXPECT_TRUE(at.width == c.areaWidth || at.height == c.areaHeight);
      const double heightForWidth = static_cast<double>(at.width) * c.height / c.width;
      EXPECT_LE(std::abs(heightForWidth - at.height), 1.0);
    }
  }
}
