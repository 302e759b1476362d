// Help-pick mode across the frame and its bars: Shift+F1 enters it, a menu
// command or a bar button then asks for its help instead of acting, Esc
// leaves it, and what the mode enabled is greyed again afterwards.
#include "app/frame/helppick.h"

#include "app/frame/commands.h"
#include "app/bars/iconbar.h"
#include "app/bars/iconbarengine.h"
#include "app/frame/msgloop.h"
#include "barpoint.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "model/select.h"
#include "exchange/clipboard.h"
#include "frame_fixture.h"

namespace {

class HelpPickTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Nothing is selected, whatever the tests before left.
    ObjectsSelected = 0;
    PointsSelected = 0;
    HelpPickMode = 0;
    LastHelpRequest = HelpRequest{0, 0};
    SetFocus(frame_);
  }
  void TearDown() override {
    HelpPickMode = 0;
    DestroyButtonBars();
    FrameTest::TearDown();
  }
  // The program's message loop in small.
  void Pump() {
    LoopTargets targets{frame_, Frame.mdiClient, FrameAccelerators(), {}, CurrentToolId};
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) RouteMessage(targets, &m);
  }
  void ShiftF1() {
    PressKeys({VK_SHIFT, VK_F1});
    Pump();
  }
  UINT TileState() { return GetMenuState(GetMenu(frame_), CMD_TILE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED); }
  static uint8_t* ButtonState(uint16_t barId, uint16_t command) {
    IconBar* bar = FindBar(barId);
    IconBarRequest rq{};
    rq.barId = barId;
    rq.command = command;
    if (!bar || IconBarCommand(IB_FIND_COMMAND, &rq) != 0) return nullptr;
    return &FindButton(*bar, rq.button)->state;
  }
  static void ClickButton(uint16_t barId, uint16_t command) {
    POINT p = BarButtonPoint(barId, command);
    KernelTestAdvanceClock(2000);
    UserTestMouseMove(p.x, p.y);
    UserTestMouseButton(VK_LBUTTON, TRUE);
    UserTestMouseButton(VK_LBUTTON, FALSE);
    Drain();
  }
};

TEST_F(HelpPickTest, ShiftF1ThenAGreyedMenuCommandShowsItsHelpAndGreysItAgain) {
  EnableMenuItem(GetMenu(frame_), CMD_TILE, MF_BYCOMMAND | MF_GRAYED);
  ShiftF1();
  ASSERT_EQ(HelpPickMode, 1);
  EXPECT_EQ(TileState(), 0u) << "every item can be picked";
  // Alt+W opens the Window menu, T picks Tile.
  PressKeys({VK_MENU, 'W'});
  PressKeys({'T'});
  Pump();
  EXPECT_EQ(LastHelpRequest.kind, kHelpContext);
  EXPECT_EQ(LastHelpRequest.context, CMD_TILE);
  EXPECT_EQ(HelpPickMode, 0);
  EXPECT_EQ(TileState(), static_cast<UINT>(MF_GRAYED));
  // Out of the mode the greyed command is not picked.
  LastHelpRequest = HelpRequest{0, 0};
  PressKeys({VK_MENU, 'W'});
  PressKeys({'T'});
  PressKeys({VK_ESCAPE});
  Pump();
  EXPECT_EQ(LastHelpRequest.kind, 0);
}

TEST_F(HelpPickTest, EscLeavesTheModeAndAFurtherShiftF1KeepsIt) {
  EnableMenuItem(GetMenu(frame_), CMD_TILE, MF_BYCOMMAND | MF_GRAYED);
  ShiftF1();
  ShiftF1();  // already on: still on, nothing asked
  EXPECT_EQ(HelpPickMode, 1);
  EXPECT_EQ(LastHelpRequest.kind, 0);
  // The focus is in the empty frame's MDI client: Esc still ends the mode.
  PressKeys({VK_ESCAPE});
  Pump();
  EXPECT_EQ(HelpPickMode, 0);
  EXPECT_EQ(LastHelpRequest.kind, 0);
  EXPECT_EQ(TileState(), static_cast<UINT>(MF_GRAYED));
  // The frame runs its commands again.
  OpenClipboard(HWND());
  EmptyClipboard();
  CloseClipboard();
  Command(CMD_COPY);
  EXPECT_TRUE(IsPrivateFormatOnClipboard());
}

TEST_F(HelpPickTest, ABarButtonShowsItsHelpInsteadOfActing) {
  ASSERT_TRUE(IconBarWindow(CommandIconBar));
  ASSERT_TRUE(IconBarWindow(ToolboxIconBar));
  uint8_t* copy = ButtonState(CommandIconBar, CMD_COPY);
  ASSERT_TRUE(copy);
  *copy = IBS_DISABLED;
  // Shift+F1 in a bar is the same mode as in the frame.
  SendMessage(IconBarWindow(CommandIconBar), WM_KEYDOWN, VK_F1, 0);
  EXPECT_EQ(HelpPickMode, 0) << "F1 without Shift";
  UserTestKey(VK_SHIFT, TRUE);
  Drain();
  SendMessage(IconBarWindow(CommandIconBar), WM_KEYDOWN, VK_F1, 0);
  UserTestKey(VK_SHIFT, FALSE);
  Drain();
  ASSERT_EQ(HelpPickMode, 1);
  EXPECT_EQ(*ButtonState(CommandIconBar, CMD_COPY), IBS_UP) << "every button can be picked";

  ClearEntryCallJournal();
  ClickButton(CommandIconBar, CMD_COPY);
  EXPECT_EQ(LastHelpRequest.kind, kHelpContext);
  EXPECT_EQ(LastHelpRequest.context, CMD_COPY);
  EXPECT_FALSE(EntryCalled("ClipboardCommand")) << "the command did not run";
  EXPECT_EQ(HelpPickMode, 0);
  EXPECT_EQ(*ButtonState(CommandIconBar, CMD_COPY), IBS_DISABLED) << "greyed again";

  // A tool's button asks for the tool's topic; the tool stays.
  int16_t toolBefore = CurrentToolId;
  ShiftF1();
  ASSERT_EQ(HelpPickMode, 1);
  ClickButton(ToolboxIconBar, kToolText);
  EXPECT_EQ(LastHelpRequest.context, 1000 + kToolText);
  EXPECT_EQ(CurrentToolId, toolBefore);
  EXPECT_EQ(HelpPickMode, 0);
}

TEST_F(HelpPickTest, EnableAllBarButtonsSetsEveryButtonUp) {
  ASSERT_TRUE(IconBarWindow(CommandIconBar));
  for (uint16_t command : {CMD_COPY, CMD_CUT}) *ButtonState(CommandIconBar, command) = IBS_DISABLED;
  EnableAllBarButtons(0);  // no bar: nothing
  EXPECT_EQ(*ButtonState(CommandIconBar, CMD_CUT), IBS_DISABLED);
  EnableAllBarButtons(CommandIconBar);
  IconBar* bar = FindBar(CommandIconBar);
  for (const IconButton& b : bar->buttons) EXPECT_EQ(b.state, IBS_UP) << b.command;
}

}  // namespace
