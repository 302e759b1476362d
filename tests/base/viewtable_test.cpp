// The view code's window calls reach the window manager by default: the
// key state it posts with a mouse move, the cursor in client coordinates,
// scroll positions, posted messages, capture and the window DC.
#include "base/viewtable.h"

#include <gtest/gtest.h>

namespace {

// Sets up a real window for each test, calls the ViewWindows table on it and compares the outcome
// with what the window API itself reports. SetUp resets the input state and the table before
// creating the window, so one test's keys, capture or replaced services do not reach the next.
// Input is injected with the UserTest calls and then drained from the queue before a test reads
// any state.
class ViewWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KernelTestSetClock(100000);
    UserTestReset();
    ResetViewWindowServices();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ViewWindowsTest";
    // The lookup keeps a class registered by an earlier test from being registered again, which
    // would fail.
    if (!GetClassInfo(HINSTANCE(), wc.lpszClassName, &wc)) RegisterClass(&wc);
    window_ = CreateWindow("ViewWindowsTest", "view", WS_OVERLAPPED | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE, 30, 40,
                           300, 200, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
  }
  void TearDown() override {
    UserTestReset();
    KernelTestRealClock();
  }
  // The null window handle takes messages for all windows of the thread, so injected input has
  // been dispatched when this returns.
  static void Drain() {
    MSG m;
    while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  HWND window_;
};

TEST_F(ViewWindowsTest, KeyStateHasOneBitPerButtonAndKeyHeld) {
  struct Case {
    int vk;
    bool button;
    UINT bit;
  };
  const Case cases[] = {
      {VK_LBUTTON, true, kKeyLButton}, {VK_RBUTTON, true, kKeyRButton}, {VK_MBUTTON, true, kKeyMButton},
      {VK_SHIFT, false, kKeyShift},    {VK_CONTROL, false, kKeyControl},
  };
  UserTestMouseMove(100, 100);
  Drain();
  EXPECT_EQ(ViewWindows.mouseKeyState(), 0u);
  UINT held = 0;
  // The expected mask grows by one bit a round: after the second case it is kKeyLButton |
  // kKeyRButton, so a press that clears or sets a neighbour's bit shows.
  for (const Case& c : cases) {
    c.button ? UserTestMouseButton(c.vk, TRUE) : UserTestKey(c.vk, TRUE);
    Drain();
    held |= c.bit;
    EXPECT_EQ(ViewWindows.mouseKeyState(), held) << c.vk;
  }
  for (const Case& c : cases) {
    c.button ? UserTestMouseButton(c.vk, FALSE) : UserTestKey(c.vk, FALSE);
    Drain();
    held &= ~c.bit;
    EXPECT_EQ(ViewWindows.mouseKeyState(), held) << c.vk;
  }
}

TEST_F(ViewWindowsTest, CallsActOnTheRealWindow) {
  UserTestMouseMove(150, 120);
  Drain();
  POINT p{};
  ViewWindows.cursorClientPos(window_, &p);
  POINT expected{150, 120};
  ScreenToClient(window_, &expected);
  EXPECT_EQ(p.x, expected.x);
  EXPECT_EQ(p.y, expected.y);

  // The range has to come first: a standard scroll bar starts with 0 to 100 and would clamp 7300.
  SetScrollRange(window_, SB_VERT, 0, 10000, FALSE);
  ViewWindows.setScrollPos(window_, kScrollBarVert, 7300, TRUE);
  EXPECT_EQ(GetScrollPos(window_, SB_VERT), 7300);
  EXPECT_EQ(ViewWindows.getScrollPos(window_, kScrollBarVert), 7300);

  ViewWindows.postMessage(window_, kMouseMoveMessage, kKeyShift, MAKELPARAM(5, 6));
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, window_, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
  EXPECT_EQ(m.wParam, WPARAM(MK_SHIFT));
  EXPECT_EQ(m.lParam, MAKELPARAM(5, 6));

  ViewWindows.setCapture(window_);
  EXPECT_EQ(GetCapture(), window_);
  ViewWindows.releaseCapture();
  EXPECT_FALSE(GetCapture());

  // Paints what creation left invalid, so that the update rectangle below is the band alone.
  UpdateWindow(window_);
  RECT band{10, 10, 40, 30};
  ViewWindows.invalidateRect(window_, &band, TRUE);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(window_, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.bottom, 30);
  ViewWindows.updateWindow(window_);
  EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE));

  // The window's DC draws where the window is on the screen.
  HDC dc = ViewWindows.getDC(window_);
  ASSERT_TRUE(dc);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT r{0, 0, 4, 4};
  FillRect(dc, &r, red);
  DeleteObject(red);
  ViewWindows.releaseDC(window_, dc);
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  HDC screen = GetDC(HWND());
  // FillRect leaves out the right and bottom edges, so the square covers 0 to 3: offset 2 is
  // inside it, offset 6 outside.
  EXPECT_EQ(GetPixel(screen, origin.x + 2, origin.y + 2), RGB(255, 0, 0));
  EXPECT_NE(GetPixel(screen, origin.x + 6, origin.y + 6), RGB(255, 0, 0));
  ReleaseDC(HWND(), screen);
}

}  // namespace
