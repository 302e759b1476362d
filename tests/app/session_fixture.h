// The program as a user meets it, started on the headless screen and driven
// by scripted input while its message loop waits: the session fixture runs
// AppMain with a script that gives one step of input each time the program
// waits, and the helpers click, type and choose menu commands as a user
// does and look at what the drawing holds and shows.
#pragma once

#include <gtest/gtest.h>
#include <win16/win16.h>

#include <stdlib.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "app/startup.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "model/documentrecord.h"
#include "render/renderer.h"
#include "render/views.h"
#include "barpoint.h"
#include "startup_fixture.h"

namespace session {

// The screen point at the middle of the toolbox button of a tool.
inline POINT ToolButtonPoint(int16_t tool) { return BarButtonPoint(ToolboxIconBar, uint16_t(tool)); }

inline void ClickAt(POINT p) {
  KernelTestAdvanceClock(2000);  // never a double click with the last one
  UserTestMouseMove(p.x, p.y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseButton(VK_LBUTTON, FALSE);
}

// One step of the user's script each time the program waits for input.
inline int g_step = 0;
inline void (*g_script)(int step) = nullptr;
inline void UserScript() {
  if (FrameWindow && g_script) g_script(g_step++);
}

inline void NoStartupBox(HWND, bool) {}

// Runs the program with the command line while the script gives input.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = StartupServices;
    StartupServices.showStartupBox = NoStartupBox;
  }
  void TearDown() override {
    UserTestSetIdleHook(nullptr);
    StartupServices = saved_;
    FreeRenderBlocks();
    UserTestReset();
    WriteSettingsFile("");
  }

 public:
  // (Public, so that a test's helper that runs one case of a table can
  // start the program too.)
  static int Run(const char* commandLine, void (*script)(int)) {
    UserTestReset();
    MessageBoxJournalClear();
    g_step = 0;
    g_script = script;
    UserTestSetIdleHook(UserScript);
    return AppMain(AppInstance, HINSTANCE(), commandLine, SW_SHOWNORMAL);
  }

 protected:
  StartupServiceTable saved_;
};

// The settings file: selection marks off, so that a new object looks as
// the opened one, and the drawings' directory.
inline void WriteSessionSettings(const std::string& documents) {
  // (Each string is copied out of the one buffer the table loads into.)
  std::string preferences = LoadStringStatic(IDS_SECTION_PREFERENCES);
  std::string marks = LoadStringStatic(IDS_KEY_SELECTION_MARKS);
  std::string off = LoadStringStatic(IDS_OFF);
  std::string paths = LoadStringStatic(IDS_SECTION_PATHS);
  std::string documentPath = LoadStringStatic(IDS_KEY_DOCUMENT_PATH);
  WriteSettingsFile("[" + preferences + "]\n" + marks + "=" + off + "\n[" + paths + "]\n" + documentPath + "=" +
                    documents + "/\n");
}

inline void PressKey(int vk) {
  UserTestKey(vk, TRUE);
  UserTestKey(vk, FALSE);
}

// A File menu command from the keyboard: Alt+F opens the menu, the
// command's mnemonic chooses it.
inline void ChooseFromTheFileMenu(char mnemonic) {
  UserTestKey(VK_MENU, TRUE);
  PressKey('F');
  UserTestKey(VK_MENU, FALSE);
  PressKey(mnemonic);
}

constexpr char kMnemonicOpen = 'O';
constexpr char kMnemonicSaveAs = 'A';
constexpr char kMnemonicExit = 'X';

inline void ExitThroughTheFileMenu() { ChooseFromTheFileMenu(kMnemonicExit); }
// Exit, answering No when the program asks to save the drawing's changes.
inline void ExitWithoutSaving() {
  if (!DrawingSaved) MessageBoxScriptAnswers({IDNO});
  ExitThroughTheFileMenu();
}

// What the user sees of the drawing: the objects of its layers, and the
// pixels of the active view's drawing area without the last-point marker.
struct Seen {
  std::map<int, std::vector<std::vector<uint16_t>>> objects;
  std::vector<COLORREF> pixels;
};

inline Seen Look() {
  Seen seen;
  for (int16_t n = LIST_FIRST_LAYER; n <= LIST_LAST_LAYER; ++n) {
    if (!ListDescriptorOf(n)->inUse) continue;
    for (uint16_t* r : EngineTest::Live(n)) {
      std::vector<uint16_t> w(r, r + AtomLength(r));
      SetAtomFlagByte(w.data(), 0);
      SetUndoMask(w.data(), 0);
      seen.objects[n].push_back(w);
    }
  }
  if (!IsViewSlotIndex(CurrentViewSlot)) return seen;
  DrawPointMarker(-1);
  const WordRect& area = ViewSlots[CurrentViewSlot].drawing;
  HDC dc = GetDC(ActiveViewWindow);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) seen.pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(ActiveViewWindow, dc);
  // The screen as a picture when KWZ_RENDER_BMP names a folder (for looking at).
  static int shot = 0;
  if (const char* dir = std::getenv("KWZ_RENDER_BMP")) UserTestScreenshot((std::string(dir) + "/session" + std::to_string(shot++) + ".bmp").c_str());
  return seen;
}

// How many objects of the layers have the atom type.
inline int ObjectsOfType(const Seen& seen, uint8_t type) {
  int n = 0;
  for (const auto& [layer, objects] : seen.objects)
    for (const std::vector<uint16_t>& o : objects)
      if (AtomTypeByte(o.data()) == type) ++n;
  return n;
}

// ---- Pointing in views and dragging ----------------------------------------------------

// The screen point at a pixel of a view's drawing area.
inline POINT ViewPoint(int16_t slot, int dx, int dy) {
  const WordRect& area = ViewSlots[slot].drawing;
  POINT p{area.left + dx, area.top + dy};
  ClientToScreen(ViewSlots[slot].window, &p);
  return p;
}
inline POINT PointInView(int dx, int dy) { return ViewPoint(CurrentViewSlot, dx, dy); }
// The screen point at an offset from the middle of the active view's
// drawing area (which lies on the page's paper at every screen size).
inline POINT PointFromViewMiddle(int dx, int dy) {
  const WordRect& area = ViewSlots[CurrentViewSlot].drawing;
  return PointInView((area.right - area.left) / 2 + dx, (area.bottom - area.top) / 2 + dy);
}

// A click at a pixel of the active view's drawing area.
inline void ClickInView(int dx, int dy) { ClickAt(PointInView(dx, dy)); }

inline void RightClickAt(POINT p) {
  KernelTestAdvanceClock(2000);
  UserTestMouseMove(p.x, p.y);
  UserTestMouseButton(VK_RBUTTON, TRUE);
  UserTestMouseButton(VK_RBUTTON, FALSE);
}

// Two presses of the left button at one point, quickly enough to be a
// double click.
inline void DoubleClickAt(POINT p) {
  ClickAt(p);
  KernelTestAdvanceClock(50);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseButton(VK_LBUTTON, FALSE);
}

// The button (VK_LBUTTON or VK_RBUTTON) pressed at `from`, moved in steps
// to `to` and released there; the press is held long enough that the drag
// is not a quick one.
inline void DragBetween(POINT from, POINT to, int button = VK_LBUTTON, int steps = 4) {
  KernelTestAdvanceClock(2000);
  UserTestMouseMove(from.x, from.y);
  UserTestMouseButton(button, TRUE);
  KernelTestAdvanceClock(500);
  for (int i = 1; i <= steps; ++i)
    UserTestMouseMove(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
  UserTestMouseButton(button, FALSE);
}

// A drag with the left button from one pixel of the active view's drawing
// area to another.
inline void DragInView(int fromX, int fromY, int toX, int toY) {
  DragBetween(PointInView(fromX, fromY), PointInView(toX, toY), VK_LBUTTON, 2);
}

// A key pressed with Ctrl (or another modifier) held.
inline void PressWith(int modifier, int vk) {
  UserTestKey(modifier, TRUE);
  PressKey(vk);
  UserTestKey(modifier, FALSE);
}

// Characters typed as key presses (letters, digits and the blank).
inline void TypeKeys(const char* text) {
  for (const char* p = text; *p; ++p) PressKey(std::toupper(static_cast<unsigned char>(*p)));
}

// The file dialog waiting for input: its title is noted, the name typed
// into its name box and OK clicked.
inline void TypeIntoTheFileDialog(const char* name, std::string* title) {
  HWND dialog = GetActiveWindow();
  char text[64] = "";
  GetWindowText(dialog, text, sizeof text);
  *title = text;
  HWND nameBox = GetDlgItem(dialog, edt1);
  HWND ok = GetDlgItem(dialog, IDOK);
  if (!nameBox || !ok) {
    ADD_FAILURE() << "no file dialog is waiting (active window \"" << text << "\")";
    ExitThroughTheFileMenu();
    return;
  }
  SetWindowText(nameBox, name);
  RECT r;
  GetWindowRect(ok, &r);
  ClickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}


// A directory of the test's own, removed with all it holds at the end.
struct ScratchDirectory {
  std::string path;
  ScratchDirectory() {
    std::string pattern = std::string(::testing::TempDir()) + "kwzsessionXXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
    EXPECT_FALSE(path.empty());
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// With the Pen tool current: three clicks in the active view and one back
// on the first point close a curved triangle; dx moves it to the right.
inline void DrawClosedPenPath(int dx) {
  ClickInView(120 + dx, 100);
  ClickInView(300 + dx, 120);
  ClickInView(220 + dx, 260);
  ClickInView(120 + dx, 100);
  UserTestMouseMove(0, 0);
}

// The title of the active view's window.
inline std::string ActiveViewTitle() {
  char text[128] = "";
  if (ActiveViewWindow) GetWindowText(ActiveViewWindow, text, sizeof text);
  return text;
}

// ---- Menus, bars and pixels ----------------------------------------------------
// Where a command stands in the frame's menu bar: the mnemonic of its
// top-level menu and, for each popup level down to the item, the number of
// Down presses from the level's first item.
struct MenuPath {
  char topMnemonic = 0;
  std::vector<int> downs;
};

inline char MnemonicOfMenuText(const char* text) {
  for (const char* c = text; *c && c[1]; ++c) {
    if (*c != '&') continue;
    if (c[1] != '&') return char(std::toupper(static_cast<unsigned char>(c[1])));
    ++c;
  }
  return 0;
}

inline bool FindInPopup(HMENU popup, UINT id, std::vector<int>* downs) {
  int count = GetMenuItemCount(popup), selectable = 0;
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(popup, i);
    // (A popup item's state holds its item count in the high byte.)
    if (!sub && (GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_SEPARATOR)) continue;
    downs->push_back(selectable++);
    if (sub) {
      if (FindInPopup(sub, id, downs)) return true;
    } else if (GetMenuItemID(popup, i) == id) {
      return true;
    }
    downs->pop_back();
  }
  return false;
}

inline MenuPath FindMenuCommand(UINT id) {
  MenuPath path;
  HMENU bar = GetMenu(FrameWindow);
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    HMENU popup = GetSubMenu(bar, i);
    char text[80] = "";
    if (!popup || !GetMenuString(bar, UINT(i), text, sizeof text, MF_BYPOSITION)) continue;
    path.downs.clear();
    if (!FindInPopup(popup, id, &path.downs)) continue;
    path.topMnemonic = MnemonicOfMenuText(text);
    return path;
  }
  ADD_FAILURE() << "command " << id << " is in no menu";
  return path;
}

// Opens the menus down to a command from the keyboard and leaves it
// selected, so that the next step sees the menu as the user does.
inline void OpenMenuAt(UINT id) {
  MenuPath path = FindMenuCommand(id);
  if (!path.topMnemonic) return;
  UserTestKey(VK_MENU, TRUE);
  PressKey(path.topMnemonic);
  UserTestKey(VK_MENU, FALSE);
  for (size_t level = 0; level < path.downs.size(); ++level) {
    if (level > 0) PressKey(VK_RIGHT);
    for (int n = 0; n < path.downs[level]; ++n) PressKey(VK_DOWN);
  }
}

// Chooses a menu command as a user does from the keyboard (a greyed one
// leaves the menu open).
inline void ChooseMenuCommand(UINT id) {
  OpenMenuAt(id);
  PressKey(VK_RETURN);
}

// Whether a command of the frame's menu is greyed now.
inline bool MenuCommandGreyed(UINT id) {
  return (GetMenuState(GetMenu(FrameWindow), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
}

inline void ClickBarButton(uint16_t barId, uint16_t command) { ClickAt(BarButtonPoint(barId, command)); }

inline void DoubleClickBarButton(uint16_t barId, uint16_t command) { DoubleClickAt(BarButtonPoint(barId, command)); }

// The pixels of a rectangle of a window's client area, row by row.
inline std::vector<COLORREF> WindowPixels(HWND window, RECT r) {
  std::vector<COLORREF> pixels;
  HDC dc = GetDC(window);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(window, dc);
  return pixels;
}

// The pixels of the active view's drawing area, and those a full redraw
// of it paints.
inline std::vector<COLORREF> ViewPixels() { return Look().pixels; }
inline std::vector<COLORREF> RedrawnViewPixels() {
  InvalidateRect(ActiveViewWindow, nullptr, TRUE);
  UpdateWindow(ActiveViewWindow);
  return ViewPixels();
}

// The screen point at the middle of a window's maximise box.
inline POINT MaximiseBoxPoint(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return POINT{r.right - GetSystemMetrics(SM_CXFRAME) - GetSystemMetrics(SM_CXSIZE) / 2,
               r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYSIZE) / 2};
}

// The title of the active window (a dialog the command opened).
inline std::string ActiveWindowTitle() {
  char text[80] = "";
  GetWindowText(GetActiveWindow(), text, sizeof text);
  return text;
}

}  // namespace session
