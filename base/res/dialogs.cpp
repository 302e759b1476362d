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
constexpr uint8_t kEdit = 0x81;
constexpr uint8_t kStatic = 0x82;
constexpr uint8_t kListBox = 0x83;
constexpr uint8_t kComboBox = 0x85;

struct DialogControl {
  int16_t x, y, cx, cy;
  int id;
  DWORD style;
  uint8_t predefined;     // 0x80 .. 0x85, or 0 for a named class
  const char* className;  // the named class when predefined is 0
  const char* text;
};

struct DialogResource {
  UINT id;
  DWORD style;
  int16_t x, y, cx, cy;
  const char* caption;
  const DialogControl* controls;
  size_t count;
  const char* face;  // the DS_SETFONT face, "Helv" when null
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kRadio = kChild | BS_RADIOBUTTON;
constexpr DWORD kText = kChild | SS_LEFT;
// The spin control is MUSCROLL's, which the program loads at start-up.
constexpr DWORD kSpin = kChild | MSS_VERTICAL;
constexpr DWORD kField = kChild | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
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
constexpr DWORD kNotice = kChild | SS_CENTER;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;

constexpr DialogControl kSplash[] = {
    {4, 124, 240, 8, 501, kNotice, kStatic, nullptr, "Orlavan Vexo drawing program"},
    {4, 136, 240, 8, 502, kNotice, kStatic, nullptr, "Copyright the Orlavan Vexo authors"},
};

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

// The file dialogs: the common dialog's controls (name field and file list
// on the left, directories in the middle, types and drives below) with the
// thumbnail and the program's own buttons on the right.
constexpr DWORD kFileList = kChild | LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | LBS_DISABLENOSCROLL | WS_VSCROLL |
                            WS_BORDER | WS_TABSTOP | WS_GROUP;
constexpr DWORD kFolderList = kChild | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_DISABLENOSCROLL |
                              WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP;
constexpr DWORD kDropList = kChild | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_BORDER | WS_VSCROLL |
                            WS_TABSTOP | WS_GROUP;
constexpr DWORD kNameField = kChild | ES_AUTOHSCROLL | ES_OEMCONVERT | WS_BORDER | WS_TABSTOP | WS_GROUP;
constexpr DWORD kPreview = kChild | BS_OWNERDRAW | WS_DISABLED;
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
constexpr DWORD kDefault = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;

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

constexpr DialogControl kFileOpen[] = {
    FILE_DIALOG_COMMON("File &type:"),
    {200, 62, 50, 50, IDC_FILEDLG_PREVIEW, kPreview, kButton, nullptr, ""},
    {200, 116, 60, 10, IDC_FILEDLG_OPEN_COPY, kCheck, kButton, nullptr, "Open a &copy"},
};
constexpr DialogControl kFileSaveAs[] = {
    FILE_DIALOG_COMMON("Save file as &type:"),
};
constexpr DialogControl kFileExport[] = {
    FILE_DIALOG_COMMON("Save file as &type:"),
    {200, 62, 50, 14, IDC_FILEDLG_OPTIONS, kPush | WS_DISABLED, kButton, nullptr, "&Options..."},
    {6, 134, 120, 10, IDC_FILEDLG_SELECTED_ONLY, kCheck, kButton, nullptr, "&Selected objects only"},
};
#undef FILE_DIALOG_COMMON

constexpr DialogResource kDialogs[] = {
    {IDD_SPLASH, kBoxStyle, 0, 0, 248, 150, "", kSplash, std::size(kSplash), nullptr},
    {IDD_STARTUP, kBoxStyle | WS_VISIBLE, 0, 0, 248, 189, "", kStartup, std::size(kStartup), "MS Sans Serif"},
    {IDD_MEASUREMENTS, kDialogStyle, 20, 20, 194, 120, "Measurements", kMeasurements, std::size(kMeasurements),
     nullptr},
    {IDD_ZOOM_TOOL, kDialogStyle, 20, 20, 248, 86, "Zoom Tool", kZoomTool, std::size(kZoomTool), nullptr},
    {IDD_FILE_OPEN, kDialogStyle, 36, 24, 264, 134, "Open", kFileOpen, std::size(kFileOpen), nullptr},
    {IDD_FILE_NEW, kDialogStyle, 36, 24, 264, 134, "New", kFileOpen, std::size(kFileOpen), nullptr},
    {IDD_FILE_SAVE_AS, kDialogStyle, 36, 24, 264, 134, "Save As", kFileSaveAs, std::size(kFileSaveAs), nullptr},
    {IDD_FILE_EXPORT, kDialogStyle, 36, 24, 264, 148, "Export", kFileExport, std::size(kFileExport), nullptr},
};

void PutByte(std::vector<uint8_t>& b, int v) { b.push_back(static_cast<uint8_t>(v)); }
void PutWord(std::vector<uint8_t>& b, int v) {
  PutByte(b, v & 0xFF);
  PutByte(b, (v >> 8) & 0xFF);
}
void PutDword(std::vector<uint8_t>& b, DWORD v) {
  PutWord(b, static_cast<int>(v & 0xFFFF));
  PutWord(b, static_cast<int>(v >> 16));
}
void PutString(std::vector<uint8_t>& b, const char* s) {
  for (; s && *s; ++s) PutByte(b, *s);
  PutByte(b, 0);
}

std::vector<uint8_t> Encode(const DialogResource& d) {
  std::vector<uint8_t> b;
  PutDword(b, d.style);
  PutByte(b, static_cast<int>(d.count));  // a template holds at most 255 items
  PutWord(b, d.x);
  PutWord(b, d.y);
  PutWord(b, d.cx);
  PutWord(b, d.cy);
  PutByte(b, 0);  // no menu
  PutByte(b, 0);  // the standard dialog class
  PutString(b, d.caption);
  if (d.style & DS_SETFONT) {
    PutWord(b, 8);
    PutString(b, d.face ? d.face : "Helv");
  }
  for (size_t i = 0; i < d.count; ++i) {
    const DialogControl& c = d.controls[i];
    PutWord(b, c.x);
    PutWord(b, c.y);
    PutWord(b, c.cx);
    PutWord(b, c.cy);
    PutWord(b, c.id & 0xFFFF);
    PutDword(b, c.style);
    if (c.predefined)
      PutByte(b, c.predefined);
    else
      PutString(b, c.className);
    PutString(b, c.text);
    PutByte(b, 0);  // no creation data
  }
  return b;
}

std::vector<uint8_t> g_bytes[std::size(kDialogs)];
bool g_registered = false;

}  // namespace

void RegisterProgramDialogs() {
  if (g_registered) return;
  ResourceEntry entries[std::size(kDialogs)];
  for (size_t i = 0; i < std::size(kDialogs); ++i) {
    g_bytes[i] = Encode(kDialogs[i]);
    entries[i] = ResourceEntry{RT_DIALOG, MAKEINTRESOURCE(kDialogs[i].id), g_bytes[i].data(),
                               static_cast<DWORD>(g_bytes[i].size())};
  }
  KernelRegisterResources(AppInstance, entries, std::size(entries));
  g_registered = true;
}

