// The drop-target list on its own: which dropped paths it accepts, how shortcuts are
// replaced by their targets, and what it tells its owner.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>

#include "support/FileDrops.h"
#include "support/TestSupport.h"
#include "ui/window/CDropFileList.h"

namespace {

namespace fs = std::filesystem;
using picturelist::DroppedKind;
using testing_support::DropFiles;

struct Handed {
  std::string path;
  DroppedKind kind;
  // Memberwise equality lets EXPECT_EQ compare whole vectors of these, so a test checks order,
  // count, path and kind in one go.
  bool operator==(const Handed&) const = default;
};

// The stream is a temporary, so it is flushed and closed when the statement ends; the file is
// complete before the caller goes on.
void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

class DropFileListTest : public ::testing::Test {
 protected:
  // Files are created with relative names but looked up through At(), so both must lead to the
  // same place: the working directory has to be work.path() by the time this runs.
  void SetUp() override {
    WriteText("photo.jpg", "not really a photo");
    fs::create_directory("folder");
    QObject::connect(
        &list, &ui::CDropFileList::pathsDropped,
        [this](const std::vector<picturelist::PathToAdd>& paths, const std::vector<picturelist::PathOutcome>& refused) {
          // Counted apart from the vectors, because a signal carrying two empty lists would leave
          // no trace in them.
          ++calls;
          for (const picturelist::PathToAdd& path : paths) handed.push_back({path.path, path.kind});
          for (const picturelist::PathOutcome& path : refused) refusedSeen.emplace_back(path.path, path.outcome);
        });
  }

  fs::path At(const fs::path& name) const { return work.path() / name; }

  // Declared ahead of the list, so it is built first and destroyed last.
  testing_support::TemporaryWorkingDirectory work;
  ui::CDropFileList list;
  // Adds up over all drops of one test and is not cleared between them.
  std::vector<Handed> handed;
  std::vector<std::pair<std::string, picturelist::AddOutcome>> refusedSeen;
  int calls = 0;
};

TEST_F(DropFileListTest, ClassifiesFoldersAndFiles) {
  // Following the link leads to a character device, which exists and yet is neither a regular file
  // nor a directory.
  fs::create_symlink("/dev/null", "device");
  struct Case {
    const char* path;
    bool accepted;
    DroppedKind kind;
  };
  const Case cases[] = {
      {"folder", true, DroppedKind::Folder},
      {"photo.jpg", true, DroppedKind::File},
      {"missing.jpg", false, {}},
      {"device", false, {}},  // neither file nor folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    DroppedKind kind{};
    EXPECT_EQ(ui::CDropFileList::ClassifyDroppedPath(At(c.path).string(), kind), c.accepted);
    // For a refused path only the return value is checked; the kind in its table row is a filler.
    if (c.accepted) {
      EXPECT_EQ(kind, c.kind);
    }
  }
}

TEST_F(DropFileListTest, OwnerHearsEveryPathOnceInDropOrderInOneSignal) {
  // Four paths go in: three are handed over, with the repeated photo kept as a second entry, and
  // the missing one goes to the refused list of the same signal.
  DropFiles(*list.viewport(), {At("photo.jpg"), At("missing.png"), At("folder"), At("photo.jpg")});
  EXPECT_EQ(handed, (std::vector<Handed>{{At("photo.jpg").string(), DroppedKind::File},
                                         {At("folder").string(), DroppedKind::Folder},
                                         {At("photo.jpg").string(), DroppedKind::File}}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(list.topLevelItemCount(), 0);  // the owner decides everything
  // The owner also hears of what was not there, so that it can say so.
  EXPECT_EQ(refusedSeen, (std::vector<std::pair<std::string, picturelist::AddOutcome>>{
                             {At("missing.png").string(), picturelist::AddOutcome::NotFound}}));

  list.OnDropFiles({});  // a drop of nothing is no request
  EXPECT_EQ(calls, 1);
}

TEST_F(DropFileListTest, DropsWithoutLocalFilesAreRefused) {
  QMimeData mime;
  mime.setUrls({QUrl(QStringLiteral("https://example.invalid/photo.jpg"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list.viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list.viewport(), &drop);
  // Lets queued work run first, so that an empty result can't just mean that the hand-over was
  // still pending.
  QCoreApplication::processEvents();
  EXPECT_FALSE(drop.isAccepted());
  EXPECT_TRUE(handed.empty());
}

TEST_F(DropFileListTest, ShortcutsAreReplacedByTheirStoredTargets) {
  fs::create_directory("links");
  fs::create_symlink(At("photo.jpg"), "links/to-photo");
  fs::create_symlink(At("folder"), "links/to-folder");
  // A relative target counts from the directory of the link, not from the working directory. The
  // expected text keeps the "..", so the joined path must not be normalised.
  fs::create_symlink("../photo.jpg", "links/relative");
  // Resolving reads only the stored target, so a link to a missing file still yields that path.
  fs::create_symlink(At("gone.jpg"), "links/dangling");
  const std::string photoUrl =
      QUrl::fromLocalFile(QString::fromStdString(At("photo.jpg").string())).toString().toStdString();
  WriteText("links/photo.desktop",
            "# made by a file manager\n[Desktop Entry]\nName=My photo\nType=Link\nURL=" + photoUrl + "\n");
  // Covers a bare path in place of a file URL, and a second group whose URL must not replace the
  // one from [Desktop Entry].
  WriteText("links/plain-path.desktop",
            "[Desktop Entry]\nType=Link\nURL=" + At("folder").string() + "\n[Other Group]\nURL=/elsewhere\n");
  // Blanks around "=" are dropped and "\s" becomes a space. At("") ends in a separator, so the
  // file name can be appended directly.
  WriteText("links/spaced.desktop", "[Desktop Entry]\nType = Link\nURL = " + At("").string() + "my\\sphoto.jpg\n");
  WriteText("links/empty.desktop", "[Desktop Entry]\nType=Link\nURL=\n");
  WriteText("links/web.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.invalid/\n");
  // The URL itself is usable; only the Type keeps this from being a shortcut.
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

  // Six drops give four entries: the dangling link and gone.desktop both resolve to the absent
  // gone.jpg and fall out, empty.desktop passes as an ordinary file, and the photo arrives twice
  // because two shortcuts lead to it.
  DropFiles(*list.viewport(), {At("links/to-photo"), At("links/to-folder"), At("links/dangling"),
                               At("links/empty.desktop"), At("links/gone.desktop"), At("links/photo.desktop")});
  EXPECT_EQ(handed, (std::vector<Handed>{{At("photo.jpg").string(), picturelist::DroppedKind::File},
                                         {At("folder").string(), picturelist::DroppedKind::Folder},
                                         {At("links/empty.desktop").string(), picturelist::DroppedKind::File},
                                         {At("photo.jpg").string(), picturelist::DroppedKind::File}}));
}

}  // namespace
