#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "model/select.h"
#include "view_fixture.h"

namespace {

struct WindowLog {
  int invalidates = 0;
  std::vector<POINT> scrolls;  // (dx, dy) of each ScrollWindow
  std::vector<int> rulerFlags;
  int captures = 0, releases = 0;
  std::vector<LPARAM> posts;
  std::vector<WPARAM> postKeys;
  POINT cursor{0, 0};
};
WindowLog g_log;

void LogInvalidate(HWND, const RECT*, BOOL) { ++g_log.invalidates; }
void LogScroll(HWND, int dx, int dy, const RECT*) { g_log.scrolls.push_back(POINT{dx, dy}); }
void LogRulers(int16_t op, int16_t, int16_t flags) {
  if (op == 3) g_log.rulerFlags.push_back(flags);
}
void LogCapture(HWND) { ++g_log.captures; }
void LogRelease() { ++g_log.releases; }
void LogCursor(HWND, POINT* out) { *out = g_log.cursor; }
UINT LeftButtonAndShift() { return kKeyLButton | kKeyShift; }
void LogPost(HWND, UINT message, WPARAM keys, LPARAM point) {
  if (message != kMouseMoveMessage) return;
  g_log.posts.push_back(point);
  g_log.postKeys.push_back(keys);
}

class ZoomTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    g_log = WindowLog{};
    ViewWindows.invalidateRect = LogInvalidate;
    ViewWindows.scrollWindow = LogScroll;
    ViewWindows.manageRulers = LogRulers;
    ViewWindows.setCapture = LogCapture;
    ViewWindows.releaseCapture = LogRelease;
    ViewWindows.cursorClientPos = LogCursor;
    ViewWindows.mouseKeyState = LeftButtonAndShift;
    ViewWindows.postMessage = LogPost;
  }
  void TearDown() override {
    KernelTestRealClock();
    ViewTest::TearDown();
  }
  static int HorzPos() { return ViewWindows.getScrollPos(kViewWindow, kScrollBarHorz); }
  static int VertPos() { return ViewWindows.getScrollPos(kViewWindow, kScrollBarVert); }
  // The page point at the drawing area's centre.
  static CoordPoint Centre() {
    const ViewSlot& v = ViewSlots[0];
    short out[2];
    DeviceToPagePoint(0, static_cast<short>((v.drawing.left + v.drawing.right) / 2),
                      static_cast<short>((v.drawing.top + v.drawing.bottom) / 2), out);
    return CoordPoint{out[0], out[1]};
  }
};

const CoordPoint kPageCentre{9792 / 2 - 13824, 12672 / 2 - 13824};

TEST_F(ZoomTest, SetViewZoomCentresAlignsAndUpdates) {
  SetUserAbort();
  SetViewZoom(5, kPageCentre.x, kPageCentre.y, 0);
  EXPECT_EQ(UserAbortRequested(), 0);
  EXPECT_EQ(ViewSlots[0].zoomIndex, 5);
  CoordPoint c = Centre();
  // Alignment moves the centre by at most a pixel and a half (12 units at 200 %).
  EXPECT_LE(std::abs(c.x - kPageCentre.x), 12);
  EXPECT_LE(std::abs(c.y - kPageCentre.y), 12);
  EXPECT_EQ(ViewSlots[0].originX % 24, 0);
  EXPECT_EQ(ViewSlots[0].originY % 24, 0);
  EXPECT_NEAR(HorzPos(), 5000, 10);
  EXPECT_NEAR(VertPos(), 5000, 10);
  EXPECT_EQ(g_log.invalidates, 1);
  ASSERT_EQ(g_log.rulerFlags.size(), 1u);
  EXPECT_EQ(g_log.rulerFlags[0], 6);

  // Far corners: the view's edges stop 8 inches beyond the page.
  // (The aligned centre may lie a fraction of a step past the range end.)
  SetViewZoom(3, -32000, 32000, 0);
  EXPECT_NEAR(HorzPos(), 0, 15);
  EXPECT_NEAR(VertPos(), 0, 15);
  short edge[2];
  DeviceToPagePoint(0, 0, 0, edge);
  EXPECT_NEAR(edge[0], -23040, 24);
  EXPECT_NEAR(edge[1], 12672 - 4608, 24);
  SetViewZoom(3, 32000, -32000, 0);
  EXPECT_NEAR(HorzPos(), 10000, 15);
  EXPECT_NEAR(VertPos(), 10000, 15);
  DeviceToPagePoint(0, 800, 600, edge);
  EXPECT_NEAR(edge[0], 9792 - 4608, 24);
  EXPECT_NEAR(edge[1], -23040, 24);
}

TEST_F(ZoomTest, LargeWindowsSkipTheSmallestZooms) {
  const struct {
    short width, asked, shown;
  } cases[] = {{1000, 0, 0}, {1200, 0, 1}, {2200, 0, 2}, {2200, 1, 2}, {1200, 1, 1}, {800, 11, 10}, {800, -3, 0}};
  for (auto c : cases) {
    OpenView(0, kViewWindow, kViewOutline, 3, 0, 0, c.width, 500);
    SetViewZoom(c.asked, 0, 0, 0);
    EXPECT_EQ(ViewSlots[0].zoomIndex, c.shown) << c.width << " " << c.asked;
  }
}

TEST_F(ZoomTest, WindowLargerThanPageAndPasteboardIsCentred) {
  // At 50 % a drawing area of 882 pixels is 28224 units: exactly page width
  // plus both pasteboards, so the range has one point.
  OpenView(0, kViewWindow, kViewOutline, 1, 0, 0, 882, 400);
  SetViewZoom(1, 5000, kPageCentre.y, 0);
  EXPECT_EQ(HorzPos(), 5000);
  // Wider still: the page centre stays in the middle whatever is asked.
  for (short cx : {-30000, 0, 30000}) {
    OpenView(0, kViewWindow, kViewOutline, 1, 0, 0, 1200, 400);
    SetViewZoom(1, cx, kPageCentre.y, 0);
    EXPECT_NEAR(Centre().x, kPageCentre.x, 48) << cx;
    EXPECT_NEAR(HorzPos(), 5000, 30) << cx;
  }
}

TEST_F(ZoomTest, ZoomInAndOutKeepThePointUnderTheCursor) {
  const CoordPoint points[] = {{-8000, -6000}, {-3000, -4000}, {-8700, -10001}, {-5555, -7777}};
  for (short start = 0; start <= kLargestZoom; ++start) {
    for (CoordPoint p : points) {
      // A small window, so that the centre stays clear of the range ends.
      OpenView(0, kViewWindow, kViewOutline, 3, 0, 0, 200, 150);
      SetViewZoom(start, p.x + 300, p.y - 200, 0);
      short before[2], after[2];
      PageToDevicePoint(0, p.x, p.y, before);
      ZoomInAt(p, 0);
      EXPECT_EQ(ViewSlots[0].zoomIndex, start == kLargestZoom ? kLargestZoom : start + 1);
      PageToDevicePoint(0, p.x, p.y, after);
      // Rounding of the centre and the three-pixel alignment: within 2 pixels.
      EXPECT_LE(std::abs(after[0] - before[0]), 2) << "in from " << start;
      EXPECT_LE(std::abs(after[1] - before[1]), 2) << "in from " << start;

      SetViewZoom(start, p.x + 300, p.y - 200, 0);
      PageToDevicePoint(0, p.x, p.y, before);
      ZoomOutAt(p, 0);
      EXPECT_EQ(ViewSlots[0].zoomIndex, start == 0 ? 0 : start - 1);
      PageToDevicePoint(0, p.x, p.y, after);
      EXPECT_LE(std::abs(after[0] - before[0]), 2) << "out from " << start;
      EXPECT_LE(std::abs(after[1] - before[1]), 2) << "out from " << start;
    }
  }
  // At the ends nothing happens at all.
  SetViewZoom(10, 0, 0, 0);
  int n = g_log.invalidates;
  ZoomInAt(CoordPoint{0, 0}, 0);
  SetViewZoom(0, 0, 0, 0);
  n = g_log.invalidates;
  ZoomOutAt(CoordPoint{0, 0}, 0);
  EXPECT_EQ(g_log.invalidates, n);
  EXPECT_EQ(ViewSlots[0].zoomIndex, 0);
}

short FixedExtent(Coord* xmin, Coord* ymin, Coord* xmax, Coord* ymax) {
  *xmin = -2000;
  *xmax = 2000;
  *ymin = -1000;
  *ymax = 1000;
  return 1;
}

TEST_F(ZoomTest, ZoomToFit) {
  // The Letter page (9792 x 12672) needs 594 rows at 75 %; 6 pixels are kept free.
  const struct {
    short w, h, zoom;
  } cases[] = {{806, 600, 2}, {806, 599, 1}, {400, 300, 0}, {2000, 1800, 5}};
  for (auto c : cases) {
    OpenView(0, kViewWindow, kViewOutline, 3, 0, 0, c.w, c.h);
    ZoomToFit(0);
    EXPECT_EQ(ViewSlots[0].zoomIndex, c.zoom) << c.w << "x" << c.h;
    EXPECT_LE(std::abs(Centre().x - kPageCentre.x), 192);
  }
  // The full-screen preview fits all objects, without the free border.
  DrawingExtentSource = FixedExtent;
  OpenView(9, kOtherWindow, kViewPreview, 3, 0, 0, 500, 250);
  ZoomToFit(9);
  EXPECT_EQ(ViewSlots[9].zoomIndex, 5);  // 500 pixels show 4000 units at 200 %
  DrawingExtentSource = SelectionDrawingExtent;
}

TEST_F(ZoomTest, PanDragMovesTheViewWithTheDrag) {
  SetViewZoom(3, kPageCentre.x, kPageCentre.y, 0);
  const short ox = ViewSlots[0].originX, oy = ViewSlots[0].originY;
  g_log.rulerFlags.clear();
  // A drag shorter than the movement threshold (4 pixels, 64 units) does nothing.
  PanViewByDrag(0, 0, 63, -63);
  EXPECT_EQ(ViewSlots[0].originX, ox);
  EXPECT_TRUE(g_log.scrolls.empty());
  // 96 pixels right and 48 down: the page follows the pointer.
  PanViewByDrag(0, 0, 1536, -768);
  EXPECT_EQ(ViewSlots[0].originX, ox - 1536);
  EXPECT_EQ(ViewSlots[0].originY, oy + 768);
  ASSERT_EQ(g_log.scrolls.size(), 1u);
  EXPECT_EQ(g_log.scrolls[0].x, 96);
  EXPECT_EQ(g_log.scrolls[0].y, 48);
  EXPECT_EQ(g_log.rulerFlags.back(), 6);
  // Only one axis far enough: only that one moves.
  PanViewByDrag(0, 0, 30, -480);
  EXPECT_EQ(ViewSlots[0].originX, ox - 1536);
  EXPECT_EQ(ViewSlots[0].originY, oy + 1248);
  EXPECT_EQ(g_log.scrolls.back().x, 0);
  EXPECT_EQ(g_log.rulerFlags.back(), 4);
  // Against the range end the move stops; what is left below the threshold
  // does not scroll and leaves the origin where it was.
  PanViewByDrag(0, 0, 32000, 0);
  const short atEnd = ViewSlots[0].originX;
  size_t scrolls = g_log.scrolls.size();
  PanViewByDrag(0, 0, 1600, 0);
  EXPECT_EQ(ViewSlots[0].originX, atEnd);
  EXPECT_EQ(g_log.scrolls.size(), scrolls);

  // After an interrupted redraw the view is re-centred and repainted instead.
  SetViewZoom(3, kPageCentre.x, kPageCentre.y, 0);
  const short ox2 = ViewSlots[0].originX;
  int inv = g_log.invalidates;
  scrolls = g_log.scrolls.size();
  SetUserAbort();
  PanViewByDrag(0, 0, 1536, 0);
  EXPECT_EQ(ViewSlots[0].originX, ox2 - 1536);
  EXPECT_EQ(g_log.invalidates, inv + 1);
  EXPECT_EQ(g_log.scrolls.size(), scrolls);
  EXPECT_EQ(UserAbortRequested(), 0);
}

TEST_F(ZoomTest, PanLineFeedbackIsErasedAndPressBecomesTheLastPoint) {
  MemorySurface surface(800, 600);
  BindWindowDC(kViewWindow, surface.dc());
  SetViewZoom(3, kPageCentre.x, kPageCentre.y, 0);
  SetLastPointLock(0);
  DrawPointMarker(-1);
  const std::vector<COLORREF> before = surface.Pixels();
  CoordPoint press = Centre();
  MouseEvent e{kKeyLButton, press.x, press.y, 0};
  EXPECT_EQ(PanDragEvent(1, &e), 0);
  EXPECT_EQ(g_log.captures, 1);
  e.x = static_cast<short>(press.x + 800);
  e.y = static_cast<short>(press.y + 400);
  EXPECT_EQ(PanDragEvent(2, &e), 0);
  EXPECT_FALSE(surface.Changed(before).empty());  // the line is shown
  e.x = static_cast<short>(press.x + 1600);
  EXPECT_EQ(PanDragEvent(2, &e), 0);
  EXPECT_EQ(PanDragEvent(7, &e), 7);  // not a pan event
  EXPECT_EQ(PanDragEvent(3, &e), 0);
  EXPECT_EQ(g_log.releases, 1);
  EXPECT_EQ(g_log.scrolls.size(), 1u);
  EXPECT_EQ(LastPoint.x, press.x);
  EXPECT_EQ(LastPoint.y, press.y);
  // The scroll itself is the window manager's; what is left on the DC is
  // the last-point marker alone.
  DrawPointMarker(-1);
  EXPECT_TRUE(surface.Changed(before).empty());

  // Cancel erases the line without panning.
  const short ox = ViewSlots[0].originX;
  e = MouseEvent{kKeyLButton, press.x, press.y, 0};
  PanDragEvent(1, &e);
  e.x = static_cast<short>(press.x + 999);
  PanDragEvent(2, &e);
  EXPECT_EQ(PanDragEvent(9, &e), 0);
  EXPECT_TRUE(surface.Changed(before).empty());
  EXPECT_EQ(ViewSlots[0].originX, ox);
  EXPECT_EQ(g_log.releases, 2);
}

TEST_F(ZoomTest, AutoScrollStepsEvery250msAndStopsAtTheEnd) {
  SetFreshTestClock();
  SetViewZoom(3, kPageCentre.x, kPageCentre.y, 0);
  g_log.cursor = POINT{400, 900};  // below the window
  int last = VertPos();
  short lastOrigin = ViewSlots[0].originY;
  AutoScrollView(2);
  EXPECT_GT(VertPos(), last);
  EXPECT_LT(ViewSlots[0].originY, lastOrigin);  // moving down the page
  ASSERT_EQ(g_log.scrolls.size(), 1u);
  EXPECT_LT(g_log.scrolls[0].y, 0);  // the contents move up
  EXPECT_EQ(g_log.rulerFlags.back(), 4);
  ASSERT_EQ(g_log.posts.size(), 1u);
  EXPECT_EQ(LOWORD(g_log.posts[0]), 400);
  EXPECT_EQ(HIWORD(g_log.posts[0]), 600);  // clamped to the client area's bottom edge
  EXPECT_EQ(g_log.postKeys[0], kKeyLButton | kKeyShift);

  // Within 250 ms nothing happens, not even the re-post.
  KernelTestAdvanceClock(249);
  last = VertPos();
  AutoScrollView(2);
  EXPECT_EQ(VertPos(), last);
  EXPECT_EQ(g_log.posts.size(), 1u);

  int steps = 0;
  while (VertPos() < 10000 && steps < 1000) {
    KernelTestAdvanceClock(250);
    AutoScrollView(2);
    ++steps;
  }
  EXPECT_EQ(VertPos(), 10000);
  short bottom[2];
  DeviceToPagePoint(0, 0, 600, bottom);
  EXPECT_NEAR(bottom[1], -23040, 24);
  lastOrigin = ViewSlots[0].originY;
  size_t scrolls = g_log.scrolls.size();
  KernelTestAdvanceClock(250);
  AutoScrollView(2);
  EXPECT_EQ(VertPos(), 10000);
  EXPECT_EQ(ViewSlots[0].originY, lastOrigin);
  EXPECT_EQ(g_log.scrolls.size(), scrolls);

  // Left: the position falls, the contents move right.
  KernelTestAdvanceClock(250);
  last = HorzPos();
  AutoScrollView(4);
  EXPECT_LT(HorzPos(), last);
  EXPECT_GT(g_log.scrolls.back().x, 0);
  EXPECT_EQ(g_log.rulerFlags.back(), 2);
  // Other directions only re-post the pointer, kept clear of the rulers.
  ViewSlots[0].rulersShown = 1;
  g_log.cursor = POINT{-50, -50};
  KernelTestAdvanceClock(250);
  scrolls = g_log.scrolls.size();
  AutoScrollView(0);
  EXPECT_EQ(g_log.scrolls.size(), scrolls);
  EXPECT_EQ(LOWORD(g_log.posts.back()), 17);
  EXPECT_EQ(HIWORD(g_log.posts.back()), 17);
}

TEST_F(ZoomTest, HandleSizesFromThePreferences) {
  const struct {
    short sensitivity, handle, threshold, pick, half;
  } cases[] = {{0, 0, 6, 4, 4}, {1, 1, 4, 3, 5}, {2, 2, 2, 2, 6}, {7, -1, 4, 3, 5}};
  for (auto c : cases) {
    SensitivityChoice = c.sensitivity;
    HandleSizeChoice = c.handle;
    UpdateHandleSizes();
    EXPECT_EQ(MovementThreshold, c.threshold);
    EXPECT_EQ(PickTolerance, c.pick);
    EXPECT_EQ(HandleHalfSize, c.half);
  }
}

}  // namespace
