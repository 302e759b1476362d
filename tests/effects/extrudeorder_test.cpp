// The depth order of an extrusion's side faces: the turn measure over a
// sweep, the edge comparison in both projections (by distance, by the line
// tests, far points that would wrap in 16 bits), the far reference point,
// the passes and stops of the exchange sort, and the order of a square's
// sides.
#include "effects/extrudeorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/busy.h"
#include "base/readoutcalls.h"
#include "effects/extrudeengine.h"
#include "effects/extrudefaces.h"
#include "model/atoms.h"
#include "shapes.h"

using namespace shapes;

namespace {

constexpr double kRadiansPerDegree = 0.01745329252;

// The measure is linear in the tangent within each eighth, not in the
// angle, but it must grow with the direction all the way round.
TEST(TurnAngle, GrowsOverAFullSweep) {
  const struct {
    int32_t dx, dy;
    uint16_t turn;
  } axes[] = {{1, 0, 0}, {1, 1, 8192}, {0, 1, 16384}, {-1, 0, 32768}, {0, -1, 49152}, {1, -1, 57344}};
  for (const auto& a : axes) EXPECT_EQ(TurnAngle(0, 0, a.dx, a.dy), a.turn) << a.dx << "," << a.dy;
  uint16_t previous = 0;
  for (int i = 1; i < 3600; ++i) {
    const double t = i * 0.1 * kRadiansPerDegree;
    const uint16_t turn = TurnAngle(0, 0, std::lround(30000 * std::cos(t)), std::lround(30000 * std::sin(t)));
    ASSERT_GT(turn, previous) << "at " << i * 0.1 << " degrees";
    previous = turn;
  }
}

struct EdgeCase {
  const char* what;
  CoordPoint a1, a2, b1, b2;
  FarPoint v;
  int16_t expected;
};

// 1: b lies farther from v than a. Each case is also run with the edges
// exchanged, which must mirror the answer, and in both projections.
TEST(CompareEdges, DistanceForSeparateDirectionsElseTheLines) {
  const EdgeCase cases[] = {
      {"separate directions, b farther", {1000, 1000}, {1000, 2000}, {-3000, 1000}, {-3000, 2000}, {0, 0}, 1},
      {"separate directions, distances mixed", {1000, 1000}, {3000, 3000}, {-2000, 2000}, {-2000, 2010}, {0, 0}, 0},
      {"b beyond a's line", {-1000, 1000}, {1000, 1000}, {-500, 2000}, {500, 2000}, {0, 0}, 1},
      {"b beyond a's line, a drawn the other way", {1000, 1000}, {-1000, 1000}, {-500, 2000}, {500, 2000}, {0, 0}, 1},
      {"b before a's line", {-1000, 1000}, {1000, 1000}, {500, 500}, {-500, 500}, {0, 0}, -1},
      {"b crosses a's line and a crosses b's", {-1000, 1000}, {1000, 1000}, {100, 500}, {-100, 1500}, {0, 0}, 0},
      {"b straddles a's line, a lies before b's", {-1000, 1000}, {1000, 1000}, {1200, 600}, {1200, 1400}, {0, 0}, 1},
      // 64000 units across: 16-bit differences would wrap and turn the
      // distances round.
      {"far apart, b farther", {30000, 1000}, {30000, 2000}, {32000, -2000}, {32000, -1000}, {-32000, 0}, 1},
      {"far apart across a's line", {-30000, -30000}, {30000, -30000}, {-30000, 30000}, {30000, 30000},
       {0, -32767}, 1},
  };
  for (const EdgeCase& c : cases) {
    for (bool perspective : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.what << (perspective ? ", perspective" : ", parallel"));
      EXPECT_EQ(CompareEdges(c.a1, c.a2, c.b1, c.b2, c.v, perspective), c.expected);
      EXPECT_EQ(CompareEdges(c.b1, c.b2, c.a1, c.a2, c.v, perspective), -c.expected);
    }
  }
}

// The reference point of a parallel extrusion lies where the ray from the
// pair's centre leaves the coordinate space. An axis the ray does not move
// along sets no limit: a centre near the top edge still gets a point far
// along a horizontal extrusion, not one a few units away.
TEST(FarPointAlong, EdgeOfTheSpaceAlongTheRay) {
  const double c45 = std::cos(45 * kRadiansPerDegree);
  const struct {
    FarPoint centre;
    double degrees;
    FarPoint expected;
  } cases[] = {
      {{0, 0}, 0, {32767, 0}},
      {{50, 32733}, 0, {32767, 32733}},
      {{1000, -2000}, 180, {-32767, -2000}},
      {{-5000, 32000}, 90, {-5000, 32767}},
      {{1000, 0}, 270, {1000, -32767}},
      {{0, 0}, 45, {int32_t(std::trunc(std::trunc(32767 / c45) * c45)), int32_t(std::trunc(std::trunc(32767 / c45) * c45))}},
      {{30000, 0}, 45, {32767, 2767}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.centre.x << "," << c.centre.y << " at " << c.degrees);
    const double t = c.degrees * kRadiansPerDegree;
    FarPoint p = FarPointAlong(c.centre, std::cos(t), std::sin(t));
    EXPECT_NEAR(p.x, c.expected.x, 1);
    EXPECT_NEAR(p.y, c.expected.y, 1);
  }
  // The centre of a pair near the edge does not wrap; halves round down.
  FarPoint big = EdgePairCentre({32000, 32000}, {32001, 32001}, {32002, 32002}, {32003, 32003});
  EXPECT_EQ(big.x, 32001);
  EXPECT_EQ(big.y, 32001);
  FarPoint negative = EdgePairCentre({-3, 0}, {-4, 0}, {0, 0}, {0, 0});
  EXPECT_EQ(negative.x, -2);
  EXPECT_EQ(LongHypot(60000, 80000), 100000.0);
}

// A work block with a parallel or perspective request, as the callback's
// set-up leaves it.
std::unique_ptr<ExtrudeWork> Work(bool parallel, double degrees, bool shaded = false) {
  auto w = std::make_unique<ExtrudeWork>();
  *w = ExtrudeWork{};
  w->request.projection = parallel ? kExtrudeParallel : kExtrudePerspective;
  w->request.angle = degrees;
  w->request.shaded = shaded;
  w->request.vanishX = 5000;
  w->request.vanishY = 5000;
  w->extrusionAngle = uint16_t(int32_t(degrees * 182.04444444444445));
  w->cosAngle = std::cos(degrees * kRadiansPerDegree);
  w->sinAngle = std::sin(degrees * kRadiansPerDegree);
  return w;
}

int compareCalls = 0;
int16_t AlwaysAfter(const ExtrudeWork&, uint16_t, uint16_t) { return ++compareCalls, 1; }
int16_t NeverAfter(const ExtrudeWork&, uint16_t, uint16_t) { return ++compareCalls, 0; }

struct Gauge {
  int16_t level;
  int32_t done, total;
};
std::vector<Gauge> gauge;

class Sort : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ReadoutProgressService;
    gauge.clear();
    compareCalls = 0;
    ReadoutProgressService = [](int16_t level, int32_t done, int32_t total) -> uint32_t {
      gauge.push_back({level, done, total});
      return 0;
    };
  }
  void TearDown() override { ReadoutProgressService = saved_; }
  uint32_t (*saved_)(int16_t, int32_t, int32_t) = nullptr;
};

// n (n - 1) / 2 comparisons a pass; a second pass only unshaded and only
// after a pass that exchanged something. The first pass moves the gauge
// row by row, at level 2 for a path and 3 for a text's characters.
TEST_F(Sort, PassesAndGauge) {
  struct Case {
    bool shaded;
    FaceCompare compare;
    int calls;
  };
  const Case cases[] = {{false, AlwaysAfter, 20}, {true, AlwaysAfter, 10}, {false, NeverAfter, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shaded " << c.shaded << " calls " << c.calls);
    TearDown();
    SetUp();
    auto w = Work(true, 45, c.shaded);
    uint16_t entries[5] = {0, 1, 2, 3, 4};
    ExchangeSort(*w, entries, 5, c.compare);
    EXPECT_EQ(compareCalls, c.calls);
    EXPECT_EQ(w->abort, 0);
    ASSERT_EQ(gauge.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(gauge[size_t(i)].level, 2);
      EXPECT_EQ(gauge[size_t(i)].done, i);
      EXPECT_EQ(gauge[size_t(i)].total, 4);
    }
  }
  TearDown();
  SetUp();
  auto w = Work(true, 45);
  w->textCopy = GlobalAlloc(GMEM_MOVEABLE, 16);  // only its presence is read
  uint16_t entries[3] = {0, 1, 2};
  ExchangeSort(*w, entries, 3, NeverAfter);
  GlobalFree(w->textCopy);
  w->textCopy = HGLOBAL();
  ASSERT_FALSE(gauge.empty());
  EXPECT_EQ(gauge.back().level, 3);
}

// A stop asked for by the user ends the sort before the next row and sets
// the abort flag.
TEST_F(Sort, StopSetsTheAbortFlag) {
  auto w = Work(true, 45);
  uint16_t entries[4] = {0, 1, 2, 3};
  BeginWaitCursor();
  SetUserAbort();
  ExchangeSort(*w, entries, 4, AlwaysAfter);
  EndWaitCursor();
  ClearUserAbort();
  EXPECT_EQ(w->abort, 1);
  EXPECT_EQ(compareCalls, 0);
  EXPECT_EQ(entries[0], 0);
}

// A square extruded up and to the right: its bottom and left sides lie
// behind the front and come first, the top and right ones, which face the
// viewer, last; in the parallel projection and toward a vanishing point up
// and to the right.
TEST_F(Sort, SquareHiddenSidesFirst) {
  for (bool parallel : {true, false}) {
    SCOPED_TRACE(parallel ? "parallel" : "perspective");
    auto w = Work(parallel, 45);
    std::vector<uint16_t> square = MakeObject({Rect(0, 0, 1000, 1000)});
    square.resize(4096);
    BuildSideCurves(*w, square.data());
    BuildFaces(*w, square.data(), 4);
    ASSERT_EQ(w->faceCount, 4);
    SortFaces(*w);
    // Faces 0 to 3 are the bottom, right, top and left sides.
    std::vector<uint16_t> first(w->sortIndex, w->sortIndex + 2), last(w->sortIndex + 2, w->sortIndex + 4);
    std::sort(first.begin(), first.end());
    std::sort(last.begin(), last.end());
    EXPECT_EQ(first, (std::vector<uint16_t>{0, 3}));
    EXPECT_EQ(last, (std::vector<uint16_t>{1, 2}));
  }
}

// Curved faces vote edge by edge: a face of three chords lying wholly
// beyond a straight face comes first, whichever is compared first.
TEST_F(Sort, CurvedFacesVoteByTheirChords) {
  auto w = Work(false, 0);
  w->request.vanishX = 0;
  w->request.vanishY = 0;
  ExtrudeFace& near = w->faces[0];
  near.kind = kStraightFace;
  near.edges[0] = ExtrudeEdge{1, {-1000, 1000}, {}, {}, {1000, 1000}};
  ExtrudeFace& far = w->faces[1];
  far.kind = kCurvedFace;
  far.edgeCount = 3;
  const CoordPoint pts[] = {{-900, 3000}, {-300, 3200}, {300, 3200}, {900, 3000}};
  for (int i = 0; i < 3; ++i) far.edges[i] = ExtrudeEdge{2, pts[i], pts[i], pts[i + 1], pts[i + 1]};
  EXPECT_EQ(CompareFaces(*w, 0, 1), 1);
  EXPECT_EQ(CompareFaces(*w, 1, 0), -1);
  w->faceCount = 2;
  SortFaces(*w);
  EXPECT_EQ(w->sortIndex[0], 1);
  EXPECT_EQ(w->sortIndex[1], 0);
}

}  // namespace
