// The artwork is there at the sizes the windows expect, and each button tile carries its symbol.
#include <gtest/gtest.h>

#include <QImage>

#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace {

// Looks up each bitmap by id and compares its exact pixel size. The null check is an ASSERT, so
// the first missing bitmap ends the whole test and the cases after it are not tried.
TEST(ArtworkTest, BitmapsHaveTheirSizesAndNoTransparency) {
  struct Case {
    int id;
    QSize size;
  };
  const Case cases[] = {{res::IDB_SHRUG, {146, 81}}, {res::IDB_SPLASH, {466, 339}}, {res::IDB_UP, {24, 24}},
                        {res::IDB_BOTTOM, {24, 24}}, {res::IDB_DOWN, {24, 24}},     {res::IDB_TOP, {24, 24}},
                        {res::IDB_DEL, {24, 24}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const QPixmap bitmap = res::LoadBitmap(c.id);
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(bitmap.size(), c.size);
    EXPECT_FALSE(bitmap.hasAlphaChannel());
  }
  // An id with no artwork must give a null pixmap, so 999 has to stay unused.
  EXPECT_TRUE(res::LoadBitmap(999).isNull());
}

TEST(ArtworkTest, ApplicationIconComesInThreeSizes) {
  const QIcon icon = res::LoadIcon(res::IDR_MAINFRAME);
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  for (const int side : {16, 32, 48}) {
    // The list of sizes is checked as well because QIcon scales a larger picture down on request:
    // with only the 48 pixel one present, pixmap(16, 16) would still come back as 16 by 16.
    EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    EXPECT_EQ(icon.pixmap(side, side).size(), QSize(side, side));
  }
  // Transparent around the drawing, solid in the middle.
  const QImage large = icon.pixmap(48, 48).toImage();
  EXPECT_EQ(large.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(large.pixelColor(24, 30).alpha(), 255);
}

TEST(ArtworkTest, ButtonTilesAreMauveWithTheirBlackSymbol) {
  // Each channel may go up to 59, so softened near-black pixels still count as the symbol.
  const auto isBlack = [](const QImage& tile, int x, int y) {
    const QColor colour = tile.pixelColor(x, y);
    return colour.red() < 60 && colour.green() < 60 && colour.blue() < 60;
  };
  struct Case {
    const char* name;
    int id;
    std::vector<QPoint> black;  // on the symbol
    std::vector<QPoint> face;   // plain tile, where a wrong symbol would be
  };
  // The points tell similar symbols apart: (7, 15) is black for Up but plain for Down, and (7, 8)
  // the other way round, so swapped tiles fail on both lists.
  const Case cases[] = {
      {"Top: bar above an up triangle",
       res::IDB_TOP,
       {{8, 6}, {15, 7}, {12, 15}, {7, 16}},
       {{12, 8}, {7, 12}, {12, 18}}},
      {"Up: up triangle", res::IDB_UP, {{12, 10}, {7, 15}, {16, 15}}, {{7, 8}, {16, 8}, {12, 18}}},
      {"Del: cross", res::IDB_DEL, {{12, 12}, {8, 8}, {15, 15}, {15, 8}, {8, 15}}, {{12, 6}, {6, 12}, {17, 12}}},
      {"Down: down triangle", res::IDB_DOWN, {{12, 13}, {7, 8}, {16, 8}}, {{7, 15}, {16, 15}, {12, 5}}},
      {"Bottom: down triangle over a bar",
       res::IDB_BOTTOM,
       {{7, 7}, {16, 7}, {12, 11}, {8, 17}, {15, 16}},
       {{12, 15}, {7, 12}, {12, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage tile = res::LoadBitmap(c.id).toImage();
    // Stops before any pixel is read: the points below are only valid in a 24 by 24 tile, and a
    // null bitmap fails here too.
    ASSERT_EQ(tile.size(), QSize(24, 24));
    for (const QPoint& at : c.black) EXPECT_TRUE(isBlack(tile, at.x(), at.y())) << at.x() << "," << at.y();
    for (const QPoint& at : c.face) {
      const QColor colour = tile.pixelColor(at);
      EXPECT_GT(colour.red(), 150) << at.x() << "," << at.y();
      EXPECT_GT(colour.blue(), 150) << at.x() << "," << at.y();
      // A light grey such as 200, 200, 200 passes the two checks above and fails here, as green
      // must be strictly below red.
      EXPECT_LT(colour.green(), colour.red()) << "mauve, not grey";
    }
    // Bevelled: lit from the top left.
    EXPECT_GT(tile.pixelColor(12, 1).lightness(), tile.pixelColor(12, 22).lightness());
    // Columns 1 and 22 mirror each other in a tile numbered 0 to 23, one pixel in from either
    // edge.
    EXPECT_GT(tile.pixelColor(1, 12).lightness(), tile.pixelColor(22, 12).lightness());
  }
}

}  // namespace
