// The drop-target list on its own: which dropped paths it accepts, how shortcuts are
// replaced by their targets, the default action and the callback.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>

#include "support/FileDrops.h"
#include "support/TestSupport.h"
#include "ui/window/CDropFileList.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DropFiles;

struct Handed {
  std::string path;
  picturelist::DroppedKind kind;
  bool operator==(const Handed&) const = default;
};
std::vector<Handed> handed;

int calls = 0;

std::int32_t Record(ui::CDropFileList&, const std::string& path, picturelist::DroppedKind kind) {
  ++calls;
  handed.push_back({path, kind});
  return 1;
}

std::vector<std::pair<std::string, picturelist::AddOutcome>> refusedSeen;

std::int32_t RecordAll(ui::CDropFileList&, const std::vector<picturelist::PathToAdd>& paths,
                       const std::vector<picturelist::PathOutcome>& refused) {
  ++calls;
  for (const picturelist::PathToAdd& path : paths) handed.push_back({path.path, path.kind});
  for (const picturelist::PathOutcome& path : refused) refusedSeen.emplace_back(path.path, path.outcome);
  return 1;
}

void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

class DropFileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handed.clear();
    calls = 0;
    WriteText("photo.jpg", "not really a photo");
    fs::create_directory("folder");
  }

  fs::path At(const fs::path& name) const { return work.path() / name; }
  std::vector<QString> Rows() const {
    std::vector<QString> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) rows.push_back(list.topLevelItem(i)->text(0));
    return rows;
  }
  void UseCallback() {
    ASSERT_TRUE(list.SetDropSettings(
        {ui::DropFlag::Files | ui::DropFlag::Folders | ui::DropFlag::Duplicates | ui::DropFlag::Callback, "", &Record}));
  }

  testing_support::TemporaryWorkingDirectory work;
  ui::CDropFileList list;
};

TEST_F(DropFileListTest, DefaultSettingsAndRefusedCallbackWithoutFunction) {
  EXPECT_EQ(list.settings().flags, 0x03u);
  EXPECT_EQ(list.settings().extension, "");
  EXPECT_EQ(list.settings().callback, nullptr);
  EXPECT_FALSE(list.SetDropSettings({ui::DropFlag::Files | ui::DropFlag::Callback, "", nullptr}));
  EXPECT_EQ(list.settings().flags, 0x03u);
  EXPECT_TRUE(list.SetDropSettings({ui::DropFlag::Files | ui::DropFlag::Callback, "", &Record}));
  EXPECT_EQ(list.settings().flags, 0x21u);
}

TEST_F(DropFileListTest, ClassifiesByKindFlagsAndExtension) {
  WriteText("photo.jpeg", "x");
  WriteText("photo", "x");
  WriteText("my.photo jpg", "x");
  struct Case {
    std::uint32_t flags;
    const char* extension;
    const char* path;
    bool accepted;
    picturelist::DroppedKind kind;
  };
  const Case cases[] = {
      {ui::DropFlag::Files | ui::DropFlag::Folders, "", "folder", true, picturelist::DroppedKind::Folder},
      {ui::DropFlag::Files | ui::DropFlag::Folders, "", "photo.jpg", true, picturelist::DroppedKind::File},
      {ui::DropFlag::Files, "", "folder", false, {}},
      {ui::DropFlag::Folders, "", "photo.jpg", false, {}},
      {ui::DropFlag::Files | ui::DropFlag::Folders, "", "missing.jpg", false, {}},
      {ui::DropFlag::Files | ui::DropFlag::ExtensionFilter, ".JPG", "photo.jpg", true, picturelist::DroppedKind::File},
      {ui::DropFlag::Files | ui::DropFlag::ExtensionFilter, ".JPG", "photo.jpeg", false, {}},
      {ui::DropFlag::Files | ui::DropFlag::ExtensionFilter, ".JPG", "photo", false, {}},
      {ui::DropFlag::Files | ui::DropFlag::ExtensionFilter, "", "photo", true, picturelist::DroppedKind::File},
      {ui::DropFlag::Files | ui::DropFlag::ExtensionFilter, "", "photo.jpg", false, {}},
      // A space after the last dot: no extension at all.
      {ui::DropFlag::Files | ui::DropFlag::ExtensionFilter, "", "my.photo jpg", true, picturelist::DroppedKind::File},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " with extension '" + c.extension + "'");
    ASSERT_TRUE(list.SetDropSettings({c.flags, c.extension, nullptr}));
    picturelist::DroppedKind kind{};
    EXPECT_EQ(list.ClassifyDroppedPath(At(c.path).string(), kind), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(kind, c.kind);
    }
  }
}

TEST_F(DropFileListTest, DefaultActionInsertsAtTopAndSkipsDuplicatesInAnyCase) {
  WriteText("a.png", "a");
  WriteText("A.PNG", "A");
  WriteText("b.png", "b");
  DropFiles(*list.viewport(), {At("a.png"), At("b.png"), At("folder")});
  EXPECT_EQ(Rows(), (std::vector<QString>{QString::fromStdString(At("folder").string()),
                                          QString::fromStdString(At("b.png").string()),
                                          QString::fromStdString(At("a.png").string())}));

  DropFiles(*list.viewport(), {At("A.PNG"), At("b.png")});  // both already shown
  EXPECT_EQ(list.topLevelItemCount(), 3);

  ASSERT_TRUE(list.SetDropSettings({ui::DropFlag::Files | ui::DropFlag::Duplicates, "", nullptr}));
  DropFiles(*list.viewport(), {At("A.PNG")});
  EXPECT_EQ(Rows().front(), QString::fromStdString(At("A.PNG").string()));
  EXPECT_EQ(list.topLevelItemCount(), 4);
}

TEST_F(DropFileListTest, CallbackGetsEveryAcceptedPathOnceInDropOrder) {
  // Path by path, or the whole drop in one call when the owner takes it so.
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole drop" : "path by path");
    handed.clear();
    refusedSeen.clear();
    calls = 0;
    ASSERT_TRUE(list.SetDropSettings({ui::DropFlag::Files | ui::DropFlag::Folders | ui::DropFlag::Duplicates | ui::DropFlag::Callback,
                                      "", &Record, whole ? &RecordAll : nullptr}));
    DropFiles(*list.viewport(), {At("photo.jpg"), At("missing.png"), At("folder"), At("photo.jpg")});
    EXPECT_EQ(handed, (std::vector<Handed>{{At("photo.jpg").string(), picturelist::DroppedKind::File},
                                           {At("folder").string(), picturelist::DroppedKind::Folder},
                                           {At("photo.jpg").string(), picturelist::DroppedKind::File}}));
    EXPECT_EQ(calls, whole ? 1 : 3);
    EXPECT_EQ(list.topLevelItemCount(), 0);  // the callback decides everything
    // The whole drop's owner also hears of what was not there, so that it can say so.
    using Refused = decltype(refusedSeen);
    const Refused expectedRefused =
        whole ? Refused{{At("missing.png").string(), picturelist::AddOutcome::NotFound}} : Refused{};
    EXPECT_EQ(refusedSeen, expectedRefused);

    list.OnDropFiles({});
    EXPECT_EQ(calls, whole ? 1 : 3);
  }
}

TEST_F(DropFileListTest, DropsWithoutLocalFilesAreRefused) {
  UseCallback();
  QMimeData mime;
  mime.setUrls({QUrl(QStringLiteral("https://example.invalid/photo.jpg"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list.viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list.viewport(), &drop);
  QCoreApplication::processEvents();
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_TRUE(handed.empty());
}

TEST_F(DropFileListTest, ShortcutsAreReplacedByTheirStoredTargets) {
  fs::create_directory("links");
  fs::create_symlink(At("photo.jpg"), "links/to-photo");
  fs::create_symlink(At("folder"), "links/to-folder");
  fs::create_symlink("../photo.jpg", "links/relative");
  fs::create_symlink(At("gone.jpg"), "links/dangling");
  const std::string photoUrl = QUrl::fromLocalFile(QString::fromStdString(At("photo.jpg").string())).toString().toStdString();
  WriteText("links/photo.desktop", "# made by a file manager\n[Desktop Entry]\nName=My photo\nType=Link\nURL=" + photoUrl + "\n");
  WriteText("links/plain-path.desktop",
            "[Desktop Entry]\nType=Link\nURL=" + At("folder").string() + "\n[Other Group]\nURL=/elsewhere\n");
  WriteText("links/spaced.desktop", "[Desktop Entry]\nType = Link\nURL = " + At("").string() + "my\\sphoto.jpg\n");
  WriteText("links/empty.desktop", "[Desktop Entry]\nType=Link\nURL=\n");
  WriteText("links/web.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.invalid/\n");
  WriteText("links/app.desktop", "[Desktop Entry]\nType=Application\nExec=true\nURL=" + photoUrl + "\n");
  WriteText("links/gone.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + At("gone.jpg").string() + "\n");

  struct Case {
    const char* name;
    std::string resolved;  // empty: no shortcut, the path passes unchanged
  };
  const Case cases[] = {
      {"links/to-photo", At("photo.jpg").string()},
      {"links/to-folder", At("folder").string()},
      {"links/relative", (At("links") / "../photo.jpg").string()},
      {"links/dangling", At("gone.jpg").string()},
      {"links/photo.desktop", At("photo.jpg").string()},
      {"links/plain-path.desktop", At("folder").string()},
      {"links/spaced.desktop", At("my photo.jpg").string()},
      {"links/empty.desktop", ""},
      {"links/web.desktop", ""},
      {"links/app.desktop", ""},
      {"links/gone.desktop", At("gone.jpg").string()},
      {"photo.jpg", ""},
      {"folder", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ui::CDropFileList::ResolveShortcut(At(c.name).string()), c.resolved);
  }
  EXPECT_EQ(ui::CDropFileList::ResolveShortcut(""), "");

  UseCallback();
  DropFiles(*list.viewport(), {At("links/to-photo"), At("links/to-folder"), At("links/dangling"),
                               At("links/empty.desktop"), At("links/gone.desktop"), At("links/photo.desktop")});
  EXPECT_EQ(handed, (std::vector<Handed>{{At("photo.jpg").string(), picturelist::DroppedKind::File},
                                         {At("folder").string(), picturelist::DroppedKind::Folder},
                                         {At("links/empty.desktop").string(), picturelist::DroppedKind::File},
                                         {At("photo.jpg").string(), picturelist::DroppedKind::File}}));
}

}  // namespace
