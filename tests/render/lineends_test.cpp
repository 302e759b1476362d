/*
 * Checks the decorations at the ends of lines in three stages: the outline coordinates, the pixels
 * they leave in a memory bitmap, and the PostScript they produce. One table of probe points,
 * measured in decoration sizes along and across the line, serves both the bitmap and the
 * Ghostscript tests, so the two outputs are held to the same shapes. The last tests go through the
 * stroke routines instead, with a small hand-built path and line style. PostScript output collects
 * in a shared list of captured lines, which has to be cleared between drawings that are compared
 * within one test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/geometry.h"
#include "ps_capture.h"
#include "render/hooks.h"
#include "render/strokes.h"
#include "render/viewmapping.h"

// Found by argument lookup from the comparisons and messages of gtest.
static bool operator==(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }
static std::ostream& operator<<(std::ostream& o, CoordPoint p) { return o << "(" << p.x << ", " << p.y << ")"; }

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

using Points = std::vector<CoordPoint>;

// Copies out polygon i so that gtest can compare and print it as a whole; a count of 0 gives an
// empty vector.
Points Polygon(const LineEndShape& s, int i) { return Points(s.points[i], s.points[i] + s.count[i]); }


// The worked shapes of a line from (0, 0) to (100, 0) with size 10, one
// upward and one in negative coordinates where truncation toward zero makes
// the two wings differ.
TEST(LineEndOutline, WorkedShapes) {
  // Offsets are measured from the second point. The triangle has its tip 1 size beyond it, its
  // base 4 sizes behind it and its wings 2.5 sizes to each side, which for size 10 at (100, 0)
  // gives 110, 60 and 25. In the negative case 2.5 * 5 = 12.5, so the wings fall at -37.5 and
  // -62.5 and become -37 and -62, 13 and 12 units from the line.
  struct Case {
    const char* name;
    Coord x1, y1, x2, y2;
    int size;
    short style;
    // An empty second list means that the style has a single polygon; the expected return value is
    // derived from it.
    Points first, second;
  } cases[] = {
      {"triangle", 0, 0, 100, 0, 10, 2, {{110, 0}, {60, 25}, {60, -25}, {110, 0}}, {}},
      {"notched", 0, 0, 100, 0, 10, 1, {{110, 0}, {50, 30}, {70, 0}, {50, -30}, {110, 0}}, {}},
      {"reversed", 0, 0, 100, 0, 10, 6, {{50, 0}, {100, 25}, {100, -25}, {50, 0}}, {}},
      {"square", 0, 0, 100, 0, 10, 4, {{80, -20}, {120, -20}, {120, 20}, {80, 20}, {80, -20}}, {}},
      {"tail", 0, 0, 100, 0, 10, 5, {{60, 0}, {80, 20}, {120, 20}, {100, 0}, {120, -20}, {80, -20}, {60, 0}}, {}},
      {"barred", 0, 0, 100, 0, 10, 7, {{110, 0}, {60, 25}, {60, -25}, {110, 0}},
       {{110, 25}, {100, 25}, {100, -25}, {110, -25}, {110, 25}}},
      {"open right", 0, 0, 100, 0, 10, 8, {{110, 0}, {60, -25}, {60, 25}, {110, 0}},
       {{98, 0}, {65, 0}, {65, -16}, {98, 0}}},
      {"open left", 0, 0, 100, 0, 10, 9, {{110, 0}, {60, -25}, {60, 25}, {110, 0}},
       {{98, 0}, {65, 16}, {65, 0}, {98, 0}}},
      {"upward: left is -x", 0, 0, 0, 100, 10, 2, {{0, 110}, {-25, 60}, {25, 60}, {0, 110}}, {}},
      {"negative, odd size", -200, -50, -100, -50, 5, 2, {{-95, -50}, {-120, -37}, {-120, -62}, {-95, -50}}, {}},
      {"size 0 is size 4", 0, 0, 100, 0, 0, 2, {{104, 0}, {84, 10}, {84, -10}, {104, 0}}, {}},
  };
  for (const Case& c : cases) {
    LineEndShape s;
    short n = LineEndOutline(c.x1, c.y1, c.x2, c.y2, c.size, c.style, &s);
    // This has to stop the test on a mismatch, because the polygons compared below are only
    // meaningful when the count is right.
    ASSERT_EQ(n, c.second.empty() ? 1 : 2) << c.name;
    EXPECT_EQ(Polygon(s, 0), c.first) << c.name;
    if (n == 2) {
      EXPECT_EQ(Polygon(s, 1), c.second) << c.name;
    }
  }
}

// A dot comes back as two opposite corners of its box, 2 sizes to each side of the end point, and
// not as a closed polygon.
TEST(LineEndOutline, DotIsNotTurnedAndNothingIsDrawnForBadInput) {
  for (CoordPoint from : {CoordPoint{0, 0}, CoordPoint{100, 50}, CoordPoint{-30, -400}}) {
    LineEndShape s;
    ASSERT_EQ(LineEndOutline(from.x, from.y, 100, 0, 10, kLineEndDot, &s), 1);
    EXPECT_TRUE(s.dot);
    EXPECT_EQ(Polygon(s, 0), (Points{{120, 20}, {80, -20}}));
  }
  LineEndShape s;
  // With both ends in the same place the line has no direction, and the result is 0 even for the
  // dot, which needs none.
  for (short style = 1; style <= 9; ++style) EXPECT_EQ(LineEndOutline(5, 5, 5, 5, 10, style, &s), 0) << style;
  // Valid styles are 1 to 9; these values include both neighbours of that range.
  for (short style : {0, 10, -1, 255}) EXPECT_EQ(LineEndOutline(0, 0, 100, 0, 10, style, &s), 0) << style;
}

// For every style, width and direction the outline is the horizontal
// shape's offsets turned with the line, within the unit lost to making the
// offsets whole first.
TEST(LineEndOutline, TurnsWithTheLineForEveryWidth) {
  const double kTurns[] = {0.0, 0.5, 1.0, 2.3, 3.14159, -1.2, -2.7};
  for (short style = 1; style <= 9; ++style) {
    // The dot is left out because its two box corners stay put when the line turns.
    if (style == kLineEndDot) continue;
    for (int size : {1, 7, 16, 100, 1000}) {
      LineEndShape flat;
      // The flat line ends at the origin, so its points are already offsets from the end and can
      // be rotated without subtracting anything.
      LineEndOutline(-1000, 0, 0, 0, size, style, &flat);
      for (double turn : kTurns) {
        // The start lies 10000 units behind the origin, far enough that rounding it to whole units
        // hardly changes the direction.
        Coord x1 = RoundToShort(-10000 * std::cos(turn)), y1 = RoundToShort(-10000 * std::sin(turn));
        // The angle is taken again from the rounded start, so that the expected points follow the
        // line really passed in and not the ideal turn.
        double theta = std::atan2(-double(y1), -double(x1));
        LineEndShape s;
        ASSERT_GT(LineEndOutline(x1, y1, 0, 0, size, style, &s), 0);
        for (int poly = 0; poly < 2; ++poly)
          for (int i = 0; i < flat.count[poly]; ++i) {
            CoordPoint f = flat.points[poly][i], p = s.points[poly][i];
            // Plain rotation about the origin. For a quarter turn (x, y) becomes (-y, x), so the
            // size 10 triangle's wing at (-40, 25) goes to (-25, -40), which agrees with the
            // upward case above.
            double ex = f.x * std::cos(theta) - f.y * std::sin(theta);
            double ey = f.x * std::sin(theta) + f.y * std::cos(theta);
            EXPECT_NEAR(p.x, ex, 1.5) << "style " << style << " size " << size << " turn " << turn;
            EXPECT_NEAR(p.y, ey, 1.5) << "style " << style << " size " << size << " turn " << turn;
          }
      }
    }
  }
}

// The 16 points are four curves of four points each. A quarter arc's control points lie about
// 0.5523 of the radius from its ends: with radius 50 that is 27.6, so 50 - 27.6 gives 22 and 50 +
// 27.6 gives 78.
TEST(EllipseToBeziers, QuarterArcsOfTheBox) {
  CoordPoint q[16];
  EllipseToBeziers({0, 0}, {100, 100}, q);
  EXPECT_EQ(Points(q, q + 4), (Points{{50, 0}, {22, 0}, {0, 22}, {0, 50}}));
  EXPECT_EQ(Points(q + 8, q + 12), (Points{{50, 100}, {78, 100}, {100, 78}, {100, 50}}));
  // Each curve starts where the one before it ended (points 3 and 4, 7 and 8, 11 and 12), and the
  // last returns to the first point, so the outline has no gaps.
  for (int i = 3; i < 15; i += 4) EXPECT_EQ(q[i], q[i + 1]);
  EXPECT_EQ(q[15], q[0]);
  CoordPoint swapped[16];
  // Giving the corners in the other order must change neither the points nor their sequence.
  EllipseToBeziers({100, 100}, {0, 0}, swapped);
  EXPECT_EQ(Points(swapped, swapped + 16), Points(q, q + 16));
}

// Pixels of a decoration: inside and outside points as offsets (a, b) in
// sizes, checked for three directions on the screen and on a device.
struct Probe {
  // a runs along the line, positive beyond the end point; b runs across it, positive to the left
  // when looking along the line with y upward.
  double a, b;
  COLORREF expected;
};
// The expected colour also serves the Ghostscript test, where red stands for ink and white for
// bare paper.
struct StyleProbes {
  short style;
  std::vector<Probe> probes;
};
// Points are chosen just inside and just outside the edges. For style 2 at a = -3.5 the half-width
// is 2.5 * 4.5 / 5 = 2.25, so b = 1.5 is inside, while a = 1.5 is past the tip and a = -4.5 is
// behind the base. The point (1.6, 1.6) tells the dot from the square: it is 2.26 from the centre,
// outside a radius of 2 but inside the square. Styles 8 and 9 differ in the side that holds the
// white inset.
const std::vector<StyleProbes>& ProbeTable() {
  static const std::vector<StyleProbes> table = {
      {1, {{0.5, 0, kRed}, {-4.5, 2.5, kRed}, {-4, 0, kWhite}, {1.5, 0, kWhite}}},
      {2, {{0.5, 0, kRed}, {-3.5, 1.5, kRed}, {-3.5, -1.5, kRed}, {1.5, 0, kWhite}, {-4.5, 0, kWhite}}},
      {3, {{1.5, 0, kRed}, {-1.5, 0, kRed}, {0, 1.5, kRed}, {2.5, 0, kWhite}, {1.6, 1.6, kWhite}}},
      {4, {{1.7, 1.7, kRed}, {-1.7, -1.7, kRed}, {2.4, 0, kWhite}}},
      {5, {{-3.4, 0, kRed}, {1.5, 1.7, kRed}, {1, 0, kWhite}, {-4.5, 0, kWhite}}},
      {6, {{-4.4, 0, kRed}, {-0.5, 2, kRed}, {0.5, 0, kWhite}, {-5.5, 0, kWhite}}},
      {7, {{0.5, 2.2, kRed}, {-3.5, 1.5, kRed}, {1.5, 0, kWhite}}},
      {8, {{-3, -0.7, kWhite}, {-3, 0.7, kRed}, {-3.8, -1.9, kRed}, {1.5, 0, kWhite}}},
      {9, {{-3, 0.7, kWhite}, {-3, -0.7, kRed}, {-3.8, 1.9, kRed}, {1.5, 0, kWhite}}},
  };
  return table;
}

class LineEndPixels : public ::testing::Test {
 protected:
  static constexpr int kSide = 400;
  void SetUp() override {
    ResetRenderHooks();
    HDC screen = GdiTestScreenDC();
    dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
    // one compatible with that would have no red.
    bitmap = CreateCompatibleBitmap(screen, kSide, kSide);
    // The DC's first bitmap is kept so that it can be put back before this one is deleted; a
    // bitmap still selected in a DC cannot be deleted.
    old = SelectObject(dc, bitmap);
    brush = CreateSolidBrush(kRed);
    // 1600 % maps one drawing unit to one pixel; the page point (0, 400) is
    // at device (0, 0).
    SetupViewMappingForZoom(10, 0, kSide, 1);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Whitens the whole page first, so that a probe can only see the decoration drawn by this call.
  void Draw(CoordPoint from, CoordPoint end, int size, short style, double scale, short mode) {
    PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
    SelectObject(dc, brush);
    // Without a pen the shape is its fill alone, and no outline widens it past the edges being
    // probed.
    SelectObject(dc, GetStockObject(NULL_PEN));
    DrawLineEnd(dc, from.x, from.y, end.x, end.y, size, scale, style, mode);
  }
  // Maps a drawing point to its pixel by the mapping that belongs to the mode. The screen mode
  // uses the view mapping from SetUp and ignores the scale.
  POINT Pixel(CoordPoint p, double scale, short mode) {
    if (mode == kLineEndScreen) return MapViewPoint(p.x, p.y);
    POINT out;
    ScalePoint(p.x, p.y, &out, scale);
    return out;
  }
  HDC dc;
  HBITMAP bitmap;
  HBRUSH brush;
  HGDIOBJ old;
};

TEST_F(LineEndPixels, TipAndBaseOnScreenAndDevice) {
  struct Direction {
    // Unit vectors to the right, upward and diagonally down to the left, so that a, b and size
    // keep their length when turned.
    double dx, dy;
  } directions[] = {{1, 0}, {0, 1}, {-M_SQRT1_2, -M_SQRT1_2}};
  struct Output {
    short mode;
    double scale;
  } outputs[] = {{kLineEndScreen, 0.0}, {kLineEndDevice, 0.5}};
  const int size = 12;
  for (const Output& out : outputs)
    for (const Direction& d : directions)
      for (const StyleProbes& sp : ProbeTable()) {
        // The end point in the middle of the page, scaled back for the device.
        double mid = out.mode == kLineEndDevice ? 200 / out.scale : 200;
        // At scale 0.5 the end point is (400, 400) and the size 24, so the decoration has the same
        // 12 pixels on the device as on the screen.
        CoordPoint end{RoundToShort(mid), RoundToShort(out.mode == kLineEndDevice ? mid : 200)};
        CoordPoint from{RoundToShort(end.x - 500 * d.dx), RoundToShort(end.y - 500 * d.dy)};
        double s = out.mode == kLineEndDevice ? size / out.scale : size;
        Draw(from, end, int(s), sp.style, out.scale, out.mode);
        for (const Probe& p : sp.probes) {
          // Turns the probe with the line and adds it to the end point. For an upward line and
          // size 12, the probe (0.5, 2.2) lies 26.4 units to the left of the end and 6 above it.
          CoordPoint at{RoundToShort(end.x + s * (p.a * d.dx - p.b * d.dy)),
                        RoundToShort(end.y + s * (p.a * d.dy + p.b * d.dx))};
          POINT px = Pixel(at, out.scale, out.mode);
          // The mask drops the top byte, leaving only the three channels that RGB sets.
          EXPECT_EQ(GetPixel(dc, px.x, px.y) & 0xFFFFFF, p.expected)
              << "mode " << out.mode << " style " << sp.style << " dir (" << d.dx << ", " << d.dy << ") probe ("
              << p.a << ", " << p.b << ")";
        }
      }
}

// The probed pixel is the end point itself, which both the triangle and the dot would cover. The
// first call has a valid line and style but an unknown mode; the second has a valid mode but no
// length.
TEST_F(LineEndPixels, BadModeOrSameEndsDrawNothing) {
  Draw({0, 200}, {200, 200}, 12, kLineEndTriangle, 1.0, 3);
  EXPECT_EQ(GetPixel(dc, 200, 200) & 0xFFFFFF, kWhite);
  Draw({200, 200}, {200, 200}, 12, kLineEndDot, 0.0, kLineEndScreen);
  EXPECT_EQ(GetPixel(dc, 200, 200) & 0xFFFFFF, kWhite);
}

// PostScript: the operators of one decoration, and every style rendered by
// Ghostscript with ink at its tip and base and none beyond.
TEST(LineEndPostScript, PathOperators) {
  PSCapture capture;
  DrawLineEnd(HDC(), 0, 0, 100, 0, 10, 1.0, kLineEndTriangle, kLineEndPostScript);
  // PostScript y is 400 minus the drawing's y, so the wing at y = 25 comes out at 375. The points
  // keep the order of the outline, with the first repeated at the end.
  EXPECT_EQ(CapturedPSLines(), (std::vector<std::string>{"@N", "110.000 400.000 @MT", "60.000 375.000 @LT",
                                                          "60.000 425.000 @LT", "110.000 400.000 @LT", "@FL"}));
  CapturedPSLines().clear();
  DrawLineEnd(HDC(), 0, 0, 100, 0, 10, 1.0, kLineEndOpenRight, kLineEndPostScript);
  // A reference, not a copy: after the clear below it shows the lines of the dot.
  const std::vector<std::string>& lines = CapturedPSLines();
  ASSERT_EQ(lines.size(), 15u);
  // The begin operator and four points take entries 0 to 4. The outer triangle is then filled
  // before the colour turns white, so that the inset is painted over it.
  EXPECT_EQ(lines[5], "@CP");
  EXPECT_EQ(lines[6], "@FL");
  EXPECT_EQ(lines[7], "0.000 0.000 0.000 0.000 @CMYK");  // white
  CapturedPSLines().clear();
  DrawLineEnd(HDC(), 0, 0, 100, 0, 10, 1.0, kLineEndDot, kLineEndPostScript);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "100.000 420.000 @MT");
  // The circle of radius 20 about (100, 400) has its control points 0.5523 * 20, about 11, from
  // the arc's ends: 100 - 11 = 89 and 400 + 11 = 411.
  EXPECT_EQ(lines[2], "89.000 420.000 80.000 411.000 80.000 400.000 @CT");
}

TEST(LineEndPostScript, GhostscriptInkAtTipAndBase) {
  if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  PSCapture capture;
  // One decoration per style on a 3 x 3 grid, each pointing right with
  // size 10 and its end point at the cell's centre.
  auto cellEnd = [](short style) {
    // Style 6 is in column 2 of row 1, which gives (330, 200). Probes reach at most 55 units left
    // and 24 right of an end, so with cells 130 apart none lands on a neighbour.
    return CoordPoint{Coord(70 + ((style - 1) % 3) * 130), Coord(330 - ((style - 1) / 3) * 130)};
  };
  ColorValue black{};
  InitBlackColor(&black);
  for (const StyleProbes& sp : ProbeTable()) {
    // Styles 8 and 9 switch to white for their inset, so black is set before each decoration and
    // none depends on the colour the one before it left.
    PSSetColor(black);
    CoordPoint e = cellEnd(sp.style);
    DrawLineEnd(HDC(), Coord(e.x - 100), e.y, e.x, e.y, 10, 1.0, sp.style, kLineEndPostScript);
  }
  std::string messages;
  GreyImage image = RenderCapturedPS(&messages);
  // The messages are printed here because an image without pixels would otherwise give no hint of
  // the cause.
  ASSERT_FALSE(image.pixels.empty()) << messages;
  EXPECT_EQ(messages, "");
  for (const StyleProbes& sp : ProbeTable()) {
    CoordPoint e = cellEnd(sp.style);
    for (const Probe& p : sp.probes) {
      // Image rows count downward while drawing y counts upward, hence the subtraction from the
      // page height.
      int x = int(std::lround(e.x + 10 * p.a)), y = kPSPage - int(std::lround(e.y + 10 * p.b));
      bool ink = image.At(x, y) < 128;
      EXPECT_EQ(ink, p.expected == kRed) << "style " << sp.style << " probe (" << p.a << ", " << p.b << ")";
    }
  }
}

// A subpath (100, 200) to (300, 200) with a line style whose two ends carry
// triangles; the stroke routines place them at both ends for every width.
struct ArrowedLine {
  // A 7-word header, then two point atoms of 4 words each: their kind, their length, x and y. The
  // stroke routines are handed the first point atom at offset 7.
  std::vector<uint16_t> path{0x0700, 0, 0, 0, 0, 0, 0, 0x0300, 4, 100, 200, 0x0500, 4, 300, 200};
  uint16_t line[14]{};
  explicit ArrowedLine(int width) {
    // Word 1 holds the length of the whole path, 15 words here; a test that appends points has to
    // set it again.
    path[1] = uint16_t(path.size());
    line[0] = 0x150A;
    line[1] = 14;
    line[7] = uint16_t(width);
    SetLineBytes(line, kLineEndTriangle, kLineEndTriangle);
  }
  // Byte 25 is the second byte of word 12 and byte 26 the first of word 13, so the two styles
  // straddle a word boundary and are written as bytes.
  static void SetLineBytes(uint16_t* l, uint8_t start, uint8_t end) {
    auto* b = reinterpret_cast<uint8_t*>(l);
    b[25] = start;
    b[26] = end;
  }
};

TEST_F(LineEndPixels, StrokesPlaceBothEndsForEveryWidth) {
  std::vector<POINT> buffer(kDeviceStrokePoints);
  for (int width : {0, 4, 8, 20, 40}) {
    PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
    ArrowedLine a(width);
    StrokeRequest rq{dc, a.path.data(), buffer.data(), a.path.data() + 7, kRed, int16_t(width), a.line, 0, 0, 1.0, 0};
    StrokePathAtoms(&rq);
    // Width 0 is decorated like width 4, as in the outline test for size 0.
    int size = width == 0 ? 4 : width;
    // Half a size beyond each end on the axis lies inside the triangle's tip;
    // two sizes beyond lies outside it.
    EXPECT_EQ(GetPixel(dc, 300 + size / 2, 200) & 0xFFFFFF, kRed) << width;
    EXPECT_EQ(GetPixel(dc, 100 - size / 2, 200) & 0xFFFFFF, kRed) << width;
    // For the widest line this is x = 380, still on the 400-pixel page.
    EXPECT_EQ(GetPixel(dc, 300 + 2 * size, 200) & 0xFFFFFF, kWhite) << width;
    // The triangle's base is wider than the line.
    EXPECT_EQ(GetPixel(dc, 300 - 3 * size, 200 + 3 * size / 2) & 0xFFFFFF, kRed) << width;
  }
}

TEST(LineEndPostScript, StrokeEndsRenderedByGhostscript) {
  if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  PSCapture capture;
  ArrowedLine a(8);
  PSStrokeSubpath(HDC(), a.path.data(), a.path.data() + 7, 0, 8, a.line, 1.0, 0, 0, 0);
  std::string messages;
  GreyImage image = RenderCapturedPS(&messages);
  ASSERT_FALSE(image.pixels.empty()) << messages;
  int row = kPSPage - 200;
  EXPECT_LT(image.At(200, row), 128);            // the line
  EXPECT_LT(image.At(304, row), 128);            // the end's tip
  EXPECT_LT(image.At(96, row), 128);             // the start's tip
  EXPECT_LT(image.At(276, row - 16), 128);       // the end's base, beyond the line's width
  EXPECT_GT(image.At(320, row), 128);
  EXPECT_GT(image.At(80, row), 128);
  // The triangles of size 8 reach back only to x = 132 and x = 268. At x = 200 there is just the
  // line, 4 units to each side, so 16 units away the paper is bare.
  EXPECT_GT(image.At(200, row - 16), 128);
}

// A closed subpath is closed and stroked without decorations; an open one
// gets both, each followed by the line colour again.
TEST(LineEndPostScript, ClosedSubpathsHaveNoEnds) {
  PSCapture capture;
  ArrowedLine closed(8);
  // Closing takes both this other kind of first point and a last point equal to the first.
  closed.path[7] = 0x0400;
  closed.path.insert(closed.path.end(), {0x0500, 4, 300, 300, 0x0500, 4, 100, 200});
  closed.path[1] = uint16_t(closed.path.size());
  // The pointers are taken after the insertion, which may move the vector's storage.
  PSStrokeSubpath(HDC(), closed.path.data(), closed.path.data() + 7, 0, 8, closed.line, 1.0, 0, 0, 0);
  std::vector<std::string> lines = CapturedPSLines();
  // Guards the index size() - 2 below, which would wrap around with fewer than two lines.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "@CP");
  EXPECT_EQ(lines.back(), "@S");
  // A triangle ends in a fill, so no fill operator means that no decoration was drawn.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "@FL"), 0);

  CapturedPSLines().clear();
  ArrowedLine open(8);
  PSStrokeSubpath(HDC(), open.path.data(), open.path.data() + 7, 0, 8, open.line, 1.0, 0, 0, 0);
  lines = CapturedPSLines();
  // One fill for each end. The triangles return to their first point with a line, so they add no
  // close operator to the count below.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "@FL"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "@CP"), 0);
}

}  // namespace
