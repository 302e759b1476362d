// The side faces of an extrusion: the turn measure, the faces of straight
// and curved outlines with and without hidden sides, the silhouette cuts of
// an unshaded circle, the pieces of a shaded one, the face limit and the
// point limit of the cuts.
#include "effects/extrudefaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/atombuffer.h"
#include "effects/extrudeengine.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "shapes.h"

using namespace shapes;

namespace {

struct Turn {
  int32_t x1, y1, x2, y2;
  uint16_t expected;
};

TEST(TurnAngle, EighthsOfATurnAndWideDifferences) {
  const Turn cases[] = {
      {0, 0, 0, 0, 0},          {0, 0, 1, 0, 0},        {0, 0, 1, 1, 8192},        {0, 0, 0, 1, 16384},
      {0, 0, -1, 1, 24576},     {0, 0, -1, 0, 32768},   {0, 0, -1, -1, 40960},     {0, 0, 0, -1, 49152},
      {0, 0, 1, -1, 57344},     {0, 0, 2, 1, 4096},     {0, 0, 1, 2, 12288},
      // Far points: the difference of 64000 must not wrap to a negative word.
      {-32000, 0, 32000, 0, 0}, {32000, -32000, -32000, 32000, 24576},
  };
  for (const Turn& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
    EXPECT_EQ(TurnAngle(c.x1, c.y1, c.x2, c.y2), c.expected);
    EXPECT_EQ(TurnAngleFixed(FixedPoint{c.x1 * 2, c.y1 * 2}, FixedPoint{c.x2 * 2, c.y2 * 2}), c.expected);
  }
}

// A work block with a request and its angle in turn units, and an object
// copy with room for the cuts.
class Faces : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = std::make_unique<ExtrudeWork>();
    *work_ = ExtrudeWork{};
    MessageBoxJournalClear();
  }
  void Parallel(double degrees, bool shaded = false, bool removeHidden = false) {
    work_->request.projection = kExtrudeParallel;
    work_->request.angle = degrees;
    work_->request.shaded = shaded;
    work_->request.removeHidden = removeHidden;
    work_->extrusionAngle = uint16_t(int32_t(degrees * 182.04444444444445));
  }
  void Perspective(Coord vx, Coord vy, bool removeHidden = false) {
    work_->request.projection = kExtrudePerspective;
    work_->request.vanishX = vx;
    work_->request.vanishY = vy;
    work_->request.removeHidden = removeHidden;
  }
  // Cuts the curves of the outline and builds its faces; the cut copy stays.
  int Build(const Outline& outline) {
    std::vector<uint16_t> w = MakeObject(outline);
    object_.assign(16384, 0);
    std::copy(w.begin(), w.end(), object_.begin());
    BuildSideCurves(*work_, object_.data());
    BuildFaces(*work_, object_.data(), 4);
    return work_->faceCount;
  }
  const ExtrudeFace& Face(int i) const { return work_->faces[i]; }
  int CurveCount() const {
    int n = 0;
    const uint16_t* sub = object_.data() + kInstHeaderWords;
    for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) n += AtomTypeByte(a) == AT_CURVE_TO;
    return n;
  }
  std::unique_ptr<ExtrudeWork> work_;
  std::vector<uint16_t> object_;
};

void ExpectEdge(const ExtrudeEdge& e, CoordPoint from, CoordPoint to) {
  EXPECT_EQ(e.start.x, from.x);
  EXPECT_EQ(e.start.y, from.y);
  EXPECT_EQ(e.end.x, to.x);
  EXPECT_EQ(e.end.y, to.y);
}

bool Near(CoordPoint p, double x, double y, double tolerance) { return std::hypot(p.x - x, p.y - y) <= tolerance; }

// The square runs counter-clockwise: bottom, right, top, left. Extruded up
// and to the right, only the right and top sides face the viewer, in the
// parallel projection and toward a vanishing point up and to the right.
TEST_F(Faces, SquareGivesAStraightFacePerSide) {
  const Outline square = {Rect(0, 0, 1000, 1000)};
  const CoordPoint corners[] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
  struct Case {
    bool parallel;
    bool removeHidden;
    std::vector<int> sides;  // the sides that get a face, in order
  };
  const Case cases[] = {{true, false, {0, 1, 2, 3}}, {true, true, {1, 2}}, {false, false, {0, 1, 2, 3}},
                        {false, true, {1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.parallel ? "parallel" : "perspective") << " remove " << c.removeHidden);
    SetUp();
    if (c.parallel) Parallel(45, false, c.removeHidden);
    else Perspective(5000, 5000, c.removeHidden);
    ASSERT_EQ(Build(square), int(c.sides.size()));
    for (size_t i = 0; i < c.sides.size(); ++i) {
      EXPECT_EQ(Face(int(i)).kind, kStraightFace);
      EXPECT_EQ(Face(int(i)).edges[0].kind, 1);
      ExpectEdge(Face(int(i)).edges[0], corners[c.sides[i]], corners[c.sides[i] + 1]);
    }
  }
}

// Extruded at 45 degrees, a circle's outline runs parallel to the extrusion
// where its tangent is at 45 degrees: at 135 and 315 degrees round it. The
// side is cut there into two curved faces, the front and the back half,
// and the band of each runs on across the figure's closing point.
TEST_F(Faces, UnshadedCircleIsCutAtItsSilhouette) {
  Parallel(45);
  ASSERT_EQ(Build({shapes::Ellipse(0, 0, 1000, 1000)}), 2);
  EXPECT_EQ(CurveCount(), 6);
  const double r = 1000 / std::sqrt(2.0);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ExtrudeFace& f = Face(i);
    EXPECT_EQ(f.kind, kCurvedFace);
    ASSERT_EQ(f.edgeCount, 3);
    for (int e = 1; e < 3; ++e) {
      EXPECT_EQ(f.edges[e].start.x, f.edges[e - 1].end.x);
      EXPECT_EQ(f.edges[e].start.y, f.edges[e - 1].end.y);
    }
  }
  EXPECT_TRUE(Near(Face(0).edges[0].start, -r, r, 20));
  EXPECT_TRUE(Near(Face(0).edges[2].end, r, -r, 20));
  EXPECT_TRUE(Near(Face(1).edges[0].start, r, -r, 20));
  EXPECT_TRUE(Near(Face(1).edges[2].end, -r, r, 20));
}

// Shaded, every curve is cut into the pieces of its flattening, each a face
// of its own: a curve whose box side passes 6400 gives 128 faces.
TEST_F(Faces, ShadedCurvesAreCutIntoPieces) {
  struct Case {
    int radius;
    int facesPerQuarter;
  };
  const Case cases[] = {{7000, 128}, {3000, 32}, {1000, 16}, {300, 8}, {60, 4}, {20, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    SetUp();
    Parallel(45, true);
    ASSERT_EQ(Build({shapes::Ellipse(0, 0, c.radius, c.radius)}), 4 * c.facesPerQuarter);
    for (int i = 0; i < work_->faceCount; ++i) {
      ASSERT_EQ(Face(i).kind, kCurvedFace);
      ASSERT_EQ(Face(i).edgeCount, 1);
      if (i > 0) {
        ASSERT_EQ(Face(i).edges[0].start.x, Face(i - 1).edges[0].end.x);
      }
    }
  }
}

// An open figure of two quarter arcs whose directions stay between 90 and
// 180 degrees never runs along a 45-degree extrusion: nothing is cut and
// each curve is a face, the held-back first one starting at the figure's
// start.
TEST_F(Faces, CurvesWithNoCutGetAFaceEach) {
  Parallel(45);
  Contour arcs{{1000, 0},
               {Segment{true, {1000, 552}, {552, 1000}, {0, 1000}}, Segment{true, {-552, 1000}, {-1000, 1448}, {-1000, 2000}}},
               AT_START_POINT};
  ASSERT_EQ(Build({arcs}), 2);
  EXPECT_EQ(CurveCount(), 2);
  EXPECT_EQ(Face(0).edgeCount, 1);
  ExpectEdge(Face(0).edges[0], {0, 1000}, {-1000, 2000});
  EXPECT_EQ(Face(1).edgeCount, 1);
  ExpectEdge(Face(1).edges[0], {1000, 0}, {0, 1000});
  // After a cut anywhere in the object no figure is marked that way: its
  // curves run on into faces of up to five (the circle's two, the line's
  // one, then 5 + 5 + 2 bumps, the last closed at the subpath's end).
  SetUp();
  Parallel(45);
  std::vector<Segment> bumps;
  for (int i = 1; i <= 12; ++i)
    bumps.push_back(Segment{true, {Coord(3000 + 100 * i - 70), -5}, {Coord(3000 + 100 * i - 30), -5}, {Coord(3000 + 100 * i), 0}});
  bumps.push_back(Segment{false, {}, {}, {4300, 500}});
  ASSERT_EQ(Build({shapes::Ellipse(0, 0, 1000, 1000), Contour{{3000, 0}, bumps, AT_START_POINT}}), 6);
  EXPECT_EQ(Face(2).kind, kStraightFace);
  EXPECT_EQ(Face(3).edgeCount, 5);
  EXPECT_EQ(Face(4).edgeCount, 5);
  EXPECT_EQ(Face(5).edgeCount, 2);
  ExpectEdge(Face(3).edges[0], {3000, 0}, {3100, 0});
}

// At the 550th face the list is full: the rest of the outline gets none and
// nothing is written past the list.
TEST_F(Faces, TheFaceListHoldsFiveHundredAndFifty) {
  Parallel(45);
  std::vector<CoordPoint> points;
  for (int i = 0; i < 600; ++i) points.push_back(CoordPoint{Coord(10 * i), Coord((i & 1) * 40)});
  Contour zigzag = Polygon(points);
  zigzag.startType = AT_START_POINT;
  work_->sortIndex[0] = 0xBEEF;
  ASSERT_EQ(Build({zigzag}), kMaxExtrudeFaces);
  EXPECT_EQ(work_->sortIndex[0], 0xBEEF);
  ExpectEdge(Face(kMaxExtrudeFaces - 1).edges[0], points[549], points[550]);
}

// A cut that would take the path past the largest object tells the user
// once and leaves the outline as far as it was cut; the faces are built.
TEST_F(Faces, CutsStopAtTheLargestPath) {
  Parallel(45, true);
  Contour c = shapes::Ellipse(0, 0, 7000, 7000);
  // Line-tos until the object is a few curve atoms short of the limit.
  std::vector<uint16_t> probe = MakeObject({c});
  int room = (kMaxAtomWords - int(probe.size())) / kPointWords - 1;
  Contour lines{{20000, 0}, {}, AT_START_POINT};
  for (int i = 0; i < room; ++i) lines.segments.push_back(Segment{false, {}, {}, {Coord(20000 + i % 2), Coord(i % 3)}});
  int faces = Build({c, lines});
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "This action would exceed the maximum\nnumber of points for a path.");
  EXPECT_LE(AtomLength(object_.data()), kMaxAtomWords);
  EXPECT_EQ(faces, kMaxExtrudeFaces);
}

// Face colours: the first solid fill and the last line style are captured.
TEST_F(Faces, FillAndLineColoursAreCaptured) {
  Parallel(45);
  std::vector<uint16_t> w = MakeObject({Rect(0, 0, 100, 100)});
  object_.assign(16384, 0);
  std::copy(w.begin(), w.end(), object_.begin());
  // Add a solid fill after the line style.
  uint16_t* sub = object_.data() + kInstHeaderWords;
  SetAtomFlagByte(sub + kSubpathHeaderWords, FK_COLOR);
  uint16_t fill[kSolidFillWords] = {};
  SetAtomHeader(fill, FK_COLOR, AT_FILL, kSolidFillWords);
  SetAtomByte(fill, kColorValueByte, 0x42);
  uint16_t done = 0;
  ASSERT_GT(InsertAtom(object_.data(), sub + kSubpathHeaderWords + kLineStyleWords, fill, &done), 0);
  BuildFaces(*work_, object_.data(), 4);
  EXPECT_EQ(work_->faceCount, 4);
  EXPECT_EQ(work_->fillCaptured, 1);
  EXPECT_EQ(work_->fill.kind, FK_COLOR);
  EXPECT_EQ(work_->fill.value[0], 0x42);
  EXPECT_EQ(work_->line.width, 16);
}

}  // namespace
