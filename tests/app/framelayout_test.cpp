// The frame's client area on the headless screen: the bars attached and
// floating, the readout bar shown and hidden, at two frame sizes.
#include "app/frame/framelayout.h"

#include <gtest/gtest.h>

#include "app/bars/colorbar.h"
#include "app/bars/iconbar.h"
#include "app/bars/readoutbar.h"
#include "base/frameservices.h"
#include "base/preferences.h"

namespace {

constexpr char kSettings[] = "KWZ110.INI";
constexpr char kFrameClass[] = "LayoutTestFrame";

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// Registers the name only when no class has it yet, because SetUp runs before each test and
// registering the same name twice would fail.
void RegisterPlainClass(const char* name) {
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = name;
  if (!GetClassInfo(HINSTANCE(), name, &wc)) RegisterClass(&wc);
}

// GetWindowRect answers in screen coordinates, so both corners are converted to the client area of
// the parent, where a child's position is set.
RECT InParent(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(GetParent(window), &tl);
  ScreenToClient(GetParent(window), &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

// x and y are relative to the parent's client area, while cx and cy are sizes, not the far corner.
// An x of -1 therefore means one pixel beyond the left edge.
void ExpectRect(HWND window, int x, int y, int cx, int cy, const char* what) {
  RECT r = InParent(window);
  EXPECT_EQ(r.left, x) << what;
  EXPECT_EQ(r.top, y) << what;
  EXPECT_EQ(r.right - r.left, cx) << what;
  EXPECT_EQ(r.bottom - r.top, cy) << what;
}

class FrameLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserTestReset();
    ResetFramePreferences();
    // A null key deletes the whole section, so bar settings stored earlier do not carry over into
    // this test.
    for (const char* section : {"Toolbox", "Iconbar"}) WritePrivateProfileString(section, nullptr, nullptr, kSettings);
    RegisterPlainClass(kFrameClass);
    RegisterPlainClass("CLRBAR");
    frame_ = CreateWindow(kFrameClass, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, HWND(), HMENU(),
                          HINSTANCE(), nullptr);
    ASSERT_TRUE(frame_);
    CLIENTCREATESTRUCT ccs{};
    ccs.idFirstChild = 1000;
    // The child windows start at a token 10 by 10; the sizes the tests expect come from
    // LayOutFrame.
    mdi_ = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame_, HMENU(1), HINSTANCE(),
                        &ccs);
    readout_ = CreateReadoutBar(frame_);
    if (readout_) ShowWindow(readout_, SW_SHOW);
    colorBar_ = CreateWindow("CLRBAR", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame_, HMENU(3), HINSTANCE(),
                             nullptr);
    ASSERT_TRUE(mdi_ && readout_ && colorBar_);
  }
  void TearDown() override {
    DestroyButtonBars();
    DestroyReadout();
    FrameServices.iconBarCommand = StandInIconBarCommand;
    ResetFramePreferences();
    UserTestReset();
  }
  // The frame's class has a plain window procedure that does not arrange children on a size
  // change, so the layout is called by hand after each resize.
  void SizeFrame(int cx, int cy) {
    SetWindowPos(frame_, HWND(), 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    LayOutFrame(frame_);
  }
  // A failed ASSERT here leaves only this helper; the calling test still goes on.
  static void Float(uint16_t bar) {
    IconBarRequest rq{};
    rq.barId = bar;
    rq.mode = IBM_FLOATING;
    ASSERT_EQ(IconBarCommand(IB_SET_MODE, &rq), 0u);
  }
  HWND frame_, mdi_, readout_, colorBar_;
};

// The colour bar is as high as its step button.
int ColorBarCell() {
  int16_t width, height;
  GetColorBarCellSize(&width, &height);
  return height;
}

TEST_F(FrameLayoutTest, AttachedBarsFrameTheStackAtTwoSizes) {
  ASSERT_TRUE(CreateCommandBar(frame_));
  ASSERT_TRUE(CreateToolbox(frame_));
  const ButtonBarSpace bars = ButtonBarLayout();
  ASSERT_GT(bars.toolboxWidth, 0);
  ASSERT_GT(bars.iconBarHeight, 0);
  const int menu = GetSystemMetrics(SM_CYMENU), cell = ColorBarCell();
  for (SIZE size : {SIZE{900, 700}, SIZE{640, 480}}) {
    SizeFrame(size.cx, size.cy);
    RECT client;
    GetClientRect(frame_, &client);
    // The stack overlaps the toolbox by one pixel and runs one past the client's right edge. With
    // a toolbox 40 wide and a client 892 wide, x is 39 and w is 854, ending at 893.
    const int x = bars.toolboxWidth - 1, w = client.right - bars.toolboxWidth + 2;
    const int top = bars.iconBarHeight - 1;
    ExpectRect(readout_, x, top, w, menu + 6, "readout");
    // Neighbours share one pixel row: with a menu height of 20 the readout covers 26 rows from
    // top, and the colour bar begins at top + 25.
    ExpectRect(colorBar_, x, top + menu + 5, w, cell + 1, "colour bar");
    const int mdiTop = top + menu + 5 + cell;
    ExpectRect(mdi_, x, mdiTop, w, client.bottom - mdiTop + 1, "MDI client");
    RECT toolbox = InParent(IconBarWindow(ToolboxIconBar));
    EXPECT_EQ(toolbox.left, -1);
    EXPECT_EQ(toolbox.top, top);
  }
  // The bars stay above the windows they overlap.
  EXPECT_EQ(GetWindow(frame_, GW_CHILD), IconBarWindow(ToolboxIconBar));
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the order checked is
  // toolbox, then command bar. The colour bar likewise lies directly above the readout.
  EXPECT_EQ(GetWindow(IconBarWindow(ToolboxIconBar), GW_HWNDNEXT), IconBarWindow(CommandIconBar));
  EXPECT_EQ(GetWindow(colorBar_, GW_HWNDNEXT), readout_);
}

TEST_F(FrameLayoutTest, FloatingBarsGiveTheStackTheWholeWidth) {
  ASSERT_TRUE(CreateCommandBar(frame_));
  ASSERT_TRUE(CreateToolbox(frame_));
  Float(ToolboxIconBar);
  Float(CommandIconBar);
  const int menu = GetSystemMetrics(SM_CYMENU), cell = ColorBarCell();
  for (SIZE size : {SIZE{900, 700}, SIZE{500, 400}}) {
    SizeFrame(size.cx, size.cy);
    RECT client;
    GetClientRect(frame_, &client);
    // These are the attached formulas with both bar sizes taken as 0: the stack starts at -1, and
    // the colour bar at -1 + menu + 5, which is menu + 4.
    ExpectRect(readout_, -1, -1, client.right + 2, menu + 6, "readout");
    ExpectRect(colorBar_, -1, menu + 4, client.right + 2, cell + 1, "colour bar");
    ExpectRect(mdi_, -1, menu + cell + 4, client.right + 2, client.bottom - (menu + cell + 4) + 1, "MDI client");
  }
}

TEST_F(FrameLayoutTest, HiddenReadoutLeavesTheColourBarUnderTheIconBar) {
  ASSERT_TRUE(CreateCommandBar(frame_));
  // Set before SizeFrame, since the layout run there has to see the readout switched off.
  FramePreferences.displayBar = 0;
  SizeFrame(800, 600);
  const ButtonBarSpace bars = ButtonBarLayout();
  EXPECT_EQ(bars.toolboxWidth, 0);  // no toolbox: the stack starts at the left edge
  // The hidden readout keeps its window but is parked outside the client area: 30 wide from -100,
  // it ends at -70.
  ExpectRect(readout_, -100, -100, 30, 30, "readout");
  RECT client;
  GetClientRect(frame_, &client);
  // The colour bar moves up to the top edge the readout has when shown, still overlapping the icon
  // bar by one pixel.
  ExpectRect(colorBar_, -1, bars.iconBarHeight - 1, client.right + 2, ColorBarCell() + 1, "colour bar");
  // A frame of 0 is ignored.
  LayOutFrame(HWND());
}

}  // namespace
