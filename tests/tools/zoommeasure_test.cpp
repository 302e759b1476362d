// The Zoom and Measure tools scripted through the tool dispatcher on a view
// bound to a memory DC: clicks, quick presets, pan and rectangle drags, the
// click in another view; the measurement, its back-step and cancel, the
// snap settings and the rulers' zero put back, and the marker's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/busy.h"
#include "base/preferences.h"
#include "base/res/cursors.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "base/units.h"
#include "tests/render/view_fixture.h"
#include "tools/tools.h"
#include "tools/zoomtools.h"

namespace {

constexpr short kWidth = 400, kHeight = 300;
// The view's top-left corner, on whole multiples of three pixels at 100 %.
constexpr Coord kOriginX = -12000, kOriginY = -2976;

int g_captures = 0;
int g_releases = 0;
std::vector<RECT> g_invalidated;
std::vector<std::pair<int16_t, int16_t>> g_rulers;  // (slot, flags) of op 3

void RecordCapture(HWND) { ++g_captures; }
void RecordRelease() { ++g_releases; }
// Keeps only calls that name a rectangle and ask for erasing; others leave no entry.
void RecordInvalidate(HWND, const RECT* r, BOOL erase) {
  if (r && erase) g_invalidated.push_back(*r);
}
void RecordRulers(int16_t op, int16_t slot, int16_t flags) {
  if (op == 3) g_rulers.emplace_back(slot, flags);
}

// What the tools last asked of the readout. Mode -1 stands until a first message arrives, and
// positions counts the calls, so a test can tell a value shown once from one shown again.
struct ReadoutRecord {
  std::string message;
  int16_t mode = -1;
  int positions = 0;
  double x = 0, y = 0;  // what the X and Y fields show
  int16_t held = 0;
} g_readout;

bool ReadoutIsShown() { return true; }
void RecordMessage(const char* text, int16_t mode) {
  g_readout.message = text;
  g_readout.mode = mode;
}
// Converts through the current view at the time of the call. During a measurement the rulers' zero
// lies at the first point, so x and y are recorded as offsets from it.
void RecordPosition(CoordPoint p) {
  double units[2];
  WorldPointToUnits(CurrentViewSlot, p.x, p.y, units);
  ++g_readout.positions;
  g_readout.x = units[0];
  g_readout.y = units[1];
}
void RecordHold(int16_t hold) { g_readout.held = hold; }

// Takes off the leading spaces of a formatted number. For a string of spaces alone the search
// gives npos, and the erase leaves it empty.
std::string Trimmed(const char* s) {
  std::string t(s);
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

// Opens one view with its drawing surface and puts recorders in place of the window calls and the
// readout. Events go in through Send, as the dispatcher would get them, and the tests read the
// view slots, the recorders and the pixels.
class ToolOnView : public ::testing::Test {
 protected:
  void SetUp() override {
    view.Open(kWidth, kHeight, kOriginX, kOriginY);
    CurrentViewSlot = 0;
    ViewWindows.setCapture = RecordCapture;
    ViewWindows.releaseCapture = RecordRelease;
    ViewWindows.invalidateRect = RecordInvalidate;
    ViewWindows.manageRulers = RecordRulers;
    SensitivityChoice = 1;  // move threshold 4 pixels
    HandleSizeChoice = 1;
    UpdateHandleSizes();
    surface = view.surface;
    ResetToolDispatcher();
    ResetCurrentTool();
    ResetZoomTool();
    ResetMeasureTool();
    MeasureReadout = MeasureReadoutTable{ReadoutIsShown, RecordMessage, RecordPosition, RecordHold};
    // The presets lie on either side of the starting zoom 3: Shift and the left button go to 7,
    // Shift and the right button to 1.
    QuickZoom[0] = 7;
    QuickZoom[1] = 1;
    SetMeasurementUnits(MU_INCHES);
    SetMeasurementScale(1.0);
    // Several measure tests read LastPoint after a press or release, so it must be free to move.
    SetLastPointLock(0);
    ClearUserAbort();
    // Cleared after the resets above, so calls made while setting up are not counted.
    g_captures = g_releases = 0;
    g_invalidated.clear();
    g_rulers.clear();
    g_readout = ReadoutRecord{};
  }
  void TearDown() override {
    // The tools are reset while the view is still open, as they may hold a drag or a marker in it.
    ResetZoomTool();
    ResetMeasureTool();
    ResetMeasureReadout();
    ResetToolDispatcher();
    ResetCurrentTool();
    view.Close();
  }

  // The last parameter is a slot number and hides the fixture's member of the same name. Most
  // events use slot 0.
  static void Send(int16_t kind, CoordPoint p, int16_t keys = 0, int16_t view = 0) {
    MouseEvent e{keys, p.x, p.y, view};
    DispatchToolEvent(kind, &e);
  }
  // The page point at a pixel of the view in slot 0.
  static CoordPoint PageAt(short x, short y) {
    // The result depends on the zoom and origin at the time of the call, so points for a gesture
    // are taken before the gesture changes the view.
    short p[2];
    DeviceToPagePoint(0, x, y, p);
    return CoordPoint{p[0], p[1]};
  }
  static POINT PixelOf(CoordPoint p) {
    short d[2];
    PageToDevicePoint(0, p.x, p.y, d);
    return POINT{d[0], d[1]};
  }
  // The pixels that changed, less the last-point marker that the view code
  // keeps at every stored last point.
  std::vector<POINT> ChangedByTool(const std::vector<COLORREF>& before) {
    // The last-point marker is taken off for the comparison and then put back, so the screen is
    // the same before and after the call.
    DrawPointMarker(-1);
    std::vector<POINT> changed = surface->Changed(before);
    DrawPointMarker(CurrentViewSlot);
    return changed;
  }
  static CoordPoint Offset(CoordPoint p, int dx, int dy) { return CoordPoint{Coord(p.x + dx), Coord(p.y + dy)}; }
  static HCURSOR Cursor(UINT id) { return LoadToolCursor(id); }
  // The page point at the centre of the drawing area.
  static CoordPoint ViewCentre() { return PageAt(kWidth / 2, kHeight / 2); }

  StripedDrawingView view;
  MemorySurface* surface = nullptr;
};

// ---------------------------------------------------------------- zoom tool

class ZoomToolTest : public ToolOnView {
 protected:
  void SetUp() override {
    ToolOnView::SetUp();
    // Assigned directly, as SetCurrentTool would first finish the tool that was in use.
    CurrentToolId = kToolZoom;
  }
};

TEST_F(ZoomToolTest, ShiftDragZoomsToTheRectangleAndLeavesNoTrace) {
  std::vector<COLORREF> before = surface->Pixels();
  CoordPoint a{-11000, -4000}, b{-10000, -4500};  // 1000 x 500 page units
  Send(TE_LEFT_DOWN, a, kKeyShiftBit);
  // 400 units are 25 pixels at the starting 16 units a pixel, well past the threshold of 4, so
  // this move starts the rectangle.
  Send(TE_MOVE, Offset(a, 400, -200), kKeyShiftBit);
  EXPECT_FALSE(ChangedByTool(before).empty()) << "the rectangle shows while dragging";
  Send(TE_MOVE, b, kKeyShiftBit);
  Send(TE_LEFT_UP, b, kKeyShiftBit);

  // 394 x 294 usable pixels hold 1051 x 784 units at 600 %, 788 x 588 at 800 %.
  EXPECT_EQ(ViewSlots[0].zoomIndex, 8);
  CoordPoint c = ViewCentre();
  // At 600 % a pixel is 16 / 6 = 2.67 units, so three pixels are 8 units of allowance around the
  // rectangle's centre (-10500, -4250). 800 % would be too close: its 788 units cannot hold a
  // width of 1000.
  int tolerance = DeviceToPageLength(0, 3);  // the origin sits on whole multiples of 3 pixels
  EXPECT_LE(std::abs(c.x - -10500), tolerance);
  EXPECT_LE(std::abs(c.y - -4250), tolerance);
  EXPECT_TRUE(ChangedByTool(before).empty()) << "the rectangle is erased";
  EXPECT_EQ(g_captures, 1);
  EXPECT_EQ(g_releases, 1);
}

TEST_F(ZoomToolTest, ClicksZoomAboutThePointer) {
  // Zoom indexes run from 0 to 10 here; a case whose start and end are equal expects the click to
  // do nothing.
  struct Case {
    const char* name;
    int16_t startZoom;
    int16_t keys;
    bool right;
    short wigglePixels;  // a move before the release, within the threshold
    int16_t zoom;        // afterwards
    UINT cursor;         // the zoom cursor in force afterwards
  };
  const Case cases[] = {
      {"left click zooms in", 3, 0, false, 0, 4, IDC_ZOOM_IN},
      {"left click into the largest zoom", 9, 0, false, 0, 10, IDC_ZOOM_LIMIT},
      {"left click at the largest zoom", 10, 0, false, 0, 10, IDC_ZOOM_LIMIT},
      {"right click zooms out", 5, 0, true, 0, 4, IDC_ZOOM_IN},
      {"right click at the smallest zoom", 0, 0, true, 0, 0, IDC_ZOOM_IN},
      {"Shift click to the first preset", 3, kKeyShiftBit, false, 0, 7, IDC_ZOOM_IN},
      {"Shift click at the first preset", 7, kKeyShiftBit, false, 0, 7, IDC_ZOOM_IN},
      {"Shift right click to the second preset", 3, kKeyShiftBit, true, 0, 1, IDC_ZOOM_IN},
      {"Shift and Ctrl click is a plain click", 3, kKeyShiftBit | kKeyCtrlBit, false, 0, 4, IDC_ZOOM_IN},
      {"a drag within the threshold is a click", 3, 0, false, 4, 4, IDC_ZOOM_IN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no press pending from the one before.
    ResetZoomTool();
    ViewSlots[0].zoomIndex = c.startZoom;
    ViewSlots[0].originX = kOriginX;
    ViewSlots[0].originY = kOriginY;
    AlignViewOrigin(0);
    // Read after the alignment, which may move the origin; the unchanged cases compare with these
    // values exactly.
    Coord ox = ViewSlots[0].originX, oy = ViewSlots[0].originY;
    CoordPoint p = PageAt(150, 120);
    // The pixel is taken under the old zoom and compared below with the pixel of the same page
    // point under the new one.
    POINT before = PixelOf(p);
    Send(c.right ? TE_RIGHT_DOWN : TE_LEFT_DOWN, p, c.keys);
    // The wiggle goes 4 pixels right and 4 up, exactly the threshold, which still counts as a
    // click.
    if (c.wigglePixels) Send(TE_MOVE, PageAt(150 + c.wigglePixels, 120 - c.wigglePixels), c.keys);
    Send(c.right ? TE_RIGHT_UP : TE_LEFT_UP, p, c.keys);

    EXPECT_EQ(ViewSlots[0].zoomIndex, c.zoom);
    if (c.zoom == c.startZoom) {
      EXPECT_EQ(ViewSlots[0].originX, ox);
      EXPECT_EQ(ViewSlots[0].originY, oy);
    } else {
      // The point stays under the pointer, up to the origin's alignment.
      POINT after = PixelOf(p);
      EXPECT_LE(std::abs(after.x - before.x), 3);
      EXPECT_LE(std::abs(after.y - before.y), 3);
    }
    EXPECT_EQ(ZoomToolCursor(), Cursor(c.cursor));
    // The counter runs on over the cases, so one capture in any of them fails the rest as well.
    EXPECT_EQ(g_captures, 0) << "no drag started";
  }
}

TEST_F(ZoomToolTest, DragPansTheViewByTheDrag) {
  CoordPoint p = PageAt(100, 100);
  // Both points are taken before the drag, since the pan changes what PageAt gives for a pixel.
  CoordPoint q = PageAt(100 + 42, 100 + 21);  // 42 pixels right, 21 down
  Send(TE_LEFT_DOWN, p);
  Send(TE_MOVE, q);
  EXPECT_EQ(ToolCursor, Cursor(IDC_ZOOM_PAN));
  Send(TE_LEFT_UP, q);

  // The drawing follows the pointer: the same page point now lies under q's pixel.
  EXPECT_EQ(ViewSlots[0].zoomIndex, 3);
  // 42 pixels at 16 units are 672, so the left edge goes from -12000 to -12672. Both distances are
  // multiples of three pixels, so the alignment of the origin does not disturb the exact
  // comparison.
  EXPECT_EQ(ViewSlots[0].originX, kOriginX - 42 * 16);
  // Added where x is subtracted, because pixels count downwards and page units upwards: -2976 +
  // 336 = -2640.
  EXPECT_EQ(ViewSlots[0].originY, kOriginY + 21 * 16);
  EXPECT_EQ(ToolCursor, Cursor(IDC_ZOOM_IN));
  // How often the capture is taken is left open, but each one has to be given back.
  EXPECT_EQ(g_releases, g_captures);
  EXPECT_GE(g_captures, 1);
}

TEST_F(ZoomToolTest, ClickInAnotherViewCentresTheActiveOne) {
  // The second view has its own zoom and origin, so a point read through the wrong mapping would
  // miss the expected centre.
  OpenView(1, kOtherWindow, kViewOutline, 5, -9000, -6000, 200, 200);
  CoordPoint clicked{-8500, -6400};  // in the other view's mapping
  Send(TE_OTHER_VIEW_CLICK, clicked, 0, 1);
  EXPECT_EQ(ViewSlots[0].zoomIndex, 3) << "the active view keeps its zoom";
  CoordPoint c = ViewCentre();
  // The active view is still at 16 units a pixel, so three pixels allow 48 units.
  int tolerance = DeviceToPageLength(0, 3);
  EXPECT_LE(std::abs(c.x - clicked.x), tolerance);
  EXPECT_LE(std::abs(c.y - clicked.y), tolerance);
  EXPECT_EQ(ViewSlots[1].zoomIndex, 5);
  EXPECT_EQ(ViewSlots[1].originX, -9000);
}

TEST_F(ZoomToolTest, ShiftShowsTheArrowAndFinishCancelsAndRepaints) {
  Send(TE_MODIFIERS, CoordPoint{0, 0}, kKeyShiftBit);
  EXPECT_EQ(ToolCursor, Cursor(IDC_ZOOM_ARROW));
  Send(TE_MODIFIERS, CoordPoint{0, 0}, 0);
  EXPECT_EQ(ToolCursor, Cursor(IDC_ZOOM_IN));

  // Kind 9 during a rectangle drag: erased, nothing zoomed, capture given back.
  std::vector<COLORREF> before = surface->Pixels();
  CoordPoint a = PageAt(50, 50);
  Send(TE_LEFT_DOWN, a, kKeyShiftBit);
  Send(TE_MOVE, PageAt(200, 150), kKeyShiftBit);
  SetUserAbort();  // a zoom click cut the last redraw short
  // Finish comes with the button still down, so the tool has to drop the drag by itself, without
  // waiting for a release.
  Send(TE_FINISH, CoordPoint{0, 0});
  EXPECT_TRUE(ChangedByTool(before).empty());
  EXPECT_EQ(ViewSlots[0].zoomIndex, 3);
  EXPECT_EQ(g_releases, g_captures);
  ASSERT_EQ(g_invalidated.size(), 1u) << "the cut-short redraw is painted again";
  // The whole view is asked for, not just the part under the rectangle.
  EXPECT_EQ(g_invalidated[0].right, kWidth);
  EXPECT_EQ(g_invalidated[0].bottom, kHeight);
  // The request to abort is taken back along with the repaint.
  EXPECT_EQ(UserAbortRequested(), 0);
  // The release after the finish is no click.
  Send(TE_LEFT_UP, PageAt(200, 150), kKeyShiftBit);
  EXPECT_EQ(ViewSlots[0].zoomIndex, 3);
}

TEST_F(ZoomToolTest, MarqueeDrawnTwiceLeavesThePixels) {
  std::vector<COLORREF> before = surface->Pixels();
  // Drawing through this DC inverts the pixels, so the same figure drawn a second time removes
  // itself.
  HDC dc = GetXorDC();
  ASSERT_TRUE(dc);
  CoordPoint a = PageAt(20, 30), b = PageAt(120, 90);
  EXPECT_EQ(DrawZoomMarquee(dc, a, b), 1);
  std::vector<POINT> drawn = ChangedByTool(before);
  // The rectangle is 100 pixels wide and 60 high, which makes 320 outline pixels with each corner
  // counted once. A corner drawn by both of its sides would cancel out and make the count fall
  // short.
  EXPECT_EQ(drawn.size(), size_t(2 * 100 + 2 * 60));
  EXPECT_EQ(DrawZoomMarquee(dc, a, b), 1);
  EXPECT_TRUE(ChangedByTool(before).empty());
  // With no height the two long sides would lie on each other and cancel.
  EXPECT_EQ(DrawZoomMarquee(dc, a, CoordPoint{b.x, a.y}), 0) << "a flat rectangle is not drawn";
  EXPECT_TRUE(ChangedByTool(before).empty());
  ReleaseXorDC(dc);
}

// ------------------------------------------------------------- measure tool

class MeasureToolTest : public ToolOnView {
 protected:
  void SetUp() override {
    ToolOnView::SetUp();
    CurrentToolId = kToolMeasure;
    // An offset in page units is then the same number of pixels, which the threshold and marker
    // checks below rely on.
    ViewSlots[0].zoomIndex = kLargestZoom;  // one pixel per page unit
    SetRulerOrigin(kRulerZero);
    // Both settings are the reverse of what measuring switches on, so a tool that failed to put
    // them back would show.
    SetSnapToPoints(0);
    SetSnapToGrid(1);
    SetGridSpacing(0, 0);
    SetGridSpacing(1, 0);
    // Taken after the zoom is set, because PageAt depends on it.
    first = PageAt(100, 100);
  }
  // Everything that has to hold once a measurement is over, however it ended: the state, the
  // rulers' zero, both snap settings and the readout. It expects the zero of SetUp, so it does not
  // fit a test that moves the zero.
  void ExpectNotMeasuring() {
    EXPECT_FALSE(MeasuringNow());
    EXPECT_EQ(MeasureToolStep(), MS_IDLE);
    EXPECT_EQ(RulerOrigin.x, kRulerZero.x);
    EXPECT_EQ(RulerOrigin.y, kRulerZero.y);
    EXPECT_EQ(SnapToPoints, 0);
    EXPECT_EQ(SnapToGrid, 1);
    EXPECT_EQ(g_readout.mode, kMeasureReadoutClear);
    EXPECT_EQ(g_readout.held, 0);
  }
  static constexpr CoordPoint kRulerZero{-13000, -9000};
  CoordPoint first{};
};

TEST_F(MeasureToolTest, DistanceAndAngleInEachUnit) {
  struct Case {
    int16_t unit;
    const char* distance;  // 50 page units
  };
  // 50 units are 50 / 1152 = 0.0434 inches, 50 / 16 = 3.125 points and 0.0434 * 2.54 = 0.110
  // centimetres.
  const Case cases[] = {{MU_INCHES, "0.043"}, {MU_POINTS, "3.1"}, {MU_CENTIMETRES, "0.11"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    SetMeasurementUnits(c.unit);
    // 30 across and 40 up make a distance of 50 and an angle of 53.13 degrees.
    CoordPoint end = Offset(first, 30, 40);
    Send(TE_LEFT_DOWN, first);
    EXPECT_TRUE(MeasuringNow());
    EXPECT_EQ(SnapToPoints, 1);
    EXPECT_EQ(SnapToGrid, 0);
    EXPECT_EQ(RulerOrigin.x, first.x) << "the rulers' zero moves to the first point";
    EXPECT_EQ(RulerOrigin.y, first.y);
    EXPECT_EQ(g_readout.mode, kMeasureReadoutStart);
    Send(TE_MOVE, end);
    Send(TE_LEFT_UP, end);
    EXPECT_EQ(MeasureToolStep(), MS_MEASURED);

    char distance[32], angle[32];
    // The same formatters build the expected message, padding included; the trimmed texts are then
    // held against fixed strings, so a fault common to both would still show.
    FormatReadoutValue(WorldToUnitsD(50), distance, sizeof distance);
    FormatOneDecimal(53.13010235, angle, sizeof angle);
    EXPECT_EQ(Trimmed(distance), c.distance);
    EXPECT_EQ(Trimmed(angle), "53.1");
    EXPECT_EQ(g_readout.message, std::string("distance:") + distance + "  angle:" + angle + " deg  ");
    EXPECT_EQ(g_readout.mode, kMeasureReadoutUpdate);
    // X and Y show the offsets from the first point, and keep them.
    EXPECT_EQ(g_readout.positions, 1);
    EXPECT_DOUBLE_EQ(g_readout.x, WorldToUnitsD(30));
    EXPECT_DOUBLE_EQ(g_readout.y, WorldToUnitsD(40));
    EXPECT_EQ(g_readout.held, 1);

    Send(TE_FINISH, CoordPoint{0, 0});
    ExpectNotMeasuring();
    // The count of positions has to start from 0 again, as each unit expects exactly one.
    g_readout = ReadoutRecord{};
    g_readout.mode = kMeasureReadoutClear;
  }
}

TEST_F(MeasureToolTest, AngleRunsCounterClockwise) {
  const struct {
    int dx, dy;
    // Angles run from -180 to 180 with y upwards, so (-30, -30) gives -135 and not 225.
    double angle;
  } cases[] = {{0, 30, 90.0}, {-30, 0, 180.0}, {30, -30, -45.0}, {-30, -30, -135.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    Send(TE_LEFT_DOWN, first);
    // No move comes between press and release: the release alone must set the second point.
    Send(TE_LEFT_UP, Offset(first, c.dx, c.dy));
    char angle[32];
    FormatOneDecimal(c.angle, angle, sizeof angle);
    EXPECT_NE(g_readout.message.find(std::string("angle:") + angle + " deg"), std::string::npos) << g_readout.message;
    Send(TE_FINISH, CoordPoint{0, 0});
  }
}

TEST_F(MeasureToolTest, ReleaseNearTheFirstPointKeepsWaiting) {
  Send(TE_LEFT_DOWN, first);
  Send(TE_LEFT_UP, Offset(first, 3, -2));  // within the 4-pixel threshold
  EXPECT_EQ(MeasureToolStep(), MS_FIRST_POINT);
  EXPECT_EQ(g_readout.positions, 0);
  EXPECT_EQ(LastPoint.x, first.x);
  // The next press goes on from the same first point.
  Send(TE_LEFT_DOWN, Offset(first, 200, 0));
  EXPECT_EQ(MeasureToolStep(), MS_DRAGGING);
  EXPECT_EQ(RulerOrigin.x, first.x);
  Send(TE_LEFT_UP, Offset(first, 30, 40));
  EXPECT_EQ(MeasureToolStep(), MS_MEASURED);
  EXPECT_DOUBLE_EQ(g_readout.x, WorldToUnitsD(30));
}

TEST_F(MeasureToolTest, BackStepThenCancelRestoresEverything) {
  std::vector<COLORREF> before = surface->Pixels();
  Send(TE_LEFT_DOWN, first);
  Send(TE_LEFT_UP, Offset(first, 30, 40));
  EXPECT_FALSE(ChangedByTool(before).empty()) << "the marker shows";
  EXPECT_NE(std::find(g_rulers.begin(), g_rulers.end(), std::make_pair(int16_t(0), int16_t(15))), g_rulers.end());

  // The right button goes back one step at a time. This press drops the second point and lets go
  // of the held X and Y; the next one ends the measurement.
  Send(TE_RIGHT_DOWN, first);
  EXPECT_EQ(MeasureToolStep(), MS_FIRST_POINT) << "the first point is kept";
  EXPECT_TRUE(MeasuringNow());
  EXPECT_EQ(RulerOrigin.x, first.x);
  EXPECT_EQ(g_readout.held, 0);
  EXPECT_EQ(LastPoint.x, first.x);

  Send(TE_RIGHT_DOWN, first);
  ExpectNotMeasuring();
  EXPECT_TRUE(ChangedByTool(before).empty()) << "the marker is erased";
}

TEST_F(MeasureToolTest, SwitchingToolsMidMeasureRestoresRulersAndSnapping) {
  std::vector<COLORREF> before = surface->Pixels();
  Send(TE_LEFT_DOWN, first);
  Send(TE_MOVE, Offset(first, 60, 10));
  SetCurrentTool(kToolSelection);  // finishes the Measure tool first
  ExpectNotMeasuring();
  EXPECT_EQ(g_releases, g_captures);
  EXPECT_TRUE(ChangedByTool(before).empty());
}

TEST_F(MeasureToolTest, RulerZeroMovedWhileMeasuringSurvivesTheRestore) {
  Send(TE_LEFT_DOWN, first);
  Send(TE_LEFT_UP, Offset(first, 30, 40));
  const CoordPoint moved{-7000, -5000};
  // While measuring, the new zero is only kept aside. Finishing puts this one in force instead of
  // the one from before the measurement.
  MoveRulerOrigin(moved);  // the user drags the zero out of a ruler
  EXPECT_EQ(RulerOrigin.x, first.x) << "the rulers measure from the first point meanwhile";
  Send(TE_FINISH, CoordPoint{0, 0});
  EXPECT_EQ(RulerOrigin.x, moved.x);
  EXPECT_EQ(RulerOrigin.y, moved.y);
  // Measuring over, a move goes to the rulers at once.
  const CoordPoint after{-6000, -4000};
  MoveRulerOrigin(after);
  EXPECT_EQ(RulerOrigin.x, after.x);
  EXPECT_EQ(RulerOrigin.y, after.y);
}

TEST_F(MeasureToolTest, MarkerAroundRepaintsAndOutside) {
  std::vector<COLORREF> before = surface->Pixels();
  Send(TE_LEFT_DOWN, first);
  // The pixels of the marker alone, kept to compare with after each repaint and after the scroll.
  std::vector<POINT> shown = ChangedByTool(before);
  Send(TE_BEFORE_PAINT, CoordPoint{0, 0});
  EXPECT_TRUE(ChangedByTool(before).empty());
  // The marker is inverted pixels, so erasing it a second time would bring it back. The tool has
  // to remember that it is already gone.
  Send(TE_BEFORE_PAINT, CoordPoint{0, 0});  // nothing left to erase
  EXPECT_TRUE(ChangedByTool(before).empty());
  Send(TE_AFTER_PAINT, CoordPoint{0, 0});
  EXPECT_EQ(ChangedByTool(before).size(), shown.size());
  // Past the right edge: the view scrolls (the stand-in window keeps its
  // pixels) and the marker is drawn again where the first point now lies.
  UpdateScrollBars(0);
  SetFreshTestClock();
  Coord ox = ViewSlots[0].originX;
  // For this event the side of the view that the pointer left travels in the keys field.
  Send(TE_OUTSIDE, CoordPoint{0, 0}, kSideRight);
  EXPECT_GT(ViewSlots[0].originX, ox);
  std::vector<POINT> again = ChangedByTool(before);
  // An assertion that stops the test, since the next line indexes both lists.
  ASSERT_EQ(again.size(), shown.size()) << "shown again after the scroll";
  // Scrolling to the right moves the first point left by as many pixels as the origin gained in
  // units. A shift keeps the order of the changed pixels, so the first entries belong together.
  EXPECT_EQ(again[0].x - shown[0].x, -(ViewSlots[0].originX - ox)) << "at one pixel per unit";
  EXPECT_EQ(MeasureToolStep(), MS_DRAGGING);
}

TEST_F(MeasureToolTest, MarkerSitsAtItsPixels) {
  // At 16 units a pixel, unlike the other measure tests: the marker's size is in pixels and must
  // not shrink with the zoom.
  ViewSlots[0].zoomIndex = 3;
  std::vector<COLORREF> before = surface->Pixels();
  const int x = 100, y = 80;
  DrawMeasureMarker(PageAt(x, y));
  std::set<std::pair<long, long>> expected;
  // Two arms of nine pixels each way, which makes 36 without the centre.
  for (int i = -9; i <= 9; ++i) {
    if (i == 0) continue;  // both arms cross here: drawn twice, unchanged
    expected.insert({x + i, y});
    expected.insert({x, y + i});
  }
  // Six points mirrored into four quadrants give the 24 pixels of the ring. Where it would cross
  // the arms, at a distance of 5, the pixels belong to the arms alone, so the marker has 60 in
  // all.
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2)
      for (auto [px, py] : {std::pair{5, 1}, {5, 2}, {4, 3}, {3, 4}, {2, 5}, {1, 5}})
        expected.insert({x + px * sx, y + py * sy});
  // Sets make the comparison independent of the order in which the pixels are found.
  std::set<std::pair<long, long>> drawn;
  for (POINT p : ChangedByTool(before)) drawn.insert({p.x, p.y});
  EXPECT_EQ(drawn, expected);
  DrawMeasureMarker(PageAt(x, y));
  EXPECT_TRUE(ChangedByTool(before).empty());
}

}  // namespace
