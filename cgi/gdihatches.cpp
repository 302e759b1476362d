// The device's own hatches (emulated fills): families of parallel lines
// clipped to the polygon, and stroke motifs repeated in a grid of cells
// over the polygon's bounding box. Both are drawn in the fill colour with
// a one-pixel solid pen through the device's polyline procedure.
//
// Motif strokes are clipped to the polygon here, before they are drawn:
// each stroke segment is cut at every crossing with the polygon's edges
// (all subpaths, each closed), and the pieces whose middle lies inside by
// the even-odd rule, the rule the fill uses, are drawn.
#include "cgi/gdihandlers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace cgi {

namespace {

struct Vec {
  double x, y;
};

// ---- Line families -----------------------------------------------------------------
constexpr Vec kNormals[4] = {{0, 1000}, {1000, 1000}, {-1000, 0}, {1000, -1000}};
constexpr double kFactors[10] = {1.0, 0.707106781, 0.25, 0.176776695, 2.0,
                                 1.414213562, 0.05, 0.35355339, 3.0, 2.121320343};

struct Family {
  int8_t normal;  // -1: none
  int8_t factor;
  bool pairs;  // lines numbered 2 and 3 modulo 4 are left out
};
// Two families drawn one over the other give a cross hatch; a hatch with one direction has kNone
// as its second.
struct FamilyRecord {
  Family first, second;
};
// The negative normal makes DrawLineFamilies skip the entry before it indexes kNormals or
// kFactors.
constexpr Family kNone{-1, 0, false};

// By hatch index + 26 (-26 to 6); the motif indices -20 to -17 are empty.
constexpr FamilyRecord kFamilies[33] = {
    {{1, 9, false}, {3, 9, false}},  // -26
    {{0, 8, false}, {2, 8, false}},  // -25
    {{3, 9, false}, kNone},          // -24
    {{1, 9, false}, kNone},          // -23
    {{2, 8, false}, kNone},          // -22
    {{0, 8, false}, kNone},          // -21
    {kNone, kNone},                  // -20
    {kNone, kNone},                  // -19
    {kNone, kNone},                  // -18
    {kNone, kNone},                  // -17
    {{1, 5, false}, {3, 5, false}},  // -16
    {{0, 4, false}, {2, 4, false}},  // -15
    {{3, 5, false}, kNone},          // -14
    {{1, 5, false}, kNone},          // -13
    {{2, 4, false}, kNone},          // -12
    {{0, 4, false}, kNone},          // -11
    {{2, 0, false}, {3, 1, false}},  // -10
    {{0, 0, false}, {1, 1, false}},  // -9
    {{0, 0, false}, {3, 1, false}},  // -8
    {{2, 0, false}, {1, 1, false}},  // -7
    {{1, 3, true}, {3, 3, true}},    // -6
    {{0, 2, true}, {2, 2, true}},    // -5
    {{3, 3, true}, kNone},           // -4
    {{1, 3, true}, kNone},           // -3
    {{2, 2, true}, kNone},           // -2
    {{0, 2, true}, kNone},           // -1
    {{0, 0, false}, kNone},          // 0 (not used by hatch index 0)
    {{0, 0, false}, kNone},          // 1
    {{2, 0, false}, kNone},          // 2
    {{1, 1, false}, kNone},          // 3
    {{3, 1, false}, kNone},          // 4
    {{0, 0, false}, {2, 0, false}},  // 5
    {{1, 1, false}, {3, 1, false}},  // 6
};

// The polygon: its points and subpath counts (each subpath a ring).
struct Shape {
  // Borrowed from the caller, so the points must outlive the Shape.
  const CgiPoint16* points;
  std::vector<int> counts;
};

// Takes the rings from the subpath counts when there are any, else treats all n points as one
// ring.
Shape ShapeOf(int16_t n, const CgiPoint16* points, const uint16_t* subpathCounts, uint16_t subpaths) {
  Shape s{points, {}};
  int total = 0;
  if (subpathCounts)
    for (uint16_t i = 0; i < subpaths; ++i) {
      s.counts.push_back(subpathCounts[i]);
      total += subpathCounts[i];
    }
  // Counts that do not add up to n are dropped for a single ring of n points, so that walking the
  // rings stays within the point array.
  if (!subpathCounts || total != n) s.counts = {n};
  return s;
}

// Calls edge(a, b) for every edge of every ring.
template <typename EdgeFn>
void ForEachEdge(const Shape& shape, EdgeFn edge) {
  int at = 0;
  for (int c : shape.counts) {
    // The remainder joins the last point to the first: in a ring of 4, point 3 pairs with point 0.
    // An empty ring skips the loop, so the remainder is not taken by zero. A ring that already
    // repeats its first point yields an edge of no length, which the callers have to tolerate.
    for (int i = 0; i < c; ++i) edge(shape.points[at + i], shape.points[at + (i + 1) % c]);
    at += c;
  }
}

// Sets the frame to a one-pixel solid line in the fill colour while the
// hatch draws, and puts the frame's line back afterwards.
class HatchPen {
 public:
  // Relies on f_ being declared before the saved fields, since members are initialised in
  // declaration order and the others read through it.
  HatchPen() : f_(CurrentFrame()), type_(f_.outlineType), width_(f_.outlineWidth), color_(f_.outlineColor) {
    GdiDrawState* s = TheDrawState();
    setCount_ = s->polygonSetCount;
    // The count is held at zero while the hatch's two-point lines go through the polyline
    // procedure, and comes back with the pen.
    s->polygonSetCount = 0;
    f_.outlineType = 1;
    f_.outlineWidth = 0;
    f_.outlineColor = f_.fillColor;
  }
  ~HatchPen() {
    f_.outlineType = type_;
    f_.outlineWidth = width_;
    f_.outlineColor = color_;
    TheDrawState()->polygonSetCount = setCount_;
  }
  // A copy would put the saved values back a second time, perhaps over later changes.
  HatchPen(const HatchPen&) = delete;
  HatchPen& operator=(const HatchPen&) = delete;

 private:
  GdiAttributeFrame& f_;
  int16_t type_, width_, color_;
  uint16_t setCount_;
};

// Clamps before rounding so that the narrowing cannot wrap: 40000.0 becomes 32767, not a negative
// coordinate.
int16_t RoundToShort(double v) { return int16_t(std::lround(std::clamp(v, -32768.0, 32767.0))); }

// Draws with whatever line the current frame holds, so a HatchPen has to be alive around the call.
void DrawSegment(Vec a, Vec b) {
  CgiPoint16 line[2] = {{RoundToShort(a.x), RoundToShort(a.y)}, {RoundToShort(b.x), RoundToShort(b.y)}};
  TheDevice()->procs.polyline(2, line);
}

// The y values are distances along the family's normal, the x values distances along its lines. In
// this frame each hatch line is simply a constant y.
struct Crossing {
  double ya, yb, xa, xb;  // an edge in the family's frame
};

// The fill reference point in device units.
Vec ReferencePoint() {
  const GdiAttributeFrame& f = CurrentFrame();
  // A copy, because VdcToDevice converts in place and the frame's own value must stay in VDC
  // units.
  CgiPoint16 r{f.fillReference[0], f.fillReference[1]};
  VdcToDevice(&TheDevice()->transform, 1, &r);
  return {double(r.x), double(r.y)};
}

// Draws one family of lines whose normal is n (unit), spacing s. Returns
// false when the host asked to stop.
bool DrawFamily(const Shape& shape, Vec n, double spacing, bool pairs, bool fromExtreme) {
  Vec t{-n.y, n.x};  // along the lines
  std::vector<Crossing> edges;
  double least = 0, greatest = 0;
  ForEachEdge(shape, [&](CgiPoint16 a, CgiPoint16 b) {
    double ya = a.x * n.x + a.y * n.y, yb = b.x * n.x + b.y * n.y;
    // An edge parallel to the lines has no single crossing and would divide by zero below.
    if (ya == yb) return;
    if (edges.empty()) least = greatest = ya;
    // Looking at the start points is enough: the rings are closed, so the end of one edge is the
    // start of the next.
    least = std::min(least, ya);
    greatest = std::max(greatest, ya);
    edges.push_back({ya, yb, a.x * t.x + a.y * t.y, b.x * t.x + b.y * t.y});
  });
  if (edges.empty()) return true;
  double y0 = least;
  if (!fromExtreme) {
    Vec r = ReferencePoint();
    double ry = r.x * n.x + r.y * n.y;
    // Steps from the reference point in whole spacings to the last line at or before the polygon.
    // With ry 10, spacing 4 and least 25, floor(15 / 4) is 3 and y0 is 22. Shapes that share a
    // reference point and spacing thus get lines on the same grid.
    y0 = ry + std::floor((least - ry) / spacing) * spacing;
  }
  std::vector<double> xs;
  bool fromFirst = true;
  auto drawLine = [&](double y, long number) {
    if (_ESCAPE() != 0) return false;
    if (pairs && (number % 4 == 2 || number % 4 == 3)) return true;
    xs.clear();
    for (const Crossing& e : edges) {
      // A line through a vertex is tested half a unit further on, so that two edges meeting there
      // are not both counted when the outline passes through. For edges 0 to 10 and 10 to 20 at y
      // 10, the test value 10.5 rejects the first and accepts the second. The crossing itself is
      // still computed at y.
      double test = (y == e.ya || y == e.yb) ? y + 0.5 : y;
      if (test < std::min(e.ya, e.yb) || test > std::max(e.ya, e.yb)) continue;
      xs.push_back(e.xa + (y - e.ya) * (e.xb - e.xa) / (e.yb - e.ya));
    }
    std::sort(xs.begin(), xs.end(), [](double a, double b) { return a > b; });
    // The crossings are used in twos, as entry and exit under the even-odd rule, so an odd one
    // left over has no partner.
    if (xs.size() & 1) xs.pop_back();
    size_t pairsCount = xs.size() / 2;
    for (size_t k = 0; k < pairsCount; ++k) {
      // Successive drawn lines take their stretches in opposite order, though each stretch keeps
      // its direction.
      size_t i = fromFirst ? k : pairsCount - 1 - k;
      DrawSegment({xs[2 * i] * t.x + y * n.x, xs[2 * i] * t.y + y * n.y},
                  {xs[2 * i + 1] * t.x + y * n.x, xs[2 * i + 1] * t.y + y * n.y});
    }
    fromFirst = !fromFirst;
    return true;
  };
  long number = 0;
  double y = y0, last = y0;
  // Computed from the line number instead of by repeated addition, so rounding errors do not build
  // up over many lines.
  for (; y <= greatest; y = y0 + double(++number) * spacing) {
    if (!drawLine(y, number)) return false;
    last = y;
  }
  if (fromExtreme && std::lround(last) < greatest) return drawLine(greatest, number);
  return true;
}

double BaseSpacing() {
  const int16_t* v = TheDevice()->deviceViewport;
  // One eightieth of the viewport's height: 2400 units give a spacing of 30.
  double s = std::abs(double(v[3]) - v[1]) / 80.0;
  // Lines closer than a device unit would not show apart.
  return std::max(s, 1.0);
}

void DrawLineFamilies(const Shape& shape, int16_t index) {
  double base = BaseSpacing();
  // Index 0 has one family whose direction depends on the shape: vertical lines when the bounding
  // box is at least as wide as high, else horizontal ones, so the lines run across the shorter
  // side. They start at the shape's edge, not on the reference grid.
  if (index == 0) {
    int16_t x1 = 32767, y1 = 32767, x2 = -32768, y2 = -32768;
    ForEachEdge(shape, [&](CgiPoint16 a, CgiPoint16) {
      x1 = std::min(x1, a.x), x2 = std::max(x2, a.x), y1 = std::min(y1, a.y), y2 = std::max(y2, a.y);
    });
    bool wide = x2 - x1 >= y2 - y1;
    Vec n = wide ? Vec{-1, 0} : Vec{0, 1};
    DrawFamily(shape, n, base, false, true);
    return;
  }
  // Valid for indices -26 to 6 only, which DrawPrivateHatch ensures.
  const FamilyRecord& r = kFamilies[index + 26];
  for (const Family& f : {r.first, r.second}) {
    if (f.normal < 0) continue;
    Vec n = kNormals[f.normal];
    double length = std::hypot(n.x, n.y);
    // DrawFamily projects with a unit normal, so the table's vectors are scaled first; (1000,
    // 1000) becomes (0.707, 0.707). A stop request during the first family also skips the second.
    if (!DrawFamily(shape, {n.x / length, n.y / length}, std::max(base * kFactors[f.factor], 1.0), f.pairs, false))
      return;
  }
}

// ---- Motifs ----------------------------------------------------------------------------
struct Motif {
  int16_t index;
  bool pairs;  // disjoint pairs, else polylines
  int16_t w, h;
  // 1 moves odd rows by a whole cell, which leaves the pattern aligned, 2 by half a cell and 3 by
  // a third.
  int16_t rowShift;  // the odd rows move by the cell over this
  // The end mark is looked for only where a count or an x1 is due, so zeros are fine as
  // coordinates in a polyline motif, but no pair may start at x -1.
  const int16_t* strokes;  // polylines: counts and points, ending with 0; pairs: x1 y1 x2 y2 ..., ending with -1
};

// Polylines: point count, then the points; 0 ends the motif.
constexpr int16_t kMotif37[] = {4, 0, 0, 10, 10, 50, 10, 60, 20, 0};
constexpr int16_t kMotif36[] = {
    7,  10,  15,  15,  20,  25,  25,  17,  32,  14,  37,  7,   25,  10,  15,  6,   13,  75,  20,  79,  20,  90,
    12, 95,  8,   79,  13,  75,  5,   36,  98,  50,  96,  50,  115, 42,  115, 36,  98,  6,   48,  43,  42,  50,
    57, 54,  62,  40,  55,  37,  48,  43,  4,   38,  15,  57,  15,  55,  25,  38,  15,  5,   65,  65,  85,  68,
    80, 90,  70,  87,  65,  65,  6,   80,  20,  90,  2,   100, 15,  100, 25,  95,  29,  80,  20,  5,   105, 85,
    120, 88, 118, 98,  110, 103, 105, 85,  4,   138, 114, 155, 100, 160, 120, 138, 114, 5,   125, 50,  139, 55,
    136, 40, 128, 32,  125, 50,  6,   135, 15,  145, 20,  164, 20,  160, 10,  145, 5,   135, 15,  6,   155, 78,
    180, 80, 178, 65,  160, 63,  165, 70,  155, 78,  5,   178, 38,  175, 50,  195, 55,  190, 35,  178, 38,  5,
    205, 15, 215, 10,  225, 15,  218, 20,  205, 15,  5,   235, 30,  250, 36,  248, 45,  232, 50,  235, 30,  5,
    210, 60, 225, 58,  228, 80,  215, 75,  210, 60,  4,   195, 110, 215, 98,  215, 115, 195, 110, 5,   236, 92,
    240, 78, 250, 105, 245, 100, 236, 92,  0};
// Strokes leave one side of the cell where they enter at the opposite side: the one ending at (60,
// 80) goes on from (60, 0) in the cell below, and the one ending at (80, 20) from (0, 20) in the
// next column. Changing the cell size or the row shift would break the diagonals.
constexpr int16_t kMotif35[] = {0, 0, 80, 80, 0, 20, 60, 80, 60, 0, 80, 20, -1};
constexpr int16_t kMotif34[] = {6, 0, 0, 20, 20, 27, 15, 13, 25, 20, 20, 40, 40, 0};
constexpr int16_t kMotif33[] = {0, 40, 40, 80, 0, 0, 20, 20, 40, 40, 60, 60, 40, 0, 80, 40, -1};
constexpr int16_t kMotif32[] = {8,   0,  0,   20,  20,  80,  25, 100, 30, 80,  35,  20,  50, 10, 55, 0,  60,
                                9,   40, 0,   50,  10,  130, 30, 150, 30, 130, 35,  100, 45, 90, 50, 50, 55,
                                40,  60, 8,   100, 0,   105, 10, 200, 30, 210, 35,  200, 40, 110, 50, 105, 55,
                                100, 60, 4,   180, 0,   190, 10, 200, 15, 250, 25,  3,   250, 40, 180, 55, 175,
                                60,  3,  0,   25,  30,  30,  0,  40,  0};
constexpr int16_t kMotif31[] = {19, 49, 100, 51, 98, 75, 95, 90, 80, 100, 49, 100, 51, 95, 30, 85, 20, 75, 10,
                                49, 0,  47,  1,  30, 5,  10, 20, 0,  49, 0,   51,  5,   70, 10, 85, 30, 95, 49,
                                100, 16, 49, 80, 51, 78, 55, 75, 75, 70, 80, 49, 80, 51, 75, 30, 60, 23, 49, 20,
                                48, 21, 42, 22, 30, 30, 20, 49, 20, 51, 25, 70, 49, 80, 13, 49, 65, 51, 62, 60,
                                60, 65, 49, 65, 51, 62, 40, 49, 35, 46, 37, 38, 40, 35, 49, 35, 51, 40, 60, 49,
                                65, 5,  49, 50, 50, 51, 51, 50, 50, 49, 49, 50, 0};
constexpr int16_t kMotif30[] = {0,  110, 140, 110, 0,  100, 140, 100, 0,   80, 140, 80, 0,  60, 140, 60, 0,
                                40, 70,  40,  90,  40, 140, 40,  0,   20,  40, 20,  50, 20, 100, 20, 110, 20,
                                140, 20, 0,   0,   20, 0,   35,  0,   80,  0,  90,  0,  140, 0,  -1};
constexpr int16_t kMotif29[] = {0,  20, 60, 80, 0, 0,  20, 20, 40, 40, 60, 60, 20,
                                0,  80, 60, 0,  60, 20, 80, 60, 0, 80, 20, -1};
constexpr int16_t kMotif28[] = {2, 0, 0, 40, 40, 6, 0, 0, 0, 10, 20, 10, 20, 30, 40, 30, 40, 40, 0};
constexpr int16_t kMotif27[] = {5,  80, 56, 75, 70, 82, 74, 95, 60, 80, 56, 2,  0,  40, 40, 80, 2,  0,  0,
                                80, 80, 2,  40, 0,  120, 80, 2, 80, 0,  120, 40, 5, 10, 45, 10, 34, 25, 25,
                                35, 52, 10, 45, 0};
constexpr int16_t kMotif20[] = {5, 1,  3,  2,  2,  3,  3,  2,  3,  1,  3,  5,  5,  16, 6,  15, 7,  16, 6,  16,
                                5, 16, 5,  10, 40, 11, 39, 12, 40, 11, 40, 10, 40, 5,  20, 25, 21, 24, 22, 25,
                                21, 25, 20, 25, 5, 25, 7,  26, 6,  27, 7,  26, 7,  25, 7,  5,  30, 40, 31, 39,
                                32, 40, 31, 40, 30, 40, 5, 35, 2,  36, 1,  37, 2,  36, 2,  35, 2,  5,  44, 18,
                                45, 17, 46, 18, 45, 18, 44, 18, 5, 55, 35, 56, 34, 57, 35, 56, 35, 55, 35, 0};
constexpr int16_t kMotif19[] = {0,  40, 80,  120, 0,   20, 100, 120, 0,   0, 120, 120, 20, 0,
                                120, 100, 80, 0,  120, 40, 100, 0,   120, 20, 0,   100, 20, 120, -1};
constexpr int16_t kMotif18[] = {2,  23, 8,  32, 12, 38, 16, 44, 10, 0,  30, 50, 12, 10, 52, 10, 20, 20, 38, 20, 35,
                                30, 60, 30, 28, 40, 42, 40, 50, 0,  70, 50, 62, 3,  68, 15, 40, 50, 70, 50, -1};
constexpr int16_t kMotif17[] = {0, 40, 20, 60, 0, 0, 20, 20, 40, 40, 60, 60, 40, 0, 60, 20, -1};

constexpr Motif kMotifs[] = {
    {-37, false, 80, 40, 2, kMotif37},  {-36, false, 255, 127, 2, kMotif36}, {-35, true, 80, 80, 1, kMotif35},
    {-34, false, 40, 40, 1, kMotif34},  {-33, true, 80, 80, 1, kMotif33},    {-32, false, 250, 60, 1, kMotif32},
    {-31, false, 100, 100, 2, kMotif31}, {-30, true, 140, 110, 2, kMotif30},  {-29, true, 80, 80, 1, kMotif29},
    {-28, false, 40, 40, 1, kMotif28},  {-27, false, 120, 80, 3, kMotif27},  {-20, false, 60, 43, 2, kMotif20},
    {-19, true, 120, 120, 1, kMotif19}, {-18, true, 70, 50, 2, kMotif18},    {-17, true, 80, 80, 1, kMotif17},
};

// Null means that the index has no motif, and the caller then turns to the line families.
const Motif* MotifOf(int16_t index) {
  for (const Motif& m : kMotifs)
    if (m.index == index) return &m;
  return nullptr;
}

// The motif's segments in design units, after the axis swap.
std::vector<Vec> MotifSegments(const Motif& m, bool swap, int* points) {
  std::vector<Vec> segments;
  // With the axes swapped the motif is turned a quarter, (x, y) to (-y, x), so it lies to the left
  // of its cell's origin.
  auto design = [&](int16_t x, int16_t y) { return swap ? Vec{-double(y), double(x)} : Vec{double(x), double(y)}; };
  const int16_t* s = m.strokes;
  *points = 0;
  if (m.pairs) {
    for (; s[0] != -1; s += 4) {
      segments.push_back(design(s[0], s[1]));
      segments.push_back(design(s[2], s[3]));
      *points += 2;
    }
    return segments;
  }
  // Each step passes the count and its coordinates. In kMotif37 the count 4 moves on by 9 values
  // to the closing 0, giving 3 segments and 4 points.
  for (; s[0] != 0; s += 1 + 2 * s[0]) {
    for (int i = 0; i + 1 < s[0]; ++i) {
      segments.push_back(design(s[1 + 2 * i], s[2 + 2 * i]));
      segments.push_back(design(s[3 + 2 * i], s[4 + 2 * i]));
    }
    *points += s[0];
  }
  return segments;
}

bool Inside(const Shape& shape, Vec p) {
  bool in = false;
  ForEachEdge(shape, [&](CgiPoint16 a, CgiPoint16 b) {
    // Counts the edges crossed by a ray to the right of p. The comparison of the two ends is half
    // open, so a vertex at p's height is not counted twice where the outline passes through it,
    // and a horizontal edge fails it before the division by its height.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * double(b.x - a.x) / double(b.y - a.y)) in = !in;
  });
  return in;
}

// Draws the pieces of the segment a-b that lie inside the polygon.
void DrawClipped(const Shape& shape, Vec a, Vec b) {
  // Positions along the stroke, from 0 at a to 1 at b. A stroke from (0, 0) to (10, 0) over a
  // shape spanning x 2 to 6 gets the cuts 0, 0.2, 0.6 and 1; the middles 0.1 and 0.8 are outside,
  // 0.4 is inside, and x 2 to 6 is drawn.
  std::vector<double> cuts{0.0, 1.0};
  Vec d{b.x - a.x, b.y - a.y};
  ForEachEdge(shape, [&](CgiPoint16 p, CgiPoint16 q) {
    Vec e{double(q.x - p.x), double(q.y - p.y)};
    double den = d.x * e.y - d.y * e.x;
    // Parallel or zero-length edges have no single crossing point and add no cut.
    if (den == 0) return;
    double t = ((p.x - a.x) * e.y - (p.y - a.y) * e.x) / den;
    double u = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / den;
    // t is the place on the stroke, u the place on the polygon's edge. Both ends of the edge
    // count, so a stroke through a vertex may be cut twice at one place; the empty piece between
    // is dropped below.
    if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts.push_back(t);
  });
  std::sort(cuts.begin(), cuts.end());
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    double t0 = cuts[i], t1 = cuts[i + 1];
    if (t1 - t0 <= 0) continue;
    // No crossing lies between neighbouring cuts, so the middle speaks for the whole piece.
    double tm = (t0 + t1) / 2;
    if (!Inside(shape, {a.x + d.x * tm, a.y + d.y * tm})) continue;
    DrawSegment({a.x + d.x * t0, a.y + d.y * t0}, {a.x + d.x * t1, a.y + d.y * t1});
  }
}

constexpr long kMostCells = 1L << 20;
constexpr double kMostClipTests = double(1L << 30);

void DrawMotif(const Shape& shape, int16_t n, const CgiPoint16* points, const Motif& m) {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  bool swap = d->axisSwap != 0;
  // A VDC of less than 1600 units still draws the motif at its design size.
  double c = std::max(1, std::abs(int(d->vdcExtent[3]) - d->vdcExtent[1]) / 1600);
  // The signs are dropped to keep cell sizes positive; a flipped axis therefore does not mirror
  // the motif.
  double xs = std::fabs(d->xScale), ys = std::fabs(d->yScale);
  int16_t w = swap ? m.h : m.w, h = swap ? m.w : m.h;
  // With a VDC height of 4800, c is 3; a motif 80 wide at a scale of 0.1 then gets cells 24 device
  // units wide.
  long cellW = std::lround(w * c * xs), cellH = std::lround(h * c * ys);
  int motifPoints = 0;
  std::vector<Vec> segments = MotifSegments(m, swap, &motifPoints);
  // The limit is 4 bytes per motif point against the figure buffer's capacity; a motif over it is
  // reported and nothing is drawn.
  if (uint32_t(motifPoints) * 4u > d->figureBuffer.capacity) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return;
  }
  // A cell rounded to zero would divide by zero in the cell count and keep the loops below from
  // advancing.
  if (cellW < 1 || cellH < 1) return;
  int16_t x1 = 32767, y1 = 32767, x2 = -32768, y2 = -32768;
  for (int i = 0; i < n; ++i)
    x1 = std::min(x1, points[i].x), x2 = std::max(x2, points[i].x), y1 = std::min(y1, points[i].y),
    y2 = std::max(y2, points[i].y);
  // A grid too fine for the box, or one whose clipping would take too
  // long for any host to wait for, is not drawn.
  long cells = ((long(x2) - x1) / cellW + 2) * ((long(y2) - y1) / cellH + 2);
  long edges = 0;
  for (int c : shape.counts) edges += c;
  // Multiplied as doubles, since cells times segments times edges can pass the range of a 32-bit
  // long: 2^20 cells, 40 segments and 100 edges make over 4 billion.
  if (cells > kMostCells || double(cells) * double(segments.size() / 2) * double(edges) > kMostClipTests) return;
  Vec r = ReferencePoint();
  long startX = x1, startY = y1;
  // The test for zero guards the remainder. The start only moves left or stays, so the grid does
  // not begin inside the box.
  if (long(r.x) != 0) startX -= std::labs(cellW % long(r.x));
  if (long(r.y) != 0) startY -= std::labs(cellH % long(r.y));
  GdiHatchClip saved = s->hatchClip;
  // Points at the caller's polygon just for this drawing, so the saved value must be back before
  // returning.
  s->hatchClip = {n, points, nullptr, 0};
  long row = 0;
  // Rows and columns run until an origin reaches or passes the far side of the box. That extra
  // cell covers the gap left when odd rows or columns are moved back, or when a turned motif lies
  // left of its origin.
  for (long top = startY; top < y2 + cellH; top += cellH, ++row) {
    long column = 0;
    for (long left = startX; left < x2 + cellW; left += cellW, ++column) {
      double cx = double(left), cy = double(top);
      if (!swap && (row & 1)) cx -= double(cellW / m.rowShift);
      if (swap && (column & 1)) cy -= double(cellH / m.rowShift);
      for (size_t i = 0; i + 1 < segments.size(); i += 2) {
        // The offset is rounded before the cell's origin is added, so the motif has the same shape
        // in each cell.
        Vec a{cx + std::lround(segments[i].x * c * xs), cy + std::lround(segments[i].y * c * ys)};
        Vec b{cx + std::lround(segments[i + 1].x * c * xs), cy + std::lround(segments[i + 1].y * c * ys)};
        DrawClipped(shape, a, b);
      }
    }
    // The host is asked once per row of cells. Leaving by break, not return, lets the saved hatch
    // clip be restored.
    if (_ESCAPE() != 0) break;
  }
  s->hatchClip = saved;
}

}  // namespace

void DrawPrivateHatch(int16_t n, const CgiPoint16* points, const uint16_t* subpathCounts, uint16_t subpaths) {
  GdiDevice* d = TheDevice();
  // Fewer than three points enclose no area, and without frames there is no current frame to read
  // the hatch from.
  if (!d || !points || n < 3 || !TheDrawState()->frames) return;
  int16_t index = CurrentFrame().hatchIndex;
  if (index < -37 || index > 6) return;
  Shape shape = ShapeOf(n, points, subpathCounts, subpaths);
  // Made after the early returns and kept to the end of the function, so both ways of drawing use
  // the hatch line and the frame's own line returns afterwards.
  HatchPen pen;
  // Motifs are looked up first because -20 to -17 lie within the range of kFamilies, where their
  // entries are empty.
  if (const Motif* m = MotifOf(index)) {
    DrawMotif(shape, n, points, *m);
  } else if (index >= -26) {
    DrawLineFamilies(shape, index);
  }
}

}  // namespace cgi
