// The button bars on the headless screen: clicks on the toolbox select its
// tools, greyed icon-bar buttons stay silent, floating and docking keep the
// layout, and the bars' state comes back from the settings file.
#include "app/bars/iconbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/bars/iconbarengine.h"
#include "barpoint.h"
#include "base/frameservices.h"
#include "base/res/strings.h"
#include "tools/tools.h"

namespace {

// The bars read this settings file when they are created, so a test plants or clears values here
// before it calls CreateToolbox or CreateCommandBar.
constexpr char kSettings[] = "KWZ110.INI";
// Tool ids double as the toolbox's command numbers. There is no 11, and 15 is last on purpose: the
// first test relies on the final click being Zoom to show that LastDrawingTool stays at 14.
const int16_t kToolboxTools[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};

std::vector<WPARAM> g_commands;
std::vector<int16_t> g_selected;
std::vector<uint16_t> g_dialogs;
// Sampled inside the dialog hook, because the bars are enabled again by the time a test can look.
bool g_barsEnabledInDialog = true;

LRESULT FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) g_commands.push_back(wParam);
  return DefWindowProc(window, message, wParam, lParam);
}

void RecordTool(int16_t tool) { g_selected.push_back(tool); }

int16_t RecordDialog(HWND, uint16_t templateId) {
  g_dialogs.push_back(templateId);
  g_barsEnabledInDialog = IsWindowEnabled(IconBarWindow(ToolboxIconBar)) != 0;
  return 0;
}

// Each test gets a fresh frame window and real bars, driven by simulated mouse input. What the
// bars report is caught in the globals above: icon-bar commands arrive at FrameProc as WM_COMMAND,
// tool choices and tool dialogs come through BarHooks. Input is only queued, so a test must drain
// the messages before it checks anything.
class IconBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A controlled clock lets the helpers decide whether two presses count as a double-click,
    // however slowly the test runs.
    KernelTestSetClock(100000);
    UserTestReset();
    ResetBarHooks();
    BarHooks.selectTool = RecordTool;
    BarHooks.runToolDialog = RecordDialog;
    g_commands.clear();
    g_selected.clear();
    g_dialogs.clear();
    // A null key deletes the whole section. Without this, a position or mode kept by an earlier
    // test would be restored into the next one's bars.
    for (const char* section : {"Toolbox", "Iconbar"}) WritePrivateProfileString(section, nullptr, nullptr, kSettings);
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "IconBarTestFrame";
    // A window class outlives the window made from it, so from the second test on it is already
    // registered and registering it again would fail.
    if (!GetClassInfo(HINSTANCE(), wc.lpszClassName, &wc)) RegisterClass(&wc);
    frame_ = CreateWindow("IconBarTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, HWND(),
                          HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(frame_);
  }
  void TearDown() override {
    DestroyButtonBars();
    FrameServices.iconBarCommand = StandInIconBarCommand;
    ResetBarHooks();
    UserTestReset();
    KernelTestRealClock();
  }
  static void Drain() {
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  // The screen point at the middle of a button's cell.
  static POINT ButtonPoint(uint16_t barId, uint16_t command) { return BarButtonPoint(barId, command); }
  static void ClickAt(POINT p) {
    KernelTestAdvanceClock(2000);  // never a double-click with the last one
    UserTestMouseMove(p.x, p.y);
    UserTestMouseButton(VK_LBUTTON, TRUE);
    UserTestMouseButton(VK_LBUTTON, FALSE);
    Drain();
  }
  // The clock is not advanced between the two presses, so the second falls within the double-click
  // time of the first. ClickAt has already drained its messages, so the first click takes full
  // effect, including selecting a tool, before the second press arrives.
  static void DoubleClickAt(POINT p) {
    ClickAt(p);
    UserTestMouseButton(VK_LBUTTON, TRUE);
    UserTestMouseButton(VK_LBUTTON, FALSE);
    Drain();
  }
  // The find operation fills in rq.button, which the state operation then reads from the same
  // request. The find result is not checked here, so the command must be on the bar.
  static uint8_t StateOfCommand(uint16_t barId, uint16_t command) {
    IconBarRequest rq{};
    rq.barId = barId;
    rq.command = command;
    IconBarCommand(IB_FIND_COMMAND, &rq);
    IconBarCommand(IB_GET_STATE, &rq);
    return rq.state;
  }
  // Cells come in the bar's button order, so two snapshots can be compared index by index. The bar
  // must exist, as the pointer is used unchecked.
  static std::vector<RECT> Cells(uint16_t barId) {
    std::vector<RECT> cells;
    IconBar* bar = FindBar(barId);
    for (const IconButton& b : bar->buttons) cells.push_back(ButtonCell(*bar, b));
    return cells;
  }
  static IconBarRequest BarState(uint16_t barId) {
    IconBarRequest rq{};
    rq.barId = barId;
    EXPECT_EQ(IconBarCommand(IB_GET_BAR_STATE, &rq), 0u);
    return rq;
  }
  HWND frame_;
};

bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
      return false;
  return true;
}

TEST_F(IconBarTest, ClickingEachToolboxButtonSelectsItsToolAndMovesTheLatch) {
  ASSERT_TRUE(CreateCommandBar(frame_));
  ASSERT_TRUE(CreateToolbox(frame_));
  // Minus one means no button has been clicked yet, so the first round has no earlier latch to
  // check.
  int16_t previous = -1;
  for (int16_t tool : kToolboxTools) {
    ClickAt(ButtonPoint(ToolboxIconBar, uint16_t(tool)));
    ASSERT_FALSE(g_selected.empty()) << tool;
    EXPECT_EQ(g_selected.back(), tool);
    EXPECT_EQ(StateOfCommand(ToolboxIconBar, uint16_t(tool)), IBS_LATCHED) << tool;
    if (previous >= 0) {
      EXPECT_EQ(StateOfCommand(ToolboxIconBar, uint16_t(previous)), IBS_UP) << previous;
    }
    previous = tool;
  }
  // Exactly one report per click: a press and release must not select the tool twice.
  EXPECT_EQ(g_selected.size(), std::size(kToolboxTools));
  EXPECT_EQ(LastDrawingTool, 14);  // Zoom, the last click, is not a drawing tool
  // Toolbox clicks go to the selectTool hook alone; the frame gets no WM_COMMAND for them.
  EXPECT_TRUE(g_commands.empty());

  // Selecting by command (as the keyboard does) moves the latch without
  // reporting a click back.
  IconBarRequest rq{};
  rq.barId = ToolboxIconBar;
  rq.command = 5;
  EXPECT_EQ(IconBarCommand(IB_SELECT_COMMAND, &rq), 0u);
  EXPECT_EQ(StateOfCommand(ToolboxIconBar, 5), IBS_LATCHED);
  EXPECT_EQ(StateOfCommand(ToolboxIconBar, 15), IBS_UP);
  EXPECT_EQ(g_selected.size(), std::size(kToolboxTools));
}

TEST_F(IconBarTest, GreyedButtonAndAbandonedPressSendNothing) {
  ASSERT_TRUE(CreateCommandBar(frame_));
  // The drawing model greys a button the way the undo menu does.
  IconBarRequest rq{};
  rq.barId = CommandIconBar;
  rq.command = 262;
  // This call is needed for the button number it leaves in rq, which IB_SET_STATE below uses to
  // find its target.
  ASSERT_EQ(IconBarCommand(IB_FIND_COMMAND, &rq), 0u);
  rq.state = IBS_DISABLED;
  ASSERT_EQ(IconBarCommand(IB_SET_STATE, &rq), 0u);

  ClickAt(ButtonPoint(CommandIconBar, 262));
  EXPECT_TRUE(g_commands.empty());
  EXPECT_EQ(StateOfCommand(CommandIconBar, 262), IBS_DISABLED);
  // Without the presentation program's class the symbol library button is
  // greyed too, and the presentation button does not exist.
  ClickAt(ButtonPoint(CommandIconBar, 113));
  EXPECT_TRUE(g_commands.empty());
  rq.command = 490;
  EXPECT_EQ(IconBarCommand(IB_FIND_COMMAND, &rq), 1u);

  // Pressing, moving off and releasing puts the button back and sends nothing.
  POINT copy = ButtonPoint(CommandIconBar, 263);
  KernelTestAdvanceClock(2000);
  UserTestMouseMove(copy.x, copy.y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  Drain();
  EXPECT_EQ(StateOfCommand(CommandIconBar, 263), IBS_PRESSED);
  // 200 pixels down is outside the button's cell. The move alone must raise the button, before the
  // mouse button is let go.
  UserTestMouseMove(copy.x, copy.y + 200);
  Drain();
  EXPECT_EQ(StateOfCommand(CommandIconBar, 263), IBS_UP);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Drain();
  EXPECT_TRUE(g_commands.empty());

  // The same button clicked properly sends its command once, which shows that the silence above
  // came from leaving the cell and not from a dead button.
  ClickAt(copy);
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0], 263u);
  EXPECT_EQ(StateOfCommand(CommandIconBar, 263), IBS_UP);
}

TEST_F(IconBarTest, FloatingAndDockingKeepTheLayout) {
  ASSERT_TRUE(CreateToolbox(frame_));
  // Taken before the bar floats, to be compared with the cells after it docks again.
  const std::vector<RECT> attached = Cells(ToolboxIconBar);
  HWND before = IconBarWindow(ToolboxIconBar);
  EXPECT_TRUE(GetWindowLong(before, GWL_STYLE) & WS_CHILD);

  IconBarRequest rq{};
  rq.barId = ToolboxIconBar;
  rq.mode = IBM_FLOATING;
  ASSERT_EQ(IconBarCommand(IB_SET_MODE, &rq), 0u);
  HWND popup = IconBarWindow(ToolboxIconBar);
  ASSERT_TRUE(popup);
  // Changing the mode replaces the window: the child is destroyed and a popup takes its place. A
  // window handle kept across a mode change is therefore stale and has to be fetched again with
  // IconBarWindow.
  EXPECT_FALSE(IsWindow(before));
  EXPECT_FALSE(GetWindowLong(popup, GWL_STYLE) & WS_CHILD);
  IconBarRequest floating = BarState(ToolboxIconBar);
  EXPECT_EQ(floating.columns, 2);
  EXPECT_EQ(floating.floatX, 590);
  EXPECT_EQ(floating.floatY, 50);
  // Two columns of 15 buttons: 8 rows of cells sharing their edges.
  const BarCell cell = BarCellOfClass(BarSizeClass(GetSystemMetrics(SM_CYSCREEN), false));
  const int band = GetSystemMetrics(SM_CXFRAME) - 1, caption = GetSystemMetrics(SM_CYSIZE) / 2;
  RECT r;
  GetWindowRect(popup, &r);
  // Neighbouring cells overlap by one pixel, so n cells span n * (width - 1) + 1. Two cells 25
  // wide would take 49 pixels, not 50, with the frame band added on both sides.
  EXPECT_EQ(r.right - r.left, 2 * band + 2 * (cell.width - 1) + 1);
  // The height loses one pixel when the halved caption height is even: a CYSIZE of 18 gives 9 and
  // takes nothing off, 20 gives 10 and takes one off.
  EXPECT_EQ(r.bottom - r.top,
            caption + 2 * GetSystemMetrics(SM_CYFRAME) + 8 * (cell.height - 1) - (caption % 2 == 0 ? 1 : 0));
  EXPECT_EQ(IconBarCommand(IB_ATTACHED_SIZE, &rq), 0u);
  EXPECT_EQ(rq.attachedWidth, 0);

  // Wider gets more columns, never more than there are button numbers.
  struct Width {
    int width;
    int columns;
  };
  // The first width is the exact size for four columns, worked back from the formula above. 2000
  // has room for far more than 15 but stops at the 15 buttons, and 1 is too narrow for any column
  // yet still gives one.
  for (Width w : {Width{4 * (cell.width - 1) + 2 * band + 1, 4}, Width{2000, 15}, Width{1, 1}}) {
    IconBarRequest size{};
    size.barId = ToolboxIconBar;
    size.floatWidth = int16_t(w.width);
    ASSERT_EQ(IconBarCommand(IB_SET_SIZE, &size), 0u);
    EXPECT_EQ(BarState(ToolboxIconBar).columns, w.columns) << w.width;
    // floatWidth is both input and output: the request comes back with the width snapped to whole
    // columns, so 1 returns as the full width of a one-column bar.
    EXPECT_EQ(size.floatWidth, 2 * band + w.columns * (cell.width - 1) + 1);
  }

  // A double-click on the close box docks the bar in its old place.
  IconBar* bar = FindBar(ToolboxIconBar);
  // The close box is kept in client coordinates, while the simulated mouse works in screen
  // coordinates.
  POINT close{(bar->closeBox.left + bar->closeBox.right) / 2, (bar->closeBox.top + bar->closeBox.bottom) / 2};
  ClientToScreen(popup, &close);
  DoubleClickAt(close);
  EXPECT_EQ(BarState(ToolboxIconBar).mode, IBM_ATTACHED);
  HWND docked = IconBarWindow(ToolboxIconBar);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_TRUE(GetWindowLong(docked, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(SameRects(Cells(ToolboxIconBar), attached));
  // The double-click on the close box must not pass through to a tool button.
  EXPECT_TRUE(g_selected.empty());
}

TEST_F(IconBarTest, BarsStateSurvivesARestart) {
  ASSERT_TRUE(CreateCommandBar(frame_));
  ASSERT_TRUE(CreateToolbox(frame_));
  IconBarRequest rq{};
  rq.barId = ToolboxIconBar;
  rq.mode = IBM_FLOATING;
  ASSERT_EQ(IconBarCommand(IB_SET_MODE, &rq), 0u);
  // Moved as a user would drag it, by the window itself and not by a bar request, so the saved
  // position has to follow the real window.
  SetWindowPos(IconBarWindow(ToolboxIconBar), HWND(), 300, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  rq.floatWidth = 2000;
  IconBarCommand(IB_SET_SIZE, &rq);
  IconBarRequest hide{};
  hide.barId = CommandIconBar;
  hide.flag = 0;
  IconBarCommand(IB_SET_VISIBLE, &hide);
  // Destroying and creating the bars stands in for a restart. The bar ids drop to 0, so nothing
  // but the settings file can carry the state over.
  DestroyButtonBars();
  EXPECT_EQ(ToolboxIconBar, 0);
  EXPECT_EQ(CommandIconBar, 0);

  ASSERT_TRUE(CreateCommandBar(frame_));
  ASSERT_TRUE(CreateToolbox(frame_));
  IconBarRequest toolbox = BarState(ToolboxIconBar);
  EXPECT_EQ(toolbox.mode, IBM_FLOATING);
  EXPECT_EQ(toolbox.floatX, 300);
  EXPECT_EQ(toolbox.floatY, 120);
  EXPECT_EQ(toolbox.columns, 15);
  IconBarRequest icons = BarState(CommandIconBar);
  EXPECT_EQ(icons.mode, IBM_ATTACHED);
  EXPECT_EQ(icons.flag, 0);
  EXPECT_FALSE(IsWindowVisible(IconBarWindow(CommandIconBar)));
  // Neither bar takes room from the frame now: the icon bar is docked but hidden, and the toolbox
  // is visible but floating.
  EXPECT_EQ(ButtonBarLayout().iconBarHeight, 0);
  EXPECT_EQ(ButtonBarLayout().toolboxWidth, 0);
}

TEST_F(IconBarTest, SavedValuesOutOfRangeAreBroughtBack) {
  struct Case {
    const char* position;
    const char* columns;
    int x, y, expectColumns;
  };
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // Numbers out of range are pulled to the nearest limit: -5 becomes 50, 5000 becomes the screen
  // width less 50, 0 columns become 1 and 40 become 17. Text that is no number gives the defaults
  // instead, so "x" yields 2 columns, not the 1 that a zero would.
  const Case cases[] = {
      {"-5 -5", "0", 50, 50, 1},
      {"5000 9000", "40", cx - 50, cy - 50, 17},
      {"junk", "x", 590, 50, 2},
  };
  for (const Case& c : cases) {
    // All three keys are written anew for each case before the toolbox is created, so nothing left
    // by the previous case can show through.
    WritePrivateProfileString("Toolbox", "State", "Floating", kSettings);
    WritePrivateProfileString("Toolbox", "WindowPos", c.position, kSettings);
    WritePrivateProfileString("Toolbox", "Columns", c.columns, kSettings);
    ASSERT_TRUE(CreateToolbox(frame_));
    IconBarRequest s = BarState(ToolboxIconBar);
    EXPECT_EQ(s.floatX, c.x) << c.position;
    EXPECT_EQ(s.floatY, c.y) << c.position;
    EXPECT_EQ(s.columns, c.expectColumns) << c.columns;
    DestroyButtonBars();
  }
}

TEST_F(IconBarTest, DoubleClickOpensTheToolsDialogWithTheBarsDisabled) {
  ASSERT_TRUE(CreateToolbox(frame_));
  struct Case {
    int16_t tool;
    uint16_t dialog;  // 0: the tool has none
  };
  const Case cases[] = {{0, 2108}, {12, 2109}, {13, 2110}, {14, 2111}, {3, 2104}, {4, 0}, {5, 0}};
  for (const Case& c : cases) {
    g_dialogs.clear();
    // Preset to true so that a false left by the previous case cannot pass for this one.
    g_barsEnabledInDialog = true;
    DoubleClickAt(ButtonPoint(ToolboxIconBar, uint16_t(c.tool)));
    if (c.dialog) {
      ASSERT_EQ(g_dialogs.size(), 1u) << c.tool;
      EXPECT_EQ(g_dialogs[0], c.dialog);
      EXPECT_FALSE(g_barsEnabledInDialog);
    } else {
      EXPECT_TRUE(g_dialogs.empty()) << c.tool;
    }
    EXPECT_TRUE(IsWindowEnabled(IconBarWindow(ToolboxIconBar)));
    EXPECT_EQ(g_selected.back(), c.tool);  // the first click of the pair selects it
  }
}

// The strip is 12 pixels wide: glyph in columns 0 to 3, mask in 4 to 7, shape in 8 to 11. Each
// image is one pixel smaller than the cell both ways. White in the mask leaves the background
// alone, black lets the glyph through.
TEST_F(IconBarTest, GlyphsAreDrawnThroughTheirMasks) {
  // A strip of one row, cell 5 x 3: images 4 x 2 of glyph, mask and shape.
  // The glyph is red at (0,0) and (3,1), its mask opaque there only.
  HDC screen = GetDC(HWND());
  HBITMAP strip = CreateCompatibleBitmap(screen, 12, 2);
  HBITMAP target = CreateCompatibleBitmap(screen, 8, 6);
  HDC s = CreateCompatibleDC(screen), t = CreateCompatibleDC(screen);
  HGDIOBJ oldS = SelectObject(s, strip), oldT = SelectObject(t, target);
  PatBlt(s, 0, 0, 4, 2, BLACKNESS);
  PatBlt(s, 4, 0, 8, 2, WHITENESS);
  for (POINT p : {POINT{0, 0}, POINT{3, 1}}) {
    SetPixel(s, p.x, p.y, RGB(255, 0, 0));
    SetPixel(s, 4 + p.x, p.y, RGB(0, 0, 0));
    SetPixel(s, 8 + p.x, p.y, RGB(0, 0, 0));
  }
  HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
  RECT all{0, 0, 8, 6};
  FillRect(t, &all, green);
  // A bitmap can be selected into only one device context at a time, so the strip must be released
  // here before DrawButtonGlyph can use it.
  SelectObject(s, oldS);
  // Drawn at (2,2), the glyph's pixel (0,0) lands on (2,2) and its pixel (3,1) on (5,3).
  ASSERT_TRUE(DrawButtonGlyph(t, strip, 0, 2, 2, 5, 3, IBS_UP));
  EXPECT_EQ(GetPixel(t, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(t, 5, 3), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(t, 3, 2), RGB(0, 128, 0));  // transparent: the background stays
  EXPECT_EQ(GetPixel(t, 1, 1), RGB(0, 128, 0));
  // Disabled: the shape in the shadow colour one pixel down and right, the
  // highlight colour in place.
  FillRect(t, &all, green);
  ASSERT_TRUE(DrawButtonGlyph(t, strip, 0, 2, 2, 5, 3, IBS_DISABLED));
  EXPECT_EQ(GetPixel(t, 2, 2), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(GetPixel(t, 3, 3), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(t, 4, 2), RGB(0, 128, 0));
  // A row outside the strip draws nothing and is refused when cut.
  EXPECT_FALSE(CutGlyphRow(strip, 1, 5, 3));
  // The target must leave its device context before it is deleted further down, since GDI does not
  // delete a bitmap that is still selected.
  SelectObject(t, oldT);
  DeleteDC(s);
  DeleteDC(t);
  DeleteObject(green);
  DeleteObject(strip);
  DeleteObject(target);
  ReleaseDC(HWND(), screen);
  FreeSharedDrawingObjects();
}

TEST_F(IconBarTest, OperationsOnMissingBarsOrButtonsFail) {
  ASSERT_TRUE(CreateToolbox(frame_));
  // Each operation is tried with a button number the toolbox lacks, then with a bar id that does
  // not exist. Both must return 1.
  const uint16_t ops[] = {IB_SET_STATE, IB_GET_STATE, IB_PRESS, IB_RELEASE, IB_COMMAND_OF, IB_DOUBLE_CLICK};
  for (uint16_t op : ops) {
    IconBarRequest rq{};
    rq.barId = ToolboxIconBar;
    rq.button = 40;
    EXPECT_EQ(IconBarCommand(op, &rq), 1u) << op;
    rq.barId = 9;
    rq.button = 1;
    EXPECT_EQ(IconBarCommand(op, &rq), 1u) << op;
  }
  EXPECT_EQ(IconBarCommand(IB_GET_BAR_STATE, nullptr), 1u);
  // Adding at a taken number moves the later buttons up by one.
  IconBar* bar = FindBar(ToolboxIconBar);
  // Button numbers start at 1 and the vector at 0, so index 2 is button 3. The command is copied
  // out now because the insertion puts another button in that place.
  uint16_t commandAtThree = bar->buttons[2].command;
  IconBarRequest add{};
  add.barId = ToolboxIconBar;
  add.button = 3;
  add.command = 99;
  add.buttonWidth = add.stripCellWidth = bar->cellWidth;
  add.buttonHeight = add.stripCellHeight = bar->cellHeight;
  add.strip = LoadBitmap(AppInstance, MAKEINTRESOURCE(3103));
  ASSERT_EQ(IconBarCommand(IB_ADD_BUTTON, &add), 0u);
  DeleteObject(add.strip);
  IconBarRequest find{};
  find.barId = ToolboxIconBar;
  find.command = commandAtThree;
  ASSERT_EQ(IconBarCommand(IB_FIND_COMMAND, &find), 0u);
  EXPECT_EQ(find.button, 4);
  EXPECT_EQ(FindBar(ToolboxIconBar)->highest, 16);
}

}  // namespace
