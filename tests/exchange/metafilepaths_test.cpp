// The shape converters: the atoms each shape writes, the merge of several
// shapes into one object, the curve fitting of long polygons, the arc walk
// and its degenerate boxes, the point limit, and the geometry of the arcs.
#include "exchange/metafilepaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "exchange/drawstate.h"
#include "exchange/importsink.h"
#include "model/currentattributes.h"
#include "model/geometry.h"

namespace {

// The point atoms of an object in a short text form: "M x,y" (closed
// start), "S x,y" (open start), "L x,y", "C x,y" (a curve's end).
std::vector<std::string> PointAtoms(const uint16_t* object, bool flags = true) {
  std::vector<std::string> out;
  const uint16_t* subpath = object + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end; a += AtomLength(a)) {
    const char* name = nullptr;
    switch (AtomTypeByte(a)) {
      case AT_MOVE_TO: name = "M"; break;
      case AT_START_POINT: name = "S"; break;
      case AT_LINE_TO: name = "L"; break;
      case AT_CURVE_TO: name = "C"; break;
      default: continue;
    }
    if (flags) {
      EXPECT_EQ(AtomByte(a, 0), kImportPointFlags) << name;
    }
    out.push_back(std::string(name) + " " + std::to_string(AtomShort(a, kPointX)) + "," +
                  std::to_string(AtomShort(a, kPointY)));
  }
  return out;
}

std::string Kinds(const std::vector<std::string>& atoms) {
  std::string s;
  for (const std::string& a : atoms) s += a[0];
  return s;
}

// The kind byte of the object's fill atom.
int FillKindOf(const uint16_t* object) {
  const uint16_t* subpath = object + kInstHeaderWords;
  const uint16_t* end = subpath + AtomLength(subpath);
  for (const uint16_t* a = subpath + kSubpathHeaderWords; a < end; a += AtomLength(a))
    if (AtomTypeByte(a) == AT_FILL) return AtomByte(a, 0);
  return -1;
}

class MetafilePaths : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    savedAttributes_ = CurrentAttributes;
    savedTolerance_ = PickTolerance;
    savedRemove_ = FramePreferences.removeExcessPoints;
    PickTolerance = 3;
    FramePreferences.removeExcessPoints = 0;
    CurrentAttributes.fillKind = FK_COLOR;
    CurrentAttributes.lineKind = FK_COLOR;
    MessageBoxJournalClear();
    SaveDrawingState();
  }
  void TearDown() override {
    RestoreDrawingState();
    EXPECT_EQ(OpenImportObject.buffer, nullptr);
    CurrentAttributes = savedAttributes_;
    PickTolerance = savedTolerance_;
    FramePreferences.removeExcessPoints = savedRemove_;
    EngineTest::TearDown();
  }

  static uint16_t* OnlyObject() {
    std::vector<uint16_t*> live = Live(1);
    EXPECT_EQ(live.size(), 1u);
    return live.empty() ? nullptr : live.back();
  }

  AttributeState savedAttributes_{};
  int16_t savedTolerance_ = 0;
  int16_t savedRemove_ = 0;
};

// Polygons close unless their last point is their first; polylines stay
// open and unfilled, and the fill is back as it was after them.
TEST_F(MetafilePaths, PolygonsAndPolylines) {
  const struct {
    const char* name;
    uint16_t shape;
    std::vector<CoordPoint> points;
    std::vector<std::string> atoms;
    int fill;
  } cases[] = {
      {"open polygon", kShapePolygon, {{0, 0}, {100, 0}, {100, 50}}, {"M 0,0", "L 100,0", "L 100,50", "L 0,0"}, FK_COLOR},
      {"closed polygon", kShapePolygon, {{0, 0}, {100, 0}, {0, 0}}, {"M 0,0", "L 100,0", "L 0,0"}, FK_COLOR},
      {"last point off in y only", kShapePolygon, {{0, 0}, {100, 0}, {0, 7}}, {"M 0,0", "L 100,0", "L 0,7", "L 0,0"},
       FK_COLOR},
      {"polyline", kShapePolyline, {{0, 0}, {100, 0}, {100, 50}}, {"S 0,0", "L 100,0", "L 100,50"}, FK_NONE},
      {"one point", kShapePolyline, {{5, 5}}, {"S 5,5"}, FK_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(PolyToPath(c.shape, int32_t(c.points.size()), c.points.data()), 0);
    const uint16_t* object = Live(1).back();
    EXPECT_EQ(PointAtoms(object), c.atoms);
    EXPECT_EQ(FillKindOf(object), c.fill);
    EXPECT_EQ(AtomShort(object, kInstGroupId), ImportGroupId);
    EXPECT_EQ(CurrentAttributes.fillKind, FK_COLOR);
    EXPECT_EQ(ImportCurrentPoint.x, c.points.back().x);
    EXPECT_EQ(ImportCurrentPoint.y, c.points.back().y);
    EXPECT_EQ(ContourStartPoint.x, c.points[0].x);
  }
  EXPECT_EQ(PolyToPath(kShapePolygon, 0, nullptr), 0);
  EXPECT_EQ(Live(1).size(), 5u) << "no points, no object";
}

// The curve fitter takes over above 16 points when the preference is on
// and no merge is active; otherwise every point becomes a line-to.
TEST_F(MetafilePaths, CurveFittingAboveSixteenPoints) {
  auto circle = [](int n) {
    std::vector<CoordPoint> p;
    for (int i = 0; i < n; ++i) {
      double a = 2 * M_PI * i / n;
      p.push_back({Coord(std::lround(3000 * std::cos(a))), Coord(std::lround(3000 * std::sin(a)))});
    }
    return p;
  };
  const struct {
    const char* name;
    int points;
    int16_t preference;
    uint16_t merge;
    bool fitted;
  } cases[] = {
      {"16 points", 16, 1, 0, false},
      {"17 points", 17, 1, 0, true},
      {"17 points, preference off", 17, 0, 0, false},
      {"17 points in a merge", 17, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FramePreferences.removeExcessPoints = c.preference;
    ImportMergeFlag = ImportBeginPending = ImportNewContour = c.merge;
    std::vector<CoordPoint> p = circle(c.points);
    size_t before = Live(1).size();
    ASSERT_EQ(PolyToPath(kShapePolygon, c.points, p.data()), 0);
    if (c.merge) {
      ASSERT_EQ(EndImportObject(), 0);
      ImportMergeFlag = 0;
    }
    ASSERT_EQ(Live(1).size(), before + 1);
    const uint16_t* object = Live(1).back();
    std::string kinds = Kinds(PointAtoms(object, !c.fitted));  // the fitter sets its own flags
    EXPECT_EQ(AtomShort(object, kInstGroupId), ImportGroupId);
    if (c.fitted) {
      EXPECT_NE(kinds.find('C'), std::string::npos) << kinds;
      EXPECT_LT(kinds.size(), size_t(c.points)) << kinds;
    } else {
      EXPECT_EQ(kinds, "M" + std::string(size_t(c.points), 'L')) << kinds;
    }
  }
  // All of them one import: one Undo takes them all.
  RestoreDrawingState();
  ModifyRequest rq{};
  ASSERT_LT(Modify(MK_UNDO, &rq), 0x4000u);
  EXPECT_TRUE(Live(1).empty());
  SaveDrawingState();
}

// In a merge the first shape opens the object, a shape starts its own
// contour only after ImportNewContour, and nothing is closed until the
// caller ends the object.
TEST_F(MetafilePaths, MergedShapesShareOneObject) {
  ImportMergeFlag = ImportBeginPending = ImportNewContour = 1;
  const CoordPoint a[] = {{0, 0}, {100, 0}, {100, 100}};
  const CoordPoint b[] = {{500, 0}, {600, 0}, {600, 100}};
  const CoordPoint line[] = {{600, 100}, {650, 150}};
  ASSERT_EQ(PolyToPath(kShapePolygon, 3, a), 0);
  EXPECT_EQ(ImportBeginPending, 0);
  EXPECT_TRUE(Live(1).empty()) << "still open";
  ImportNewContour = 1;
  ASSERT_EQ(PolyToPath(kShapePolygon, 3, b), 0);
  EXPECT_EQ(ContourStartPoint.x, 500);
  ASSERT_EQ(ShapeToPath(kShapeLine, 2, line), 0) << "continues the contour";
  ASSERT_EQ(EndImportObject(), 0);
  ImportMergeFlag = 0;
  const uint16_t* object = OnlyObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(PointAtoms(object), (std::vector<std::string>{"M 0,0", "L 100,0", "L 100,100", "L 0,0", "M 500,0",
                                                          "L 600,0", "L 600,100", "L 500,0", "L 650,150"}));
  EXPECT_EQ(ImportCurrentPoint.x, 650);
}

// Beziers of whole curves only, the ellipse's four quarters, the rectangle's
// four sides and the rounded rectangle's curves and sides.
TEST_F(MetafilePaths, LinesBeziersEllipsesAndRectangles) {
  SetRectangleCornerRadius(100);
  const struct {
    const char* name;
    uint16_t shape;
    std::vector<CoordPoint> points;
    std::string kinds;
    CoordPoint current;
    int fill;
  } cases[] = {
      {"line", kShapeLine, {{0, 0}, {300, 400}}, "SL", {300, 400}, FK_NONE},
      {"Bezier of 4", kShapeBezier, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, "SC", {100, 0}, FK_NONE},
      {"Bezier of 7", kShapeBezier, {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {100, -50}, {200, -50}, {200, 0}}, "SCC",
       {200, 0}, FK_NONE},
      {"Bezier of 6 keeps its whole curve", kShapeBezier,
       {{0, 0}, {0, 100}, {100, 100}, {100, 0}, {100, -50}, {200, -50}}, "SC", {100, 0}, FK_NONE},
      {"ellipse", kShapeEllipse, {{0, 0}, {1000, 600}}, "MCCCC", {500, 0}, FK_COLOR},
      {"rectangle", kShapeRectangle, {{10, 20}, {300, 400}}, "MLLLL", {10, 20}, FK_COLOR},
      {"rounded rectangle", kShapeRoundRect, {{0, 0}, {1000, 600}}, "MCLCLCLCL", {100, 0}, FK_COLOR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ShapeToPath(c.shape, int32_t(c.points.size()), c.points.data()), 0);
    const uint16_t* object = Live(1).back();
    std::vector<std::string> atoms = PointAtoms(object);
    EXPECT_EQ(Kinds(atoms), c.kinds);
    EXPECT_EQ(ImportCurrentPoint.x, c.current.x);
    EXPECT_EQ(ImportCurrentPoint.y, c.current.y);
    EXPECT_EQ(FillKindOf(object), c.fill);
    if (c.shape == kShapeRectangle) {
      EXPECT_EQ(atoms, (std::vector<std::string>{"M 10,20", "L 300,20", "L 300,400", "L 10,400", "L 10,20"}));
    }
  }
  EXPECT_EQ(CurrentAttributes.fillKind, FK_COLOR);
}

// The arc walk: counter-clockwise from the start to the end, the whole
// ellipse when both lie on one ray, one curve for a short arc inside a
// quarter; pies and chords close through the centre or straight.
TEST_F(MetafilePaths, ArcsPiesAndChords) {
  // The box 0..2000 x 0..1000; its centre (1000, 500).
  const CoordPoint box0{0, 0}, box1{2000, 1000};
  const struct {
    const char* name;
    uint16_t shape;
    CoordPoint start, end;
    std::string kinds;
    CoordPoint first;  // the start point on the ellipse
    CoordPoint current;
  } cases[] = {
      {"whole ellipse", kShapeArc, {3000, 1500}, {3000, 1500}, "SCCCCC", {1707, 854}, {1707, 854}},
      {"short arc in one quarter", kShapeArc, {3000, 600}, {3000, 900}, "SC", {1995, 550}, {1928, 686}},
      // A start at the end of a quarter keeps that quarter's empty rest as
      // its first curve.
      {"half: right to left", kShapeArc, {5000, 500}, {-5000, 500}, "SCCC", {2000, 500}, {0, 500}},
      {"pie", kShapePie, {3000, 600}, {1000, 5000}, "MCCLL", {1995, 550}, {1995, 550}},
      {"chord", kShapeChord, {3000, 600}, {1000, 5000}, "MCCL", {1995, 550}, {1995, 550}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CoordPoint p[4] = {box0, box1, c.start, c.end};
    ASSERT_EQ(ShapeToPath(c.shape, 4, p), 0);
    const uint16_t* object = Live(1).back();
    std::vector<std::string> atoms = PointAtoms(object);
    EXPECT_EQ(Kinds(atoms), c.kinds);
    ASSERT_FALSE(atoms.empty());
    EXPECT_EQ(atoms[0].substr(2), std::to_string(c.first.x) + "," + std::to_string(c.first.y));
    EXPECT_NEAR(ImportCurrentPoint.x, c.current.x, 2);
    EXPECT_NEAR(ImportCurrentPoint.y, c.current.y, 2);
    if (c.shape == kShapePie) {
      EXPECT_EQ(atoms[3], "L 1000,500") << "through the centre";
    }
    if (c.shape != kShapeArc) {
      EXPECT_EQ(atoms.back(), "L" + atoms[0].substr(1));
    }
    EXPECT_EQ(FillKindOf(object), c.shape == kShapeArc ? FK_NONE : FK_COLOR);
  }
}

// A box without width or height, or a radial point at the centre, has no
// start on the ellipse: the shape draws nothing, opens nothing, and leaves
// the fill and the current point as they were, in a merge too.
TEST_F(MetafilePaths, DegenerateArcsDrawNothing) {
  const CoordPoint flat[4] = {{0, 0}, {2000, 0}, {3000, 0}, {-3000, 0}};
  const CoordPoint thin[4] = {{500, 0}, {500, 1000}, {500, 3000}, {500, -3000}};
  const CoordPoint centred[4] = {{0, 0}, {2000, 1000}, {1000, 500}, {3000, 500}};
  const CoordPoint centredEnd[4] = {{0, 0}, {2000, 1000}, {3000, 500}, {1000, 500}};
  ImportCurrentPoint = {7, 7};
  for (const CoordPoint* p : {flat, thin, centred, centredEnd})
    for (uint16_t shape : {kShapeArc, kShapePie, kShapeChord}) {
      SCOPED_TRACE(testing::Message() << "shape " << shape << " at " << p[2].x);
      EXPECT_EQ(ShapeToPath(shape, 4, p), 0);
      EXPECT_EQ(OpenImportObject.buffer, nullptr);
      EXPECT_EQ(CurrentAttributes.fillKind, FK_COLOR);
    }
  EXPECT_TRUE(Live(1).empty());
  EXPECT_EQ(ImportCurrentPoint.x, 7);

  ImportMergeFlag = ImportBeginPending = ImportNewContour = 1;
  const CoordPoint tri[3] = {{0, 0}, {100, 0}, {100, 100}};
  ASSERT_EQ(PolyToPath(kShapePolygon, 3, tri), 0);
  ImportNewContour = 1;
  EXPECT_EQ(ShapeToPath(kShapePie, 4, centred), 0);
  EXPECT_EQ(ImportNewContour, 1) << "no contour was started";
  ASSERT_EQ(EndImportObject(), 0);
  ImportMergeFlag = 0;
  ASSERT_EQ(Live(1).size(), 1u);
  EXPECT_EQ(Kinds(PointAtoms(Live(1)[0])), "MLLL");
}

// An object stops below 11136 words: the refused atom shows message 4040
// once, the atoms before it stay, and a polygon still gets its closing
// side. In a merge the shape answers 16 and the object stays open.
TEST_F(MetafilePaths, ThePointLimitStopsTheShape) {
  std::vector<CoordPoint> many;
  for (int i = 0; i < 3000; ++i) many.push_back({Coord(i % 2000), Coord(i / 2000 * 100 + (i & 1))});
  EXPECT_EQ(PolyToPath(kShapePolygon, int32_t(many.size()), many.data()), 0) << "the close's status";
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Import");
  EXPECT_NE(MessageBoxJournal()[0].text.find("maximum"), std::string::npos);
  EXPECT_NE(MessageBoxJournal()[0].text.find("9107"), std::string::npos);
  const uint16_t* object = OnlyObject();
  ASSERT_NE(object, nullptr);
  EXPECT_LT(AtomLength(object), kImportObjectLimit + 4);
  EXPECT_GE(AtomLength(object) + 8, kImportObjectLimit);
  std::vector<std::string> atoms = PointAtoms(object);
  EXPECT_EQ(atoms.back(), "L 0,0") << "closing side";
  EXPECT_LT(atoms.size(), many.size());

  MessageBoxJournalClear();
  ImportMergeFlag = ImportBeginPending = ImportNewContour = 1;
  uint16_t status = 0;
  int shapes = 0;
  const CoordPoint corners[2] = {{0, 0}, {100, 100}};
  while (status == 0 && shapes < 2000) {
    status = ShapeToPath(kShapeRectangle, 2, corners);
    ++shapes;
  }
  EXPECT_EQ(status, kShapePointLimit);
  EXPECT_NE(OpenImportObject.buffer, nullptr) << "left open";
  EXPECT_EQ(MessageBoxJournal().size(), 1u);
  ASSERT_EQ(EndImportObject(), 0);
  ImportMergeFlag = 0;
  EXPECT_EQ(Live(1).size(), 2u);
  EXPECT_LT(AtomLength(Live(1).back()), kImportObjectLimit);
}

// ---- Geometry -------------------------------------------------------------------------

TEST(MetafileGeometry, SolveQuadratic) {
  const struct {
    double a, b, c;
    int roots;
    double r1, r2;
  } cases[] = {
      {1, -3, 2, 2, 2, 1},      // (x - 1)(x - 2)
      {1, -2, 1, 1, 1, 1},      // a double root
      {1, 0, 1, -1, 0, 0},      // complex
      {0, 2, -4, 1, 2, 0},      // linear
      {0, 0, 5, 0, 0, 0},       // no equation
      {1e-11, 2, -4, 1, 2, 0},  // a vanishing square term counts as none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
    double r1 = 99, r2 = 99;
    EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, &r1, &r2), c.roots);
    if (c.roots >= 1) {
      EXPECT_DOUBLE_EQ(r1, c.r1);
    }
    if (c.roots == 2) {
      EXPECT_DOUBLE_EQ(r2, c.r2);
    }
  }
}

TEST(MetafileGeometry, IntersectLineEllipse) {
  const PointD b0{0, 0}, b1{200, 100};
  const struct {
    const char* name;
    PointD p, q;
    int count;
    PointD out1, out2;
  } cases[] = {
      {"horizontal through the centre", {100, 50}, {300, 50}, 2, {200, 50}, {0, 50}},
      {"vertical through the centre", {100, 50}, {100, 500}, 2, {100, 100}, {100, 0}},
      {"tangent at the top", {0, 100}, {50, 100}, 1, {100, 100}, {100, 100}},
      {"missing", {0, 300}, {50, 300}, 0, {100, 300}, {100, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PointD o1{-1, -1}, o2{-1, -1};
    EXPECT_EQ(IntersectLineEllipse(c.p, c.q, b0, b1, &o1, &o2), c.count);
    if (c.count == 0) continue;
    EXPECT_NEAR(o1.x, c.out1.x, 1e-9);
    EXPECT_NEAR(o1.y, c.out1.y, 1e-9);
    EXPECT_NEAR(o2.x, c.out2.x, 1e-9);
    EXPECT_NEAR(o2.y, c.out2.y, 1e-9);
  }
  // No line, or no box: nothing written.
  PointD o1{-1, -1}, o2{-1, -1};
  EXPECT_EQ(IntersectLineEllipse({5, 5}, {5, 5}, b0, b1, &o1, &o2), 0);
  EXPECT_EQ(IntersectLineEllipse({0, 0}, {5, 5}, b0, {200, 0}, &o1, &o2), 0);
  EXPECT_EQ(o1.x, -1);
  EXPECT_EQ(o2.y, -1);
}

TEST(MetafileGeometry, PickNearerPointAndTheLine) {
  EXPECT_EQ(PickNearerPoint({0, 0}, {1, 0}, {5, 0}).x, 1);
  EXPECT_EQ(PickNearerPoint({0, 0}, {5, 0}, {1, 0}).x, 1);
  EXPECT_EQ(PickNearerPoint({0, 0}, {3, 0}, {0, 3}).y, 3) << "a tie gives the second";
  LineD l = LineCoefficients({0, 1}, {2, 3});
  EXPECT_DOUBLE_EQ(l.a * 0 + l.b * 1, l.r);
  EXPECT_DOUBLE_EQ(l.a * 2 + l.b * 3, l.r);
  EXPECT_TRUE(PairAxisAligned({0, 0}, {0, 5}, kGeometryEpsilon));
  EXPECT_FALSE(PairAxisAligned({0, 0}, {1, 5}, kGeometryEpsilon));
}

}  // namespace
