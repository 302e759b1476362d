// The Freehand tool driven by scripted mouse events through the tool
// dispatcher: closing, corners, clicks, Shift erasing, the Points and
// Corners settings, a full trail and a trail that cannot be had, its trail
// erased leaving the view as it was, and undo in one step.
#include <cmath>
#include <string>
#include <vector>

#include "base/res/cursors.h"
#include "base/settings.h"
#include "tests/tools/tool_fixture.h"
#include "tools/tools.h"

namespace {

// One point atom of the built path: its type, flags, end and controls.
struct PathPoint {
  uint8_t type;
  uint8_t flags;
  CoordPoint end, c1, c2;
};

std::vector<PathPoint> PointsOf(const std::vector<uint16_t>& object) {
  std::vector<PathPoint> out;
  const uint16_t* a = object.data() + kInstHeaderWords;
  const uint16_t* end = object.data() + object.size();
  while (a < end) {
    uint8_t t = AtomTypeByte(a);
    if (t == AT_SUBPATH) {
      a += kSubpathHeaderWords;
      continue;
    }
    if (t == AT_START_POINT || t == AT_MOVE_TO || t == AT_LINE_TO)
      out.push_back({t, AtomFlagByte(a), {AtomShort(a, kPointX), AtomShort(a, kPointY)}, {}, {}});
    if (t == AT_CURVE_TO)
      out.push_back({t, AtomFlagByte(a), {AtomShort(a, kCurveEndX), AtomShort(a, kCurveEndY)},
                     {AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1Y)}, {AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2Y)}});
    if (AtomLength(a) < 2) break;
    a += AtomLength(a);
  }
  return out;
}

// The trail step and the closing distance are 48 units, the erase window
// 48 behind and 160 ahead.
class FreehandTest : public DrawingToolTest {
 protected:
  void SetUp() override {
    DrawingToolTest::SetUp();
    FreehandTracePoints = 5;
    FreehandTraceCorners = 5;
    SetCurrentTool(kToolFreehand);
    MessageBoxJournalClear();
  }
  void TearDown() override {
    KernelTestFailAllocation(0);
    DrawingToolTest::TearDown();
    FreehandTracePoints = 5;
    FreehandTraceCorners = 5;
  }
  static void Stroke(const std::vector<CoordPoint>& trail, CoordPoint release) {
    Down(trail[0]);
    for (size_t i = 1; i < trail.size(); ++i) Move(trail[i]);
    Up(release);
  }
  std::vector<PathPoint> Built() { return PointsOf(TakeBuiltAndUndo()); }
};

std::vector<CoordPoint> Circle(int n, double r) {
  std::vector<CoordPoint> p;
  for (int i = 0; i < n; ++i) {
    double t = 2 * M_PI * i / n;
    p.push_back({Coord(std::lround(r * std::cos(t))), Coord(std::lround(r * std::sin(t)))});
  }
  return p;
}

TEST_F(FreehandTest, ACircleReleasedNearItsStartIsClosedAndSmoothAcrossIt) {
  std::vector<CoordPoint> trail = Circle(48, 1200);
  Stroke(trail, {1210, -20});
  std::vector<PathPoint> path = Built();
  ASSERT_GE(path.size(), 5u);
  EXPECT_EQ(path[0].type, AT_MOVE_TO);
  EXPECT_EQ(path.back().end.x, path[0].end.x);
  EXPECT_EQ(path.back().end.y, path[0].end.y);
  for (size_t i = 1; i < path.size(); ++i) EXPECT_EQ(path[i].flags & 0x10, 0) << "no corner at " << i;
  // The handles on either side of the start lie on one line through it.
  CoordPoint s = path[0].end, out = path[1].c1, in = path.back().c2;
  double cross = double(out.x - s.x) * (in.y - s.y) - double(out.y - s.y) * (in.x - s.x);
  double lengths = std::hypot(out.x - s.x, out.y - s.y) * std::hypot(in.x - s.x, in.y - s.y);
  EXPECT_LT(std::fabs(cross) / lengths, 0.01);
  EXPECT_LT(double(out.y - s.y) * (in.y - s.y), 0) << "on opposite sides";
}

TEST_F(FreehandTest, ASharpTurnIsACornerAndAClickBuildsNothing) {
  std::vector<CoordPoint> trail;
  for (int i = 0; i <= 10; ++i) trail.push_back({Coord(100 * i), Coord(-100 * i)});
  for (int i = 1; i <= 10; ++i) trail.push_back({Coord(1000 + 100 * i), Coord(-1000 + 100 * i)});
  Stroke(trail, trail.back());
  std::vector<PathPoint> path = Built();
  int corners = 0;
  for (const PathPoint& p : path)
    if (p.type == AT_CURVE_TO && p.flags == 0x90) {
      ++corners;
      EXPECT_EQ(p.end.x, 1000);
      EXPECT_EQ(p.end.y, -1000);
    }
  EXPECT_EQ(corners, 1);
  EXPECT_EQ(path[0].type, AT_START_POINT);

  Stroke({{0, 0}}, {0, 0});
  EXPECT_TRUE(Shown()[1].empty());
  Stroke({{0, 0}, {20, 20}}, {20, 20});  // within the trail step: one point
  EXPECT_TRUE(Shown()[1].empty());
}

TEST_F(FreehandTest, ShiftErasesAtMostThreePointsPerMoveFromTheEnd) {
  // A trail from right to left, 60 units apart; the erase window reaches 160
  // units ahead of the pointer.
  std::vector<CoordPoint> trail;
  for (int i = 0; i <= 10; ++i) trail.push_back({Coord(600 - 60 * i), 0});
  Send(TE_LEFT_DOWN, kLeft, trail[0].x, trail[0].y);
  for (size_t i = 1; i < trail.size(); ++i) Send(TE_MOVE, kLeft, trail[i].x, trail[i].y);
  HCURSOR drawing = GetCursor();
  Send(TE_MODIFIERS, kKeyShiftBit, 0, 0);
  EXPECT_EQ(GetCursor(), LoadToolCursor(IDC_FREEHAND_ERASE));
  Send(TE_MOVE, kLeft | kKeyShiftBit, 20, 0);  // 0, 60, 120 and 180 lie in the window
  Send(TE_LEFT_UP, kKeyShiftBit, 20, 0);
  EXPECT_EQ(GetCursor(), drawing) << "the stroke's end gives the cursor back";
  std::vector<PathPoint> path = Built();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back().end.x, 180) << "three points gone";
  EXPECT_EQ(path[0].end.x, 600);
}

TEST_F(FreehandTest, ErasingTheWholeTrailLeavesTheViewAsItWas) {
  SetLastPoint(0, CoordPoint{0, 0});  // the press's last-point marker is the view's own
  std::vector<COLORREF> before = view_.surface->Pixels();
  Send(TE_LEFT_DOWN, kLeft, 0, 0);
  for (int i = 1; i <= 6; ++i) Send(TE_MOVE, kLeft, Coord(-60 * i), Coord(-60 * i));
  EXPECT_FALSE(view_.surface->Changed(before).empty());
  Send(TE_MODIFIERS, kKeyShiftBit, 0, 0);
  for (int i = 6; i >= -1; --i) Send(TE_MOVE, kLeft | kKeyShiftBit, Coord(-60 * i - 20), Coord(-60 * i - 20));
  EXPECT_TRUE(view_.surface->Changed(before).empty());
  Send(TE_LEFT_UP, kKeyShiftBit, 0, 0);
  EXPECT_TRUE(Shown()[1].empty());
  EXPECT_TRUE(view_.surface->Changed(before).empty());
}

TEST_F(FreehandTest, MorePointsAndCornersKeepMorePoints) {
  std::vector<CoordPoint> wave;
  for (int i = 0; i <= 60; ++i)
    wave.push_back({Coord(-1800 + 60 * i), Coord(std::lround(500 * std::sin(i * 0.35) + (i % 7 == 0 ? 120 : 0)))});
  size_t kept[2];
  int16_t settings[2] = {1, 10};
  for (int k = 0; k < 2; ++k) {
    FreehandTracePoints = FreehandTraceCorners = settings[k];
    Stroke(wave, wave.back());
    kept[k] = Built().size();
  }
  EXPECT_GT(kept[1], kept[0]) << kept[0] << " " << kept[1];
  EXPECT_GT(kept[0], 1u);
}

TEST_F(FreehandTest, TheTrailShrinksWhenMemoryIsShortAndEndsWhenFull) {
  // Eight refusals leave 200 points; a longer stroke ends at 200 and is built.
  KernelTestFailAllocations(1, 8);
  Send(TE_LEFT_DOWN, kLeft, -1900, 0);
  for (int i = 1; i < 260; ++i) Send(TE_MOVE, kLeft, Coord(-1900 + 50 * (i % 80)), Coord(50 * (i / 80)));
  EXPECT_TRUE(MessageBoxJournal().empty());
  EXPECT_EQ(Shown()[1].size(), 1u) << "the full trail ended the stroke";
  Send(TE_LEFT_UP, 0, 0, 0);
  EXPECT_EQ(Shown()[1].size(), 1u);
  KernelTestFailAllocation(0);
  FreshDrawing();

  // Nine refusals: no trail, the message, nothing starts.
  unsigned blocks = KernelTestLiveGlobalBlocks();
  KernelTestFailAllocations(1, 9);
  Send(TE_LEFT_DOWN, kLeft, 0, 0);
  Send(TE_MOVE, kLeft, 500, 500);
  Send(TE_LEFT_UP, 0, 500, 500);
  KernelTestFailAllocation(0);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Drawing");
  EXPECT_EQ(MessageBoxJournal()[0].text.rfind("Out of memory.", 0), 0u) << MessageBoxJournal()[0].text;
  EXPECT_TRUE(Shown()[1].empty());
  EXPECT_EQ(KernelTestLiveGlobalBlocks(), blocks);
}

}  // namespace
