// Shared pieces of the USER tests: a recorder window procedure that logs the
// messages its windows receive, a pump that runs the queue dry, and a
// fresh session per test on the headless screen with the test clock.
#pragma once

#include <gtest/gtest.h>
#include <win16/win16.h>

#include <string>
#include <vector>

namespace usertest {

// One logged message: the window's name and the message's name.
struct Logged {
  std::string who;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Logged>& Log();
// The names of the logged messages, "who:WM_X", keeping only the messages
// in `only` when it is not empty.
std::vector<std::string> Names(const std::vector<UINT>& only = {});
void ClearLog();
const char* MessageName(UINT msg);

// Registers the recorder class "Rec" (with `style`) once per style value;
// returns the class name.
const char* RecorderClass(UINT style = 0);
// A window of the recorder class; its name in the log is `name`.
HWND MakeWindow(const char* name, DWORD style, int x, int y, int w, int h, HWND parent = HWND(), UINT clsStyle = 0,
                int id = 0);
void Name(HWND hwnd, const std::string& name);

// Runs the queue until nothing is left (with a limit against loops).
void Pump();
// Clicks: moves to the screen point, presses and releases.
void Click(int x, int y, int vk = VK_LBUTTON);
void Key(int vk);

// Runs the queue dry, offering each message to the modeless dialog first.
void PumpDialog(HWND dlg);
// A key pressed and released (with Shift or Alt held), then PumpDialog.
void DialogKey(HWND dlg, int vk, bool shift = false, bool alt = false);

// Paints recorded: the order of WM_PAINT by window name.
std::vector<std::string> PaintOrder();

// With KWZ_DIALOG_HOLD_MS set, runs the message loop on the host clock for
// that long, so that a screen grab sees what is shown (scripts/
// dialog-screenshot); otherwise does nothing.
void HoldForScreenGrab();

// Pixels of the screen.
COLORREF ScreenPixel(int x, int y);

class Session : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace usertest
