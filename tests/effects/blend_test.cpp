// Blends of two paths: the steps' outlines for pairs of paths of the same
// and of different structure, the resampling of figures into curves, the
// figures of one point, the steps' colours and kinds, the refusals, and
// the whole command undone in one step.
#include "effects/blend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/settings.h"
#include "model/arrange.h"
#include "model/atomedit.h"
#include "model/colormodel.h"
#include "model/combine.h"
#include "model/currentattributes.h"
#include "tests/support/dialog_script.h"

namespace {

// A point atom as the tests read it: type, flags, control points (curves
// only) and end point.
struct Point {
  // The expected outlines are lists of these, compared whole with the points read from an object.
  // For a point that is not a curve the controls stay zero and are neither compared nor printed.
  uint8_t type;
  uint8_t flags;
  CoordPoint c1, c2, end;
  bool operator==(const Point& o) const {
    const bool curve = type == AT_CURVE_TO;
    return type == o.type && flags == o.flags && end.x == o.end.x && end.y == o.end.y &&
           (!curve || (c1.x == o.c1.x && c1.y == o.c1.y && c2.x == o.c2.x && c2.y == o.c2.y));
  }
};
// Lets a failed comparison print the points in readable form. Type and flags are cast to int
// because a uint8_t would be written as a character.
std::ostream& operator<<(std::ostream& os, const Point& p) {
  os << "{type " << int(p.type) << " flags 0x" << std::hex << int(p.flags) << std::dec;
  if (p.type == AT_CURVE_TO) os << " c1 " << p.c1.x << "," << p.c1.y << " c2 " << p.c2.x << "," << p.c2.y;
  return os << " end " << p.end.x << "," << p.end.y << "}";
}

// These four build expected points with the flags the tests look for. A closed figure opens with a
// move-to atom and an open one with a start-point atom; Start takes other flags because an open
// step made from a closed figure carries 0x90 instead of 0x80.
Point Start(Coord x, Coord y, uint8_t flags = 0x80) { return Point{AT_START_POINT, flags, {}, {}, {x, y}}; }
Point Closed(Coord x, Coord y) { return Point{AT_MOVE_TO, 0x90, {}, {}, {x, y}}; }
Point Line(Coord x, Coord y) { return Point{AT_LINE_TO, 0x80, {}, {}, {x, y}}; }
Point Curve(Coord ax, Coord ay, Coord bx, Coord by, Coord x, Coord y) {
  return Point{AT_CURVE_TO, 0x90, {ax, ay}, {bx, by}, {x, y}};
}

// Reads the first subpath only, and gives an empty list if there is none. The walk steps by each
// atom's length, so it needs well-formed atoms; the range test on the type relies on the point
// types lying between AT_START_POINT and AT_CURVE_TO, and passes over style, fill and other atoms.
std::vector<Point> PointsOf(const uint16_t* object) {
  std::vector<Point> out;
  const uint16_t* sub = FirstSubpath(object);
  for (uint16_t c = kSubpathHeaderWords; sub && c < AtomLength(sub); c = uint16_t(c + AtomLength(sub + c))) {
    const uint16_t* a = sub + c;
    const uint8_t type = AtomTypeByte(a);
    if (type < AT_START_POINT || type > AT_CURVE_TO) continue;
    Point p{type, AtomFlagByte(a), {}, {}, {AtomShort(a, kPointX), AtomShort(a, kPointY)}};
    if (type == AT_CURVE_TO) {
      p.c1 = {AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1Y)};
      p.c2 = {AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2Y)};
    }
    out.push_back(p);
  }
  return out;
}

// ---- Paths -------------------------------------------------------------------------------

ColorValue Ink(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black) {
  // The arguments come as cyan, magenta, yellow, black but are stored as magenta, cyan, black,
  // yellow, followed by full tint and the marker. Ink(0, 200, 200, 0) is thus magenta and yellow,
  // which makes red.
  return ColorValue{magenta, cyan, black, yellow, 200, 128};
}
const ColorValue kRed = Ink(0, 200, 200, 0);
const ColorValue kBlue = Ink(200, 200, 0, 0);
const ColorValue kBlack = Ink(0, 0, 0, 200);

constexpr uint8_t kNoAtom = 0xFF;  // the subpath holds no such atom

struct Attributes {
  uint8_t fillKind = FK_COLOR;
  ColorValue fill = kRed;
  ColorValue fillEnd = kRed;  // gradients, radials and textures
  uint8_t lineKind = FK_COLOR;
  ColorValue line = kBlack;
  uint16_t width = 16;
  uint8_t capJoin = 0;
  uint16_t effectCode = LE_SPRAY;  // textured lines
  uint8_t effect[8] = {55, 155, 100, 0, 0, 0, 0, 200};
};

using Figures = std::function<void(ObjectWriter&)>;

// Builds a path object of one subpath: line style, then fill, then the figures. The parameters of
// gradients and radials are not part of Attributes; a test sets them in CurrentAttributes before
// calling this. CloseAll must come before the words are taken.
std::vector<uint16_t> MakePath(const Figures& figures, const Attributes& look = {}) {
  ObjectWriter w;
  w.Path();
  w.Subpath();
  if (look.lineKind != kNoAtom) {
    uint16_t* style = w.at(w.Style(look.lineKind));
    SetAtomColor(style, kLineColorDisplayByte, kLineColorValueByte, look.line);
    SetAtomWord(style, kLineWidth, look.width);
    SetAtomByte(style, kLineCapJoinByte, look.capJoin);
    if (look.lineKind == FK_TEXTURE) {
      SetAtomWord(style, kLineEffectCode, look.effectCode);
      for (int i = 0; i < 8; ++i) SetAtomByte(style, kLineEffectParamsByte + i, look.effect[i]);
    }
  }
  if (look.fillKind != kNoAtom) {
    uint16_t* fill = w.at(w.Fill(look.fillKind));
    // These kinds carry their colours in two solid fill atoms behind the fill atom itself. The
    // first begins AtomLength(fill) words on and the second kSolidFillWords after that; the other
    // kinds hold their colour in the fill atom.
    if (look.fillKind == FK_GRADIENT || look.fillKind == FK_RADIAL || look.fillKind == FK_TEXTURE) {
      uint16_t* start = fill + AtomLength(fill);
      SetAtomColor(start, kColorDisplayByte, kColorValueByte, look.fill);
      SetAtomColor(start + kSolidFillWords, kColorDisplayByte, kColorValueByte, look.fillEnd);
    } else {
      SetAtomColor(fill, kColorDisplayByte, kColorValueByte, look.fill);
    }
  }
  figures(w);
  w.CloseAll();
  return w.words();
}

// A closed polygon of the points, returning to the first.
Figures Polygon(std::vector<CoordPoint> pts) {
  // The points are captured by value, so the figure can be kept in a case table and drawn later.
  // There must be at least one point. The return to the first point adds an atom: a rectangle of
  // four corners has five.
  return [pts](ObjectWriter& w) {
    w.Move(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) w.LineTo(pts[i].x, pts[i].y);
    w.LineTo(pts[0].x, pts[0].y);
  };
}
Figures Rect(Coord x, Coord y, Coord size) {
  // The casts are needed because the sums are int and would narrow inside the braces.
  return Polygon({{x, y}, {Coord(x + size), y}, {Coord(x + size), Coord(y + size)}, {x, Coord(y + size)}});
}
// An open polyline.
Figures Polyline(std::vector<CoordPoint> pts) {
  // Begins with Start instead of Move, which is what makes the figure open, even when its last
  // point falls on its first.
  return [pts](ObjectWriter& w) {
    w.Start(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) w.LineTo(pts[i].x, pts[i].y);
  };
}
Figures Both(Figures a, Figures b) {
  // Both figures go into the same subpath, so PointsOf returns their points in one list.
  return [a, b](ObjectWriter& w) {
    a(w);
    b(w);
  };
}
// A closed outline of four curves from (1000, 0) round (1200, 200).
Figures Curved() {
  // Has five point atoms like a rectangle, but curves where that has lines. The pair agrees in its
  // number of points and still differs in structure.
  return [](ObjectWriter& w) {
    w.Move(1000, 0);
    w.Curve(1000, -100, 1400, -100, 1400, 0);
    w.Curve(1500, 0, 1500, 400, 1400, 400);
    w.Curve(1400, 500, 1000, 500, 1000, 400);
    w.Curve(900, 400, 900, 0, 1000, 0);
  };
}
Figures OnePoint(Coord x, Coord y) {
  return [x, y](ObjectWriter& w) { w.Move(x, y); };
}

// ---- The fixture ---------------------------------------------------------------------------

// A drawing whose current layer (1) receives the steps.
class Blend : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // BlendSettings is global to the program, so its five values are kept here and put back in
    // TearDown; otherwise one test's steps would leak into the next.
    std::memcpy(saved_, BlendSettings, sizeof saved_);
    MessageBoxJournalClear();
  }
  void TearDown() override {
    std::memcpy(BlendSettings, saved_, sizeof saved_);
    EngineTest::TearDown();
  }
  // A new, empty drawing; the settings stay.
  void Fresh() {
    // Calls the base class's set-up and tear-down rather than this class's own. That way
    // BlendSettings is not restored between cases, and saved_ still holds the values from before
    // the test.
    EngineTest::TearDown();
    EngineTest::SetUp();
    MessageBoxJournalClear();
  }
  // In order: the number of steps, the first and the last step of the colour change, then whether
  // the line is blended and whether colours run by hue.
  static void Settings(int16_t steps, int16_t start, int16_t end, int16_t line = 0, int16_t hue = 0) {
    const int16_t s[5] = {steps, start, end, line, hue};
    std::memcpy(BlendSettings, s, sizeof s);
  }
  // The steps a blend of the two paths appends.
  static std::vector<std::vector<uint16_t>> Steps(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    // The source paths are plain buffers and not part of the drawing, so whatever is live on layer
    // 1 afterwards was appended by the blend. The layer must be empty before the call, which is
    // why loops over cases call Fresh first.
    BlendPaths(a.data(), b.data());
    std::vector<std::vector<uint16_t>> steps;
    for (uint16_t* r : Live(1)) steps.emplace_back(r, r + AtomLength(r));
    return steps;
  }
  // The returned pointer leads into the vector passed in and is valid only as long as that vector
  // lives. StyleOf works the same way.
  static const uint16_t* FillOf(const std::vector<uint16_t>& step) {
    const uint16_t* sub = FirstSubpath(step.data());
    return FindFillAtom(sub, sub + AtomLength(sub));
  }
  static const uint16_t* StyleOf(const std::vector<uint16_t>& step) {
    const uint16_t* sub = FirstSubpath(step.data());
    return FindLineStyleAtom(sub, sub + AtomLength(sub));
  }
  // For gradients, radials and textures this is the first of the two colours behind the fill atom;
  // for other kinds it is the fill's own colour.
  static ColorValue FillColour(const std::vector<uint16_t>& step) {
    const uint16_t* fill = FillOf(step);
    const uint16_t* colour = IsBlendKind(AtomFlagByte(fill)) ? fill + AtomLength(fill) : fill;
    return AtomColorValue(colour, kColorValueByte);
  }
  static bool IsBlendKind(uint8_t k) { return k == FK_GRADIENT || k == FK_RADIAL || k == FK_TEXTURE; }

  int16_t saved_[5];
};

// The marker byte is left out, so colours that differ in nothing else count as the same.
bool SameInk(const ColorValue& a, const ColorValue& b) {
  return a.cyan == b.cyan && a.magenta == b.magenta && a.yellow == b.yellow && a.black == b.black && a.tint == b.tint;
}
std::string InkText(const ColorValue& v) {
  return "c" + std::to_string(v.cyan) + " m" + std::to_string(v.magenta) + " y" + std::to_string(v.yellow) + " k" +
         std::to_string(v.black) + " t" + std::to_string(v.tint);
}

// ---- Outlines ----------------------------------------------------------------------------

// Pairs of paths blended with one step, which lies halfway: point for point
// when their point atoms match, otherwise through curves resampled from
// their first figures.
TEST_F(Blend, PairsOfPathsGiveTheirSteps) {
  struct Case {
    const char* what;
    Figures first, second;
    std::vector<Point> step;
  };
  // Each expected point is the mean of the two sources. In the first case the corner (100, 100)
  // meets (1400, 600) and gives (750, 350). Lines that become curves get their controls at a
  // quarter and three quarters of their length: a side from 0 to 400 has 100 and 300, which
  // against -100 high controls at 1000 and 1400 gives 550 and 850 in the second case.
  const std::vector<Case> cases = {
      {"two rectangles, point for point", Rect(0, 0, 100), Rect(1000, 200, 400),
       {Closed(500, 100), Line(750, 100), Line(750, 350), Line(500, 350), Line(500, 100)}},
      {"a rectangle and a curved outline of as many points: curves only", Rect(0, 0, 400), Curved(),
       {Closed(500, 0), Curve(550, -50, 850, -50, 900, 0), Curve(950, 50, 950, 350, 900, 400),
        Curve(850, 450, 550, 450, 500, 400), Curve(450, 350, 450, 50, 500, 0)}},
      {"a triangle and a rectangle: the triangle's first side is shared out in halves",
       Polygon({{0, 0}, {400, 0}, {400, 400}}), Rect(0, 1000, 400),
       {Closed(0, 500), Curve(75, 500, 213, 500, 300, 500), Curve(338, 550, 375, 650, 400, 700),
        Curve(350, 750, 250, 850, 200, 900), Curve(150, 800, 50, 600, 0, 500)}},
      {"a closed figure into an open one gives an open step", Rect(0, 0, 100),
       Polyline({{0, 1000}, {100, 1000}, {100, 1100}, {0, 1100}, {0, 1000}}),
       {Start(0, 500, 0x90), Curve(25, 500, 75, 500, 100, 500), Curve(100, 525, 100, 575, 100, 600),
        Curve(75, 600, 25, 600, 0, 600), Curve(0, 575, 0, 525, 0, 500)}},
      {"an open figure into a closed one stays open", Polyline({{0, 0}, {100, 0}}), Polygon({{0, 100}, {100, 100}}),
       {Start(0, 50), Curve(19, 50, 53, 50, 75, 50), Curve(72, 50, 57, 50, 50, 50)}},
      {"figures of matching structure are all kept", Both(Rect(0, 0, 100), Rect(200, 0, 100)),
       Both(Rect(0, 200, 100), Rect(200, 200, 100)),
       {Closed(0, 100), Line(100, 100), Line(100, 200), Line(0, 200), Line(0, 100), Closed(200, 100), Line(300, 100),
        Line(300, 200), Line(200, 200), Line(200, 100)}},
      {"otherwise only the first figures are blended", Both(Rect(0, 0, 100), Rect(200, 0, 100)), Rect(0, 200, 100),
       {Closed(0, 100), Curve(25, 100, 75, 100, 100, 100), Curve(100, 125, 100, 175, 100, 200),
        Curve(75, 200, 25, 200, 0, 200), Curve(0, 175, 0, 125, 0, 100)}},
  };
  // One step lies at 1/2 of the way, so the expected values can be worked out as plain averages.
  Settings(1, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    std::vector<std::vector<uint16_t>> steps = Steps(MakePath(c.first), MakePath(c.second));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(PointsOf(steps[0].data()), c.step);
    // Each step is a path of its own, selected and ungrouped, its boxes
    // made for its points.
    EXPECT_EQ(AtomFlagByte(steps[0].data()) & AF_SELECTED, AF_SELECTED);
    // Group 0 stands for ungrouped; grouping the steps is left to the command, not done by the
    // blend itself.
    EXPECT_EQ(AtomShort(steps[0].data(), kInstGroupId), 0);
    const uint16_t* sub = FirstSubpath(steps[0].data());
    // The first limit lies below the second, so the box has been set from the points and has a
    // width.
    EXPECT_LT(AtomShort(sub, kSubpathBox), AtomShort(sub, kSubpathBox + 1));
  }
}

// With ten steps the outlines lie at 1/11 ... 10/11 of the way.
TEST_F(Blend, StepsLieEvenlyAlongTheWay) {
  Settings(10, 1, 10);
  // The first corner travels 1000 across and 200 down, and the second corner's x runs from 100 to
  // 1400. Step 1 therefore has x at 1000/11 = 90.9, rounded to 91, and 100 + 1300/11 = 218.2,
  // rounded to 218.
  std::vector<std::vector<uint16_t>> steps = Steps(MakePath(Rect(0, 0, 100)), MakePath(Rect(1000, 200, 400)));
  ASSERT_EQ(steps.size(), 10u);
  for (int j = 1; j <= 10; ++j) {
    const std::vector<Point> points = PointsOf(steps[size_t(j - 1)].data());
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].end.x, RoundToShort(1000.0 * j / 11)) << j;
    EXPECT_EQ(points[0].end.y, RoundToShort(200.0 * j / 11)) << j;
    EXPECT_EQ(points[1].end.x, RoundToShort(100 + 1300.0 * j / 11)) << j;
  }
}

// The resampled figures: ratio 1 turns lines into curves; below 1 a
// segment is halved, and halved again while the same segment is used.
TEST_F(Blend, FiguresAreResampledAlongTheirOutline) {
  struct Case {
    const char* what;
    Figures figure;
    int n;
    double ratio;
    std::vector<Point> expected;
  };
  // The ratio is source segments per resulting segment: three sides into five points, which is
  // four segments, gives 3/4. In the case with 1/3, a single line gives three curves: the first
  // half ends at (400, 200), and the remaining half is split again near (619, 309), so the pieces
  // are a half, a quarter and a quarter.
  const std::vector<Case> cases = {
      {"lines to curves", Polygon({{0, 0}, {400, 0}}), 3, 1.0,
       {Closed(0, 0), Curve(100, 0, 300, 0, 400, 0), Curve(300, 0, 100, 0, 0, 0)}},
      {"the first side halved", Polygon({{0, 0}, {400, 0}, {400, 400}}), 5, 0.75,
       {Closed(0, 0), Curve(50, 0, 125, 0, 200, 0), Curve(275, 0, 350, 0, 400, 0), Curve(400, 100, 400, 300, 400, 400),
        Curve(300, 300, 100, 100, 0, 0)}},
      {"one side halved twice", Polyline({{0, 0}, {800, 400}}), 4, 1.0 / 3,
       {Start(0, 0), Curve(100, 50, 250, 125, 400, 200), Curve(475, 238, 550, 275, 619, 309),
        Curve(688, 344, 750, 375, 800, 400)}},
      {"a curve whose controls lie on its ends is halved at its middle",
       [](ObjectWriter& w) {
         w.Start(0, 0);
         w.Curve(0, 0, 800, 0, 800, 0);
       },
       3, 0.5, {Start(0, 0), Curve(0, 0, 400, 0, 400, 0), Curve(400, 0, 800, 0, 800, 0)}},
      {"only the first figure", Both(Polyline({{0, 0}, {400, 0}}), Rect(1000, 1000, 10)), 2, 1.0,
       {Start(0, 0), Curve(100, 0, 300, 0, 400, 0)}},
      {"a figure of one point stays on it", OnePoint(300, 300), 3, 0.0,
       {Closed(300, 300), Curve(300, 300, 300, 300, 300, 300), Curve(300, 300, 300, 300, 300, 300)}},
  };
  std::vector<uint16_t> buffer(kResampleWords);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The buffer serves all cases, so it is zeroed to keep points of a longer earlier figure from
    // being read as part of this one.
    std::fill(buffer.begin(), buffer.end(), 0);
    ResampleFigure(MakePath(c.figure).data(), buffer.data(), c.n, c.ratio);
    // The result is laid out as a path object with a subpath of its own, which is why PointsOf can
    // read it directly.
    EXPECT_EQ(PointsOf(buffer.data()), c.expected);
    EXPECT_EQ(CountFigurePoints(buffer.data(), false), c.n);
  }
}

// Whatever the two counts, the resampled figure has its n points and ends
// where its source ends, also where j times the ratio falls just short of
// a whole number in floating point (1/49 times 49).
TEST_F(Blend, ResampledFiguresEndOnTheirLastPoint) {
  std::vector<uint16_t> buffer(kResampleWords);
  for (int p = 2; p <= 6; ++p)
    for (int n = p; n <= 60; ++n) {
      // A zigzag between heights 0 and 700, 100 apart. Five segments, for p = 6, must end at (500,
      // 700); stopping one segment early would show in both coordinates.
      std::vector<CoordPoint> pts;
      for (int i = 0; i < p; ++i) pts.push_back(CoordPoint{Coord(100 * i), Coord(i % 2 ? 700 : 0)});
      // The ratio is the number of source segments over the number of resulting ones, as for a
      // blend of figures with p and n points. For p = 2 and n = 50 that is 1/49, the case named
      // above.
      ResampleFigure(MakePath(Polyline(pts)).data(), buffer.data(), n, double(p - 1) / double(n - 1));
      const std::vector<Point> out = PointsOf(buffer.data());
      // This has to be an assertion that ends the test, since out.back() below may not be called
      // on an empty list.
      ASSERT_EQ(out.size(), size_t(n)) << p << " into " << n;
      EXPECT_EQ(out.back().end.x, pts.back().x) << p << " into " << n;
      EXPECT_EQ(out.back().end.y, pts.back().y) << p << " into " << n;
    }
}

// A figure as large as a resampled figure can be stops growing before it
// passes the block, and blends with what it holds.
TEST_F(Blend, ALargeResampledFigureStaysInsideItsBlock) {
  // 64 words more than the block are allotted and filled with 0xEEEE, so that a write past the end
  // lands in memory the test owns and can be seen.
  std::vector<uint16_t> buffer(kResampleWords + 64, 0xEEEE);
  // Four sides are to become 2999 segments, far more than the block can take.
  ResampleFigure(MakePath(Rect(0, 0, 400)).data(), buffer.data(), 3000, 4.0 / 2999);
  EXPECT_LE(AtomLength(buffer.data()), kResampleWords);
  // The first word behind the block must still hold the filler.
  EXPECT_EQ(buffer[kResampleWords], 0xEEEE);
  const int points = CountFigurePoints(buffer.data(), false);
  // The lower bound shows that the block was really used before growth stopped, the upper one that
  // the figure did not reach the 3000 points asked for.
  EXPECT_GT(points, 1700);
  EXPECT_LT(points, 3000);
}

// Figures of one point: a point grows into the other figure, and two
// points of different structure (where the resampling ratio had no
// segments to divide) give a point halfway.
TEST_F(Blend, FiguresOfOnePointBlend) {
  Settings(1, 1, 1);
  {
    SCOPED_TRACE("a point and a rectangle");
    // The single point is repeated for each of the rectangle's five, so every step point lies
    // halfway to (200, 200). The top side with controls at 100 and 300 and its end at 400 gives
    // 150, 250 and 300.
    std::vector<std::vector<uint16_t>> steps = Steps(MakePath(OnePoint(200, 200)), MakePath(Rect(0, 0, 400)));
    ASSERT_EQ(steps.size(), 1u);
    const std::vector<Point> points = PointsOf(steps[0].data());
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0], Closed(100, 100));
    EXPECT_EQ(points[1], Curve(150, 100, 250, 100, 300, 100));
    EXPECT_EQ(points[4].end.x, 100);
    EXPECT_EQ(points[4].end.y, 100);
  }
  // The first pair matches in structure and is blended point for point. In the second an extra
  // figure breaks the match, so the first figures are resampled, each having one point and no
  // segment.
  const std::vector<std::pair<Figures, Figures>> pointPairs = {
      {OnePoint(0, 0), OnePoint(100, 100)},
      {Both(OnePoint(0, 0), Polyline({{50, 50}, {60, 60}})), OnePoint(100, 100)},
  };
  for (const auto& [first, second] : pointPairs) {
    Fresh();
    std::vector<std::vector<uint16_t>> steps = Steps(MakePath(first), MakePath(second));
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(PointsOf(steps[0].data()), std::vector<Point>{Closed(50, 50)});
  }
}

// ---- Attributes ----------------------------------------------------------------------------

// The colour runs from the first path's to the second's between the start
// and end colour blends: before them the first's, after them the second's.
TEST_F(Blend, ColoursChangeBetweenTheColourBlends) {
  struct Case {
    const char* what;
    int16_t start, end;
    std::vector<int> quarters;  // cyan of each step, in quarters of the way
  };
  // From step 3 to step 5 three steps lie inside the change, which makes four equal parts: 1/4,
  // 2/4 and 3/4, with the second colour complete from step 6. With the start at 6 and the end at 2
  // there is nothing in between, and step 6 has the second colour at once.
  const std::vector<Case> cases = {
      {"steps 3 to 5 of 10", 3, 5, {0, 0, 1, 2, 3, 4, 4, 4, 4, 4}},
      {"start after end: the colours jump at the start", 6, 2, {0, 0, 0, 0, 0, 4, 4, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Settings(10, c.start, c.end);
    Attributes red, blue;
    blue.fill = kBlue;
    std::vector<std::vector<uint16_t>> steps = Steps(MakePath(Rect(0, 0, 100), red), MakePath(Rect(900, 0, 100), blue));
    ASSERT_EQ(steps.size(), 10u);
    for (size_t j = 0; j < steps.size(); ++j) {
      const ColorValue v = FillColour(steps[j]);
      // Red and blue share their magenta of 200; cyan rises from 0 to 200 while yellow falls, so
      // each quarter is worth 50. At two quarters the inks are 100, 200, 100, 0.
      const uint8_t cyan = uint8_t(50 * c.quarters[j]);
      EXPECT_TRUE(SameInk(v, Ink(cyan, 200, uint8_t(200 - cyan), 0))) << "step " << j + 1 << ": " << InkText(v);
      EXPECT_EQ(AtomFlagByte(FillOf(steps[j])), FK_COLOR);
    }
    // The shapes move evenly all the same.
    EXPECT_EQ(PointsOf(steps[4].data())[0].end.x, RoundToShort(900.0 * 5 / 11));
  }
}

// The kinds of the steps' fills and lines from the two paths'.
TEST_F(Blend, FillAndLineKindsFollowTheTwoPaths) {
  // Leaves the angle and the number of steps in CurrentAttributes, where the fill atom picks them
  // up. The path must be built before the next call of this or the values are overwritten; each
  // case does so by calling it inside the MakePath that uses it.
  auto gradient = [](int16_t angle, int16_t steps) {
    Attributes a;
    a.fillKind = FK_GRADIENT;
    a.fill = kRed;
    a.fillEnd = kBlue;
    SetAtomWord(CurrentAttributes.gradient, kGradAngle, uint16_t(angle));
    SetAtomWord(CurrentAttributes.gradient, kGradSteps, uint16_t(steps));
    return a;
  };
  // Like gradient, it passes its parameters through CurrentAttributes. The fill colours stay at
  // their defaults, so only centre, shape and flags differ between two radials.
  auto radial = [](int16_t centreX, uint8_t shape, uint16_t flags) {
    Attributes a;
    a.fillKind = FK_RADIAL;
    SetAtomWord(CurrentAttributes.radial, kRadCentreX, uint16_t(centreX));
    SetAtomByte(CurrentAttributes.radial, kRadShapeByte, shape);
    SetAtomWord(CurrentAttributes.radial, kRadFlags, flags);
    return a;
  };
  // The paths are given as functions, not as finished words, because building one can change
  // CurrentAttributes. They run inside the loop, after Fresh and after the attributes have been
  // noted.
  struct Case {
    const char* what;
    std::function<std::vector<uint16_t>()> first, second;
    int16_t blendLine;
    uint8_t fillKind, lineKind;
    std::function<void(const std::vector<uint16_t>& step)> check;
  };
  // Two ways for a path to be unfilled: here the subpath has no fill atom, and in kindNone there
  // is one of kind FK_NONE. Blended with each other they give an unfilled step.
  Attributes noFill;
  noFill.fillKind = kNoAtom;
  Attributes kindNone;
  kindNone.fillKind = FK_NONE;
  Attributes wide;
  wide.width = 48;
  wide.capJoin = 0x09;
  wide.line = kBlue;
  const std::vector<Case> cases = {
      {"no fill into red: black into red", [&] { return MakePath(Rect(0, 0, 100), noFill); },
       [&] { return MakePath(Rect(500, 0, 100)); }, 0, FK_COLOR, FK_NONE,
       [](const std::vector<uint16_t>& step) {
         // The missing fill counts as black: halfway between 200 black and the red of 200 magenta
         // and 200 yellow lies 100 of each.
         EXPECT_TRUE(SameInk(FillColour(step), Ink(0, 100, 100, 100))) << InkText(FillColour(step));
       }},
      {"two paths without fill: unfilled steps", [&] { return MakePath(Rect(0, 0, 100), noFill); },
       [&] { return MakePath(Rect(500, 0, 100), kindNone); }, 0, FK_NONE, FK_NONE, nullptr},
      {"without the line box no outline", [&] { return MakePath(Rect(0, 0, 100)); },
       [&] { return MakePath(Rect(500, 0, 100), wide); }, 0, FK_COLOR, FK_NONE, nullptr},
      {"with it the second's line, its width and colour halfway, its cap and join",
       [&] { return MakePath(Rect(0, 0, 100)); }, [&] { return MakePath(Rect(500, 0, 100), wide); }, 1, FK_COLOR,
       FK_COLOR,
       [](const std::vector<uint16_t>& step) {
         const uint16_t* style = StyleOf(step);
         // The widths are 16 and 48, so halfway is 32. The cap and join byte cannot be averaged
         // and is taken whole from the second path.
         EXPECT_EQ(AtomWord(style, kLineWidth), 32);
         EXPECT_EQ(AtomByte(style, kLineCapJoinByte), 0x09);
         const ColorValue line = AtomColorValue(style, kLineColorValueByte);
         EXPECT_TRUE(SameInk(line, Ink(100, 100, 0, 100))) << InkText(line);
       }},
      {"a line of kind 0 blends as white", [&] {
         Attributes none;
         none.lineKind = FK_NONE;
         return MakePath(Rect(0, 0, 100), none);
       },
       [&] {
         Attributes red;
         red.line = kRed;
         return MakePath(Rect(500, 0, 100), red);
       },
       1, FK_COLOR, FK_COLOR,
       [](const std::vector<uint16_t>& step) {
         const ColorValue line = AtomColorValue(StyleOf(step), kLineColorValueByte);
         // White has no ink, so half of the red line's 200 magenta and 200 yellow is left. Had the
         // missing line counted as black, as a missing fill does, there would be 100 black as
         // well.
         EXPECT_TRUE(SameInk(line, Ink(0, 100, 100, 0))) << InkText(line);
       }},
      {"a plain line into a textured one: the effect runs in from its neutral bytes",
       [&] { return MakePath(Rect(0, 0, 100)); },
       [&] {
         Attributes textured;
         textured.lineKind = FK_TEXTURE;
         return MakePath(Rect(500, 0, 100), textured);
       },
       1, FK_COLOR, FK_TEXTURE,
       [](const std::vector<uint16_t>& step) {
         const uint16_t* style = StyleOf(step);
         ASSERT_EQ(AtomLength(style), kLineEffectWords);
         EXPECT_EQ(AtomWord(style, kLineEffectCode), LE_SPRAY);
         // The plain line enters with 255 in the first two bytes and 0 in the others. Halfway to
         // the textured line's bytes that is (255 + 55) / 2 = 155, (255 + 155) / 2 = 205, 100 / 2
         // = 50 and 200 / 2 = 100.
         const uint8_t expected[8] = {155, 205, 50, 0, 0, 0, 0, 100};
         for (int i = 0; i < 8; ++i) EXPECT_EQ(AtomByte(style, kLineEffectParamsByte + i), expected[i]) << i;
       }},
      {"two gradients: the angle and steps run between theirs",
       [&] { return MakePath(Rect(0, 0, 100), gradient(0, 10)); },
       [&] { return MakePath(Rect(500, 0, 100), gradient(900, 30)); }, 0, FK_GRADIENT, FK_NONE,
       [](const std::vector<uint16_t>& step) {
         const uint16_t* fill = FillOf(step);
         // Angles of 0 and 900 give 450, and 10 and 30 steps give 20.
         EXPECT_EQ(AtomShort(fill, kGradAngle), 450);
         EXPECT_EQ(AtomShort(fill, kGradSteps), 20);
       }},
      {"two radials: the centre runs, the shape is the second's, the hue flag the first's",
       [&] { return MakePath(Rect(0, 0, 100), radial(0, 1, FILL_BLEND_HUE)); },
       [&] { return MakePath(Rect(500, 0, 100), radial(100, 2, 0)); }, 0, FK_RADIAL, FK_NONE,
       [](const std::vector<uint16_t>& step) {
         const uint16_t* fill = FillOf(step);
         // Centres at 0 and 100 meet at 50. The shape is a choice rather than a quantity and comes
         // from the second path, while the hue flag is set in the first path alone and is still
         // kept.
         EXPECT_EQ(AtomShort(fill, kRadCentreX), 50);
         EXPECT_EQ(AtomByte(fill, kRadShapeByte), 2);
         EXPECT_EQ(AtomWord(fill, kRadFlags) & FILL_BLEND_HUE, FILL_BLEND_HUE);
       }},
      {"solid into a gradient: the gradient's parameters unchanged", [&] { return MakePath(Rect(0, 0, 100)); },
       [&] { return MakePath(Rect(500, 0, 100), gradient(900, 30)); }, 0, FK_GRADIENT, FK_NONE,
       [](const std::vector<uint16_t>& step) {
         const uint16_t* fill = FillOf(step);
         EXPECT_EQ(AtomShort(fill, kGradAngle), 900);
         // The second colour lies one solid fill atom behind the first. The solid red is blended
         // into both colours of the gradient: into red it stays red, and into blue it gives 100
         // cyan, 200 magenta and 100 yellow.
         const ColorValue end = AtomColorValue(fill + AtomLength(fill) + kSolidFillWords, kColorValueByte);
         EXPECT_TRUE(SameInk(end, Ink(100, 200, 100, 0))) << "red into blue: " << InkText(end);
       }},
      {"a pattern has no colour of its own and blends as black",
       [&] {
         // Written atom by atom because MakePath would store a colour in the fill, and a pattern
         // has the tile's box in those words.
         ObjectWriter w;
         w.Path();
         w.Subpath();
         w.Style(FK_COLOR);
         // Where a colour would lie, the tile's box.
         uint16_t* pattern = w.at(w.Raw(FK_PATTERN, AT_FILL, kPatternHeaderWords + 3));
         // Filling the box with 5000 makes a wrong reading visible: taken as inks, these words
         // would not give the black that the check expects.
         for (int i = kPatternBox; i < kPatternHeaderWords; ++i) SetAtomWord(pattern, i, 5000);
         Rect(0, 0, 100)(w);
         w.CloseAll();
         return w.words();
       },
       [&] { return MakePath(Rect(500, 0, 100)); }, 0, FK_COLOR, FK_NONE,
       [](const std::vector<uint16_t>& step) {
         EXPECT_TRUE(SameInk(FillColour(step), Ink(0, 100, 100, 100))) << InkText(FillColour(step));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Settings(1, 1, 1, c.blendLine);
    // Noted before the two paths are built, since the gradient and radial helpers change these
    // attributes.
    const AttributeState before = CurrentAttributes;
    // The first path is finished before the second is begun, so each takes its own gradient or
    // radial parameters from CurrentAttributes.
    const std::vector<uint16_t> first = c.first(), second = c.second();
    // Put back before the blend, which must get its parameters from the two paths and not from
    // what the helpers left behind.
    CurrentAttributes = before;
    std::vector<std::vector<uint16_t>> steps = Steps(first, second);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(AtomFlagByte(FillOf(steps[0])), c.fillKind);
    EXPECT_EQ(AtomFlagByte(StyleOf(steps[0])), c.lineKind);
    // Cases without a check are settled by the two kinds alone.
    if (c.check) c.check(steps[0]);
    // The user's attributes are as they were.
    EXPECT_EQ(std::memcmp(&CurrentAttributes, &before, sizeof before), 0);
  }
}

// In the hue model the hue runs straight from 350 degrees to 10, through
// the cyans near 180, not across red.
TEST_F(Blend, HuesRunStraightBetweenTheTwo) {
  // Nine steps make ten parts, so step 5 lies exactly halfway: 350 + (10 - 350) / 2 = 180. The
  // short way round would pass through 0 and give a red there.
  Settings(9, 1, 9, 0, 1);
  // HslToCmyk gives its results as 16-bit values in the order cyan, magenta, yellow, black, which
  // are then stored in ColorValue's order of magenta, cyan, black, yellow.
  auto hue = [](int16_t h) {
    int16_t c, m, y, k, t, last;
    HslToCmyk(h, 200, 100, &c, &m, &y, &k, &t, &last);
    Attributes a;
    a.fill = ColorValue{uint8_t(m), uint8_t(c), uint8_t(k), uint8_t(y), uint8_t(t), uint8_t(last)};
    return a;
  };
  std::vector<std::vector<uint16_t>> steps = Steps(MakePath(Rect(0, 0, 100), hue(350)), MakePath(Rect(500, 0, 100), hue(10)));
  ASSERT_EQ(steps.size(), 9u);
  const ColorValue middle = FillColour(steps[4]);  // halfway: hue 180
  int16_t r, g, b;
  CmykToRgb(middle.cyan, middle.magenta, middle.yellow, middle.black, middle.tint, middle.marker, &r, &g, &b);
  // The hue cannot be read from the inks directly, so the middle step is judged by its screen
  // colour: a cyan has little red and much green and blue.
  EXPECT_LT(r, 40) << InkText(middle);
  EXPECT_GT(g, 200);
  EXPECT_GT(b, 200);
}

// ---- Refusals ------------------------------------------------------------------------------

TEST_F(Blend, NothingIsBuiltWhenABlendCannotBe) {
  Settings(3, 1, 3);
  struct Case {
    const char* what;
    std::function<std::vector<uint16_t>()> first;
    unsigned failAllocation;
    std::string message;  // caption and text
  };
  // The triangle has four points and the rectangle five, so the pair cannot be blended point for
  // point and the work blocks for resampling are needed. The number after each path is the
  // allocation that is made to fail; 0 fails none.
  const std::vector<Case> cases = {
      {"the first work block is refused", [] { return MakePath(Polygon({{0, 0}, {100, 0}, {100, 100}})); }, 1,
       "Blend paths: Out of memory. 195"},
      {"the second work block is refused", [] { return MakePath(Polygon({{0, 0}, {100, 0}, {100, 100}})); }, 2,
       "Blend paths: Out of memory. 195"},
      {"a warped path",
       [] {
         // MakePath has no envelope, so the warped path is written by hand. The envelope and its
         // mesh are closed before the subpath begins.
         ObjectWriter w;
         w.Path();
         w.Envelope(AT_WARP, {0, 100, 0, 100});
         w.Mesh({0, 100, 0, 100});
         w.Close();
         w.Subpath();
         w.Style(FK_COLOR);
         Rect(0, 0, 100)(w);
         w.CloseAll();
         return w.words();
       },
       0,
       "Blend paths: Make warped objects and objects with perspective permanent before trying to blend selected "
       "objects."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    MessageBoxJournalClear();
    const std::vector<uint16_t> first = c.first(), second = MakePath(Rect(500, 0, 100));
    const AttributeState before = CurrentAttributes;
    // Counted after both paths exist and just before the blend, so a difference afterwards can
    // only come from blocks the blend did not free.
    const unsigned blocks = KernelTestLiveGlobalBlocks();
    // Set as late as possible so that the allocations of building the paths are not counted, and
    // reset right after the call so that the checks below are not affected.
    KernelTestFailAllocation(c.failAllocation);
    BlendPaths(first.data(), second.data());
    KernelTestFailAllocation(0);
    EXPECT_TRUE(Live(1).empty());
    EXPECT_EQ(KernelTestLiveGlobalBlocks(), blocks) << "the work blocks are freed";
    // Exactly one message is allowed. The assertion also guards the access to the first entry on
    // the next line.
    ASSERT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(MessageBoxJournal()[0].caption + ": " + MessageBoxJournal()[0].text, c.message);
    EXPECT_EQ(std::memcmp(&CurrentAttributes, &before, sizeof before), 0);
  }
  // A text object is not blended.
  Fresh();
  ObjectWriter text;
  text.Text();
  text.CloseAll();
  // The second path is a temporary that lives until the end of the statement, so its words are
  // valid throughout the call. Unlike a warped path, a text object is passed over without a
  // message.
  BlendPaths(text.words().data(), MakePath(Rect(500, 0, 100)).data());
  EXPECT_TRUE(Live(1).empty());
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// ---- The command -----------------------------------------------------------------------------

// The frame's blend: a compound step around the engine's blend and the
// grouping of its steps. One undo takes the whole blend away, one redo
// brings it back.
TEST_F(Blend, UndoRemovesTheWholeBlend) {
  Settings(4, 1, 4);
  ASSERT_LT(Draw(0, 0, 3), 0x4000);
  ASSERT_LT(Draw(500, 300, 3), 0x4000);
  // The blend command works on the selection, so both drawn paths are selected.
  SelectWhere([](int16_t, int, uint16_t*) { return true; });
  const Drawing before = Shown();
  ModifyRequest compound{};
  // Opens the step that undo will treat as one. Everything up to MK_END_COMPOUND belongs to it,
  // and the same request is passed to both calls.
  ASSERT_LT(Modify(MK_BEGIN_COMPOUND, &compound), 0x4000);
  ModifyRequest blend{};
  blend.subOperation = AS_BLEND;
  ASSERT_LT(Modify(MK_ARRANGE, &blend), 0x8000);
  // Has to follow the blend, which leaves its steps selected and the two paths deselected. The
  // group therefore takes in the four steps and neither of the sources.
  GroupSelection();
  Modify(MK_END_COMPOUND, &compound);

  std::vector<uint16_t*> live = Live(1);
  // Two paths and four steps. The steps stand at 1 to 4, between the first path at 0 and the
  // second at 5.
  ASSERT_EQ(live.size(), 6u);
  // The two paths, deselected, with the steps between them, grouped.
  const int16_t group = AtomShort(live[1], kInstGroupId);
  EXPECT_NE(group, 0);
  for (size_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(AtomFlagByte(live[i]) & AF_SELECTED, AF_SELECTED) << i;
    EXPECT_EQ(AtomShort(live[i], kInstGroupId), group) << i;
  }
  EXPECT_EQ(AtomFlagByte(live[0]) & AF_SELECTED, 0);
  EXPECT_EQ(AtomFlagByte(live[5]) & AF_SELECTED, 0);
  // The state with the blend, including the group and the selection, is what a single redo must
  // bring back.
  const Drawing blended = Shown();

  ModifyRequest none{};
  // One call only: if the blend and the grouping were separate steps, the drawing would still hold
  // the ungrouped steps here and differ from before.
  ASSERT_LT(Modify(MK_UNDO, &none), 0x4000);
  EXPECT_EQ(Shown(), before);
  ASSERT_LT(Modify(MK_REDO, &none), 0x4000);
  EXPECT_EQ(Shown(), blended);
}

// ---- The dialog ------------------------------------------------------------------------------

class BlendDialog : public Blend {
 protected:
  // Plays the given steps against the dialog and returns its result: 1 after OK, 0 after Cancel.
  static int Run(std::vector<DialogStep> steps) {
    return RunScripted(std::move(steps), [] { return RunBlendDialog(HWND()); });
  }
};

// What the fields give: at least 1 step, at most 999; the colour blends at
// least 1 and at most the typed steps before those are capped.
TEST_F(BlendDialog, OkTakesTheFieldsIntoTheSettings) {
  struct Case {
    const char *steps, *start, *end;
    bool line, hue;
    int16_t expected[5];
  };
  // In the third row the start of 2000 is within the typed 5000 and the end of 7000 is cut to it;
  // only then does the limit of 999 apply to all three. In the last row "+20" is read as 20 and
  // cut to the 12 steps. Zero and an empty field both become 1.
  const Case cases[] = {
      {"25", "3", "7", true, false, {25, 3, 7, 1, 0}},
      {"0", "0", "", false, true, {1, 1, 1, 0, 1}},
      {"5000", "2000", "7000", false, false, {999, 999, 999, 0, 0}},
      {"12", "+20", "4", false, false, {12, 12, 4, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.steps) + " " + c.start + " " + c.end);
    // Starts each row from the same known settings, so a field that was not taken over would show
    // its old value.
    Settings(10, 1, 10);
    // The steps are typed before the end colour blend, because typing them overwrites that field.
    EXPECT_EQ(Run({TypeInto(IDC_BLEND_STEPS, c.steps), TypeInto(IDC_BLEND_START, c.start),
                   TypeInto(IDC_BLEND_END, c.end), Tick(IDC_BLEND_LINE, c.line), Tick(IDC_BLEND_BY_HUE, c.hue),
                   Press(IDOK)}),
              1);
    EXPECT_EQ(std::vector<int16_t>(BlendSettings, BlendSettings + 5), std::vector<int16_t>(c.expected, c.expected + 5));
  }
}

// The dialog shows the settings; typing a number of steps sets the end
// colour blend to it; a field that is not a number keeps the dialog open;
// Cancel changes nothing; Help shows the blend's topic.
TEST_F(BlendDialog, FieldsFollowTheStepsAndRefuseWhatIsNotANumber) {
  // The end colour blend of 5 differs from the 7 steps, so the dialog must show the stored value
  // and not one derived from the steps.
  Settings(7, 2, 5, 1, 0);
  std::string shown, endAfterTyping, endAfterLetters;
  bool openAfterBadField = false;
  EXPECT_EQ(Run({Do([] {}),
                 [&](HWND d) {
                   // The last two digits are the line and hue boxes, 1 for ticked; the settings
                   // above give "7 2 5 10".
                   shown = DialogItemText(d, IDC_BLEND_STEPS) + " " + DialogItemText(d, IDC_BLEND_START) + " " +
                           DialogItemText(d, IDC_BLEND_END) + " " + std::to_string(IsDlgButtonChecked(d, IDC_BLEND_LINE)) +
                           std::to_string(IsDlgButtonChecked(d, IDC_BLEND_BY_HUE));
                 },
                 TypeInto(IDC_BLEND_STEPS, "25"), [&](HWND d) { endAfterTyping = DialogItemText(d, IDC_BLEND_END); },
                 TypeInto(IDC_BLEND_STEPS, "2x"), [&](HWND d) { endAfterLetters = DialogItemText(d, IDC_BLEND_END); },
                 Press(IDOK), [&](HWND d) { openAfterBadField = IsWindow(d) && GetActiveWindow() == d; },
                 Press(IDC_DIALOG_HELP), Press(IDCANCEL)}),
            0);
  EXPECT_EQ(shown, "7 2 5 10");
  EXPECT_EQ(endAfterTyping, "25");
  // While the steps field reads "2x" it is not a number, and the end colour blend keeps the 25
  // from the last valid entry.
  EXPECT_EQ(endAfterLetters, "25");
  // OK was pressed with "2x" still in the field: the dialog must still exist and be the active
  // window.
  EXPECT_TRUE(openAfterBadField);
  EXPECT_EQ(LastHelpRequest.context, 140);
  // Neither the refused OK nor the typed 25 has reached the settings; they are written only when
  // OK succeeds.
  EXPECT_EQ(std::vector<int16_t>(BlendSettings, BlendSettings + 5), (std::vector<int16_t>{7, 2, 5, 1, 0}));
}

}  // namespace
