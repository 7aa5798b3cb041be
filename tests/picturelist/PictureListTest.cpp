// Adding files, folders and albums up to the capacity, moving, deleting and clearing rows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "album/format/AlbumLayout.h"
#include "picturelist/NaturalOrder.h"
#include "picturelist/SelectionPreview.h"
#include "support/TestSupport.h"
#include "tools/ModernEncode.h"
#include "tools/SamplePictures.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const char* const kFullCaption = "Too Many Pictures";

// The whole warning text, compared character for character, so the wording, the line break and the
// capacity in plain digits all have to match what the list says.
std::string FullText(std::int32_t capacity) {
  return "You've already reached the maximum amount of pictures (" + std::to_string(capacity) +
         " Pics)\nPlease remove some pictures to add new ones";
}

// Drops the folders from the paths but keeps order and duplicates, for tests where the route to a
// file does not matter or would only clutter the expectation.
Strings FileNames(const Strings& paths) {
  Strings names;
  for (const std::string& path : paths) names.push_back(fs::path(path).filename().string());
  return names;
}

// The tests use relative paths, so folder_ comes before session_: members are built in declaration
// order and destroyed in reverse, and the session lives wholly inside the temporary folder.
class AddPathTest : public ::testing::Test {
 protected:
  const TemporaryWorkingDirectory folder_;
  ListSession session_{MakeViewer(3000)};
};

TEST_F(AddPathTest, FileBecomesARowAndCountsOnePicture) {
  SavePicture("holiday.jpg", 40, 30, 1, FIF_JPEG);
  EXPECT_EQ(session_.list.AddPath("holiday.jpg", picturelist::DroppedKind::File).goOn, 1);
  ASSERT_EQ(session_.rows.Count(), 1);
  EXPECT_EQ(session_.rows.EntryAt(0).path, "holiday.jpg");
  EXPECT_STREQ(picturelist::TypeText(session_.rows.EntryAt(0).format), "Jpeg");
  EXPECT_EQ(session_.list.totalPictures(), 1);
  EXPECT_TRUE(session_.prompter.messages.empty());
}

// Rows are not merged by path: each request adds its own row and its own picture to the total.
TEST_F(AddPathTest, SameFileTwiceGivesTwoRows) {
  SavePicture("a.png", 40, 30, 1);
  EXPECT_EQ(session_.Add("a.png"), 1);
  EXPECT_EQ(session_.Add("a.png"), 1);
  EXPECT_EQ(session_.RowPaths(), (Strings{"a.png", "a.png"}));
  EXPECT_EQ(session_.list.totalPictures(), 2);
}

TEST_F(AddPathTest, FolderIsWalkedToAnyDepthEachSubFolderWhereItIsListed) {
  fs::create_directories("trip/b-day/d1/d2/d3");
  SavePicture("trip/a.png", 20, 20, 1);
  SavePicture("trip/b-day/c.png", 20, 20, 2);
  SavePicture("trip/b-day/d1/d2/d3/deep.png", 20, 20, 3);
  SavePicture("trip/b-day/e.png", 20, 20, 4);
  SavePicture("trip/f.png", 20, 20, 5);
  WriteFileBytes("trip/notes.txt", Bytes(100, 'n'));
  WriteFileBytes("trip/b-day/thumbs.db", Bytes(600, 0));

  EXPECT_EQ(session_.list.AddPath("trip", picturelist::DroppedKind::Folder).goOn, 1);
  EXPECT_EQ(session_.RowPaths(), (Strings{"trip/a.png", "trip/b-day/c.png", "trip/b-day/d1/d2/d3/deep.png",
                                          "trip/b-day/e.png", "trip/f.png"}));
  EXPECT_EQ(session_.list.totalPictures(), 5);
  EXPECT_TRUE(session_.prompter.messages.empty());  // the files that are not pictures are passed over silently
}

// Three rules of the order meet here: an accented letter sorts with its plain one (été before
// f.png), case is ignored (IMG1 before img2), and digits compare as numbers (img2 before img10).
// The names that start with a dot, three in all, leave no row.
TEST_F(AddPathTest, WalkPassesOverHiddenEntriesAndGoesInTheOrderFileManagersShow) {
  fs::create_directories("phone/.thumbnails");
  fs::create_directories("phone/\xC3\xA9t\xC3\xA9");  // été
  for (const char* name : {"img10.png", "img2.png", "IMG1.png", "f.png", "._img3.png", ".hidden.png",
                           ".thumbnails/img2.png", "\xC3\xA9t\xC3\xA9/beach.png"})
    SavePicture(fs::path("phone") / name, 16, 16, 1);

  EXPECT_EQ(session_.list.AddPath("phone", picturelist::DroppedKind::Folder).goOn, 1);
  EXPECT_EQ(session_.RowPaths(), (Strings{"phone/\xC3\xA9t\xC3\xA9/beach.png", "phone/f.png", "phone/IMG1.png",
                                          "phone/img2.png", "phone/img10.png"}));

  // Named on their own, hidden files and folders are taken.
  EXPECT_EQ(session_.list.AddPath("phone/.hidden.png", picturelist::DroppedKind::File).goOn, 1);
  EXPECT_EQ(session_.list.AddPath("phone/.thumbnails", picturelist::DroppedKind::Folder).goOn, 1);
  // Only the name that was asked for is exempt from the hidden rule's effect; img2.png inside
  // .thumbnails is an ordinary name and is walked as usual. The total is the five rows from the
  // walk plus these two.
  EXPECT_EQ(FileNames(session_.RowPaths()).back(), "img2.png");
  EXPECT_EQ(session_.list.totalPictures(), 7);
}

// The web page knows a picked folder by its files' paths alone: their order must be the walk's.
TEST_F(AddPathTest, WalkOrderOfThePathsAloneIsTheWalksOwn) {
  // Each tree is listed out of order and aims at names that whole-path comparison gets wrong. Byte
  // by byte, sub-a.png comes before sub/x.png because '-' is below '/', whereas a walk compares
  // sub-a.png with the folder name sub. The third tree holds hidden names, which WalkOrder has to
  // leave out just as the walk does.
  const std::vector<Strings> trees = {
      {"sub-a.png", "sub/x.png", "2.png", "10/a.png"},
      {"f.png", "b-day/e.png", "a.png", "b-day/d1/d2/d3/deep.png", "b-day/c.png"},
      {".hidden.png", ".thumbnails/img2.png", "img/._img3.png", "img/img10.png", "img/img2.png", "IMG1.png"},
      {"zoe.png", "Zo\xC3\xAB.png", "\xC3\xA9t\xC3\xA9/beach.png", "f.png", "a b/1.png", "a/2.png", "a-b.png"},
  };
  for (std::size_t t = 0; t < trees.size(); ++t) {
    const fs::path root = "tree" + std::to_string(t);
    for (const std::string& file : trees[t]) {
      fs::create_directories((root / file).parent_path());
      SavePicture(root / file, 16, 16, 1);
    }
    // A new session for each tree, so that RowPaths holds the rows of this tree alone and can be
    // compared whole.
    ListSession session{MakeViewer(3000)};
    EXPECT_EQ(session.list.AddPath(root.string(), picturelist::DroppedKind::Folder).goOn, 1);
    Strings ordered;
    // WalkOrder gives indices into the list it was handed, not paths, so each is looked up in the
    // tree and put under the root to match the row's path.
    for (const std::size_t i : picturelist::WalkOrder(trees[t])) ordered.push_back((root / trees[t][i]).string());
    EXPECT_EQ(ordered, session.RowPaths()) << "tree " << t;
  }
}

// One long side is enough to raise the question: b.png is 8193 wide but 10 high, d.png 8200 high
// but 10 wide. The answers are used in order, so b.png is declined and d.png accepted, and the
// small pictures around them keep their places.
TEST_F(AddPathTest, LargePicturesInAFolderAreAskedAboutInTurn) {
  // Files of a folder are examined ahead of their turn; the questions still come one by one, in order.
  fs::create_directory("big");
  SavePicture("big/a.png", 20, 20, 1);
  SavePicture("big/b.png", 8193, 10, 2);
  SavePicture("big/c.png", 20, 20, 3);
  SavePicture("big/d.png", 10, 8200, 4);
  SavePicture("big/e.png", 20, 20, 5);
  session_.prompter.answers = {false, true};

  EXPECT_EQ(session_.list.AddPath("big", picturelist::DroppedKind::Folder).goOn, 1);
  EXPECT_EQ(session_.RowPaths(), (Strings{"big/a.png", "big/c.png", "big/d.png", "big/e.png"}));
  ASSERT_EQ(session_.prompter.Questions(), 2u);
  EXPECT_NE(session_.prompter.messages[0].text.find("big/b.png"), std::string::npos);
  EXPECT_NE(session_.prompter.messages[1].text.find("big/d.png"), std::string::npos);
  EXPECT_EQ(session_.prompter.messages[0].id, album::QuestionId::LargePicture);
}

TEST_F(AddPathTest, ReportsWhatBecameOfEveryFileInOrder) {
  fs::create_directory("mixed");
  SavePicture("mixed/a.png", 20, 20, 1);
  SavePicture("mixed/b-large.png", 8193, 10, 2);
  // The eight-byte PNG signature, a chunk length of 13 and then half of the chunk's name: enough
  // to be known as a PNG, too little to read a size from. That is why it is reported as Unreadable
  // and not as NotAPicture.
  WriteFileBytes("mixed/c-broken.png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'});
  WriteFileBytes("mixed/d-notes.txt", Bytes(100, 'n'));
  WriteFileBytes("mixed/e-album.gba", MakeAlbumBytes(session_.viewer, 2));
  // A pipe with no writer blocks whoever opens it for reading in the ordinary way, so an add that
  // did this would hang the test instead of failing it. The picture extension makes sure the name
  // alone does not rule it out.
  ASSERT_EQ(::mkfifo("mixed/f-pipe.png", 0600), 0);
  tools::ModernEncoding jxl;
  jxl.format = tools::ModernFormat::Jxl;
  ASSERT_TRUE(tools::SaveModern("mixed/g-phone.jxl", tools::MakeSamplePicture(20, 20, 7).get(), jxl));
  SaveHeifOfUnknownCoding("mixed/h-other.heic");
  session_.prompter.answers = {false};

  const picturelist::AddReport report = session_.list.AddPath("mixed", picturelist::DroppedKind::Folder);
  using picturelist::AddOutcome;
  const std::vector<std::pair<std::string, AddOutcome>> expected = {
      {"mixed/a.png", AddOutcome::Added},
      {"mixed/b-large.png", AddOutcome::DeclinedTooLarge},
      {"mixed/c-broken.png", AddOutcome::Unreadable},
      {"mixed/d-notes.txt", AddOutcome::NotAPicture},
      {"mixed/e-album.gba", AddOutcome::Added},
      {"mixed/f-pipe.png", AddOutcome::Unreadable},
      {"mixed/g-phone.jxl", AddOutcome::Added},
      {"mixed/h-other.heic", AddOutcome::NotReadableHere}};
  std::vector<std::pair<std::string, AddOutcome>> got;
  for (const picturelist::PathOutcome& item : report.paths) got.emplace_back(item.path, item.outcome);
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(report.AllAdded());
  EXPECT_EQ(report.goOn, 1);
  // One each for a.png and g-phone.jxl and two for the album. The files that were refused add
  // nothing, and they do not stop the walk either, since goOn is still 1.
  EXPECT_EQ(session_.list.totalPictures(), 4);
  // Said as a format this machine cannot read, not as no picture.
  ASSERT_EQ(report.paths.size(), expected.size());
  // rfind with position 0 matches only at the start of the text, so this tests the prefix and
  // leaves open the reason that follows the bracket.
  EXPECT_EQ(report.paths.back().detail.rfind("HEIC: cannot be read on this machine (", 0), 0u)
      << report.paths.back().detail;
}

TEST_F(AddPathTest, TheFileBeingBuiltIsNeverTaken) {
  // Reached by another path than the one skipped: the same file all the same.
  fs::create_directory("holiday");
  SavePicture("holiday/a.png", 20, 20, 1);
  WriteFileBytes("holiday/album.gba", MakeAlbumBytes(session_.viewer, 2));
  // The detour through the parent folder makes this text differ from the path the walk will form,
  // so comparing the two as strings would miss the match and take the album as a row.
  session_.list.SkipFile("./holiday/../holiday/album.gba");

  const picturelist::AddReport report = session_.list.AddPath("holiday", picturelist::DroppedKind::Folder);
  EXPECT_EQ(session_.RowPaths(), (Strings{"holiday/a.png"}));
  ASSERT_EQ(report.paths.size(), 2u);
  EXPECT_EQ(report.paths[1].outcome, picturelist::AddOutcome::BuildDestination);
  // The skipped destination appears in the report but does not count as a failure: AllAdded stays
  // true, unlike for a declined or unreadable file.
  EXPECT_TRUE(report.AllAdded());
}

TEST_F(AddPathTest, LinksBackIntoTheTreeAreNotWalkedAgain) {
  fs::create_directories("tree/sub");
  SavePicture("tree/a.png", 20, 20, 1);
  SavePicture("tree/sub/c.png", 20, 20, 2);
  // A link's target is resolved from the folder that holds the link, so ".." in tree/sub means
  // tree, and "../tree" in tree means tree again. Following either without remembering visited
  // folders would go round in circles.
  fs::create_directory_symlink("..", "tree/sub/up");     // back to its parent
  fs::create_directory_symlink("sub", "tree/twin");      // a second way into the same folder
  fs::create_directory_symlink("../tree", "tree/self");  // the folder being walked

  EXPECT_EQ(session_.list.AddPath("tree", picturelist::DroppedKind::Folder).goOn, 1);
  // Which way into the shared folder wins, sub or twin, is left open: only the file names are
  // compared, and sorted. A second visit would still show up as a repeated name and a higher
  // total.
  Strings names = FileNames(session_.RowPaths());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"a.png", "c.png"}));
  EXPECT_EQ(session_.list.totalPictures(), 2);
}

// Starts each test from a known capacity and a folder "ten" with pic0.png to pic9.png. FillLeaving
// then brings the list to a chosen distance from full with a single row, so no test has to add
// thousands of pictures.
class CapacityTest : public AddPathTest {
 protected:
  void SetUp() override {
    session_.list.SetCartridgeSize(0);
    capacity_ = session_.list.pictureCapacity();
    // The viewer's 3000 bytes take up 3072 in the cartridge, six blocks of 512, and the capacity
    // is worked out from that padded size.
    ASSERT_EQ(capacity_, album::ComputeCapacity(0, 3072));
    fs::create_directory("ten");
    for (int i = 0; i < 10; ++i)
      SavePicture("ten/pic" + std::to_string(i) + ".png", 16, 16, static_cast<std::uint32_t>(i));
  }
  // An album with room for `room` more pictures on the list.
  void FillLeaving(std::int32_t room) {
    // One album stands in for all the pictures but `room`. With a room of 3 the list holds one row
    // that counts capacity_ - 3.
    WriteFileBytes("filler.gba", MakeAlbumBytes(session_.viewer, capacity_ - room));
    ASSERT_EQ(session_.Add("filler.gba"), 1);
    ASSERT_EQ(session_.list.totalPictures(), capacity_ - room);
    // Whatever was said while filling is dropped, so the tests count only the warnings of their
    // own requests. The ASSERTs above end just this helper when they fail, not the test that
    // called it.
    session_.prompter.messages.clear();
  }
  std::int32_t capacity_ = 0;
};

TEST_F(CapacityTest, FolderStopsWhenTheListIsFullWithOneWarning) {
  FillLeaving(3);
  // The list fills in the middle of this folder, yet goOn is 1, because the request did add
  // something. On a list that was full beforehand the same call gives 0, as a later test shows.
  EXPECT_EQ(session_.list.AddPath("ten", picturelist::DroppedKind::Folder).goOn, 1);
  EXPECT_EQ(session_.rows.Count(), 4);
  EXPECT_EQ(FileNames(session_.RowPaths()), (Strings{"filler.gba", "pic0.png", "pic1.png", "pic2.png"}));
  EXPECT_EQ(session_.list.totalPictures(), capacity_);
  ASSERT_EQ(session_.prompter.messages.size(), 1u);
  EXPECT_EQ(session_.prompter.messages[0].caption, kFullCaption);
  EXPECT_EQ(session_.prompter.messages[0].text, FullText(capacity_));
}

TEST_F(CapacityTest, WhatAFullListLeavesIsNamedWithoutBeingWalked) {
  fs::create_directory("ten/sub");
  SavePicture("ten/sub/deep.png", 16, 16, 20);
  FillLeaving(3);
  const picturelist::AddReport report = session_.list.AddPath("ten", picturelist::DroppedKind::Folder);
  Strings full;
  for (const picturelist::PathOutcome& item : report.paths)
    if (item.outcome == picturelist::AddOutcome::ListFull) full.push_back(item.path);
  // Seven pictures and one folder are left over. The folder is named as a single item and
  // ten/sub/deep.png is not mentioned, which shows that it was not opened; with the three added,
  // the report has 11 paths.
  EXPECT_EQ(full, (Strings{"ten/pic3.png", "ten/pic4.png", "ten/pic5.png", "ten/pic6.png", "ten/pic7.png",
                           "ten/pic8.png", "ten/pic9.png", "ten/sub"}));
  EXPECT_EQ(report.paths.size(), 3u + full.size());
}

TEST_F(CapacityTest, SeveralPathsAtOnceWarnOnceWhenTheListFills) {
  using picturelist::DroppedKind;
  const std::vector<picturelist::PathToAdd> drop = {{"ten/pic0.png", DroppedKind::File},
                                                    {"ten/pic1.png", DroppedKind::File},
                                                    {"ten/pic2.png", DroppedKind::File},
                                                    {"ten", DroppedKind::Folder}};
  // With room for 1, pic0.png goes in and the other three paths are left; with room for 0 all four
  // are. Either way the report has one outcome for each path dropped, the unopened folder
  // included, and one warning covers them all.
  for (const std::int32_t room : {1, 0}) {
    SCOPED_TRACE(room);
    // Without this the second round would start from a full list, and FillLeaving's check of the
    // total would fail.
    session_.list.ClearPictureList();
    FillLeaving(room);
    const picturelist::AddReport report = session_.list.AddPaths(drop);
    EXPECT_EQ(report.goOn, 0);
    EXPECT_EQ(session_.rows.Count(), 1 + room);
    EXPECT_EQ(session_.prompter.Warnings(kFullCaption), 1u);
    ASSERT_EQ(report.paths.size(), 4u);
    EXPECT_EQ(report.paths.back().outcome, picturelist::AddOutcome::ListFull);
    // The next request warns again.
    static_cast<void>(session_.list.AddPaths(drop));
    EXPECT_EQ(session_.prompter.Warnings(kFullCaption), 2u);
  }
}

// The single warning holds for one request, not for as long as the list stays full: three separate
// calls, a folder's among them, give three warnings.
TEST_F(CapacityTest, EveryFurtherAddOnAFullListWarnsAndAddsNothing) {
  FillLeaving(0);
  EXPECT_EQ(session_.list.AddPath("ten/pic0.png", picturelist::DroppedKind::File).goOn, 0);
  EXPECT_EQ(session_.list.AddPath("ten/pic1.png", picturelist::DroppedKind::File).goOn, 0);
  EXPECT_EQ(session_.list.AddPath("ten", picturelist::DroppedKind::Folder).goOn, 0);
  EXPECT_EQ(session_.rows.Count(), 1);
  EXPECT_EQ(session_.prompter.Warnings(kFullCaption), 3u);
}

TEST_F(CapacityTest, AlbumIsAddedWholeEvenPastTheCapacity) {
  FillLeaving(1);
  WriteFileBytes("twelve.gba", MakeAlbumBytes(session_.viewer, 12));
  EXPECT_EQ(session_.list.AddPath("twelve.gba", picturelist::DroppedKind::File).goOn, 1);
  EXPECT_EQ(session_.rows.Count(), 2);
  EXPECT_STREQ(picturelist::TypeText(session_.rows.EntryAt(1).format), "Zelvik Album");
  // An album is not split to fit: the total goes from capacity_ - 1 to capacity_ - 1 + 12, which
  // is capacity_ + 11. Code that subtracts the total from the capacity has to expect a negative
  // result.
  EXPECT_EQ(session_.list.totalPictures(), capacity_ + 11);
  EXPECT_EQ(session_.prompter.Warnings(kFullCaption), 1u);
}

// Rows labelled "1".."n" straight on the rows, selection as given (1-based).
class MoveTest : public ::testing::Test {
 protected:
  // Counts the notifications, so that a test can tell a move that was carried out from one that
  // was left undone even where the order of the rows comes out the same.
  struct Events : picturelist::PictureListEvents {
    void SelectionChanged() override { ++selectionChanged; }
    int selectionChanged = 0;
  };

  // The entries go straight to the rows, past PictureList, so no files are needed and the labels
  // serve as paths. Rows count from 0 while the labels and the selection count from 1, hence s -
  // 1.
  void MakeRows(int count, const std::vector<int>& selected) {
    for (int i = 1; i <= count; ++i) {
      auto entry = std::make_unique<picturelist::PictureEntry>();
      entry->path = std::to_string(i);
      rows_.Append(std::move(entry));
    }
    for (const int s : selected) rows_.Select(s - 1);
  }
  Strings Order() const {
    Strings order;
    for (std::int32_t row = 0; row < rows_.Count(); ++row) order.push_back(rows_.EntryAt(row).path);
    return order;
  }
  // Gives the selected rows by label, not by position, and sorts them, because a move changes both
  // position and order. Equal results before and after mean that the selection went along with its
  // rows.
  Strings Selected() const {
    Strings selected;
    for (std::int32_t row = 0; row < rows_.Count(); ++row)
      if (rows_.IsSelected(row)) selected.push_back(rows_.EntryAt(row).path);
    std::sort(selected.begin(), selected.end());
    return selected;
  }

  const album::ViewerImage viewer_ = MakeViewer(3000);
  picturelist::PlainPictureRows rows_;
  ScriptedPrompter prompter_;
  Events events_;
  // Built from references to the members above, so it has to stay last: it is then constructed
  // after them and destroyed before them.
  picturelist::PictureList list_{rows_, viewer_, prompter_, events_};
};

// Top and Bottom give the result of taking the selected rows one by one in list order. For rows 2
// and 4 of five, Top moves 2 and then 4 above it, so the pair ends reversed as 4, 2; Bottom puts 4
// below 2, so the pair keeps its order.
enum class Move { Top, Up, Down, Bottom };

struct MoveCase {
  // Becomes part of the test's name through the function at the end of the table, so it must be
  // unique, not empty, and without spaces or punctuation.
  const char* name;
  int rows;
  std::vector<int> selected;
  Move move;
  Strings order;
  // The number of SelectionChanged calls expected. Top and Bottom give one for a selected row that
  // is already in place (TopFirstStays has 1), while Up and Down give none for a row that cannot
  // go further (UpFirstStays has 0).
  int refreshes;  // rows actually moved
};

class MoveTableTest : public MoveTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTableTest, SelectedRowsMoveAndStaySelected) {
  const MoveCase& c = GetParam();
  MakeRows(c.rows, c.selected);
  const Strings selectedBefore = Selected();
  switch (c.move) {
    case Move::Top: list_.MoveTop(); break;
    case Move::Up: list_.MoveUp(); break;
    case Move::Down: list_.MoveDown(); break;
    case Move::Bottom: list_.MoveBottom(); break;
  }
  EXPECT_EQ(Order(), c.order);
  EXPECT_EQ(Selected(), selectedBefore);
  EXPECT_EQ(events_.selectionChanged, c.refreshes);
  EXPECT_TRUE(prompter_.messages.empty());
}

// Neighbouring selected rows show why the direction matters. Moving 1 and 2 down has to begin with
// the lower one: 1 2 3 becomes 1 3 2, then 3 1 2. Begun from the top, the second swap would undo
// the first. Moving up is the mirror image. A selected row at the edge stays while its neighbour
// still swaps with it, so UpFirstTwo ends as 2 1 3 with one event.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveTableTest,
    ::testing::Values(MoveCase{"TopTwoAndFour", 5, {2, 4}, Move::Top, {"4", "2", "1", "3", "5"}, 2},
                      MoveCase{"UpTwoAndFour", 5, {2, 4}, Move::Up, {"2", "1", "4", "3", "5"}, 2},
                      MoveCase{"DownTwoAndFour", 5, {2, 4}, Move::Down, {"1", "3", "2", "5", "4"}, 2},
                      MoveCase{"BottomTwoAndFour", 5, {2, 4}, Move::Bottom, {"1", "3", "5", "2", "4"}, 2},
                      MoveCase{"UpFirstTwo", 3, {1, 2}, Move::Up, {"2", "1", "3"}, 1},
                      MoveCase{"DownLastTwo", 3, {2, 3}, Move::Down, {"1", "3", "2"}, 1},
                      MoveCase{"UpAdjacentPair", 3, {2, 3}, Move::Up, {"2", "3", "1"}, 2},
                      MoveCase{"DownAdjacentPair", 3, {1, 2}, Move::Down, {"3", "1", "2"}, 2},
                      MoveCase{"UpFirstStays", 3, {1}, Move::Up, {"1", "2", "3"}, 0},
                      MoveCase{"TopFirstStays", 3, {1}, Move::Top, {"1", "2", "3"}, 1},
                      MoveCase{"DownLastStays", 3, {3}, Move::Down, {"1", "2", "3"}, 0},
                      MoveCase{"BottomLastStays", 3, {3}, Move::Bottom, {"1", "2", "3"}, 1},
                      MoveCase{"TopNothing", 3, {}, Move::Top, {"1", "2", "3"}, 0},
                      MoveCase{"UpNothing", 3, {}, Move::Up, {"1", "2", "3"}, 0},
                      MoveCase{"DownNothing", 3, {}, Move::Down, {"1", "2", "3"}, 0},
                      MoveCase{"BottomNothing", 3, {}, Move::Bottom, {"1", "2", "3"}, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(AddPathTest, DeleteAsksThenTakesTheRowsAndTheirPicturesOff) {
  SavePicture("a.png", 20, 20, 1);
  SavePicture("b.png", 20, 20, 2);
  WriteFileBytes("twelve.gba", MakeAlbumBytes(session_.viewer, 12));
  for (const char* input : {"a.png", "twelve.gba", "b.png"}) ASSERT_EQ(session_.Add(input), 1);
  ASSERT_EQ(session_.list.totalPictures(), 14);

  session_.list.DeleteSelected();  // nothing selected: no question
  EXPECT_TRUE(session_.prompter.messages.empty());

  session_.rows.Select(0);
  session_.rows.Select(1);
  // The first answer refuses, the second agrees. The selection is not made again in between, so it
  // has to survive the refusal for the second call to ask about the same two rows.
  session_.prompter.answers = {false, true};
  session_.list.DeleteSelected();
  EXPECT_EQ(session_.rows.Count(), 3);
  EXPECT_EQ(session_.list.totalPictures(), 14);
  session_.list.DeleteSelected();
  EXPECT_EQ(session_.RowPaths(), Strings{"b.png"});
  // The two rows held 1 + 12 pictures, so 14 goes down to 1: the counter drops by what the rows
  // contain, although the question speaks of 2 pictures, counting rows.
  EXPECT_EQ(session_.list.totalPictures(), 1);
  ASSERT_EQ(session_.prompter.messages.size(), 2u);
  for (const auto& message : session_.prompter.messages) {
    EXPECT_TRUE(message.question);
    EXPECT_EQ(message.caption, "Delete");
    EXPECT_EQ(message.text,
              "Are you sure you want\nto delete these 2 pictures ?\n\n"
              "They are removed from the list; the files themselves are kept.");
  }

  session_.rows.Select(0);
  // Both scripted answers are used up by now, and the prompter agrees to this question by itself.
  // One selected row gets the wording in the singular.
  session_.list.DeleteSelected();
  ASSERT_EQ(session_.prompter.messages.size(), 3u);
  EXPECT_EQ(session_.prompter.messages[2].text,
            "Are you sure you want\nto delete this picture ?\n\n"
            "It is removed from the list; the file itself is kept.");
  EXPECT_EQ(session_.prompter.messages[2].id, album::QuestionId::DeletePictures);
  EXPECT_EQ(session_.rows.Count(), 0);
  EXPECT_EQ(session_.list.totalPictures(), 0);
}

TEST_F(AddPathTest, ClearAllAsksThenEmptiesTheList) {
  SavePicture("a.png", 20, 20, 1);
  WriteFileBytes("twelve.gba", MakeAlbumBytes(session_.viewer, 12));
  ASSERT_EQ(session_.Add("a.png"), 1);
  ASSERT_EQ(session_.Add("twelve.gba"), 1);

  // The refusal has to leave both rows and all 13 pictures in place; only the second call empties
  // the list, and the fill gauge goes back to 0 with it.
  session_.prompter.answers = {false, true};
  session_.list.ClearAll();
  EXPECT_EQ(session_.rows.Count(), 2);
  EXPECT_EQ(session_.list.totalPictures(), 13);
  session_.list.ClearAll();
  EXPECT_EQ(session_.rows.Count(), 0);
  EXPECT_EQ(session_.list.totalPictures(), 0);
  EXPECT_EQ(session_.list.GetFillStatus().position, 0);
  ASSERT_EQ(session_.prompter.messages.size(), 2u);
  EXPECT_EQ(session_.prompter.messages[0].caption, "Clearing Picture List");
  EXPECT_EQ(session_.prompter.messages[0].id, album::QuestionId::ClearPictureList);
  EXPECT_EQ(session_.prompter.messages[0].text, "Are you sure you want to clear all pictures\nin the Pictures List ?");
}

// A preview made on a copy of a row's entry, while the list went on, comes back to the row
// that still holds its file: size, depth and an album's count (into the counters).
TEST_F(AddPathTest, PreviewRefreshMadeElsewhereReachesOnlyItsOwnFile) {
  SavePicture("a.png", 20, 10, 1);
  WriteFileBytes("album.gba", MakeAlbumBytes(session_.viewer, 3));
  for (const char* input : {"a.png", "album.gba"}) ASSERT_EQ(session_.Add(input), 1);
  ASSERT_EQ(session_.list.totalPictures(), 4);
  // The files change on disk after they were added, so the rows now hold outdated values: 20 by 10
  // for the picture and 3 for the album. Only a refresh can bring in 30 by 40 and 5.
  SavePicture("a.png", 30, 40, 2);
  WriteFileBytes("album.gba", MakeAlbumBytes(session_.viewer, 5));
  // Works on a copy of the row's entry, so PreparePreviewBitmap can update size and count while
  // the row itself stays as it was until ApplyPreviewRefresh.
  auto refreshedCopy = [&](std::int32_t row) {
    picturelist::PictureEntry copy = session_.rows.EntryAt(row);
    EXPECT_TRUE(picturelist::PreparePreviewBitmap(copy, session_.viewer));
    return copy;
  };
  const picturelist::PictureEntry picture = refreshedCopy(0), album = refreshedCopy(1);
  EXPECT_EQ(session_.rows.EntryAt(0).width, 20) << "the copy, not the row, was refreshed";

  struct Case {
    const char* name;
    std::int32_t row;
    const picturelist::PictureEntry& refreshed;
    bool applied;
  };
  // The refusals come first, while the rows are still outdated. The picture offered to row 1 must
  // be turned down because the path differs, and rows 2 and -1 must be turned down without an
  // entry being looked up there.
  const Case cases[] = {
      {"another file's row", 1, picture, false}, {"beyond the list", 2, picture, false},
      {"before the list", -1, picture, false},   {"its own picture", 0, picture, true},
      {"its own album", 1, album, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(session_.list.ApplyPreviewRefresh(c.row, c.refreshed), c.applied);
  }
  const picturelist::PictureEntry& row0 = session_.rows.EntryAt(0);
  EXPECT_EQ(row0.width, 30);
  EXPECT_EQ(row0.height, 40);
  EXPECT_EQ(row0.pictureCount, 1);
  EXPECT_EQ(session_.rows.EntryAt(1).pictureCount, 5);
  // The album's count rises from 3 to 5 and the total follows by the difference, from 4 to 6.
  // Updating the row alone would leave the total wrong for the capacity checks.
  EXPECT_EQ(session_.list.totalPictures(), 6);
}

}  // namespace
