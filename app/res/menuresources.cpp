// The menu is one table of lines in the order of the Windows 3.x menu
// template: a popup line is followed by its items, and the last line of each
// popup (and of the bar) carries MF_END. The accelerators are one table of
// entries written in the 5-byte resource layout.
//
// Ctrl+letter accelerators are the letter's control code (Ctrl+A is 1) and
// match WM_CHAR, which the message loop hands to the accelerators only while
// Ctrl is down, so Tab, Enter and Backspace typed into a text never run the
// commands that share their codes. Every other key is a virtual key with its
// modifiers; none is a plain or shifted printable character except Shift+F
// and Shift+B, which the frame gives back to the text tool as typing while
// that tool is current (app/frameedit.cpp).
#include "app/res/menuresources.h"

#include <iterator>
#include <string>
#include <vector>

#include "app/frame/commands.h"
#include "base/msgbox.h"
#include "base/res/strings.h"

namespace {

constexpr uint16_t kPop = MF_POPUP;
constexpr uint16_t kEnd = MF_END;
// A separator line has no id and no text; the flag marks it for the reader.
constexpr uint16_t kSep = MF_SEPARATOR;
// The frame paints an owner-drawn item for its id (WM_DRAWITEM).
constexpr uint16_t kOwnerDrawn = MF_OWNERDRAW;

struct MenuLine {
  uint16_t flags;
  uint16_t id;  // 0 for popups and separators
  const char* text;
};

// The About item's text is built from the program's title.
constexpr const char* kAboutText = nullptr;

constexpr MenuLine kMenu[] = {
    {kPop, 0, "&File"},
    {0, CMD_NEW, "&New   \tCtrl+N"},
    {0, CMD_OPEN, "&Open...\tCtrl+O"},
    {0, CMD_SAVE, "&Save\tCtrl+S"},
    {0, CMD_SAVE_AS, "Save &as..."},
    {kSep, 0, ""},
    {0, CMD_IMPORT, "&Import..."},
    {0, CMD_EXPORT, "&Export..."},
    {kSep, 0, ""},
    {0, CMD_PAGE_SETUP, "Pa&ge setup..."},
    {0, CMD_PRINT, "&Print...\tCtrl+P"},
    {0, CMD_PRINT_SETUP, "P&rint setup..."},
    {kSep, 0, ""},
    {kEnd, CMD_EXIT, "E&xit\tAlt+F4"},

    {kPop, 0, "&Edit"},
    {0, CMD_UNDO, "&Undo\tCtrl+Z"},
    {0, CMD_REDO, "&Redo\tCtrl+R"},
    {kSep, 0, ""},
    {0, CMD_CUT, "Cu&t\tCtrl+X"},
    {0, CMD_COPY, "&Copy\tCtrl+C"},
    {0, CMD_PASTE, "&Paste\tCtrl+V"},
    {0, CMD_PASTE_ON_PATH, "Paste on pat&h"},
    {0, CMD_PASTE_SPECIAL, "Paste &special..."},
    {0, CMD_CLEAR, "Cl&ear\tDel"},
    {kSep, 0, ""},
    {0, CMD_SELECT_ALL, "Select &all\tCtrl+A"},
    {kEnd, CMD_DUPLICATE, "&Duplicate\tCtrl+D"},

    {kPop, 0, "&Arrange"},
    {0, CMD_LOCK, "&Lock\tCtrl+L"},
    {0, CMD_UNLOCK, "Unloc&k\tCtrl+K"},
    {kSep, 0, ""},
    {kPop, 0, "&Move"},
    {0, CMD_TO_FRONT, "To &front\tCtrl+F"},
    {0, CMD_TO_BACK, "To &back\tCtrl+B"},
    {0, CMD_FORWARD_ONE, "F&orward by one\tShift+F"},
    {kEnd, CMD_BACKWARD_ONE, "B&ackward by one\tShift+B"},
    {0, CMD_ALIGN, "Al&ign...\tCtrl+I"},
    {kSep, 0, ""},
    {0, CMD_GROUP, "&Group\tCtrl+G"},
    {0, CMD_UNGROUP, "&Ungroup\tCtrl+U"},
    {0, CMD_COMBINE, "&Combine"},
    {0, CMD_BREAK_APART, "Break &apart"},
    {kSep, 0, ""},
    {kEnd, CMD_CREATE_PATTERN, "Create &pattern"},

    {kPop, 0, "&Color"},
    {kPop, 0, "&Fill"},
    {0, CMD_FILL_NONE, "N&one"},
    {0, CMD_FILL_BLACK, "&Black"},
    {0, CMD_FILL_WHITE, "&White"},
    {0, CMD_FILL_MIX, "&Mix..."},
    {0, CMD_FILL_NAMED, "&Named..."},
    {0, CMD_FILL_GRADIENT, "&Gradient..."},
    {0, CMD_FILL_RADIAL, "&Radial..."},
    {0, CMD_FILL_PATTERN, "P&attern..."},
    {kEnd, CMD_FILL_TEXTURED, "&Textured..."},
    {kPop, 0, "&Line"},
    {0, CMD_LINE_NONE, "N&one"},
    {0, CMD_LINE_BLACK, "&Black"},
    {0, CMD_LINE_WHITE, "&White"},
    {0, CMD_LINE_MIX, "&Mix..."},
    {0, CMD_LINE_NAMED, "&Named..."},
    {kEnd, CMD_LINE_TEXTURED, "&Textured..."},
    // The line styles are dash samples the frame paints.
    {kPop, 0, "Line st&yle"},
    {kOwnerDrawn, 420, ""},
    {kOwnerDrawn, 421, ""},
    {kOwnerDrawn, 422, ""},
    {kOwnerDrawn, 423, ""},
    {kOwnerDrawn, 424, ""},
    {kOwnerDrawn, 425, ""},
    {kOwnerDrawn, 426, ""},
    {kEnd, CMD_DASH_OTHER, "&Other..."},
    {kPop, 0, "Line &width"},
    {0, 430, "0.0 pt"},
    {0, 431, "0.25 pt"},
    {0, 432, "0.5 pt"},
    {0, 433, "0.75 pt"},
    {0, 434, "1.0 pt"},
    {0, 435, "1.5 pt"},
    {0, 436, "2.0 pt"},
    {0, 437, "4.0 pt"},
    {0, 438, "8.0 pt"},
    {kEnd, CMD_WIDTH_OTHER, "&Other..."},
    {kSep, 0, ""},
    {0, CMD_ALL_ATTRIBUTES, "All attribut&es...\tCtrl+E"},
    {0, CMD_MATCH_ATTRIBUTES, "&Match attributes\tCtrl+M"},
    {0, CMD_APPLY_ATTRIBUTES, "Appl&y attributes\tCtrl+Y"},
    {kSep, 0, ""},
    {kPop | kEnd, 0, "&Palette"},
    {0, CMD_PALETTE_GET, "&Get..."},
    {kEnd, CMD_PALETTE_SAVE, "&Save..."},

    {kPop, 0, "Effect&s"},
    {0, CMD_QUICK_EFFECTS, "&Quick Vexo..."},
    {kPop, 0, "P&ath effects"},
    {0, CMD_SIMPLIFY, "&Simplify"},
    {0, CMD_MELD, "&Meld"},
    {0, CMD_INTERSECT, "&Intersect"},
    {0, CMD_SUBTRACT, "&Subtract"},
    {kEnd, CMD_PUNCH, "&Punch"},
    {kPop, 0, "&Warp"},
    {0, CMD_WARP_ADD, "&Add"},
    {0, CMD_WARP_REMOVE, "&Remove"},
    {0, CMD_WARP_PERMANENT, "Per&manent"},
    {0, CMD_COPY_WARP, "&Copy warp"},
    {kEnd, CMD_PASTE_WARP, "&Paste warp"},
    {kPop, 0, "&Perspective"},
    {0, CMD_PERSPECTIVE_ADD, "&Add"},
    {0, CMD_PERSPECTIVE_REMOVE, "&Remove"},
    {0, CMD_PERSPECTIVE_PERMANENT, "Per&manent"},
    {0, CMD_COPY_PERSPECTIVE, "&Copy perspective"},
    {kEnd, CMD_PASTE_PERSPECTIVE, "&Paste perspective"},
    {0, CMD_EXTRUDE, "&Extrude..."},
    {kSep, 0, ""},
    {0, CMD_BLEND, "&Blend two paths..."},
    {0, CMD_LINEAR_COPY, "&Linear copy..."},
    {0, CMD_RECTANGULAR_COPY, "&Rectangular copy..."},
    {kEnd, CMD_CIRCULAR_COPY, "&Circular copy..."},

    {kPop, 0, "&Text"},
    // The font items are inserted in front of "Other..." by the text menu.
    {kPop, 0, "&Font"},
    {kEnd, CMD_FONT_OTHER, "&Other..."},
    // The style items replace the separator that holds their first id.
    {kPop, 0, "St&yle"},
    {kSep | kEnd, CMD_STYLE_FIRST, ""},
    {kPop, 0, "&Size"},
    {0, 363, "7"},
    {0, 364, "8"},
    {0, 365, "9"},
    {0, 366, "10"},
    {0, 367, "11"},
    {0, 368, "12"},
    {0, 369, "14"},
    {0, 370, "18"},
    {0, 371, "24"},
    {0, 372, "36"},
    {0, 373, "48"},
    {0, 374, "72"},
    {kEnd, CMD_SIZE_OTHER, "&Other..."},
    {0, CMD_TEXT_ATTRIBUTES, "All a&ttributes...\tCtrl+T"},
    {kSep, 0, ""},
    {0, CMD_SHAPE_TO_PATH, "Shape to &path"},
    {0, CMD_SHAPE_BETWEEN_PATHS, "&Shape between two paths"},
    {0, CMD_FIT_ABOVE_PATH, "Fit &above path"},
    {0, CMD_FIT_BELOW_PATH, "Fit &below path"},
    {kSep, 0, ""},
    {kEnd, CMD_CONVERT_TO_PATHS, "&Convert to paths"},

    {kPop, 0, "&Options"},
    {0, CMD_SNAP_TOGGLE, "&Snap on"},
    {kPop, 0, "Snap &to"},
    {0, CMD_SNAP_TO_GRID, "To &grid && guides"},
    {kEnd, CMD_SNAP_TO_POINTS, "To &points"},
    {kSep, 0, ""},
    {0, CMD_STORE_LAST_POINT, "Store &last pt\tF5"},
    {0, CMD_RECALL_LAST_POINT, "&Recall last pt\tF6"},
    {0, CMD_STORE_ORIGIN, "Store &origin\tF7"},
    {0, CMD_RECALL_ORIGIN, "Re&call origin\tF8"},
    {kSep, 0, ""},
    {0, CMD_GUIDELINES, "&Guidelines..."},
    {0, CMD_MEASUREMENTS, "&Measurements..."},
    {0, CMD_PREFERENCES, "&Preferences..."},
    {kEnd, CMD_DISPLAY, "&Display..."},

    {kPop, 0, "&Window"},
    {0, CMD_NEW_OUTLINE, "New &outline"},
    {0, CMD_NEW_PREVIEW, "New &preview"},
    {0, CMD_PREVIEW_OUTLINE, "P&review/Outline\tF9"},
    {0, CMD_FULL_SCREEN, "&Full screen preview\tF2"},
    {kSep, 0, ""},
    {0, CMD_CASCADE, "&Cascade\tShift+F5"},
    {0, CMD_TILE, "&Tile\tShift+F4"},
    {kEnd, CMD_NEXT_WINDOW, "&Next window\tCtrl+F6"},

    {kPop | kEnd, 0, "&Help"},
    {0, CMD_HELP_CONTENTS, "&Contents..."},
    {0, CMD_HELP_SEARCH, "&Search..."},
    {0, CMD_HELP_HOW_TO, "&How to..."},
    {0, CMD_HELP_KEYBOARD, "&Keyboard..."},
    {0, CMD_HELP_GETTING_HELP, "&Getting Help..."},
    {kSep, 0, ""},
    {kEnd, CMD_ABOUT, kAboutText},
};

struct AccelEntry {
  uint8_t flags;
  uint16_t key;
  uint16_t command;
};

constexpr uint8_t kVirt = FVIRTKEY;
constexpr uint8_t kShift = FVIRTKEY | FSHIFT;
constexpr uint8_t kCtrl = FVIRTKEY | FCONTROL;
constexpr uint8_t kAlt = FVIRTKEY | FALT;
constexpr uint8_t kCtrlAlt = FVIRTKEY | FCONTROL | FALT;
constexpr uint8_t kShiftCtrl = FVIRTKEY | FSHIFT | FCONTROL;
constexpr uint8_t kChar = 0;  // a control code typed with Ctrl

constexpr uint16_t ControlCode(char letter) { return static_cast<uint16_t>(letter - 'A' + 1); }

constexpr AccelEntry kAccelerators[] = {
    {kChar, ControlCode('N'), CMD_NEW},
    {kChar, ControlCode('O'), CMD_OPEN},
    {kChar, ControlCode('S'), CMD_SAVE},
    {kChar, ControlCode('P'), CMD_PRINT},
    {kAlt, VK_F4, CMD_EXIT},
    {kChar, ControlCode('G'), CMD_GROUP},
    {kChar, ControlCode('U'), CMD_UNGROUP},
    {kChar, ControlCode('F'), CMD_TO_FRONT},
    {kChar, ControlCode('B'), CMD_TO_BACK},
    {kChar, ControlCode('L'), CMD_LOCK},
    {kChar, ControlCode('K'), CMD_UNLOCK},
    {kChar, ControlCode('I'), CMD_ALIGN},
    {kShift, 'F', CMD_FORWARD_ONE},
    {kShift, 'B', CMD_BACKWARD_ONE},
    {kChar, ControlCode('E'), CMD_ALL_ATTRIBUTES},
    {kChar, ControlCode('M'), CMD_MATCH_ATTRIBUTES},
    {kChar, ControlCode('Y'), CMD_APPLY_ATTRIBUTES},
    {kChar, ControlCode('T'), CMD_TEXT_ATTRIBUTES},
    {kVirt, VK_F3, CMD_SNAP_RESTORE},
    {kVirt, VK_F4, CMD_SNAP_SUSPEND},
    {kCtrl, VK_F6, CMD_NEXT_WINDOW},
    {kVirt, VK_F5, CMD_STORE_LAST_POINT},
    {kVirt, VK_F6, CMD_RECALL_LAST_POINT},
    {kVirt, VK_F7, CMD_STORE_ORIGIN},
    {kVirt, VK_F8, CMD_RECALL_ORIGIN},
    {kShift, VK_F5, CMD_CASCADE},
    {kShift, VK_F4, CMD_TILE},
    {kVirt, VK_F9, CMD_PREVIEW_OUTLINE},
    {kVirt, VK_F2, CMD_FULL_SCREEN},
    {kShift, VK_F1, CMD_HELP_PICK},
    {kChar, ControlCode('Z'), CMD_UNDO},
    {kAlt, VK_BACK, CMD_UNDO},
    {kChar, ControlCode('R'), CMD_REDO},
    {kChar, ControlCode('X'), CMD_CUT},
    {kShift, VK_DELETE, CMD_CUT},
    {kChar, ControlCode('C'), CMD_COPY},
    {kCtrl, VK_INSERT, CMD_COPY},
    {kChar, ControlCode('V'), CMD_PASTE},
    {kShift, VK_INSERT, CMD_PASTE},
    {kVirt, VK_DELETE, CMD_CLEAR},
    {kChar, ControlCode('A'), CMD_SELECT_ALL},
    {kChar, ControlCode('D'), CMD_DUPLICATE},
    {kCtrl, VK_SPACE, CMD_CTRL_SPACE},
};

// The nudge keys: the four arrows, Home and End in command order.
constexpr uint16_t kNudgeKeys[] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_HOME, VK_END};
constexpr int kNudgeKeyCount = 6;
constexpr int kAltNudgeKeyCount = 4;  // Alt takes the arrows only
struct NudgeGroup {
  uint16_t first;
  uint8_t flags;
  int keys;
};
constexpr NudgeGroup kNudgeGroups[] = {
    {300, kVirt, kNudgeKeyCount},    {306, kShift, kNudgeKeyCount},      {312, kCtrl, kNudgeKeyCount},
    {318, kShiftCtrl, kNudgeKeyCount}, {324, kAlt, kAltNudgeKeyCount}, {328, kCtrlAlt, kAltNudgeKeyCount},
};

void PutByte(std::vector<uint8_t>& b, int v) { b.push_back(static_cast<uint8_t>(v)); }
void PutWord(std::vector<uint8_t>& b, int v) {
  PutByte(b, v & 0xFF);
  PutByte(b, (v >> 8) & 0xFF);
}
void PutString(std::vector<uint8_t>& b, const std::string& s) {
  for (char c : s) PutByte(b, c);
  PutByte(b, 0);
}

std::vector<uint8_t> EncodeMenu() {
  std::vector<uint8_t> b;
  PutWord(b, 0);  // version
  PutWord(b, 0);  // header size
  std::string about = std::string("&About ") + LoadStringStatic(IDS_PROGRAM_TITLE) + "...";
  for (const MenuLine& line : kMenu) {
    PutWord(b, line.flags);
    if (!(line.flags & MF_POPUP)) PutWord(b, line.id);
    PutString(b, line.text ? line.text : about);
  }
  return b;
}

void PutAccel(std::vector<uint8_t>& b, uint8_t flags, uint16_t key, uint16_t command) {
  PutByte(b, flags);
  PutWord(b, key);
  PutWord(b, command);
}

std::vector<uint8_t> EncodeAccelerators() {
  std::vector<uint8_t> b;
  for (const AccelEntry& a : kAccelerators) PutAccel(b, a.flags, a.key, a.command);
  for (const NudgeGroup& g : kNudgeGroups)
    for (int k = 0; k < g.keys; ++k) PutAccel(b, g.flags, kNudgeKeys[k], static_cast<uint16_t>(g.first + k));
  b[b.size() - 5] |= 0x80;  // the last entry
  return b;
}

std::vector<uint8_t> g_menu;
std::vector<uint8_t> g_accelerators;

}  // namespace

void RegisterFrameMenuResources(HINSTANCE module) {
  if (g_menu.empty()) {
    g_menu = EncodeMenu();
    g_accelerators = EncodeAccelerators();
  }
  const ResourceEntry entries[] = {
      {RT_MENU, "MELK_MENU", g_menu.data(), static_cast<DWORD>(g_menu.size())},
      {RT_ACCELERATOR, "MelkAccel", g_accelerators.data(), static_cast<DWORD>(g_accelerators.size())},
  };
  KernelRegisterResources(module, entries, std::size(entries));
}
