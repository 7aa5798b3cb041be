#include "ui/window/AlbumBuilderTemplate.h"

#include <array>

#include "res/ResourceIds.h"

namespace ui {

namespace {

using K = ControlKind;
constexpr unsigned kWrap = kStaticWordWrap;  // the window's texts break their lines between words

// Caption, system menu, minimise and maximise boxes; it can be resized.
constexpr Qt::WindowFlags kWindowStyle = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

// How the controls follow the window's size: the list takes 60 % of a change in width and the
// preview the rest, both take all of a change in height; the buttons keep their places by the
// edges they sit at, and the bottom rows go with the bottom edge.
constexpr float kListShare = 0.6f;
constexpr Anchor kWithRight{1, 1, 0, 0};
constexpr Anchor kTopLine{0, 1, 0, 0};
constexpr Anchor kList{0, kListShare, 0, 1};
constexpr Anchor kPreview{kListShare, 1, 0, 1};
constexpr Anchor kBesideListTop{kListShare, kListShare, 0, 0};
constexpr Anchor kBesideListMiddle{kListShare, kListShare, 0.5f, 0.5f};
constexpr Anchor kBesideListBottom{kListShare, kListShare, 1, 1};
constexpr Anchor kBottomLeft{0, 0, 1, 1};
constexpr Anchor kBottomUnderList{0, kListShare, 1, 1};
constexpr Anchor kBottomRight{1, 1, 1, 1};
constexpr Anchor kBottomWide{0, 1, 1, 1};
constexpr Anchor kUnderPreview{kListShare, 1, 1, 1};

constexpr std::array<DialogControl, 25> kControls = {{
    // One line: where the window is narrower than the template it is cut at its end, not broken
    // into a second line that has no room.
    {kNoControlId, K::StaticText, "Pictures and Albums List (Drag/Drop Pictures Files, Directories or GBA Album Files)",
     7, 7, 268, 11, 0, 0, kTopLine},
    {res::IDC_PICTURE_LIST, K::ListView, "", 7, 20, 310, 220, 0, 0, kList},
    // Shorter than 164 by the line of the choice under it.
    {res::IDC_PREVIEW, K::PictureFrame, "", 356, 19, 164, 152, kCentreImage | kBorder, 0, kPreview},
    {res::IDC_UP, K::BitmapButton, "Up", 323, 51, 19, 18, 0, 0, kBesideListTop},
    {res::IDC_TOP, K::BitmapButton, "Top", 323, 30, 19, 18, 0, 0, kBesideListTop},
    {kNoControlId, K::StaticText, "Album Name", 7, 278, 49, 8, kWrap, 0, kBottomLeft},
    {res::IDC_BUILD, K::IconButton, "Build GBA Album", 482, 257, 38, 31, 0, 0, kBottomRight},
    {res::IDC_ALBUM_NAME, K::Edit, "", 63, 275, 254, 13, 0, 0, kBottomUnderList},
    {res::IDC_CLEAR, K::PushButton, "Clear All Pictures", 257, 241, 60, 16, 0, 0, kBesideListBottom},
    {kNoControlId, K::GroupBox, "File Infos", 324, 187, 196, 66, 0, 0, kUnderPreview},
    {res::IDC_INFO_TEXT, K::StaticText, "Path :\n\nSize :\nBpp :\nFormat :\n", 331, 199, 181, 48, kWrap, 0,
     kUnderPreview},
    {res::IDC_AUTO_ROTATE, K::CheckBox, "Auto Rotate Vertical Pictures", 7, 244, 108, 10, 0, 0, kBottomLeft},
    {res::IDC_DEL, K::BitmapButton, "Del", 323, 99, 19, 18, 0, 0, kBesideListMiddle},
    {res::IDC_DOWN, K::BitmapButton, "Down", 323, 145, 19, 18, 0, 0, kBesideListBottom},
    {res::IDC_BOTTOM, K::BitmapButton, "Bottom", 323, 166, 19, 18, 0, 0, kBesideListBottom},
    {res::IDC_FILL_TEXT, K::StaticText, "Pictures Left : 0000 / 0000", 133, 263, 87, 9, kWrap, 0, kBottomLeft},
    {res::IDC_FILL_GAUGE, K::ProgressBar, "", 226, 264, 244, 6, 0, 0, kBottomWide},
    {kNoControlId, K::StaticText, "GBA Rom Size", 7, 263, 46, 8, kWrap, 0, kBottomLeft},
    {res::IDC_ROM_SIZE, K::ComboBox, "", 58, 260, 67, 55, 0, 0, kBottomLeft},
    {res::IDC_ABOUT, K::PushButton, "About Zelvik", 456, 7, 64, 10, 0, 0, kWithRight},
    // Added to the window: adding without drag and drop, in the free top line.
    {res::IDC_ADD_PICTURES, K::PushButton, "Add Pictures...", 320, 7, 64, 10, 0, 0, kWithRight},
    {res::IDC_ADD_FOLDER, K::PushButton, "Add Folder...", 388, 7, 64, 10, 0, 0, kWithRight},
    // Added: how pictures are converted, and the preview of what the album will show.
    {res::IDC_AS_ON_HANDHELD, K::CheckBox, "As on the handheld", 356, 173, 84, 10, 0, 0, kUnderPreview},
    {res::IDC_UNLIT_SCREEN, K::CheckBox, "Unlit GBA screen", 442, 173, 78, 10, 0, 0, kUnderPreview},
    {res::IDC_PICTURE_OPTIONS, K::PushButton, "Picture Options...", 324, 275, 64, 13, 0, 0, kBesideListBottom},
}};

// Reading order from the top left: the top line, the list and the buttons beside it, then the
// bottom rows.
constexpr std::array<int, 17> kTabOrder = {
    res::IDC_ADD_PICTURES, res::IDC_ADD_FOLDER,
    res::IDC_ABOUT,        res::IDC_PICTURE_LIST,
    res::IDC_TOP,          res::IDC_UP,
    res::IDC_DEL,          res::IDC_DOWN,
    res::IDC_BOTTOM,       res::IDC_AS_ON_HANDHELD,
    res::IDC_UNLIT_SCREEN, res::IDC_AUTO_ROTATE,
    res::IDC_CLEAR,        res::IDC_ROM_SIZE,
    res::IDC_ALBUM_NAME,   res::IDC_PICTURE_OPTIONS,
    res::IDC_BUILD,
};

constexpr std::array<ControlToolTip, 17> kToolTips = {{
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
    // Added to the window's own.
    {res::IDC_AUTO_ROTATE, "Turn tall pictures a quarter turn, so that they fill the wide screen"},
    {res::IDC_AS_ON_HANDHELD, "Preview the selected picture as the album will show it on the handheld"},
    {res::IDC_UNLIT_SCREEN,
     "Show the handheld preview as the original GBA's unlit screen shows it (darker), not a backlit one"},
    {res::IDC_PICTURE_OPTIONS,
     "How every picture of the album is made into a handheld screen: shape, colors, dithering"},
    {res::IDC_ALBUM_NAME, "The name proposed for the album's file when it is built"},
}};

}  // namespace

const std::array<std::pair<int, int>, 5> kAlbumBuilderButtonImages = {{{res::IDC_TOP, res::IDB_TOP},
                                                                       {res::IDC_UP, res::IDB_UP},
                                                                       {res::IDC_DEL, res::IDB_DEL},
                                                                       {res::IDC_DOWN, res::IDB_DOWN},
                                                                       {res::IDC_BOTTOM, res::IDB_BOTTOM}}};

std::span<const ControlToolTip> AlbumBuilderToolTips() { return kToolTips; }

std::span<const int> AlbumBuilderTabOrder() { return kTabOrder; }

const DialogTemplate& AlbumBuilderTemplate() {
  // The smallest size still shows every control; 200 % scaling on a 1280 x 800 screen needs it.
  static const DialogTemplate dialogTemplate{
      res::IDD_ALBUMBUILDER, "Zelvik Album Builder", 527, 295, kWindowStyle, kControls, 360, 238};
  return dialogTemplate;
}

}  // namespace ui
