// The splash box on the headless screen: it closes by itself after 6000 ms
// on the test clock, or at the first character or click, which then reaches
// the window it was meant for; and caption hints over the frame's title.
#include "app/splash.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/frame/captionhint.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/preferences.h"
#include "base/viewtable.h"

namespace {

constexpr char kFrameClass[] = "SplashTestFrame";
constexpr char kTargetClass[] = "SplashTestTarget";

struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Received> g_received;

LRESULT FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kCaptionRestoreTimer) {
    ShowCaptionHint(kHintRestoreTitle, 0);
    return 0;
  }
  if (message == WM_NCLBUTTONDOWN) g_received.push_back({window, message, wParam, lParam});
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR || message == WM_LBUTTONDOWN) g_received.push_back({window, message, wParam, lParam});
  return DefWindowProc(window, message, wParam, lParam);
}

void RegisterClassOnce(const char* name, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  if (!GetClassInfo(HINSTANCE(), name, &wc)) RegisterClass(&wc);
}

void Drain() {
  MSG m;
  while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KernelTestSetClock(100000);
    UserTestReset();
    ResetFramePreferences();
    StartingUp = 0;
    g_received.clear();
    RegisterClassOnce(kFrameClass, FrameProc);
    RegisterClassOnce(kTargetClass, TargetProc);
    frame_ = CreateWindow(kFrameClass, "Drawing frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, HWND(),
                          HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(frame_);
    view_ = CreateWindow(kTargetClass, nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, frame_, HMENU(5),
                         HINSTANCE(), nullptr);
    ASSERT_TRUE(view_);
    FrameWindow = frame_;
    CurrentViewSlot = 0;
    ViewSlots[0].window = view_;
    SetActiveWindow(frame_);
    SetFocus(view_);
  }
  void TearDown() override {
    ViewSlots[0].window = HWND();
    FrameServices.showCaptionHint = saved_;
    ResetCaptionHint();
    FrameWindow = HWND();
    StartingUp = 1;
    UserTestReset();
    KernelTestRealClock();
  }
  HWND frame_, view_;
  void (*saved_)(int16_t, int16_t) = FrameServices.showCaptionHint;
};

TEST_F(SplashTest, ClosesByItselfAfterSixSeconds) {
  ShowSplashBox(frame_);
  HWND box = SplashWindow();
  ASSERT_TRUE(box);
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_EQ(GetActiveWindow(), frame_);  // the box never takes the activation
  EXPECT_EQ(GetCapture(), box);
  KernelTestAdvanceClock(kSplashMilliseconds - 1);
  Drain();
  EXPECT_EQ(SplashWindow(), box);
  KernelTestAdvanceClock(1);
  Drain();
  EXPECT_FALSE(SplashWindow());
  EXPECT_FALSE(IsWindow(box));
  EXPECT_FALSE(GetCapture());
  // The hook went with the box: a character now goes its normal way.
  PostMessage(view_, WM_CHAR, 'x', 0);
  Drain();
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].wParam, WPARAM('x'));
}

TEST_F(SplashTest, FirstCharacterClosesTheBoxAndReachesTheView) {
  ShowSplashBox(frame_);
  HWND box = SplashWindow();
  ASSERT_TRUE(box);
  PostMessage(frame_, WM_CHAR, 'q', 0);
  Drain();
  EXPECT_FALSE(IsWindow(box));
  EXPECT_FALSE(SplashWindow());
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].window, view_);
  EXPECT_EQ(g_received[0].message, UINT(WM_CHAR));
  EXPECT_EQ(g_received[0].wParam, WPARAM('q'));
}

TEST_F(SplashTest, ClickClosesTheBoxAndReachesTheWindowUnderIt) {
  ShowSplashBox(frame_);
  HWND box = SplashWindow();
  ASSERT_TRUE(box);
  // The box holds the capture, so the press comes to it; it goes on to the
  // window under the pointer, in that window's client coordinates.
  POINT inView{40, 30};
  ClientToScreen(view_, &inView);
  RECT boxRect;
  GetWindowRect(box, &boxRect);
  ASSERT_FALSE(PtInRect(&boxRect, inView));
  UserTestMouseMove(inView.x, inView.y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Drain();
  EXPECT_FALSE(IsWindow(box));
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].window, view_);
  EXPECT_EQ(g_received[0].message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(LOWORD(g_received[0].lParam), 40);
  EXPECT_EQ(HIWORD(g_received[0].lParam), 30);
}

TEST_F(SplashTest, ClickOnTheCaptionBecomesANonClientPress) {
  ShowSplashBox(frame_);
  ASSERT_TRUE(SplashWindow());
  RECT frameRect;
  GetWindowRect(frame_, &frameRect);
  POINT caption{frameRect.left + 200, frameRect.top + GetSystemMetrics(SM_CYFRAME) + 4};
  UserTestMouseMove(caption.x, caption.y);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  Drain();
  EXPECT_FALSE(SplashWindow());
  ASSERT_FALSE(g_received.empty());
  EXPECT_EQ(g_received[0].window, frame_);
  EXPECT_EQ(g_received[0].message, UINT(WM_NCLBUTTONDOWN));
  EXPECT_EQ(g_received[0].wParam, WPARAM(HTCAPTION));
}

TEST_F(SplashTest, DestroyingTheFrameClosesTheBox) {
  ShowSplashBox(frame_);
  HWND box = SplashWindow();
  ASSERT_TRUE(box);
  DestroyWindow(frame_);
  EXPECT_FALSE(IsWindow(box));
  EXPECT_FALSE(SplashWindow());
  EXPECT_FALSE(GetCapture());
}

// ---- Caption hints ----------------------------------------------------------------

// A sum over the caption's pixels between the system-menu box and the
// minimize box, where the hints are drawn.
uint64_t CaptionSum(HWND window) {
  RECT w;
  GetWindowRect(window, &w);
  const int left = GetSystemMetrics(SM_CXFRAME) + 1 + GetSystemMetrics(SM_CXSIZE);
  const int right = (w.right - w.left) - GetSystemMetrics(SM_CXFRAME) - 2 - 2 * GetSystemMetrics(SM_CXSIZE);
  const int top = GetSystemMetrics(SM_CYFRAME), bottom = top + GetSystemMetrics(SM_CYCAPTION) - 3;
  HDC dc = GetWindowDC(window);
  uint64_t sum = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) sum = sum * 31 + GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return sum;
}

TEST_F(SplashTest, CaptionHintShowsAndTheTitleComesBack) {
  InstallCaptionHintServices();
  UpdateWindow(frame_);
  const uint64_t title = CaptionSum(frame_);
  ShowCaptionHint(4, 1);  // the Pen tool's hint
  EXPECT_EQ(CurrentCaptionHint(), 4);
  const uint64_t hinted = CaptionSum(frame_);
  EXPECT_NE(hinted, title);
  KernelTestAdvanceClock(kCaptionRestoreMilliseconds - 1);
  Drain();
  EXPECT_EQ(CurrentCaptionHint(), 4);
  KernelTestAdvanceClock(1);
  Drain();
  EXPECT_EQ(CurrentCaptionHint(), kHintRestoreTitle);
  EXPECT_EQ(CaptionSum(frame_), title);
  // A status line stays: no restore timer.
  ShowStatusLine(5);
  KernelTestAdvanceClock(2 * kCaptionRestoreMilliseconds);
  Drain();
  EXPECT_EQ(CurrentCaptionHint(), 5);
}

TEST_F(SplashTest, CaptionHintCases) {
  InstallCaptionHintServices();
  UpdateWindow(frame_);
  const uint64_t title = CaptionSum(frame_);
  // A hint whose string does not exist restores the title.
  ShowStatusLine(4);
  ShowStatusLine(999);
  EXPECT_EQ(CurrentCaptionHint(), kHintRestoreTitle);
  EXPECT_EQ(CaptionSum(frame_), title);
  // With "Status bar" off nothing is drawn.
  FramePreferences.statusBar = 0;
  ShowStatusLine(4);
  EXPECT_EQ(CurrentCaptionHint(), kHintRestoreTitle);
  EXPECT_EQ(CaptionSum(frame_), title);
  FramePreferences.statusBar = 1;
  // The Selection tool's hint in the pattern window is the window's own.
  CurrentViewSlot = 7;
  EXPECT_EQ(DrawCaptionHint(frame_, 0), 30);
  CurrentViewSlot = 0;
  // -2 is the hint after the one shown; -1 a blank caption.
  EXPECT_EQ(DrawCaptionHint(frame_, -2), 31);
  EXPECT_EQ(DrawCaptionHint(frame_, -1), -1);
  // A recent file's hint is drawn every time, the same hint otherwise once.
  CaptionHintRecentFile = [](int16_t) { return "C:\\DRAW\\A.KWZ"; };
  EXPECT_EQ(DrawCaptionHint(frame_, 114), 114);
  EXPECT_NE(CurrentCaptionHint(), 114);
  CaptionHintRecentFile = nullptr;
}

}  // namespace
