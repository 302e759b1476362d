// The Extrude dialog's on-screen tool over the transform tools' drawing: a
// square from (1000, 1000) to (2000, 2000), selected, in a view at 16 units
// a pixel whose top-left pixel is the page point (0, 9600).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/extrude.h"
#include "tools/extrudetool.h"
#include "transform_fixture.h"

namespace {

class ExtrudeToolTest : public TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    ResetExtrudeTool();
    LiveExtrude = ExtrudeLiveSettings{};
    LiveExtrude.values = Perspective(CoordPoint{4000, 4000}, 1152);
    Use(kToolExtrude);
    pixels_ = surface_->Pixels();
  }
  void TearDown() override {
    ResetExtrudeTool();
    TransformTest::TearDown();
  }

  static ExtrudeDrawingSettings Perspective(CoordPoint vanish, double depth) {
    ExtrudeDrawingSettings s{};
    s.vanishX = vanish.x;
    s.vanishY = vanish.y;
    s.perspectiveDepth = depth;
    s.angle = 45;
    s.parallelDepth = 1152;
    s.lightAngle = 45;
    return s;
  }
  // Any event sets the tool up; a move over a blank part of the page.
  static void WakeUp() { Send(TE_MOVE, 0, 4800, 8000); }

  // The device pixel of a page point in the test's view.
  static POINT Device(int x, int y) { return MappingOfView(0).Map(Coord(x), Coord(y)); }
  bool Flipped(POINT p) const {
    return surface_->Pixels()[size_t(p.y) * kSurfaceWidth + size_t(p.x)] != pixels_[size_t(p.y) * kSurfaceWidth + size_t(p.x)];
  }
  static CoordPoint Centre() { return ExtrudeCircle.centre; }
};

TEST(ExtrudeGeometry, AnglesPointsInBoxesAndBackScale) {
  struct AngleCase {
    int x1, y1, x2, y2;
    double degrees;
  };
  for (const AngleCase& c : {AngleCase{0, 0, 0, 0, 0.0}, AngleCase{0, 0, 10, 0, 0.0}, AngleCase{0, 0, 0, 10, 90.0},
                             AngleCase{0, 0, -10, 0, 180.0}, AngleCase{0, 0, 0, -10, 270.0},
                             AngleCase{5, 5, 4, 4, 225.0}, AngleCase{-32767, 0, 32767, 1, 0.00175}})
    EXPECT_NEAR(AngleDegrees(c.x1, c.y1, c.x2, c.y2), c.degrees, 1e-3) << c.x2 << " " << c.y2;

  const Box box{0, 100, -50, 50};
  EXPECT_EQ(PointInBox(50, 0, box), 1);
  for (const CoordPoint p : {CoordPoint{0, 0}, CoordPoint{100, 0}, CoordPoint{50, -50}, CoordPoint{50, 50}})
    EXPECT_EQ(PointInBox(p.x, p.y, box), 0) << "the edges are outside: " << p.x << " " << p.y;

  struct ScaleCase {
    CoordPoint vanish, centre;
    double depth, scale;
  };
  for (const ScaleCase& c : {
           ScaleCase{{3000, 0}, {1000, 500}, 2000.0, 0.5},     // D along x, 2000
           ScaleCase{{0, -3000}, {500, 1000}, 4000.0, 0.5},    // D along y, 4000
           ScaleCase{{1000, 1000}, {1000, 1000}, 0.0, 1.0},    // at the centre with no depth: 0/0
           ScaleCase{{3000, 0}, {1000, 0}, -2000.0, 1.0},      // a depth of -D
           ScaleCase{{1000, 1000}, {1000, 1000}, 500.0, 0.0},  // at the centre: the back collapses
           ScaleCase{{-32767, 0}, {32767, 0}, 65534.0, 0.5},   // far apart: no 16-bit wrap
       })
    EXPECT_DOUBLE_EQ(ExtrudeBackScale(c.vanish, c.centre, c.depth), c.scale) << c.vanish.x << " " << c.depth;
}

// Each of the twelve edges is drawn once: in exclusive-or the middle of
// every edge shows, which an edge drawn twice would have erased.
TEST_F(ExtrudeToolTest, BoxEdgesAreEachDrawnOnce) {
  const POINT f1{100, 100}, f2{200, 180}, b1{140, 60}, b2{260, 130};
  HDC dc = GetXorDC();
  DrawBoxEdges(dc, f1, f2, b1, b2);
  const POINT mids[] = {{100, 140}, {150, 180}, {150, 100}, {200, 140},  // front
                        {140, 95},  {200, 60},  {230, 130}, {260, 95},   // back
                        {230, 155}, {120, 80},  {120, 155}, {230, 80}};  // connectors
  for (POINT m : mids) EXPECT_TRUE(Flipped(m)) << m.x << " " << m.y;
  DrawBoxEdges(dc, f1, f2, b1, b2);
  ReleaseXorDC(dc);
  ExpectPixelsAsBefore();
}

TEST_F(ExtrudeToolTest, GizmoShowsTheBoxAndTheMarkerAndDrawingAgainErasesIt) {
  WakeUp();
  ExtrudeToolView s = ExtrudeToolState();
  ASSERT_TRUE(s.setUp);
  ASSERT_FALSE(s.noSelection);
  EXPECT_TRUE(s.boxDrawn && s.vanishDrawn);
  EXPECT_FALSE(s.lightDrawn) << "no sun without shading";
  // The front box's left edge and the vanishing marker's strokes and circle.
  EXPECT_TRUE(Flipped(Device(s.left, (s.top + s.bottom) / 2)));
  const POINT v = Device(4000, 4000);
  EXPECT_TRUE(Flipped(POINT{v.x + 5, v.y + 5}));
  EXPECT_TRUE(Flipped(POINT{v.x - 5, v.y - 5}));
  EXPECT_TRUE(Flipped(POINT{v.x, v.y - 8}));
  // The back box shrinks toward the vanishing point by D / (D + d).
  const double scale = LiveExtrude.backScale;
  EXPECT_DOUBLE_EQ(scale, ExtrudeBackScale(CoordPoint{4000, 4000}, Centre(), 1152));
  EXPECT_EQ(s.backFirst.x, RoundToShort((s.left - 4000) * scale + 4000));
  EXPECT_TRUE(Flipped(Device(s.hitBox.xmin, (s.hitBox.ymin + s.hitBox.ymax) / 2)));

  Send(TE_BEFORE_PAINT, 0, 0, 0);
  ExpectPixelsAsBefore();
  Send(TE_AFTER_PAINT, 0, 0, 0);
  DrawExtrudeGizmo(true, true, true);  // drawn already: nothing more
  EraseExtrudeGizmo(true, true, true);
  ExpectPixelsAsBefore();
}

TEST_F(ExtrudeToolTest, SunAppearsWithShadingOnTheLightCircle) {
  LiveExtrude.values.shaded = 1;
  LiveExtrude.values.lightAngle = 0;  // to the right of the square, clear of the box
  WakeUp();
  ExtrudeToolView s = ExtrudeToolState();
  ASSERT_TRUE(s.lightDrawn);
  EXPECT_DOUBLE_EQ(ExtrudeCircle.radius, 0.7 * std::max(s.right - s.left, s.top - s.bottom));
  EXPECT_EQ(LiveExtrude.values.lightX, Centre().x + RoundToShort(ExtrudeCircle.radius));
  EXPECT_EQ(LiveExtrude.values.lightY, Centre().y);
  const POINT sun = Device(LiveExtrude.values.lightX, LiveExtrude.values.lightY);
  EXPECT_TRUE(Flipped(POINT{sun.x + 10, sun.y - 1})) << "the right ray";
  EXPECT_TRUE(Flipped(POINT{sun.x, sun.y + 10})) << "the lower ray";
  Send(TE_FINISH, 0, 0, 0);
  ExpectPixelsAsBefore();
  EXPECT_FALSE(ExtrudeToolState().setUp);
}

// Drags by page points: what each writes into the live settings.
TEST_F(ExtrudeToolTest, DragsWriteTheLiveSettings) {
  WakeUp();
  const ExtrudeToolView s = ExtrudeToolState();
  const CoordPoint inBox{Coord((s.hitBox.xmin + s.hitBox.xmax) / 2), Coord((s.hitBox.ymin + s.hitBox.ymax) / 2)};
  const int32_t d = ExtrudeDominantDistance(CoordPoint{4000, 4000}, Centre());

  // The box onto the vanishing point: the deepest box.
  Drag(inBox, CoordPoint{4000, 4000});
  EXPECT_DOUBLE_EQ(LiveExtrude.values.perspectiveDepth, d * 99.0);
  EXPECT_EQ(ExtrudeToolState().dragMode, kExtrudeNoDrag);
  // Past the front, away from the vanishing point: no depth.
  LiveExtrude.values.perspectiveDepth = 1152;
  ExtrudeTool(kExtrudeRedraw, nullptr);
  const ExtrudeToolView deep = ExtrudeToolState();
  Drag(CoordPoint{Coord((deep.hitBox.xmin + deep.hitBox.xmax) / 2), Coord((deep.hitBox.ymin + deep.hitBox.ymax) / 2)},
       CoordPoint{500, 500});
  EXPECT_DOUBLE_EQ(LiveExtrude.values.perspectiveDepth, 0.0);

  // The vanishing marker follows the pointer.
  Drag(CoordPoint{4000, 4000}, CoordPoint{3000, 5500});
  EXPECT_EQ(LiveExtrude.values.vanishX, 3000);
  EXPECT_EQ(LiveExtrude.values.vanishY, 5500);

  // The sun snaps back onto its circle, at the angle of the pointer.
  LiveExtrude.values.shaded = 1;
  ExtrudeTool(kExtrudeRedraw, nullptr);
  const CoordPoint sun{LiveExtrude.values.lightX, LiveExtrude.values.lightY};
  Drag(sun, CoordPoint{9000, 1500});
  const CoordPoint placed{LiveExtrude.values.lightX, LiveExtrude.values.lightY};
  EXPECT_NEAR(std::hypot(placed.x - Centre().x, placed.y - Centre().y), ExtrudeCircle.radius, 1.5);
  EXPECT_DOUBLE_EQ(LiveExtrude.values.lightAngle, AngleDegrees(Centre().x, Centre().y, 9000, 1500));

  // Everything drawn is erased at the end.
  ExtrudeTool(kExtrudeEnd, nullptr);
  ExpectPixelsAsBefore();
}

TEST_F(ExtrudeToolTest, ParallelBoxDraggedOntoTheFrontCornerHasNoDepth) {
  ExtrudeTool(kExtrudeParallelChosen, nullptr);
  ExtrudeToolView s = ExtrudeToolState();
  EXPECT_TRUE(s.boxDrawn);
  EXPECT_FALSE(s.vanishDrawn) << "no vanishing point in parallel";
  EXPECT_EQ(s.backFirst.x, s.left + 815);
  EXPECT_EQ(s.backFirst.y, s.top + 815);
  const CoordPoint press{Coord(s.backFirst.x + 100), Coord(s.backFirst.y - 100)};
  Drag(press, CoordPoint{Coord(s.left + 100), Coord(s.top - 100)});
  EXPECT_DOUBLE_EQ(LiveExtrude.values.angle, 0.0);
  EXPECT_DOUBLE_EQ(LiveExtrude.values.parallelDepth, 0.0);
  // A drag straight up by 500 from there.
  LiveExtrude.values.angle = 0;
  LiveExtrude.values.parallelDepth = 300;
  ExtrudeTool(kExtrudeRedraw, nullptr);
  s = ExtrudeToolState();
  Drag(CoordPoint{Coord(s.backFirst.x + 50), Coord(s.backFirst.y - 50)},
       CoordPoint{Coord(s.left + 50), Coord(s.top + 450)});
  EXPECT_NEAR(LiveExtrude.values.angle, 90.0, 1e-6);
  EXPECT_DOUBLE_EQ(LiveExtrude.values.parallelDepth, 500.0);
  ExtrudeTool(kExtrudeEnd, nullptr);
  ExpectPixelsAsBefore();
}

// A press beside the handles goes to the pick tool: a marquee over blank
// paper clears the selection, and then nothing is drawn and a press on the
// square selects it again.
TEST_F(ExtrudeToolTest, PressesBesideTheHandlesSelect) {
  WakeUp();
  Drag(CoordPoint{4800, 8000}, CoordPoint{4300, 7000});
  EXPECT_EQ(ObjectsSelected, 0);
  pixels_ = surface_->Pixels();  // the selection's handles went with it
  WakeUp();
  EXPECT_TRUE(ExtrudeToolState().noSelection);
  ExpectPixelsAsBefore();
  Send(TE_LEFT_DOWN, 0, 1000, 1500);
  EXPECT_EQ(ObjectsSelected, 1);
  EXPECT_FALSE(ExtrudeToolState().noSelection);
  Send(TE_LEFT_UP, 0, 1000, 1500);
  pixels_ = surface_->Pixels();
  WakeUp();
  EXPECT_TRUE(ExtrudeToolState().boxDrawn);
  ExtrudeTool(kExtrudeEnd, nullptr);
  ExpectPixelsAsBefore();
}

}  // namespace
