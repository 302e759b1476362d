// The program's 3-D look: the recessed box of the dialogs, the frame's
// border and a dialog frame painted with the look on and off, and the
// MSGFRAME control handing its painting and clicks to its dialog.
#include "base/threedlook.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/msgframe.h"
#include "tests/app/frame_fixture.h"

namespace {

// Checks the 3-D look by comparing single pixels, taken from a memory bitmap or the headless
// screen, with the system colours. The frame tests switch Ctl3dActive around a frame window and
// around a popup that hands its non-client messages to ThreeDFrameHook. The MSGFRAME tests create
// a control inside a dialog whose procedure logs every notification in g_forwarded. Both globals
// are shared, so the fixtures switch the look off on the way out, and the log is cleared before
// each action that is counted.
COLORREF ScreenPixel(int x, int y) {
  HDC dc = GetDC(HWND());
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(HWND(), dc);
  return c;
}

// The system colours are read once, before any test runs, so the expected values hold only while
// the colours stay unchanged.
const COLORREF kShadow = GetSysColor(COLOR_BTNSHADOW);
const COLORREF kHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
const COLORREF kFace = GetSysColor(COLOR_BTNFACE);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// One expected pixel; the text in what is printed when the comparison fails. The coordinates are
// relative to the bitmap or to the window's top left corner, depending on the test.
struct Pixel {
  int x, y;
  COLORREF want;
  const char* what;
};

TEST(ThreeDLook, SunkenBoxDrawsTwoRecessedLinesAndShrinksByOne) {
  HDC screen = GetDC(HWND());
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 30);
  ReleaseDC(HWND(), screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 40, 30};
  // A blue ground lets the later checks tell untouched pixels from drawn ones.
  HBRUSH blue = CreateSolidBrush(kBlue);
  FillRect(dc, &all, blue);
  // Right and bottom are exclusive, so the outer line lies on columns 2 and 21 and rows 2 and 11,
  // and the inner line on columns 3 and 20 and rows 3 and 10.
  RECT box{2, 2, 22, 12};
  DrawSunkenBox(dc, &box);
  // Two lines are drawn but the box shrinks by one pixel only: the inner line still lies inside
  // the returned rectangle, whose columns run from 3 to 20. A caller that fills the returned box
  // would paint over that line.
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.top, 3);
  EXPECT_EQ(box.right, 21);
  EXPECT_EQ(box.bottom, 11);
  // The corner at 21, 2 belongs to the highlight: the right line runs the full height and wins
  // over the shadow of the top line.
  const Pixel pixels[] = {
      {10, 2, kShadow, "outer top"},       {2, 6, kShadow, "outer left"},
      {10, 11, kHighlight, "outer bottom"}, {21, 6, kHighlight, "outer right"},
      {21, 2, kHighlight, "outer top right corner"}, {10, 3, kBlack, "inner top"},
      {3, 6, kBlack, "inner left"},        {10, 10, kFace, "inner bottom"},
      {20, 6, kFace, "inner right"},       {10, 6, kBlue, "inside untouched"},
      {22, 6, kBlue, "outside untouched"}, {10, 12, kBlue, "below untouched"},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.want) << p.what;
  // Nothing to draw on, or nothing to draw: nothing happens.
  DrawSunkenBox(dc, nullptr);
  // Without a DC the box must not shrink either, so its left edge is still 3.
  DrawSunkenBox(HDC(), &box);
  EXPECT_EQ(box.left, 3);
  // The bitmap has to leave the DC before it is deleted, because GDI does not allow deleting a
  // bitmap that is still selected.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteObject(blue);
  DeleteDC(dc);
}

class ThreeDFrameTest : public FrameTest {
 protected:
  // The look goes off before the base class tears down its windows, and so cannot leak into a
  // later test.
  void TearDown() override {
    Ctl3dActive = 0;
    FrameTest::TearDown();
  }
  // The frame's left and right borders half-way down, painted again.
  std::vector<COLORREF> Border() {
    // A wParam of 1 asks for the whole non-client area to be painted, not just an update region.
    SendMessage(frame_, WM_NCPAINT, 1, 0);
    RECT r;
    GetWindowRect(frame_, &r);
    int y = (r.top + r.bottom) / 2;
    std::vector<COLORREF> out;
    // Both sides are listed from the outside in. The right edge of a window rectangle is
    // exclusive, so the second loop starts at r.right - 1. With a border of five pixels, entries 0
    // to 4 are the left side and 5 to 9 the right.
    for (int dx = 0; dx < GetSystemMetrics(SM_CXFRAME); ++dx) out.push_back(ScreenPixel(r.left + dx, y));
    for (int dx = 1; dx <= GetSystemMetrics(SM_CXFRAME); ++dx) out.push_back(ScreenPixel(r.right - dx, y));
    return out;
  }
};

TEST_F(ThreeDFrameTest, FrameBorderIsPaintedIn3DOnlyWithTheLookOn) {
  const COLORREF frameLine = GetSysColor(COLOR_WINDOWFRAME);
  const COLORREF band = GetSysColor(COLOR_ACTIVEBORDER);
  const std::vector<COLORREF> standard = Border();
  EXPECT_EQ(standard.front(), frameLine);
  EXPECT_EQ(standard[1], band);
  // The standard border has a frame line at its outer and its inner edge, with the band between
  // them.
  EXPECT_EQ(standard[4], frameLine);

  Ctl3dActive = 1;
  ASSERT_TRUE(ThreeDLookOn());
  // Left: shadow outside, a highlight line, the face band, the inner edge in
  // shadow; right: black outside, a shadow line, the band, the inner edge in
  // highlight.
  const std::vector<COLORREF> look = Border();
  EXPECT_EQ(look, (std::vector<COLORREF>{kShadow, kHighlight, kFace, kFace, kShadow,  //
                                         kBlack, kShadow, kFace, kFace, kHighlight}));
  // A new title repaints the frame in the standard way first; the look stays.
  SetWindowText(frame_, "renamed");
  RECT r;
  GetWindowRect(frame_, &r);
  // The pixel is read directly and not through Border(), whose WM_NCPAINT would repaint the frame
  // and hide a look lost by the title change.
  EXPECT_EQ(ScreenPixel(r.left + 1, (r.top + r.bottom) / 2), kHighlight);

  Ctl3dActive = 0;
  EXPECT_EQ(Border(), standard);
}

// A window procedure that hands its non-client messages to the hook, as the
// modeless dialogs and the floating bars do.
LRESULT CALLBACK HookedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The look is asked for at every message, so an existing window follows a change of Ctl3dActive.
  // WM_NCCALCSIZE has to go to the hook together with the painting messages, because the inner
  // line needs room taken from the client area.
  switch (message) {
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_SETTEXT:
    case WM_NCHITTEST:
      if (ThreeDLookOn()) return ThreeDFrameHook(window, message, wParam, lParam);
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

HWND CreateHookedPopup(int height) {
  WNDCLASS wc{};
  wc.lpfnWndProc = HookedProc;
  // Windows accepts a system colour index plus one in place of a background brush.
  wc.hbrBackground = HBRUSH(static_cast<uint16_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = "ThreeDHookedPopup";
  // The second popup finds the class already there; registering the same name twice would fail.
  if (!GetClassInfo(HINSTANCE(), wc.lpszClassName, &wc)) RegisterClass(&wc);
  return CreateWindow("ThreeDHookedPopup", "dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 300, 200, 160,
                      height, HWND(), HMENU(), HINSTANCE(), nullptr);
}

TEST_F(ThreeDFrameTest, DialogFrameGivesAPixelToItsInnerLine) {
  // The client size without the look is measured, not assumed, and serves as the base for the
  // comparison below.
  HWND plain = CreateHookedPopup(120);
  RECT plainClient;
  GetClientRect(plain, &plainClient);
  DestroyWindow(plain);

  // Must be set before the popup is created, since the client area is first worked out during
  // creation.
  Ctl3dActive = 1;
  HWND dialog = CreateHookedPopup(120);
  RECT client;
  GetClientRect(dialog, &client);
  // The inner line costs one pixel at the left, the right and the bottom. The line under the
  // caption takes nothing from the client height.
  EXPECT_EQ(client.right, plainClient.right - 2);
  EXPECT_EQ(client.bottom, plainClient.bottom - 1);
  UpdateWindow(dialog);
  SendMessage(dialog, WM_NCPAINT, 1, 0);
  RECT r;
  GetWindowRect(dialog, &r);
  // With a border of 1 and a caption of 20 this is row 19, counted from the top of the window.
  int captionLine = GetSystemMetrics(SM_CXBORDER) + GetSystemMetrics(SM_CYCAPTION) - 2;
  const Pixel pixels[] = {
      {0, 60, kShadow, "outer left"},
      {1, 60, kHighlight, "inner left"},
      {159, 60, kBlack, "outer right"},
      {158, 60, kShadow, "inner right"},
      {80, 119, kBlack, "outer bottom"},
      {80, 118, kShadow, "inner bottom"},
      {80, captionLine, kHighlight, "line under the caption"},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(ScreenPixel(r.left + p.x, r.top + p.y), p.want) << p.what;
  // Rolled up to its caption, the line under the caption is the bottom edge.
  int rolled = captionLine + 2;
  // The top left corner stays put, so the origin in r is still valid although its size is out of
  // date.
  SetWindowPos(dialog, HWND(), 0, 0, 160, rolled, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessage(dialog, WM_NCPAINT, 1, 0);
  EXPECT_EQ(ScreenPixel(r.left + 80, r.top + captionLine), kBlack);
  DestroyWindow(dialog);
}

// ---- MSGFRAME --------------------------------------------------------------------------

struct Forwarded {
  UINT message;
  MsgFrameRecord record;
};
std::vector<Forwarded> g_forwarded;

LRESULT CALLBACK SwatchDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MSGFRAME_NOTIFY) {
    const MsgFrameRecord* record = reinterpret_cast<const MsgFrameRecord*>(lParam);
    // The record is copied, so the checks do not depend on the control's pointer after the
    // notification has returned.
    g_forwarded.push_back(Forwarded{static_cast<UINT>(wParam), *record});
    // The dialog paints the swatch red through the control's paint DC.
    if (wParam == WM_PAINT) {
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      FillRect(record->dc, &record->paint, red);
      DeleteObject(red);
    }
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class MsgFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserTestReset();
    g_forwarded.clear();
    ASSERT_TRUE(RegisterMsgFrameClass(HINSTANCE()));
    ASSERT_TRUE(RegisterMsgFrameClass(HINSTANCE())) << "a second registration finds the class";
    WNDCLASS wc{};
    wc.lpfnWndProc = SwatchDialogProc;
    wc.lpszClassName = "MsgFrameTestDialog";
    if (!GetClassInfo(HINSTANCE(), wc.lpszClassName, &wc)) RegisterClass(&wc);
    dialog_ = CreateWindow("MsgFrameTestDialog", "colours", WS_POPUP | WS_VISIBLE, 50, 50, 200, 150, HWND(), HMENU(),
                           HINSTANCE(), nullptr);
    ASSERT_TRUE(dialog_);
  }
  void TearDown() override {
    Ctl3dActive = 0;
    UserTestReset();
  }
  // For a child window the menu argument carries the control id. In screen coordinates the swatch
  // starts at 60, 70, as the dialog itself stands at 50, 50.
  HWND Swatch(int id) {
    return CreateWindow(kMsgFrameClass, nullptr, WS_CHILD | WS_VISIBLE, 10, 20, 40, 30, dialog_,
                        HMENU(static_cast<uint16_t>(id)), HINSTANCE(), nullptr);
  }
  HWND dialog_;
};

TEST_F(MsgFrameTest, PaintAndClicksReachTheDialog) {
  HWND swatch = Swatch(501);
  ASSERT_TRUE(swatch);
  // Drops anything forwarded during creation, so that the count of one covers just the repaint
  // below.
  g_forwarded.clear();
  InvalidateRect(swatch, nullptr, TRUE);
  // UpdateWindow sends WM_PAINT at once, without a message loop, so the notification has arrived
  // when it returns.
  UpdateWindow(swatch);
  ASSERT_EQ(g_forwarded.size(), 1u);
  const Forwarded& paint = g_forwarded[0];
  EXPECT_EQ(paint.message, static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(paint.record.dialog, dialog_);
  EXPECT_EQ(paint.record.control, swatch);
  EXPECT_EQ(paint.record.id, 501);
  EXPECT_EQ(paint.record.paint.right, 40);
  EXPECT_EQ(paint.record.paint.bottom, 30);
  EXPECT_EQ(ScreenPixel(50 + 10 + 20, 50 + 20 + 15), RGB(255, 0, 0)) << "the dialog's painting shows";

  g_forwarded.clear();
  const UINT mouse[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  for (UINT m : mouse) SendMessage(swatch, m, MK_LBUTTON, MAKELPARAM(7, 9));
  SendMessage(swatch, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 9));  // not forwarded
  // Four entries for five messages sent: the right button press was not passed on.
  ASSERT_EQ(g_forwarded.size(), std::size(mouse));
  for (size_t i = 0; i < std::size(mouse); ++i) {
    EXPECT_EQ(g_forwarded[i].message, mouse[i]);
    EXPECT_EQ(g_forwarded[i].record.wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(g_forwarded[i].record.lParam, MAKELPARAM(7, 9));
    EXPECT_EQ(g_forwarded[i].record.dc, HDC()) << "the record is cleared for every message";
  }

  // A control without an id tells nobody.
  HWND anonymous = Swatch(0);
  g_forwarded.clear();
  SendMessage(anonymous, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_TRUE(g_forwarded.empty());
}

TEST_F(MsgFrameTest, BackgroundIsTheFaceColourWithTheLook) {
  HWND swatch = Swatch(502);
  // One control serves both rounds, which shows that the background is chosen at each erase and
  // not fixed at creation.
  for (bool look : {false, true}) {
    Ctl3dActive = look ? 1 : 0;
    HDC dc = GetDC(swatch);
    // WM_ERASEBKGND takes the DC in wParam, and a result of 1 says that the background has been
    // erased.
    EXPECT_EQ(SendMessage(swatch, WM_ERASEBKGND, WPARAM(dc.value), 0), 1);
    EXPECT_EQ(GetPixel(dc, 5, 5), look ? kFace : GetSysColor(COLOR_WINDOW)) << look;
    ReleaseDC(swatch, dc);
  }
}

}  // namespace
