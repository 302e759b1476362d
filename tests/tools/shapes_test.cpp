// The Line, Rectangle and Oval tools driven by scripted mouse events through
// the tool dispatcher, in one Outline view at 100 % over a striped memory
// DC. What a tool builds is compared with what the curve or shape builder
// gives when called directly with the points expected; each object undoes in
// one step, and the feedback drawn and erased leaves the view as it was.
#include <cstring>
#include <string>
#include <vector>

#include "base/readoutcalls.h"
#include "base/settings.h"
#include "model/curvebuild.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "model/shapebuild.h"
#include "tests/tools/tool_fixture.h"
#include "tools/box.h"
#include "tools/feedback.h"
#include "tools/tools.h"

namespace {

// Scripts mouse gestures for the drawing tools and builds the reference objects that they are
// compared with. A test first takes what the tool built with TakeBuiltAndUndo, which empties the
// drawing, and then calls ExpectedLines or ExpectedShape, which build into the same drawing and
// empty it again through OnlyObject. The order matters, since OnlyObject expects exactly one
// object. The corner radius is a global that both the tool and ExpectedShape depend on, so it must
// not change between the two.
class ShapeToolTest : public DrawingToolTest {
 protected:
  void SetUp() override {
    DrawingToolTest::SetUp();
    SetRectangleCornerRadius(0);
  }
  // The radius outlives a test, so it goes back to 0 here, after the base class has sent TE_FINISH
  // to whatever tool was still active.
  void TearDown() override {
    DrawingToolTest::TearDown();
    SetRectangleCornerRadius(0);
  }
  // Passes through the midpoint, so the tool gets two moves and has to replace its first feedback.
  // The modifiers stay held through the release, while the left button's bit is dropped from it.
  static void Drag(CoordPoint from, CoordPoint to, int16_t keys = 0) {
    Down(from, int16_t(keys | kLeft));
    Move(CoordPoint{Coord((from.x + to.x) / 2), Coord((from.y + to.y) / 2)}, int16_t(keys | kLeft));
    Move(to, int16_t(keys | kLeft));
    Up(to, keys);
  }

  // Feeds the curve builder directly: one PENINIT at the first point, one PENADDLINE per further
  // point, then PENEND. Needs at least one point. A closed path is asked for by repeating the
  // start, so P0, P1, P2, P0 gives three segments.
  Path ExpectedLines(const std::vector<CoordPoint>& points) {
    CurveBuildSegment(PENINIT, kCornerPointFlags, points[0], points[0], points[0], points[0]);
    for (size_t i = 1; i < points.size(); ++i)
      CurveBuildSegment(PENADDLINE, kCornerPointFlags, points[i - 1], points[i - 1], points[i], points[i]);
    CurveBuildEvent(PENEND);
    return OnlyObject();
  }

  // Takes the box as sorted limits and hands the outline helpers its top-left and bottom-right
  // corners. A plain rectangle leaves the request's points null; an oval or a rounded rectangle
  // needs the 16 computed points.
  Path ExpectedShape(uint16_t kind, Coord xmin, Coord xmax, Coord ymin, Coord ymax) {
    ShapeRequest rq{};
    rq.shapeKind = kind;
    rq.x1 = xmin, rq.x2 = xmax, rq.y1 = ymin, rq.y2 = ymax;
    CoordPoint q[16];
    uint32_t packed[17];
    if (kind == SK_OVAL) EllipseToBeziers({xmin, ymax}, {xmax, ymin}, q);
    if (kind == SK_RECTANGLE && RectangleCornerRadius) RoundRectOutline({xmin, ymax}, {xmax, ymin}, RectangleCornerRadius, q);
    if (kind == SK_OVAL || RectangleCornerRadius) {
      for (int i = 0; i < 16; ++i) packed[i] = PackPoint(q[i].x, q[i].y);
      // The first point is repeated as the 17th to close the outline.
      packed[16] = packed[0];
      rq.points = packed;
    }
    ShapeBuild(kShapeBuildEvent, &rq);
    return OnlyObject();
  }
};

// ---- Line tool -----------------------------------------------------------------------

const CoordPoint kP0{0, 0}, kP1{1000, 200}, kP2{1200, 1500};

// With 16 units to a pixel the tolerance is 48 units. The closing click at (30, -40) is 50 units
// from the start in a straight line but under 48 on each axis, so the case holds only with a
// per-axis test. The expected path ends on P0 itself, not on the clicked point.
TEST_F(ShapeToolTest, LinePathsEndOnTheLastPointCloseOnTheStartAndStepBack) {
  SetCurrentTool(kToolLine);
  struct Case {
    const char* what;
    std::vector<CoordPoint> clicks;
    int rightClicksAfter;  // after the third click
    std::vector<CoordPoint> more;
    std::vector<CoordPoint> expected;
  };
  const Case cases[] = {
      {"a click on the last point ends", {kP0, kP1, kP2, kP2}, 0, {}, {kP0, kP1, kP2}},
      {"a release within 3 pixels of the start closes", {kP0, kP1, kP2, {30, -40}}, 0, {}, {kP0, kP1, kP2, kP0}},
      {"a drag adds the segment too", {kP0}, 0, {}, {kP0, kP1}},
      {"right clicks back past the first segment keep the start", {kP0, kP1, kP2}, 2, {kP1, kP1}, {kP0, kP1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (CoordPoint p : c.clicks) Click(p);
    if (c.clicks.size() == 1) {
      // The segment is expected to run from P0, the last point, and not from the press at (100,
      // 100). The click on P1 then ends the path.
      Drag({100, 100}, kP1);  // pressed away from the start, released on P1
      Click(kP1);
    }
    // Three clicks make two segments, so two right clicks take both away and leave P0 for the
    // clicks that follow.
    for (int i = 0; i < c.rightClicksAfter; ++i) Send(TE_RIGHT_DOWN, kKeyRightBit, 0, 0);
    for (CoordPoint p : c.more) Click(p);
    Path built = TakeBuiltAndUndo();
    EXPECT_EQ(built, ExpectedLines(c.expected));
  }
  // One right click more than there are segments abandons the path.
  Click(kP0);
  Click(kP1);
  Send(TE_RIGHT_DOWN, kKeyRightBit, 0, 0);
  Send(TE_RIGHT_DOWN, kKeyRightBit, 0, 0);
  // Had P0 survived, these clicks would add a segment from P0 to P2 and end the path, leaving an
  // object behind.
  Click(kP2);
  Click(kP2);
  EXPECT_TRUE(Objects().empty());
}

TEST_F(ShapeToolTest, ShiftConstrainsTheLineFromItsLastPoint) {
  SetCurrentTool(kToolLine);
  const CoordPoint pointer{1000, 930};
  // ConstrainPoint changes q in place. The assertion after it keeps the test from passing with a
  // pointer that Shift would not move.
  short q[2] = {pointer.x, pointer.y};
  ConstrainPoint(kP0, q);
  ASSERT_FALSE(q[0] == pointer.x && q[1] == pointer.y) << "the pointer lies off every constraint direction";
  Click(kP0);
  Click(pointer, kKeyShiftBit);
  // Clicked without Shift, exactly on the constrained point, so it counts as a click on the last
  // point and ends the path.
  Click(CoordPoint{q[0], q[1]});
  Path built = TakeBuiltAndUndo();
  EXPECT_EQ(built, ExpectedLines({kP0, CoordPoint{q[0], q[1]}}));
}

TEST_F(ShapeToolTest, LineReadoutShowsDistanceAndAngle) {
  SetCurrentTool(kToolLine);
  Down(kP0);
  // 1152 units are an inch, so the distance is the square root of 2, shown as 1.414, at 45
  // degrees.
  Move({1152, 1152});
  std::string shown = StandInReadoutText();
  EXPECT_NE(shown.find("distance:"), std::string::npos) << shown;
  EXPECT_NE(shown.find("1.414"), std::string::npos) << shown;
  EXPECT_NE(shown.find("angle:  45.0 deg"), std::string::npos) << shown;
  Up({1152, 1152});
  EXPECT_EQ(StandInReadoutMode(), kToolReadoutClear);
}

// ---- Feedback ------------------------------------------------------------------------

TEST_F(ShapeToolTest, FeedbackDrawnAndErasedLeavesThePixels) {
  struct Case {
    int16_t tool;
    int16_t keys;
    bool radius;
  };
  const Case cases[] = {{kToolLine, 0, false},      {kToolRectangle, 0, false}, {kToolRectangle, 0, true},
                        {kToolRectangle, kKeyCtrlBit, false}, {kToolOval, 0, false}, {kToolOval, kKeyShiftBit, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    SetRectangleCornerRadius(c.radius ? 300 : 0);
    SetCurrentTool(c.tool);
    std::vector<COLORREF> before = view_.surface->Pixels();
    Down({-500, 2000}, int16_t(kLeft | c.keys));
    Move({0, 1500}, int16_t(kLeft | c.keys));
    // The second move must erase what the first one drew; any remainder would show up in the
    // comparisons with the earlier pixels.
    Move({1500, 500}, int16_t(kLeft | c.keys));
    std::vector<COLORREF> during = view_.surface->Pixels();
    EXPECT_FALSE(view_.surface->Changed(before).empty()) << "the feedback shows";
    Send(TE_BEFORE_PAINT, 0, 0, 0);
    EXPECT_TRUE(view_.surface->Changed(before).empty()) << "hidden for a repaint";
    Send(TE_AFTER_PAINT, 0, 0, 0);
    EXPECT_TRUE(view_.surface->Changed(during).empty()) << "shown again";
    // Finishing in mid-drag, with no release, drops the gesture, so no object may appear.
    Send(TE_FINISH, 0, 0, 0);
    EXPECT_TRUE(view_.surface->Changed(before).empty()) << "erased at the finish";
    EXPECT_TRUE(Objects().empty());
  }
}

TEST_F(ShapeToolTest, LineWithSegmentsHidesItsPathForARepaint) {
  SetCurrentTool(kToolLine);
  Click(kP0);
  Click(kP1);
  Down(kP2);
  // The point moves on while the button is down, so the segment ends at the release, (1300, 1600),
  // and not at the press on P2.
  Move({1300, 1600});
  std::vector<COLORREF> shown = view_.surface->Pixels();
  Send(TE_BEFORE_PAINT, 0, 0, 0);
  EXPECT_FALSE(view_.surface->Changed(shown).empty());
  Send(TE_AFTER_PAINT, 0, 0, 0);
  EXPECT_TRUE(view_.surface->Changed(shown).empty()) << "path, band and cross back as they were";
  Up({1300, 1600});
  Click({1300, 1600});
  Path built = TakeBuiltAndUndo();
  EXPECT_EQ(built, ExpectedLines({kP0, kP1, {1300, 1600}}));
}

// ---- Rectangle and Oval --------------------------------------------------------------

TEST_F(ShapeToolTest, BoxesInTheFourModes) {
  // Shift stretches the shorter side to the longer and keeps its direction: -400 becomes -600.
  // Ctrl makes the start the centre, so the box reaches equally far both ways, -600 to 600 by -400
  // to 400. With both, the squared size is mirrored about the start.
  struct Case {
    int16_t tool;
    int16_t keys;
    Coord xmin, xmax, ymin, ymax;
  };
  // Dragged from (0, 0) to (600, -400).
  const Case cases[] = {
      {kToolRectangle, 0, 0, 600, -400, 0},
      {kToolRectangle, kKeyShiftBit, 0, 600, -600, 0},
      {kToolRectangle, kKeyCtrlBit, -600, 600, -400, 400},
      {kToolRectangle, kKeyShiftBit | kKeyCtrlBit, -600, 600, -600, 600},
      {kToolOval, 0, 0, 600, -400, 0},
      {kToolOval, kKeyShiftBit, 0, 600, -600, 0},
      {kToolOval, kKeyCtrlBit, -600, 600, -400, 400},
      {kToolOval, kKeyShiftBit | kKeyCtrlBit, -600, 600, -600, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tool << " keys " << c.keys);
    SetCurrentTool(c.tool);
    Drag({0, 0}, {600, -400}, c.keys);
    Path built = TakeBuiltAndUndo();
    EXPECT_EQ(built, ExpectedShape(c.tool == kToolOval ? SK_OVAL : SK_RECTANGLE, c.xmin, c.xmax, c.ymin, c.ymax));
  }
}

TEST_F(ShapeToolTest, TwoClicksFlatDragsAndRoundedEnds) {
  SetCurrentTool(kToolRectangle);
  // Pressed and released on the spot, the first click leaves the box open, and the second sets the
  // opposite corner.
  Click({0, 0});
  Click({800, 500});
  Path built = TakeBuiltAndUndo();
  EXPECT_EQ(built, ExpectedShape(SK_RECTANGLE, 0, 800, 0, 500));

  Drag({0, 0}, {800, 0});
  EXPECT_TRUE(Objects().empty()) << "a flat drag builds nothing";
  // The flat side has no direction of its own; the square is expected to grow toward positive y.
  Drag({0, 0}, {800, 0}, kKeyShiftBit);
  built = TakeBuiltAndUndo();
  EXPECT_EQ(built, ExpectedShape(SK_RECTANGLE, 0, 800, 0, 800)) << "Shift makes it square";
  Drag({0, 0}, {30, -30});
  EXPECT_TRUE(Objects().empty()) << "within the point tolerance";

  // A radius beyond half the shorter side: the short sides are half circles.
  SetRectangleCornerRadius(5000);
  Drag({0, 0}, {800, -400});
  built = TakeBuiltAndUndo();
  EXPECT_EQ(built, ExpectedShape(SK_RECTANGLE, 0, 800, -400, 0));
  CoordPoint q[kRoundRectPoints];
  // The box is 400 high, so the radius of 5000 is cut to 200. The arcs on each short side then
  // meet, and the first point lies at x = 200.
  RoundRectOutline({0, 0}, {800, -400}, RectangleCornerRadius, q);
  EXPECT_EQ(q[3].y, q[4].y) << "no straight piece on the left side";
  EXPECT_EQ(q[11].y, q[12].y) << "nor on the right";
  EXPECT_EQ(q[0].x, 200);
}

TEST_F(ShapeToolTest, CtrlShowsTheDoubledSize) {
  SetCurrentTool(kToolOval);
  Down({0, 0}, int16_t(kLeft | kKeyCtrlBit));
  Move({576, 288}, int16_t(kLeft | kKeyCtrlBit));
  std::string centred = StandInReadoutText();
  // Releases Ctrl without a move. The event carries (0, 0), yet the size must still follow the
  // last pointer position: 1152 by 576 units, 1.000 by 0.500, halves to 0.500 by 0.250.
  Send(TE_MODIFIERS, 0, 0, 0);
  std::string cornered = StandInReadoutText();
  Send(TE_FINISH, 0, 0, 0);
  EXPECT_EQ(centred.rfind("Oval:", 0), 0u) << centred;
  EXPECT_NE(centred.find("1.000"), std::string::npos) << centred;
  EXPECT_NE(centred.find("0.500"), std::string::npos) << centred;
  EXPECT_NE(cornered.find("0.500"), std::string::npos) << cornered;
  EXPECT_NE(cornered.find("0.250"), std::string::npos) << cornered;
  EXPECT_TRUE(Objects().empty());
}

TEST_F(ShapeToolTest, ToolsRevertToSelectionUnlessLocked) {
  // SetUp turns the lock on, so it is turned off here; TearDown leaves it at 0 as well.
  FramePreferences.toolLock = 0;
  for (int16_t tool : {kToolLine, kToolRectangle, kToolOval}) {
    // Chosen anew on each pass, because the finished object has just switched the tool back to
    // Selection.
    SetCurrentTool(tool);
    if (tool == kToolLine) {
      Click(kP0);
      Click(kP1);
      Click(kP1);
    } else {
      Drag({0, 0}, {600, -400});
    }
    EXPECT_EQ(CurrentToolId, kToolSelection) << tool;
    EXPECT_EQ(Objects().size(), 1u);
    // Undoing the object empties the drawing, so that the next tool's count is 1 again.
    ModifyRequest rq{};
    Modify(MK_UNDO, &rq);
  }
}

}  // namespace
