/*
 * Holds the album builder window as constant tables: its controls with their places and captions,
 * its tooltips, and the bitmap for each list button. The tables are tied together by control id
 * alone, so an id has to stay the same in each. The window's constructor hands the template to
 * BuildDialog, which makes the widgets, and then looks each one up by its id. The accessors give
 * out views of static data, so callers neither copy nor free anything.
 */
#include "AlbumBuilderTemplate.h"

#include <array>

#include "res/ResourceIds.h"

namespace ui {

namespace {

using K = ControlKind;
constexpr unsigned kWrap = kStaticWordWrap;  // the window's texts break their lines between words

// Caption, system menu and minimise box; a fixed size, no maximise box.
constexpr Qt::WindowFlags kWindowStyle = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                         Qt::WindowCloseButtonHint;

// The four numbers are x, y, width and height in the template's own units. Most right-hand
// controls end at 520, such as the preview at 356 + 164, which leaves a margin of 7 in the width
// of 527. Row order is tab order, so moving a row changes the keyboard path even though nothing
// moves on screen. The count of 20 has to follow the rows: a larger one would pad the table with
// blank controls. The info and fill texts are placeholders that the window overwrites when it
// starts.
constexpr std::array<DialogControl, 20> kControls = {{
    {kNoControlId, K::StaticText,
     "Pictures and Albums List (Drag/Drop Pictures Files, Directories or GBA Album Files)", 7, 7, 268, 11, kWrap},
    {res::IDC_PICTURE_LIST, K::ListView, "", 7, 20, 310, 220},
    {res::IDC_PREVIEW, K::PictureFrame, "", 356, 19, 164, 164, kCentreImage | kBorder},
    {res::IDC_UP, K::BitmapButton, "Up", 323, 51, 19, 18},
    {res::IDC_TOP, K::BitmapButton, "Top", 323, 30, 19, 18},
    {kNoControlId, K::StaticText, "Album Name", 7, 278, 49, 8, kWrap},
    {res::IDC_BUILD, K::IconButton, "Build GBA Album", 482, 257, 38, 31},
    {res::IDC_ALBUM_NAME, K::Edit, "", 63, 275, 254, 13},
    {res::IDC_CLEAR, K::PushButton, "Clear All Pictures", 257, 241, 60, 16},
    {kNoControlId, K::GroupBox, "File Infos", 324, 187, 196, 66},
    {res::IDC_INFO_TEXT, K::StaticText, "Path :\n\nSize :\nBpp :\nFormat :\n", 331, 199, 181, 48, kWrap},
    {res::IDC_AUTO_ROTATE, K::CheckBox, "Auto Rotate Vertical Pictures", 7, 244, 108, 10},
    {res::IDC_DEL, K::BitmapButton, "Del", 323, 99, 19, 18},
    {res::IDC_DOWN, K::BitmapButton, "Down", 323, 145, 19, 18},
    {res::IDC_BOTTOM, K::BitmapButton, "Bottom", 323, 166, 19, 18},
    {res::IDC_FILL_TEXT, K::StaticText, "Pictures Left : 0000 / 0000", 133, 263, 87, 9, kWrap},
    {res::IDC_FILL_GAUGE, K::ProgressBar, "", 226, 264, 244, 6},
    {kNoControlId, K::StaticText, "GBA Rom Size", 7, 263, 46, 8, kWrap},
    {res::IDC_ROM_SIZE, K::ComboBox, "", 58, 260, 67, 55},
    {res::IDC_ABOUT, K::PushButton, "About Zelvik", 456, 7, 64, 10},
}};

// Matched to controls by id, so the order here is free and need not follow the control table.
constexpr std::array<ControlToolTip, 12> kToolTips = {{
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
}};

}  // namespace

// Control id first, bitmap id second. The pairs run down the column as the buttons stand on screen
// (y 30, 51, 99, 145, 166), which is not their tab order.
const std::array<std::pair<int, int>, 5> kAlbumBuilderButtonImages = {{{res::IDC_TOP, res::IDB_TOP},
                                                                      {res::IDC_UP, res::IDB_UP},
                                                                      {res::IDC_DEL, res::IDB_DEL},
                                                                      {res::IDC_DOWN, res::IDB_DOWN},
                                                                      {res::IDC_BOTTOM, res::IDB_BOTTOM}}};

// The span points at a table that lasts as long as the program, so it may be kept.
std::span<const ControlToolTip> AlbumBuilderToolTips() { return kToolTips; }

const DialogTemplate& AlbumBuilderTemplate() {
  // Made on the first call and shared by later ones, so the returned reference stays valid.
  static const DialogTemplate dialogTemplate{res::IDD_ALBUMBUILDER, "Zelvik Album Builder", 527, 295, kWindowStyle,
                                              kControls};
  return dialogTemplate;
}

}  // namespace ui
