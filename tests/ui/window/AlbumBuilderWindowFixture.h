// The album builder window as its tests open it: in a private working folder with a generated
// viewer.bin, every prompt scripted, and the controls the tests reach for by id.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QPushButton>
#include <QSettings>
#include <QString>
#include <QTest>
#include <filesystem>
#include <memory>
#include <vector>

#include "res/ResourceIds.h"
#include "support/FileDrops.h"
#include "support/ScriptedUserPrompts.h"
#include "support/TestSupport.h"
#include "ui/layout/DialogTemplate.h"
#include "ui/window/CAlbumBuilderDlg.h"
#include "ui/window/CDropFileList.h"

// Viewer sizes that give small capacities: 1,900,000 bytes leave room for 4 pictures on a
// 2 MB cartridge and 52 on a 4 MB one; 65,536 bytes leave 772 on a 32 MB one.
inline constexpr std::size_t kLargeViewer = 1900000;
inline constexpr std::size_t kUsualViewer = 65536;

class AlbumBuilderWindowFixture : public ::testing::Test {
 protected:
  // The window starts with the work the last one kept only when asked to.
  void Open(std::size_t viewerSize = kUsualViewer, bool lastRunsWork = false) {
    if (!lastRunsWork) QSettings().remove(QStringLiteral("work"));
    testing_support::WriteFileBytes("viewer.bin", testing_support::MakeViewerBytes(viewerSize));
    window = std::make_unique<ui::CAlbumBuilderDlg>();
    window->show();
    QCoreApplication::processEvents();
  }

  template <typename T>
  T& Control(int id) {
    T* control = ui::FindControl<T>(*window, id);
    EXPECT_NE(control, nullptr) << "control " << id;
    return *control;
  }
  ui::CDropFileList& List() { return Control<ui::CDropFileList>(res::IDC_PICTURE_LIST); }
  void Click(int id) { QTest::mouseClick(&Control<QAbstractButton>(id), Qt::LeftButton); }

  // The list menu's captions tick, set as a person would set it.
  void ToggleCaptions(bool on) {
    for (QAction* action : window->findChildren<QAction*>())
      if (action->text() == QStringLiteral("Names and Dates on the GBA")) {
        if (action->isChecked() != on) action->trigger();
        return;
      }
    ADD_FAILURE() << "no captions tick in the list's menu";
  }

  std::filesystem::path At(const std::filesystem::path& name) const { return work.path() / name; }
  // Drops files of the working folder on the list.
  void Drop(const std::vector<std::filesystem::path>& names) {
    std::vector<std::filesystem::path> paths;
    for (const std::filesystem::path& name : names) paths.push_back(At(name));
    testing_support::DropFiles(*List().viewport(), paths);
  }
  // Every box but the one naming inputs not added, which its own test checks.
  std::vector<QString> Messages() const {
    std::vector<QString> texts;
    for (const QString& text : prompts.MessageTexts())
      if (!text.startsWith(QStringLiteral("Not added | "))) texts.push_back(text);
    return texts;
  }

  testing_support::TemporaryWorkingDirectory work;
  testing_support::ScriptedUserPrompts prompts;
  std::unique_ptr<ui::CAlbumBuilderDlg> window;
};
