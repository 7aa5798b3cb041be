// Where the viewer is looked for, and which place wins.
#include <gtest/gtest.h>

#include <filesystem>

#include "album/programs/ViewerLocation.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MakeViewerBytes;
using testing_support::WriteFileBytes;

// Each row gives a working folder, a variable and a program path, and compares the whole ordered
// list, so a missing, extra or swapped place fails. The share folder is a sibling of the program's
// folder: /opt/z/bin/zelvik-album-builder gives /opt/z/share/zelvik-album-viewer/viewer.bin, then
// /opt/z/bin/viewer.bin.
TEST(ViewerLocationTest, PlacesAreTheWorkingFolderThenTheVariableThenTheInstalledDataThenTheProgramsFolder) {
  struct Case {
    const char* name;
    // A null pointer means the variable is not set; an empty string must give the same places.
    const char* variable;
    // When empty, both places derived from it drop out and only the working folder's remains.
    fs::path program;
    std::vector<fs::path> places;
  };
  const Case cases[] = {
      {"installed under /usr",
       nullptr,
       "/usr/bin/zelvik-album",
       {"/home/ann/viewer.bin", "/usr/share/zelvik-album-viewer/viewer.bin", "/usr/bin/viewer.bin"}},
      {"installed under any prefix",
       nullptr,
       "/opt/z/bin/zelvik-album-builder",
       {"/home/ann/viewer.bin", "/opt/z/share/zelvik-album-viewer/viewer.bin", "/opt/z/bin/viewer.bin"}},
      {"the variable comes second",
       "/srv/v/my-viewer.bin",
       "/usr/bin/zelvik-album",
       {"/home/ann/viewer.bin", "/srv/v/my-viewer.bin", "/usr/share/zelvik-album-viewer/viewer.bin",
        "/usr/bin/viewer.bin"}},
      {"an empty variable is unset",
       "",
       "/usr/bin/zelvik-album",
       {"/home/ann/viewer.bin", "/usr/share/zelvik-album-viewer/viewer.bin", "/usr/bin/viewer.bin"}},
      {"a place named twice is looked at once",
       "/home/ann/viewer.bin",
       "/usr/bin/zelvik-album",
       {"/home/ann/viewer.bin", "/usr/share/zelvik-album-viewer/viewer.bin", "/usr/bin/viewer.bin"}},
      {"the build folder: the program's folder",
       nullptr,
       "/src/z/build/zelvik-album",
       {"/home/ann/viewer.bin", "/src/z/share/zelvik-album-viewer/viewer.bin", "/src/z/build/viewer.bin"}},
      {"the program unknown", nullptr, fs::path(), {"/home/ann/viewer.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(album::ViewerPlaces("/home/ann", c.variable, c.program), c.places);
  }
}

class ViewerSearchTest : public ::testing::Test {
 protected:
  // Must stay declared before here: members are initialised in order, and here has to record the
  // temporary folder.
  testing_support::TemporaryWorkingDirectory work;
  fs::path here = fs::current_path();
  // Absolute paths, none of which exists until a test creates it through the matching relative
  // name.
  std::vector<fs::path> places{here / "first/viewer.bin", here / "second/viewer.bin", here / "third/viewer.bin"};
};

TEST_F(ViewerSearchTest, TheFirstPlaceThatOpensWins) {
  fs::create_directories("second");
  fs::create_directories("third");
  // The sizes differ, 700 here and 900 in the third place, so the size checked below shows which
  // file was loaded.
  WriteFileBytes("second/viewer.bin", MakeViewerBytes(700, 2));
  WriteFileBytes("third/viewer.bin", MakeViewerBytes(900, 3));
  fs::create_directories("first/viewer.bin");  // a folder of that name is not a viewer

  const album::ViewerSearch search = album::FindViewerImage(places);
  ASSERT_TRUE(search.loaded.ok());
  EXPECT_EQ(search.file, places[1]);
  EXPECT_EQ(search.loaded.image.rawSize, 700u);
  // The 700 bytes are padded up to 1024, while rawSize keeps the length before padding.
  EXPECT_EQ(search.loaded.image.paddedSize, 1024u);
  // The result lists every place given, including the one that failed and the one after the
  // winner.
  EXPECT_EQ(search.places, places);
}

TEST_F(ViewerSearchTest, NoneFoundNamesEveryPlace) {
  const album::ViewerSearch search = album::FindViewerImage(places);
  EXPECT_EQ(search.loaded.status, album::ViewerLoadStatus::NotOpened);
  EXPECT_TRUE(search.file.empty());
  EXPECT_TRUE(search.loaded.image.bytes.empty());
  // Two spaces before each place, and a line end between places but not after the last.
  EXPECT_EQ(album::ViewerPlacesText(search.places),
            "  " + places[0].string() + "\n  " + places[1].string() + "\n  " + places[2].string());
}

// The overload without arguments works out the places itself; a viewer in the working folder wins
// whatever the later places hold.
TEST_F(ViewerSearchTest, ThisProcessLooksInItsWorkingFolderFirst) {
  WriteFileBytes("viewer.bin", MakeViewerBytes(513, 4));
  const album::ViewerSearch search = album::FindViewerImage();
  ASSERT_TRUE(search.loaded.ok());
  EXPECT_EQ(search.file, here / "viewer.bin");
  // One byte over 512 is enough to pad to 1024.
  EXPECT_EQ(search.loaded.image.paddedSize, 1024u);
}

}  // namespace
