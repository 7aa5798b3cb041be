// Named ids of dialogs, controls, strings, icons and bitmaps. Each widget carries its id so
// tests find it by id.
#pragma once

namespace res {

// Dialog templates
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_ALBUMBUILDER = 102;
inline constexpr int IDD_ADDIMAGE = 129;
inline constexpr int IDD_VIEWERNOTFOUND = 130;
inline constexpr int IDD_PICTUREOPTIONS = 132;

// Strings
inline constexpr int IDS_ABOUTBOX = 101;  // "&About Zelvik Album Builder..."

// Icons and bitmaps
inline constexpr int IDR_MAINFRAME = 128;  // application icon
inline constexpr int IDB_SHRUG = 131;      // viewer-not-found picture, 146 x 81
inline constexpr int IDB_SPLASH = 140;     // splash picture, 466 x 339
inline constexpr int IDB_UP = 142;
inline constexpr int IDB_BOTTOM = 143;
inline constexpr int IDB_DOWN = 144;
inline constexpr int IDB_TOP = 145;
inline constexpr int IDB_DEL = 146;

// Controls
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_PICTURE_LIST = 1000;
inline constexpr int IDC_PREVIEW = 1002;
inline constexpr int IDC_UP = 1004;
inline constexpr int IDC_TOP = 1005;
inline constexpr int IDC_BOTTOM = 1007;
inline constexpr int IDC_BUILD = 1008;
inline constexpr int IDC_DEL = 1009;
inline constexpr int IDC_ALBUM_NAME = 1010;
inline constexpr int IDC_DOWN = 1011;
inline constexpr int IDC_CLEAR = 1012;
inline constexpr int IDC_INFO_TEXT = 1014;
inline constexpr int IDC_AUTO_ROTATE = 1015;
inline constexpr int IDC_PROGRESS_BAR = 1016;
inline constexpr int IDC_PROGRESS_TOP = 1017;
inline constexpr int IDC_PROGRESS_STATUS = 1018;
inline constexpr int IDC_PROJECT_LINK = 1022;
inline constexpr int IDC_VIEWER_LINK = 1023;
inline constexpr int IDC_VIEWER_PICTURE = 1024;
inline constexpr int IDC_FILL_TEXT = 1025;
inline constexpr int IDC_FILL_GAUGE = 1026;
inline constexpr int IDC_ROM_SIZE = 1027;
inline constexpr int IDC_LIBRARY_LINK = 1029;
inline constexpr int IDC_ABOUT = 1030;
// The picture options dialog, and the preview's choice between the picture and its record.
inline constexpr int IDC_SHAPE = 1031;
inline constexpr int IDC_COLOUR = 1032;
inline constexpr int IDC_DITHER = 1033;
inline constexpr int IDC_DITHER_STRENGTH = 1034;
inline constexpr int IDC_BRIGHTEN = 1035;
inline constexpr int IDC_BEST = 1036;
inline constexpr int IDC_AS_ON_HANDHELD = 1037;
// What the chosen shape and colour rule do, in plain words.
inline constexpr int IDC_SHAPE_EXPLAINED = 1038;
inline constexpr int IDC_COLOUR_EXPLAINED = 1039;
// The album builder's own commands beside its template's: adding without drag and drop, the
// picture options.
inline constexpr int IDC_ADD_PICTURES = 1040;
inline constexpr int IDC_ADD_FOLDER = 1041;
inline constexpr int IDC_PICTURE_OPTIONS = 1042;
// The viewer-not-found dialog's way to point at a viewer program.
inline constexpr int IDC_CHOOSE_VIEWER = 1043;
// The empty list's hint.
inline constexpr int IDC_EMPTY_LIST_HINT = 1044;
// Picture Options' tick for colour management by the picture's profile.
inline constexpr int IDC_COLOUR_MANAGED = 1045;
// The handheld preview as the original unlit screen shows it.
inline constexpr int IDC_UNLIT_SCREEN = 1050;
// Picture Options: the preview with the options the dialog opened with, while held down.
inline constexpr int IDC_SHOW_BEFORE = 1051;

// System menu command of the About item
inline constexpr int IDM_ABOUTBOX = 0x0010;

}  // namespace res
