// The album builder window driven through its own controls: template, start-up, drops, the
// full list, moves, deletes, the fill gauge, the preview and the info text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "picturelist/SelectionInfo.h"
#include "res/ResourceIds.h"
#include "tests/ui/window/AlbumBuilderWindowFixture.h"
#include "tests/ui/window/WorkerGate.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CViewerNotFoundDlg.h"
#include "ui/layout/DialogTemplate.h"
#include "ui/layout/DialogUnits.h"
#include "ui/window/AlbumBuilderTemplate.h"
#include "ui/window/CAlbumBuilderDlg.h"
#include "ui/window/CFillGauge.h"
#include "ui/window/CPreviewFrame.h"
#include "ui/window/PreviewWorker.h"

namespace {

namespace fs = std::filesystem;
using ui::BoxAnswer;

const QColor kGreen(0, 255, 0), kYellow(255, 255, 0), kOrange(255, 80, 0), kRed(255, 0, 0);
constexpr int kWait = 60000;  // bounded waits for the preview's worker, generous on a loaded machine

class AlbumBuilderWindow : public AlbumBuilderWindowFixture {
 protected:
  ui::CPreviewFrame& Preview() { return Control<ui::CPreviewFrame>(res::IDC_PREVIEW); }
  QString Info() { return Control<QLabel>(res::IDC_INFO_TEXT).text(); }
  // The preview is made off the window's thread: true once it has come (or nothing is asked).
  bool WaitForPreview() {
    return QTest::qWaitFor([this] { return Preview().Notice().isEmpty(); }, kWait);
  }
  QString FillText() { return Control<QLabel>(res::IDC_FILL_TEXT).text(); }
  ui::CFillGauge& Gauge() { return Control<ui::CFillGauge>(res::IDC_FILL_GAUGE); }
  QColor GaugeColour() { return Gauge().StatusColour(); }

  // Ctrl+click on each row toggles it into the selection, as a person picks several rows.
  void SelectRows(const std::vector<int>& rows) {
    List().clearSelection();
    for (const int row : rows) {
      const QRect place = List().visualItemRect(List().topLevelItem(row));
      QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::ControlModifier, place.center());
    }
  }
  // Up and Down in the size box, as on the keyboard.
  void ChooseRomSize(int index) {
    auto& combo = Control<QComboBox>(res::IDC_ROM_SIZE);
    combo.setFocus();
    while (combo.currentIndex() > index) QTest::keyClick(&combo, Qt::Key_Up);
    while (combo.currentIndex() < index) QTest::keyClick(&combo, Qt::Key_Down);
  }
  std::string Order() {
    std::string order;
    for (int i = 0; i < List().topLevelItemCount(); ++i) order += List().topLevelItem(i)->text(0).left(1).toStdString();
    return order;
  }
  std::string SelectedNames() {
    std::string names;
    for (int i = 0; i < List().topLevelItemCount(); ++i)
      if (List().topLevelItem(i)->isSelected()) names += List().topLevelItem(i)->text(0).left(1).toStdString();
    return names;
  }
  void MakePictures(const std::vector<std::string>& names, int width = 8, int height = 8) {
    for (const std::string& name : names) {
      fs::create_directories(At(name).parent_path());
      testing_support::SaveOneColourPicture(At(name), width, height);
    }
  }
  // An album of count one-colour pictures in bright colours, built by the engine with this
  // window's viewer.bin.
  fs::path MakeAlbum(const std::string& name, int count) {
    std::vector<fs::path> inputs;
    fs::create_directories(At("album-sources"));
    for (int i = 0; i < count; ++i) {
      const fs::path file = At("album-sources") / (name + "-" + std::to_string(i) + ".png");
      testing_support::SaveOneColourPicture(file, 24, 16,
                                            static_cast<std::uint32_t>(80 + (i * 40) % 170) << 16 | 0xC878);
      inputs.push_back(file);
    }
    const auto viewer = album::ReadViewerImage("viewer.bin");
    EXPECT_TRUE(testing_support::BuildTestAlbum(At(name), inputs, viewer.image));
    return name;
  }
};

const QString kFullWarning4 = QStringLiteral(
    "Too Many Pictures | You've already reached the maximum amount of pictures (4 Pics)\n"
    "Please remove some pictures to add new ones");

// --- template and start-up --------------------------------------------------------------------

TEST_F(AlbumBuilderWindow, ControlsSitWhereTheTemplatePutsThem) {
  Open();
  const ui::DialogUnits units;
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Zelvik Album Builder"));
  // It opens at the template's size, or smaller where the screen is (the test screen is 800
  // pixels wide); then at the template's size the controls stand where the template has them.
  const QSize templateSize(units.ToPixelsX(527), units.ToPixelsY(295));
  const QRect available = window->screen()->availableGeometry();
  EXPECT_LT(window->width(), templateSize.width());
  EXPECT_EQ(window->height(), templateSize.height());
  EXPECT_TRUE(available.contains(window->frameGeometry()));
  window->resize(templateSize);
  // It can be resized, down to a smaller size than the template's.
  EXPECT_LT(window->minimumSize().width(), window->width());
  EXPECT_LT(window->minimumSize().height(), window->height());
  EXPECT_GT(window->maximumSize().width(), window->width());
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

  struct Place {
    int id, x, y, width, height;
  };
  const Place places[] = {
      {res::IDC_PICTURE_LIST, 7, 20, 310, 220},
      {res::IDC_PREVIEW, 356, 19, 164, 152},
      {res::IDC_BUILD, 482, 257, 38, 31},
      {res::IDC_FILL_GAUGE, 226, 264, 244, 6},
      {res::IDC_ABOUT, 456, 7, 64, 10},
      {res::IDC_BOTTOM, 323, 166, 19, 18},
      {res::IDC_AS_ON_HANDHELD, 356, 173, 84, 10},
      {res::IDC_UNLIT_SCREEN, 442, 173, 78, 10},
      {res::IDC_PICTURE_OPTIONS, 324, 275, 64, 13},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.id);
    EXPECT_EQ(Control<QWidget>(p.id).geometry(), units.ToPixels(p.x, p.y, p.width, p.height));
  }
  // The size box keeps its own height; the template's includes the drop-down list.
  EXPECT_EQ(Control<QWidget>(res::IDC_ROM_SIZE).pos(), QPoint(units.ToPixelsX(58), units.ToPixelsY(260)));
  EXPECT_EQ(Control<QWidget>(res::IDC_ROM_SIZE).width(), units.ToPixelsX(67));
}

TEST_F(AlbumBuilderWindow, TabOrderCaptionsAndToolTipsFollowTheTemplate) {
  Open();
  std::vector<int> tabOrder;
  QWidget* start = &List();
  QWidget* widget = start;
  do {
    const int id = ui::ControlId(*widget);
    if (id != ui::kNoControlId && (widget->focusPolicy() & Qt::TabFocus)) tabOrder.push_back(id);
    widget = widget->nextInFocusChain();
  } while (widget != start);
  // Reading order from the top left: the top line, the list and the buttons beside it, the
  // bottom rows.
  EXPECT_EQ(tabOrder,
            (std::vector<int>{res::IDC_PICTURE_LIST, res::IDC_TOP, res::IDC_UP, res::IDC_DEL, res::IDC_DOWN,
                              res::IDC_BOTTOM, res::IDC_AS_ON_HANDHELD, res::IDC_UNLIT_SCREEN, res::IDC_AUTO_ROTATE,
                              res::IDC_CLEAR, res::IDC_ROM_SIZE, res::IDC_ALBUM_NAME, res::IDC_PICTURE_OPTIONS,
                              res::IDC_BUILD, res::IDC_ADD_PICTURES, res::IDC_ADD_FOLDER, res::IDC_ABOUT}));

  const std::pair<int, const char*> captions[] = {
      {res::IDC_TOP, "Top"},
      {res::IDC_UP, "Up"},
      {res::IDC_DEL, "Del"},
      {res::IDC_DOWN, "Down"},
      {res::IDC_BOTTOM, "Bottom"},
      {res::IDC_BUILD, "Build GBA Album"},
      {res::IDC_CLEAR, "Clear All Pictures"},
      {res::IDC_ABOUT, "About Zelvik"},
  };
  for (const auto& [id, caption] : captions) {
    SCOPED_TRACE(caption);
    auto& button = Control<QPushButton>(id);
    EXPECT_EQ(button.property(ui::kTemplateTextProperty).toString(), QString::fromUtf8(caption));
    // The artwork when there is some, the caption otherwise.
    if (button.icon().isNull()) {
      EXPECT_EQ(button.text(), QString::fromUtf8(caption));
    }
    EXPECT_FALSE(button.autoDefault());
  }
  EXPECT_EQ(Control<QCheckBox>(res::IDC_AUTO_ROTATE).text(), QStringLiteral("Auto Rotate Vertical Pictures"));

  const std::pair<int, const char*> tips[] = {
      {res::IDC_PICTURE_LIST, "Pictures List: Drag and drop Pictures Files, Directories or GBA Albums here."},
      {res::IDC_BUILD, "Build GBA Album"},
      {res::IDC_ROM_SIZE, "Maximum desired GBA rom size"},
      {res::IDC_FILL_GAUGE, "Current GBA rom fill status"},
      {res::IDC_TOP, "Move selected picture(s) to top"},
      {res::IDC_UP, "Move selected picture(s) up"},
      {res::IDC_DEL, "Delete selected picture(s)"},
      {res::IDC_DOWN, "Move selected picture(s) down"},
      {res::IDC_BOTTOM, "Move selected picture(s) to bottom"},
      {res::IDC_CLEAR, "Clear Pictures List"},
      {res::IDC_PREVIEW, "Picture / Album Preview"},
      {res::IDC_INFO_TEXT, "Picture / Album Infos"},
      {res::IDC_AUTO_ROTATE, "Turn tall pictures a quarter turn, so that they fill the wide screen"},
      {res::IDC_AS_ON_HANDHELD, "Preview the selected picture as the album will show it on the handheld"},
      {res::IDC_PICTURE_OPTIONS,
       "How every picture of the album is made into a handheld screen: shape, colors, dithering"},
      {res::IDC_ALBUM_NAME, "The name proposed for the album's file when it is built"},
  };
  for (const auto& [id, tip] : tips) EXPECT_EQ(Control<QWidget>(id).toolTip(), QString::fromUtf8(tip)) << id;
}

TEST_F(AlbumBuilderWindow, StartsWithTheDefaults) {
  Open();
  auto& combo = Control<QComboBox>(res::IDC_ROM_SIZE);
  std::vector<QString> sizes;
  for (int i = 0; i < combo.count(); ++i) sizes.push_back(combo.itemText(i));
  EXPECT_EQ(sizes, (std::vector<QString>{"2MB (16Mb)", "4MB (32Mb)", "8MB (64Mb)", "16MB (128Mb)", "32MB (256Mb)"}));
  EXPECT_EQ(combo.currentIndex(), 4);
  EXPECT_EQ(Control<QLineEdit>(res::IDC_ALBUM_NAME).text(), QStringLiteral("MyAlbum"));
  EXPECT_TRUE(Control<QCheckBox>(res::IDC_AUTO_ROTATE).isChecked());

  EXPECT_EQ(window->totalPictures(), 0);
  EXPECT_EQ(window->pictureCapacity(), 772);
  EXPECT_EQ(FillText(), QStringLiteral("# of Pictures : 0000/0772"));
  auto& gauge = Control<QProgressBar>(res::IDC_FILL_GAUGE);
  EXPECT_EQ(gauge.minimum(), 0);
  EXPECT_EQ(gauge.maximum(), 772);
  EXPECT_EQ(gauge.value(), 0);
  EXPECT_EQ(GaugeColour(), kGreen);

  ui::CDropFileList& list = List();
  EXPECT_EQ(list.topLevelItemCount(), 0);
  EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("File Name"));
  EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("Type"));
  EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_FALSE(list.rootIsDecorated());
  const ListColumnWidths widths = ComputeListColumnWidths(
      list.viewport()->width(), list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list));
  EXPECT_EQ(list.columnWidth(0), widths.fileName);
  EXPECT_EQ(list.columnWidth(1), widths.type);
  EXPECT_EQ(window->focusWidget(), &list);

  EXPECT_EQ(Info(), QStringLiteral("\n\n< No Picture Selected >"));
  EXPECT_TRUE(Preview().IsBlank());
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(prompts.beeps, 0);
}

TEST(ListColumns, FileNameTakesTheSinglePrecisionSevenTenthsTruncated) {
  EXPECT_EQ(ComputeListColumnWidths(470, 17).fileName, 328);
  EXPECT_EQ(ComputeListColumnWidths(470, 17).type, 470 - 328 - 17);
  for (int width = 10; width <= 2000; width += 10)
    EXPECT_EQ(ComputeListColumnWidths(width, 0).fileName, width * 7 / 10 - 1);
}

TEST_F(AlbumBuilderWindow, WithoutViewerTheNoticeIsShownAndTheRunEndsWithMinusOne) {
  int notices = 0;
  prompts.onModal = [&](QDialog& dialog) {
    if (dynamic_cast<ui::CViewerNotFoundDlg*>(&dialog)) ++notices;
    return int(QDialog::Accepted);
  };
  window = std::make_unique<ui::CAlbumBuilderDlg>();
  EXPECT_EQ(window->exec(), -1);
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(List().toolTip().isEmpty());  // no tooltips on this path
}

// --- adding -------------------------------------------------------------------------------------

// A file already on the list is skipped and told, in the one message of the request; its
// Add Again button adds such files once more.
TEST_F(AlbumBuilderWindow, DroppedFilesBecomeRowsInDropOrderAndDuplicatesAreSkippedAndTold) {
  Open();
  MakePictures({"holiday.jpg", "beach.png"});
  std::ofstream(At("notes.txt")) << "not a picture";
  Drop({"holiday.jpg", "notes.txt", "beach.png", "holiday.jpg"});
  auto expectRows = [this](const std::vector<std::pair<const char*, const char*>>& rows) {
    ASSERT_EQ(List().topLevelItemCount(), static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      EXPECT_EQ(List().topLevelItem(i)->text(0), QString::fromUtf8(rows[i].first));
      EXPECT_EQ(List().topLevelItem(i)->text(1), QString::fromUtf8(rows[i].second));
    }
  };
  expectRows({{"HOLIDAY.JPG", "Jpeg"}, {"BEACH.PNG", "PNG"}});
  EXPECT_EQ(window->totalPictures(), 2);
  EXPECT_EQ(FillText(), QStringLiteral("# of Pictures : 0002/0772"));
  EXPECT_EQ(Control<QProgressBar>(res::IDC_FILL_GAUGE).value(), 2);
  EXPECT_TRUE(Messages().empty()) << "only the one message of the drop";
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, QStringLiteral("2 added, 2 not added.\n\nThis was not added to the list:\n") +
                                          QString::fromStdString(At("notes.txt").string()) +
                                          QStringLiteral(": not a picture, nor an album for this viewer\n\n"
                                                         "1 is already in the list and was skipped."));
  EXPECT_EQ(prompts.messages[0].actions, QStringList{QStringLiteral("Add Again")});

  // Both again: skipped by default, added once more on Add Again.
  prompts.messages.clear();
  Drop({"holiday.jpg", "beach.png"});
  expectRows({{"HOLIDAY.JPG", "Jpeg"}, {"BEACH.PNG", "PNG"}});
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text,
            QStringLiteral("0 added, 2 not added.\n\n2 are already in the list and were skipped."));
  prompts.actionAnswers.push_back(ui::BoxAnswer::Action1);
  Drop({"holiday.jpg", "beach.png"});
  expectRows({{"HOLIDAY.JPG", "Jpeg"}, {"BEACH.PNG", "PNG"}, {"HOLIDAY.JPG", "Jpeg"}, {"BEACH.PNG", "PNG"}});
  EXPECT_EQ(window->totalPictures(), 4);
  EXPECT_EQ(prompts.messages.size(), 2u) << "nothing more to tell after adding them again";
}

TEST_F(AlbumBuilderWindow, DroppedFolderIsWalkedWithItsSubFolderInPlace) {
  Open();
  MakePictures({"trip/a.png", "trip/b/c.png", "trip/b/e.jpg", "trip/d.png"});
  std::ofstream(At("trip/b/readme.txt")) << "skip me";
  Drop({"trip"});
  std::vector<QString> names;
  for (int i = 0; i < List().topLevelItemCount(); ++i) names.push_back(List().topLevelItem(i)->text(0));
  EXPECT_EQ(names, (std::vector<QString>{"A.PNG", "C.PNG", "E.JPG", "D.PNG"}));
  EXPECT_EQ(window->totalPictures(), 4);
  EXPECT_TRUE(Messages().empty()) << "only the files named as not added";
}

TEST_F(AlbumBuilderWindow, DroppedAlbumIsOneRowWithAllItsPictures) {
  Open();
  MakeAlbum("Summer.gba", 5);
  MakePictures({"extra.png"});
  Drop({"extra.png", "Summer.gba"});
  ASSERT_EQ(List().topLevelItemCount(), 2);
  EXPECT_EQ(List().topLevelItem(1)->text(0), QStringLiteral("SUMMER.GBA"));
  EXPECT_EQ(List().topLevelItem(1)->text(1), QStringLiteral("Zelvik Album"));
  EXPECT_EQ(window->totalPictures(), 6);
  EXPECT_EQ(FillText(), QStringLiteral("# of Pictures : 0006/0772"));
}

TEST_F(AlbumBuilderWindow, FullListGivesOneMessageWithTheCountsAndASizeButton) {
  Open(kLargeViewer);
  ChooseRomSize(0);
  ASSERT_EQ(window->pictureCapacity(), 4);
  EXPECT_TRUE(prompts.messages.empty());  // an empty list fits

  std::vector<std::string> folder;
  for (int i = 0; i < 10; ++i) folder.push_back("ten/p" + std::to_string(i) + ".png");
  MakePictures(folder);
  MakePictures({"first.png", "x.png", "y.png", "z.png"});
  Drop({"first.png"});
  Drop({"ten"});  // room for 3 more
  EXPECT_EQ(List().topLevelItemCount(), 4);
  // One message: the full list's warning at its head, then the counts and the size that would
  // hold them all, with a button for it.
  const QString sizeText = kFullWarning4 + QStringLiteral("\n\n");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.MessageTexts()[0],
            sizeText + QStringLiteral(
                           "3 added, 7 not added.\n\n"
                           "7 were left out because the list is full. A cartridge of 4MB (32Mb) would hold them all."));
  EXPECT_EQ(prompts.messages[0].icon, ui::BoxIcon::Warning);
  EXPECT_EQ(prompts.messages[0].actions, QStringList{QStringLiteral("Switch to 4MB (32Mb)")});
  EXPECT_EQ(GaugeColour(), kOrange);  // full is not over-full

  // A full list: every further drop is told once, with its counts.
  Drop({"x.png", "y.png", "z.png"});
  EXPECT_EQ(List().topLevelItemCount(), 4);
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.MessageTexts()[1],
            sizeText + QStringLiteral(
                           "0 added, 3 not added.\n\n"
                           "3 were left out because the list is full. A cartridge of 4MB (32Mb) would hold them all."));

  // The button switches the size; the pictures then go on, duplicates skipped.
  prompts.actionAnswers.push_back(ui::BoxAnswer::Action1);
  Drop({"x.png"});
  EXPECT_EQ(Control<QComboBox>(res::IDC_ROM_SIZE).currentIndex(), 1);
  EXPECT_EQ(window->pictureCapacity(), 52);
  EXPECT_EQ(FillText(), QStringLiteral("# of Pictures : 0004/0052"));
  EXPECT_EQ(prompts.messages.size(), 3u) << "no warning after the switch";
  Drop({"ten", "x.png", "y.png", "z.png"});
  EXPECT_EQ(List().topLevelItemCount(), 14);
  ASSERT_EQ(prompts.messages.size(), 4u);
  EXPECT_EQ(prompts.messages[3].text,
            QStringLiteral("10 added, 3 not added.\n\n3 are already in the list and were skipped."));
}

// The design's operations on the window reach the same list as a drop does.
TEST_F(AlbumBuilderWindow, TheWindowsOwnOperationsWorkOnItsList) {
  Open(kLargeViewer);
  EXPECT_EQ(window->ComputeCapacity(0), 4);
  EXPECT_EQ(window->ComputeCapacity(1), 52);
  ChooseRomSize(0);
  MakePictures({"a.png", "trip/b.png", "trip/c.png"}, 12, 10);
  testing_support::WriteFileBytes("notes.txt", testing_support::Bytes{'h', 'i'});

  picturelist::PictureEntry picture{At("a.png").string()};
  EXPECT_TRUE(window->ProbePictureEntry(picture));
  EXPECT_EQ(picture.width, 12);
  EXPECT_EQ(picture.pictureCount, 1);
  picturelist::PictureEntry text{At("notes.txt").string()};
  EXPECT_FALSE(window->ProbePictureEntry(text));

  EXPECT_EQ(window->AddPath(At("a.png").string(), picturelist::DroppedKind::File), 1);
  EXPECT_EQ(window->AddPath(At("trip").string(), picturelist::DroppedKind::Folder), 1);
  EXPECT_EQ(List().topLevelItemCount(), 3);
  EXPECT_EQ(window->totalPictures(), 3);
  EXPECT_TRUE(Messages().empty());
  window->WarnListFull();
  EXPECT_EQ(Messages(), std::vector<QString>{kFullWarning4});
}

TEST_F(AlbumBuilderWindow, ChoosingASizeTheListFillsOrOverflowsWarns) {
  struct Case {
    const char* what;
    int pictures;  // single pictures, or
    int album;     // one album of this many
    QColor colour;
    bool warned;
  };
  const Case cases[] = {
      {"over-full", 0, 7, kRed, true},
      {"exactly full", 4, 0, kOrange, true},
      {"room left", 3, 0, kOrange, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.reset();
    prompts.messages.clear();
    Open(kLargeViewer);
    ChooseRomSize(1);
    ASSERT_EQ(window->pictureCapacity(), 52);
    if (c.album) Drop({MakeAlbum("a.gba", c.album)});
    for (int i = 0; i < c.pictures; ++i) {
      MakePictures({"p" + std::to_string(i) + ".png"});
      Drop({"p" + std::to_string(i) + ".png"});
    }
    ChooseRomSize(0);
    EXPECT_EQ(window->pictureCapacity(), 4);
    EXPECT_EQ(GaugeColour(), c.colour);
    EXPECT_EQ(Messages(), c.warned ? std::vector<QString>{kFullWarning4} : std::vector<QString>{});
  }
}

TEST_F(AlbumBuilderWindow, GaugeColourFollowsTheThresholdsOfFiftyTwo) {
  Open(kLargeViewer);
  ChooseRomSize(1);
  ASSERT_EQ(window->pictureCapacity(), 52);
  MakeAlbum("big.gba", 38);
  MakeAlbum("seven.gba", 7);
  std::vector<std::string> six, sixMore;
  for (int i = 0; i < 6; ++i) six.push_back("six/s" + std::to_string(i) + ".png");
  for (int i = 0; i < 6; ++i) sixMore.push_back("more/m" + std::to_string(i) + ".png");
  MakePictures(six);
  MakePictures(sixMore);
  MakePictures({"one.png", "two.png"});

  struct Step {
    const char* drop;
    int total;
    QColor colour;
  };
  const Step steps[] = {
      {"big.gba", 38, kGreen},  {"one.png", 39, kYellow}, {"six", 45, kYellow},
      {"two.png", 46, kOrange}, {"seven.gba", 53, kRed},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.drop);
    Drop({step.drop});
    EXPECT_EQ(window->totalPictures(), step.total);
    EXPECT_EQ(GaugeColour(), step.colour);
  }
  EXPECT_EQ(FillText(), QStringLiteral("# of Pictures : 0053/0052"));
  // A full bar is red from end to end.
  const QImage full = Gauge().grab().toImage();
  EXPECT_EQ(full.pixelColor(Gauge().width() - 3, Gauge().height() / 2), kRed);
  EXPECT_EQ(Control<QProgressBar>(res::IDC_FILL_GAUGE).value(), 52);  // the gauge stops at its end

  // Take the album of seven off again, and fill the list exactly.
  SelectRows({List().topLevelItemCount() - 1});
  prompts.answers = {BoxAnswer::Yes};
  Click(res::IDC_DEL);
  EXPECT_EQ(window->totalPictures(), 46);
  EXPECT_EQ(GaugeColour(), kOrange);
  Drop({"more"});
  EXPECT_EQ(window->totalPictures(), 52);
  EXPECT_EQ(GaugeColour(), kOrange);
  EXPECT_EQ(FillText(), QStringLiteral("# of Pictures : 0052/0052"));
}

// --- editing ------------------------------------------------------------------------------------

struct MoveCase {
  const char* name;
  int rows;
  std::vector<int> selected;
  int button;
  const char* order;
  const char* selectedAfter;  // names of the selected rows, top to bottom
  int current;                // the selection mark; -1: not looked at
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class MoveCommands : public AlbumBuilderWindow, public ::testing::WithParamInterface<MoveCase> {
 protected:
  // The window with the case's rows 1.png, 2.png, ... in order, its rows selected.
  void OpenWithRowsSelected(const MoveCase& c) {
    Open();
    std::vector<fs::path> files;
    for (int i = 1; i <= c.rows; ++i) {
      MakePictures({std::to_string(i) + ".png"});
      files.push_back(std::to_string(i) + ".png");
    }
    Drop(files);
    SelectRows(c.selected);
  }
};

TEST_P(MoveCommands, MoveTheSelectedRows) {
  const MoveCase& c = GetParam();
  OpenWithRowsSelected(c);
  Click(c.button);
  EXPECT_EQ(Order(), c.order);
  EXPECT_EQ(SelectedNames(), c.selectedAfter);
  if (c.current >= 0) {
    EXPECT_EQ(List().indexOfTopLevelItem(List().currentItem()), c.current);
  }
  EXPECT_EQ(window->totalPictures(), c.rows);
  EXPECT_TRUE(prompts.messages.empty());
}

// Ctrl+Home, Ctrl+Up, Ctrl+Down and Ctrl+End in the list make the buttons' own moves.
TEST_P(MoveCommands, CtrlKeysInTheListMoveAsTheButtons) {
  const MoveCase& c = GetParam();
  const std::map<int, Qt::Key> keys = {{res::IDC_TOP, Qt::Key_Home},
                                       {res::IDC_UP, Qt::Key_Up},
                                       {res::IDC_DOWN, Qt::Key_Down},
                                       {res::IDC_BOTTOM, Qt::Key_End}};
  if (!keys.contains(c.button)) GTEST_SKIP() << "no key for this button";
  OpenWithRowsSelected(c);
  List().setFocus();
  QTest::keyClick(&List(), keys.at(c.button), Qt::ControlModifier);
  EXPECT_EQ(Order(), c.order);
  EXPECT_EQ(SelectedNames(), c.selectedAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, MoveCommands,
                         ::testing::Values(MoveCase{"Top", 5, {1, 3}, res::IDC_TOP, "42135", "42", 0},
                                           MoveCase{"Up", 5, {1, 3}, res::IDC_UP, "21435", "24", -1},
                                           MoveCase{"Down", 5, {1, 3}, res::IDC_DOWN, "13254", "24", -1},
                                           MoveCase{"Bottom", 5, {1, 3}, res::IDC_BOTTOM, "13524", "24", 4},
                                           MoveCase{"UpFirstTwo", 3, {0, 1}, res::IDC_UP, "213", "21", 0},
                                           MoveCase{"DownLastTwo", 3, {1, 2}, res::IDC_DOWN, "132", "32", 2},
                                           MoveCase{"UpTopRow", 3, {0}, res::IDC_UP, "123", "1", -1},
                                           MoveCase{"TopTopRow", 3, {0}, res::IDC_TOP, "123", "1", 0},
                                           MoveCase{"BottomNothing", 3, {}, res::IDC_BOTTOM, "123", "", -1},
                                           MoveCase{"DelNothing", 3, {}, res::IDC_DEL, "123", "", -1}),
                         [](const ::testing::TestParamInfo<MoveCase>& param) { return std::string(param.param.name); });

TEST_F(AlbumBuilderWindow, DeleteAsksSingularOrPluralAndTakesThePicturesOff) {
  Open();
  MakeAlbum("Album.gba", 5);
  MakePictures({"1.png", "2.png", "3.png"});
  Drop({"1.png", "Album.gba", "2.png", "3.png"});
  ASSERT_EQ(window->totalPictures(), 8);

  SelectRows({1, 3});
  prompts.answers = {BoxAnswer::No};
  Click(res::IDC_DEL);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Delete"));
  EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Are you sure you want\nto delete these 2 pictures ?\n\n"
                                                     "They are removed from the list; the files themselves are kept."));
  EXPECT_EQ(prompts.messages[0].icon, ui::BoxIcon::Question);
  EXPECT_EQ(prompts.messages[0].buttons, ui::BoxButtons::YesNo);
  EXPECT_EQ(Order(), "1A23");

  // The Delete key asks the same question.
  List().setFocus();
  prompts.answers = {BoxAnswer::Yes};
  QTest::keyClick(&List(), Qt::Key_Delete);
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[1].text, prompts.messages[0].text);
  EXPECT_EQ(Order(), "12");
  EXPECT_EQ(window->totalPictures(), 2);  // the album's five went with its row
  EXPECT_EQ(FillText(), QStringLiteral("# of Pictures : 0002/0772"));
  EXPECT_EQ(SelectedNames(), "2") << "no row after the last removed: the new last row";

  SelectRows({0});
  prompts.answers = {BoxAnswer::Yes};
  Click(res::IDC_DEL);
  EXPECT_EQ(prompts.messages.back().text, QStringLiteral("Are you sure you want\nto delete this picture ?\n\n"
                                                         "It is removed from the list; the file itself is kept."));
  EXPECT_EQ(Order(), "2");
  EXPECT_EQ(window->totalPictures(), 1);
  EXPECT_TRUE(fs::exists(At("1.png"))) << "the file is kept";
}

// After a removal the next row is selected and the list stays where it was scrolled; Ctrl+Z
// brings back the last removal or move (a drag undone as one step); the list's menu removes too.
TEST_F(AlbumBuilderWindow, RemovalSelectsTheNextRowKeepsTheScrollAndUndoes) {
  Open();
  std::vector<std::string> names;
  for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string(1, c) + ".png");
  MakePictures(names);
  std::vector<fs::path> drop(names.begin(), names.end());
  Drop(drop);
  const std::string all = Order();
  ASSERT_EQ(all, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  List().setFixedHeight(List().visualItemRect(List().topLevelItem(0)).height() * 8);
  QCoreApplication::processEvents();

  List().scrollToItem(List().topLevelItem(14), QAbstractItemView::PositionAtTop);
  const int scrolled = List().verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);
  SelectRows({15, 16});
  prompts.answers = {BoxAnswer::Yes};
  Click(res::IDC_DEL);
  EXPECT_EQ(Order(), "ABCDEFGHIJKLMNORSTUVWXYZ");
  EXPECT_EQ(SelectedNames(), "R");
  EXPECT_EQ(List().verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(window->totalPictures(), 24);

  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Order(), all);
  EXPECT_EQ(SelectedNames(), "PQ") << "selected as they were";
  EXPECT_EQ(window->totalPictures(), 26);
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Order(), all) << "one step only";

  // Moves, by button and by dragging, undo the same way.
  List().scrollToTop();
  SelectRows({1, 3});
  Click(res::IDC_TOP);
  EXPECT_EQ(Order().substr(0, 5), "DBACE");
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Order(), all);
  SelectRows({0});
  window->OnRowsDragged(5);
  EXPECT_EQ(Order().substr(0, 6), "BCDEAF");
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Order(), all);

  // The list's menu removes, after the same question; adding forgets what there was to undo.
  auto* menu = window->findChild<QMenu*>(QStringLiteral("listMenu"));
  ASSERT_NE(menu, nullptr);
  QAction* remove = nullptr;
  for (QAction* action : menu->actions())
    if (action->text() == QStringLiteral("Remove from List")) remove = action;
  ASSERT_NE(remove, nullptr);
  SelectRows({0});
  prompts.answers = {BoxAnswer::Yes};
  remove->trigger();
  EXPECT_EQ(Order().substr(0, 3), "BCD");
  EXPECT_EQ(prompts.messages.back().caption, QStringLiteral("Delete"));
  prompts.actionAnswers = {};
  Drop({"a.png"});
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Order(), "BCDEFGHIJKLMNOPQRSTUVWXYZA");
}

TEST_F(AlbumBuilderWindow, ClearAllAsksAndEmptiesTheList) {
  Open();
  MakeAlbum("Album.gba", 5);
  MakePictures({"1.png"});
  Drop({"1.png", "Album.gba"});
  SelectRows({0});

  prompts.answers = {BoxAnswer::No};
  Click(res::IDC_CLEAR);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Clearing Picture List"));
  EXPECT_EQ(prompts.messages[0].text,
            QStringLiteral("Are you sure you want to clear all pictures\nin the Pictures List ?"));
  EXPECT_EQ(prompts.messages[0].icon, ui::BoxIcon::Question);
  EXPECT_EQ(List().topLevelItemCount(), 2);
  EXPECT_EQ(window->totalPictures(), 6);

  prompts.answers = {BoxAnswer::Yes};
  Click(res::IDC_CLEAR);
  EXPECT_EQ(List().topLevelItemCount(), 0);
  EXPECT_EQ(window->totalPictures(), 0);
  EXPECT_EQ(FillText(), QStringLiteral("# of Pictures : 0000/0772"));
  EXPECT_EQ(Info(), QStringLiteral("\n\n< No Picture Selected >"));
  EXPECT_TRUE(Preview().IsBlank());
}

// --- preview and info text ----------------------------------------------------------------------

QRgb PixelAt(QWidget& frame, QPoint areaPoint) {
  const QImage shot = frame.grab().toImage();
  return shot.pixel(areaPoint + static_cast<QFrame&>(frame).contentsRect().topLeft());
}

TEST_F(AlbumBuilderWindow, PreviewKeepsThePicturesProportions) {
  Open();
  ui::CPreviewFrame& preview = Preview();
  const int border = preview.frameWidth();
  preview.setFixedSize(200 + 2 * border, 160 + 2 * border);
  ASSERT_EQ(preview.AreaSize(), QSize(200, 160));

  struct Case {
    const char* name;
    int width, height;
    QRect drawn;
  };
  const Case cases[] = {
      // Proportions kept in the wider-than-tall area: a square stays square.
      {"wide.png", 400, 100, QRect(0, 55, 200, 50)},
      {"tall.png", 100, 400, QRect(80, 0, 40, 160)},
      {"square.png", 300, 300, QRect(20, 0, 160, 160)},
  };
  for (const Case& c : cases) {
    testing_support::SaveOneColourPicture(At(c.name), c.width, c.height, 0xFA1414);
    Drop({c.name});
  }
  for (int row = 0; row < 3; ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.name);
    SelectRows({row});
    ASSERT_TRUE(WaitForPreview());
    EXPECT_FALSE(preview.IsBlank());
    EXPECT_EQ(preview.Placement(), c.drawn);
    EXPECT_EQ(qRed(PixelAt(preview, c.drawn.center())), 250);
    EXPECT_EQ(PixelAt(preview, c.drawn.topLeft()), PixelAt(preview, c.drawn.bottomRight()));
    if (c.drawn.top() > 0) {
      EXPECT_EQ(QColor(PixelAt(preview, {100, c.drawn.top() - 1})), QColor(Qt::black));
    }
    if (c.drawn.left() > 0) {
      EXPECT_EQ(QColor(PixelAt(preview, {c.drawn.left() - 1, 80})), QColor(Qt::black));
    }
  }

  SelectRows({0, 2});
  EXPECT_TRUE(preview.IsBlank());
  EXPECT_EQ(QColor(PixelAt(preview, {100, 80})), QColor(Qt::white));
  EXPECT_EQ(Info(), QStringLiteral("\n\n< More than one Picture Selected >"));
  SelectRows({});
  EXPECT_EQ(Info(), QStringLiteral("\n\n< No Picture Selected >"));
}

// The size box offers its five sizes and takes no typed text; the empty preview takes the
// palette's field colour, so that a dark desktop gets no glaring white box.
TEST_F(AlbumBuilderWindow, SizeBoxTakesNoTypedTextAndTheEmptyPreviewFollowsThePalette) {
  Open();
  auto& combo = Control<QComboBox>(res::IDC_ROM_SIZE);
  EXPECT_FALSE(combo.isEditable());
  EXPECT_EQ(combo.lineEdit(), nullptr);
  combo.setFocus();
  QTest::keyClicks(&combo, QStringLiteral("77x"));
  EXPECT_EQ(combo.count(), 5);
  EXPECT_EQ(combo.findText(combo.currentText()), combo.currentIndex()) << "always one of its sizes";

  ui::CPreviewFrame& preview = Preview();
  ASSERT_TRUE(preview.IsBlank());
  EXPECT_EQ(QColor(PixelAt(preview, {10, 10})), QColor(Qt::white)) << "white in a light palette";
  QPalette dark = window->palette();
  dark.setColor(QPalette::Base, QColor(35, 38, 41));
  window->setPalette(dark);
  EXPECT_EQ(QColor(PixelAt(preview, {10, 10})), QColor(35, 38, 41));
}

TEST_F(AlbumBuilderWindow, AlbumPreviewShowsItsFirstThumbnailsOnBlack) {
  Open();
  MakeAlbum("Five.gba", 5);
  Drop({"Five.gba"});
  SelectRows({0});
  ASSERT_TRUE(WaitForPreview());
  ui::CPreviewFrame& preview = Preview();
  const QRect drawn = preview.Placement();
  // The sheet is 240 x 148: four thumbnails of 58 x 37 across, four strips down.
  const picturelist::PreviewPlacement at =
      picturelist::ComputePreviewPlacement(240, 148, preview.AreaSize().width(), preview.AreaSize().height());
  EXPECT_EQ(drawn, QRect(at.x, at.y, at.width, at.height));
  const QImage shot = preview.grab().toImage();
  for (int slot = 0; slot < 16; ++slot) {
    SCOPED_TRACE(slot);
    const int x = drawn.left() + (58 * (slot % 4) + 29) * drawn.width() / 240;
    const int y = drawn.top() + (37 * (slot / 4) + 18) * drawn.height() / 148;
    const QColor colour = shot.pixelColor(QPoint(x, y) + preview.contentsRect().topLeft());
    if (slot < 5) {
      EXPECT_GT(colour.green(), 150);
    } else {
      EXPECT_EQ(colour, QColor(Qt::black));
    }
  }
  EXPECT_EQ(Info(),
            QString::fromStdString("Path : " + At("Five.gba").string() + "\n# of Pictures : 5\nFormat : 256 Colors"));
}

TEST_F(AlbumBuilderWindow, InfoTextNamesThePictureAndShortensLongPaths) {
  Open();
  testing_support::SaveOneColourPicture(At("wide.png"), 400, 100);
  // A path of exactly 200 characters.
  const std::size_t base = At("").string().size();
  const std::string folder = std::string(200 - base - std::string("/long.png").size(), 'f');
  fs::create_directory(At(folder));
  const fs::path longPath = At(folder) / "long.png";
  ASSERT_EQ(longPath.string().size(), 200u);
  testing_support::SaveOneColourPicture(longPath, 16, 12);
  Drop({"wide.png", longPath});

  SelectRows({0});
  ASSERT_TRUE(WaitForPreview());
  EXPECT_EQ(Info(),
            QString::fromStdString("Path : " + At("wide.png").string() + "\nSize : 400 x 100\nBpp : 24\nFormat : PNG"));
  SelectRows({1});
  ASSERT_TRUE(WaitForPreview());
  const std::string shown = "..." + longPath.string().substr(200 - 125);
  EXPECT_EQ(Info(), QString::fromStdString("Path : " + shown + "\nSize : 16 x 12\nBpp : 24\nFormat : PNG"));
}

TEST_F(AlbumBuilderWindow, SameSelectionIsShownAgainWithoutDecodingAgain) {
  Open();
  MakePictures({"1.png", "2.png", "3.png"}, 40, 20);
  Drop({"1.png", "2.png", "3.png"});
  SelectRows({1});
  ASSERT_TRUE(WaitForPreview());
  ASSERT_FALSE(Preview().IsBlank());

  fs::remove(At("2.png"));
  Click(res::IDC_TOP);  // shows the moved selection again
  EXPECT_EQ(Order(), "213");
  EXPECT_FALSE(Preview().IsBlank());

  // A new selection reads the file again: gone now, so white, with what the entry holds.
  SelectRows({1});
  SelectRows({0});
  ASSERT_TRUE(WaitForPreview());
  EXPECT_TRUE(Preview().IsBlank());
  EXPECT_EQ(Info(),
            QString::fromStdString("Path : " + At("2.png").string() + "\nSize : 40 x 20\nBpp : 24\nFormat : PNG"));
}

// The picture is read and scaled off the window's thread: while a large one is being made the
// window takes another selection, shows only the selection's own preview, and the info text
// follows the file when its preview comes.
TEST_F(AlbumBuilderWindow, PreviewIsMadeWhileTheWindowGoesOn) {
  Open();
  ui::CPreviewFrame& preview = Preview();
  const int border = preview.frameWidth();
  preview.setFixedSize(200 + 2 * border, 160 + 2 * border);
  testing_support::SaveOneColourPicture(At("big.jpg"), 6000, 4000, 0xE61414);
  testing_support::SaveOneColourPicture(At("small.png"), 60, 40, 0x1428E6);
  Drop({"big.jpg", "small.png"});
  // Changed after it was listed: its row learns the new size from the preview.
  testing_support::SaveOneColourPicture(At("small.png"), 30, 60, 0x1428E6);
  auto* worker = window->findChild<ui::PreviewWorker*>();
  ASSERT_NE(worker, nullptr);
  QSignalSpy arrived(worker, &ui::PreviewWorker::ready);
  WorkerGate gate(*worker);

  SelectRows({0});
  EXPECT_EQ(preview.Notice(), QStringLiteral("Loading..."));
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached() == 1; }, kWait));
  EXPECT_FALSE(gate.ReachedOnTheWindowsThread());

  // The big picture is held at the gate; the window takes the next selection meanwhile.
  SelectRows({1});
  EXPECT_EQ(preview.Notice(), QStringLiteral("Loading..."));
  const std::string smallPath = At("small.png").string();
  EXPECT_EQ(Info(), QString::fromStdString("Path : " + smallPath + "\nSize : 60 x 40\nBpp : 24\nFormat : PNG"));
  gate.Open();
  ASSERT_TRUE(WaitForPreview());
  // One worker thread, in order: the big picture's preview came first and was not given.
  EXPECT_EQ(gate.Reached(), 2);
  EXPECT_EQ(arrived.count(), 1);
  auto placed = [](int width, int height) {
    const picturelist::PreviewPlacement at = picturelist::ComputePreviewPlacement(width, height, 200, 160);
    return QRect(at.x, at.y, at.width, at.height);
  };
  EXPECT_EQ(preview.Placement(), placed(30, 60));
  EXPECT_EQ(QColor(PixelAt(preview, {100, 80})), QColor(0x1428E6));
  EXPECT_EQ(Info(), QString::fromStdString("Path : " + smallPath + "\nSize : 30 x 60\nBpp : 24\nFormat : PNG"));

  // It was kept, though: selected again, the big picture is shown at once.
  SelectRows({0});
  EXPECT_TRUE(preview.Notice().isEmpty());
  EXPECT_EQ(preview.Placement(), placed(6000, 4000));
  EXPECT_NEAR(qRed(PixelAt(preview, {100, 80})), 0xE6, 4);  // as the JPEG keeps it
  EXPECT_EQ(gate.Reached(), 2);
}

// An album that changed after it was listed: its new count reaches its row and the counters
// when the preview comes, although the row moved while the preview was being made.
TEST_F(AlbumBuilderWindow, PreviewRefreshFollowsItsRowWhereverItMoved) {
  Open();
  MakeAlbum("Three.gba", 3);
  MakePictures({"1.png"}, 40, 20);
  Drop({"1.png", "Three.gba"});
  ASSERT_EQ(FillText(), QStringLiteral("# of Pictures : 0004/0772"));
  MakeAlbum("Three.gba", 5);
  auto* worker = window->findChild<ui::PreviewWorker*>();
  ASSERT_NE(worker, nullptr);
  WorkerGate gate(*worker);

  SelectRows({1});
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached() == 1; }, kWait));
  Click(res::IDC_TOP);
  EXPECT_EQ(Order(), "T1");
  EXPECT_EQ(Preview().Notice(), QStringLiteral("Loading..."));
  EXPECT_EQ(FillText(), QStringLiteral("# of Pictures : 0004/0772"));
  gate.Open();
  ASSERT_TRUE(WaitForPreview());
  EXPECT_EQ(gate.Reached(), 1) << "the move asked for nothing more";
  EXPECT_EQ(Info(),
            QString::fromStdString("Path : " + At("Three.gba").string() + "\n# of Pictures : 5\nFormat : 256 Colors"));
  EXPECT_EQ(FillText(), QStringLiteral("# of Pictures : 0006/0772"));
  EXPECT_EQ(window->totalPictures(), 6);
}

// --- the window ---------------------------------------------------------------------------------

TEST_F(AlbumBuilderWindow, EnterInTheAlbumNameDoesNothingAndEscapeCloses) {
  Open();
  auto& name = Control<QLineEdit>(res::IDC_ALBUM_NAME);
  name.setFocus();
  QTest::keyClick(&name, Qt::Key_Return);
  QTest::keyClick(&name, Qt::Key_Enter);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(prompts.messages.empty());

  // On a button, Enter presses it.
  auto& clear = Control<QPushButton>(res::IDC_CLEAR);
  clear.setFocus();
  QTest::keyClick(&clear, Qt::Key_Return);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Clearing Picture List"));
  EXPECT_TRUE(window->isVisible());

  QTest::keyClick(&name, Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(AlbumBuilderWindow, AboutBoxFromTheButtonAndTheWindowMenu) {
  Open();
  int abouts = 0;
  prompts.onModal = [&](QDialog& dialog) {
    if (dynamic_cast<ui::CAboutDlg*>(&dialog)) ++abouts;
    return int(QDialog::Accepted);
  };
  Click(res::IDC_ABOUT);
  EXPECT_EQ(abouts, 1);

  auto* menu = window->findChild<QMenu*>(QStringLiteral("systemMenu"));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("&About Zelvik Album Builder..."));
  menu->actions().front()->trigger();
  EXPECT_EQ(abouts, 2);

  window->OnSysCommand(0xF060);  // any other command is not ours
  EXPECT_EQ(abouts, 2);
}

// --- beyond the template ------------------------------------------------------------------------

// Add Pictures and Add Folder, from their buttons, their keys and the list's menu, add as a
// drop does, and each question opens where it was last left.
TEST_F(AlbumBuilderWindow, AddPicturesAndAddFolderAddAsADropDoes) {
  struct Case {
    const char* how;
    std::function<void()> addPictures, addFolder;
  };
  auto menuAction = [this](const char* text) {
    auto* menu = window->findChild<QMenu*>(QStringLiteral("listMenu"));
    for (QAction* action : menu->actions())
      if (action->text() == QString::fromUtf8(text)) action->trigger();
  };
  const Case cases[] = {
      {"buttons", [this] { Click(res::IDC_ADD_PICTURES); }, [this] { Click(res::IDC_ADD_FOLDER); }},
      {"keys", [this] { QTest::keyClick(&List(), Qt::Key_O, Qt::ControlModifier); },
       [this] { QTest::keyClick(&List(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier); }},
      {"list menu", [&] { menuAction("Add Pictures..."); }, [&] { menuAction("Add Folder..."); }},
  };
  MakePictures({"one/a.png", "one/b.jpg", "two/c.png", "two/d.png"});
  std::ofstream(At("one/notes.txt")) << "not a picture";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    window.reset();
    prompts.openRequests.clear();
    Open();
    List().setFocus();
    prompts.openAnswers = {{QString::fromStdString(At("one/b.jpg").string()),
                            QString::fromStdString(At("one/notes.txt").string()),
                            QString::fromStdString(At("one/a.png").string())}};
    c.addPictures();
    prompts.folderAnswers = {QString::fromStdString(At("two").string())};
    c.addFolder();
    EXPECT_EQ(Order(), "BACD");  // the chosen order; what is no picture is skipped as in a drop
    EXPECT_EQ(window->totalPictures(), 4);
    ASSERT_EQ(prompts.openRequests.size(), 2u);
    EXPECT_EQ(prompts.openRequests[0].caption, QStringLiteral("Add Pictures"));
    EXPECT_EQ(prompts.openRequests[0].owner, window.get());
    for (const char* pattern : {"*.jpg", "*.png", "*.tif", "*.gba", "All Files (*)"})
      EXPECT_TRUE(prompts.openRequests[0].filter.contains(QString::fromUtf8(pattern))) << pattern;
    EXPECT_EQ(prompts.openRequests[1].caption, QStringLiteral("Add Folder"));
  }
  // Both remember where they were left, the last time round.
  prompts.openRequests.clear();
  Click(res::IDC_ADD_PICTURES);
  Click(res::IDC_ADD_FOLDER);
  ASSERT_EQ(prompts.openRequests.size(), 2u);
  EXPECT_EQ(prompts.openRequests[0].directory.toStdString(), At("one").string());
  EXPECT_EQ(prompts.openRequests[1].directory.toStdString(), work.path().string());
  EXPECT_EQ(window->totalPictures(), 4);  // cancelled: nothing added
}

// Rows dragged within the list are moved as the buttons move them.
TEST_F(AlbumBuilderWindow, DraggedRowsMoveAsTheButtonsMoveThem) {
  Open();
  std::vector<fs::path> files;
  for (int i = 1; i <= 5; ++i) {
    MakePictures({std::to_string(i) + ".png"});
    files.push_back(std::to_string(i) + ".png");
  }
  Drop(files);
  // Where a drop lands: before the row under the upper half, after it under the lower half.
  const QRect second = List().visualItemRect(List().topLevelItem(1));
  EXPECT_EQ(List().DropRow(second.topLeft() + QPoint(2, 1)), 1);
  EXPECT_EQ(List().DropRow(second.bottomLeft() + QPoint(2, -1)), 2);
  EXPECT_EQ(List().DropRow(List().viewport()->rect().bottomLeft() + QPoint(2, -1)), 5);

  struct Case {
    std::vector<int> selected;
    int before;
    const char* order;
  };
  const Case cases[] = {{{3}, 0, "41235"}, {{0, 1}, 5, "34512"}, {{2}, 2, "12345"}, {{4}, 1, "15234"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    window.reset();
    Open();
    Drop(files);
    SelectRows(c.selected);
    emit List().rowsDragged(c.before);
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(SelectedNames().size(), c.selected.size());
  }
}

// Every row's picture sits in one square cell, the picture in its middle: a wide one leaves
// the cell's top and bottom empty, and an album's cell stays empty.
TEST_F(AlbumBuilderWindow, PictureRowsGetAThumbnailMadeAfterTheRowIsAdded) {
  Open();
  MakeAlbum("Two.gba", 2);
  testing_support::SaveOneColourPicture(At("red.png"), 40, 20, 0xFA0A0A);
  Drop({"red.png", "Two.gba"});
  const int side = List().iconSize().height();
  ASSERT_EQ(List().iconSize(), QSize(side, side));
  auto cell = [this](int row) { return List().topLevelItem(row)->icon(0).pixmap(List().iconSize()).toImage(); };
  QTRY_VERIFY_WITH_TIMEOUT(qRed(cell(0).pixel(side / 2, side / 2)) > 200, 10000);
  const QImage thumbnail = cell(0);
  EXPECT_EQ(thumbnail.size(), QSize(side, side));
  EXPECT_EQ(qAlpha(thumbnail.pixel(side / 2, 0)), 0) << "a wide picture leaves the top of its cell empty";
  EXPECT_GT(qRed(thumbnail.pixel(0, side / 2)), 200) << "and fills it from side to side";
  const QImage albumCell = cell(1);  // an album row has an empty cell
  EXPECT_EQ(albumCell.size(), QSize(side, side));
  EXPECT_EQ(qAlpha(albumCell.pixel(side / 2, side / 2)), 0);
  EXPECT_LE(side, List().fontMetrics().height());  // rows as high as before
}

// Rows moved by dragging draw at once as they would had they been added in that order: names,
// types, thumbnails, one row height, the names lined up whatever the pictures' shapes.
TEST_F(AlbumBuilderWindow, DraggedRowsDrawAsTheSameListBuiltInThatOrder) {
  const std::vector<fs::path> pictures = {"wide.png", "tall.png", "square.png"};
  auto openWith = [&](const std::vector<fs::path>& order) {
    window.reset();
    Open();
    Drop(order);
    // Every thumbnail has come when the middle of each picture row's cell is coloured.
    const int side = List().iconSize().height();
    return QTest::qWaitFor(
        [&] {
          for (int row = 0; row < List().topLevelItemCount(); ++row) {
            const QImage cell = List().topLevelItem(row)->icon(0).pixmap(List().iconSize()).toImage();
            if (!List().topLevelItem(row)->text(0).endsWith(QStringLiteral(".GBA")) &&
                qAlpha(cell.pixel(side / 2, side / 2)) == 0)
              return false;
          }
          return true;
        },
        kWait);
  };
  auto rendered = [this] {
    List().clearSelection();
    List().setCurrentIndex(QModelIndex());
    window->setFocus();
    QCoreApplication::processEvents();
    return List().viewport()->grab().toImage();
  };
  Open();
  testing_support::SaveOneColourPicture(At("wide.png"), 60, 20, 0xE02020);
  testing_support::SaveOneColourPicture(At("tall.png"), 20, 60, 0x20C020);
  testing_support::SaveOneColourPicture(At("square.png"), 30, 30, 0x2020E0);
  MakeAlbum("Two.gba", 2);

  ASSERT_TRUE(openWith({"wide.png", "Two.gba", "tall.png", "square.png"}));
  // The person drags the last two rows to the top: pressed on one, moved, dropped.
  SelectRows({2, 3});
  const QPoint from = List().visualItemRect(List().topLevelItem(3)).center();
  QTest::mousePress(List().viewport(), Qt::LeftButton, Qt::ControlModifier, from);
  QTest::mouseMove(List().viewport(), from - QPoint(0, 3 * QApplication::startDragDistance()));
  QTest::mouseRelease(List().viewport(), Qt::LeftButton, Qt::ControlModifier, from);
  SelectRows({2, 3});
  emit List().rowsDragged(0);
  ASSERT_EQ(Order(), "TSWT");
  const int height = List().visualItemRect(List().topLevelItem(0)).height();
  for (int row = 0; row < List().topLevelItemCount(); ++row) {
    EXPECT_EQ(List().visualItemRect(List().topLevelItem(row)).height(), height) << row;
    EXPECT_FALSE(List().topLevelItem(row)->text(1).isEmpty()) << row;
  }
  const QImage dragged = rendered();

  ASSERT_TRUE(openWith({"tall.png", "square.png", "wide.png", "Two.gba"}));
  ASSERT_EQ(Order(), "TSWT");
  EXPECT_TRUE(dragged == rendered()) << "the dragged list draws as the list built in its order";
}

// The filled part carries the status colour; the rest stays neutral, so an empty list no
// longer looks full.
TEST_F(AlbumBuilderWindow, GaugeFillsFromTheLeftInTheStatusColour) {
  Open(kLargeViewer);
  ChooseRomSize(1);
  ASSERT_EQ(window->pictureCapacity(), 52);
  struct Case {
    int pictures;
    double share;  // of the gauge's inside that is filled
  };
  const Case cases[] = {{0, 0.0}, {2, 2.0 / 52}, {26, 0.5}};
  int added = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pictures);
    if (c.pictures > added) {
      MakeAlbum("a" + std::to_string(c.pictures) + ".gba", c.pictures - added);
      Drop({"a" + std::to_string(c.pictures) + ".gba"});
      added = c.pictures;
    }
    ASSERT_EQ(window->totalPictures(), c.pictures);
    ui::CFillGauge& gauge = Gauge();
    const int inside = gauge.width() - 2;
    const QRect filled = gauge.FilledRect();
    EXPECT_NEAR(filled.width(), std::max(c.share * inside, c.pictures ? 1.0 : 0.0), 1.0);
    const QImage shot = gauge.grab().toImage();
    const int y = gauge.height() / 2;
    if (c.pictures > 0) {
      EXPECT_EQ(shot.pixelColor(filled.left(), y), GaugeColour());
    }
    EXPECT_EQ(shot.pixelColor(gauge.width() - 3, y), gauge.palette().color(QPalette::Base)) << "the rest is neutral";
    EXPECT_EQ(GaugeColour(), kGreen);
  }
}

// The window can be resized: the list and the preview take the change, the buttons keep their
// places by the edges they sit at, and at the smallest size no two controls overlap.
TEST_F(AlbumBuilderWindow, ResizingMovesTheControlsByTheirEdges) {
  Open();
  const ui::DialogUnits units;
  window->resize(units.ToPixelsX(527), units.ToPixelsY(295));
  auto place = [this](int id) { return Control<QWidget>(id).geometry(); };
  const QSize start = window->size();
  std::map<int, QRect> before;
  for (const int id : {res::IDC_PICTURE_LIST, res::IDC_PREVIEW, res::IDC_BUILD, res::IDC_TOP, res::IDC_BOTTOM,
                       res::IDC_ABOUT, res::IDC_ADD_PICTURES, res::IDC_AUTO_ROTATE, res::IDC_FILL_GAUGE})
    before[id] = place(id);
  window->resize(start + QSize(200, 100));
  QCoreApplication::processEvents();
  EXPECT_EQ(place(res::IDC_PICTURE_LIST).size(), before[res::IDC_PICTURE_LIST].size() + QSize(120, 100));
  EXPECT_EQ(place(res::IDC_PREVIEW).size(), before[res::IDC_PREVIEW].size() + QSize(80, 100));
  EXPECT_EQ(place(res::IDC_BUILD).topLeft(), before[res::IDC_BUILD].topLeft() + QPoint(200, 100));
  EXPECT_EQ(place(res::IDC_ABOUT).topLeft(), before[res::IDC_ABOUT].topLeft() + QPoint(200, 0));
  EXPECT_EQ(place(res::IDC_ADD_PICTURES).topLeft(), before[res::IDC_ADD_PICTURES].topLeft() + QPoint(200, 0));
  EXPECT_EQ(place(res::IDC_TOP).topLeft(), before[res::IDC_TOP].topLeft() + QPoint(120, 0));
  EXPECT_EQ(place(res::IDC_BOTTOM).topLeft(), before[res::IDC_BOTTOM].topLeft() + QPoint(120, 100));
  EXPECT_EQ(place(res::IDC_AUTO_ROTATE).topLeft(), before[res::IDC_AUTO_ROTATE].topLeft() + QPoint(0, 100));
  EXPECT_EQ(place(res::IDC_FILL_GAUGE).width(), before[res::IDC_FILL_GAUGE].width() + 200);
  // The list's columns follow its width.
  const ListColumnWidths widths =
      ComputeListColumnWidths(List().width() - 2 * List().frameWidth(),
                              List().style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &List()));
  EXPECT_EQ(List().columnWidth(0), widths.fileName);

  window->resize(window->minimumSize());
  QCoreApplication::processEvents();
  std::vector<QWidget*> controls;
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (ui::ControlId(*child) != ui::kNoControlId && child->isVisible()) controls.push_back(child);
  for (QWidget* control : controls) {
    SCOPED_TRACE(ui::ControlId(*control));
    EXPECT_TRUE(window->rect().contains(control->geometry())) << "inside the window";
    EXPECT_GT(control->width(), 0);
    for (QWidget* other : controls) {
      if (other == control || ui::ControlId(*other) == res::IDC_INFO_TEXT ||
          ui::ControlId(*control) == res::IDC_INFO_TEXT)
        continue;  // the info text sits in its group box
      EXPECT_FALSE(control->geometry().intersects(other->geometry())) << "overlaps " << ui::ControlId(*other);
    }
  }
}

// A settings file that is a named pipe or a device would hold the window at its start, waiting
// for a writer (or reading for ever): it is left alone, the person is told which file it is,
// and the window works, keeping this run's work to itself.
TEST_F(AlbumBuilderWindow, ASettingsFileThatIsNotAFileIsLeftAloneAndTold) {
  // The folder the settings are kept in now, learnt before any file there is made unreadable.
  const QString usualFolder = QFileInfo(QFileInfo(QSettings().fileName()).path()).path();
  const QString organisation = QCoreApplication::organizationName();
  const QString ownFile = organisation + '/' + QCoreApplication::applicationName() + QStringLiteral(".conf");
  const QString organisationFile = organisation + QStringLiteral(".conf");
  struct Case {
    const char* name;
    QString file;  // in the settings folder
    std::function<void(const std::string&)> make;
  };
  const auto pipe = [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); };
  const Case cases[] = {
      {"named pipe", ownFile, pipe},
      {"the organisation's file, a named pipe", organisationFile, pipe},
      {"a device", ownFile, [](const std::string& file) { fs::create_symlink("/dev/zero", file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QDir(settingsFolder.path()).mkpath(organisation);
    const QString file = settingsFolder.path() + '/' + c.file;
    c.make(QFile::encodeName(file).toStdString());
    window.reset();
    prompts.messages.clear();

    Open(kUsualViewer, true);
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Settings not read"));
    EXPECT_TRUE(prompts.messages[0].text.contains(file)) << prompts.messages[0].text.toStdString();
    MakePictures({"1.png"});
    const std::string before = Order();                // what this program's earlier cases kept, in the stand-in
    prompts.actionAnswers = {ui::BoxAnswer::Action1};  // added again when it is listed already
    Drop({"1.png"});
    EXPECT_EQ(Order(), before + "1");
    window.reset();  // keeps its work, elsewhere
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode) || S_ISLNK(status.st_mode));
  }
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, usualFolder);
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("/etc/xdg"));
}

// What the window holds is kept when it ends, however it ends, and comes back at the next
// start; a row whose file has gone is dropped with one notice naming it.
TEST_F(AlbumBuilderWindow, ARestartRestoresTheListNameSizeAndAutoRotate) {
  struct Case {
    const char* name;
    std::function<void(ui::CAlbumBuilderDlg&)> end;
  };
  const Case cases[] = {
      {"escape", [](ui::CAlbumBuilderDlg& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"closed", [](ui::CAlbumBuilderDlg& w) { w.close(); }},
      {"object gone", [](ui::CAlbumBuilderDlg&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QSettings().clear();
    window.reset();
    prompts.messages.clear();
    Open(kLargeViewer);
    ChooseRomSize(1);
    MakePictures({"1.png", "2.png", "3.png", "gone.png"});
    Drop({MakeAlbum("Seven.gba", 7), "1.png", "gone.png", "2.png", "3.png"});
    ChooseRomSize(0);  // 4 fit; the list stays over-full
    Control<QLineEdit>(res::IDC_ALBUM_NAME).setText(QStringLiteral("Holiday"));
    Control<QCheckBox>(res::IDC_AUTO_ROTATE).setChecked(false);
    prompts.messages.clear();
    c.end(*window);
    window.reset();
    fs::remove(At("gone.png"));

    Open(kLargeViewer, true);
    EXPECT_EQ(Order(), "S123");
    EXPECT_EQ(window->totalPictures(), 10);
    EXPECT_EQ(Control<QComboBox>(res::IDC_ROM_SIZE).currentIndex(), 0);
    EXPECT_EQ(window->pictureCapacity(), 4);
    EXPECT_EQ(GaugeColour(), kRed);
    EXPECT_EQ(Control<QLineEdit>(res::IDC_ALBUM_NAME).text(), QStringLiteral("Holiday"));
    EXPECT_FALSE(Control<QCheckBox>(res::IDC_AUTO_ROTATE).isChecked());
    ASSERT_EQ(prompts.messages.size(), 1u) << "one notice, and no full-list warning";
    EXPECT_EQ(prompts.messages[0].caption, QStringLiteral("Pictures not found"));
    EXPECT_TRUE(prompts.messages[0].text.contains(QString::fromStdString(At("gone.png").string())));
    EXPECT_FALSE(prompts.messages[0].text.contains(QStringLiteral("1.png")));
  }

  // A start without viewer.bin leaves the kept work alone.
  window.reset();
  fs::remove("viewer.bin");
  window = std::make_unique<ui::CAlbumBuilderDlg>();
  EXPECT_EQ(window->exec(), -1);
  window.reset();
  prompts.messages.clear();
  Open(kLargeViewer, true);
  EXPECT_EQ(Order(), "S123");
}

// The large-picture question, asked of each large picture of a request, takes Yes to All and No
// to All for the rest of the same request; the next request asks again.
TEST_F(AlbumBuilderWindow, LargePicturesOfOneRequestAreAskedOnceWithYesToAll) {
  Open();
  for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"})
    testing_support::SaveOneColourPicture(At(name), 8200, 4);
  struct Case {
    const char* name;
    std::vector<ui::BoxAnswer> answers;
    std::size_t questions;
    int added;
  };
  const Case cases[] = {
      {"Yes to All", {ui::BoxAnswer::YesToAll}, 1, 3},
      {"No, then Yes to All", {ui::BoxAnswer::No, ui::BoxAnswer::YesToAll}, 2, 2},
      {"No to All", {ui::BoxAnswer::NoToAll}, 1, 0},
      {"each on its own", {ui::BoxAnswer::Yes, ui::BoxAnswer::No, ui::BoxAnswer::Yes}, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(window->ClearPictureList());
    prompts.messages.clear();
    prompts.answers.assign(c.answers.begin(), c.answers.end());
    Drop({"a.png", "b.png", "c.png"});
    std::size_t questions = 0;
    for (const ui::MessageBoxRequest& message : prompts.messages) {
      if (message.caption != QStringLiteral("Large Picture")) continue;
      ++questions;
      EXPECT_EQ(message.buttons, ui::BoxButtons::YesNoToAll);
      EXPECT_TRUE(message.text.endsWith(QStringLiteral("\nis very Large (8200 x 4 24 bpp)\nLoad It Anyway ?")))
          << message.text.toStdString();
    }
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(List().topLevelItemCount(), c.added);
    EXPECT_TRUE(prompts.answers.empty());
  }
  // A new request asks again.
  prompts.messages.clear();
  prompts.answers = {ui::BoxAnswer::YesToAll};
  Drop({"d.png", "e.png", "f.png"});
  EXPECT_EQ(prompts.messages.front().caption, QStringLiteral("Large Picture"));
  EXPECT_EQ(List().topLevelItemCount(), 5);
}

// One request to add, whatever it came from, gives one message naming every input that did not
// go in and why; a request where all went in says nothing.
TEST_F(AlbumBuilderWindow, InputsNotAddedAreNamedOncePerRequest) {
  struct Case {
    const char* name;
    std::function<void()> request;
    std::vector<std::string> named;  // "path: why", in the message's order
    const char* more;                // the message's end, for inputs left out for want of room
    int added, notAdded;
  };
  const std::string notAPicture = ": not a picture, nor an album for this viewer";
  const std::string undecodable = ": cannot be read or decoded";  // a text file named as a JPEG
  const Case cases[] = {
      {"Add Pictures, a text file named .jpg",
       [this] {
         prompts.openAnswers.push_back(
             {QString::fromStdString(At("note.jpg").string()), QString::fromStdString(At("a.png").string())});
         Click(res::IDC_ADD_PICTURES);
       },
       {"note.jpg" + undecodable},
       "",
       1,
       1},
      {"Add Folder, a text file among pictures",
       [this] {
         prompts.folderAnswers.push_back(QString::fromStdString(At("folder").string()));
         Click(res::IDC_ADD_FOLDER);
       },
       {"folder/readme.txt" + notAPicture},
       "",
       1,
       1},
      {"drop of a picture, a text file and a folder",
       [this] {
         Drop({"a.png", "note.jpg", "folder"});
       },
       {"note.jpg" + undecodable, "folder/readme.txt" + notAPicture},
       "",
       2,
       2},
      {"command line: a picture, a text file and a missing path",
       [this] {
         List().OnDropFiles({At("a.png").string(), At("note.jpg").string(), At("missing.png").string()});
       },
       {"note.jpg" + undecodable, "missing.png: not found"},
       "",
       1,
       2},
      {"a picture too large, declined",
       [this] {
         Drop({"huge.png", "a.png"});
       },
       {"huge.png: larger than 8192 pixels"},
       "",
       1,
       1},
      {"more than the list holds",
       [this] {
         Drop({"a.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png"});
       },
       {},  // counted, not named one by one
       "\n\n2 were left out because the list is full. A cartridge of 4MB (32Mb) would hold them all.",
       4,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    Open(kLargeViewer);
    ChooseRomSize(0);  // 4 pictures on the 2 MB cartridge
    MakePictures({"a.png", "folder/b.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png"});
    testing_support::SaveOneColourPicture(At("huge.png"), 8200, 4);
    testing_support::WriteFileBytes(At("note.jpg"), testing_support::Bytes(40, 'x'));
    testing_support::WriteFileBytes(At("folder/readme.txt"), testing_support::Bytes(40, 'x'));
    prompts.messages.clear();
    c.request();
    std::vector<ui::MessageBoxRequest> told;  // the large-picture question aside
    for (const ui::MessageBoxRequest& message : prompts.messages)
      if (message.caption != QStringLiteral("Large Picture")) told.push_back(message);
    ASSERT_EQ(told.size(), 1u);
    const bool full = window->totalPictures() == window->pictureCapacity();
    EXPECT_EQ(told[0].caption, full ? QStringLiteral("Too Many Pictures") : QStringLiteral("Not added"));
    std::vector<QString> notAdded{told[0].text};
    QString expected = full ? kFullWarning4.section(QStringLiteral(" | "), 1) + QStringLiteral("\n\n") : QString();
    expected += QStringLiteral("%1 added, %2 not added.").arg(c.added).arg(c.notAdded);
    if (!c.named.empty())
      expected += c.named.size() == 1 ? QStringLiteral("\n\nThis was not added to the list:")
                                      : QStringLiteral("\n\nThese %1 were not added to the list:").arg(c.named.size());
    for (const std::string& line : c.named)
      expected += QStringLiteral("\n") + QString::fromStdString(At(line).string());
    EXPECT_EQ(notAdded[0].toStdString(), (expected + QString::fromUtf8(c.more)).toStdString());
    EXPECT_EQ(prompts.messages.back().icon, ui::BoxIcon::Warning);
    EXPECT_EQ(prompts.messages.back().owner, window.get());
    EXPECT_GE(window->totalPictures(), 1) << "what could go in went in";
  }

  // Everything went in: nothing is said.
  window.reset();
  Open();
  fs::remove(At("folder/readme.txt"));
  prompts.messages.clear();
  Drop({"a.png", "folder"});
  prompts.openAnswers.push_back({QString::fromStdString(At("p1.png").string())});
  Click(res::IDC_ADD_PICTURES);
  List().OnDropFiles({At("p2.png").string()});
  EXPECT_EQ(window->totalPictures(), 4);
  EXPECT_TRUE(prompts.messages.empty()) << ::testing::PrintToString(Messages());
}

// An empty list says in one line how pictures get onto it; the line goes with the first row.
TEST_F(AlbumBuilderWindow, AnEmptyListShowsAHint) {
  Open();
  EXPECT_EQ(List().EmptyHint(), QStringLiteral("Drop pictures here, or use Add Pictures"));
  const QImage withHint = List().viewport()->grab().toImage();
  List().SetEmptyHint(QString());
  const QImage plain = List().viewport()->grab().toImage();
  EXPECT_FALSE(withHint == plain) << "the hint is drawn";
  List().SetEmptyHint(QStringLiteral("Drop pictures here, or use Add Pictures"));
  MakePictures({"a.png"});
  Drop({"a.png"});
  List().SetEmptyHint(QString());
  const QImage rowWithoutHint = List().viewport()->grab().toImage();
  List().SetEmptyHint(QStringLiteral("Drop pictures here, or use Add Pictures"));
  EXPECT_TRUE(List().viewport()->grab().toImage() == rowWithoutHint) << "not drawn over rows";
}

// The preview's choice and the window's size and place come back at the next start; a place
// kept from a larger screen still opens the window within this one.
TEST_F(AlbumBuilderWindow, ARestartRestoresThePreviewChoiceAndTheWindowsPlace) {
  Open();
  Control<QCheckBox>(res::IDC_AS_ON_HANDHELD).setChecked(true);
  window->setGeometry(QRect(QPoint(40, 30), QSize(640, 470)));
  const QRect left = window->geometry();
  window.reset();

  Open(kUsualViewer, true);
  EXPECT_TRUE(Control<QCheckBox>(res::IDC_AS_ON_HANDHELD).isChecked());
  EXPECT_EQ(window->geometry(), left);
  Control<QCheckBox>(res::IDC_AS_ON_HANDHELD).setChecked(false);
  window.reset();
  Open(kUsualViewer, true);
  EXPECT_FALSE(Control<QCheckBox>(res::IDC_AS_ON_HANDHELD).isChecked());
  window.reset();

  // Kept from a screen larger than this one: far to the right and larger than it.
  QWidget elsewhere;
  elsewhere.setGeometry(QRect(QPoint(3000, 2000), QSize(1500, 1100)));
  QSettings().setValue(QStringLiteral("work/windowGeometry"), elsewhere.saveGeometry());
  Open(kUsualViewer, true);
  const QRect available = window->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(window->frameGeometry()))
      << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width()
      << "x" << window->frameGeometry().height();
}

// Without a viewer the notice offers Choose Viewer...: a file that is no viewer program is
// refused with a message naming it and the notice stays; a viewer program starts the window
// at once and is kept, so that the next start needs no notice. Gone again, the notice is back.
TEST_F(AlbumBuilderWindow, AViewerChosenWhenNoneIsFoundIsKeptForTheNextStart) {
  fs::create_directories(At("elsewhere"));
  testing_support::WriteFileBytes(At("elsewhere/junk.bin"), testing_support::Bytes(4096, 'x'));
  const testing_support::Bytes viewerBytes = testing_support::MakeViewerBytes(kUsualViewer);
  testing_support::WriteFileBytes(At("elsewhere/my-viewer.gba"), viewerBytes);
  prompts.openAnswers = {{QString::fromStdString(At("elsewhere/junk.bin").string())},
                         {QString::fromStdString(At("elsewhere/my-viewer.gba").string())}};
  int notices = 0;
  prompts.onModal = [&](QDialog& dialog) {
    auto* choose = ui::FindControl<QPushButton>(dialog, res::IDC_CHOOSE_VIEWER);
    if (!choose) return int(QDialog::Rejected);
    ++notices;
    QTest::mouseClick(choose, Qt::LeftButton);
    EXPECT_NE(dialog.result(), ui::CViewerNotFoundDlg::kViewerChosen) << "junk is refused";
    QTest::mouseClick(choose, Qt::LeftButton);
    return dialog.result();
  };
  auto start = [this] {
    window = std::make_unique<ui::CAlbumBuilderDlg>();
    window->show();
    QCoreApplication::processEvents();
  };
  start();
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(window->isVisible()) << "the window starts with the viewer chosen";
  EXPECT_EQ(window->viewerImage().rawSize, viewerBytes.size());
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].text.startsWith(
      QString::fromStdString("junk.bin in " + At("elsewhere").string() + " is not a viewer program: ")))
      << prompts.messages[0].text.toStdString();

  window.reset();
  start();
  EXPECT_EQ(notices, 1) << "kept for the next start";
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->viewerImage().rawSize, viewerBytes.size());

  window.reset();
  fs::remove(At("elsewhere/my-viewer.gba"));
  start();
  EXPECT_EQ(notices, 2);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
