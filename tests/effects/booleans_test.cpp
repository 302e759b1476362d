// The boolean engine's parts and operations on small operands with known
// results.
#include "effects/booleans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "base/busy.h"

#include "base/atombuffer.h"
#include "effects/pathgraph.h"
#include "shapes.h"

using namespace shapes;

namespace {

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    SetCount(0);
  }
  void TearDown() override {
    KernelTestFailAllocation(0);
    CloseGraphPool();
    FreeAtomBuffer();
  }
  void SetCount(uint16_t n) {
    auto* w = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    SetAtomWord(w, 0, n);
    GlobalUnlock(AtomBuffer);
  }
  uint16_t Count() {
    auto* w = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    uint16_t c = AtomWord(w, 0);
    GlobalUnlock(AtomBuffer);
    return c;
  }
  std::vector<uint16_t> Object(int at = 1) {
    auto* w = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    std::vector<uint16_t> o(w + at, w + at + AtomLength(w + at));
    GlobalUnlock(AtomBuffer);
    return o;
  }
  Outline Result() { return ReadObject(Object().data()); }

  static std::vector<CoordPoint> Points(const Contour& c) {
    std::vector<CoordPoint> p{c.start};
    for (const Segment& s : c.segments) p.push_back(s.to);
    return p;
  }
  static int Count(int operand, CoordPoint at) {
    int n = 0;
    for (GraphVertex* v = GraphOperands[operand].oldestVertex; v; v = v->newer) n += SamePoint(v->point, at);
    return n;
  }
  static int Vertices(int operand) {
    int n = 0;
    for (GraphVertex* v = GraphOperands[operand].oldestVertex; v; v = v->newer) ++n;
    return n;
  }
};

}  // namespace

bool operator==(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

// ---- Segment intersection

TEST(IntersectSegmentsTest, Cases) {
  struct Case {
    CoordPoint p1, p2, q1, q2;
    int16_t result;
    double t1, t2;
    CoordPoint at;
  } cases[] = {
      // Edges meeting at a shared vertex report it with parameters 0 or 1.
      {{0, 0}, {10, 0}, {10, 0}, {10, 10}, 1, 1.0, 0.0, {10, 0}},
      {{0, 0}, {10, 0}, {0, 0}, {0, 10}, 1, 0.0, 0.0, {0, 0}},
      // A proper crossing.
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, 0.5, 0.5, {5, 5}},
      // A T-junction splits only the crossed segment.
      {{0, 0}, {10, 0}, {5, 0}, {5, 10}, 1, 0.5, 0.0, {5, 0}},
      // Collinear overlap: only an end point strictly inside the other counts.
      {{0, 0}, {10, 0}, {5, 0}, {20, 0}, 1, 1.0, 1.0 / 3, {10, 0}},
      {{0, 0}, {20, 0}, {5, 0}, {10, 0}, 1, 0.25, 0.0, {5, 0}},
      {{0, 0}, {10, 0}, {10, 0}, {20, 0}, 0, 0, 0, {0, 0}},
      {{0, 0}, {10, 0}, {0, 0}, {10, 0}, 0, 0, 0, {0, 0}},
      // Apart, parallel, and on one side.
      {{0, 0}, {10, 0}, {11, 0}, {20, 5}, 0, 0, 0, {0, 0}},
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, 0, 0, 0, {0, 0}},
      {{0, 0}, {10, 10}, {6, 5}, {10, 3}, 0, 0, 0, {0, 0}},
      // Coordinates far apart need more than 32 bits in the orientation test.
      {{-32000, -32000}, {32000, 32000}, {-32000, 32000}, {32000, -32000}, 1, 0.5, 0.5, {0, 0}},
  };
  for (const Case& c : cases) {
    SegmentHit hit{-1, -1, {0, 0}};
    SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << " " << c.q1.x << "," << c.q1.y);
    ASSERT_EQ(IntersectSegments(c.p1, c.p2, c.q1, c.q2, &hit), c.result);
    if (!c.result) continue;
    EXPECT_DOUBLE_EQ(hit.t1, c.t1);
    EXPECT_DOUBLE_EQ(hit.t2, c.t2);
    EXPECT_TRUE(hit.point == c.at);
  }
}

TEST(IntersectPiecesTest, SharedEndsAndCoincidentCurvesGiveNoHit) {
  BezierPiece a{1, 1, {{0, 0}, {100, 200}, {200, 200}, {300, 0}}, 1};
  BezierPiece next{1, 1, {{300, 0}, {400, -200}, {500, -200}, {600, 0}}, 1};
  BezierPiece reversed{1, 1, {{300, 0}, {200, 200}, {100, 200}, {0, 0}}, 1};
  BezierPiece line{0, 1, {{0, 100}, {0, 100}, {300, 100}, {300, 100}}, 1};
  SegmentHit hit;
  EXPECT_EQ(IntersectPieces(&a, &next, &hit, 0), 0);
  EXPECT_EQ(IntersectPieces(&a, &a, &hit, 0), 0);
  EXPECT_EQ(IntersectPieces(&a, &reversed, &hit, 0), 0);
  // The line y = 100 crosses the arch twice; the first half is found first.
  ASSERT_EQ(IntersectPieces(&a, &line, &hit, 0), 1);
  EXPECT_LT(hit.t1, 0.5);
  EXPECT_NEAR(hit.point.y, 100, 1);
  EXPECT_NEAR(hit.point.x, 300 * hit.t2, 2);
}

// Pieces leaving one end: a crossing beyond the shared end is found even
// where the two chords from it part at a clear angle (the first curve's
// controls swing across the line), and pieces that part at a clear angle
// and stay apart, from either of their ends, give none.
TEST(IntersectPiecesTest, PiecesLeavingASharedEnd) {
  BezierPiece swing{1, 1, {{0, 0}, {300, 0}, {300, 300}, {-100, 200}}, 1};
  BezierPiece swingBack{1, 1, {{-100, 200}, {300, 300}, {300, 0}, {0, 0}}, 1};
  BezierPiece up{0, 1, {{0, 0}, {0, 0}, {0, 400}, {0, 400}}, 1};
  BezierPiece down{0, 1, {{0, 400}, {0, 400}, {0, 0}, {0, 0}}, 1};
  BezierPiece right{1, 1, {{0, 0}, {100, 10}, {200, 40}, {300, 100}}, 1};
  BezierPiece rightBack{1, 1, {{300, 100}, {200, 40}, {100, 10}, {0, 0}}, 1};
  BezierPiece steep{1, 1, {{0, 0}, {10, 100}, {40, 200}, {100, 300}}, 1};
  BezierPiece steepBack{1, 1, {{100, 300}, {40, 200}, {10, 100}, {0, 0}}, 1};
  struct Case {
    const BezierPiece* a;
    const BezierPiece* b;
    bool crosses;
  } cases[] = {{&swing, &up, true},      {&swingBack, &up, true},       {&swing, &down, true},
               {&up, &swingBack, true},  {&right, &steep, false},       {&rightBack, &steep, false},
               {&right, &steepBack, false}, {&steepBack, &rightBack, false}, {&right, &up, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    SegmentHit hit{-1, -1, {0, 0}};
    ASSERT_EQ(IntersectPieces(c.a, c.b, &hit, 0), c.crosses ? 1 : 0);
    if (!c.crosses) continue;
    EXPECT_NEAR(hit.point.x, 0, 1);
    EXPECT_NEAR(hit.point.y, 218, 2);
  }
}

// A curve that passes 2.6 units from the end of another edge crosses it
// 8 units before that end. Pieces halved in whole units (midpoints rounded
// down) drift three units off the curve by the depth the recursion reaches
// there and pass the end on its far side, so that crossing was lost.
TEST(IntersectPiecesTest, CurvePassingNearAnEndStillCrossesTheEdge) {
  BezierPiece curve{1, 1, {{91, -589}, {281, -492}, {459, -427}, {625, -394}}, 1};
  BezierPiece before{1, 1, {{-37, -410}, {133, -418}, {304, -426}, {476, -434}}, 1};
  BezierPiece after{1, 1, {{476, -434}, {516, -401}, {548, -366}, {578, -325}}, 1};
  struct Case {
    const BezierPiece* other;
    CoordPoint at;
  } cases[] = {{&before, {468, -434}}, {&after, {481, -430}}};
  for (const Case& c : cases) {
    SegmentHit hit;
    ASSERT_EQ(IntersectPieces(&curve, c.other, &hit, 0), 1);
    EXPECT_NEAR(hit.point.x, c.at.x, 1);
    EXPECT_NEAR(hit.point.y, c.at.y, 1);
  }
}

// ---- Graph building and intersection

TEST_F(Engine, CurveCrossingALineThreeTimesGetsThreeVertices) {
  ASSERT_EQ(OpenGraphPool(), 0u);
  // x = 300 t, y = 900 t (1 - t)(1 - 2t): an S that the slanted line crosses three times.
  GraphVertex* a = NewGraphVertex(0, {0, 0}, 0);
  GraphVertex* b = NewGraphVertex(0, {300, 0}, 0);
  GraphEdge* curve = NewGraphEdge(0, 1, a, b);
  curve->startControl = {100, 300};
  curve->endControl = {200, -300};
  GraphVertex* c = NewGraphVertex(1, {-30, 24}, 0);
  GraphVertex* d = NewGraphVertex(1, {330, -24}, 0);
  NewGraphEdge(1, 0, c, d);
  ASSERT_EQ(IntersectGraphs(0, 1), 0u);
  EXPECT_EQ(Vertices(0), 5);
  EXPECT_EQ(Vertices(1), 5);
  // Every new vertex is a junction of two, and the pieces join end to end.
  int junctions = 0;
  for (GraphVertex* v = GraphOperands[0].oldestVertex; v; v = v->newer)
    if (v->ring != v) {
      ++junctions;
      EXPECT_EQ(v->ring->ring, v);
      EXPECT_TRUE(v->ring->point == v->point);
    }
  EXPECT_EQ(junctions, 3);
  int pieces = 0;
  for (GraphEdge* e = GraphOperands[0].oldestEdge; e; e = e->newer, ++pieces)
    if (e->end != b) {
      EXPECT_EQ(e->end->outgoing->start, e->end);
    }
  EXPECT_EQ(pieces, 4);
}

// Operands of many edges are intersected through an index of the edges by
// box; no pair of edges may be missed, so afterwards no edge of one operand
// crosses an edge of the other, and every crossing of the original sides is
// a junction (a few crossings less than a unit apart round to one point).
TEST_F(Engine, EveryCrossingOfLargeOperandsBecomesAJunction) {
  auto star = [](int cx, int n, unsigned seed) {
    std::vector<CoordPoint> pts;
    for (int i = 0; i < n; ++i) {
      double a = 2 * M_PI * i / n, r = 600 + 200 * std::sin(a * 23 + seed) + 20 * std::sin(i * 2.1 * seed);
      pts.push_back({RoundToShort(cx + r * std::cos(a)), RoundToShort(r * std::sin(a))});
    }
    return pts;
  };
  auto properlyCross = [](CoordPoint p1, CoordPoint p2, CoordPoint q1, CoordPoint q2) {
    return OrientationSign(p1, q1, q2) * OrientationSign(p2, q1, q2) < 0 &&
           OrientationSign(q1, p1, p2) * OrientationSign(q2, p1, p2) < 0;
  };
  for (int n : {60, 400}) {
    SCOPED_TRACE(n);
    auto pa = star(0, n, 1), pb = star(350, n + 7, 2);
    int expected = 0;
    for (size_t i = 0; i < pa.size(); ++i)
      for (size_t j = 0; j < pb.size(); ++j)
        expected += properlyCross(pa[i], pa[(i + 1) % pa.size()], pb[j], pb[(j + 1) % pb.size()]);
    ASSERT_EQ(OpenGraphPool(), 0u);
    ASSERT_EQ(GraphFromPolygon(pa.data(), int(pa.size()), 0), 0u);
    ASSERT_EQ(GraphFromPolygon(pb.data(), int(pb.size()), 1), 0u);
    ASSERT_EQ(IntersectGraphs(0, 1), 0u);
    int left = 0;
    for (GraphEdge* e = GraphOperands[0].oldestEdge; e; e = e->newer)
      for (GraphEdge* g = GraphOperands[1].oldestEdge; g; g = g->newer)
        left += properlyCross(e->start->point, e->end->point, g->start->point, g->end->point);
    EXPECT_EQ(left, 0);
    int junctions = 0;
    for (GraphVertex* v = GraphOperands[0].oldestVertex; v; v = v->newer)
      if (v->ring != v) ++junctions;
    EXPECT_GT(expected, 30);
    EXPECT_NEAR(junctions, expected, expected / 50 + 1);
    CloseGraphPool();
  }
}

TEST_F(Engine, ThreeContoursThroughOnePointFormOneRing) {
  auto o = MakeObject({Polygon({{0, 0}, {100, 10}, {100, 60}}), Polygon({{0, 0}, {-100, 10}, {-100, 60}}),
                       Polygon({{0, 0}, {10, -100}, {60, -100}})});
  ASSERT_EQ(OpenGraphPool(), 0u);
  ASSERT_EQ(GraphFromPath(o.data(), 0), 0u);
  ASSERT_EQ(PrepareGraph(0), 0u);
  int atOrigin = 0;
  for (GraphVertex* v = GraphOperands[0].oldestVertex; v; v = v->newer)
    if (v->point == CoordPoint{0, 0}) {
      ++atOrigin;
      int ring = 0;
      const GraphVertex* w = v;
      do {
        ++ring;
        w = w->ring;
      } while (w != v);
      EXPECT_EQ(ring, 3);
    }
  EXPECT_EQ(atOrigin, 3);
}

// ---- Operations

TEST_F(Engine, OpenAndClosedSubpathsAsOperands) {
  // An open start (type 3) is closed by a straight edge back to its point.
  Contour open{{0, 0}, {{false, {}, {}, {100, 0}}, {false, {}, {}, {0, 100}}}, AT_START_POINT};
  auto a = MakeObject({open});
  ASSERT_EQ(SimplifyPath(a.data(), AtomBuffer), 0u);
  Outline r = Result();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].segments.size(), 3u);
  EXPECT_TRUE(r[0].segments.back().to == r[0].start);
  EXPECT_NEAR(std::fabs(SignedArea(Flatten(r))), 5000, 1e-9);
  // A closed start (type 4) is not a vertex: the subpath is taken to end on
  // it, so without a return to (0, 0) the square loses that corner.
  Contour closed{{0, 0}, {{false, {}, {}, {100, 0}}, {false, {}, {}, {100, 100}}, {false, {}, {}, {0, 100}}}};
  auto b = MakeObject({closed});
  SetCount(0);
  ASSERT_EQ(SimplifyPath(b.data(), AtomBuffer), 0u);
  r = Result();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].segments.size(), 3u);
  for (const Segment& s : r[0].segments) EXPECT_FALSE(s.to == (CoordPoint{0, 0}));
  EXPECT_NEAR(std::fabs(SignedArea(Flatten(r))), 5000, 1e-9);
}

TEST_F(Engine, SimplifyKeepsASimpleShapeAndUntanglesABowtie) {
  struct Case {
    Outline in;
    size_t contours;
    size_t segments;     // over all contours
    double area;         // the filled area, with every contour on one hand
  } cases[] = {
      {{Rect(0, 0, 100, 100)}, 1, 4, 10000},
      {{Reversed(Rect(0, 0, 100, 100))}, 1, 4, 10000},
      // Curves are not split where nothing crosses them.
      {{Ellipse(0, 0, 400, 200)}, 1, 4, M_PI * 400 * 200},
      {{Polygon({{0, 0}, {100, 100}, {100, 0}, {0, 100}})}, 2, 6, 5000},
      // A square with a hole: the hole runs the other way.
      {{Rect(0, 0, 100, 100), Rect(25, 25, 75, 75)}, 2, 8, 7500},
  };
  for (const Case& c : cases) {
    SetCount(0);
    auto o = MakeObject(c.in);
    ASSERT_EQ(SimplifyPath(o.data(), AtomBuffer), 0u);
    Outline r = Result();
    size_t segments = 0;
    for (const Contour& k : r) segments += k.segments.size();
    EXPECT_EQ(r.size(), c.contours);
    EXPECT_EQ(segments, c.segments);
    EXPECT_NEAR(std::fabs(SignedArea(Flatten(r))), c.area, c.area * 0.003);
    for (const Contour& k : r) EXPECT_TRUE(k.segments.back().to == k.start);
  }
}

TEST_F(Engine, ResultKeepsTheFirstOperandsAttributes) {
  auto a = MakeObject({Rect(0, 0, 100, 100)}, 0x01);
  auto b = MakeObject({Rect(50, 50, 150, 150)});
  ASSERT_EQ(BooleanPaths(a.data(), b.data(), BOOL_UNION, AtomBuffer), 0u);
  auto o = Object();
  EXPECT_EQ(Count(), 1 + o.size());
  EXPECT_EQ(AtomTypeByte(o.data()), AT_INST);
  EXPECT_EQ(AtomFlagByte(o.data()), 0xA0);
  EXPECT_EQ(AtomShort(o.data(), kInstGroupId), 1234);
  const uint16_t* sub = o.data() + kInstHeaderWords;
  EXPECT_EQ(AtomWord(sub, kSubpathFlags), 0x01);
  // The line style atom comes first, then the contour.
  const uint16_t* style = sub + kSubpathHeaderWords;
  EXPECT_EQ(AtomTypeByte(style), AT_LINE_STYLE);
  EXPECT_EQ(AtomWord(style, 3), 0x2222);
  // The box is recomputed.
  EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxXMin), 0);
  EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxXMax), 150);
  EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxYMin), 0);
  EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxYMax), 150);
  EXPECT_NEAR(std::fabs(SignedArea(Flatten(Result()))), 17500, 1e-9);
}

TEST_F(Engine, ModesOnSmallOperands) {
  Contour square = Rect(0, 0, 100, 100);
  struct Case {
    const char* name;
    Outline a, b;
    int16_t mode;
    size_t contours;   // 0: nothing written
    double area;
  } cases[] = {
      {"overlap intersection", {square}, {Rect(50, 50, 150, 150)}, BOOL_INTERSECTION, 1, 2500},
      {"overlap difference", {square}, {Rect(50, 50, 150, 150)}, BOOL_DIFFERENCE, 1, 7500},
      {"disjoint intersection", {square}, {Rect(200, 0, 300, 100)}, BOOL_INTERSECTION, 0, 0},
      {"disjoint union", {square}, {Rect(200, 0, 300, 100)}, BOOL_UNION, 2, 20000},
      {"disjoint difference", {square}, {Rect(200, 0, 300, 100)}, BOOL_DIFFERENCE, 1, 10000},
      {"hole punched", {square}, {Rect(25, 25, 75, 75)}, BOOL_DIFFERENCE, 2, 7500},
      {"inner intersection", {square}, {Rect(25, 25, 75, 75)}, BOOL_INTERSECTION, 1, 2500},
      {"inner union", {square}, {Rect(25, 25, 75, 75)}, BOOL_UNION, 1, 10000},
      // Outlines that share an edge stretch: that stretch starts no contour.
      {"side by side union", {square}, {Rect(100, 0, 200, 100)}, BOOL_UNION, 1, 20000},
      {"side by side intersection", {square}, {Rect(100, 0, 200, 100)}, BOOL_INTERSECTION, 0, 0},
      {"side by side difference", {square}, {Rect(100, 0, 200, 100)}, BOOL_DIFFERENCE, 1, 10000},
      {"partly shared side union", {square}, {Rect(100, 50, 200, 150)}, BOOL_UNION, 1, 20000},
      // Coincident outlines: the first operand's contour, or nothing.
      {"coincident intersection", {square}, {square}, BOOL_INTERSECTION, 1, 10000},
      {"coincident union", {square}, {Reversed(square)}, BOOL_UNION, 1, 10000},
      {"coincident difference", {square}, {square}, BOOL_DIFFERENCE, 0, 0},
      // Curves stay curves.
      {"circles intersection", {Ellipse(0, 0, 300, 300)}, {Ellipse(300, 0, 300, 300)}, BOOL_INTERSECTION, 1,
       2 * 300.0 * 300 * (M_PI / 3 - std::sqrt(3) / 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCount(0);
    auto a = MakeObject(c.a), b = MakeObject(c.b);
    ASSERT_EQ(BooleanPaths(a.data(), b.data(), c.mode, AtomBuffer), 0u);
    if (c.contours == 0) {
      EXPECT_EQ(Count(), 0u);
      continue;
    }
    Outline r = Result();
    EXPECT_EQ(r.size(), c.contours);
    EXPECT_NEAR(std::fabs(SignedArea(Flatten(r))), c.area, c.area * 0.003);
  }
}

// Edges of the two operands that run less than a unit apart. The area of
// each result is checked against the even-odd model sampled on a unit grid.
TEST_F(Engine, EdgesLessThanAUnitApartKeepTheirSides) {
  struct Case {
    const char* name;
    Outline a, b;
  } cases[] = {
      // B reaches A's vertex (523, 415) along a short edge that lies half a
      // unit outside A on its probe line y = 417, where A's edge is at
      // x = 524.06 and B's at 524.5; probe crossings rounded to whole units
      // put B's edge inside A.
      {"short edge beside a vertex",
       {Polygon({{415, 211}, {523, 415}, {568, 500}, {0, 500}, {0, 211}})},
       {Polygon({{526, 419}, {523, 415}, {400, 350}, {400, 100}, {700, 100}, {700, 600}})}},
      // A's bottom edge is straight, B's bottom edge an S-curve between the
      // same two vertices that crosses it at x = 40, never more than 0.7
      // below or above it. The crossing is below the unit grid and is not
      // found, so at (0, 0) B's edge leaves above A's while it lies below A's
      // along most of its length, where its probe classes it.
      {"S-curve along a line",
       {Rect(0, 0, 120, 100)},
       {Contour{{0, 0},
                {Segment{true, {40, 1}, {80, -2}, {120, 0}}, Segment{false, {}, {}, {130, 80}},
                 Segment{false, {}, {}, {-10, 80}}, Segment{false, {}, {}, {0, 0}}}}}},
  };
  for (const Case& c : cases) {
    auto a = MakeObject(c.a), b = MakeObject(c.b);
    auto fa = Flatten(c.a), fb = Flatten(c.b);
    for (int16_t mode : {BOOL_INTERSECTION, BOOL_UNION, BOOL_DIFFERENCE}) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      double expected = 0;
      for (int y = -200; y < 700; ++y)
        for (int x = -200; x < 800; ++x) {
          bool inA = InsideEvenOdd(fa, x + 0.5, y + 0.5), inB = InsideEvenOdd(fb, x + 0.5, y + 0.5);
          expected += mode == BOOL_INTERSECTION ? inA && inB : mode == BOOL_UNION ? inA || inB : inA && !inB;
        }
      SetCount(0);
      ASSERT_EQ(BooleanPaths(a.data(), b.data(), mode, AtomBuffer), 0u);
      double area = Count() ? std::fabs(SignedArea(Flatten(Result()))) : 0.0;
      EXPECT_NEAR(area, expected, 100);
    }
  }
}

// Operands from random shapes where rounding at a crossing misled the
// engine; each must keep area(A∪B) + area(A∩B) = area A + area B and
// area(A−B) + area(A∩B) = area A.
TEST_F(Engine, RoundingAtCrossingsKeepsTheAreas) {
  struct Case {
    const char* name;
    Outline a, b;
  } cases[] = {
      // B's edge passes 0.23 above A's vertex (71, -381) and crosses A's next
      // edge at x = 72.07, rounded to (72, -381). Split there, B's edge runs
      // 0.06 below the vertex, crossing A's previous edge, which had already
      // been tested against B's whole edge; left unsplit, that crossing put
      // A's one-unit piece (71, -381)-(72, -381) inside B and the edge
      // before it outside with no junction between them.
      {"split moves an edge past a vertex",
       {Polygon({{625, -228}, {248, -907}, {71, -381}})},
       {Polygon({{3, -385}, {389, -361}, {389, 200}, {3, 200}})}},
      // A's curve and B's meet nearly tangent at (590, -494); split there, A
      // keeps a piece three units long on to its plain vertex (591, -497)
      // that B passes within a fraction of a unit, so its own probe classes
      // it by rounding, inside B, while the long edge before it is outside.
      {"short piece next to a near tangent",
       {Contour{{399, 9},
                {Segment{true, {396, 102}, {351, 179}, {264, 240}}, Segment{true, {239, 390}, {187, 540}, {108, 690}},
                 Segment{true, {-36, 693}, {-168, 624}, {-287, 485}}, Segment{true, {-335, 361}, {-338, 237}, {-296, 112}},
                 Segment{true, {-476, 75}, {-656, -59}, {-836, -291}}, Segment{true, {-741, -446}, {-599, -575}, {-410, -679}},
                 Segment{true, {-228, -796}, {-46, -847}, {136, -832}}, Segment{true, {268, -748}, {419, -636}, {591, -497}},
                 Segment{true, {557, -328}, {493, -160}, {399, 9}}}}},
       {Contour{{1164, 23},
                {Segment{true, {1166, 138}, {1147, 257}, {1106, 379}}, Segment{true, {993, 485}, {881, 529}, {768, 513}},
                 Segment{true, {648, 559}, {534, 543}, {426, 466}}, Segment{true, {306, 415}, {216, 331}, {156, 215}},
                 Segment{true, {177, 115}, {253, 14}, {383, -86}}, Segment{true, {440, -141}, {486, -197}, {523, -252}},
                 Segment{true, {534, -447}, {631, -606}, {815, -731}}, Segment{true, {972, -613}, {1087, -496}, {1160, -378}},
                 Segment{true, {1234, -244}, {1235, -111}, {1164, 23}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = MakeObject(c.a), b = MakeObject(c.b);
    double areaA = std::fabs(SignedArea(Flatten(c.a))), areaB = std::fabs(SignedArea(Flatten(c.b)));
    double area[3];
    for (int16_t mode : {BOOL_INTERSECTION, BOOL_UNION, BOOL_DIFFERENCE}) {
      SetCount(0);
      ASSERT_EQ(BooleanPaths(a.data(), b.data(), mode, AtomBuffer), 0u);
      area[mode] = Count() ? std::fabs(SignedArea(Flatten(Result()))) : 0.0;
    }
    double tol = 0.002 * (areaA + areaB) + 50;
    EXPECT_GT(area[BOOL_INTERSECTION], 0.0);
    EXPECT_NEAR(area[BOOL_UNION] + area[BOOL_INTERSECTION], areaA + areaB, tol);
    EXPECT_NEAR(area[BOOL_DIFFERENCE] + area[BOOL_INTERSECTION], areaA, tol);
  }
}

TEST_F(Engine, CoincidentOutlinesGiveTheOutlineOnce) {
  Contour square = Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  auto a = MakeObject({square});
  for (int16_t mode : {BOOL_INTERSECTION, BOOL_UNION}) {
    SetCount(0);
    ASSERT_EQ(BooleanPaths(a.data(), a.data(), mode, AtomBuffer), 0u);
    Outline r = Result();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].segments.size(), 4u);
    EXPECT_NEAR(std::fabs(SignedArea(Flatten(r))), 10000, 1);
  }
  SetCount(0);
  ASSERT_EQ(BooleanPaths(a.data(), a.data(), BOOL_DIFFERENCE, AtomBuffer), 0u);
  EXPECT_EQ(Count(), 0u);
}

// Operands whose own outlines overlap: each is the region its even-odd fill
// covers, whatever its sub-paths, and zero-area spurs leave no trace.
TEST_F(Engine, OperandsThatOverlapThemselves) {
  struct Case {
    const char* name;
    Outline a, b;
    double area[3];  // intersection, union, difference
  } cases[] = {
      // A triangle against two overlapping triangles of one operand (their
      // overlap is not filled).
      {"two triangles in one operand",
       {Polygon({{800, -800}, {800, 800}, {-800, 800}})},
       {Polygon({{800, -600}, {800, 700}, {400, 700}}), Polygon({{800, -300}, {800, 700}, {-400, 700}})},
       {0, 0, 0}},
      // Two overlapping squares in each operand.
      {"overlapping squares",
       {Rect(0, 0, 400, 400), Rect(200, 200, 600, 600)},
       {Rect(300, -100, 700, 300), Rect(300, 100, 500, 500)},
       {0, 0, 0}},
      // A contour that runs out and back along one line adds nothing.
      {"spur",
       {Rect(0, 0, 100, 100), Polygon({{50, 40}, {50, 60}, {50, 40}})},
       {Rect(50, 0, 150, 100)},
       {5000, 15000, 5000}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto fa = Flatten(c.a), fb = Flatten(c.b);
    // The expected areas from the even-odd fills, on a fine grid.
    if (c.area[1] == 0) {
      double cell = 5;
      for (double y = -1000 + cell / 2; y < 1000; y += cell)
        for (double x = -1000 + cell / 2; x < 1000; x += cell) {
          bool inA = InsideEvenOdd(fa, x, y), inB = InsideEvenOdd(fb, x, y);
          c.area[0] += (inA && inB) * cell * cell;
          c.area[1] += (inA || inB) * cell * cell;
          c.area[2] += (inA && !inB) * cell * cell;
        }
    }
    auto a = MakeObject(c.a), b = MakeObject(c.b);
    for (int16_t mode : {BOOL_INTERSECTION, BOOL_UNION, BOOL_DIFFERENCE}) {
      SetCount(0);
      ASSERT_EQ(BooleanPaths(a.data(), b.data(), mode, AtomBuffer), 0u);
      Outline r = Count() ? Result() : Outline{};
      auto fr = Flatten(r);
      // Filled by the even-odd rule as the renderer draws it.
      double area = 0;
      double cell = 5;
      for (double y = -1000 + cell / 2; y < 1000; y += cell)
        for (double x = -1000 + cell / 2; x < 1000; x += cell) area += InsideEvenOdd(fr, x, y) * cell * cell;
      EXPECT_NEAR(area, c.area[mode], 0.01 * c.area[mode] + 200) << "mode " << mode;
      // No contour runs back along itself.
      for (const Contour& k : r) EXPECT_GT(std::fabs(SignedArea(Flatten(Outline{k}))), 1.0) << "mode " << mode;
    }
  }
}

// Filled area of an outline by the even-odd rule, on a grid of 4-unit cells.
double EvenOddArea(const std::vector<Ring>& rings, double x0, double x1, double y0, double y1) {
  const double cell = 4;
  double area = 0;
  for (double y = y0 + cell / 2; y < y1; y += cell)
    for (double x = x0 + cell / 2; x < x1; x += cell) area += InsideEvenOdd(rings, x, y) * cell * cell;
  return area;
}

// Two ellipses a little apart cross nearly tangentially, where the curves
// run less than a unit apart: both outlines are split there all the same.
TEST_F(Engine, NearlyTangentCurvesAreSplit) {
  Outline oa{Ellipse(0, 0, 1000, 300)}, ob{Ellipse(77, 0, 1000, 300)};
  auto a = MakeObject(oa), b = MakeObject(ob);
  auto fa = Flatten(oa), fb = Flatten(ob);
  double expected[3] = {0, 0, 0};
  const double cell = 4;
  for (double y = -400 + cell / 2; y < 400; y += cell)
    for (double x = -1100 + cell / 2; x < 1200; x += cell) {
      bool inA = InsideEvenOdd(fa, x, y), inB = InsideEvenOdd(fb, x, y);
      expected[0] += (inA && inB) * cell * cell;
      expected[1] += (inA || inB) * cell * cell;
      expected[2] += (inA && !inB) * cell * cell;
    }
  for (int16_t mode : {BOOL_INTERSECTION, BOOL_UNION, BOOL_DIFFERENCE}) {
    SetCount(0);
    ASSERT_EQ(BooleanPaths(a.data(), b.data(), mode, AtomBuffer), 0u);
    double area = EvenOddArea(Flatten(Result()), -1100, 1200, -400, 400);
    EXPECT_NEAR(area, expected[mode], 0.005 * expected[mode] + 500) << "mode " << mode;
  }
}

// Curved edges meeting at junctions: the sides found for one edge carry
// over to the others there only in the order in which they leave the point,
// a curve by its tangent (not its chord), and not between curves that leave
// almost together. Each result's area is checked against the even-odd model
// of the operands.
TEST_F(Engine, CurvedJunctionsKeepTheirSides) {
  // B leaves A's corner (0, 0) along +x, below A's edge to (1000, 400), and
  // sweeps round A to end above it: its chord from the corner runs between
  // A's two edges there, its tangent outside them.
  Contour sweep{{0, 0},
                {Segment{true, {2600, 0}, {1300, 600}, {1300, 1300}}, Segment{false, {}, {}, {-300, 1300}},
                 Segment{false, {}, {}, {0, 0}}}};
  // The same with its first control on the corner: no tangent there.
  Contour sweepFromControl{{0, 0},
                           {Segment{true, {0, 0}, {2600, 0}, {1300, 1300}}, Segment{false, {}, {}, {-300, 1300}},
                            Segment{false, {}, {}, {0, 0}}}};
  Contour corner = Polygon({{0, 0}, {1000, 400}, {0, 1000}});
  struct Case {
    const char* name;
    Outline a, b;
  } cases[] = {
      {"tangent and chord on either side of an edge", {corner}, {sweep}},
      {"control on the junction", {corner}, {sweepFromControl}},
      {"overlapping circles in both operands",
       {Ellipse(0, 0, 500, 500), Ellipse(700, 0, 500, 500)},
       {Ellipse(350, 300, 450, 450), Ellipse(350, -300, 450, 450), Ellipse(1100, 0, 300, 300)}},
      // Circles through one point cross there pairwise: a junction of six
      // curves.
      {"three circles through one point",
       {Ellipse(500, 0, 500, 500), Ellipse(-354, 354, 500, 500)},
       {Ellipse(0, 500, 500, 500)}},
      // Equal circles whose centres lie 5 degrees apart as seen from a point
      // of both cross there and opposite at 5 degrees.
      {"circles crossing at 5 degrees", {Ellipse(0, 1000, 1000, 1000)}, {Ellipse(87, 996, 1000, 1000)}},
      {"circle across a polygon's corners",
       {Polygon({{-600, -600}, {600, -600}, {600, 600}, {-600, 600}})},
       {Ellipse(0, 0, 700, 700), Ellipse(600, 600, 200, 120)}},
  };
  for (const Case& c : cases) {
    auto a = MakeObject(c.a), b = MakeObject(c.b);
    auto fa = Flatten(c.a), fb = Flatten(c.b);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const auto* rings : {&fa, &fb})
      for (const Ring& r : *rings)
        for (const P2& p : r) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    double expected[3] = {0, 0, 0};
    const double cell = 5;
    for (double y = y0 + cell / 2; y < y1; y += cell)
      for (double x = x0 + cell / 2; x < x1; x += cell) {
        bool inA = InsideEvenOdd(fa, x, y), inB = InsideEvenOdd(fb, x, y);
        expected[BOOL_INTERSECTION] += (inA && inB) * cell * cell;
        expected[BOOL_UNION] += (inA || inB) * cell * cell;
        expected[BOOL_DIFFERENCE] += (inA && !inB) * cell * cell;
      }
    for (int16_t mode : {BOOL_INTERSECTION, BOOL_UNION, BOOL_DIFFERENCE}) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      SetCount(0);
      ASSERT_EQ(BooleanPaths(a.data(), b.data(), mode, AtomBuffer), 0u);
      double area = Count() ? std::fabs(SignedArea(Flatten(Result()))) : 0.0;
      EXPECT_NEAR(area, expected[mode], 0.005 * expected[mode] + 500);
    }
  }
}

// Random polygons that cross themselves everywhere: the operation ends, and
// its result is the set operation of the fills. With 200 vertices each the
// union has more outline than one object can hold: it is refused, with
// nothing written.
TEST_F(Engine, LargeSelfCrossingPolygons) {
  for (int n : {60, 200}) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> u(-10000, 10000);
    auto random = [&] {
      std::vector<CoordPoint> p;
      for (int i = 0; i < n; ++i) p.push_back({Coord(u(rng)), Coord(u(rng))});
      return Outline{Polygon(p)};
    };
    Outline oa = random(), ob = random();
    auto a = MakeObject(oa), b = MakeObject(ob);
    SetCount(0);
    uint16_t st = BooleanPaths(a.data(), b.data(), BOOL_UNION, AtomBuffer);
    if (n == 200) {
      EXPECT_EQ(st, 1u);
      EXPECT_EQ(Count(), 0u);
      continue;
    }
    ASSERT_EQ(st, 0u);
    auto fa = Flatten(oa), fb = Flatten(ob), fr = Flatten(Result());
    int wrong = 0, checked = 0;
    for (int y = -9900; y < 10000; y += 397)
      for (int x = -9900; x < 10000; x += 401) {
        if (DistanceToOutline(fa, x, y) < 2 || DistanceToOutline(fb, x, y) < 2 || DistanceToOutline(fr, x, y) < 2)
          continue;
        ++checked;
        wrong += InsideEvenOdd(fr, x, y) != (InsideEvenOdd(fa, x, y) || InsideEvenOdd(fb, x, y));
      }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(wrong, 0);
  }
}

// A stop asked for by the user ends a long operation as a failure with
// nothing written.
TEST_F(Engine, UserStopEndsTheOperation) {
  auto a = MakeObject({Rect(0, 0, 100, 100)}), b = MakeObject({Rect(50, 50, 150, 150)});
  BeginWaitCursor();
  SetUserAbort();
  EXPECT_EQ(BooleanPaths(a.data(), b.data(), BOOL_UNION, AtomBuffer), 1u);
  EndWaitCursor();
  ClearUserAbort();
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(BooleanPaths(a.data(), b.data(), BOOL_UNION, AtomBuffer), 0u);
  EXPECT_GT(Count(), 0u);
}

TEST_F(Engine, BitmapObjects) {
  auto bitmap = MakeBitmapObject(50, 150, 50, 150);
  auto square = MakeObject({Rect(0, 0, 100, 100)});
  Coord box[4];
  ASSERT_EQ(FindBitmapBox(bitmap.data(), box), 1u);
  EXPECT_EQ(box[kBoxXMin], 50);
  EXPECT_EQ(box[kBoxXMax], 150);
  EXPECT_EQ(FindBitmapBox(square.data(), box), 0u);
  // As an operand it is its placement rectangle.
  ASSERT_EQ(BooleanPaths(square.data(), bitmap.data(), BOOL_INTERSECTION, AtomBuffer), 0u);
  EXPECT_NEAR(std::fabs(SignedArea(Flatten(Result()))), 2500, 1e-9);
  // Simplify leaves it alone.
  SetCount(0);
  EXPECT_EQ(SimplifyPath(bitmap.data(), AtomBuffer), 0u);
  EXPECT_EQ(Count(), 0u);
}

TEST_F(Engine, AppendsAfterWhatTheBufferHolds) {
  auto a = MakeObject({Rect(0, 0, 100, 100)});
  ASSERT_EQ(SimplifyPath(a.data(), AtomBuffer), 0u);
  uint16_t first = Count();
  ASSERT_EQ(SimplifyPath(a.data(), AtomBuffer), 0u);
  EXPECT_EQ(Count(), first + first - 1);
  EXPECT_EQ(Object(first), Object(1));
}

TEST_F(Engine, FailuresLeaveTheBufferCountAndTheInputs) {
  auto a = MakeObject({Ellipse(0, 0, 3000, 2000), Rect(-500, -500, 500, 500)});
  auto b = MakeObject({Ellipse(1500, 0, 3000, 2000)});
  auto a0 = a, b0 = b;
  EXPECT_EQ(BooleanPaths(a.data(), nullptr, BOOL_UNION, AtomBuffer), 1u);
  EXPECT_EQ(BooleanPaths(a.data(), b.data(), 3, AtomBuffer), 1u);
  auto text = a;
  SetAtomTypeByte(text.data(), AT_INSTTEXT);
  EXPECT_EQ(BooleanPaths(text.data(), b.data(), BOOL_UNION, AtomBuffer), 1u);
  // Every pool block allocation in turn fails: the run fails and the buffer
  // count stays, until the allocations run out and the run succeeds.
  bool succeeded = false;
  for (unsigned n = 1; n < 400 && !succeeded; ++n) {
    SetCount(7);
    KernelTestFailAllocation(n);
    uint16_t st = BooleanPaths(a.data(), b.data(), BOOL_UNION, AtomBuffer);
    KernelTestFailAllocation(0);
    if (st == 0) {
      succeeded = true;
      EXPECT_GT(Count(), 7u);
    } else {
      ASSERT_EQ(Count(), 7u) << n;
    }
  }
  EXPECT_TRUE(succeeded);
  // A buffer too full for the result.
  for (uint16_t before : {uint16_t(16250), uint16_t(16300)}) {
    SetCount(before);
    EXPECT_EQ(BooleanPaths(a.data(), b.data(), BOOL_UNION, AtomBuffer), 1u);
    EXPECT_EQ(Count(), before);
  }
  EXPECT_EQ(a, a0);
  EXPECT_EQ(b, b0);
}

// ---- Polygon clips

TEST_F(Engine, PolygonClipJoinsContoursBackToTheFirstPoint) {
  auto two = MakeObject({Rect(0, 0, 100, 100), Rect(200, 0, 300, 100)});
  const uint16_t* sub = two.data() + kInstHeaderWords;
  CoordPoint pts[kClipMaxPoints] = {{-50, 25}, {350, 25}, {350, 75}, {-50, 75}};
  int16_t n = 4;
  ASSERT_EQ(ClipPolygonToPath(sub, 1.0, pts, &n), 0u);
  // Two rectangles of five points each (closed), then the first point again.
  ASSERT_EQ(n, 11);
  EXPECT_TRUE(pts[10] == pts[0]);
  EXPECT_TRUE(pts[4] == pts[0]);
  std::vector<Ring> rings{Ring()};
  for (int i = 0; i < n; ++i) rings[0].push_back(P2{double(pts[i].x), double(pts[i].y)});
  EXPECT_NEAR(std::fabs(SignedArea(rings)), 2 * 100 * 50, 1e-9);
  EXPECT_TRUE(InsideEvenOdd(rings, 50, 50));
  EXPECT_FALSE(InsideEvenOdd(rings, 150, 50));
  EXPECT_TRUE(InsideEvenOdd(rings, 250, 50));
  // The subpath's points are scaled first.
  CoordPoint half[kClipMaxPoints] = {{-50, 25}, {350, 25}, {350, 75}, {-50, 75}};
  n = 4;
  ASSERT_EQ(ClipPolygonToPath(sub, 2.0, half, &n), 0u);
  EXPECT_EQ(n, 5);
}

TEST_F(Engine, PolygonClipBeyondTheLimitFailsAndKeepsTheCallersPoints) {
  auto big = MakeObject({Rect(-20000, -20000, 20000, 20000)});
  const uint16_t* sub = big.data() + kInstHeaderWords;
  static CoordPoint pts[kClipMaxPoints];
  for (int points : {kClipMaxPoints - 1, kClipMaxPoints}) {
    for (int i = 0; i < points; ++i)
      pts[i] = {RoundToShort(15000 * std::cos(2 * M_PI * i / points)), RoundToShort(15000 * std::sin(2 * M_PI * i / points))};
    int16_t n = int16_t(points);
    std::vector<CoordPoint> before(pts, pts + points);
    uint16_t st = ClipPolygonToPath(sub, 1.0, pts, &n);
    if (points == kClipMaxPoints - 1) {
      // Closing back to the start makes 8000 points: just within.
      EXPECT_EQ(st, 0u);
      EXPECT_EQ(n, kClipMaxPoints);
    } else {
      EXPECT_EQ(st, 1u);
      EXPECT_EQ(n, points);
      EXPECT_TRUE(std::equal(before.begin(), before.end(), pts));
    }
  }
}

TEST_F(Engine, EllipseClip) {
  auto big = MakeObject({Rect(-1000, -1000, 1000, 1000)});
  const uint16_t* sub = big.data() + kInstHeaderWords;
  CoordPoint pts[kClipMaxPoints] = {{-600, -300}, {600, 300}};
  int16_t n = 0;
  ASSERT_EQ(ClipEllipseToPath(sub, 1.0, pts, &n), 0u);
  std::vector<Ring> rings{Ring()};
  for (int i = 0; i < n; ++i) rings[0].push_back(P2{double(pts[i].x), double(pts[i].y)});
  EXPECT_NEAR(std::fabs(SignedArea(rings)), M_PI * 600 * 300, M_PI * 600 * 300 * 0.003);
  // Clipped by a smaller square, the ellipse loses its ends.
  auto small = MakeObject({Rect(-400, -1000, 400, 1000)});
  CoordPoint cut[kClipMaxPoints] = {{-600, -300}, {600, 300}};
  n = 0;
  ASSERT_EQ(ClipEllipseToPath(small.data() + kInstHeaderWords, 1.0, cut, &n), 0u);
  for (int i = 0; i < n; ++i) EXPECT_LE(std::abs(cut[i].x), 400);
}
