// A view on a real window of the headless screen: its scroll bars follow
// zoom, pan, automatic scrolling and a change of window size, and after a
// pan or a scroll step the pixels the window shows are those of the view's
// new origin, both the part moved by ScrollWindow and the uncovered band
// that is repainted. The window paints a checkerboard of the page (256
// drawing units a square) from the slot's origin, so any disagreement
// between the origin and the pixels on the screen shows.
#include <cmath>
#include <vector>

#include "base/settings.h"
#include "view_fixture.h"

namespace {

constexpr int kCell = 256;
constexpr int kWidth = 400;
constexpr int kHeight = 300;
const COLORREF kColours[4] = {RGB(255, 255, 255), RGB(20, 200, 90), RGB(0, 0, 120), RGB(180, 40, 250)};

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

COLORREF CellColour(int i, int j) { return kColours[(i & 1) + 2 * (j & 1)]; }

// At 100 % one pixel is 16 units and the origin a multiple of 48, so every
// square edge falls on a whole pixel.
void PaintPage(HDC dc, const ViewSlot& v) {
  int w = v.client.right, h = v.client.bottom;
  for (int i = FloorDiv(v.originX, kCell); i <= FloorDiv(v.originX + w * 16, kCell); ++i)
    for (int j = FloorDiv(v.originY - h * 16, kCell); j <= FloorDiv(v.originY, kCell); ++j) {
      RECT r{(i * kCell - v.originX) / 16, (v.originY - (j + 1) * kCell) / 16, ((i + 1) * kCell - v.originX) / 16,
             (v.originY - j * kCell) / 16};
      HBRUSH b = CreateSolidBrush(CellColour(i, j));
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
}

int g_paints = 0;
int g_setCursors = 0;

LRESULT ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETCURSOR:
      ++g_setCursors;
      return 1;
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything; a band left unpainted keeps its old pixels
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintPage(dc, ViewSlots[0]);
      EndPaint(hwnd, &ps);
      ++g_paints;
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

const char* ViewClass() {
  static bool done = false;
  if (!done) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ViewProc;
    wc.lpszClassName = "ScrollTestView";
    RegisterClass(&wc);
    done = true;
  }
  return "ScrollTestView";
}

class ViewScrollTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ResetViewWindowServices();  // the USER calls
    SetFreshTestClock();
    UserTestReset();
    window_ = CreateWindow(ViewClass(), "view", WS_OVERLAPPED | WS_HSCROLL | WS_VSCROLL | WS_VISIBLE, 10, 10,
                           kWidth, kHeight, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    RECT c;
    GetClientRect(window_, &c);
    OpenView(0, window_, kViewOutline, 3, 0, 0, static_cast<short>(c.right), static_cast<short>(c.bottom));
    ActiveViewWindow = window_;
    SetScrollRange(window_, SB_HORZ, 0, 10000, FALSE);
    SetScrollRange(window_, SB_VERT, 0, 10000, FALSE);
    // The last-point mark would be drawn into the pixels compared; it is
    // put far off the window.
    StoreLastPoint(CoordPoint{-23000, -23000});
    SetViewZoom(3, -9000, -7000, 0);
    UpdateWindow(window_);
  }
  void TearDown() override {
    UserTestReset();
    KernelTestRealClock();
    ViewTest::TearDown();
  }

  // Every 7th pixel of the client area against the checkerboard of the
  // slot's origin; returns the number of pixels that differ.
  int WrongPixels() const {
    const ViewSlot& v = ViewSlots[0];
    HDC screen = GetDC(HWND());
    POINT at{0, 0};
    ClientToScreen(window_, &at);
    int wrong = 0;
    for (int y = 0; y < v.client.bottom; y += 7)
      for (int x = 0; x < v.client.right; x += 7) {
        int i = FloorDiv(v.originX + x * 16 + 8, kCell);
        int j = FloorDiv(v.originY - y * 16 - 8, kCell);
        if (GetPixel(screen, at.x + x, at.y + y) != CellColour(i, j)) ++wrong;
      }
    ReleaseDC(HWND(), screen);
    return wrong;
  }

  // The scroll positions the origin stands for: the centre's place in its
  // travel from h - 23040 to P - h - 4608, 0 at the left and the top.
  static int ExpectedPos(bool vertical) {
    const ViewSlot& v = ViewSlots[0];
    double unitsPerPixel = 16 / ZoomFactorTable[v.zoomIndex];
    auto units = [&](int pixels) { return static_cast<int>(std::lround(pixels * unitsPerPixel)); };
    int half = units((vertical ? v.drawing.bottom - v.drawing.top : v.drawing.right - v.drawing.left) / 2);
    int extent = vertical ? CurrentPrintSettings.pageHeight : CurrentPrintSettings.pageWidth;
    int lo = half - 23040, hi = extent - half - 4608;
    if (hi == lo) return 5000;
    int centre = vertical ? v.originY - units(v.drawing.top) - half : v.originX + units(v.drawing.left) + half;
    double t = static_cast<double>(centre - lo) / (hi - lo);
    int pos = static_cast<int>(std::lround((vertical ? 1 - t : t) * 10000));
    return pos < 0 ? 0 : pos > 10000 ? 10000 : pos;
  }

  void ExpectScrollBarsFollow() const {
    EXPECT_EQ(GetScrollPos(window_, SB_HORZ), ExpectedPos(false));
    EXPECT_EQ(GetScrollPos(window_, SB_VERT), ExpectedPos(true));
  }

  HWND window_;
};

TEST_F(ViewScrollTest, ZoomSetsTheScrollBarsAndRepaintsTheView) {
  EXPECT_EQ(WrongPixels(), 0);
  ExpectScrollBarsFollow();
  struct Case {
    Coord cx, cy;
  };
  const Case cases[] = {{-9000, -7000}, {-30000, -30000}, {30000, 30000}, {-13824, 0}};
  for (const Case& c : cases) {
    SetViewZoom(3, c.cx, c.cy, 0);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(window_, &update, FALSE)) << "the drawing area waits for its repaint";
    UpdateWindow(window_);
    EXPECT_EQ(WrongPixels(), 0) << c.cx << "," << c.cy;
    ExpectScrollBarsFollow();
    int h = GetScrollPos(window_, SB_HORZ), v = GetScrollPos(window_, SB_VERT);
    EXPECT_TRUE(h >= 0 && h <= 10000 && v >= 0 && v <= 10000);
  }
  // Beyond the pasteboard the thumbs stop at the ends.
  SetViewZoom(3, -30000, 30000, 0);
  EXPECT_EQ(GetScrollPos(window_, SB_HORZ), 0);
  EXPECT_EQ(GetScrollPos(window_, SB_VERT), 0);
}

TEST_F(ViewScrollTest, PanScrollsThePixelsWithTheOriginAndRepaintsTheBand) {
  struct Case {
    int dx, dy;     // the drag in drawing units
    bool scrolls;
  };
  const Case cases[] = {
      {-1000, 0, true}, {0, 700, true}, {600, -900, true}, {40, -40, false}, {2000, 1500, true},
  };
  for (const Case& c : cases) {
    short ox = ViewSlots[0].originX, oy = ViewSlots[0].originY;
    int paints = g_paints;
    PanViewByDrag(0, 0, static_cast<Coord>(c.dx), static_cast<Coord>(c.dy));
    EXPECT_EQ(WrongPixels(), 0) << c.dx << "," << c.dy;
    if (c.scrolls) {
      EXPECT_NEAR(ViewSlots[0].originX, ox - c.dx, 24);
      EXPECT_NEAR(ViewSlots[0].originY, oy - c.dy, 24);
      // Only the uncovered band is painted again: one paint.
      EXPECT_EQ(g_paints, paints + 1);
    } else {
      EXPECT_EQ(ViewSlots[0].originX, ox);
      EXPECT_EQ(ViewSlots[0].originY, oy);
      EXPECT_EQ(g_paints, paints);
    }
    ExpectScrollBarsFollow();
  }
}

TEST_F(ViewScrollTest, PanDragCapturesTheMouseOnTheView) {
  MouseEvent e{0, -9000, -7000, 0};
  EXPECT_EQ(PanDragEvent(1, &e), 0);
  EXPECT_EQ(GetCapture(), window_);
  e.x = -8000;
  e.y = -6000;
  EXPECT_EQ(PanDragEvent(2, &e), 0);
  EXPECT_EQ(PanDragEvent(3, &e), 0);
  EXPECT_FALSE(GetCapture());
  EXPECT_EQ(WrongPixels(), 0) << "the pan line is gone and the view moved with its pixels";
  ExpectScrollBarsFollow();
}

TEST_F(ViewScrollTest, AutoScrollStepsKeepPixelsAndPostTheMouseWithItsKeys) {
  POINT below{200, kHeight + 40};
  ClientToScreen(window_, &below);
  UserTestMouseMove(below.x, below.y);
  UserTestKey(VK_SHIFT, TRUE);
  UserTestMouseButton(VK_LBUTTON, TRUE);
  MSG m;
  while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);

  int steps = 0;
  int last = GetScrollPos(window_, SB_VERT);
  while (GetScrollPos(window_, SB_VERT) < 10000 && steps < 150) {
    KernelTestAdvanceClock(250);
    AutoScrollView(2);
    ++steps;
    int pos = GetScrollPos(window_, SB_VERT);
    ASSERT_GT(pos, last) << "step " << steps;
    last = pos;
    ASSERT_EQ(WrongPixels(), 0) << "step " << steps;
    ASSERT_TRUE(PeekMessage(&m, window_, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    RECT c;
    GetClientRect(window_, &c);
    EXPECT_EQ(LOWORD(m.lParam), 200);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(m.lParam)), c.bottom) << "kept to the client area";
    EXPECT_EQ(m.wParam, WPARAM(MK_LBUTTON | MK_SHIFT));
  }
  EXPECT_EQ(GetScrollPos(window_, SB_VERT), 10000);
  // The bottom of the window reached the bottom of the pasteboard.
  short bottom[2];
  DeviceToPagePoint(0, 0, ViewSlots[0].drawing.bottom, bottom);
  EXPECT_NEAR(bottom[1], -23040, 48);

  // To the left: the contents move right, the pixels stay true.
  KernelTestAdvanceClock(250);
  int h = GetScrollPos(window_, SB_HORZ);
  AutoScrollView(4);
  EXPECT_LT(GetScrollPos(window_, SB_HORZ), h);
  EXPECT_EQ(WrongPixels(), 0);
  UserTestMouseButton(VK_LBUTTON, FALSE);
  UserTestKey(VK_SHIFT, FALSE);
}

TEST_F(ViewScrollTest, ResizingKeepsTheOriginOrCentresAnOversizedDirection) {
  // At 25 % the page with its pasteboard is 441 pixels wide and 497 high.
  SetViewZoom(0, -9000, -7000, 0);
  short ox = ViewSlots[0].originX, oy = ViewSlots[0].originY;
  MoveWindow(window_, 0, 0, 300, 260, TRUE);
  RECT c;
  GetClientRect(window_, &c);
  ViewWindowResized(0, c.right, c.bottom);
  EXPECT_EQ(ViewSlots[0].drawing.right, c.right);
  EXPECT_EQ(ViewSlots[0].originX, ox);
  EXPECT_EQ(ViewSlots[0].originY, oy);
  ExpectScrollBarsFollow();

  MoveWindow(window_, 0, 0, 700, 300, TRUE);
  GetClientRect(window_, &c);
  ViewWindowResized(0, c.right, c.bottom);
  EXPECT_EQ(ViewSlots[0].originY, oy) << "the height still fits";
  // The page and pasteboard are centred across the window.
  short left[2], right[2];
  DeviceToPagePoint(0, 0, 0, left);
  DeviceToPagePoint(0, static_cast<short>(c.right), 0, right);
  EXPECT_NEAR((left[0] + right[0]) / 2, (-23040 + CurrentPrintSettings.pageWidth - 4608) / 2, 192);
  EXPECT_NEAR(GetScrollPos(window_, SB_HORZ), 5000, 50);
  ExpectScrollBarsFollow();
}

TEST_F(ViewScrollTest, CenterPageInViewPutsTheThumbsInTheMiddle) {
  ViewSlots[0].originX = 3000;
  ViewSlots[0].originY = 3000;
  CenterPageInView(0);
  EXPECT_EQ(GetScrollPos(window_, SB_HORZ), 5000);
  EXPECT_EQ(GetScrollPos(window_, SB_VERT), 5000);
  short centre[2];
  DeviceToPagePoint(0, static_cast<short>(ViewSlots[0].drawing.right / 2),
                    static_cast<short>(ViewSlots[0].drawing.bottom / 2), centre);
  EXPECT_NEAR(centre[0], CurrentPrintSettings.pageWidth / 2 - 13824, 48);
  EXPECT_NEAR(centre[1], CurrentPrintSettings.pageHeight / 2 - 13824, 48);
  EXPECT_EQ(ViewSlots[0].originX % 48, 0);
}

}  // namespace

namespace {

TEST_F(ViewScrollTest, ScrollBarsOfAWindowThatShowsTheWholeTravelSitInTheMiddle) {
  // At 50 % a drawing area 882 pixels wide has a half width of 14112
  // units: the centre's travel from h - 23040 to P - h - 4608 is empty.
  ViewSlots[0].zoomIndex = 1;
  ViewSlots[0].drawing = WordRect{0, 0, 882, 200};
  ViewSlots[0].originX = -20000;
  UpdateScrollBars(0);
  EXPECT_EQ(GetScrollPos(window_, SB_HORZ), 5000);
  ExpectScrollBarsFollow();
}

TEST_F(ViewScrollTest, FeedbackIsDrawnIntoTheViewWindowOnTheScreen) {
  HDC screen = GetDC(HWND());
  POINT at{0, 0};
  ClientToScreen(window_, &at);
  short p[2];
  const CoordPoint point{-9000, -7000};  // the drawing area's centre
  SelectViewMapping(0);
  PageToDevicePoint(0, point.x, point.y, p);
  COLORREF before = GetPixel(screen, at.x + p[0], at.y + p[1]);
  XorCrossMark(point);
  EXPECT_NE(GetPixel(screen, at.x + p[0], at.y + p[1]), before);
  XorCrossMark(point);
  EXPECT_EQ(GetPixel(screen, at.x + p[0], at.y + p[1]), before);
  EXPECT_EQ(WrongPixels(), 0);
  ReleaseDC(HWND(), screen);
}

}  // namespace

namespace {

int16_t g_cursorTool = 0;
HCURSOR g_toolCursor;

TEST_F(ViewScrollTest, ANewZoomCursorIsShownWithoutWaitingForAMove) {
  POINT inside{100, 100};
  ClientToScreen(window_, &inside);
  UserTestMouseMove(inside.x, inside.y);
  MSG m;
  while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
  ViewWindows.setToolCursor = [](int16_t tool, HCURSOR cursor) {
    g_cursorTool = tool;
    g_toolCursor = cursor;
  };
  g_setCursors = 0;
  HCURSOR cursor = LoadCursor(HINSTANCE(), IDC_CROSS);
  SetZoomToolCursor(cursor);
  while (PeekMessage(&m, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
  EXPECT_EQ(g_cursorTool, 15);
  EXPECT_EQ(g_toolCursor, cursor);
  EXPECT_EQ(ZoomToolCursor(), cursor);
  EXPECT_GE(g_setCursors, 1) << "the window under the pointer was asked for its cursor";
  POINT now;
  GetCursorPos(&now);
  EXPECT_EQ(now.x, inside.x);
  EXPECT_EQ(now.y, inside.y);
}

}  // namespace
