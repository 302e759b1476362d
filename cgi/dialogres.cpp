// Each template is a table of controls in dialog units, written once in the
// Windows 3.x template layout and registered as an RT_DIALOG resource of
// the library's module.
#include "cgi/dialogres.h"

#include "cgi/library.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace cgi {

namespace {

// One-byte class codes of the Windows 3.x template, written where a class name string could stand.
constexpr uint8_t kButton = 0x80;
constexpr uint8_t kEdit = 0x81;
constexpr uint8_t kStatic = 0x82;
constexpr uint8_t kListBox = 0x83;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefault = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
// Neither BS_RADIOBUTTON nor BS_CHECKBOX changes its own mark when clicked; the dialog procedure
// has to set it.
constexpr DWORD kRadio = kChild | BS_RADIOBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = kChild | BS_CHECKBOX | WS_TABSTOP;
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kLabel = kChild | SS_LEFT;
// DS_SETFONT promises a point size and face name after the caption, which Encode writes. Drop one
// without the other and the controls are read from the wrong offset.
constexpr DWORD kModal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

// Position and size are in dialog units. An id of -1 marks labels and frames that no code needs to
// address.
struct Control {
  int16_t x, y, cx, cy;
  int id;
  DWORD style;
  uint8_t cls;
  const char* text;
};

// Points to static tables and owns nothing. The count must stay below 256, as Encode stores it in
// one byte.
struct Template {
  const char* name;
  int16_t cx, cy;
  const char* caption;
  const Control* controls;
  size_t count;
};

// The vector preferences: colour translation, line styles, background.
#define PREFERENCE_CONTROLS                                                                       \
  {6, 4, 120, 72, -1, kGroup, kButton, "Color Translation"},                                     \
      {12, 16, 104, 10, 103, kRadio | WS_GROUP, kButton, "&Normal"},                              \
      {12, 28, 104, 10, 104, kRadio, kButton, "&Inverse"},                                        \
      {12, 40, 104, 10, 105, kRadio, kButton, "Inverse &Grays Only"},                             \
      {12, 52, 104, 10, 106, kRadio, kButton, "Gray &Scale"},                                     \
      {12, 64, 104, 10, 107, kRadio, kButton, "In&verse Gray Scale"},                             \
      {6, 82, 120, 10, IDC_SETUP_RETAIN_BACKGROUND, kCheck | WS_GROUP, kButton, "&Retain Background"}, \
      {136, 6, 50, 14, IDOK, kDefault | WS_GROUP, kButton, "OK"},                                 \
      {136, 24, 50, 14, IDCANCEL, kPush, kButton, "Cancel"},                                      \
      {136, 42, 50, 14, IDC_SETUP_HELP, kPush, kButton, "&Help"},                                 \
      {136, 60, 50, 14, IDC_SETUP_HOST, kPush, kButton, "Set-&up..."}

// Table order is also tab order, so line emulation is reached after the buttons. WS_GROUP on
// Normal and again on Retain Background bounds the five radio buttons for the arrow keys.
const Control kVector[] = {
    PREFERENCE_CONTROLS,
    {6, 94, 120, 10, IDC_SETUP_EMULATE_LINES, kCheck, kButton, "&Emulate Line Styles"},
};
const Control kRaster[] = {PREFERENCE_CONTROLS};

const Control kHelp[] = {
    {8, 6, 200, 48, -1, kLabel, kStatic,
     "Color translation changes the colors of the picture as it is written. Retain Background keeps the "
     "picture's background rectangle. Emulate Line Styles draws dashed lines as separate strokes."},
    {84, 60, 50, 14, IDOK, kDefault, kButton, "OK"},
};

// Each label stands directly before its field, because a static control's mnemonic moves the focus
// to the control that follows it.
const Control kNewProfile[] = {
    {6, 6, 60, 10, -1, kLabel, kStatic, "&Name:"},
    {6, 18, 130, 12, IDC_NEW_NAME, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kEdit, ""},
    {6, 36, 60, 10, -1, kLabel, kStatic, "&Template:"},
    {6, 48, 130, 60, IDC_NEW_TEMPLATES, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, kListBox, ""},
    {146, 6, 50, 14, IDOK, kDefault, kButton, "OK"},
    {146, 24, 50, 14, IDCANCEL, kPush, kButton, "Cancel"},
};

// The texts start empty, to be filled in by id. The default button is IDCANCEL, so Enter cancels
// just as Escape does.
const Control kStatus[] = {
    {6, 6, 200, 10, IDC_STATUS_VERSION, kLabel, kStatic, ""},
    {6, 20, 200, 10, IDC_STATUS_FILE, kLabel, kStatic, ""},
    {6, 36, 200, 12, IDC_STATUS_BAR, kChild | SS_BLACKFRAME, kStatic, ""},
    {81, 54, 50, 14, IDCANCEL, kDefault, kButton, "Cancel"},
};

const Template kTemplates[] = {
    {kVectorPreferenceTemplate, 192, 110, "Preferences", kVector, std::size(kVector)},
    {kRasterPreferenceTemplate, 192, 98, "Preferences", kRaster, std::size(kRaster)},
    {kProfileTemplate, 192, 110, "Profile", kVector, std::size(kVector)},
    {kHelpTemplate, 216, 80, "Help", kHelp, std::size(kHelp)},
    {kNewProfileTemplate, 202, 114, "New Profile", kNewProfile, std::size(kNewProfile)},
    {kStatusTemplate, 212, 74, "Status", kStatus, std::size(kStatus)},
};

void Byte(std::vector<uint8_t>& b, int v) { b.push_back(uint8_t(v)); }
// Low byte first: 0x1234 is stored as 34 12, and a negative value keeps its two's complement, so
// -1 becomes FF FF.
void Word(std::vector<uint8_t>& b, int v) {
  Byte(b, v & 0xFF);
  Byte(b, (v >> 8) & 0xFF);
}
void Dword(std::vector<uint8_t>& b, DWORD v) {
  Word(b, int(v & 0xFFFF));
  Word(b, int(v >> 16));
}
// A null pointer is written like an empty string, as a single zero byte.
void Text(std::vector<uint8_t>& b, const char* s) {
  for (; s && *s; ++s) Byte(b, *s);
  Byte(b, 0);
}

// Fields are packed back to back with no alignment padding and with single-byte strings, as the
// 16-bit layout requires. The order of the writes is the format itself.
std::vector<uint8_t> Encode(const Template& t) {
  std::vector<uint8_t> b;
  Dword(b, kModal);
  Byte(b, int(t.count));
  Word(b, 20), Word(b, 20), Word(b, t.cx), Word(b, t.cy);
  Byte(b, 0);  // no menu
  Byte(b, 0);  // the dialog class
  Text(b, t.caption);
  Word(b, 8);
  Text(b, "Helv");
  for (size_t i = 0; i < t.count; ++i) {
    const Control& c = t.controls[i];
    // Unlike the header, which starts with the style, a control record has its rectangle and id
    // before the style. The mask turns id -1 into 0xFFFF.
    Word(b, c.x), Word(b, c.y), Word(b, c.cx), Word(b, c.cy), Word(b, c.id & 0xFFFF);
    Dword(b, c.style);
    Byte(b, c.cls);
    Text(b, c.text);
    Byte(b, 0);  // no creation data
  }
  return b;
}

}  // namespace

HINSTANCE LibraryDialogInstance() { return OwnModule(); }

void RegisterLibraryDialogs() {
  // The resource entries point into these vectors, so they are static to keep the bytes alive
  // after the function returns.
  static std::vector<uint8_t> bytes[std::size(kTemplates)];
  static HINSTANCE registeredFor{};
  static bool registered = false;
  HINSTANCE module = LibraryDialogInstance();
  // A repeated call for the same module does nothing; a changed module handle encodes and
  // registers the templates again.
  if (registered && registeredFor.value == module.value) return;
  ResourceEntry entries[std::size(kTemplates)];
  for (size_t i = 0; i < std::size(kTemplates); ++i) {
    bytes[i] = Encode(kTemplates[i]);
    entries[i] = ResourceEntry{RT_DIALOG, kTemplates[i].name, bytes[i].data(), DWORD(bytes[i].size())};
  }
  KernelRegisterResources(module, entries, std::size(entries));
  registered = true;
  registeredFor = module;
}

}  // namespace cgi
