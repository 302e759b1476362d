// The Arc tool: the cubic pieces of its arcs, and arcs and lines drawn with
// scripted mouse events through the tool dispatcher, compared with what the
// curve builder gives when called directly.
#include <cmath>
#include <vector>

#include "base/readoutcalls.h"
#include "base/res/cursors.h"
#include "base/settings.h"
#include "model/geometry.h"
#include "tests/tools/tool_fixture.h"
#include "render/views.h"
#include "tools/arc.h"
#include "tools/feedback.h"
#include "tools/tools.h"

namespace {

constexpr double kHandle = 0.552284749830794;

double Dist(CoordPoint a, CoordPoint b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

CoordPoint BezierMid(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3) {
  return CoordPoint{Coord(std::lround((p0.x + 3.0 * p1.x + 3.0 * p2.x + p3.x) / 8)),
                    Coord(std::lround((p0.y + 3.0 * p1.y + 3.0 * p2.y + p3.y) / 8))};
}

TEST(ArcBeziers, PiecesFollowTheCircleAndQuartersHaveTheirHandles) {
  struct Case {
    CoordPoint a, c, b;
    int16_t side;
    int pieces;
    int wholeQuarters;  // pieces between two axis points
  };
  const Case cases[] = {
      {{1000, 0}, {0, 0}, {0, 1000}, 1, 1, 0},           // one quarter, counter-clockwise
      {{1000, 0}, {0, 0}, {0, -1000}, 1, 3, 1},          // three quarters
      {{1000, 0}, {0, 0}, {0, -1000}, 0, 1, 0},          // the other way: one quarter
      {{800, 500}, {100, 200}, {-200, -500}, 1, 3, 1},   // off the axes
      {{800, 500}, {100, 200}, {-200, -500}, 0, 3, 1},
      {{1300, 700}, {100, 200}, {600, 1400}, 1, 1, 0},   // an eighth of a turn
      {{1300, 700}, {100, 200}, {600, 1400}, 0, 5, 3},   // and the long way round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a (" << c.a.x << "," << c.a.y << ") side " << c.side);
    int16_t count = 0;
    CoordPoint out[3 * kMaxArcPieces];
    ASSERT_EQ(ArcBeziers(c.c, c.a, c.b, c.side, &count, out), 1);
    ASSERT_EQ(count, c.pieces);
    double r = Dist(c.a, c.c);
    double k = std::round(kHandle * std::round(r));
    CoordPoint from = c.a;
    int whole = 0;
    for (int i = 0; i < count; ++i) {
      const CoordPoint* p = out + 3 * i;
      EXPECT_NEAR(Dist(BezierMid(from, p[0], p[1], p[2]), c.c), r, 1.0) << "piece " << i;
      bool fromAxis = from.x == c.c.x || from.y == c.c.y, toAxis = p[2].x == c.c.x || p[2].y == c.c.y;
      if (i > 0 && i < count - 1 && fromAxis && toAxis) {
        ++whole;
        EXPECT_EQ(Dist(from, p[0]), k) << "piece " << i;
        EXPECT_EQ(Dist(p[2], p[1]), k) << "piece " << i;
        EXPECT_TRUE(p[0].x == from.x || p[0].y == from.y) << "the handle runs along the tangent";
      }
      from = p[2];
    }
    EXPECT_EQ(whole, c.wholeQuarters);
    EXPECT_EQ(from.x, c.b.x);
    EXPECT_EQ(from.y, c.b.y);
  }
}

TEST(ArcBeziers, RefusesNoSweepAndAnOverflowingRadius) {
  int16_t count = 7;
  CoordPoint out[3 * kMaxArcPieces];
  EXPECT_EQ(ArcBeziers({0, 0}, {1000, 0}, {2000, 0}, 1, &count, out), 0) << "the end in the start's direction";
  EXPECT_EQ(ArcBeziers({-30000, 0}, {30000, 0}, {-30000, 100}, 1, &count, out), 0) << "radius beyond 16 bits";
  EXPECT_EQ(ArcBeziers({32000, 0}, {31000, 0}, {32000, 1000}, 1, &count, out), 0) << "the circle leaves 16 bits";
  EXPECT_EQ(count, 0);
}

class ArcToolTest : public DrawingToolTest {
 protected:
  void SetUp() override {
    DrawingToolTest::SetUp();
    SetCurrentTool(kToolArc);
  }
  // One arc piece run per entry: about centre from the point before to end.
  struct Segment {
    bool line;
    CoordPoint centreOrEnd;
    CoordPoint end;
    int16_t side;
  };
  Path Expected(CoordPoint s, const std::vector<Segment>& segments) {
    CurveBuildSegment(PENINIT, kCornerPointFlags, s, s, s, s);
    CoordPoint p = s;
    for (const Segment& g : segments) {
      if (g.line) {
        CurveBuildSegment(PENADDLINE, kCornerPointFlags, p, p, g.centreOrEnd, g.centreOrEnd);
        p = g.centreOrEnd;
        continue;
      }
      int16_t count = 0;
      CoordPoint out[3 * kMaxArcPieces];
      EXPECT_EQ(ArcBeziers(g.centreOrEnd, p, g.end, g.side, &count, out), 1);
      uint32_t packed[1 + 3 * kMaxArcPieces] = {PackPoint(p.x, p.y)};
      for (int i = 0; i < 3 * count; ++i) packed[1 + i] = PackPoint(out[i].x, out[i].y);
      CurveRequest rq{};
      rq.pointFlags = kSmoothPointFlags;
      rq.arcCount = count;
      rq.points = packed;
      CurveBuild(PENADDARC, &rq);
      p = g.end;
    }
    CurveBuildEvent(PENEND);
    return OnlyObject();
  }
};

TEST_F(ArcToolTest, ClickedEndGivesTheCounterClockwiseArcOnTheCircle) {
  const CoordPoint S{0, 0}, Q{500, 0};
  Click(S);
  Click(Q);
  Click({500, 2000});  // R lies on the circle through S, whatever the distance
  Click({500, 500});   // a click on P ends the path
  Path built = TakeBuiltAndUndo();
  EXPECT_EQ(built, Expected(S, {{false, Q, {500, 500}, 1}}));
}

TEST_F(ArcToolTest, DragFromTheEndChoosesTheSideAndCtrlDrawsLines) {
  const CoordPoint S{0, 0}, Q{500, 0}, R{1000, 0};
  Click(S);
  Click(Q);
  // Pressed at R, dragged downward: the arc runs clockwise over the top.
  Send(TE_LEFT_DOWN, kLeft, R.x, R.y);
  Send(TE_MOVE, kLeft, 1000, -300);
  Send(TE_MOVE, kLeft, 1000, -400);
  Send(TE_LEFT_UP, 0, 1000, -400);
  int16_t dragged = ArcSideOfDrag(Q, R, {1000, -400});
  // With Ctrl the next segment is a line, ending on a click at its end.
  Click({1000, 800}, kKeyCtrlBit);
  Click({1000, 800});
  Path built = TakeBuiltAndUndo();
  EXPECT_EQ(built, Expected(S, {{false, Q, R, dragged}, {true, {1000, 800}, {}, 0}}));
}

TEST_F(ArcToolTest, ReachingTheStartClosesAndRightClickStepsBack) {
  const CoordPoint S{0, 0}, Q{500, 0};
  Click(S);
  Click(Q);
  Click({1000, 0});
  Click(Q);
  Click({20, 30});  // R on the start: the path closes
  Path built = TakeBuiltAndUndo();
  EXPECT_EQ(built, Expected(S, {{false, Q, {1000, 0}, 1}, {false, Q, S, 1}}));

  Click(S);
  Click(Q);
  Click({1000, 0});
  Send(TE_RIGHT_DOWN, kKeyRightBit, 0, 0);  // the arc taken back, P at S again
  Click({-500, 0});
  Click({-1000, 0});
  Click({-1000, 0});
  built = TakeBuiltAndUndo();
  EXPECT_EQ(built, Expected(S, {{false, {-500, 0}, {-1000, 0}, 1}}));
}

TEST_F(ArcToolTest, CtrlBetweenSegmentsShowsLineModeAndAReleaseAloneStarts) {
  // A release with no press before it starts the path at its point.
  Up({0, 0});
  Send(TE_MODIFIERS, kKeyCtrlBit, 0, 0);
  EXPECT_EQ(GetCursor(), LoadToolCursor(IDC_ARC_LINE_MODE));
  EXPECT_EQ(ToolCursor, GetCursor()) << "the view keeps showing it";
  Send(TE_MODIFIERS, 0, 0, 0);
  EXPECT_EQ(GetCursor(), LoadToolCursor(IDC_ARC_MODE));
  Click({800, 0}, kKeyCtrlBit);
  Click({800, 0});
  EXPECT_EQ(ToolCursor, LoadToolCursor(IDC_ARC_MODE)) << "the finished path leaves the tool's own cursor";
  Path built = TakeBuiltAndUndo();
  EXPECT_EQ(built, Expected({0, 0}, {{true, {800, 0}, {}, 0}}));
}

TEST_F(ArcToolTest, ADoubleClickOnPEndsThePathAndStartsNoOther) {
  // Tool Lock is on: the tool stays for the next path.
  const CoordPoint S{0, 0}, Q{500, 0}, R{1000, 0};
  Click(S);
  Click(Q);
  Click(R);
  Send(TE_LEFT_DOUBLE, kLeft, R.x, R.y);
  Up(R);
  Path built = TakeBuiltAndUndo();
  EXPECT_EQ(built, Expected(S, {{false, Q, R, 1}}));
  // Had the release begun a path at R, this click would place a centre.
  Click({2000, 0});
  Click({2500, 0});
  Click({3000, 0});
  Click({3000, 0});
  built = TakeBuiltAndUndo();
  EXPECT_EQ(built, Expected({2000, 0}, {{false, {2500, 0}, {3000, 0}, 1}}));
}

TEST_F(ArcToolTest, APressWherePSnapsToEndsThePath) {
  // P lies off the grid; a press on the grid point P snaps to is a press on
  // P, although it is farther than the point tolerance from it.
  const CoordPoint S{0, 0}, P{1100, 100};
  Click(S);
  Click(P, kKeyCtrlBit);
  const double spacing[2] = {GridSpacing[0], GridSpacing[1]};
  const int16_t snap = SnapToGrid;
  SetGridSpacing(0, 1000);
  SetGridSpacing(1, 1000);
  SetSnapToGrid(1);
  CoordPoint onGrid = P;
  SnapPoint(kSnapPress, &onGrid);
  EXPECT_GT(Dist(onGrid, P), 100);
  Click(onGrid);
  SetGridSpacing(0, spacing[0]);
  SetGridSpacing(1, spacing[1]);
  SetSnapToGrid(snap);
  Path built = TakeBuiltAndUndo();
  EXPECT_EQ(built, Expected(S, {{true, P, {}, 0}}));
}

TEST_F(ArcToolTest, FeedbackDrawnAndErasedLeavesThePixels) {
  // The press makes its point the view's last point; its marker is the
  // view's, not the tool's feedback, so it is put there first.
  SetLastPoint(0, CoordPoint{0, 0});
  std::vector<COLORREF> before = view_.surface->Pixels();
  Send(TE_LEFT_DOWN, kLeft, 0, 0);
  Send(TE_MOVE, kLeft, 300, 200);
  Send(TE_MOVE, kLeft, 600, 400);  // dragging the centre: circle, cross, readout
  EXPECT_FALSE(view_.surface->Changed(before).empty());
  EXPECT_NE(std::string(StandInReadoutText()).find("distance:"), std::string::npos);
  Send(TE_BEFORE_PAINT, 0, 0, 0);
  std::vector<POINT> left = view_.surface->Changed(before);
  EXPECT_TRUE(left.empty()) << left.size() << " at " << (left.empty() ? 0 : left[0].x) << "," << (left.empty() ? 0 : left[0].y);
  Send(TE_AFTER_PAINT, 0, 0, 0);
  Send(TE_FINISH, 0, 0, 0);
  EXPECT_TRUE(view_.surface->Changed(before).empty());
  EXPECT_TRUE(Shown()[1].empty());
}

}  // namespace
