// Dialogs placed on the headless screen: centred on the frame (or the
// screen), modeless dialogs at their remembered place kept on the desktop,
// the positions written back, and rolling a dialog up to its caption.
#include <gtest/gtest.h>

#include <string>

#include "base/dlghelp.h"
#include "base/res/strings.h"

namespace {

// Drives the placement and roll-up helpers against one real popup of 200 by 100 pixels and reads
// each outcome back with GetWindowRect. The profile file, the remembered positions and FrameWindow
// all outlive a test, so the fixture clears them both before and after. A test that edits the
// profile text calls ForgetModelessPositions before it places the dialog again, so that the
// placement starts from the new text.
class PlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePrivateProfileString("AppWindow", "ModelessPos", nullptr, "KWZ110.INI");
    ForgetModelessPositions();
    // With no frame window, CenterDialog centres on the screen, which the first checks rely on.
    FrameWindow = HWND();
    dialog_ = CreateWindow("STATIC", "Line and fill attributes", WS_POPUP | WS_CAPTION | WS_SYSMENU, 3, 4, 200,
                           100, HWND(), HMENU(), AppInstance, nullptr);
    ASSERT_TRUE(dialog_);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    if (FrameWindow) DestroyWindow(FrameWindow);
    FrameWindow = HWND();
    WritePrivateProfileString("AppWindow", "ModelessPos", nullptr, "KWZ110.INI");
    ForgetModelessPositions();
  }
  RECT Rect() const {
    RECT r;
    GetWindowRect(dialog_, &r);
    return r;
  }
  HWND dialog_;
};

TEST_F(PlacementTest, CentredOnTheFrameAThirdDownAndKeptOnTheDesktop) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  CenterDialog(dialog_);
  EXPECT_EQ(Rect().left, (cx - 200) / 2);
  // A third of the spare height goes above the dialog: on a screen 480 high that is (480 - 100) /
  // 3 = 126.
  EXPECT_EQ(Rect().top, (cy - 100) / 3);
  struct Case {
    int x, y, w, h;  // the frame
    int left, top;   // the dialog
  };
  // For the first frame, left is 100 + (600 - 200) / 2 = 300 and top is 50 + (400 - 100) / 3 =
  // 150. The third would give -400 and -234, so both are pulled up to 0.
  const Case cases[] = {
      {100, 50, 600, 400, 300, 150},
      {cx - 100, cy - 50, 600, 400, cx - 200, cy - 100},  // pulled back to the far edges
      {-500, -300, 400, 300, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case replaces the frame of the case before; the last one is left for TearDown.
    if (FrameWindow) DestroyWindow(FrameWindow);
    FrameWindow = CreateWindow("STATIC", "", WS_POPUP, c.x, c.y, c.w, c.h, HWND(), HMENU(), AppInstance, nullptr);
    CenterDialog(dialog_);
    EXPECT_EQ(Rect().left, c.left) << c.x;
    EXPECT_EQ(Rect().top, c.top) << c.x;
    EXPECT_EQ(Rect().right - Rect().left, 200);
  }
}

TEST_F(PlacementTest, ModelessDialogsReturnWhereTheyWereClosed) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // Nothing remembered: placed as CenterDialog places it.
  PlaceModelessDialog(dialog_, 2);
  EXPECT_EQ(Rect().left, (cx - 200) / 2);
  EXPECT_EQ(Rect().top, (cy - 100) / 3);

  // The text holds one x y pair per dialog index: index 0 reads 10 20, index 2 reads 5000 -40 and
  // index 3 reads 7 8.
  WritePrivateProfileString("AppWindow", "ModelessPos", "10 20 0 0 5000 -40 7 8", "KWZ110.INI");
  ForgetModelessPositions();
  PlaceModelessDialog(dialog_, 0);
  EXPECT_EQ(Rect().left, 10);
  EXPECT_EQ(Rect().top, 20);
  PlaceModelessDialog(dialog_, 2);  // off the desktop: pulled back inside
  EXPECT_EQ(Rect().left, cx - 200);
  EXPECT_EQ(Rect().top, 0);

  SetWindowPos(dialog_, HWND(), 33, 44, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SaveModelessDialogPos(dialog_, 3);
  char text[96] = "";
  GetPrivateProfileString("AppWindow", "ModelessPos", "", text, sizeof text, "KWZ110.INI");
  // Only pair 3 changes. Pair 2 keeps 5000 -40, because being pulled inside on placement does not
  // rewrite the stored place.
  EXPECT_STREQ(text, "10 20 0 0 5000 -40 33 44");
  ForgetModelessPositions();
  // Moves the dialog away first, so that 33 44 afterwards can only come from the saved text.
  PlaceModelessDialog(dialog_, 0);
  PlaceModelessDialog(dialog_, 3);
  EXPECT_EQ(Rect().left, 33);
  EXPECT_EQ(Rect().top, 44);
  (void)cy;
}

TEST_F(PlacementTest, RollsUpToItsCaptionAndBackInPlace) {
  SetWindowPos(dialog_, HWND(), 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RollUpState state{};
  InitRollUp(dialog_, &state);
  EXPECT_EQ(state.rolledUp, 0);
  EXPECT_TRUE(GetWindowLong(dialog_, GWL_STYLE) & WS_MINIMIZEBOX);
  EXPECT_EQ(state.fullWidth, 200);
  EXPECT_EQ(state.fullHeight, 100);
  // With a caption of 20 and a border of 1, the rolled height is 20.
  EXPECT_EQ(state.rolledHeight, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYBORDER) - 1);
  EXPECT_GE(state.rolledWidth, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_LE(state.rolledWidth, 200);

  ToggleRollUp(dialog_, &state);
  EXPECT_EQ(state.rolledUp, 1);
  LONG style = GetWindowLong(dialog_, GWL_STYLE);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_EQ(Rect().left, 50);
  EXPECT_EQ(Rect().top, 60);
  EXPECT_EQ(Rect().bottom - Rect().top, state.rolledHeight);
  EXPECT_EQ(Rect().right - Rect().left, state.rolledWidth);

  // Opening needs the same state again, since it carries the full size recorded by InitRollUp.
  ToggleRollUp(dialog_, &state);
  EXPECT_EQ(state.rolledUp, 0);
  EXPECT_EQ(Rect().right - Rect().left, 200);
  EXPECT_EQ(Rect().bottom - Rect().top, 100);
  EXPECT_EQ(Rect().left, 50);
}

}  // namespace
