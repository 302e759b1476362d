// Each dialog is a table of controls in dialog units, written once into the
// Windows 3.x dialog template layout (style, item count, position and size,
// menu, class, caption, the font of DS_SETFONT, then per item its position,
// size, id, style, class and text) and registered as an RT_DIALOG resource.
// A new dialog is a new control table and a line in kDialogs.
#include "base/res/dialogs.h"

#include <win16/muscroll.h>

#include <iterator>
#include <vector>

#include "base/res/strings.h"

namespace {

// Predefined control classes are one byte in a template.
constexpr uint8_t kButton = 0x80;
// An edit field row. Encode writes this one byte in place of a class name, so the number itself
// goes into the resource and must stay the value that the template format gives to edit controls.
constexpr uint8_t kEdit = 0x81;
// Used for labels, for read-only values and, together with SS_BLACKFRAME, for the empty frames
// that previews are drawn in.
constexpr uint8_t kStatic = 0x82;
// The numbers follow the template format, not the order of declaration: 0x83 (list box) and 0x85
// (combo box) are declared further down, next to the dialogs that need them.
constexpr uint8_t kScrollBar = 0x84;

// One row of a control table. Rows are filled by position, so a field added or moved here changes
// the meaning of every table below. The tables are constexpr and their strings are literals, so
// the pointers in a row stay valid for the whole run and nothing has to be freed.
struct DialogControl {
  // In dialog units, relative to the dialog's client area. The units scale with the dialog font,
  // so a table keeps its proportions when the font differs. Encode writes each value as a 16-bit
  // word. For a drop-down combo box, cy is the height with the list open, not that of the closed
  // box.
  int16_t x, y, cx, cy;
  // Rows that no code has to find by id use -1. Encode masks the id to 16 bits, so -1 is stored as
  // 0xFFFF, and several rows of one dialog may share it. Any other id must be unique within its
  // dialog, though different dialogs may reuse it.
  int id;
  // The complete window style: Encode adds nothing to it. A row without WS_VISIBLE is created
  // hidden and has to be shown by the dialog's code, as with the lightness controls of kMixColors.
  DWORD style;
  // Encode tests this for zero. Any other value is written as the whole class field and className
  // is then ignored. The loader tells the two forms apart by the high bit of the first byte, so a
  // predefined value must keep that bit set.
  uint8_t predefined;     // 0x80 .. 0x85, or 0 for a named class
  // When predefined is 0 this must name a window class that is registered before the dialog is
  // created; otherwise the control, and with it the dialog, can't be created.
  const char* className;  // the named class when predefined is 0
  // An ampersand marks the next letter as the Alt shortcut and a doubled one shows a single
  // ampersand, as in "R&educe icon bar && toolbox height". The shortcut of a label moves the focus
  // to the control after it, so a label row has to stand directly before its field.
  const char* text;
};

// One registered dialog. Several rows may point at the same control table under different ids and
// captions: filedlg::kFileOpen serves as "Open", "New" and "Palette". A change to such a table
// shows in all of its dialogs.
struct DialogResource {
  // Becomes the integer resource name through MAKEINTRESOURCE, so it must fit in 16 bits and be
  // unique among the rows of kDialogs.
  UINT id;
  // Besides the window's look, this decides the layout of the encoded bytes: Encode writes the
  // font size and face only when DS_SETFONT is set, and the loader looks for them under the same
  // condition.
  DWORD style;
  // The size is that of the client area, without caption and border, so it can be checked against
  // the rows. In "Zoom Tool" the buttons start at 200 and are 40 wide, which leaves a margin of 8
  // in a width of 248.
  int16_t x, y, cx, cy;
  // Written even when the style has no title bar, since the field has a fixed place in the
  // template. An empty caption takes one zero byte.
  const char* caption;
  // Points at the first row of a static table. The length is lost in this form, which is why count
  // travels with it.
  const DialogControl* controls;
  // Taken with std::size from the very table that controls points at. If the two named different
  // tables, Encode would read past the end of the shorter one or leave out rows of the longer one.
  size_t count;
  // Read only when style has DS_SETFONT. The point size isn't kept here: Encode uses 8 for every
  // dialog.
  const char* face;  // the DS_SETFONT face, "Helv" when null
};

// The base of nearly all control styles below. WS_CHILD ties the control to the dialog, and
// WS_VISIBLE makes it appear together with the dialog instead of needing a ShowWindow of its own.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Not the automatic kind: Windows reports the click but doesn't move the dot, so the dialog's code
// has to check the new button and clear the old one. WS_TABSTOP is missing on purpose from the
// constant; the first button of a group adds it along with WS_GROUP, which starts the group that
// the arrow keys move in.
constexpr DWORD kRadio = kChild | BS_RADIOBUTTON;
// SS_LEFT is zero, so the bits are the same as kChild and the name only tells the kind of row.
// Such a label wraps at its width and treats an ampersand as a shortcut mark; rows whose text
// comes from data add SS_NOPREFIX to show it as it stands.
constexpr DWORD kText = kChild | SS_LEFT;
// The spin control is MUSCROLL's, which the program loads at start-up.
constexpr DWORD kSpin = kChild | MSS_VERTICAL;
// A one-line field. ES_AUTOHSCROLL lets the text grow past the visible width; without it typing
// stops when the box is full. The border has to be asked for, since an edit control draws no frame
// unless it has WS_BORDER.
constexpr DWORD kField = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
// The usual captioned dialog. WS_VISIBLE is left out, so the window isn't shown before its set-up
// has run; DialogBox shows it afterwards, while a dialog made with CreateDialog needs ShowWindow
// or a row that adds WS_VISIBLE, as IDD_PRINT_CANCEL does.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// "Zoom Tool": the zoom levels in two columns, the quick-zoom presets in a
// group to their right, the buttons along the right edge.
constexpr DialogControl kZoomTool[] = {
    {8, 8, 44, 10, 100, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "25%"},
    {8, 20, 44, 10, 101, kRadio, kButton, nullptr, "50%"},
    {8, 32, 44, 10, 102, kRadio, kButton, nullptr, "75%"},
    {8, 44, 44, 10, 103, kRadio, kButton, nullptr, "100%"},
    {8, 56, 44, 10, 104, kRadio, kButton, nullptr, "150%"},
    {8, 68, 44, 10, 105, kRadio, kButton, nullptr, "200%"},
    {56, 8, 44, 10, 106, kRadio, kButton, nullptr, "300%"},
    {56, 20, 44, 10, 107, kRadio, kButton, nullptr, "400%"},
    {56, 32, 44, 10, 108, kRadio, kButton, nullptr, "600%"},
    {56, 44, 44, 10, 109, kRadio, kButton, nullptr, "800%"},
    {56, 56, 44, 10, 110, kRadio, kButton, nullptr, "1600%"},
    {56, 68, 60, 10, IDC_ZOOM_SHOW_PAGE, kRadio, kButton, nullptr, "Show page (p)"},
    {122, 4, 72, 46, -1, kChild | BS_GROUPBOX | WS_GROUP, kButton, nullptr, "Quick zoom"},
    {128, 18, 24, 8, -1, kText, kStatic, nullptr, "Up:"},
    {152, 18, 26, 8, IDC_ZOOM_UP_TEXT, kText, kStatic, nullptr, ""},
    {180, 15, 8, 14, IDC_ZOOM_UP_SPIN, kSpin, 0, MUSCROLL_CLASS, ""},
    {128, 34, 24, 8, -1, kText, kStatic, nullptr, "Down:"},
    {152, 34, 26, 8, IDC_ZOOM_DOWN_TEXT, kText, kStatic, nullptr, ""},
    {180, 31, 8, 14, IDC_ZOOM_DOWN_SPIN, kSpin, 0, MUSCROLL_CLASS, ""},
    {200, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {200, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {200, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// The start-up boxes: white, bordered, without a caption; the program's
// pictures above and below the two notices.
constexpr DWORD kBoxStyle = WS_POPUP | WS_BORDER | DS_SETFONT;
// Text centred in its own control, so the row must be centred in the box too. In the splash box
// the rows start at 4 and are 240 wide, which leaves 4 on the right of 248; in the About box it is
// 4 + 192 + 4 = 200.
constexpr DWORD kNotice = kChild | SS_CENTER;
// A plain button without WS_GROUP. Placed after the default button it joins that button's group,
// so the arrow keys move among the buttons of a dialog.
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;

// Two lines of text and nothing that can take the focus or a click. The area above y = 124 stays
// free for the picture. Both lines, with the ids 501 and 502, appear again in kStartup, so a
// change of wording belongs in both tables.
constexpr DialogControl kSplash[] = {
    {4, 124, 240, 8, 501, kNotice, kStatic, nullptr, "Orlavan Vexo drawing program"},
    {4, 136, 240, 8, 502, kNotice, kStatic, nullptr, "Copyright the Orlavan Vexo authors"},
};

// The first button is the default, so Enter starts a new drawing. There is no Cancel button, but
// Esc still reaches the dialog procedure as IDCANCEL. The third row shares the width of the two
// above: 78 for "Getting started", a gap of 4 and 38 for Help make 120.
constexpr DialogControl kStartup[] = {
    {64, 92, 120, 14, 600, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, kButton, nullptr,
     "&Create new drawing..."},
    {64, 110, 120, 14, 601, kPush, kButton, nullptr, "&Open existing drawing..."},
    {64, 128, 78, 14, 603, kPush, kButton, nullptr, "&Getting started..."},
    {146, 128, 38, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
    {4, 160, 240, 8, 501, kNotice, kStatic, nullptr, "Orlavan Vexo drawing program"},
    {4, 172, 240, 8, 502, kNotice, kStatic, nullptr, "Copyright the Orlavan Vexo authors"},
};

// "Measurements": the unit in a group at the top, then the control angle
// and the arrow-key move, the grid spacings in their own group, the buttons
// along the right edge.
constexpr DialogControl kMeasurements[] = {
    {6, 4, 126, 24, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Unit"},
    {12, 14, 34, 10, IDC_MEAS_INCHES, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&in"},
    {52, 14, 34, 10, IDC_MEAS_POINTS, kRadio, kButton, nullptr, "&pt"},
    {92, 14, 34, 10, IDC_MEAS_CENTIMETRES, kRadio, kButton, nullptr, "&cm"},
    {8, 36, 62, 8, -1, kText, kStatic, nullptr, "Control &angle:"},
    {72, 34, 36, 12, IDC_MEAS_ANGLE, kField | WS_GROUP, kEdit, nullptr, ""},
    {108, 33, 8, 14, IDC_MEAS_ANGLE_SPIN, kSpin, 0, MUSCROLL_CLASS, ""},
    {118, 36, 18, 8, -1, kText, kStatic, nullptr, "deg"},
    {8, 54, 62, 8, -1, kText, kStatic, nullptr, "Arrow &move:"},
    {72, 52, 36, 12, IDC_MEAS_MOVE, kField, kEdit, nullptr, ""},
    {108, 51, 8, 14, IDC_MEAS_MOVE_SPIN, kSpin, 0, MUSCROLL_CLASS, ""},
    {118, 54, 18, 8, IDC_MEAS_MOVE_UNIT, kText, kStatic, nullptr, ""},
    {6, 70, 132, 44, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Grid"},
    {12, 84, 58, 8, -1, kText, kStatic, nullptr, "&Horizontal:"},
    {72, 82, 36, 12, IDC_MEAS_GRID_H, kField, kEdit, nullptr, ""},
    {108, 81, 8, 14, IDC_MEAS_GRID_H_SPIN, kSpin, 0, MUSCROLL_CLASS, ""},
    {118, 84, 18, 8, IDC_MEAS_GRID_H_UNIT, kText, kStatic, nullptr, ""},
    {12, 100, 58, 8, -1, kText, kStatic, nullptr, "&Vertical:"},
    {72, 98, 36, 12, IDC_MEAS_GRID_V, kField, kEdit, nullptr, ""},
    {108, 97, 8, 14, IDC_MEAS_GRID_V_SPIN, kSpin, 0, MUSCROLL_CLASS, ""},
    {118, 100, 18, 8, IDC_MEAS_GRID_V_UNIT, kText, kStatic, nullptr, ""},
    {146, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {146, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {146, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// ---- Preferences, Display, About, Paste Special, Insert drawing ----------------------

constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
// Only a listed choice can be taken; nothing can be typed. The cy of such a row is the height with
// the list open, which is why boxes 50 or 60 high stand in rows only 16 apart in "Preferences".
constexpr DWORD kDropList = kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// The button that Enter presses; a dialog should have one such row. WS_GROUP closes the group of
// the controls before it. Without it the arrow keys would carry on from the last radio button into
// the buttons.
constexpr DWORD kDefPush = kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP;
// Fills the gap between kStatic at 0x82 and kScrollBar at 0x84.
constexpr uint8_t kListBox = 0x83;
// The highest of the predefined class bytes. The drop-down kinds differ by the CBS_ style in the
// row, not by the class.
constexpr uint8_t kComboBox = 0x85;

// "Preferences": the lists in a column on the left, the check boxes below
// them, the buttons along the right edge.
constexpr DialogControl kPreferences[] = {
    {8, 10, 76, 8, -1, kText, kStatic, nullptr, "&Undo steps:"},
    {88, 8, 60, 60, IDC_PREF_UNDO, kDropList | WS_GROUP, kComboBox, nullptr, ""},
    {8, 26, 76, 8, -1, kText, kStatic, nullptr, "&Mouse sensitivity:"},
    {88, 24, 60, 50, IDC_PREF_SENSITIVITY, kDropList, kComboBox, nullptr, ""},
    {8, 42, 76, 8, -1, kText, kStatic, nullptr, "H&andle size:"},
    {88, 40, 60, 50, IDC_PREF_HANDLE_SIZE, kDropList, kComboBox, nullptr, ""},
    {8, 58, 76, 8, -1, kText, kStatic, nullptr, "&Curves:"},
    {88, 56, 60, 50, IDC_PREF_CURVES, kDropList, kComboBox, nullptr, ""},
    {8, 74, 76, 8, -1, kText, kStatic, nullptr, "&Fills and textures:"},
    {88, 72, 60, 60, IDC_PREF_FILLS, kDropList, kComboBox, nullptr, ""},
    {8, 92, 150, 10, IDC_PREF_DITHER, kCheck | WS_GROUP, kButton, nullptr, "Colors using enhanced &dither"},
    {8, 104, 150, 10, IDC_PREF_SKIP_STARTUP, kCheck, kButton, nullptr, "S&kip startup dialog box"},
    {8, 116, 150, 10, IDC_PREF_REMOVE_POINTS, kCheck, kButton, nullptr, "&Remove excess points from curves"},
    {8, 128, 150, 10, IDC_PREF_NOTIFY_ON_SAVE, kCheck, kButton, nullptr, "&Notify linked clients only on save"},
    {8, 140, 150, 10, IDC_PREF_TOOL_LOCK, kCheck, kButton, nullptr, "&Tool Lock"},
    {164, 6, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {164, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {164, 42, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};

// "Display": the two bars' placement in groups at the top, the check boxes
// in two columns below them, the buttons along the right edge.
constexpr DialogControl kDisplay[] = {
    {6, 4, 76, 46, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Icon bar"},
    {12, 14, 64, 10, IDC_DISP_ICONBAR, kCheck | WS_GROUP, kButton, nullptr, "&Icon bar"},
    {12, 26, 64, 10, IDC_DISP_ICONBAR_FIXED, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "Fi&xed"},
    {12, 37, 64, 10, IDC_DISP_ICONBAR_FLOATING, kRadio, kButton, nullptr, "Floa&ting"},
    {88, 4, 76, 46, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Toolbox"},
    {94, 20, 64, 10, IDC_DISP_TOOLBOX_FIXED, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Fixed"},
    {94, 33, 64, 10, IDC_DISP_TOOLBOX_FLOATING, kRadio, kButton, nullptr, "Fl&oating"},
    {8, 56, 156, 10, IDC_DISP_SMALL_ICONS, kCheck | WS_GROUP, kButton, nullptr,
     "R&educe icon bar && toolbox height"},
    {8, 70, 76, 10, IDC_DISP_DISPLAY_BAR, kCheck, kButton, nullptr, "&Display bar"},
    {8, 82, 76, 10, IDC_DISP_RULERS, kCheck, kButton, nullptr, "&Rulers"},
    {8, 94, 76, 10, IDC_DISP_STATUS_BAR, kCheck, kButton, nullptr, "&Status bar"},
    {88, 70, 76, 10, IDC_DISP_GRID, kCheck, kButton, nullptr, "&Grid"},
    {88, 82, 76, 10, IDC_DISP_GUIDES, kCheck, kButton, nullptr, "Guideli&nes"},
    {88, 94, 76, 10, IDC_DISP_MARKS, kCheck, kButton, nullptr, "Selection &marks"},
    {8, 108, 156, 10, IDC_DISP_BITMAPS_IN_OUTLINE, kCheck, kButton, nullptr, "Show &bitmaps in outline windows"},
    {172, 6, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {172, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {172, 42, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};

// The About box: no caption; the picture is painted above the version line.
constexpr DialogControl kAbout[] = {
    {4, 84, 192, 8, IDC_ABOUT_VERSION, kNotice, kStatic, nullptr, ""},
    {4, 96, 192, 8, IDC_ABOUT_NOTICE, kNotice, kStatic, nullptr, "A drawing program"},
    {4, 106, 192, 8, IDC_ABOUT_NOTICE + 1, kNotice, kStatic, nullptr, "Copyright the Orlavan Vexo authors"},
    {4, 116, 192, 8, IDC_ABOUT_NOTICE + 2, kNotice, kStatic, nullptr, "All rights reserved"},
    {80, 130, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
};

// The list has no LBS_SORT, so formats stay in the order in which they are added. LBS_NOTIFY sends
// selection changes and double clicks to the dialog; without it a double click on a format would
// go unnoticed.
constexpr DialogControl kPasteSpecial[] = {
    {8, 6, 120, 8, -1, kText, kStatic, nullptr, "&Data type:"},
    {8, 16, 120, 64, IDC_PASTE_FORMATS, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, kListBox,
     nullptr, ""},
    {136, 6, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {136, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {136, 42, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};

// The question is empty here and gets its text at run time; a height of 32 gives it room for four
// lines of 8 units. The default button has the id IDC_INSERT_NEW instead of IDOK, so Enter arrives
// as that command. The four buttons fill the width of the question exactly: from 8 to 194 + 34 =
// 228, and 8 + 220 is 228 as well.
constexpr DialogControl kInsertDrawing[] = {
    {8, 6, 220, 32, IDC_INSERT_QUESTION, kText, kStatic, nullptr, ""},
    {8, 44, 66, 14, IDC_INSERT_NEW, kDefPush, kButton, nullptr, "New drawing"},
    {78, 44, 74, 14, IDC_INSERT_EXISTING, kPush, kButton, nullptr, "Existing drawing..."},
    {156, 44, 34, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {194, 44, 34, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "Help"},
};

// "Align": what to align to at the top, the vertical and horizontal choices
// in two columns below, the preview frame beside them, the buttons along the
// right edge.
constexpr DWORD kAutoRadio = kChild | BS_AUTORADIOBUTTON;
// Three radio groups, each opened by a row with WS_GROUP. The "Align objects to" row uses
// automatic buttons, which clear their neighbours by themselves up to the next WS_GROUP; taking
// that flag off the "Top" row would let the groups run into each other. The vertical and
// horizontal buttons aren't automatic, so their dots are set by the dialog's code. The preview is
// a bare black frame: what appears inside it has to be painted separately.
constexpr DialogControl kAlign[] = {
    {8, 6, 70, 8, -1, kText, kStatic, nullptr, "Align objects to:"},
    {12, 18, 50, 10, IDC_ALIGN_EACH_OTHER, kAutoRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Each other"},
    {64, 18, 44, 10, IDC_ALIGN_MARGINS, kAutoRadio, kButton, nullptr, "&Margins"},
    {110, 18, 36, 10, IDC_ALIGN_GRID, kAutoRadio, kButton, nullptr, "&Grid"},
    {8, 34, 50, 8, IDC_ALIGN_VERTICAL_LABEL, kText, kStatic, nullptr, "Vertical:"},
    {12, 46, 44, 10, IDC_ALIGN_TOP, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "To&p"},
    {12, 58, 44, 10, IDC_ALIGN_VCENTRE, kRadio, kButton, nullptr, "&Center"},
    {12, 70, 44, 10, IDC_ALIGN_BOTTOM, kRadio, kButton, nullptr, "&Bottom"},
    {12, 82, 44, 10, IDC_ALIGN_VNONE, kRadio, kButton, nullptr, "&None"},
    {62, 34, 50, 8, IDC_ALIGN_HORIZONTAL_LABEL, kText, kStatic, nullptr, "Horizontal:"},
    {66, 46, 44, 10, IDC_ALIGN_LEFT, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Left"},
    {66, 58, 44, 10, IDC_ALIGN_HCENTRE, kRadio, kButton, nullptr, "Cen&ter"},
    {66, 70, 44, 10, IDC_ALIGN_RIGHT, kRadio, kButton, nullptr, "&Right"},
    {66, 82, 44, 10, IDC_ALIGN_HNONE, kRadio, kButton, nullptr, "N&one"},
    {116, 34, 60, 60, IDC_ALIGN_PREVIEW, kChild | SS_BLACKFRAME, kStatic, nullptr, ""},
    {184, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {184, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {184, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// "Guidelines": the orientation and the three fields on the left, the
// erase boxes in their group below, the buttons along the right edge.
constexpr DialogControl kGuidelines[] = {
    {12, 8, 56, 10, IDC_GUIDE_HORIZONTAL, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "Hori&zontal"},
    {72, 8, 50, 10, IDC_GUIDE_VERTICAL, kRadio, kButton, nullptr, "&Vertical"},
    {8, 26, 40, 8, -1, kText, kStatic, nullptr, "&Location:"},
    {50, 24, 44, 12, IDC_GUIDE_LOCATION, kField | WS_GROUP, kEdit, nullptr, ""},
    {98, 26, 24, 8, IDC_GUIDE_LOCATION_UNIT, kText, kStatic, nullptr, ""},
    {8, 42, 40, 8, -1, kText, kStatic, nullptr, "&Number:"},
    {50, 40, 44, 12, IDC_GUIDE_COUNT, kField, kEdit, nullptr, ""},
    {98, 42, 24, 8, -1, kText, kStatic, nullptr, "lines"},
    {8, 58, 40, 8, -1, kText, kStatic, nullptr, "&Spacing:"},
    {50, 56, 44, 12, IDC_GUIDE_SPACING, kField, kEdit, nullptr, ""},
    {98, 58, 24, 8, IDC_GUIDE_SPACING_UNIT, kText, kStatic, nullptr, ""},
    {6, 74, 120, 36, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Erase existing guidelines:"},
    {12, 88, 52, 10, IDC_GUIDE_ERASE_HORIZONTAL, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, kButton, nullptr,
     "H&orizontal"},
    {68, 88, 52, 10, IDC_GUIDE_ERASE_VERTICAL, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, kButton, nullptr,
     "Ver&tical"},
    {134, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {134, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {134, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// "Rectangle Tool": the corner radius with its unit, the buttons below.
constexpr DialogControl kRectangleTool[] = {
    {8, 10, 56, 8, -1, kText, kStatic, nullptr, "Corner &radius:"},
    {66, 8, 40, 12, IDC_RECT_RADIUS, kField | WS_GROUP, kEdit, nullptr, ""},
    {110, 10, 22, 8, IDC_RECT_UNIT, kText, kStatic, nullptr, ""},
    {8, 30, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {52, 30, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {96, 30, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// "Polygon Tool": the number of sides and the corner radius.
constexpr DialogControl kPolygonTool[] = {
    {8, 10, 56, 8, -1, kText, kStatic, nullptr, "&Sides:"},
    {66, 8, 40, 12, IDC_POLYGON_SIDES, kField | WS_GROUP, kEdit, nullptr, ""},
    {8, 28, 56, 8, -1, kText, kStatic, nullptr, "Corner &radius:"},
    {66, 26, 40, 12, IDC_POLYGON_RADIUS, kField | WS_GROUP, kEdit, nullptr, ""},
    {110, 28, 22, 8, IDC_POLYGON_UNIT, kText, kStatic, nullptr, ""},
    {8, 48, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {52, 48, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {96, 48, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// "Edit Point" and "Edit Segment": one radio button per command, the
// buttons along the right edge.
constexpr DialogControl kEditPoint[] = {
    {8, 8, 92, 10, IDC_EDITPT_SMOOTH, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "Make &smooth (s)"},
    {8, 20, 92, 10, IDC_EDITPT_CORNER, kRadio, kButton, nullptr, "Make corner (&k)"},
    {8, 32, 92, 10, IDC_EDITPT_REMOVE, kRadio, kButton, nullptr, "&Remove (Del)"},
    {8, 44, 92, 10, IDC_EDITPT_SNIP, kRadio, kButton, nullptr, "S&nip (n)"},
    {8, 56, 92, 10, IDC_EDITPT_JOIN, kRadio, kButton, nullptr, "&Join paths (j)"},
    {108, 8, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {108, 26, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {108, 44, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};
// The same build as kEditPoint with one command fewer, and so 10 units less high. The letter in
// parentheses is only part of the label; the template binds nothing to it. The Alt shortcut is the
// letter behind the ampersand, which is the "n" of "S&nip" here as well as in kEditPoint.
constexpr DialogControl kEditSegment[] = {
    {8, 8, 92, 10, IDC_EDITSEG_LINE, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "Change to &line (l)"},
    {8, 20, 92, 10, IDC_EDITSEG_CURVE, kRadio, kButton, nullptr, "Change to &curve (c)"},
    {8, 32, 92, 10, IDC_EDITSEG_ADD_POINT, kRadio, kButton, nullptr, "&Add point (a)"},
    {8, 44, 92, 10, IDC_EDITSEG_SNIP, kRadio, kButton, nullptr, "S&nip (n)"},
    {108, 8, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {108, 26, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {108, 44, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// "Freehand Tool": Points and Corners, each a horizontal scroll bar from 1
// to 10 with its number, the buttons along the right edge.
constexpr DWORD kHorzBar = kChild | SBS_HORZ | WS_TABSTOP;
// A template has no place for a scroll bar's range, so the limits and the first position must be
// set when the dialog starts. The bars report to the dialog through WM_HSCROLL and don't move
// their thumb by themselves. The numbers stand one unit lower than the bars, which centres text 8
// high against a bar 10 high.
constexpr DialogControl kFreehandTool[] = {
    {8, 8, 40, 8, -1, kText, kStatic, nullptr, "&Points:"},
    {8, 18, 96, 10, IDC_FREEHAND_POINTS_BAR, kHorzBar | WS_GROUP, kScrollBar, nullptr, ""},
    {108, 19, 14, 8, IDC_FREEHAND_POINTS_TEXT, kText, kStatic, nullptr, ""},
    {8, 34, 40, 8, -1, kText, kStatic, nullptr, "&Corners:"},
    {8, 44, 96, 10, IDC_FREEHAND_CORNERS_BAR, kHorzBar, kScrollBar, nullptr, ""},
    {108, 45, 14, 8, IDC_FREEHAND_CORNERS_TEXT, kText, kStatic, nullptr, ""},
    {130, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {130, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {130, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// The transform dialogs: the numbers and choices on the left, the buttons
// (OK, Cancel, Copy, Help) along the right edge.
constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
// The same bits as kDefPush. The namespaces filedlg and filldlg declare a kDefault of their own,
// which hides this one inside them.
constexpr DWORD kDefault = kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP;

// "Uniform" and "Nonuniform" are one radio group although a field stands between them: no row from
// the first to the second has WS_GROUP. Adding the flag to the uniform percent field, as many
// other tables do for their fields, would split the pair. The next group starts at the line width
// box and the fixed point choices form another.
constexpr DialogControl kScale[] = {
    {8, 8, 80, 10, IDC_SCALE_UNIFORM, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Uniform scaling:"},
    {92, 6, 36, 12, IDC_SCALE_UNIFORM_PERCENT, kField, kEdit, nullptr, ""},
    {130, 8, 10, 8, -1, kText, kStatic, nullptr, "%"},
    {8, 24, 90, 10, IDC_SCALE_NONUNIFORM, kRadio, kButton, nullptr, "N&onuniform scaling:"},
    {20, 40, 44, 8, -1, kText, kStatic, nullptr, "Hori&zontal:"},
    {66, 38, 36, 12, IDC_SCALE_HORIZONTAL, kField, kEdit, nullptr, ""},
    {104, 40, 10, 8, -1, kText, kStatic, nullptr, "%"},
    {20, 56, 44, 8, -1, kText, kStatic, nullptr, "&Vertical:"},
    {66, 54, 36, 12, IDC_SCALE_VERTICAL, kField, kEdit, nullptr, ""},
    {104, 56, 10, 8, -1, kText, kStatic, nullptr, "%"},
    {8, 72, 90, 10, IDC_SCALE_LINE_WIDTH, kCheck | WS_GROUP, kButton, nullptr, "Scale line &width"},
    {6, 86, 134, 50, -1, kGroupBox, kButton, nullptr, "Fixed point:"},
    {12, 98, 90, 10, IDC_SCALE_LOWER_LEFT, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Lower left corner"},
    {12, 110, 90, 10, IDC_SCALE_CENTRE, kRadio, kButton, nullptr, "Ce&nter"},
    {12, 122, 90, 10, IDC_SCALE_LAST_POINT, kRadio, kButton, nullptr, "Last &point"},
    {148, 6, 40, 14, IDOK, kDefault, kButton, nullptr, "OK"},
    {148, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {148, 42, 40, 14, IDC_SCALE_COPY, kPush, kButton, nullptr, "&Copy"},
    {148, 60, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};

// Copy has an id of its own next to IDOK, so the dialog's code can tell the two ways of accepting
// apart. The button column sets the height of the dialog: the last button ends at 60 + 14 = 74,
// and a margin of 8 gives the 82 in kDialogs. In the width, 124 + 40 + 8 makes 172.
constexpr DialogControl kRotate[] = {
    {8, 10, 28, 8, -1, kText, kStatic, nullptr, "An&gle:"},
    {38, 8, 44, 12, IDC_ROTATE_ANGLE, kField | WS_GROUP, kEdit, nullptr, ""},
    {86, 10, 20, 8, -1, kText, kStatic, nullptr, "deg."},
    {6, 26, 110, 50, -1, kGroupBox, kButton, nullptr, "Center of rotation:"},
    {12, 38, 90, 10, IDC_ROTATE_LOWER_LEFT, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Lower left corner"},
    {12, 50, 90, 10, IDC_ROTATE_CENTRE, kRadio, kButton, nullptr, "Ce&nter"},
    {12, 62, 90, 10, IDC_ROTATE_LAST_POINT, kRadio, kButton, nullptr, "Last &point"},
    {124, 6, 40, 14, IDOK, kDefault, kButton, nullptr, "OK"},
    {124, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {124, 42, 40, 14, IDC_ROTATE_COPY, kPush, kButton, nullptr, "&Copy"},
    {124, 60, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};

// Laid out like kRotate but with two choices, so the frame is 12 lower (38 instead of 50), one row
// of radio buttons. The dialog keeps the height of 82 because the four buttons still need it.
constexpr DialogControl kSkew[] = {
    {8, 10, 28, 8, -1, kText, kStatic, nullptr, "An&gle:"},
    {38, 8, 44, 12, IDC_SKEW_ANGLE, kField | WS_GROUP, kEdit, nullptr, ""},
    {86, 10, 20, 8, -1, kText, kStatic, nullptr, "deg."},
    {6, 26, 110, 38, -1, kGroupBox, kButton, nullptr, "Skew:"},
    {12, 38, 90, 10, IDC_SKEW_TOP_EDGE, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Top edge"},
    {12, 50, 90, 10, IDC_SKEW_RIGHT_EDGE, kRadio, kButton, nullptr, "&Right edge"},
    {124, 6, 40, 14, IDOK, kDefault, kButton, nullptr, "OK"},
    {124, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {124, 42, 40, 14, IDC_SKEW_COPY, kPush, kButton, nullptr, "&Copy"},
    {124, 60, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};

// The radio buttons are 100 wide instead of the 90 in kRotate, which makes room for "Center of
// rectangle"; they end at 112, inside the frame that ends at 116. The ids are separate from those
// of kRotate although the rows match one for one.
constexpr DialogControl kMirror[] = {
    {8, 10, 28, 8, -1, kText, kStatic, nullptr, "An&gle:"},
    {38, 8, 44, 12, IDC_MIRROR_ANGLE, kField | WS_GROUP, kEdit, nullptr, ""},
    {86, 10, 20, 8, -1, kText, kStatic, nullptr, "deg."},
    {6, 26, 110, 50, -1, kGroupBox, kButton, nullptr, "Mirror point:"},
    {12, 38, 100, 10, IDC_MIRROR_LOWER_LEFT, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Lower left corner"},
    {12, 50, 100, 10, IDC_MIRROR_CENTRE, kRadio, kButton, nullptr, "Ce&nter of rectangle"},
    {12, 62, 100, 10, IDC_MIRROR_LAST_POINT, kRadio, kButton, nullptr, "Last &point"},
    {124, 6, 40, 14, IDOK, kDefault, kButton, nullptr, "OK"},
    {124, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {124, 42, 40, 14, IDC_MIRROR_COPY, kPush, kButton, nullptr, "&Copy"},
    {124, 60, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};

// The file dialogs' controls keep their own styles.
namespace filedlg {

// The file dialogs: the common dialog's controls (name field and file list
// on the left, directories in the middle, types and drives below) with the
// thumbnail and the program's own buttons on the right.
constexpr DWORD kFileList = kChild | LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | LBS_DISABLENOSCROLL | WS_VSCROLL |
                            WS_BORDER | WS_TABSTOP | WS_GROUP;
// The folders are drawn by the owner, so the dialog gets a WM_DRAWITEM for each row.
// LBS_HASSTRINGS is what makes such a list keep the names; without it an item is only a 32-bit
// value and its text can't be read back. Unlike kFileList there is no LBS_SORT, so the rows stay
// in the order they are added and a folder can stand above its subfolders. LBS_DISABLENOSCROLL
// greys the scroll bar instead of removing it when everything fits.
constexpr DWORD kFolderList = kChild | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_DISABLENOSCROLL |
                              WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP;
// Hides the outer kDropList inside this namespace. The added WS_GROUP makes each box a group of
// its own, so arrow keys can't wander from one to the next.
constexpr DWORD kDropList = kChild | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_BORDER | WS_VSCROLL |
                            WS_TABSTOP | WS_GROUP;
// ES_OEMCONVERT passes typed characters through the OEM character set and back, so the field shows
// a name only with characters that survive the conversion for a DOS file name.
constexpr DWORD kNameField = kChild | ES_AUTOHSCROLL | ES_OEMCONVERT | WS_BORDER | WS_TABSTOP | WS_GROUP;
// A button used as a canvas: BS_OWNERDRAW makes the dialog paint it in answer to WM_DRAWITEM, and
// WS_DISABLED keeps it from taking clicks or the focus while it is still painted.
constexpr DWORD kPreview = kChild | BS_OWNERDRAW | WS_DISABLED;
// Differs from the outer kCheck by WS_GROUP, so each box stands apart from the buttons and lists
// around it.
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
// Has to be declared again, since the constants of this namespace are meant to stand on their own;
// the bits are those of the outer kDefault.
constexpr DWORD kDefault = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;

// The rows that all the file dialogs share; only the label over the type list varies. The ids
// edt1, lst1, lst2, cmb1, cmb2, the stc ones and pshHelp are those the common dialog library looks
// for, so they must not be renumbered. It is a macro because rows can't be spliced into a
// constexpr array in another simple way. The style names are looked up where the macro is used, so
// it belongs inside filedlg, where kDropList and kDefault have their own meaning. The last row has
// no comma: the table adds it.
#define FILE_DIALOG_COMMON(typeLabel)                                                                  \
  {6, 6, 76, 9, stc3, kText, kStatic, nullptr, "File &name:"},                                         \
      {6, 16, 90, 12, edt1, kNameField, kEdit, nullptr, ""},                                           \
      {6, 32, 90, 68, lst1, kFileList, kListBox, nullptr, ""},                                         \
      {102, 6, 92, 9, stc5, kText, kStatic, nullptr, "&Directories:"},                                 \
      {102, 18, 92, 9, stc1, kText | SS_NOPREFIX, kStatic, nullptr, ""},                               \
      {102, 32, 92, 68, lst2, kFolderList, kListBox, nullptr, ""},                                     \
      {6, 104, 90, 9, stc2, kText, kStatic, nullptr, typeLabel},                                       \
      {6, 114, 90, 60, cmb1, kDropList, kComboBox, nullptr, ""},                                       \
      {102, 104, 92, 9, stc4, kText, kStatic, nullptr, "Dri&ves:"},                                    \
      {102, 114, 92, 60, cmb2, kDropList, kComboBox, nullptr, ""},                                     \
      {200, 6, 50, 14, IDOK, kDefault, kButton, nullptr, "OK"},                                        \
      {200, 24, 50, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},                                  \
      {200, 42, 50, 14, pshHelp, kPush, kButton, nullptr, "&Help"}

// Used for three resources, so "New" and "Palette" receive the preview and the "Open a copy" box
// as well. The two extra rows stand below Help, which ends at 56: the preview takes 62 to 112 and
// the box follows at 116.
constexpr DialogControl kFileOpen[] = {
    FILE_DIALOG_COMMON("File &type:"),
    {200, 62, 50, 50, IDC_FILEDLG_PREVIEW, kPreview, kButton, nullptr, ""},
    {200, 116, 60, 10, IDC_FILEDLG_OPEN_COPY, kCheck, kButton, nullptr, "Open a &copy"},
};
// Nothing beyond the shared rows, so the right side below Help stays empty.
constexpr DialogControl kFileSaveAs[] = {
    FILE_DIALOG_COMMON("Save file as &type:"),
};
// Options is created disabled and has to be enabled by the dialog's code when there is something
// to set. The extra check box stands below the shared rows, from 134 to 144, which is why this
// dialog is 148 high in kDialogs and not 134 like "Save As".
constexpr DialogControl kFileExport[] = {
    FILE_DIALOG_COMMON("Save file as &type:"),
    {200, 62, 50, 14, IDC_FILEDLG_OPTIONS, kPush | WS_DISABLED, kButton, nullptr, "&Options..."},
    {6, 134, 120, 10, IDC_FILEDLG_SELECTED_ONLY, kCheck, kButton, nullptr, "&Selected objects only"},
};
// The resolution field spells out its style and leaves out ES_AUTOHSCROLL, so it accepts only as
// many characters as fit in its width of 30 units. The rows on the right end at 88 and need no
// taller dialog.
constexpr DialogControl kPrintToFile[] = {
    FILE_DIALOG_COMMON("Save file as &type:"),
    {200, 66, 50, 9, IDC_PRINTFILE_RESOLUTION_LABEL, kText, kStatic, nullptr, "&Resolution:"},
    {200, 76, 30, 12, IDC_PRINTFILE_RESOLUTION, kChild | WS_BORDER | WS_TABSTOP | ES_LEFT, kEdit, nullptr, ""},
    {232, 78, 18, 9, IDC_PRINTFILE_DPI, kText, kStatic, nullptr, "dpi"},
};
// The colour-set file dialogs: Open shows the highlighted set's title,
// Save As takes the title to give the set.
constexpr DialogControl kOpenColorSet[] = {
    FILE_DIALOG_COMMON("List files of &type:"),
    {6, 134, 50, 9, -1, kText, kStatic, nullptr, "Description:"},
    {58, 134, 140, 9, IDC_COLORSET_DESCRIPTION_TEXT, kText | SS_NOPREFIX, kStatic, nullptr, ""},
};
// The counterpart of kOpenColorSet: the description is an edit field here and a static text there,
// with different ids. The field starts two units above its label, which lines up the text of both.
// The extra row takes the dialog to a height of 150.
constexpr DialogControl kSaveColorSet[] = {
    FILE_DIALOG_COMMON("Save file as &type:"),
    {6, 134, 50, 9, -1, kText, kStatic, nullptr, "De&scription:"},
    {58, 132, 140, 12, IDC_COLORSET_DESCRIPTION, kChild | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, kEdit,
     nullptr, ""},
};
#undef FILE_DIALOG_COMMON

}  // namespace filedlg

// The print dialogs.
constexpr DialogControl kPageSetup[] = {
    {6, 4, 88, 100, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Page size"},
    {12, 16, 60, 10, IDC_PAGE_LETTER, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Letter"},
    {12, 28, 60, 10, IDC_PAGE_LETTER + 1, kRadio, kButton, nullptr, "Le&gal"},
    {12, 40, 60, 10, IDC_PAGE_LETTER + 2, kRadio, kButton, nullptr, "A&3"},
    {12, 52, 60, 10, IDC_PAGE_LETTER + 3, kRadio, kButton, nullptr, "A&4"},
    {12, 64, 60, 10, IDC_PAGE_LETTER + 4, kRadio, kButton, nullptr, "A&5"},
    {12, 76, 60, 10, IDC_PAGE_LETTER + 5, kRadio, kButton, nullptr, "&B5"},
    {12, 88, 60, 10, IDC_PAGE_CUSTOM, kRadio, kButton, nullptr, "C&ustom:"},
    {6, 108, 36, 12, IDC_PAGE_WIDTH, kField | WS_GROUP, kEdit, nullptr, ""},
    {44, 110, 8, 8, -1, kText, kStatic, nullptr, "x"},
    {52, 108, 36, 12, IDC_PAGE_HEIGHT, kField, kEdit, nullptr, ""},
    {90, 110, 16, 8, IDC_PAGE_SIZE_UNIT, kText, kStatic, nullptr, "in."},
    {6, 124, 100, 14, IDC_PAGE_SAVE_DEFAULT, kPush, kButton, nullptr, "&Save as default page size"},
    {100, 4, 96, 70, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Margins"},
    {106, 18, 30, 8, 123, kText, kStatic, nullptr, "&Top:"},
    {138, 16, 36, 12, IDC_PAGE_TOP, kField | WS_GROUP, kEdit, nullptr, ""},
    {176, 18, 16, 8, IDC_PAGE_TOP_UNIT, kText, kStatic, nullptr, "in."},
    {106, 32, 30, 8, 124, kText, kStatic, nullptr, "Botto&m:"},
    {138, 30, 36, 12, IDC_PAGE_BOTTOM, kField, kEdit, nullptr, ""},
    {176, 32, 16, 8, IDC_PAGE_TOP_UNIT + 1, kText, kStatic, nullptr, "in."},
    {106, 46, 30, 8, 125, kText, kStatic, nullptr, "L&eft:"},
    {138, 44, 36, 12, IDC_PAGE_LEFT, kField, kEdit, nullptr, ""},
    {176, 46, 16, 8, IDC_PAGE_TOP_UNIT + 2, kText, kStatic, nullptr, "in."},
    {106, 60, 30, 8, 126, kText, kStatic, nullptr, "&Right:"},
    {138, 58, 36, 12, IDC_PAGE_RIGHT, kField, kEdit, nullptr, ""},
    {176, 60, 16, 8, IDC_PAGE_TOP_UNIT + 3, kText, kStatic, nullptr, "in."},
    {100, 78, 96, 36, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Orientation"},
    {106, 90, 80, 10, IDC_PAGE_PORTRAIT, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Portrait"},
    {106, 102, 80, 10, IDC_PAGE_LANDSCAPE, kRadio, kButton, nullptr, "La&ndscape"},
    {110, 118, 100, 10, IDC_PAGE_SLIDE_BORDER, kCheck | WS_GROUP, kButton, nullptr, "Show sl&ide border"},
    {110, 130, 100, 10, IDC_PAGE_CROP_MARKS, kCheck, kButton, nullptr, "&Crop marks"},
    {110, 142, 100, 10, IDC_PAGE_REGISTRATION, kCheck, kButton, nullptr, "Registration mar&ks"},
    {110, 154, 100, 10, IDC_PAGE_COLOUR_BARS, kCheck, kButton, nullptr, "Color/gradient b&ars"},
    {204, 6, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {204, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {204, 42, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};
// The third, grey state can stand for a selection whose plates differ. In the automatic kind a
// click steps through all three states, so the user can also return to grey; the dialog must read
// that as a state of its own and not as checked.
constexpr DWORD kThreeState = kChild | BS_AUTO3STATE | WS_TABSTOP;
// Two pairs of rows share a spot. The "Options" frame exists as 62 high, which reaches below the
// fourth check box, and as 24 high, which closes below the first (34 + 24 = 58). "Less" and "More"
// have the same rectangle. The template makes all of them visible, so the code that switches the
// layout has to hide one of each pair. The plate list allows an extended selection, which is what
// gives the three-state boxes beside it their use. The dot function list starts disabled.
constexpr DialogControl kPrint[] = {
    {6, 6, 30, 8, -1, kText, kStatic, nullptr, "Printer:"},
    {38, 6, 150, 8, IDC_PRINT_PRINTER, kText, kStatic, nullptr, ""},
    {6, 20, 40, 8, -1, kText, kStatic, nullptr, "&Copies:"},
    {50, 18, 30, 12, IDC_PRINT_COPIES, kField | WS_GROUP, kEdit, nullptr, ""},
    {90, 20, 30, 8, -1, kText, kStatic, nullptr, "&Scale:"},
    {122, 18, 36, 12, IDC_PRINT_SCALE, kField, kEdit, nullptr, ""},
    {160, 20, 10, 8, -1, kText, kStatic, nullptr, "%"},
    {6, 34, 180, 62, IDC_PRINT_OPTIONS, kChild | BS_GROUPBOX, kButton, nullptr, "Options"},
    {6, 34, 180, 24, IDC_PRINT_OPTIONS_SHORT, kChild | BS_GROUPBOX, kButton, nullptr, "Options"},
    {12, 46, 160, 10, IDC_PRINT_SELECTED_ONLY, kCheck | WS_GROUP, kButton, nullptr, "Selected &objects only"},
    {12, 58, 160, 10, IDC_PRINT_NEGATIVE, kCheck, kButton, nullptr, "Print &negative image"},
    {12, 70, 160, 10, IDC_PRINT_MIRROR, kCheck, kButton, nullptr, "Print m&irror image"},
    {12, 82, 160, 10, IDC_PRINT_TO_FILE, kCheck, kButton, nullptr, "Print to &file"},
    {6, 100, 180, 10, IDC_PRINT_SEPARATIONS, kCheck | WS_GROUP, kButton, nullptr, "Color se&parations"},
    {6, 112, 60, 8, IDC_PRINT_PLATES_LABEL, kText, kStatic, nullptr, "Plates:"},
    {6, 122, 90, 64, IDC_PRINT_PLATES,
     kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_EXTENDEDSEL, kListBox, nullptr, ""},
    {100, 122, 86, 10, IDC_PRINT_PLATE_PRINT, kThreeState, kButton, nullptr, "Print plate"},
    {100, 134, 86, 10, IDC_PRINT_PLATE_ACTIVE, kThreeState, kButton, nullptr, "Spot color plate"},
    {100, 148, 86, 8, IDC_PRINT_PLATE_NAME, kText, kStatic, nullptr, ""},
    {100, 158, 40, 8, -1, kText, kStatic, nullptr, "Angle:"},
    {142, 158, 40, 8, IDC_PRINT_SCREEN_ANGLE, kText, kStatic, nullptr, ""},
    {100, 168, 40, 8, -1, kText, kStatic, nullptr, "Frequency:"},
    {142, 168, 40, 8, IDC_PRINT_SCREEN_FREQUENCY, kText, kStatic, nullptr, ""},
    {100, 180, 86, 60, IDC_PRINT_DOT_FUNCTION, kChild | CBS_DROPDOWNLIST | WS_DISABLED, kComboBox, nullptr, ""},
    {6, 190, 60, 40, IDC_PRINT_TRANSFER_CURVE, kChild | BS_OWNERDRAW, kButton, nullptr, ""},
    {70, 212, 60, 14, IDC_PRINT_CALIBRATE, kPush, kButton, nullptr, "C&alibrate..."},
    {194, 6, 50, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {194, 24, 50, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {194, 42, 50, 14, IDC_PRINT_SETUP, kPush, kButton, nullptr, "P&rint setup..."},
    {194, 60, 50, 14, IDC_PRINT_PAGE_SETUP, kPush, kButton, nullptr, "Pa&ge setup..."},
    {194, 78, 50, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
    {194, 96, 50, 14, IDC_PRINT_LESS, kPush, kButton, nullptr, "L&ess <<"},
    {194, 96, 50, 14, IDC_PRINT_MORE, kPush, kButton, nullptr, "Mor&e >>"},
};
// The nine tone fields have consecutive ids, and row i, counted from 0, stands at y = 4 + 14 * i
// and means (i + 1) * 10 percent. For IDC_CALIBRATE_FIRST + 4 that gives y = 60 and the 50% label.
// The order must be kept, as an id is turned into a tone by its distance from the first. The curve
// is an owner-drawn button, painted by the dialog.
constexpr DialogControl kCalibration[] = {
    {6, 6, 24, 8, -1, kText, kStatic, nullptr, "10%"},
    {32, 4, 24, 12, IDC_CALIBRATE_FIRST, kField | WS_GROUP, kEdit, nullptr, ""},
    {6, 20, 24, 8, -1, kText, kStatic, nullptr, "20%"},
    {32, 18, 24, 12, IDC_CALIBRATE_FIRST + 1, kField, kEdit, nullptr, ""},
    {6, 34, 24, 8, -1, kText, kStatic, nullptr, "30%"},
    {32, 32, 24, 12, IDC_CALIBRATE_FIRST + 2, kField, kEdit, nullptr, ""},
    {6, 48, 24, 8, -1, kText, kStatic, nullptr, "40%"},
    {32, 46, 24, 12, IDC_CALIBRATE_FIRST + 3, kField, kEdit, nullptr, ""},
    {6, 62, 24, 8, -1, kText, kStatic, nullptr, "50%"},
    {32, 60, 24, 12, IDC_CALIBRATE_FIRST + 4, kField, kEdit, nullptr, ""},
    {6, 76, 24, 8, -1, kText, kStatic, nullptr, "60%"},
    {32, 74, 24, 12, IDC_CALIBRATE_FIRST + 5, kField, kEdit, nullptr, ""},
    {6, 90, 24, 8, -1, kText, kStatic, nullptr, "70%"},
    {32, 88, 24, 12, IDC_CALIBRATE_FIRST + 6, kField, kEdit, nullptr, ""},
    {6, 104, 24, 8, -1, kText, kStatic, nullptr, "80%"},
    {32, 102, 24, 12, IDC_CALIBRATE_FIRST + 7, kField, kEdit, nullptr, ""},
    {6, 118, 24, 8, -1, kText, kStatic, nullptr, "90%"},
    {32, 116, 24, 12, IDC_CALIBRATE_FIRST + 8, kField, kEdit, nullptr, ""},
    {6, 134, 40, 8, -1, kText, kStatic, nullptr, "&Dot gain:"},
    {48, 132, 24, 12, IDC_CALIBRATE_DOT_GAIN, kField, kEdit, nullptr, ""},
    {74, 134, 10, 8, -1, kText, kStatic, nullptr, "%"},
    {64, 4, 100, 100, IDC_CALIBRATE_CURVE, kChild | BS_OWNERDRAW, kButton, nullptr, ""},
    {172, 6, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {172, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {172, 42, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};
// The printer list isn't sorted and reports double clicks through LBS_NOTIFY. The line above it is
// empty in the template and filled at run time. Setup has its own id, so pressing it doesn't end
// the dialog by itself.
constexpr DialogControl kPrintSetup[] = {
    {6, 6, 180, 8, IDC_SETUP_ACTIVE, kText, kStatic, nullptr, ""},
    {6, 18, 180, 70, IDC_SETUP_PRINTERS, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, kListBox,
     nullptr, ""},
    {194, 6, 44, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {194, 24, 44, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {194, 42, 44, 14, IDC_SETUP_DRIVER, kPush, kButton, nullptr, "&Setup..."},
    {194, 60, 44, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};
// The only button is both the default and IDCANCEL, so Enter, Esc and a click all arrive as the
// same command. It is centred: 56 + 40 + 56 = 152, the width of the dialog. The text above it is
// filled in at run time and has room for four lines.
constexpr DialogControl kPrintCancel[] = {
    {6, 6, 140, 32, IDC_PRINT_CANCEL_TEXT, kChild | SS_CENTER, kStatic, nullptr, ""},
    {56, 42, 40, 14, IDCANCEL, kDefPush, kButton, nullptr, "Cancel"},
};
// "Line Width": the width in points with its spin, the buttons beside.
constexpr DialogControl kLineWidth[] = {
    {8, 10, 36, 8, -1, kText, kStatic, nullptr, "&Width:"},
    {46, 8, 36, 12, IDC_LINE_WIDTH_VALUE, kField | WS_GROUP, kEdit, nullptr, ""},
    {82, 7, 8, 14, IDC_LINE_WIDTH_SPIN, kSpin, 0, MUSCROLL_CLASS, ""},
    {92, 10, 12, 8, -1, kText, kStatic, nullptr, "pt"},
    {112, 6, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {112, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {112, 42, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};
// "Quick Vexo": the list of effects on the left, the preview frame and the
// buttons on the right.
constexpr DialogControl kQuickEffects[] = {
    {6, 4, 100, 8, -1, kText, kStatic, nullptr, "&Effect:"},
    {6, 14, 100, 100, IDC_QUICK_LIST,
     kChild | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOTIFY | LBS_DISABLENOSCROLL, kListBox, nullptr, ""},
    {112, 14, 82, 62, IDC_QUICK_PREVIEW, kChild | SS_BLACKFRAME, kStatic, nullptr, ""},
    {112, 82, 40, 14, IDC_QUICK_APPLY, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr,
     "Appl&y"},
    {154, 82, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Close"},
    {112, 100, 40, 14, IDC_QUICK_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};
// "Blend Two Paths": the step count and the colour pace in the "Steps"
// group, the two boxes below it, the buttons along the right edge.
constexpr DialogControl kBlend[] = {
    {6, 4, 136, 62, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Steps"},
    {12, 18, 80, 8, -1, kText, kStatic, nullptr, "&Number:"},
    {96, 16, 36, 12, IDC_BLEND_STEPS, kField | WS_GROUP, kEdit, nullptr, ""},
    {12, 34, 80, 8, -1, kText, kStatic, nullptr, "&Start color blend:"},
    {96, 32, 36, 12, IDC_BLEND_START, kField | WS_GROUP, kEdit, nullptr, ""},
    {12, 50, 80, 8, -1, kText, kStatic, nullptr, "&End color blend:"},
    {96, 48, 36, 12, IDC_BLEND_END, kField | WS_GROUP, kEdit, nullptr, ""},
    {8, 72, 130, 10, IDC_BLEND_LINE, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kButton, nullptr,
     "Also blend &line"},
    {8, 86, 130, 10, IDC_BLEND_BY_HUE, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, kButton, nullptr, "Blend b&y hue"},
    {150, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {150, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {150, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};
// "Bitmap Options": the format on the left, the resolution and the TIFF
// compression beside it, the buttons along the right edge.
constexpr DialogControl kBitmapOptions[] = {
    {6, 4, 84, 100, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Format"},
    {12, 16, 74, 10, IDC_BITOPT_MONOCHROME, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Monochrome"},
    {12, 28, 74, 10, IDC_BITOPT_GREYS16, kRadio, kButton, nullptr, "16 &gray"},
    {12, 40, 74, 10, IDC_BITOPT_COLOURS16, kRadio, kButton, nullptr, "16 &color"},
    {12, 52, 74, 10, IDC_BITOPT_GREYS256, kRadio, kButton, nullptr, "256 g&ray"},
    {12, 64, 74, 10, IDC_BITOPT_COLOURS256, kRadio, kButton, nullptr, "256 c&olor"},
    {12, 76, 74, 10, IDC_BITOPT_TRUE_COLOUR, kRadio, kButton, nullptr, "&24-bit color"},
    {20, 88, 66, 10, IDC_BITOPT_ANTI_ALIASED, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kButton, nullptr,
     "&Anti-aliased"},
    {96, 4, 84, 62, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Resolution"},
    {102, 16, 74, 10, IDC_BITOPT_DPI75, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&75 DPI"},
    {102, 28, 74, 10, IDC_BITOPT_DPI150, kRadio, kButton, nullptr, "&150 DPI"},
    {102, 40, 74, 10, IDC_BITOPT_DPI300, kRadio, kButton, nullptr, "&300 DPI"},
    {102, 52, 12, 10, IDC_BITOPT_DPI_CUSTOM, kRadio, kButton, nullptr, ""},
    {116, 51, 36, 12, IDC_BITOPT_DPI_FIELD, kField | WS_GROUP, kEdit, nullptr, ""},
    {156, 53, 20, 8, -1, kText, kStatic, nullptr, "DPI"},
    {96, 68, 84, 62, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Compression"},
    {102, 80, 74, 10, IDC_BITOPT_NO_COMPRESSION, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&None"},
    {102, 92, 74, 10, IDC_BITOPT_LZW, kRadio, kButton, nullptr, "&LZW"},
    {102, 104, 74, 10, IDC_BITOPT_PACKBITS, kRadio, kButton, nullptr, "&Packed bits"},
    {102, 116, 74, 10, IDC_BITOPT_MOTOROLA, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kButton, nullptr,
     "Mo&torola"},
    {190, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {190, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {190, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};
// "Encapsulated PostScript": the preview kind.
constexpr DialogControl kEpsOptions[] = {
    {6, 4, 100, 50, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Preview"},
    {12, 16, 90, 10, IDC_EPSOPT_NONE, kAutoRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&None"},
    {12, 28, 90, 10, IDC_EPSOPT_METAFILE, kAutoRadio, kButton, nullptr, "&Windows Metafile"},
    {12, 40, 90, 10, IDC_EPSOPT_TIFF, kAutoRadio, kButton, nullptr, "&TIFF Bitmap"},
    {116, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {116, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {116, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// "sparse" and "dense" mark the two ends of the bar, as do "fewer" and "more". The right-hand word
// ends flush with the bar because it is right-aligned and 80 + 24 = 104 = 8 + 96. The range of the
// bars isn't part of the template and must be set when the dialog starts. The sentence at the
// bottom is split by hand over two rows, so a new wording has to be divided again. The labels have
// plain numbers as ids, unlike the -1 of most tables.
constexpr DialogControl kAutotraceTool[] = {
    {8, 8, 40, 8, 120, kText, kStatic, nullptr, "&Points:"},
    {8, 18, 96, 10, IDC_AUTOTRACE_POINTS_BAR, kHorzBar | WS_GROUP, kScrollBar, nullptr, ""},
    {108, 19, 14, 8, IDC_AUTOTRACE_POINTS_TEXT, kText, kStatic, nullptr, ""},
    {8, 29, 40, 8, 124, kText, kStatic, nullptr, "sparse"},
    {80, 29, 24, 8, 125, kChild | SS_RIGHT, kStatic, nullptr, "dense"},
    {8, 40, 40, 8, 121, kText, kStatic, nullptr, "&Corners:"},
    {8, 50, 96, 10, IDC_AUTOTRACE_CORNERS_BAR, kHorzBar, kScrollBar, nullptr, ""},
    {108, 51, 14, 8, IDC_AUTOTRACE_CORNERS_TEXT, kText, kStatic, nullptr, ""},
    {8, 61, 40, 8, 126, kText, kStatic, nullptr, "fewer"},
    {80, 61, 24, 8, 127, kChild | SS_RIGHT, kStatic, nullptr, "more"},
    {8, 75, 30, 8, 122, kText, kStatic, nullptr, "&Filter:"},
    {40, 73, 30, 12, IDC_AUTOTRACE_FILTER, kChild | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, kEdit, nullptr,
     ""},
    {74, 75, 30, 8, 128, kText, kStatic, nullptr, "pixels"},
    {8, 88, 120, 8, 129, kText, kStatic, nullptr, "Ignore any object made"},
    {8, 97, 120, 8, 130, kText, kStatic, nullptr, "of fewer pixels."},
    {130, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {130, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {130, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};
// The status of an import or export through a library: two text lines, the
// progress frame, the filter's messages and Cancel.
constexpr DialogControl kFilterStatus[] = {
    {6, 6, 200, 8, 61740, kText, kStatic, nullptr, ""},
    {6, 14, 200, 8, 61741, kText, kStatic, nullptr, ""},
    {6, 33, 28, 8, 105, kText, kStatic, nullptr, "Status:"},
    {35, 32, 159, 12, 61746, kChild | SS_BLACKFRAME, kStatic, nullptr, ""},
    {6, 50, 188, 33, 61744, kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, kListBox, nullptr, ""},
    {82, 86, 36, 12, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
};
// The three copy dialogs: the numbers on the left, the buttons along the
// right edge.
#define COPY_BUTTONS(x)                                                                                   \
  {x, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},        \
      {x, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},        \
      {x, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"}
// "Linear Copy": the count, how the step is typed, the step.
constexpr DialogControl kLinearCopy[] = {
    {8, 8, 60, 8, -1, kText, kStatic, nullptr, "&Total number:"},
    {72, 6, 40, 12, IDC_COPY_COUNT, kField | WS_GROUP, kEdit, nullptr, ""},
    {6, 24, 128, 66, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Spacing"},
    {12, 36, 50, 10, IDC_COPY_RELATIVE, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr,
     "&Relative"},
    {70, 36, 50, 10, IDC_COPY_POLAR, kRadio, kButton, nullptr, "&Polar"},
    {12, 54, 44, 8, IDC_COPY_LABEL_X, kText, kStatic, nullptr, "Hori&zontal:"},
    {58, 52, 44, 12, IDC_COPY_X, kField | WS_GROUP, kEdit, nullptr, ""},
    {106, 54, 24, 8, IDC_COPY_UNIT_X, kText, kStatic, nullptr, ""},
    {12, 72, 44, 8, IDC_COPY_LABEL_Y, kText, kStatic, nullptr, "&Vertical:"},
    {58, 70, 44, 12, IDC_COPY_Y, kField | WS_GROUP, kEdit, nullptr, ""},
    {106, 72, 24, 8, IDC_COPY_UNIT_Y, kText, kStatic, nullptr, ""},
    COPY_BUTTONS(142),
};
// "Rectangular Copy": rows and columns, each with its spacing.
constexpr DialogControl kRectangularCopy[] = {
    {8, 8, 40, 8, -1, kText, kStatic, nullptr, "&Rows:"},
    {50, 6, 36, 12, IDC_COPY_ROWS, kField | WS_GROUP, kEdit, nullptr, ""},
    {8, 26, 40, 8, -1, kText, kStatic, nullptr, "&Spacing:"},
    {50, 24, 44, 12, IDC_COPY_ROW_SPACING, kField | WS_GROUP, kEdit, nullptr, ""},
    {98, 26, 24, 8, IDC_COPY_UNIT_ROWS, kText, kStatic, nullptr, ""},
    {8, 48, 40, 8, -1, kText, kStatic, nullptr, "&Columns:"},
    {50, 46, 36, 12, IDC_COPY_COLUMNS, kField | WS_GROUP, kEdit, nullptr, ""},
    {8, 66, 40, 8, -1, kText, kStatic, nullptr, "S&pacing:"},
    {50, 64, 44, 12, IDC_COPY_COLUMN_SPACING, kField | WS_GROUP, kEdit, nullptr, ""},
    {98, 66, 24, 8, IDC_COPY_UNIT_COLUMNS, kText, kStatic, nullptr, ""},
    COPY_BUTTONS(132),
};
// "Circular Copy": the count and the centre.
constexpr DialogControl kCircularCopy[] = {
    {8, 8, 60, 8, -1, kText, kStatic, nullptr, "&Total number:"},
    {72, 6, 40, 12, IDC_COPY_COUNT, kField | WS_GROUP, kEdit, nullptr, ""},
    {6, 24, 128, 78, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Center"},
    {12, 36, 100, 10, IDC_COPY_AT_LAST_POINT, kRadio | WS_GROUP | WS_TABSTOP, kButton,
     nullptr, "At last &point"},
    {12, 48, 100, 10, IDC_COPY_AT, kRadio, kButton, nullptr, "&At:"},
    {12, 66, 44, 8, IDC_COPY_LABEL_X, kText, kStatic, nullptr, "Hori&zontal:"},
    {58, 64, 44, 12, IDC_COPY_X, kField | WS_GROUP, kEdit, nullptr, ""},
    {106, 66, 24, 8, IDC_COPY_UNIT_X, kText, kStatic, nullptr, ""},
    {12, 84, 44, 8, IDC_COPY_LABEL_Y, kText, kStatic, nullptr, "&Vertical:"},
    {58, 82, 44, 12, IDC_COPY_Y, kField | WS_GROUP, kEdit, nullptr, ""},
    {106, 84, 24, 8, IDC_COPY_UNIT_Y, kText, kStatic, nullptr, ""},
    COPY_BUTTONS(142),
};
#undef COPY_BUTTONS
// "Bitmap Attributes": whether the selected bitmaps show in outline
// windows; the box's third state stands for a selection that differs.
constexpr DialogControl kBitmapAttributes[] = {
    {8, 10, 120, 10, IDC_BITMAP_IN_OUTLINE, kChild | BS_3STATE | WS_TABSTOP | WS_GROUP, kButton, nullptr,
     "Display in &Outline window"},
    {140, 6, 40, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {140, 24, 40, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {140, 42, 40, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// The gradient, radial and textured fill dialogs and the Textured Line
// dialog: the colours on the left, the preview or sample beside them, the
// buttons along the right edge ("Mor&e >>" last: the compact layout ends
// below it), the blend steps or parameter rows below for the full layout.
namespace filldlg {

// Hides the outer kRadio: here each radio button is a tab stop, not only the first of its group,
// so rows of this namespace add nothing but WS_GROUP.
constexpr DWORD kRadio = kChild | BS_RADIOBUTTON | WS_TABSTOP;
// A colour sample or picture painted by the dialog through WM_DRAWITEM. The message carries the
// control id, which is how the painter knows which of the SB_ samples to draw. Without WS_TABSTOP
// it is passed over by the Tab key.
constexpr DWORD kSwatch = kChild | BS_OWNERDRAW;
// The same bits as the outer constant. A frame is only drawn round its rows and doesn't own them:
// grouping for the keyboard comes from WS_GROUP.
constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
// Belongs to OK in FILL_BUTTONS. Its WS_GROUP ends the radio group or fields listed before the
// buttons.
constexpr DWORD kDefault = kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP;
// The same bits as the outer kField, without WS_GROUP, so a row that is to start a new group must
// add the flag itself.
constexpr DWORD kField = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
// Automatic, so Windows flips the mark on a click and the dialog only has to read it.
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
// With CBS_DROPDOWN the box has an edit field, so a value missing from the list can be typed. The
// dialog must therefore read the text and be ready for input that isn't a number.
constexpr DWORD kAngleList = kChild | CBS_DROPDOWN | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
// The closed kind, for a fixed set of names: what is chosen can be read as an index. This is the
// difference from kAngleList, although both are used under the same id IDC_FILL_CHOICE.
constexpr DWORD kDropList = kChild | CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
// For windows of the class in kFrameClass. Only general window bits are set here, since the BS_
// and SS_ bits mean nothing to a class that isn't a button or a static.
constexpr DWORD kPreview = kChild | WS_BORDER;
// One parameter slider. WS_TABSTOP lets it be reached and moved from the keyboard. Range and
// position aren't in the template and have to be set at run time.
constexpr DWORD kBar = kChild | SBS_HORZ | WS_TABSTOP;
// This class isn't predefined, so rows that use it give 0 as the class byte. It has to be
// registered before one of these dialogs is opened; an unknown class makes the creation of the
// dialog fail.
constexpr const char* kFrameClass = "MSGFRAME";

// The two colour groups, the second 42 units below the first: 4 and 46 for the frames, 14 and 56
// for the swatches. The first button of each pair has WS_GROUP, so choosing an end colour leaves
// the start colour's choice alone. The shortcut letters differ between the groups (M and N, then x
// and a), since they share one dialog.
#define FILL_COLOURS                                                                                  \
  {6, 4, 108, 38, -1, kGroupBox, kButton, nullptr, "Start color"},                                     \
      {12, 15, 44, 10, IDC_FILL_START_MIX, kRadio | WS_GROUP, kButton, nullptr, "&Mix..."},            \
      {12, 27, 44, 10, IDC_FILL_START_NAMED, kRadio, kButton, nullptr, "&Named..."},                   \
      {62, 14, 46, 22, SB_START_SWATCH, kSwatch, kButton, nullptr, ""},                                \
      {6, 46, 108, 38, -1, kGroupBox, kButton, nullptr, "End color"},                                  \
      {12, 57, 44, 10, IDC_FILL_END_MIX, kRadio | WS_GROUP, kButton, nullptr, "Mi&x..."},              \
      {12, 69, 44, 10, IDC_FILL_END_NAMED, kRadio, kButton, nullptr, "N&amed..."},                     \
      {62, 56, 46, 22, SB_END_SWATCH, kSwatch, kButton, nullptr, ""}
// The button column of the fill dialogs. "More" comes last and ends at 90 + 14 = 104; the rows for
// the full layout start at 112 or close to it. A row that should stay visible in the compact
// layout must therefore lie above that line. The push buttons use the outer kPush, which this
// namespace doesn't redefine.
#define FILL_BUTTONS                                                                                  \
  {200, 6, 44, 14, IDOK, kDefault, kButton, nullptr, "OK"},                                            \
      {200, 24, 44, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},                                  \
      {200, 42, 44, 14, IDC_FILL_APPLY, kPush, kButton, nullptr, "Appl&y"},                            \
      {200, 60, 44, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},                            \
      {200, 90, 44, 14, IDC_FILL_MORE, kPush, kButton, nullptr, "Mor&e >>"}
// The lower part of the gradient and radial dialogs. It starts at 112, below the line where the
// compact layout ends. The labels have ids of their own rather than -1, so the dialog's code can
// reach each one together with its field. The rows are 14 units apart, and the frame ends at 112 +
// 56 = 168.
#define FILL_BLEND_STEPS                                                                              \
  {6, 112, 238, 56, IDC_FILL_BLEND_GROUP, kGroupBox, kButton, nullptr, "Blend steps"},                 \
      {12, 124, 56, 10, IDC_FILL_SMOOTH, kRadio | WS_GROUP, kButton, nullptr, "Sm&ooth"},              \
      {12, 138, 56, 10, IDC_FILL_STEPPED, kRadio, kButton, nullptr, "&Stepped"},                       \
      {12, 152, 60, 10, IDC_FILL_BLEND_HUE, kCheck | WS_GROUP, kButton, nullptr, "Blend by h&ue"},     \
      {80, 125, 76, 8, IDC_FILL_STEPS_LABEL, kText, kStatic, nullptr, "Num&ber:"},                     \
      {160, 123, 36, 12, IDC_FILL_STEPS, kField, kEdit, nullptr, ""},                                  \
      {80, 139, 76, 8, IDC_FILL_START_BLEND_LABEL, kText, kStatic, nullptr, "Start &color blend:"},    \
      {160, 137, 36, 12, IDC_FILL_START_BLEND, kField, kEdit, nullptr, ""},                            \
      {80, 153, 76, 8, IDC_FILL_END_BLEND_LABEL, kText, kStatic, nullptr, "En&d color blend:"},        \
      {160, 151, 36, 12, IDC_FILL_END_BLEND, kField, kEdit, nullptr, ""}
// One parameter row of label, bar and value. Its three ids are a base plus i, so the code can get
// from a bar that moved to its label and value by the same index. The arguments are put in without
// parentheses, which is fine for sums only: with y given as 126 + 14 the bar stands at 140 and the
// texts at 126 + 14 + 1 = 141. The extra unit centres the text against the higher bar.
#define FILL_PARAM_ROW(i, y)                                                                          \
  {6, y + 1, 60, 8, IDC_FILL_PARAM_LABEL + i, kText, kStatic, nullptr, ""},                            \
      {70, y, 124, 10, IDC_FILL_PARAM_BAR + i, kBar, kScrollBar, nullptr, ""},                         \
      {200, y + 1, 40, 8, IDC_FILL_PARAM_VALUE + i, kText, kStatic, nullptr, ""}
// Eight rows, numbered 0 to 7 and 14 units apart, so row i stands at top + 14 * i and the last at
// top + 98. Each of the three id bases needs eight free numbers in a row. The label texts are
// empty and filled at run time to suit the chosen style.
#define FILL_PARAM_ROWS(top)                                                                          \
  FILL_PARAM_ROW(0, top), FILL_PARAM_ROW(1, top + 14), FILL_PARAM_ROW(2, top + 28),                    \
      FILL_PARAM_ROW(3, top + 42), FILL_PARAM_ROW(4, top + 56), FILL_PARAM_ROW(5, top + 70),           \
      FILL_PARAM_ROW(6, top + 84), FILL_PARAM_ROW(7, top + 98)

// The sample buttons' ids (as the owner-drawn painter knows them).
enum : int {
  // FILL_COLOURS names this constant before it is declared. That works because a macro is only
  // expanded in the tables further down, so the enum has to stay above them.
  SB_START_SWATCH = 148,
  // Kept apart from the start swatch so that the painter can tell by the id alone which end of the
  // blend it fills.
  SB_END_SWATCH = 149,
  // Used for a window of the frame class, not for a button, so the gradient preview isn't painted
  // through WM_DRAWITEM like the swatches.
  SB_GRADIENT_PREVIEW = 140,
  // The radial counterpart, also a window of the frame class.
  SB_RADIAL_PREVIEW = 141,
  // Unlike the two previews above, the texture sample is an owner-drawn button.
  SB_TEXTURE = 143,
  // The same number as the first button of kStartup. That does no harm, as ids need to be distinct
  // only within one dialog.
  SB_TEXTURED_LINE = 600,
  // Takes the place of the start swatch in "Textured Line", which has a single colour.
  SB_LINE_SWATCH = 601,
};

// The choice box holds the angle and accepts typed text. Its height of 80 is that of the open
// list, so it may reach over the rows below when it drops. The full height of 174 in kDialogs is
// the end of the blend group at 168 plus a margin of 6.
constexpr DialogControl kGradientFill[] = {
    FILL_COLOURS,
    {6, 92, 34, 8, IDC_FILL_FIRST_LABEL, kText, kStatic, nullptr, "An&gle:"},
    {42, 90, 40, 80, IDC_FILL_CHOICE, kAngleList, kComboBox, nullptr, ""},
    {130, 4, 56, 82, SB_GRADIENT_PREVIEW, kPreview, 0, kFrameClass, ""},
    FILL_BUTTONS,
    FILL_BLEND_STEPS,
};
// Uses the same ids for the label and the choice box as kGradientFill, but here they hold the fill
// shape and the box can't be typed in. Code that serves both dialogs must know which one is open
// before it reads the box as text or as an index. The two offsets are percentages with their own
// fields.
constexpr DialogControl kRadialFill[] = {
    FILL_COLOURS,
    {6, 92, 44, 8, IDC_FILL_FIRST_LABEL, kText, kStatic, nullptr, "&Fill shape:"},
    {52, 90, 62, 100, IDC_FILL_CHOICE, kDropList, kComboBox, nullptr, ""},
    {122, 6, 72, 58, SB_RADIAL_PREVIEW, kPreview, 0, kFrameClass, ""},
    {122, 70, 40, 8, -1, kText, kStatic, nullptr, "Hori&zontal:"},
    {164, 68, 24, 12, IDC_FILL_OFFSET_X, kField, kEdit, nullptr, ""},
    {190, 70, 8, 8, -1, kText, kStatic, nullptr, "%"},
    {122, 86, 40, 8, -1, kText, kStatic, nullptr, "&Vertical:"},
    {164, 84, 24, 12, IDC_FILL_OFFSET_Y, kField, kEdit, nullptr, ""},
    {190, 86, 8, 8, -1, kText, kStatic, nullptr, "%"},
    FILL_BUTTONS,
    FILL_BLEND_STEPS,
};
// The third dialog built on the shared colour and button rows. It has no blend steps; the
// alignment choice stands at 112 and the parameter rows start below it at 126. The last row of the
// shared buttons comes before them, so the Tab key reaches the buttons ahead of the parameters.
constexpr DialogControl kTexturedFill[] = {
    FILL_COLOURS,
    {6, 92, 30, 8, IDC_FILL_FIRST_LABEL, kText, kStatic, nullptr, "&Style:"},
    {40, 90, 74, 100, IDC_FILL_CHOICE, kDropList, kComboBox, nullptr, ""},
    {122, 6, 72, 78, SB_TEXTURE, kSwatch, kButton, nullptr, ""},
    FILL_BUTTONS,
    {6, 113, 76, 8, -1, kText, kStatic, nullptr, "Al&ign texture with:"},
    {86, 112, 34, 10, IDC_TEXTURE_PATH, kRadio | WS_GROUP, kButton, nullptr, "Path"},
    {124, 112, 34, 10, IDC_TEXTURE_PAGE, kRadio, kButton, nullptr, "Page"},
    FILL_PARAM_ROWS(126),
};
// Has one colour group, so it writes these rows out instead of using FILL_COLOURS, but keeps the
// IDC_FILL_START_ ids for its buttons. The end colour's controls don't exist here, so shared code
// must not rely on finding them. Without an alignment row the parameters can start at 112.
constexpr DialogControl kTexturedLine[] = {
    {6, 4, 108, 38, -1, kGroupBox, kButton, nullptr, "Color"},
    {12, 15, 44, 10, IDC_FILL_START_MIX, kRadio | WS_GROUP, kButton, nullptr, "&Mix..."},
    {12, 27, 44, 10, IDC_FILL_START_NAMED, kRadio, kButton, nullptr, "&Named..."},
    {62, 14, 46, 22, SB_LINE_SWATCH, kSwatch, kButton, nullptr, ""},
    {6, 92, 30, 8, IDC_FILL_FIRST_LABEL, kText, kStatic, nullptr, "&Style:"},
    {40, 90, 100, 120, IDC_FILL_CHOICE, kDropList, kComboBox, nullptr, ""},
    {122, 6, 72, 60, SB_TEXTURED_LINE, kSwatch, kButton, nullptr, ""},
    FILL_BUTTONS,
    FILL_PARAM_ROWS(112),
};

#undef FILL_COLOURS
#undef FILL_BUTTONS
#undef FILL_BLEND_STEPS
#undef FILL_PARAM_ROW
#undef FILL_PARAM_ROWS

}  // namespace filldlg

// "Named Colors": the set's title or the set box over the name field, the
// page strip left of the owner-drawn colour list, the buttons, swatch, tint
// row and note down the right; the dialog can be sized.
constexpr DWORD kSizableDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT;
// The title and the set box share the place at the top, so one of them is to be hidden. The list
// is drawn by the owner and has no LBS_HASSTRINGS, so an item is a 32-bit value and not a name.
// LBS_NOINTEGRALHEIGHT keeps its exact height; without it the list would shrink to whole rows and
// no longer match the strip beside it, which also runs from 34 for 108 units. A sizable frame
// doesn't move the controls, so they have to be laid out again in code after a change of size.
constexpr DialogControl kNamedColors[] = {
    {6, 4, 130, 8, IDC_NAMED_TITLE, kText | SS_NOPREFIX, kStatic, nullptr, ""},
    {6, 2, 130, 60, IDC_NAMED_SET_BOX, kDropList | WS_GROUP, kComboBox, nullptr, ""},
    {6, 20, 46, 8, -1, kText, kStatic, nullptr, "Color &name:"},
    {54, 18, 82, 12, IDC_NAMED_NAME, kField | WS_GROUP, kEdit, nullptr, ""},
    {6, 34, 12, 108, IDC_NAMED_STRIP, kChild, 0, "MSGFRAME", ""},
    {20, 34, 116, 108, IDC_NAMED_LIST,
     kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, kListBox,
     nullptr, ""},
    {142, 4, 44, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {142, 22, 44, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {142, 40, 44, 14, IDC_NAMED_APPLY, kPush, kButton, nullptr, "Appl&y"},
    {142, 58, 44, 14, IDC_NAMED_HELP, kPush, kButton, nullptr, "&Help"},
    {142, 78, 44, 24, IDC_NAMED_SWATCH, kChild, 0, "MSGFRAME", ""},
    {142, 108, 22, 8, IDC_NAMED_TINT_LABEL, kText, kStatic, nullptr, "&Tint:"},
    {142, 118, 22, 12, IDC_NAMED_TINT, kField | WS_GROUP, kEdit, nullptr, ""},
    {164, 117, 8, 14, IDC_NAMED_TINT_SPIN, kSpin, 0, MUSCROLL_CLASS, ""},
    {174, 120, 10, 8, IDC_NAMED_TINT_UNIT, kText, kStatic, nullptr, "%"},
    {142, 134, 44, 8, IDC_NAMED_NOTE, kText | SS_NOPREFIX, kStatic, nullptr, ""},
};
// "Line and Fill Attributes": the fill and line lists with their swatches
// and the style and width lists at the top beside the buttons (the compact
// layout ends below "Mor&e >>"); the caps, joins and arrowheads in the group
// below.
namespace attrdlg {
// The same bits as the outer kDropList, under a name that kSamples builds on.
constexpr DWORD kList = kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// Items are drawn by the dialog and, without CBS_HASSTRINGS, carry a value instead of a text. For
// a fixed owner-drawn box WM_MEASUREITEM arrives while the controls are being created, which is
// before WM_INITDIALOG, so the answer can't depend on anything set up there.
constexpr DWORD kSamples = kList | CBS_OWNERDRAWFIXED;
// For the line width: a value can be picked or typed. CBS_AUTOHSCROLL lets the typed text run past
// the width of the box.
constexpr DWORD kEditable = kChild | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
// The same as filldlg::kSwatch, which isn't visible from this namespace without its prefix.
constexpr DWORD kSwatch = kChild | BS_OWNERDRAW;
// The same bits as kPush.
constexpr DWORD kButtonStyle = kChild | BS_PUSHBUTTON | WS_TABSTOP;
// The default button; WS_GROUP separates the button column from the lists before it.
constexpr DWORD kOk = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
// The six buttons stand 16 apart, from 6 to 86, and the last ends at 100. The "Ends and joins"
// frame begins at 106, so the compact layout can be cut between the two. The full height is 106 +
// 76 + 6 = 188. The labels of the first two lists have ids, unlike the others, so they can be
// addressed at run time. The tall cy values of the combo boxes are the heights of the open lists.
constexpr DialogControl kControls[] = {
    {6, 8, 44, 8, IDC_ATTR_FILL_LABEL, kText, kStatic, nullptr, "Fill &Color:"},
    {50, 6, 72, 110, IDC_ATTR_FILL_COLOUR, kList | WS_GROUP, kComboBox, nullptr, ""},
    {126, 6, 20, 12, IDC_ATTR_FILL_SWATCH, kSwatch, kButton, nullptr, ""},
    {6, 24, 44, 8, IDC_ATTR_LINE_LABEL, kText, kStatic, nullptr, "Line C&olor:"},
    {50, 22, 72, 90, IDC_ATTR_LINE_COLOUR, kList, kComboBox, nullptr, ""},
    {126, 22, 20, 12, IDC_ATTR_LINE_SWATCH, kSwatch, kButton, nullptr, ""},
    {6, 40, 44, 8, -1, kText, kStatic, nullptr, "&Style:"},
    {50, 38, 96, 110, IDC_ATTR_STYLE, kSamples, kComboBox, nullptr, ""},
    {6, 56, 44, 8, -1, kText, kStatic, nullptr, "&Width (pt):"},
    {50, 54, 48, 90, IDC_ATTR_WIDTH, kEditable, kComboBox, nullptr, ""},
    {152, 6, 44, 14, IDOK, kOk, kButton, nullptr, "OK"},
    {152, 22, 44, 14, IDCANCEL, kButtonStyle, kButton, nullptr, "Cancel"},
    {152, 38, 44, 14, IDC_ATTR_MATCH, kButtonStyle, kButton, nullptr, "&Match"},
    {152, 54, 44, 14, IDC_ATTR_APPLY, kButtonStyle, kButton, nullptr, "Appl&y"},
    {152, 70, 44, 14, IDC_DIALOG_HELP, kButtonStyle, kButton, nullptr, "&Help"},
    {152, 86, 44, 14, IDC_ATTR_MORE, kButtonStyle, kButton, nullptr, "Mor&e >>"},
    {6, 106, 190, 76, IDC_ATTR_ENDS_GROUP, kChild | BS_GROUPBOX, kButton, nullptr, "Ends and joins"},
    {12, 120, 40, 8, -1, kText, kStatic, nullptr, "Endca&p:"},
    {56, 118, 90, 70, IDC_ATTR_CAP, kSamples | WS_GROUP, kComboBox, nullptr, ""},
    {12, 136, 40, 8, -1, kText, kStatic, nullptr, "&Join:"},
    {56, 134, 90, 70, IDC_ATTR_JOIN, kSamples, kComboBox, nullptr, ""},
    {12, 152, 40, 8, -1, kText, kStatic, nullptr, "S&tart:"},
    {56, 150, 90, 110, IDC_ATTR_START, kSamples, kComboBox, nullptr, ""},
    {12, 168, 40, 8, -1, kText, kStatic, nullptr, "E&nd:"},
    {56, 166, 90, 110, IDC_ATTR_END, kSamples, kComboBox, nullptr, ""},
};
// The same bits as kDialogStyle. Nothing in a style makes a dialog modeless; that depends on the
// call that creates it. What matters here is that WS_VISIBLE is missing, so a window made with
// CreateDialog stays hidden until it is shown.
constexpr DWORD kModeless = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// "Line Style": the dash sample across the top, the four dash and gap pairs
// under their heading, the buttons beside.
constexpr DWORD kLength = kField | WS_GROUP;
// Eight fields with consecutive ids: even offsets are line lengths, odd ones the spaces after
// them. Offset n stands in pair n / 2 at y = 40 + 16 * (n / 2), so offset 5 is the space of the
// third pair, at y = 72. Code that walks the ids in order gets the dash pattern in order, so they
// must not be rearranged. The rows begin at y = 16; the strip above them is left for the sample.
// OK and Cancel come from this namespace's button styles.
constexpr DialogControl kLineStyle[] = {
    {6, 16, 120, 8, -1, kText, kStatic, nullptr, "Segment length (in points):"},
    {6, 28, 30, 8, -1, kText, kStatic, nullptr, "&Line"},
    {6, 40, 30, 12, IDC_LINE_STYLE_FIRST, kLength, kEdit, nullptr, ""},
    {40, 28, 30, 8, -1, kText, kStatic, nullptr, "&Space"},
    {40, 40, 30, 12, IDC_LINE_STYLE_FIRST + 1, kLength, kEdit, nullptr, ""},
    {6, 56, 30, 12, IDC_LINE_STYLE_FIRST + 2, kLength, kEdit, nullptr, ""},
    {40, 56, 30, 12, IDC_LINE_STYLE_FIRST + 3, kLength, kEdit, nullptr, ""},
    {6, 72, 30, 12, IDC_LINE_STYLE_FIRST + 4, kLength, kEdit, nullptr, ""},
    {40, 72, 30, 12, IDC_LINE_STYLE_FIRST + 5, kLength, kEdit, nullptr, ""},
    {6, 88, 30, 12, IDC_LINE_STYLE_FIRST + 6, kLength, kEdit, nullptr, ""},
    {40, 88, 30, 12, IDC_LINE_STYLE_FIRST + 7, kLength, kEdit, nullptr, ""},
    {132, 16, 40, 14, IDOK, kOk, kButton, nullptr, "OK"},
    {132, 34, 40, 14, IDCANCEL, kButtonStyle, kButton, nullptr, "Cancel"},
    {132, 52, 40, 14, IDC_DIALOG_HELP, kButtonStyle, kButton, nullptr, "&Help"},
};
}  // namespace attrdlg
// "Mix Colors": the Name row and the model box share the top (the dialog
// moves the rest down when the Name row shows); four channel rows of a
// range frame over a colour bar, its label and pivot button on the left,
// its spin, field and unit on the right; the tint row; the wheel with the
// lightness bar under it and the swatch on the right; the buttons along
// the right edge. The dialog lays the rows and the wheel out in pixels.
constexpr char kMsgFrame[] = "MSGFRAME";
// The same bits as kChild, named for the frame windows of this dialog. The two lightness rows give
// WS_CHILD alone instead and so start hidden.
constexpr DWORD kFrameChild = WS_CHILD | WS_VISIBLE;
// The arrows stand side by side, so these spins are wider than high (16 by 10), while the upright
// kSpin ones are 8 by 14.
constexpr DWORD kHorzSpin = kChild | MSS_HORIZONTAL;
// Four channel rows, 16 units apart, whose ids grow at two rates: frame, label and pivot by 1 per
// channel, but bar, spin, field and unit by 8. For the third channel these are IDC_MIX_FRAME1 + 2
// and IDC_MIX_BAR1 + 16. Code that derives an id from a channel must use the right step. The
// fourth row has no pivot button, so there is no IDC_MIX_PIVOT1 + 3 to look up. The name row and
// the model row share one place at the top until the dialog moves the rest down.
constexpr DialogControl kMixColors[] = {
    {8, 6, 26, 8, IDC_MIX_NAME_LABEL, kText, kStatic, nullptr, "&Name:"},
    {36, 4, 100, 12, IDC_MIX_NAME, kField | WS_GROUP, kEdit, nullptr, ""},
    {8, 6, 26, 8, -1, kText, kStatic, nullptr, "M&odel:"},
    {36, 4, 48, 60, IDC_MIX_MODEL, kDropList | WS_GROUP, kComboBox, nullptr, ""},
    {24, 22, 72, 3, IDC_MIX_FRAME1, kFrameChild, 0, kMsgFrame, ""},
    {26, 26, 68, 8, IDC_MIX_BAR1, kFrameChild, 0, kMsgFrame, ""},
    {18, 26, 8, 8, IDC_MIX_LABEL1, kText, kStatic, nullptr, ""},
    {8, 26, 10, 8, IDC_MIX_PIVOT1, kRadio | WS_GROUP, kButton, nullptr, ""},
    {94, 25, 16, 10, IDC_MIX_SPIN1, kHorzSpin, 0, MUSCROLL_CLASS, ""},
    {112, 24, 20, 12, IDC_MIX_FIELD1, kField | WS_GROUP, kEdit, nullptr, ""},
    {134, 26, 10, 8, IDC_MIX_UNIT1, kText, kStatic, nullptr, ""},
    {24, 38, 72, 3, IDC_MIX_FRAME1 + 1, kFrameChild, 0, kMsgFrame, ""},
    {26, 42, 68, 8, IDC_MIX_BAR1 + 8, kFrameChild, 0, kMsgFrame, ""},
    {18, 42, 8, 8, IDC_MIX_LABEL1 + 1, kText, kStatic, nullptr, ""},
    {8, 42, 10, 8, IDC_MIX_PIVOT1 + 1, kRadio, kButton, nullptr, ""},
    {94, 41, 16, 10, IDC_MIX_SPIN1 + 8, kHorzSpin, 0, MUSCROLL_CLASS, ""},
    {112, 40, 20, 12, IDC_MIX_FIELD1 + 8, kField | WS_GROUP, kEdit, nullptr, ""},
    {134, 42, 10, 8, IDC_MIX_UNIT1 + 8, kText, kStatic, nullptr, ""},
    {24, 54, 72, 3, IDC_MIX_FRAME1 + 2, kFrameChild, 0, kMsgFrame, ""},
    {26, 58, 68, 8, IDC_MIX_BAR1 + 16, kFrameChild, 0, kMsgFrame, ""},
    {18, 58, 8, 8, IDC_MIX_LABEL1 + 2, kText, kStatic, nullptr, ""},
    {8, 58, 10, 8, IDC_MIX_PIVOT1 + 2, kRadio, kButton, nullptr, ""},
    {94, 57, 16, 10, IDC_MIX_SPIN1 + 16, kHorzSpin, 0, MUSCROLL_CLASS, ""},
    {112, 56, 20, 12, IDC_MIX_FIELD1 + 16, kField | WS_GROUP, kEdit, nullptr, ""},
    {134, 58, 10, 8, IDC_MIX_UNIT1 + 16, kText, kStatic, nullptr, ""},
    {24, 70, 72, 3, IDC_MIX_FRAME1 + 3, kFrameChild, 0, kMsgFrame, ""},
    {26, 74, 68, 8, IDC_MIX_BAR1 + 24, kFrameChild, 0, kMsgFrame, ""},
    {18, 74, 8, 8, IDC_MIX_LABEL1 + 3, kText, kStatic, nullptr, ""},
    {94, 73, 16, 10, IDC_MIX_SPIN1 + 24, kHorzSpin, 0, MUSCROLL_CLASS, ""},
    {112, 72, 20, 12, IDC_MIX_FIELD1 + 24, kField | WS_GROUP, kEdit, nullptr, ""},
    {134, 74, 10, 8, IDC_MIX_UNIT1 + 24, kText, kStatic, nullptr, ""},
    {8, 94, 30, 8, IDC_MIX_TINT_LABEL, kText, kStatic, nullptr, "&Tint:"},
    {112, 92, 20, 12, IDC_MIX_TINT, kField | WS_GROUP, kEdit, nullptr, ""},
    {132, 91, 8, 14, IDC_MIX_TINT_SPIN, kSpin, 0, MUSCROLL_CLASS, ""},
    {142, 94, 10, 8, IDC_MIX_TINT_UNIT, kText, kStatic, nullptr, "%"},
    {8, 108, 140, 10, IDC_MIX_SHOW_RANGE, kCheck | WS_GROUP, kButton, nullptr, "Show &color range in scrollbars"},
    {8, 120, 80, 10, IDC_MIX_ADVANCED, kCheck, kButton, nullptr, "&Advanced mode"},
    {156, 4, 76, 76, IDC_MIX_WHEEL, kFrameChild, 0, kMsgFrame, ""},
    {154, 82, 80, 3, IDC_MIX_LIGHTNESS_FRAME, WS_CHILD, 0, kMsgFrame, ""},
    {156, 86, 76, 8, IDC_MIX_LIGHTNESS, WS_CHILD, 0, kMsgFrame, ""},
    {156, 100, 76, 20, IDC_MIX_SWATCH, kFrameChild, 0, kMsgFrame, ""},
    {242, 4, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {242, 22, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {242, 40, 40, 14, IDC_MIX_APPLY, kPush, kButton, nullptr, "Appl&y"},
    {242, 58, 40, 14, IDC_MIX_HELP, kPush, kButton, nullptr, "&Help"},
};

// "Pattern Fill": the sample frame at the left, the tile's size, the
// proportions box and the alignment beside it, the offsets below, the
// buttons along the right edge.
constexpr DialogControl kPatternFill[] = {
    {8, 8, 80, 80, IDC_PATTERN_SAMPLE, kChild | BS_OWNERDRAW | WS_DISABLED, kButton, nullptr, ""},
    {96, 10, 36, 8, -1, kText, kStatic, nullptr, "H&eight:"},
    {134, 8, 40, 12, IDC_PATTERN_HEIGHT, kField | WS_GROUP, kEdit, nullptr, ""},
    {178, 10, 24, 8, IDC_PATTERN_HEIGHT_UNIT, kText, kStatic, nullptr, ""},
    {96, 26, 36, 8, -1, kText, kStatic, nullptr, "&Width:"},
    {134, 24, 40, 12, IDC_PATTERN_WIDTH, kField | WS_GROUP, kEdit, nullptr, ""},
    {178, 26, 24, 8, IDC_PATTERN_WIDTH_UNIT, kText, kStatic, nullptr, ""},
    {96, 40, 104, 10, IDC_PATTERN_CONSTRAIN, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kButton, nullptr,
     "&Constrain proportions"},
    {96, 54, 106, 26, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Align with:"},
    {102, 65, 44, 10, IDC_PATTERN_ALIGN_PATH, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "Pa&th"},
    {150, 65, 44, 10, IDC_PATTERN_ALIGN_PAGE, kRadio, kButton, nullptr, "&Page"},
    {6, 92, 196, 34, -1, kChild | BS_GROUPBOX, kButton, nullptr, "Offset:"},
    {12, 106, 40, 8, -1, kText, kStatic, nullptr, "Hori&zontal:"},
    {54, 104, 36, 12, IDC_PATTERN_OFFSET_X, kField | WS_GROUP, kEdit, nullptr, ""},
    {92, 106, 10, 8, IDC_PATTERN_OFFSET_X_UNIT, kText, kStatic, nullptr, ""},
    {106, 106, 34, 8, -1, kText, kStatic, nullptr, "&Vertical:"},
    {142, 104, 36, 12, IDC_PATTERN_OFFSET_Y, kField | WS_GROUP, kEdit, nullptr, ""},
    {180, 106, 18, 8, IDC_PATTERN_OFFSET_Y_UNIT, kText, kStatic, nullptr, ""},
    {210, 6, 44, 14, IDOK, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "OK"},
    {210, 24, 44, 14, IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Cancel"},
    {210, 42, 44, 14, IDC_PATTERN_APPLY, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Appl&y"},
    {210, 60, 44, 14, IDC_PATTERN_LIBRARY, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Library..."},
    {210, 78, 44, 14, IDC_DIALOG_HELP, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
};

// "Select Font": the faces in an owner-drawn list, the sample beside it.
constexpr DWORD kFaceList = kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT |
                            LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT;
// The face list is sorted and owner-drawn without LBS_HASSTRINGS, so Windows can't compare the
// items and asks the dialog through WM_COMPAREITEM. Its LBS_WANTKEYBOARDINPUT sends typed keys to
// the dialog as well, because such a list can't find a face by its first letter. An unanswered
// message of this kind would leave the order or the key search wrong. The sample picture is an
// owner-drawn button.
constexpr DialogControl kSelectFont[] = {
    {8, 8, 120, 100, IDC_TEXT_FACE, kFaceList | WS_GROUP, kListBox, nullptr, ""},
    {136, 8, 64, 8, -1, kText, kStatic, nullptr, "Sa&mple:"},
    {176, 6, 20, 12, IDC_TEXT_SAMPLE, kField, kEdit, nullptr, ""},
    {136, 22, 64, 64, IDC_TEXT_SAMPLE_PICTURE, kChild | BS_OWNERDRAW, kButton, nullptr, ""},
    {208, 6, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {208, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {208, 42, 40, 14, IDC_TEXT_APPLY, kPush, kButton, nullptr, "Appl&y"},
    {208, 60, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};
// "Select Size": the size in points with its spin.
constexpr DialogControl kSelectSize[] = {
    {8, 10, 30, 8, -1, kText, kStatic, nullptr, "&Size:"},
    {40, 8, 36, 12, IDC_TEXT_SIZE_EDIT, kField | WS_GROUP, kEdit, nullptr, ""},
    {76, 7, 8, 14, IDC_TEXT_SIZE_SPIN, kSpin, 0, MUSCROLL_CLASS, ""},
    {88, 10, 12, 8, -1, kText, kStatic, nullptr, "pt"},
    {112, 6, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {112, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {112, 42, 40, 14, IDC_TEXT_APPLY, kPush, kButton, nullptr, "Appl&y"},
    {112, 60, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};
// "Text Attributes": face, style and size on the left, the paragraph and
// spacing fields in the middle, the sample and the buttons on the right.
constexpr DWORD kFaceCombo = kChild | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
// A box whose number can be picked or typed. There is no CBS_AUTOHSCROLL, so the typed text is
// limited to what fits in the box.
constexpr DWORD kNumberCombo = kChild | CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP;
// Shares ids with kSelectFont for the face, the sample, its picture and Apply, but the face is a
// combo box here and a list box there. Code used for both has to send CB_ messages to one and LB_
// messages to the other. The face box is sorted and owner-drawn without CBS_HASSTRINGS, so it too
// asks the dialog to compare items. The size has the id IDC_TEXT_SIZE, which differs from the
// IDC_TEXT_SIZE_EDIT of kSelectSize.
constexpr DialogControl kTextAttributes[] = {
    {8, 8, 60, 8, -1, kText, kStatic, nullptr, "&Font:"},
    {8, 18, 110, 80, IDC_TEXT_FACE, kFaceCombo | WS_GROUP, kComboBox, nullptr, ""},
    {8, 34, 60, 8, -1, kText, kStatic, nullptr, "S&tyle:"},
    {8, 44, 110, 60, IDC_TEXT_STYLE, kDropList, kComboBox, nullptr, ""},
    {8, 60, 60, 8, -1, kText, kStatic, nullptr, "&Size:"},
    {8, 70, 50, 70, IDC_TEXT_SIZE, kNumberCombo, kComboBox, nullptr, ""},
    {8, 86, 70, 8, -1, kText, kStatic, nullptr, "Ca&pitalization:"},
    {8, 96, 70, 50, IDC_TEXT_CAPITALIZATION, kDropList, kComboBox, nullptr, ""},
    {126, 8, 60, 8, -1, kText, kStatic, nullptr, "Scale wi&dth:"},
    {126, 18, 50, 70, IDC_TEXT_WIDTH, kNumberCombo, kComboBox, nullptr, ""},
    {126, 34, 60, 8, -1, kText, kStatic, nullptr, "&Alignment:"},
    {126, 44, 60, 60, IDC_TEXT_ALIGNMENT, kDropList, kComboBox, nullptr, ""},
    {126, 60, 80, 10, IDC_TEXT_JUSTIFY_LAST, kCheck, kButton, nullptr, "&Justify last line"},
    {126, 74, 50, 8, -1, kText, kStatic, nullptr, "&Line to line:"},
    {180, 72, 30, 12, IDC_TEXT_LINE_SPACING, kField, kEdit, nullptr, ""},
    {126, 88, 50, 8, -1, kText, kStatic, nullptr, "&Character:"},
    {180, 86, 30, 12, IDC_TEXT_LETTER_SPACING, kField, kEdit, nullptr, ""},
    {126, 102, 50, 8, -1, kText, kStatic, nullptr, "&Word:"},
    {180, 100, 30, 12, IDC_TEXT_WORD_SPACING, kField, kEdit, nullptr, ""},
    {126, 116, 50, 8, -1, kText, kStatic, nullptr, "&Baseline shift:"},
    {180, 114, 30, 12, IDC_TEXT_BASELINE_SHIFT, kField, kEdit, nullptr, ""},
    {126, 130, 90, 10, IDC_TEXT_AUTO_SPACING, kCheck, kButton, nullptr, "Auto-&update spacing"},
    {220, 8, 40, 8, -1, kText, kStatic, nullptr, "Sa&mple:"},
    {256, 6, 16, 12, IDC_TEXT_SAMPLE, kField, kEdit, nullptr, ""},
    {220, 22, 52, 52, IDC_TEXT_SAMPLE_PICTURE, kChild | BS_OWNERDRAW, kButton, nullptr, ""},
    {280, 6, 40, 14, IDOK, kDefPush, kButton, nullptr, "OK"},
    {280, 24, 40, 14, IDCANCEL, kPush, kButton, nullptr, "Cancel"},
    {280, 42, 40, 14, IDC_TEXT_APPLY, kPush, kButton, nullptr, "Appl&y"},
    {280, 60, 40, 14, IDC_DIALOG_HELP, kPush, kButton, nullptr, "&Help"},
};

// "Extrude": the projection buttons, the vanishing point (or angle) and
// depth fields with their unit labels, the buttons to the right, and the
// shading row below that the short form hides.
constexpr DialogControl kExtrude[] = {
    {6, 4, 52, 10, 401, kRadio | WS_GROUP | WS_TABSTOP, kButton, nullptr, "&Parallel"},
    {62, 4, 60, 10, 402, kRadio, kButton, nullptr, "Pe&rspective"},
    {6, 18, 80, 8, 501, kText, kStatic, nullptr, "Vanishing point:"},
    {6, 30, 40, 8, 502, kText, kStatic, nullptr, "Hori&zontal:"},
    {92, 30, 24, 8, 503, kText, kStatic, nullptr, "deg."},
    {48, 28, 42, 12, 801, kField, kEdit, nullptr, ""},
    {6, 44, 40, 8, 504, kText, kStatic, nullptr, "&Vertical:"},
    {92, 44, 24, 8, 505, kText, kStatic, nullptr, "in."},
    {48, 42, 42, 12, 802, kField, kEdit, nullptr, ""},
    {6, 58, 40, 8, 506, kText, kStatic, nullptr, "&Depth:"},
    {92, 58, 24, 8, 507, kText, kStatic, nullptr, "in."},
    {48, 56, 42, 12, 803, kField, kEdit, nullptr, ""},
    {122, 4, 44, 14, 300, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, nullptr, "Appl&y"},
    {122, 21, 44, 14, 2, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Close"},
    {122, 38, 44, 14, 303, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "&Help"},
    {122, 55, 44, 14, 304, kChild | BS_PUSHBUTTON | WS_TABSTOP, kButton, nullptr, "Mor&e >>"},
    {6, 76, 80, 10, 451, kChild | BS_CHECKBOX | WS_TABSTOP, kButton, nullptr, "&Shaded"},
    {6, 88, 110, 10, 452, kChild | BS_CHECKBOX | WS_TABSTOP, kButton, nullptr, "Re&move hidden sides"},
    {6, 102, 76, 8, 508, kText, kStatic, nullptr, "&Light source angle:"},
    {122, 102, 24, 8, 509, kText, kStatic, nullptr, "deg."},
    {84, 100, 36, 12, 804, kField, kEdit, nullptr, ""},
};

// The full list of what gets registered; a control table without a row here can't be opened. The
// order has no meaning, since dialogs are found by id, but the index of a row is also its slot in
// g_bytes. Both that array and the entry list take their length from this table, so a new row
// needs no other count changed. The namespaced tables have to be written with their prefix in both
// places, controls and count.
constexpr DialogResource kDialogs[] = {
    {IDD_SPLASH, kBoxStyle, 0, 0, 248, 150, "", kSplash, std::size(kSplash), nullptr},
    {IDD_STARTUP, kBoxStyle | WS_VISIBLE, 0, 0, 248, 189, "", kStartup, std::size(kStartup), "MS Sans Serif"},
    {IDD_MEASUREMENTS, kDialogStyle, 20, 20, 194, 120, "Measurements", kMeasurements, std::size(kMeasurements),
     nullptr},
    {IDD_SCALE, kDialogStyle, 20, 20, 196, 142, "Scale", kScale, std::size(kScale), nullptr},
    {IDD_ROTATE, kDialogStyle, 20, 20, 172, 82, "Rotate Tool", kRotate, std::size(kRotate), nullptr},
    {IDD_SKEW, kDialogStyle, 20, 20, 172, 82, "Skew Tool", kSkew, std::size(kSkew), nullptr},
    {IDD_MIRROR, kDialogStyle, 20, 20, 172, 82, "Mirror Tool", kMirror, std::size(kMirror), nullptr},
    {IDD_ZOOM_TOOL, kDialogStyle, 20, 20, 248, 86, "Zoom Tool", kZoomTool, std::size(kZoomTool), nullptr},
    {IDD_ALIGN, kDialogStyle, 20, 20, 232, 100, "Align", kAlign, std::size(kAlign), nullptr},
    {IDD_GUIDELINES, kDialogStyle, 20, 20, 182, 116, "Guidelines", kGuidelines, std::size(kGuidelines), nullptr},
    {IDD_RECTANGLE_TOOL, kDialogStyle, 20, 20, 144, 52, "Rectangle Tool", kRectangleTool, std::size(kRectangleTool),
     nullptr},
    {IDD_FREEHAND_TOOL, kDialogStyle, 20, 20, 178, 64, "Freehand Tool", kFreehandTool, std::size(kFreehandTool),
     nullptr},
    {IDD_PREFERENCES, kDialogStyle, 20, 20, 212, 156, "Preferences", kPreferences, std::size(kPreferences),
     nullptr},
    {IDD_DISPLAY, kDialogStyle, 20, 20, 220, 124, "Display", kDisplay, std::size(kDisplay), nullptr},
    {IDD_ABOUT, WS_POPUP | DS_MODALFRAME | DS_SETFONT, 20, 20, 200, 150, "", kAbout, std::size(kAbout), nullptr},
    {IDD_PASTE_SPECIAL, kDialogStyle, 20, 20, 184, 86, "Paste Special", kPasteSpecial, std::size(kPasteSpecial),
     nullptr},
    {IDD_INSERT_DRAWING, kDialogStyle, 20, 20, 236, 64, "Insert drawing", kInsertDrawing,
     std::size(kInsertDrawing), nullptr},
    {IDD_FILE_OPEN, kDialogStyle, 36, 24, 264, 134, "Open", filedlg::kFileOpen, std::size(filedlg::kFileOpen), nullptr},
    {IDD_FILE_NEW, kDialogStyle, 36, 24, 264, 134, "New", filedlg::kFileOpen, std::size(filedlg::kFileOpen), nullptr},
    {IDD_FILE_SAVE_AS, kDialogStyle, 36, 24, 264, 134, "Save As", filedlg::kFileSaveAs, std::size(filedlg::kFileSaveAs), nullptr},
    {IDD_FILE_EXPORT, kDialogStyle, 36, 24, 264, 148, "Export", filedlg::kFileExport, std::size(filedlg::kFileExport), nullptr},
    {IDD_PALETTE_FILE, kDialogStyle, 36, 24, 264, 134, "Palette", filedlg::kFileOpen, std::size(filedlg::kFileOpen), nullptr},
    {IDD_PAGE_SETUP, kDialogStyle, 20, 20, 250, 168, "Page Setup", kPageSetup, std::size(kPageSetup), nullptr},
    {IDD_PRINT, kDialogStyle, 20, 20, 250, 232, "Print", kPrint, std::size(kPrint), nullptr},
    {IDD_CALIBRATION, kDialogStyle, 20, 20, 218, 150, "Calibration", kCalibration, std::size(kCalibration), nullptr},
    {IDD_PRINT_SETUP, kDialogStyle, 20, 20, 244, 94, "Print Setup", kPrintSetup, std::size(kPrintSetup), nullptr},
    {IDD_PRINT_TO_FILE, kDialogStyle, 36, 24, 264, 134, "Print to File", filedlg::kPrintToFile,
     std::size(filedlg::kPrintToFile), nullptr},
    {IDD_PRINT_CANCEL, kDialogStyle | WS_VISIBLE, 40, 40, 152, 62, "Print", kPrintCancel, std::size(kPrintCancel),
     nullptr},
    {IDD_POLYGON_TOOL, kDialogStyle, 20, 20, 144, 70, "Polygon Tool", kPolygonTool, std::size(kPolygonTool), nullptr},
    {IDD_EDIT_POINT, kDialogStyle, 20, 20, 156, 72, "Edit Point", kEditPoint, std::size(kEditPoint), nullptr},
    {IDD_EDIT_SEGMENT, kDialogStyle, 20, 20, 156, 62, "Edit Segment", kEditSegment, std::size(kEditSegment),
     nullptr},
    {IDD_LINE_WIDTH, kDialogStyle, 20, 20, 160, 62, "Line Width", kLineWidth, std::size(kLineWidth), nullptr},
    {IDD_BITMAP_ATTRIBUTES, kDialogStyle, 20, 20, 188, 64, "Bitmap Attributes", kBitmapAttributes,
     std::size(kBitmapAttributes), nullptr},
    {IDD_GRADIENT_FILL, kDialogStyle, 20, 20, 250, 174, "Gradient Fill", filldlg::kGradientFill,
     std::size(filldlg::kGradientFill), nullptr},
    {IDD_RADIAL_FILL, kDialogStyle, 20, 20, 250, 174, "Radial Fill", filldlg::kRadialFill,
     std::size(filldlg::kRadialFill), nullptr},
    {IDD_TEXTURED_FILL, kDialogStyle, 20, 20, 250, 232, "Textured Fill", filldlg::kTexturedFill,
     std::size(filldlg::kTexturedFill), nullptr},
    {IDD_TEXTURED_LINE, kDialogStyle, 20, 20, 250, 218, "Textured Line", filldlg::kTexturedLine,
     std::size(filldlg::kTexturedLine), nullptr},
    {IDD_NAMED_COLORS, kSizableDialogStyle, 20, 20, 192, 148, "Named Colors", kNamedColors, std::size(kNamedColors),
     nullptr},
    {IDD_OPEN_COLOR_SET, kDialogStyle, 36, 24, 264, 150, "Open Color Set", filedlg::kOpenColorSet,
     std::size(filedlg::kOpenColorSet), nullptr},
    {IDD_SAVE_COLOR_SET, kDialogStyle, 36, 24, 264, 150, "Save Color Set", filedlg::kSaveColorSet,
     std::size(filedlg::kSaveColorSet), nullptr},
    {IDD_ALL_ATTRIBUTES, attrdlg::kModeless, 20, 20, 202, 188, "Line and Fill Attributes", attrdlg::kControls,
     std::size(attrdlg::kControls), nullptr},
    {IDD_LINE_STYLE, kDialogStyle, 20, 20, 178, 106, "Line Style", attrdlg::kLineStyle,
     std::size(attrdlg::kLineStyle), nullptr},
    {IDD_PATTERN_FILL, kDialogStyle, 20, 20, 260, 132, "Pattern Fill", kPatternFill, std::size(kPatternFill),
     nullptr},
    {IDD_SELECT_FONT, kDialogStyle, 20, 20, 256, 116, "Select Font", kSelectFont, std::size(kSelectFont), nullptr},
    {IDD_SELECT_SIZE, kDialogStyle, 20, 20, 160, 80, "Select Size", kSelectSize, std::size(kSelectSize), nullptr},
    {IDD_TEXT_ATTRIBUTES, kDialogStyle, 20, 20, 328, 146, "Text Attributes", kTextAttributes,
     std::size(kTextAttributes), nullptr},
    {IDD_MIX_COLORS, kDialogStyle, 20, 20, 290, 134, "Mix Colors", kMixColors, std::size(kMixColors), nullptr},
    {IDD_BLEND, kDialogStyle, 20, 20, 198, 104, "Blend Two Paths", kBlend, std::size(kBlend), nullptr},
    {IDD_LINEAR_COPY, kDialogStyle, 20, 20, 190, 98, "Linear Copy", kLinearCopy, std::size(kLinearCopy), nullptr},
    {IDD_RECTANGULAR_COPY, kDialogStyle, 20, 20, 180, 84, "Rectangular Copy", kRectangularCopy,
     std::size(kRectangularCopy), nullptr},
    {IDD_CIRCULAR_COPY, kDialogStyle, 20, 20, 190, 110, "Circular Copy", kCircularCopy, std::size(kCircularCopy),
     nullptr},
    {IDD_QUICK_EFFECTS, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 20, 20, 200, 120, "Quick Vexo",
     kQuickEffects, std::size(kQuickEffects), nullptr},
    {IDD_BITMAP_OPTIONS, kDialogStyle, 20, 20, 236, 134, "Bitmap Options", kBitmapOptions,
     std::size(kBitmapOptions), nullptr},
    {IDD_EPS_OPTIONS, kDialogStyle, 20, 20, 162, 60, "Encapsulated PostScript", kEpsOptions, std::size(kEpsOptions),
     nullptr},
    {IDD_AUTOTRACE_TOOL, kDialogStyle, 20, 20, 178, 112, "Autotrace Tool", kAutotraceTool, std::size(kAutotraceTool),
     nullptr},
    {IDD_EXTRUDE, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 20, 20, 172, 118, "Extrude", kExtrude,
     std::size(kExtrude), nullptr},
    {IDD_FILTER_STATUS, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 67, 59, 200, 105, "", kFilterStatus,
     std::size(kFilterStatus), nullptr},
};

// All output passes through here, one byte at a time, so the buffer has no padding and doesn't
// depend on the byte order or alignment of the machine. The cast keeps the low 8 bits: 300 would
// be stored as 44, so callers must split larger values first.
void PutByte(std::vector<uint8_t>& b, int v) { b.push_back(static_cast<uint8_t>(v)); }
// Writes 16 bits, low byte first, as the template format wants. The value 300, which is 0x012C,
// becomes 2C 01. Higher bits are dropped without notice.
void PutWord(std::vector<uint8_t>& b, int v) {
  // The mask also makes negative numbers come out right: for -1 both bytes are FF.
  PutByte(b, v & 0xFF);
  // Shifting a negative int keeps its sign bits, and the mask then cuts them to one byte.
  PutByte(b, (v >> 8) & 0xFF);
}
// Used for the styles. The low word comes first, and with it the class bits such as BS_ or SS_,
// followed by the WS_ bits. kChild, 0x50000000, is stored as 00 00 00 50.
void PutDword(std::vector<uint8_t>& b, DWORD v) {
  // Masked before the cast, so the value fits an int whatever the upper half holds.
  PutWord(b, static_cast<int>(v & 0xFFFF));
  // DWORD is unsigned, so the shift brings in zeros and the result is at most 0xFFFF.
  PutWord(b, static_cast<int>(v >> 16));
}
// Writes the characters and a closing zero: "OK" becomes 4F 4B 00. A null pointer is treated like
// an empty string. Characters go out as they are, without any conversion of the character set.
void PutString(std::vector<uint8_t>& b, const char* s) {
  // The test of s comes before *s, so null is never read. It is repeated in each turn but can only
  // fail in the first.
  for (; s && *s; ++s) PutByte(b, *s);
  // Written for null and empty strings as well. The fields have no length in front, so the loader
  // finds the next one by this zero; leaving it out would shift everything after it.
  PutByte(b, 0);
}

// Turns one row of kDialogs into the bytes of a Windows 3.x template: a header, the font if there
// is one, then the items without any alignment between them. The order of the calls is the format
// itself, so no line can be moved. This is the 16-bit layout, with the item count as a byte and
// strings of single-byte characters; the 32-bit template is built differently. The result is
// returned by value and depends on nothing but d.
std::vector<uint8_t> Encode(const DialogResource& d) {
  std::vector<uint8_t> b;
  // The loader reads the style first, because its DS_SETFONT bit tells whether font fields follow
  // the caption.
  PutDword(b, d.style);
  // The loader reads as many items as this byte says, so it has to agree with the number of turns
  // of the loop below. A count of 256 would be stored as 0 and give an empty dialog.
  PutByte(b, static_cast<int>(d.count));  // a template holds at most 255 items
  // Position in dialog units, relative to the owner window's client area, since none of the styles
  // here has DS_ABSALIGN.
  PutWord(b, d.x);
  // Written as a signed 16-bit value, so a dialog can also start above the owner's client area.
  PutWord(b, d.y);
  // The client size in dialog units; the loader turns it into pixels with the font chosen below
  // and then adds border and caption.
  PutWord(b, d.cx);
  // For dialogs with a compact form this is the full height, as the table holds the rows of both
  // layouts.
  PutWord(b, d.cy);
  // The menu field is a string or a number; a single zero is the empty string and stands for none.
  PutByte(b, 0);  // no menu
  // Again an empty string. With the standard class, messages reach the dialog procedure that the
  // caller passes when it opens the dialog.
  PutByte(b, 0);  // the standard dialog class
  // An empty caption is still written, as one zero byte.
  PutString(b, d.caption);
  // The two font fields exist only under this flag. Written without it, they would be read as the
  // start of the first control, and left out with it set, the first control would be read as a
  // font.
  if (d.style & DS_SETFONT) {
    // The point size, which comes before the face. Dialog units are measured in this font, so a
    // larger number enlarges every dialog and all of its controls, not just the letters.
    PutWord(b, 8);
    // Null in the table selects the default; only a row that names a face differs, as the start-up
    // box does.
    PutString(b, d.face ? d.face : "Helv");
  }
  // The table order becomes the order of creation, and so the order in which Tab moves and in
  // which WS_GROUP opens and closes groups. Sorting rows by position or by id would change how the
  // keyboard works.
  for (size_t i = 0; i < d.count; ++i) {
    // A reference into the static table, so nothing is copied for a row.
    const DialogControl& c = d.controls[i];
    // From here on each item has 14 bytes of fixed fields: four words for the rectangle, one for
    // the id and two for the style.
    PutWord(b, c.x);
    PutWord(b, c.y);
    // For drop-down combo boxes the height that follows covers the open list too, and it is passed
    // on unchanged.
    PutWord(b, c.cx);
    PutWord(b, c.cy);
    // The id is an int in the table but a word in the template. For -1 the result is 0xFFFF, and
    // code that compares against such an id has to expect it in 16 bits.
    PutWord(b, c.id & 0xFFFF);
    // Goes out exactly as in the table; WS_CHILD isn't added here, so the row must have it.
    PutDword(b, c.style);
    // Either a single class byte or a name with a closing zero, never both. For kEdit the field is
    // just 81; for "MSGFRAME" it is nine bytes.
    if (c.predefined)
      PutByte(b, c.predefined);
    else
      PutString(b, c.className);
    // For fields, lists and samples this is mostly empty and leaves one zero byte; the dialog's
    // code fills such controls later.
    PutString(b, c.text);
    // This is the length of the extra data, and it is needed for each item even when nothing
    // follows. The next item starts right after it.
    PutByte(b, 0);  // no creation data
  }
  // For the splash box the header takes 4 + 1 + 8 + 1 + 1 + 1 bytes and the font 2 + 5 for "Helv",
  // 23 in all. Its two items take 14 + 1 + 29 + 1 = 45 and 14 + 1 + 35 + 1 = 51, so the vector
  // holds 119 bytes.
  return b;
}

// The encoded templates, slot i for row i of kDialogs. The registered entries point straight into
// these vectors, so they live at file scope instead of in the function, and nothing may change or
// clear them after registration.
std::vector<uint8_t> g_bytes[std::size(kDialogs)];
// Tells that the entries have been handed over. It isn't guarded against two threads making the
// first call at once.
bool g_registered = false;

}  // namespace

// Encodes every row of kDialogs and registers the results together, after which the dialogs can be
// opened by id under AppInstance. It has to run before the first dialog is opened, and AppInstance
// must already be set. Further calls return at once.
void RegisterProgramDialogs() {
  // More than a saving of time: a second pass would replace the vectors in g_bytes and free the
  // buffers that the entries of the first pass point at.
  if (g_registered) return;
  // Only this list of descriptions is local; the bytes it refers to stay in g_bytes when the
  // function returns.
  ResourceEntry entries[std::size(kDialogs)];
  // One turn for each dialog, with the same index in all three arrays.
  for (size_t i = 0; i < std::size(kDialogs); ++i) {
    // The result has to be in its final place before its address is taken. A pointer into a local
    // vector would be dead by the time the entry is used.
    g_bytes[i] = Encode(kDialogs[i]);
    // The type and the integer name together identify the resource, so a dialog may share its
    // number with a cursor or another kind of resource. The size is needed because the template
    // doesn't begin with its own length.
    entries[i] = ResourceEntry{RT_DIALOG, MAKEINTRESOURCE(kDialogs[i].id), g_bytes[i].data(),
                               static_cast<DWORD>(g_bytes[i].size())};
  }
  // The dialogs are tied to AppInstance, so the calls that open them must pass the same instance
  // to find them. All entries go in one call, once every template has been built.
  KernelRegisterResources(AppInstance, entries, std::size(entries));
  // Set last, so that if an allocation throws while the templates are being built, the flag stays
  // false and a later call starts again from the first row.
  g_registered = true;
}

