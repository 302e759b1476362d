// The shape builder: the exact object of each shape kind as it lands in the
// current layer, the rounding of polygon corners, and one undo step per shape.
#include "model/documentrecord.h"
#include "model/shapebuild.h"

#include <cmath>
#include <functional>

#include "base/settings.h"
#include "enginefixture.h"
#include "model/bounds.h"
#include "model/currentattributes.h"

namespace {

struct Pt {
  Coord x, y;
};

uint32_t P(Coord x, Coord y) { return PackPoint(x, y); }

class ShapeBuildTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InitAttributeDefaults();
    CurrentAttributes.lineKind = FK_COLOR;
    CurrentAttributes.fillKind = FK_COLOR;
    savedRadius_ = RectangleCornerRadius;
    savedPolygon_ = PolygonToolSettings;
    SetRectangleCornerRadius(0);
  }
  void TearDown() override {
    SetRectangleCornerRadius(savedRadius_);
    PolygonToolSettings = savedPolygon_;
    EngineTest::TearDown();
  }

  // The object as the store keeps it once measured: the builder's layout
  // with the attribute atoms of the current attributes.
  static std::vector<uint16_t> Expected(Box box, const std::function<void(ObjectWriter&)>& points) {
    ObjectWriter w;
    w.Path(0);
    w.Subpath(box);
    w.Style(uint8_t(CurrentAttributes.lineKind));
    w.Fill(int16_t(CurrentAttributes.fillKind));
    points(w);
    w.CloseAll();
    std::vector<uint16_t> v = w.words();
    RecalcObjectBounds(v.data());
    SetAtomFlagByte(v.data(), 0);
    return v;
  }
  // The one object of layer 1, flags and stamp cleared.
  std::vector<uint16_t> Built() {
    Drawing d = Shown();
    EXPECT_EQ(d[1].size(), 1u);
    return d[1].empty() ? std::vector<uint16_t>{} : d[1].back();
  }
  static uint16_t Build(uint16_t kind, const uint32_t* points, Coord x1 = 0, Coord x2 = 0, Coord y1 = 0, Coord y2 = 0) {
    ShapeRequest rq{};
    rq.shapeKind = kind;
    rq.points = points;
    rq.x1 = x1, rq.x2 = x2, rq.y1 = y1, rq.y2 = y2;
    return ShapeBuild(kShapeBuildEvent, &rq);
  }
  // The regular polygon the Polygon tool makes: the first vertex, then each
  // one the one before turned by the step; n + 2 points.
  static std::vector<uint32_t> RegularPolygon(int n, Pt centre, double radius, bool clockwise = false) {
    PolygonToolSettings.sides = int16_t(n);
    PolygonToolSettings.sine = (clockwise ? -1 : 1) * std::sin(2.0 * M_PI / n);
    PolygonToolSettings.cosine = std::cos(2.0 * M_PI / n);
    std::vector<uint32_t> p{P(centre.x, centre.y)};
    double v[2] = {centre.x + 0.0, centre.y + radius};
    for (int i = 0; i < n; ++i) {
      p.push_back(P(RoundToShort(v[0]), RoundToShort(v[1])));
      RotatePointAbout(v, centre.x, centre.y, PolygonToolSettings.sine, PolygonToolSettings.cosine);
    }
    p.push_back(p[1]);
    return p;
  }

  // A new drawing for the next case of a table.
  void Fresh() {
    TearDown();
    SetUp();
  }

  Coord savedRadius_ = 0;
  PolygonSettings savedPolygon_{};
};

Box Normal(Coord x1, Coord x2, Coord y1, Coord y2) {
  return Box{std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
}

TEST_F(ShapeBuildTest, RectanglesForATableOfBoxes) {
  struct Case {
    Coord x1, x2, y1, y2;
  } cases[] = {
      {100, 300, 50, 150},      // the plain case
      {-500, -100, -300, -200}, // below the origin
      {300, 100, 150, 50},      // dragged up and to the left
      {100, 100, 50, 150},      // no width
      {100, 300, 50, 50},       // no height
      {7, 7, 7, 7},             // a single point
      {-23040, 8000, -23040, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.x2 << "," << c.y1 << "," << c.y2);
    EXPECT_LE(Build(SK_RECTANGLE, nullptr, c.x1, c.x2, c.y1, c.y2), 1u);
    std::vector<uint16_t> want = Expected(Normal(c.x1, c.x2, c.y1, c.y2), [&](ObjectWriter& w) {
      w.Move(c.x1, c.y1);
      w.LineTo(c.x1, c.y2);
      w.LineTo(c.x2, c.y2);
      w.LineTo(c.x2, c.y1);
      w.LineTo(c.x1, c.y1);
    });
    EXPECT_EQ(Built(), want);
    std::vector<uint16_t> got = Built();
    Box b = Normal(c.x1, c.x2, c.y1, c.y2);
    const uint16_t* sub = got.data() + kInstHeaderWords;
    EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxXMin), b.xmin);
    EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxXMax), b.xmax);
    EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxYMin), b.ymin);
    EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxYMax), b.ymax);
    Fresh();
  }
}

// The rectangle tool's 17 points of a rectangle with round corners.
std::vector<uint32_t> RoundedRectanglePoints(Coord x1, Coord x2, Coord y1, Coord y2, Coord r) {
  Coord h = Coord(r * 0.5523);
  return {P(x2 - r, y1),
          P(x2 - r + h, y1), P(x2, y1 + r - h), P(x2, y1 + r), P(x2, y2 - r),
          P(x2, y2 - r + h), P(x2 - r + h, y2), P(x2 - r, y2), P(x1 + r, y2),
          P(x1 + r - h, y2), P(x1, y2 - r + h), P(x1, y2 - r), P(x1, y1 + r),
          P(x1, y1 + r - h), P(x1 + r - h, y1), P(x1 + r, y1), P(x2 - r, y1)};
}

TEST_F(ShapeBuildTest, RoundedRectanglesFromTheirSeventeenPoints) {
  struct Case {
    Coord x1, x2, y1, y2, r;
  } cases[] = {
      {100, 3000, 50, 1500, 200},
      {-4000, 4000, -4000, 4000, 2000},  // sides of no length between the corners
      {0, 100, 0, 100, 1},
      {3000, 100, 1500, 50, 200},        // a box given the wrong way round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    SetRectangleCornerRadius(c.r);
    std::vector<uint32_t> p = RoundedRectanglePoints(c.x1, c.x2, c.y1, c.y2, c.r);
    EXPECT_LE(Build(SK_RECTANGLE, p.data(), c.x1, c.x2, c.y1, c.y2), 1u);
    std::vector<uint16_t> want = Expected({}, [&](ObjectWriter& w) {
      w.Move(PointX(p[0]), PointY(p[0]));
      for (int k = 1; k <= 13; k += 4) {
        w.Curve(PointX(p[k]), PointY(p[k]), PointX(p[k + 1]), PointY(p[k + 1]), PointX(p[k + 2]), PointY(p[k + 2]),
                0x80);
        w.LineTo(PointX(p[k + 3]), PointY(p[k + 3]));
      }
    });
    EXPECT_EQ(Built(), want);
    Fresh();
  }
}

TEST_F(ShapeBuildTest, RectangleWithoutRadiusOrPointsKeepsSharpCorners) {
  std::vector<uint32_t> p = RoundedRectanglePoints(100, 3000, 50, 1500, 200);
  // Points but no radius, then a radius but no points: the box's corners.
  for (int round = 0; round < 2; ++round) {
    SetRectangleCornerRadius(round ? 200 : 0);
    EXPECT_LE(Build(SK_RECTANGLE, round ? nullptr : p.data(), 100, 3000, 50, 1500), 1u);
    std::vector<uint16_t> got = Built();
    ASSERT_EQ(got.size(), size_t(kInstHeaderWords + kSubpathHeaderWords + kLineStyleWords + kSolidFillWords + 5 * kPointWords));
    Fresh();
  }
}

TEST_F(ShapeBuildTest, OvalsFromFourQuarters) {
  struct Case {
    Coord cx, cy, rx, ry;
  } cases[] = {
      {0, 0, 1000, 1000},      // a circle
      {-3000, 2000, 5000, 300},
      {500, 500, 800, 0},      // flattened to a line
      {100, 100, 0, 0},        // a point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rx << "x" << c.ry);
    // Quarters from the right, counter-clockwise, each handle 0.5523 of the radius.
    Coord hx = Coord(c.rx * 0.5523), hy = Coord(c.ry * 0.5523);
    Coord x0 = Coord(c.cx - c.rx), x1 = Coord(c.cx + c.rx), y0 = Coord(c.cy - c.ry), y1 = Coord(c.cy + c.ry);
    std::vector<uint32_t> p = {
        P(x1, c.cy), P(x1, Coord(c.cy + hy)), P(Coord(c.cx + hx), y1), P(c.cx, y1),
        P(c.cx, y1), P(Coord(c.cx - hx), y1), P(x0, Coord(c.cy + hy)), P(x0, c.cy),
        P(x0, c.cy), P(x0, Coord(c.cy - hy)), P(Coord(c.cx - hx), y0), P(c.cx, y0),
        P(c.cx, y0), P(Coord(c.cx + hx), y0), P(x1, Coord(c.cy - hy)), P(x1, c.cy),
    };
    EXPECT_LE(Build(SK_OVAL, p.data(), x0, x1, y0, y1), 1u);
    std::vector<uint16_t> want = Expected({}, [&](ObjectWriter& w) {
      w.Move(PointX(p[0]), PointY(p[0]));
      for (int k = 1; k <= 13; k += 4)
        w.Curve(PointX(p[k]), PointY(p[k]), PointX(p[k + 1]), PointY(p[k + 1]), PointX(p[k + 2]), PointY(p[k + 2]),
                0x80);
    });
    EXPECT_EQ(Built(), want);
    Fresh();
  }
}

TEST_F(ShapeBuildTest, PolygonsWithSharpCorners) {
  struct Case {
    int n;
    Coord radius;
    Coord cornerRadius;
  } cases[] = {
      {6, 1000, 0},    // no radius
      {6, 1000, 900},  // the radius is not below the apothem (866)
      {6, 1000, 10},   // too small a radius for six corners (10.5 < 16)
      {3, 4000, 0},
      {100, 8000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " r " << c.cornerRadius);
    std::vector<uint32_t> p = RegularPolygon(c.n, {200, -300}, c.radius);
    PolygonToolSettings.cornerRadius = c.cornerRadius;
    EXPECT_LE(Build(SK_POLYGON, p.data()), 1u);
    Box box = kEmptyBox;
    for (int i = 1; i <= c.n; ++i)
      box = Box{std::min(box.xmin, PointX(p[i])), std::max(box.xmax, PointX(p[i])), std::min(box.ymin, PointY(p[i])),
                std::max(box.ymax, PointY(p[i]))};
    std::vector<uint16_t> want = Expected(box, [&](ObjectWriter& w) {
      w.Move(PointX(p[1]), PointY(p[1]));
      for (int i = 2; i <= c.n + 1; ++i) w.LineTo(PointX(p[i]), PointY(p[i]));
    });
    EXPECT_EQ(Built(), want);
    Fresh();
  }
}

// A rounded polygon: every corner an arc of the radius tangent to both its
// edges, the sides straight between them, the outline closed.
TEST_F(ShapeBuildTest, PolygonsWithRoundedCorners) {
  struct Case {
    int n;
    Coord radius, cornerRadius;
    bool clockwise;
  } cases[] = {{6, 1000, 200, false}, {6, 1000, 200, true},  {3, 3000, 400, false},
               {8, 5000, 1000, true}, {40, 12000, 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " r " << c.cornerRadius);
    Pt centre{-100, 400};
    std::vector<uint32_t> p = RegularPolygon(c.n, centre, c.radius, c.clockwise);
    PolygonToolSettings.cornerRadius = c.cornerRadius;
    EXPECT_LE(Build(SK_POLYGON, p.data()), 1u);
    std::vector<uint16_t> got = Built();
    ASSERT_FALSE(got.empty());

    std::vector<const uint16_t*> atoms;
    const uint16_t* sub = got.data() + kInstHeaderWords;
    for (const uint16_t* a = sub + kSubpathHeaderWords; a < sub + AtomLength(sub); a += AtomLength(a))
      if (AtomTypeByte(a) >= AT_START_POINT && AtomTypeByte(a) <= AT_CURVE_TO) atoms.push_back(a);
    // Start, then curve and line per corner; the last line returns to the start.
    ASSERT_EQ(atoms.size(), size_t(2 * c.n + 1));
    EXPECT_EQ(AtomTypeByte(atoms[0]), AT_MOVE_TO);
    EXPECT_EQ(AtomShort(atoms.back(), kPointX), AtomShort(atoms[0], kPointX));
    EXPECT_EQ(AtomShort(atoms.back(), kPointY), AtomShort(atoms[0], kPointY));

    double half = M_PI / c.n;  // half the turn between vertices seen from the centre
    double interiorHalf = M_PI / 2 - half;
    for (int k = 0; k < c.n; ++k) {
      const uint16_t* start = atoms[size_t(2 * k)];
      const uint16_t* curve = atoms[size_t(2 * k + 1)];
      ASSERT_EQ(AtomTypeByte(curve), AT_CURVE_TO);
      ASSERT_EQ(AtomTypeByte(atoms[size_t(2 * k + 2)]), AT_LINE_TO);
      EXPECT_EQ(AtomFlagByte(curve), 0x80);
      // The arc's centre lies on the way from the vertex to the polygon's
      // centre, the corner radius from both edges.
      double vx = PointX(p[size_t(k + 1)]), vy = PointY(p[size_t(k + 1)]);
      double toCentre = std::hypot(centre.x - vx, centre.y - vy);
      double along = c.cornerRadius / std::sin(interiorHalf);
      double ax = vx + (centre.x - vx) * along / toCentre, ay = vy + (centre.y - vy) * along / toCentre;
      double sx = AtomShort(start, kPointX), sy = AtomShort(start, kPointY);
      double ex = AtomShort(curve, kCurveEndX), ey = AtomShort(curve, kCurveEndY);
      double mx = (sx + 3.0 * AtomShort(curve, kCurveC1X) + 3.0 * AtomShort(curve, kCurveC2X) + ex) / 8.0;
      double my = (sy + 3.0 * AtomShort(curve, kCurveC1Y) + 3.0 * AtomShort(curve, kCurveC2Y) + ey) / 8.0;
      EXPECT_NEAR(std::hypot(sx - ax, sy - ay), c.cornerRadius, 2.0) << "corner " << k;
      EXPECT_NEAR(std::hypot(ex - ax, ey - ay), c.cornerRadius, 2.0) << "corner " << k;
      EXPECT_NEAR(std::hypot(mx - ax, my - ay), c.cornerRadius, 3.0) << "corner " << k;
      // The tangent points lie on the vertex's edges, the tangent distance from it.
      double d = c.cornerRadius / std::tan(interiorHalf);
      EXPECT_NEAR(std::hypot(sx - vx, sy - vy), d, 2.0);
      EXPECT_NEAR(std::hypot(ex - vx, ey - vy), d, 2.0);
    }
    Fresh();
  }
}

TEST_F(ShapeBuildTest, RoundCornerCodes) {
  double t0[2], c1[2], c2[2], t1[2];
  // A right angle: the tangent points the radius from the corner, the
  // handles running from them towards the corner 0.5523 of the radius long
  // (the arc's centre is at (100, 100)), whichever way round the edges come.
  ASSERT_EQ(RoundCorner({1000, 0}, {0, 0}, {0, 1000}, 100, t0, c1, c2, t1), RC_ROUNDED);
  EXPECT_NEAR(t0[0], 100, 1e-9);
  EXPECT_NEAR(t0[1], 0, 1e-9);
  EXPECT_NEAR(t1[0], 0, 1e-9);
  EXPECT_NEAR(t1[1], 100, 1e-9);
  EXPECT_NEAR(c1[0], 45, 1.0);
  EXPECT_NEAR(c1[1], 0, 0.5);
  EXPECT_NEAR(c2[0], 0, 0.5);
  EXPECT_NEAR(c2[1], 45, 1.0);
  ASSERT_EQ(RoundCorner({0, 1000}, {0, 0}, {1000, 0}, 100, t0, c1, c2, t1), RC_ROUNDED);
  EXPECT_NEAR(t0[1], 100, 1e-9);
  EXPECT_NEAR(t1[0], 100, 1e-9);
  EXPECT_NEAR(c1[0], 0, 0.5);
  EXPECT_NEAR(c1[1], 45, 1.0);
  EXPECT_NEAR(c2[0], 45, 1.0);
  EXPECT_NEAR(c2[1], 0, 0.5);

  struct Case {
    CoordPoint a, b, c;
    int16_t r;
    int16_t code;
  } cases[] = {
      {{1000, 0}, {0, 0}, {0, 1000}, 0, RC_NOT_ROUNDED},
      {{1000, 0}, {0, 0}, {0, 1000}, -20, RC_NOT_ROUNDED},
      {{0, 0}, {0, 0}, {0, 1000}, 50, RC_NOT_ROUNDED},       // the corner on a neighbour
      {{-100, 0}, {0, 0}, {100, 0}, 50, RC_NOT_ROUNDED},     // a straight line
      {{100, 0}, {0, 0}, {300, 0}, 50, RC_NOT_ROUNDED},      // folded back on itself
      {{100, 0}, {0, 0}, {0, 1000}, 500, RC_TOO_SHORT},      // tangent point beyond the first edge
      {{1000, 0}, {0, 0}, {0, 100}, 500, RC_TOO_SHORT},      // beyond the second
  };
  for (const Case& c : cases) EXPECT_EQ(RoundCorner(c.a, c.b, c.c, c.r, t0, c1, c2, t1), c.code) << c.r;
}

TEST_F(ShapeBuildTest, HelpersAlongAndAcross) {
  double out[2];
  const double a[2] = {10, 20}, b[2] = {13, 24};
  PointTowards(a, b, 10, out);
  EXPECT_DOUBLE_EQ(out[0], 16);
  EXPECT_DOUBLE_EQ(out[1], 28);
  PointTowards(a, a, 10, out);
  EXPECT_DOUBLE_EQ(out[0], 10);
  EXPECT_DOUBLE_EQ(out[1], 20);
  PerpendicularOffset(a, b, 1, out);
  EXPECT_DOUBLE_EQ(out[0], 9);
  EXPECT_DOUBLE_EQ(out[1], 27);
  PerpendicularOffset(a, b, 0, out);
  EXPECT_DOUBLE_EQ(out[0], 17);
  EXPECT_DOUBLE_EQ(out[1], 21);
}

TEST_F(ShapeBuildTest, OnlyTheBuildEventChangesTheDrawing) {
  ShapeRequest rq{};
  rq.shapeKind = SK_RECTANGLE;
  rq.x2 = rq.y2 = 100;
  for (uint16_t event : {0, 100, 102, 201, 0xFFFF}) EXPECT_EQ(ShapeBuild(event, &rq), 0u);
  // An oval or a polygon needs its points.
  rq.shapeKind = SK_OVAL;
  EXPECT_EQ(ShapeBuild(kShapeBuildEvent, &rq), 0u);
  rq.shapeKind = SK_POLYGON;
  EXPECT_EQ(ShapeBuild(kShapeBuildEvent, &rq), 0u);
  rq.shapeKind = 3;
  EXPECT_EQ(ShapeBuild(kShapeBuildEvent, &rq), 0u);
  EXPECT_TRUE(Live(1).empty());
  // Nothing changed, so the drawing is still as saved.
  EXPECT_EQ(DrawingSaved, 1);

  rq.shapeKind = SK_RECTANGLE;
  EXPECT_LE(ShapeBuild(kShapeBuildEvent, &rq), 1u);
  EXPECT_EQ(Live(1).size(), 1u);
  EXPECT_EQ(DrawingSaved, 0);
}

TEST_F(ShapeBuildTest, TheNewShapeIsSelectedAlone) {
  Draw(5000, 5000);
  SelectOnly(1, 0);
  EXPECT_LE(Build(SK_RECTANGLE, nullptr, 0, 100, 0, 100), 1u);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_FALSE(AtomFlagByte(live[0]) & AF_SELECTED);
  EXPECT_EQ(AtomFlagByte(live[1]), AF_BUILT | AF_SELECTED);
}

TEST_F(ShapeBuildTest, EachShapeUndoesInOneStep) {
  Draw(5000, 5000);
  std::vector<uint32_t> rounded = RoundedRectanglePoints(100, 3000, 50, 1500, 200);
  std::vector<uint32_t> polygon = RegularPolygon(6, {0, 0}, 1000);
  PolygonToolSettings.cornerRadius = 200;
  std::vector<uint32_t> oval(16, P(0, 0));
  for (int i = 0; i < 16; ++i) oval[size_t(i)] = P(Coord(100 * i), Coord(50 * (i % 3)));

  Drawing before = Shown();
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    SetRectangleCornerRadius(kind == 1 ? 200 : 0);
    if (kind == 0) Build(SK_RECTANGLE, nullptr, 0, 100, 0, 100);
    if (kind == 1) Build(SK_RECTANGLE, rounded.data(), 100, 3000, 50, 1500);
    if (kind == 2) Build(SK_OVAL, oval.data(), 0, 1500, 0, 100);
    if (kind == 3) Build(SK_POLYGON, polygon.data());
    Drawing after = Shown();
    EXPECT_EQ(after[1].size(), before[1].size() + 1);
    ModifyRequest rq{};
    EXPECT_LE(Modify(MK_UNDO, &rq), 1u);
    EXPECT_EQ(Shown(), before);
    EXPECT_LE(Modify(MK_REDO, &rq), 1u);
    EXPECT_EQ(Shown(), after);
    EXPECT_LE(Modify(MK_UNDO, &rq), 1u);
  }
}

TEST_F(ShapeBuildTest, NothingIsBuiltWithoutTheAtomBuffer) {
  HGLOBAL buffer = AtomBuffer;
  AtomBuffer = HGLOBAL{};
  EXPECT_EQ(Build(SK_RECTANGLE, nullptr, 0, 100, 0, 100), 0u);
  AtomBuffer = buffer;
  EXPECT_TRUE(Live(1).empty());
  EXPECT_EQ(DrawingSaved, 1);
}

}  // namespace
