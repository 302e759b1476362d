// The geometry the graphics interface library's device and the program's
// element-stream receiver both build their shapes with: marker templates,
// Bézier groups flattened in sixteenths, blended-parabola spline pieces, the
// step count of tessellated conics, and the rounding they share.
//
// Everything here is pure: it reads its arguments and writes its output
// vector, and holds no state. The point type P is any aggregate of two
// 16-bit coordinates named x and y.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace cgicurves {

// Rounds halves away from zero and holds the result to 16 bits (a value
// that is not a number gives 0).
inline int16_t RoundToCoord(double v) {
  if (!(v == v)) return 0;
  double r = v <= 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5);
  if (r > 32767.0) return 32767;
  if (r < -32768.0) return -32768;
  return int16_t(r);
}

// Holds a 32-bit coordinate to 16 bits.
inline int16_t Hold16(int32_t v) { return int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

// ---- Markers ---------------------------------------------------------------------
// The element a marker template is drawn with.
enum MarkerElement : int16_t {
  kMarkerNothing = 0,
  kMarkerPolyline = 1025,
  kMarkerDisjoint = 1026,
  kMarkerPolygon = 1031,
};
constexpr int kMarkerTypeFirst = -21;
constexpr int kMarkerTypeLast = 5;
// The design square runs from -100 to 100; a few shapes reach 114.
constexpr double kMarkerDesignSize = 200.0;

struct MarkerPoint {
  int16_t x, y;
};

namespace detail {
// A circle of 37 points every 10 degrees from (r, 0) counter-clockwise,
// from its first quarter (0 to 90 degrees).
inline void AppendCircle(std::vector<MarkerPoint>& out, const int16_t (*q)[2]) {
  for (int k = 0; k <= 36; ++k) {
    if (k <= 9) out.push_back({q[k][0], q[k][1]});
    else if (k <= 18) out.push_back({int16_t(-q[18 - k][0]), q[18 - k][1]});
    else if (k <= 27) out.push_back({int16_t(-q[k - 18][0]), int16_t(-q[k - 18][1])});
    else out.push_back({q[36 - k][0], int16_t(-q[36 - k][1])});
  }
}
inline void Append(std::vector<MarkerPoint>& out, std::initializer_list<MarkerPoint> points) {
  out.insert(out.end(), points.begin(), points.end());
}
constexpr int16_t kC100[10][2] = {{100, 0}, {99, 17}, {94, 34}, {87, 50}, {77, 64},
                                  {64, 77}, {50, 87}, {34, 94}, {17, 99}, {0, 100}};
constexpr int16_t kC76[10][2] = {{76, 0}, {75, 13}, {71, 26}, {66, 38}, {58, 49},
                                 {49, 58}, {38, 66}, {26, 71}, {13, 75}, {0, 76}};
}  // namespace detail

// The template of a marker type in design units, with the element it is
// drawn by; types outside -21 to 5, and type 0, have none.
inline MarkerElement MarkerTemplate(int type, std::vector<MarkerPoint>& out) {
  using detail::Append;
  out.clear();
  const std::initializer_list<MarkerPoint> p13 = {{100, 12},  {100, -12},  {12, -12},  {12, -100}, {-12, -100},
                                                  {-12, -12}, {-100, -12}, {-100, 12}, {-12, 12},  {-12, 100},
                                                  {12, 100},  {12, 12},    {100, 12}};
  const std::initializer_list<MarkerPoint> sq = {{100, -100}, {-100, -100}, {-100, 100}, {100, 100}, {100, -100}};
  const std::initializer_list<MarkerPoint> di = {{0, 100}, {72, 0}, {-1, -100}, {-72, 0}, {0, 100}};
  const std::initializer_list<MarkerPoint> tr = {{100, -58}, {-100, -58}, {0, 114}, {100, -58}};
  const std::initializer_list<MarkerPoint> st = {{0, 100},    {24, 25},  {104, 25},   {40, -23},
                                                 {65, -100},  {0, -53},  {-64, -100}, {-39, -23},
                                                 {-104, 25},  {-24, 25}, {0, 100}};
  switch (type) {
    case 5: Append(out, {{-100, 100}, {100, -100}, {-100, -100}, {100, 100}}); return kMarkerDisjoint;
    case 4: detail::AppendCircle(out, detail::kC100); return kMarkerPolyline;
    case 3: Append(out, {{0, 100}, {0, -100}, {87, -50}, {-87, 50}, {-87, -50}, {87, 50}}); return kMarkerDisjoint;
    case 2: Append(out, {{0, 100}, {0, -100}, {-100, 0}, {100, 0}}); return kMarkerDisjoint;
    case 1: Append(out, {{-10, -10}, {0, -10}, {0, 0}, {-10, 0}, {-10, -10}}); return kMarkerPolygon;
    case -1: Append(out, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}}); return kMarkerPolygon;
    case -2: Append(out, p13); return kMarkerPolygon;
    case -3:
      Append(out, {{20, 100}, {20, 23}, {94, 46}, {105, 9}, {32, -15}, {79, -78}, {47, -100}, {1, -37},
                   {-48, -100}, {-78, -77}, {-30, -15}, {-105, 9}, {-93, 45}, {-18, 21}, {-18, 100}, {20, 100}});
      return kMarkerPolygon;
    case -4:  // two rings filled alternately
      detail::AppendCircle(out, detail::kC100);
      detail::AppendCircle(out, detail::kC76);
      return kMarkerPolygon;
    case -5:
      Append(out, {{79, 100}, {100, 79}, {21, 0}, {100, -79}, {79, -100}, {0, -21}, {-79, -100}, {-100, -79},
                   {-21, 0}, {-100, 79}, {-79, 100}, {0, 21}, {79, 100}});
      return kMarkerPolygon;
    case -6: Append(out, sq); return kMarkerPolygon;
    case -7: Append(out, di); return kMarkerPolygon;
    case -8: Append(out, tr); return kMarkerPolygon;
    case -9: Append(out, st); return kMarkerPolygon;
    case -10: Append(out, sq); return kMarkerPolyline;
    case -11: Append(out, di); return kMarkerPolyline;
    case -12: Append(out, tr); return kMarkerPolyline;
    case -13: Append(out, st); return kMarkerPolyline;
    case -14:
      Append(out, {{0, 100}, {0, -100}, {-71, -71}, {71, 71}, {100, 0}, {-100, 0}, {-71, 71}, {71, -71}});
      return kMarkerDisjoint;
    case -15:
      Append(out, {{100, -100}, {-100, -100}, {-100, 100}, {100, 100}, {100, -100}, {-100, 100}, {100, 100},
                   {-100, -100}});
      return kMarkerPolyline;
    case -16: Append(out, {{-100, 58}, {100, 58}, {0, -114}, {-100, 58}}); return kMarkerPolyline;
    case -17: Append(out, {{100, -100}, {-100, -100}, {100, 100}, {-100, 100}, {100, -100}}); return kMarkerPolyline;
    case -18: Append(out, {{50, -50}, {-50, -50}, {-50, 50}, {50, 50}, {50, -50}}); return kMarkerPolyline;
    case -19: Append(out, p13); return kMarkerPolyline;
    case -20: Append(out, {{-100, -25}, {-100, 25}, {100, 25}, {100, -25}, {-100, -25}}); return kMarkerPolygon;
    case -21: detail::AppendCircle(out, detail::kC100); return kMarkerPolygon;
  }
  return kMarkerNothing;
}

// ---- Bézier groups -----------------------------------------------------------------
// One group of a poly-Bézier: t + 1 points from first, the last ones copies
// of the list's last point when padded.
struct BezierGroup {
  int first;
  int given;  // points of the list it takes; the rest repeat the last one
};

// The groups of n points with t points per segment: n / t groups of t + 1
// points at 0, t, 2t, ..., each ending on the next one's first point, and
// one padded group of the n mod t points behind them when there are at
// least 2. A group never reaches past the list.
inline std::vector<BezierGroup> BezierGroups(int n, int t) {
  std::vector<BezierGroup> groups;
  if (t < 1 || n < 1) return groups;
  for (int g = 0; g < n / t; ++g) {
    int first = g * t;
    int given = first + t < n ? t + 1 : n - first;
    groups.push_back({first, given});
  }
  if (n % t >= 2) groups.push_back({(n / t) * t, n % t});
  return groups;
}

// Flattens one group P0..Pt (t + 1 points) with k steps: the parameter in
// sixteenths, in 32-bit integers with a flooring shift. Groups of t = 1, 4
// or 5 give their end points only. Appends to out.
template <typename P>
void FlattenBezierGroup(const P* g, int t, int k, std::vector<P>& out) {
  int step = k == 0 ? 2 * t : (k > 16 ? 1 : 16 / k);
  if (step < 1) step = 1;
  out.push_back(g[0]);
  if (t == 2) {
    for (int d = step; d < 16; d += step) {
      int32_t u = 16 - d;
      auto at = [&](int32_t a, int32_t b, int32_t c) { return (u * u * a + 2 * u * d * b + d * d * c) >> 8; };
      out.push_back({Hold16(at(g[0].x, g[1].x, g[2].x)), Hold16(at(g[0].y, g[1].y, g[2].y))});
    }
  } else if (t == 3) {
    for (int d = step; d < 16; d += step) {
      int32_t u = 16 - d;
      auto at = [&](int32_t a, int32_t b, int32_t c, int32_t e) {
        return (u * u * u * a + 3 * u * u * d * b + 3 * u * d * d * c + d * d * d * e) >> 12;
      };
      out.push_back({Hold16(at(g[0].x, g[1].x, g[2].x, g[3].x)), Hold16(at(g[0].y, g[1].y, g[2].y, g[3].y))});
    }
  }
  out.push_back(g[t]);
}

// ---- Splines -----------------------------------------------------------------------
struct SplinePiece {
  int mode;
  int first;  // the piece's P0
};

// The pieces of a poly-spline of n points: none below 3 points.
inline std::vector<SplinePiece> SplinePieces(int n) {
  std::vector<SplinePiece> pieces;
  if (n < 3) return pieces;
  if (n == 3) return {{0, 0}};
  if (n == 4) return {{5, 0}};
  pieces.push_back({4, 0});
  for (int i = 1; i <= n - 5; ++i) pieces.push_back({2, i});
  pieces.push_back({6, n - 4});
  return pieces;
}

namespace detail {
// The parabola through r0 (s = 0), r1 (s = 8) and r2 (s = 16).
inline int32_t Parabola(int32_t r0, int32_t r1, int32_t r2, int32_t s) {
  return ((16 - s) * (2 * s * r1 + (8 - s) * r0) - s * (8 - s) * r2) / 128;
}
}  // namespace detail

// Appends the points of one spline piece of the mode (0, 2, 4, 5 or 6) from
// p[0] (p[0] to p[2] for mode 0, else p[0] to p[3]) with k steps.
template <typename P>
void FlattenSplinePiece(const P* p, int mode, int k, std::vector<P>& out) {
  int end1 = 0, end2 = 0, end3 = 0;
  switch (mode) {
    case 0: end1 = 17; break;
    case 2: end2 = 17; break;
    case 4: end1 = 8; end2 = 17; break;
    case 5: end1 = 8; end2 = 16; end3 = 16; break;
    case 6: end2 = 16; end3 = 16; break;
    default: return;
  }
  int step = k == 0 ? 8 : (k > 16 ? 1 : 16 / k);
  if (step < 1) step = 1;
  using detail::Parabola;
  auto first = [&](int32_t s) {
    return P{Hold16(Parabola(p[0].x, p[1].x, p[2].x, s)), Hold16(Parabola(p[0].y, p[1].y, p[2].y, s))};
  };
  auto second = [&](int32_t s) {
    return P{Hold16(Parabola(p[1].x, p[2].x, p[3].x, s)), Hold16(Parabola(p[1].y, p[2].y, p[3].y, s))};
  };
  for (int s = 0; s < end1; s += step) out.push_back(first(s));
  for (int s = 8; s < end2; s += step) {
    int32_t e = s - 8;
    P q1 = first(s), q2 = second(e);
    out.push_back({Hold16(((8 - e) * q1.x + e * q2.x) / 8), Hold16(((8 - e) * q1.y + e * q2.y) / 8)});
  }
  for (int s = 8; s <= end3; s += step) out.push_back(second(s));
}

// ---- Conics ------------------------------------------------------------------------
// The number of equal angle steps of a sweep (radians) of an ellipse whose
// first semi-axis is r device units, so that no chord strays more than the
// tolerance from the curve; held to 2 .. most (most at least 2).
inline int ArcStepCount(double sweep, double r, double tolerance, int most) {
  r = std::fabs(r);
  sweep = std::fabs(sweep);
  int n = 2;
  if (r > tolerance && tolerance > 0 && sweep == sweep) {
    double a = std::atan2(std::sqrt(r * r - (r - tolerance) * (r - tolerance)), r - tolerance);
    double steps = std::round(sweep / (2 * a));
    n = steps > 1e6 ? 1000000 : int(steps);
  }
  if (most < 2) most = 2;
  if (n > most) n = most;
  if (n < 2) n = 2;
  return n;
}

// ---- Conic arcs ----------------------------------------------------------------------
// Arcs are tessellated from a centre and two conjugate semi-axis vectors:
// the point at parameter t is c + a1 cos t + a2 sin t.
struct RealXY {
  double x, y;
};
constexpr int kConicOpen = -1;  // an arc
constexpr int kConicPie = 0;    // closed through the centre
constexpr int kConicChord = 1;  // closed by its chord

// The counter-clockwise sweep from angle a to angle b; a full turn when
// they are equal.
inline double SweepBetween(double a, double b) {
  constexpr double kTwoPi = 2 * M_PI;
  double s = std::fmod(b - a, kTwoPi);
  if (s < 0) s += kTwoPi;
  if (s < 1e-12) s = kTwoPi;
  return s;
}

// Appends the points of the conic from t0 over the sweep, in as many equal
// steps as the tolerance asks (at most `most`); a pie adds the centre.
template <typename P>
void TessellateConic(RealXY c, RealXY a1, RealXY a2, double t0, double sweep, int closure, double tolerance,
                     int most, std::vector<P>& out) {
  int n = ArcStepCount(sweep, std::hypot(a1.x, a1.y), tolerance, most);
  double step = sweep / n, cs = std::cos(step), sn = std::sin(step);
  double co = std::cos(t0), si = std::sin(t0);
  for (int i = 0; i <= n; ++i) {
    out.push_back({RoundToCoord(c.x + a1.x * co + a2.x * si), RoundToCoord(c.y + a1.y * co + a2.y * si)});
    double nc = co * cs - si * sn;
    si = si * cs + co * sn;
    co = nc;
  }
  if (closure == kConicPie) out.push_back({RoundToCoord(c.x), RoundToCoord(c.y)});
}

// The circle through three points: its centre, radius, the angle of the
// first point and the signed sweep to the third that passes the second.
// False when the points are collinear (there is no circle).
struct CircleArc {
  RealXY centre;
  double radius, start, sweep;
};
inline bool CircleThroughPoints(const RealXY p[3], CircleArc* arc) {
  constexpr double kTwoPi = 2 * M_PI;
  // The centre solves |c - p0| = |c - p1| = |c - p2|: two linear equations.
  double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, bx = p[2].x - p[0].x, by = p[2].y - p[0].y;
  double det = 2 * (ax * by - ay * bx);
  double scale = std::fmax(std::fmax(std::fabs(ax), std::fabs(ay)), std::fmax(std::fmax(std::fabs(bx), std::fabs(by)), 1.0));
  if (!(std::fabs(det) > 1e-9 * scale * scale)) return false;
  double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  RealXY c{p[0].x + (by * a2 - ay * b2) / det, p[0].y + (ax * b2 - bx * a2) / det};
  double t0 = std::atan2(p[0].y - c.y, p[0].x - c.x);
  double t1 = std::atan2(p[1].y - c.y, p[1].x - c.x);
  double t2 = std::atan2(p[2].y - c.y, p[2].x - c.x);
  double sweep = SweepBetween(t0, t2);
  // Counter-clockwise unless the middle point lies on the other way round.
  if (SweepBetween(t0, t1) > sweep) sweep -= kTwoPi;
  *arc = {c, std::hypot(p[0].x - c.x, p[0].y - c.y), t0, sweep};
  return true;
}

// The parameter of the direction v on the ellipse of conjugate semi-axes
// u1 and u2 (in the coordinates v is given in): v = alpha u1 + beta u2.
inline double EllipseParameter(RealXY u1, RealXY u2, RealXY v) {
  double det = u1.x * u2.y - u1.y * u2.x;
  if (det == 0) return std::atan2(v.y, v.x);
  double alpha = (v.x * u2.y - v.y * u2.x) / det, beta = (u1.x * v.y - u1.y * v.x) / det;
  return std::atan2(beta, alpha);
}

// ---- Repeated points -------------------------------------------------------------------
// Drops every point equal to the one kept before it; the count kept.
template <typename P>
int EliminateRepeated(P* points, int n) {
  if (n <= 0 || !points) return 0;
  int kept = 1;
  for (int i = 1; i < n; ++i) {
    if (points[i].x == points[kept - 1].x && points[i].y == points[kept - 1].y) continue;
    points[kept++] = points[i];
  }
  return kept;
}

}  // namespace cgicurves
