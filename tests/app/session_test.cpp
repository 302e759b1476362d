// The program as a user meets it, started on the headless screen and driven
// by scripted mouse input while its message loop waits: the Pen tool picked
// in the toolbox by a click on its button.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include "app/iconbarengine.h"
#include "app/startup.h"
#include "base/dlghelp.h"
#include "base/iconbar.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/toolevent.h"
#include "startup_fixture.h"

namespace {

// The screen point at the middle of the toolbox button of a tool.
POINT ToolButtonPoint(int16_t tool) {
  POINT p{-1, -1};
  IconBar* bar = FindBar(ToolboxIconBar);
  if (!bar) return p;
  IconBarRequest rq{};
  rq.barId = ToolboxIconBar;
  rq.command = uint16_t(tool);
  if (IconBarCommand(IB_FIND_COMMAND, &rq) != 0) return p;
  IconButton* button = FindButton(*bar, rq.button);
  if (!button) return p;
  RECT cell = ButtonCell(*bar, *button);
  p = POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ClientToScreen(bar->window, &p);
  return p;
}

void ClickAt(POINT p) {
  KernelTestAdvanceClock(2000);  // never a double click with the last one
  UserTestMouseMove(p.x, p.y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseButton(VK_LBUTTON, FALSE);
}

// One step of the user's script each time the program waits for input.
int g_step = 0;
int16_t g_toolAfterClick = -1;
void UserScript() {
  if (!FrameWindow) return;
  switch (g_step++) {
    case 0: ClickAt(ToolButtonPoint(kToolPen)); break;
    case 1:
      g_toolAfterClick = CurrentToolId;
      PostMessage(FrameWindow, WM_CLOSE, 0, 0);
      break;
    default: break;
  }
}

void NoStartupBox(HWND, bool) {}

TEST(Session, ThePenIsPickedInTheToolbox) {
  UserTestReset();
  MessageBoxJournalClear();
  WriteSettingsFile("");
  StartupServiceTable saved = StartupServices;
  StartupServices.showStartupBox = NoStartupBox;
  g_step = 0;
  UserTestSetIdleHook(UserScript);
  EXPECT_EQ(AppMain(AppInstance, HINSTANCE(), "", SW_SHOWNORMAL), 0);
  UserTestSetIdleHook(nullptr);
  StartupServices = saved;
  UserTestReset();
  WriteSettingsFile("");
  EXPECT_EQ(g_toolAfterClick, kToolPen);
}

}  // namespace
