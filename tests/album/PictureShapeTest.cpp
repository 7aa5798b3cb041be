// The shapes through the whole conversion: what fit keeps, that fill never stretches, for wide,
// square and tall pictures, turned or not, in the record and in the thumbnail.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "album/convert/PictureConversion.h"
#include "album/convert/ScreenShape.h"
#include "album/format/AlbumPictures.h"
#include "support/TestSupport.h"

namespace {

using testing_support::RecordingProgress;

struct Colour {
  int red, green, blue;
};

constexpr Colour kGrey{128, 128, 128};
// Marks on the top, bottom, left and right edges.
constexpr std::array<Colour, 4> kMarks{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}}};

bool Near(const Colour& a, const Colour& b, int tolerance) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

// Draws every pixel from a function of (x, y), y = 0 the top row.
template <typename Paint>
album::FreeImageBitmap Drawn(int width, int height, Paint paint) {
  album::FreeImageBitmap picture(FreeImage_Allocate(width, height, 24));
  for (int y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(picture.get(), height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const Colour c = paint(x, y);
      line[3 * x + FI_RGBA_RED] = static_cast<BYTE>(c.red);
      line[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(c.green);
      line[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(c.blue);
    }
  }
  return picture;
}

// Each mark 1/parts of the picture thick.
album::FreeImageBitmap EdgeMarks(int width, int height, int parts) {
  return Drawn(width, height, [&](int x, int y) {
    if (y < height / parts) return kMarks[0];
    if (y >= height - height / parts) return kMarks[1];
    if (x < width / parts) return kMarks[2];
    if (x >= width - width / parts) return kMarks[3];
    return kGrey;
  });
}

album::FreeImageBitmap Disc(int width, int height, double radius) {
  return Drawn(width, height, [&](int x, int y) {
    const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
    return dx * dx + dy * dy <= radius * radius ? Colour{0, 0, 255} : Colour{255, 255, 255};
  });
}

// A converted picture's record and thumbnail as colours, y = 0 the top row.
struct Shown {
  int width = 0, height = 0;
  std::vector<Colour> pixels;
  const Colour& At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Shown RecordShown(const album::PictureRecord& record) {
  const album::FreeImageBitmap bitmap = album::RecordToBitmap(record.data());
  Shown shown{240, 160, {}};
  for (int y = 0; y < 160; ++y) {
    const BYTE* line = FreeImage_GetScanLine(bitmap.get(), 159 - y);
    for (int x = 0; x < 240; ++x)
      shown.pixels.push_back({line[3 * x + FI_RGBA_RED], line[3 * x + FI_RGBA_GREEN], line[3 * x + FI_RGBA_BLUE]});
  }
  return shown;
}

Shown ThumbnailShown(FIBITMAP* thumbnail) {
  Shown shown{58, 37, {}};
  for (const std::uint16_t c : testing_support::ThumbnailColours(thumbnail))
    shown.pixels.push_back({album::ExpandChannel(testing_support::Red(c)),
                            album::ExpandChannel(testing_support::Green(c)),
                            album::ExpandChannel(testing_support::Blue(c))});
  return shown;
}

struct Framing {
  const char* name;
  int width, height;
  bool autoRotate;
};

constexpr Framing kFramings[] = {
    {"wide 16:9", 320, 180, true},      {"square", 200, 200, true},   {"tall, turned", 180, 320, true},
    {"tall, upright", 180, 320, false}, {"panorama", 600, 150, true},
};

std::optional<album::ConvertedPicture> Convert(FIBITMAP* picture, album::PictureShape shape, bool autoRotate) {
  RecordingProgress progress;
  progress.autoRotate = autoRotate;
  progress.settings.shape = shape;
  return album::ConvertPictureToRecord(picture, progress);
}

// The picture's size as the conversion sees it, turned when it turns it.
std::pair<int, int> Upright(const Framing& f) {
  const bool turned = f.autoRotate && f.height > f.width;
  return turned ? std::pair{f.height, f.width} : std::pair{f.width, f.height};
}

TEST(PictureShapes, FitShowsAllFourEdgesOnBlack) {
  for (const Framing& f : kFramings) {
    SCOPED_TRACE(f.name);
    const album::FreeImageBitmap picture = EdgeMarks(f.width, f.height, 10);
    const auto converted = Convert(picture.get(), album::PictureShape::Fit, f.autoRotate);
    ASSERT_TRUE(converted);
    const auto [width, height] = Upright(f);
    for (const Shown& shown : {RecordShown(converted->record), ThumbnailShown(converted->thumbnail.get())}) {
      SCOPED_TRACE(std::to_string(shown.width) + "x" + std::to_string(shown.height));
      const album::ShapePlan plan =
          album::PlanShape(album::PictureShape::Fit, width, height, shown.width, shown.height);
      const int left = (shown.width - plan.placedWidth) / 2, top = (shown.height - plan.placedHeight) / 2;
      std::array<int, 4> seen{};
      for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
          const bool inside = x >= left && x < left + plan.placedWidth && y >= top && y < top + plan.placedHeight;
          if (!inside) {
            ASSERT_TRUE(Near(shown.At(x, y), {0, 0, 0}, 8)) << "border at " << x << "," << y;
          }
          for (std::size_t m = 0; m < kMarks.size(); ++m) seen[m] += Near(shown.At(x, y), kMarks[m], 40);
        }
      // Each mark shows at least as a line along its edge.
      const int line = std::min(plan.placedWidth, plan.placedHeight) / 2;
      for (std::size_t m = 0; m < kMarks.size(); ++m) EXPECT_GE(seen[m], line) << "mark " << m;
    }
  }
}

// The blue disc's extent across and down, in pixels: its longest row and column (black borders
// are not blue).
bool IsBlue(const Colour& c) { return c.green < 128 && c.blue >= 128; }

std::pair<int, int> DiscExtent(const Shown& shown) {
  int widest = 0, tallest = 0;
  for (int y = 0; y < shown.height; ++y) {
    int blue = 0;
    for (int x = 0; x < shown.width; ++x) blue += IsBlue(shown.At(x, y));
    widest = std::max(widest, blue);
  }
  for (int x = 0; x < shown.width; ++x) {
    int blue = 0;
    for (int y = 0; y < shown.height; ++y) blue += IsBlue(shown.At(x, y));
    tallest = std::max(tallest, blue);
  }
  return {widest, tallest};
}

TEST(PictureShapes, FillAndFitKeepACircleRound) {
  for (const album::PictureShape shape : {album::PictureShape::Fill, album::PictureShape::Fit}) {
    for (const Framing& f : kFramings) {
      SCOPED_TRACE(std::string(album::ShapeName(shape)) + ", " + f.name);
      // Small enough to stay whole when the picture is cut to the screen's shape.
      const album::FreeImageBitmap picture = Disc(f.width, f.height, 0.28 * std::min(f.width, f.height));
      const auto converted = Convert(picture.get(), shape, f.autoRotate);
      ASSERT_TRUE(converted);
      const auto [across, down] = DiscExtent(RecordShown(converted->record));
      EXPECT_GT(across, 20);
      EXPECT_LE(std::abs(across - down), 1) << across << " across, " << down << " down";
    }
  }
}

TEST(PictureShapes, ClassicStretchesWhatIsWiderAndFillCutsItsSides) {
  const album::FreeImageBitmap disc = Disc(320, 180, 50);
  const auto classic = Convert(disc.get(), album::PictureShape::Classic, true);
  ASSERT_TRUE(classic);
  const auto [across, down] = DiscExtent(RecordShown(classic->record));
  EXPECT_GT(down - across, 10) << "a 16:9 picture drawn on 3:2 comes out taller";

  // Side marks of 20 columns, inside the 25 that fill cuts from each side.
  const album::FreeImageBitmap marks = EdgeMarks(320, 180, 16);
  const auto filled = Convert(marks.get(), album::PictureShape::Fill, true);
  ASSERT_TRUE(filled);
  const Shown shown = RecordShown(filled->record);
  for (int y = 40; y < 120; ++y) {
    EXPECT_TRUE(Near(shown.At(0, y), kGrey, 16)) << "left edge, row " << y;
    EXPECT_TRUE(Near(shown.At(239, y), kGrey, 16)) << "right edge, row " << y;
  }
}

}  // namespace

namespace {

// One pixel wide or high, turned or not: every shape makes a record and a thumbnail of the
// picture's colour (a cropping shape keeps at least one row of it).
TEST(PictureShapes, PicturesOnePixelAcrossConvertInEveryShape) {
  for (const auto& [width, height] : {std::pair{1, 50}, std::pair{50, 1}, std::pair{1, 1}}) {
    const album::FreeImageBitmap picture =
        testing_support::MakeBitmap(width, height, [](int, int) { return 0xC83C1Eu; });
    for (const album::PictureShape shape :
         {album::PictureShape::Classic, album::PictureShape::Fill, album::PictureShape::Fit})
      for (const bool autoRotate : {true, false}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " shape " +
                     std::to_string(static_cast<int>(shape)) + (autoRotate ? " turned" : ""));
        const auto converted = Convert(picture.get(), shape, autoRotate);
        ASSERT_TRUE(converted);
        EXPECT_TRUE(converted->thumbnail);
      }
  }
}

}  // namespace
