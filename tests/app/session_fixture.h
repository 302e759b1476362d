// The program as a user meets it, started on the headless screen and driven
// by scripted input while its message loop waits: the session fixture runs
// AppMain with a script that gives one step of input each time the program
// waits, and the helpers click, type and choose menu commands as a user
// does and look at what the drawing holds and shows.
#pragma once

#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "app/startup.h"
#include "base/dlghelp.h"
#include "base/msgbox.h"
#include "base/viewtable.h"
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

// Runs the program with the command line while the script gives input;
// the settings file holds `settings`.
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
  static int Run(const char* commandLine, void (*script)(int)) {
    UserTestReset();
    MessageBoxJournalClear();
    g_step = 0;
    g_script = script;
    UserTestSetIdleHook(UserScript);
    return AppMain(AppInstance, HINSTANCE(), commandLine, SW_SHOWNORMAL);
  }
  StartupServiceTable saved_;
};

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
  if (!IsViewSlotIndex(ActiveViewSlot)) return seen;
  DrawPointMarker(-1);
  const WordRect& area = ViewSlots[ActiveViewSlot].drawing;
  HDC dc = GetDC(ActiveViewWindow);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) seen.pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(ActiveViewWindow, dc);
  // The screen as a picture when KWZ_RENDER_BMP names a folder (for looking at).
  static int shot = 0;
  if (const char* dir = std::getenv("KWZ_RENDER_BMP")) UserTestScreenshot((std::string(dir) + "/session" + std::to_string(shot++) + ".bmp").c_str());
  return seen;
}

// A click at a pixel of the active view's drawing area.
inline void ClickInView(int dx, int dy) {
  const WordRect& area = ViewSlots[ActiveViewSlot].drawing;
  POINT p{area.left + dx, area.top + dy};
  ClientToScreen(ActiveViewWindow, &p);
  ClickAt(p);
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

}  // namespace session
