// The window's picture options and its preview "As on the handheld": the preview shows the very
// record a build writes, the options chosen are kept between runs and reach the build, records
// are kept per file and settings, and a record made for a selection that has gone is not shown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <set>

#include "album/colour/ColourManagement.h"
#include "album/convert/PictureConversion.h"
#include "album/format/AlbumPictures.h"
#include "album/format/AlbumReader.h"
#include "bench/QualityMetrics.h"
#include "picturelist/SelectionInfo.h"
#include "res/ResourceIds.h"
#include "support/AlbumBytes.h"
#include "tests/ui/window/AlbumBuilderWindowFixture.h"
#include "tests/ui/window/WorkerGate.h"
#include "tools/SamplePictures.h"
#include "ui/dialogs/CPictureOptionsDlg.h"
#include "ui/layout/DialogTemplate.h"
#include "ui/window/AlbumBuilderTemplate.h"
#include "ui/window/CAlbumBuilderDlg.h"
#include "ui/window/CPreviewFrame.h"
#include "ui/window/PreviewWorker.h"
#include "ui/window/SavedWork.h"
#include "ui/window/UnlitScreen.h"

namespace {

namespace fs = std::filesystem;
using album::ColourRule;
using album::ConversionSettings;
using album::PictureShape;

constexpr int kWait = 60000;  // bounded waits for the worker, generous on a loaded machine

// Builds with the engine as the command line does, with the given conversion settings.
bool BuildWithEngine(const fs::path& destination, const std::vector<fs::path>& inputs,
                     const ConversionSettings& settings) {
  return testing_support::BuildTestAlbum(destination, inputs, album::ReadViewerImage("viewer.bin").image, settings);
}

class HandheldPreviewWindow : public AlbumBuilderWindowFixture {
 protected:
  void Open(bool lastRunsWork = false) {
    AlbumBuilderWindowFixture::Open(kUsualViewer, lastRunsWork);
    // An area where the screen fits twice over, with room left around it.
    ui::CPreviewFrame& preview = Preview();
    preview.setFixedSize(530 + 2 * preview.frameWidth(), 400 + 2 * preview.frameWidth());
  }

  ui::CPreviewFrame& Preview() { return Control<ui::CPreviewFrame>(res::IDC_PREVIEW); }

  fs::path Photo(const fs::path& name, int width, int height, std::uint32_t seed) {
    const FREE_IMAGE_FORMAT format = name.extension() == ".jpg" ? FIF_JPEG : FIF_PNG;
    EXPECT_TRUE(tools::SaveSamplePicture({"sample", width, height, format}, seed, At(name)));
    return At(name);
  }
  void Select(int row) {
    List().clearSelection();
    if (row >= 0) List().topLevelItem(row)->setSelected(true);
  }

  // Opens Picture Options; `choose` sets the dialog's controls and answers it.
  void PictureOptions(std::function<int(ui::CPictureOptionsDlg&)> choose) {
    prompts.onModal = [choose](QDialog& dialog) {
      auto* options = dynamic_cast<ui::CPictureOptionsDlg*>(&dialog);
      EXPECT_NE(options, nullptr);
      return options ? choose(*options) : int(QDialog::Rejected);
    };
    Click(res::IDC_PICTURE_OPTIONS);
  }
  void ChooseOptions(const ConversionSettings& settings) {
    PictureOptions([settings](ui::CPictureOptionsDlg& dialog) {
      dialog.ShowSettings(settings);
      return int(QDialog::Accepted);
    });
  }

  // A new window with one wide photo, its record shown "As on the handheld".
  bool OpenOnTheRecordOfAWidePhoto() {
    Open();
    Drop({Photo("wide.png", 320, 150, 11)});
    Click(res::IDC_AS_ON_HANDHELD);
    Select(0);
    return QTest::qWaitFor([this] { return ScreenShown(); }, kWait);
  }

  bool ScreenShown() {
    return !Preview().IsBlank() && Preview().Notice().isEmpty() && Preview().Busy().isEmpty() &&
           !Preview().Placement().isEmpty();
  }
  // What the preview draws, cut to its placement.
  QImage Shown() {
    ui::CPreviewFrame& preview = Preview();
    return preview.grab().toImage().copy(preview.Placement().translated(preview.contentsRect().topLeft()));
  }

  album::FreeImageLibrary freeImage;
};

// Every pixel of the record drawn as a scale x scale block of its colour.
void ExpectShowsRecord(const QImage& shown, const std::uint8_t* record) {
  const album::FreeImageBitmap expected = album::RecordToBitmap(record);
  ASSERT_TRUE(expected);
  const int scale = shown.width() / 240;
  ASSERT_GE(scale, 1);
  ASSERT_EQ(shown.size(), QSize(240 * scale, 160 * scale));
  int wrong = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x) {
      RGBQUAD colour;
      FreeImage_GetPixelColor(expected.get(), x, 159 - y, &colour);  // FreeImage keeps the bottom row first
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          if (shown.pixel(x * scale + dx, y * scale + dy) != qRgb(colour.rgbRed, colour.rgbGreen, colour.rgbBlue))
            ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "pixels unlike the record";
}

TEST_F(HandheldPreviewWindow, PreviewIsTheRecordTheBuildWrites) {
  struct Case {
    const char* name;
    ConversionSettings settings;
    bool autoRotate;
  };
  const Case cases[] = {
      {"classic", {}, true},
      {"best", ConversionSettings::Best(), true},
      {"fit, brightened, light dithering, no auto-rotate", {PictureShape::Fit, ColourRule::Truncate, 30, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    Open();
    // A tall JPEG first, then a wide PNG: the build converts the second ahead of the first.
    Drop({Photo("tall.jpg", 150, 260, 7), Photo("wide.png", 320, 150, 8)});
    ChooseOptions(c.settings);
    ASSERT_EQ(window->PictureOptions(), c.settings);
    Control<QCheckBox>(res::IDC_AUTO_ROTATE).setChecked(c.autoRotate);

    Click(res::IDC_AS_ON_HANDHELD);
    Select(0);
    EXPECT_EQ(Preview().Notice(), QStringLiteral("Converting...")) << "made off the window's thread";
    ASSERT_TRUE(QTest::qWaitFor([this] { return ScreenShown(); }, kWait));
    // The largest whole scale that fits 530 x 400 is 2, in the middle.
    EXPECT_EQ(Preview().Placement(), QRect(25, 40, 480, 320));
    const QImage shown = Shown();

    prompts.savePaths.push_back(QString::fromStdString(At("album.gba").string()));
    Click(res::IDC_BUILD);
    auto album = album::AlbumContentReader::Open(At("album.gba"), window->viewerImage());
    ASSERT_TRUE(album);
    ASSERT_EQ(album->info().pictureCount, 2);
    album::PictureRecord record{};
    ASSERT_TRUE(album->ReadRecord(0, record.data()));
    ExpectShowsRecord(shown, record.data());
    // Shown again after the build, from what was kept.
    EXPECT_TRUE(ScreenShown());
    EXPECT_EQ(Shown(), shown);
  }
}

TEST_F(HandheldPreviewWindow, OptionsChosenAreKeptAndReachTheBuild) {
  Open();
  const std::vector<fs::path> inputs = {Photo("wide.png", 300, 170, 3), Photo("tall.jpg", 140, 240, 4),
                                        Photo("square.png", 160, 160, 5)};
  Drop(inputs);

  // Cancelled, the dialog changes nothing.
  PictureOptions([](ui::CPictureOptionsDlg& dialog) {
    QTest::mouseClick(ui::FindControl<QPushButton>(dialog, res::IDC_BEST), Qt::LeftButton);
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(window->PictureOptions(), ConversionSettings{});

  // The dialog starts from the classic pipeline; Best fills in its preset; then the person
  // brightens and lowers the dithering.
  PictureOptions([](ui::CPictureOptionsDlg& dialog) {
    auto& shape = *ui::FindControl<QComboBox>(dialog, res::IDC_SHAPE);
    auto& colour = *ui::FindControl<QComboBox>(dialog, res::IDC_COLOUR);
    auto& dither = *ui::FindControl<QCheckBox>(dialog, res::IDC_DITHER);
    auto& strength = *ui::FindControl<QSpinBox>(dialog, res::IDC_DITHER_STRENGTH);
    auto& brighten = *ui::FindControl<QCheckBox>(dialog, res::IDC_BRIGHTEN);
    auto& colourManaged = *ui::FindControl<QCheckBox>(dialog, res::IDC_COLOUR_MANAGED);
    EXPECT_TRUE(colourManaged.isChecked()) << "on by default";
    EXPECT_EQ(shape.count(), 3);
    EXPECT_EQ(colour.count(), 2);
    EXPECT_EQ(shape.currentIndex(), 0);
    EXPECT_EQ(colour.currentIndex(), 0);
    EXPECT_FALSE(dither.isChecked());
    EXPECT_FALSE(strength.isEnabled());
    EXPECT_EQ(strength.value(), album::kDefaultDitherPercent);
    QTest::mouseClick(ui::FindControl<QPushButton>(dialog, res::IDC_BEST), Qt::LeftButton);
    EXPECT_EQ(dialog.Settings(), ConversionSettings::Best());
    EXPECT_TRUE(colourManaged.isChecked());
    EXPECT_TRUE(strength.isEnabled());
    brighten.setChecked(true);
    // Best again keeps the brightening, a matter of the screen rather than of the picture.
    QTest::mouseClick(ui::FindControl<QPushButton>(dialog, res::IDC_BEST), Qt::LeftButton);
    EXPECT_TRUE(brighten.isChecked());
    strength.setValue(40);
    return int(QDialog::Accepted);
  });
  const ConversionSettings chosen{PictureShape::Fill, ColourRule::Nearest, 40, true, true};
  EXPECT_EQ(window->PictureOptions(), chosen);

  // The engine's build here carries no captions: the window's leaves them out too, as the
  // list menu's tick does.
  ToggleCaptions(false);
  EXPECT_FALSE(ui::LoadCaptions()) << "kept as soon as it is changed";
  prompts.savePaths.push_back(QString::fromStdString(At("window.gba").string()));
  Click(res::IDC_BUILD);
  ASSERT_TRUE(BuildWithEngine(At("engine.gba"), inputs, chosen));
  ASSERT_TRUE(BuildWithEngine(At("classic.gba"), inputs, {}));
  const testing_support::Bytes built = testing_support::ReadFileBytes(At("window.gba"));
  ASSERT_FALSE(built.empty());
  // Compared whole; an album's bytes are too many to print.
  EXPECT_TRUE(built == testing_support::ReadFileBytes(At("engine.gba"))) << "every picture converted as chosen";
  EXPECT_FALSE(built == testing_support::ReadFileBytes(At("classic.gba")));

  // The next run starts with them; the dialog is the whole album's, so the list's menu does
  // not offer it.
  window.reset();
  Open(true);
  EXPECT_EQ(window->PictureOptions(), chosen);
  ConversionSettings shown;
  PictureOptions([&shown](ui::CPictureOptionsDlg& dialog) {
    shown = dialog.Settings();
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(shown, chosen);
  auto* menu = window->findChild<QMenu*>(QStringLiteral("listMenu"));
  ASSERT_NE(menu, nullptr);
  for (QAction* action : menu->actions()) EXPECT_FALSE(action->text().contains(QStringLiteral("Picture Options")));
}

// While Picture Options is open the preview shows the selected picture as the handheld would
// with the options as they stand in the dialog; Cancel puts the preview and the options back.
TEST_F(HandheldPreviewWindow, PictureOptionsPreviewLiveAndCancelPutsThemBack) {
  Open();
  Drop({Photo("wide.jpg", 320, 150, 11)});
  Select(0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Preview().Notice().isEmpty(); }, kWait));
  const QRect pictureShown = Preview().Placement();  // the picture itself, not a record
  const ConversionSettings fit{PictureShape::Fit, ColourRule::Nearest, 0, false};

  QImage classicLive, fitLive;
  PictureOptions([&](ui::CPictureOptionsDlg& dialog) {
    // Beside the preview it updates, not over it (unplaced, a dialog opens centred over its
    // window, which puts it on the preview).
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_Moved));
    const QRect previewOnScreen(Preview().mapToGlobal(QPoint(0, 0)), Preview().size());
    EXPECT_FALSE(dialog.frameGeometry().intersects(previewOnScreen))
        << "dialog at " << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height();
    EXPECT_TRUE(QTest::qWaitFor([this] { return ScreenShown(); }, kWait));
    EXPECT_EQ(Preview().Placement(), QRect(25, 40, 480, 320)) << "the record, while the dialog is open";
    classicLive = Shown();
    ui::FindControl<QComboBox>(dialog, res::IDC_SHAPE)->setCurrentIndex(2);
    ui::FindControl<QComboBox>(dialog, res::IDC_COLOUR)->setCurrentIndex(1);
    EXPECT_EQ(dialog.Settings(), fit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenShown() && Shown() != classicLive; }, kWait));
    fitLive = Shown();
    // Before and after: the options it opened with, then the chosen ones again.
    auto* before = ui::FindControl<QPushButton>(dialog, res::IDC_SHOW_BEFORE);
    QTest::mouseClick(before, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenShown() && Shown() == classicLive; }, kWait));
    EXPECT_EQ(dialog.Settings(), fit) << "the choice itself stays";
    QTest::mouseClick(before, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenShown() && Shown() == fitLive; }, kWait));
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(window->PictureOptions(), ConversionSettings{});
  ASSERT_TRUE(QTest::qWaitFor([this] { return Preview().Notice().isEmpty(); }, kWait));
  EXPECT_EQ(Preview().Placement(), pictureShown) << "back to the picture itself";

  // The live records are the ones the preview shows once the options are chosen.
  ASSERT_FALSE(fitLive.isNull());
  Click(res::IDC_AS_ON_HANDHELD);
  ASSERT_TRUE(QTest::qWaitFor([this] { return ScreenShown(); }, kWait));
  EXPECT_TRUE(Shown() == classicLive);
  ChooseOptions(fit);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ScreenShown() && Shown() == fitLive; }, kWait));
}

// The dialog says that its options are the whole album's and what each choice does; the
// explanation follows the choice.
TEST_F(HandheldPreviewWindow, PictureOptionsExplainEachChoice) {
  Open();
  PictureOptions([](ui::CPictureOptionsDlg& dialog) {
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
      return label->text() == QStringLiteral("These options apply to every picture of the album.");
    }));
    auto& shape = *ui::FindControl<QComboBox>(dialog, res::IDC_SHAPE);
    auto& colour = *ui::FindControl<QComboBox>(dialog, res::IDC_COLOUR);
    EXPECT_EQ(shape.itemText(0), QStringLiteral("classic (tall cropped, wide stretched)"));
    // Each choice reads whole in its box, the arrow beside it.
    for (QComboBox* combo : {&shape, &colour})
      for (int i = 0; i < combo->count(); ++i) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect text =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)), text.width())
            << combo->itemText(i).toStdString();
      }
    struct Box {
      QComboBox* combo;
      int explainedId;
    };
    for (const Box& box : {Box{&shape, res::IDC_SHAPE_EXPLAINED}, Box{&colour, res::IDC_COLOUR_EXPLAINED}}) {
      auto& explained = *ui::FindControl<QLabel>(dialog, box.explainedId);
      std::set<QString> seen;
      for (int i = 0; i < box.combo->count(); ++i) {
        box.combo->setCurrentIndex(i);
        EXPECT_GT(explained.text().size(), 20) << box.combo->itemText(i).toStdString();
        seen.insert(explained.text());
      }
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(box.combo->count())) << "each choice its own words";
    }
    for (int id : {res::IDC_DITHER, res::IDC_BRIGHTEN})
      EXPECT_FALSE(ui::FindControl<QWidget>(dialog, id)->toolTip().isEmpty()) << id;
    return int(QDialog::Rejected);
  });
}

// The handheld screen is drawn at the largest whole scale that fits, each pixel a block, with a
// grey line just around it, so that black borders of the picture do not run into the black area.
TEST(PreviewFrameTest, ScreenAtTheLargestWholeScaleWithItsEdgeMarked) {
  QImage screen(240, 160, QImage::Format_RGB32);
  screen.fill(Qt::black);  // all border, as a picture fitted into a wider screen shows at its sides
  screen.setPixel(0, 0, qRgb(255, 255, 255));
  struct Case {
    QSize area;
    int scale;
  };
  for (const Case& c : {Case{{250, 170}, 1}, Case{{490, 330}, 2}, Case{{760, 500}, 3}}) {
    SCOPED_TRACE(c.scale);
    ui::CPreviewFrame preview;
    preview.resize(c.area + QSize(2 * preview.frameWidth(), 2 * preview.frameWidth()));
    preview.ShowScreen(screen);
    const QSize size(240 * c.scale, 160 * c.scale);
    const QRect place(QPoint((c.area.width() - size.width()) / 2, (c.area.height() - size.height()) / 2), size);
    EXPECT_EQ(preview.Placement(), place);
    const QImage drawn = preview.grab().toImage().copy(preview.contentsRect());
    // The first pixel is a block of scale x scale, nearest-neighbour: white, then black.
    EXPECT_EQ(drawn.pixel(place.topLeft() + QPoint(c.scale - 1, c.scale - 1)), qRgb(255, 255, 255));
    EXPECT_EQ(drawn.pixel(place.topLeft() + QPoint(c.scale, c.scale)), qRgb(0, 0, 0));
    // The edge: grey just outside each side, black beyond it.
    const QRect edge = place.adjusted(-1, -1, 1, 1);
    for (const QPoint at : {QPoint(edge.left(), place.center().y()), QPoint(edge.right(), place.center().y()),
                            QPoint(place.center().x(), edge.top()), QPoint(place.center().x(), edge.bottom())})
      EXPECT_EQ(drawn.pixel(at), qRgb(128, 128, 128)) << at.x() << "," << at.y();
    EXPECT_EQ(drawn.pixel(edge.left() - 1, place.center().y()), qRgb(0, 0, 0));
    EXPECT_EQ(drawn.pixel(place.right(), place.bottom()), qRgb(0, 0, 0));
  }
}

TEST_F(HandheldPreviewWindow, SavedOptionsNotUnderstoodFallBack) {
  struct Case {
    const char* shape;
    const char* colour;
    int dither;
    ConversionSettings expected;
  };
  const Case cases[] = {
      {"fit", "nearest", 60, {PictureShape::Fit, ColourRule::Nearest, 60, false}},
      {"hexagon", "sepia", 250, {PictureShape::Classic, ColourRule::Truncate, 100, false}},
      {"", "", -5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    window.reset();
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("work/pictureOptions/shape"), QString::fromUtf8(c.shape));
    settings.setValue(QStringLiteral("work/pictureOptions/colour"), QString::fromUtf8(c.colour));
    settings.setValue(QStringLiteral("work/pictureOptions/ditherPercent"), c.dither);
    Open(true);
    EXPECT_EQ(window->PictureOptions(), c.expected);
  }
}

// Only the record of the selection is shown: one made for a row no longer selected is not.
TEST_F(HandheldPreviewWindow, ChangingTheSelectionDropsThePendingRecord) {
  Open();
  testing_support::SaveOneColourPicture(At("big.jpg"), 3000, 2000, 0xE61414);
  testing_support::SaveOneColourPicture(At("small.png"), 60, 40, 0x1428E6);
  testing_support::SaveOneColourPicture(At("green.png"), 60, 40, 0x14E628);
  Drop({At("big.jpg"), At("small.png"), At("green.png")});
  Click(res::IDC_AS_ON_HANDHELD);
  auto* worker = window->findChild<ui::PreviewWorker*>();
  ASSERT_NE(worker, nullptr);
  QSignalSpy arrived(worker, &ui::PreviewWorker::ready);

  Select(0);
  EXPECT_EQ(Preview().Notice(), QStringLiteral("Converting..."));
  Select(1);
  EXPECT_EQ(Preview().Notice(), QStringLiteral("Converting..."));
  // One conversion at a time, in order: the small picture's record comes after the big one's.
  ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() > 0; }, kWait));
  ASSERT_EQ(arrived.count(), 1);
  const QImage first = arrived.at(0).at(0).value<ui::PreviewResult>().image;
  ASSERT_FALSE(first.isNull());
  EXPECT_GT(qBlue(first.pixel(120, 80)), qRed(first.pixel(120, 80))) << "the small blue picture's record";
  ASSERT_TRUE(ScreenShown());
  const QImage shown = Shown();
  EXPECT_GT(qBlue(shown.pixel(shown.width() / 2, shown.height() / 2)), 150);

  // Deselected while converting: the area goes white; the next selection's record is the
  // next one shown, after the dropped one has come and gone.
  testing_support::SaveOneColourPicture(At("big.jpg"), 2800, 2000, 0xE61414);  // another file: converted anew
  Select(0);
  EXPECT_EQ(Preview().Notice(), QStringLiteral("Converting..."));
  Select(-1);
  EXPECT_TRUE(Preview().IsBlank());
  Select(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.count() > 1; }, kWait));
  ASSERT_EQ(arrived.count(), 2);
  const QImage second = arrived.at(1).at(0).value<ui::PreviewResult>().image;
  ASSERT_FALSE(second.isNull());
  EXPECT_GT(qGreen(second.pixel(120, 80)), qRed(second.pixel(120, 80))) << "the green picture's record";
  ASSERT_TRUE(ScreenShown());
}

// Records are kept per file as it is now, per settings and per auto-rotate; albums show their
// thumbnails; turned off, the preview shows the picture itself again.
TEST_F(HandheldPreviewWindow, RecordsAreKeptPerFileAndSettings) {
  Open();
  Drop({Photo("a.png", 90, 60, 11), Photo("portrait.png", 60, 90, 12)});
  Click(res::IDC_AS_ON_HANDHELD);
  auto waitForScreen = [this] {
    // Over the same row's record of other settings, or on its own.
    EXPECT_EQ(Preview().Notice() + Preview().Busy(), QStringLiteral("Converting..."));
    return QTest::qWaitFor([this] { return ScreenShown(); }, kWait);
  };
  Select(0);
  ASSERT_TRUE(waitForScreen());
  const QImage classic = Shown();

  ChooseOptions(ConversionSettings::Best());
  ASSERT_TRUE(waitForScreen());
  const QImage best = Shown();
  EXPECT_NE(best, classic);

  ChooseOptions({});
  EXPECT_TRUE(ScreenShown()) << "kept";
  EXPECT_EQ(Shown(), classic);

  // A portrait turns with auto-rotate, so its record changes with it.
  Select(1);
  ASSERT_TRUE(waitForScreen());
  const QImage turned = Shown();
  Control<QCheckBox>(res::IDC_AUTO_ROTATE).setChecked(false);
  ASSERT_TRUE(waitForScreen());
  EXPECT_NE(Shown(), turned);
  Control<QCheckBox>(res::IDC_AUTO_ROTATE).setChecked(true);
  EXPECT_TRUE(ScreenShown());
  EXPECT_EQ(Shown(), turned);

  // The file changed: converted anew.
  Photo("a.png", 120, 80, 13);
  Select(0);
  ASSERT_TRUE(waitForScreen());
  EXPECT_NE(Shown(), classic);

  // Gone: white, as the picture itself would be.
  fs::remove(At("portrait.png"));
  Select(1);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Preview().IsBlank(); }, kWait));

  // An album shows its thumbnail sheet, 240 x 148, scaled into the area as ever.
  auto placed = [](int width, int height) {
    const picturelist::PreviewPlacement at = picturelist::ComputePreviewPlacement(width, height, 530, 400);
    return QRect(at.x, at.y, at.width, at.height);
  };
  ASSERT_TRUE(testing_support::BuildTestAlbum(At("old.gba"), {At("a.png")}, window->viewerImage()));
  Drop({At("old.gba")});
  Select(2);
  EXPECT_NE(Preview().Notice(), QStringLiteral("Converting..."));
  ASSERT_TRUE(QTest::qWaitFor([this] { return Preview().Notice().isEmpty(); }, kWait));
  EXPECT_FALSE(Preview().IsBlank());
  EXPECT_EQ(Preview().Placement(), placed(240, 148));

  // Turned off: the picture itself.
  Select(0);
  ASSERT_TRUE(ScreenShown());
  Click(res::IDC_AS_ON_HANDHELD);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Preview().Notice().isEmpty(); }, kWait));
  EXPECT_EQ(Preview().Placement(), placed(120, 80));
}

}  // namespace

namespace {

// Built from the window with the options as a new person finds them: a photo in Adobe RGB comes
// out as its sRGB original does, while an untagged photo is made as the classic conversion makes
// it, byte for byte.
TEST_F(HandheldPreviewWindow, ColourManagedByDefaultUntaggedPhotosAsBefore) {
  Open();
  ASSERT_TRUE(window->PictureOptions().colourManaged);
  const album::FreeImageBitmap original = tools::MakeSamplePicture(480, 320, 17);
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, original.get(), At("srgb.png").c_str(), 0));
  std::vector<std::uint8_t> profile = album::MakeRgbProfile(album::kAdobeRgbPrimaries, album::ToneCurve::Gamma22);
  album::FreeImageBitmap adobe = testing_support::FromSrgb(original.get(), profile);
  FreeImage_CreateICCProfile(adobe.get(), profile.data(), static_cast<long>(profile.size()));
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, adobe.get(), At("adobe.png").c_str(), 0));
  Drop({At("srgb.png"), At("adobe.png")});

  prompts.savePaths.push_back(QString::fromStdString(At("window.gba").string()));
  Click(res::IDC_BUILD);
  ConversionSettings unmanaged;
  unmanaged.colourManaged = false;
  ASSERT_TRUE(BuildWithEngine(At("before.gba"), {At("srgb.png"), At("adobe.png")}, unmanaged));
  const std::size_t viewerSize = window->viewerImage().paddedSize;
  const testing_support::AlbumFile built = testing_support::AlbumFile::Read(At("window.gba"), viewerSize);
  const testing_support::AlbumFile before = testing_support::AlbumFile::Read(At("before.gba"), viewerSize);
  ASSERT_EQ(built.Count(), 2);
  EXPECT_TRUE(built.Record(0) == before.Record(0)) << "the untagged photo as before";
  EXPECT_FALSE(built.Record(1) == before.Record(1)) << "the Adobe RGB photo brought to sRGB";

  const album::FreeImageBitmap srgbShown = album::RecordToBitmap(built.Record(0).data());
  const double managed = bench::CompareImages(bench::RgbImageOf(srgbShown.get()),
                                              bench::RgbImageOf(album::RecordToBitmap(built.Record(1).data()).get()))
                             .psnr;
  const double asBefore = bench::CompareImages(bench::RgbImageOf(srgbShown.get()),
                                               bench::RgbImageOf(album::RecordToBitmap(before.Record(1).data()).get()))
                              .psnr;
  RecordProperty("adobeRgbPsnr", std::to_string(managed));
  EXPECT_GE(managed, 30.0) << "as shown before: " << asBefore << " dB";
  EXPECT_LT(asBefore, managed);
}

}  // namespace

namespace {

// Other options for the row shown: its record stays on screen, marked, until the new record
// is made, so the two can be compared; then the new one takes its place.
TEST_F(HandheldPreviewWindow, TheRecordShownStaysWhileOtherOptionsConvert) {
  ASSERT_TRUE(OpenOnTheRecordOfAWidePhoto());
  const QImage before = Shown();
  const QRect placement = Preview().Placement();

  auto* worker = window->findChild<ui::PreviewWorker*>();
  ASSERT_NE(worker, nullptr);
  WorkerGate gate(*worker);
  ChooseOptions(ConversionSettings::Best());
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached() == 1; }, kWait));
  EXPECT_EQ(Preview().Busy(), QStringLiteral("Converting..."));
  EXPECT_TRUE(Preview().Notice().isEmpty()) << "not blanked";
  EXPECT_EQ(Preview().Placement(), placement);
  // The old record, but for the mark in its top left corner.
  const QImage shown = Shown();
  const QRect clear(before.width() / 3, before.height() / 3, before.width() / 3, before.height() / 3);
  EXPECT_EQ(shown.copy(clear), before.copy(clear));

  gate.Open();
  ASSERT_TRUE(QTest::qWaitFor([this] { return ScreenShown(); }, kWait));
  EXPECT_TRUE(Preview().Busy().isEmpty());
  EXPECT_NE(Shown(), before);
}

}  // namespace

namespace {

// The unlit screen's published response: white a little dimmer, the middle greys much darker,
// the primaries mixed into each other.
TEST(UnlitScreen, ColoursFollowThePublishedResponse) {
  const struct {
    QRgb in, out;
  } cases[] = {
      {qRgb(255, 255, 255), qRgb(248, 248, 248)}, {qRgb(0, 0, 0), qRgb(0, 0, 0)},
      {qRgb(255, 0, 0), qRgb(227, 96, 118)},      {qRgb(0, 255, 0), qRgb(130, 206, 76)},
      {qRgb(0, 0, 255), qRgb(0, 122, 215)},       {qRgb(128, 128, 128), qRgb(91, 91, 91)},
  };
  QImage screen(static_cast<int>(std::size(cases)), 1, QImage::Format_RGB32);
  for (int x = 0; x < screen.width(); ++x) screen.setPixel(x, 0, cases[x].in);
  const QImage shown = ui::AsOnUnlitScreen(screen);
  ASSERT_EQ(shown.size(), screen.size());
  for (int x = 0; x < screen.width(); ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(QColor(shown.pixel(x, 0)), QColor(cases[x].out));
  }
}

// The tick shows the handheld preview as the unlit screen would, beside the backlit look, and is
// kept for the next run.
TEST_F(HandheldPreviewWindow, UnlitScreenIsAToggleOfTheHandheldPreviewAndIsKept) {
  ASSERT_TRUE(OpenOnTheRecordOfAWidePhoto());
  const QImage backlit = Shown();
  auto& unlit = Control<QCheckBox>(res::IDC_UNLIT_SCREEN);
  EXPECT_FALSE(unlit.isChecked());
  unlit.setChecked(true);
  EXPECT_TRUE(Preview().IsUnlit());
  const QImage shown = Shown();
  ASSERT_EQ(shown.size(), backlit.size());
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), ui::AsOnUnlitScreen(backlit))
      << "each block of the record as the unlit screen shows it";
  unlit.setChecked(false);
  EXPECT_EQ(Shown(), backlit);

  unlit.setChecked(true);
  window.reset();
  Open(true);
  EXPECT_TRUE(Control<QCheckBox>(res::IDC_UNLIT_SCREEN).isChecked());
  EXPECT_TRUE(Preview().IsUnlit());
}

}  // namespace
