// Cubic Bezier arithmetic. Flattening is exact midpoint subdivision in 32-bit
// fixed point (15 fraction bits): only additions and shifts, no reals and no
// allocation, so the same curve always yields the same points on every host.
#include <algorithm>
#include <cmath>

#include "model/geometry.h"

namespace {

void PassUnchanged(Coord x, Coord y, POINT* out) {
  out->x = x;
  out->y = y;
}

PointMapper g_pointMapper = PassUnchanged;

// The mean of two fixed-point values, rounded toward minus infinity. The sum
// is formed in 64 bits so that any two 32-bit inputs are safe; for values made
// by PointToHalfFixed it never needs more than 32.
int32_t Mean(int32_t u, int32_t v) {
  return static_cast<int32_t>((int64_t{u} + v) >> 1);
}

FixedPoint Mean(FixedPoint a, FixedPoint b) { return FixedPoint{Mean(a.x, b.x), Mean(a.y, b.y)}; }

FixedPoint ToFixed(CoordPoint p) {
  FixedPoint f;
  PointToHalfFixed(p.x, p.y, &f.x, &f.y);
  return f;
}

// The work arrays hold level 7, the most any caller may ask for.
short LimitLevel(short level) {
  if (level < 0) return 0;
  if (level > kMaxBezierLevel) return kMaxBezierLevel;
  return level;
}

// Flattens into out (room for 2^level + 1 points); returns the point count.
int FlattenInto(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3, short level,
                CoordPoint* out) {
  FixedPoint work[kMaxFlattenPoints];
  work[0] = FixedPoint{0, 0};
  short depth = 0, count = 0;
  SubdivideBezier(ToFixed(p0), ToFixed(p1), ToFixed(p2), ToFixed(p3), LimitLevel(level), &depth,
                  &count, work);
  out[0] = p0;
  for (int i = 1; i <= count; ++i) HalfFixedToPoint(&out[i], work[i].x, work[i].y);
  return count + 1;
}

// Truncation toward zero of a value known to lie between two coordinates.
Coord Truncate(double v) { return static_cast<Coord>(static_cast<int32_t>(v)); }

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

void PointToHalfFixed(short x, short y, int32_t* fx, int32_t* fy) {
  *fx = int32_t{x} * 32768;
  *fy = int32_t{y} * 32768;
}

// Bit 14 is the half: adding it rounds to nearest with halves upward, so
// 2.5 becomes 3 and -2.5 becomes -2.
void HalfFixedToPoint(CoordPoint* out, int32_t fx, int32_t fy) {
  out->x = static_cast<Coord>((fx >> 15) + ((fx >> 14) & 1));
  out->y = static_cast<Coord>((fy >> 15) + ((fy >> 14) & 1));
}

void SubdivideBezier(FixedPoint p0, FixedPoint p1, FixedPoint p2, FixedPoint p3, short level,
                     short* depth, short* count, FixedPoint* out) {
  ++*depth;
  if (*depth > level) {
    out[++*count] = p3;
    return;
  }
  FixedPoint p01 = Mean(p0, p1), p12 = Mean(p1, p2), p23 = Mean(p2, p3);
  FixedPoint p012 = Mean(p01, p12), p123 = Mean(p12, p23);
  FixedPoint m = Mean(p012, p123);
  SubdivideBezier(p0, p01, p012, m, level, depth, count, out);
  --*depth;
  SubdivideBezier(m, p123, p23, p3, level, depth, count, out);
  --*depth;
}

short BezierLevel(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3) {
  Coord box[4];
  BezierBounds(p0, p1, p2, p3, box);
  int w = box[kBoxXMax] - box[kBoxXMin];
  int h = box[kBoxYMax] - box[kBoxYMin];
  int e = w > h ? w : h;
  // Each level doubles the pieces; the thresholds grow fourfold so that the
  // pieces stay a few hundred units long or shorter.
  if (e <= 400) return 0;
  if (e <= 1600) return 1;
  if (e <= 6400) return 2;
  return 3;
}

void FlattenBezier(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3, short level,
                   CoordPoint* out) {
  FlattenInto(p0, p1, p2, p3, level, out);
}

void FlattenBezierTo(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3, short level,
                     POINT* out) {
  CoordPoint pts[kMaxFlattenPoints];
  int n = FlattenInto(p0, p1, p2, p3, level, pts);
  for (int i = 0; i < n; ++i) g_pointMapper(pts[i].x, pts[i].y, &out[i]);
}

short FlattenBezierScaled(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3, short level,
                          CoordPoint* out, double scale) {
  CoordPoint pts[kMaxFlattenPoints];
  int n = FlattenInto(p0, p1, p2, p3, level, pts);
  for (int i = 0; i < n; ++i) {
    out[i].x = RoundToShort(pts[i].x * scale);
    out[i].y = RoundToShort(pts[i].y * scale);
  }
  return static_cast<short>(n);
}

void SetActivePointMapper(PointMapper mapper) { g_pointMapper = mapper ? mapper : PassUnchanged; }

PointMapper ActivePointMapper() { return g_pointMapper; }

void BezierBounds(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3, Coord box[4]) {
  CoordPoint pts[33];
  FlattenInto(p0, p1, p2, p3, 5, pts);
  box[kBoxXMin] = kBoundsLimit;
  box[kBoxXMax] = -kBoundsLimit;
  box[kBoxYMin] = kBoundsLimit;
  box[kBoxYMax] = -kBoundsLimit;
  for (const CoordPoint& p : pts) {
    if (p.x < box[kBoxXMin]) box[kBoxXMin] = p.x;
    if (p.x > box[kBoxXMax]) box[kBoxXMax] = p.x;
    if (p.y < box[kBoxYMin]) box[kBoxYMin] = p.y;
    if (p.y > box[kBoxYMax]) box[kBoxYMax] = p.y;
  }
}

void SplitBezier(double t, CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3,
                 CoordPoint q[7]) {
  // A split outside the curve has no meaning; holding t to 0..1 also keeps
  // every computed point between the input coordinates.
  if (!(t >= 0.0)) t = 0.0;
  if (t > 1.0) t = 1.0;
  double a01x = Lerp(p0.x, p1.x, t), a01y = Lerp(p0.y, p1.y, t);
  double a12x = Lerp(p1.x, p2.x, t), a12y = Lerp(p1.y, p2.y, t);
  double a23x = Lerp(p2.x, p3.x, t), a23y = Lerp(p2.y, p3.y, t);
  double b012x = Lerp(a01x, a12x, t), b012y = Lerp(a01y, a12y, t);
  double b123x = Lerp(a12x, a23x, t), b123y = Lerp(a12y, a23y, t);
  double sx = Lerp(b012x, b123x, t), sy = Lerp(b012y, b123y, t);
  q[0] = p0;
  q[1] = CoordPoint{Truncate(a01x), Truncate(a01y)};
  q[2] = CoordPoint{Truncate(b012x), Truncate(b012y)};
  q[3] = CoordPoint{Truncate(sx), Truncate(sy)};
  q[4] = CoordPoint{Truncate(b123x), Truncate(b123y)};
  q[5] = CoordPoint{Truncate(a23x), Truncate(a23y)};
  q[6] = p3;
}

double PointDistance(CoordPoint p1, CoordPoint p2) {
  double dx = static_cast<double>(p2.x) - p1.x;
  double dy = static_cast<double>(p2.y) - p1.y;
  return std::sqrt(dx * dx + dy * dy);
}

double BezierNearestParameter(CoordPoint p, CoordPoint p0, CoordPoint p1, CoordPoint p2,
                              CoordPoint p3) {
  CoordPoint s[65];
  FlattenInto(p0, p1, p2, p3, 6, s);
  int best = 0;
  double bestD = PointDistance(p, s[0]);
  for (int i = 1; i <= 64; ++i) {
    double d = PointDistance(p, s[i]);
    if (d < bestD) best = i, bestD = d;
  }
  if (best == 0) return 0.0;
  if (best == 64) return 1.0;
  double dPrev = PointDistance(p, s[best - 1]);
  double dNext = PointDistance(p, s[best + 1]);
  const double step = 1.0 / 64;
  // The sample moves toward its nearer neighbour by the share of a step the
  // distances suggest. A point lying on the sample (and on the neighbour,
  // where the curve stalls) is the sample itself: no share, and no 0/0.
  if (dNext <= dPrev) {
    double share = dNext + bestD > 0.0 ? bestD / (dNext + bestD) : 0.0;
    return (best + share) * step;
  }
  double share = dPrev + bestD > 0.0 ? bestD / (dPrev + bestD) : 0.0;
  return (best - share) * step;
}

short PointNearSegment(short x1, short y1, short x2, short y2, short px, short py,
                       short tolerance) {
  int tol = tolerance;
  int xmin = x1 < x2 ? x1 : x2, xmax = x1 < x2 ? x2 : x1;
  int ymin = y1 < y2 ? y1 : y2, ymax = y1 < y2 ? y2 : y1;
  // Beyond the ends of the segment this grown box is the only limit.
  if (xmin - tol > px || xmax + tol < px) return 0;
  if (ymin - tol > py || ymax + tol < py) return 0;
  if (x1 == x2 && y1 == y2)
    return PointDistance(CoordPoint{x1, y1}, CoordPoint{px, py}) <= tol ? 1 : 0;
  double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  double cross = (static_cast<double>(px) - x1) * dy - (static_cast<double>(py) - y1) * dx;
  double dist = std::fabs(cross) / std::sqrt(dx * dx + dy * dy);
  return dist <= tol ? 1 : 0;
}

short BezierNearPoint(CoordPoint start, CoordPoint end, CoordPoint c1, CoordPoint c2, short x,
                      short y, short tolerance) {
  const CoordPoint q[4] = {start, end, c1, c2};
  int xmin = q[0].x, xmax = q[0].x, ymin = q[0].y, ymax = q[0].y;
  for (const CoordPoint& p : q) {
    if (p.x < xmin) xmin = p.x;
    if (p.x > xmax) xmax = p.x;
    if (p.y < ymin) ymin = p.y;
    if (p.y > ymax) ymax = p.y;
  }
  // The curve lies inside the hull of its four points, so a point outside
  // their grown box cannot be near it.
  if (xmin - tolerance > x || xmax + tolerance < x) return 0;
  if (ymin - tolerance > y || ymax + tolerance < y) return 0;
  CoordPoint pts[33];
  FlattenInto(start, c1, c2, end, 5, pts);
  for (int i = 0; i < 32; ++i)
    if (PointNearSegment(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, x, y, tolerance))
      return 1;
  return 0;
}

void CircleBezierPoints(short cx, short cy, short px, short py, CoordPoint out[13]) {
  int r = RoundToShort(PointDistance(CoordPoint{cx, cy}, CoordPoint{px, py}));
  // 4/3 x (sqrt(2) - 1): the handle length of one cubic per quarter circle.
  int k = RoundToShort(r * 0.552284749830794);
  auto at = [](int x, int y) { return CoordPoint{static_cast<Coord>(x), static_cast<Coord>(y)}; };
  int tx = cx, ty = cy + r;
  int lx = cx - r, ly = cy;
  int bx = cx, by = cy - r;
  int rx = cx + r, ry = cy;
  out[0] = at(tx, ty);
  out[1] = at(tx - k, ty);
  out[2] = at(lx, ly + k);
  out[3] = at(lx, ly);
  out[4] = at(lx, ly - k);
  out[5] = at(bx - k, by);
  out[6] = at(bx, by);
  out[7] = at(bx + k, by);
  out[8] = at(rx, ry - k);
  out[9] = at(rx, ry);
  out[10] = at(rx, ry + k);
  out[11] = at(tx + k, ty);
  out[12] = at(tx, ty);
}

void EllipseToBeziers(CoordPoint corner1, CoordPoint corner2, CoordPoint out[16]) {
  const int xmin = std::min(corner1.x, corner2.x), xmax = std::max(corner1.x, corner2.x);
  const int ymin = std::min(corner1.y, corner2.y), ymax = std::max(corner1.y, corner2.y);
  const int cx = RoundToShort((double(xmax) + xmin) * 0.5), cy = RoundToShort((double(ymin) + ymax) * 0.5);
  const int kx = RoundToShort((cx - xmin) * 0.552284749830794), ky = RoundToShort((ymax - cy) * 0.552284749830794);
  auto at = [](int x, int y) { return CoordPoint{RoundToShort(x), RoundToShort(y)}; };
  const CoordPoint p[16] = {
      at(cx, ymin), at(cx - kx, ymin), at(xmin, cy - ky), at(xmin, cy),
      at(xmin, cy), at(xmin, cy + ky), at(cx - kx, ymax), at(cx, ymax),
      at(cx, ymax), at(cx + kx, ymax), at(xmax, cy + ky), at(xmax, cy),
      at(xmax, cy), at(xmax, cy - ky), at(cx + kx, ymin), at(cx, ymin),
  };
  for (int i = 0; i < 16; ++i) out[i] = p[i];
}

namespace {

// 1 - 0.552284749830794: where a rounded corner's control points lie,
// measured from the corner, as a share of the radius.
constexpr double kRoundCornerControl = 0.447715250169206;

}  // namespace

void RoundRectOutline(CoordPoint corner1, CoordPoint corner2, Coord radius, CoordPoint out[kRoundRectPoints]) {
  const int x0 = std::min(corner1.x, corner2.x), x1 = std::max(corner1.x, corner2.x);
  const int y0 = std::min(corner1.y, corner2.y), y1 = std::max(corner1.y, corner2.y);
  // Each coordinate halved before the difference, as an arithmetic shift.
  const int r = std::min({(x1 >> 1) - (x0 >> 1), (y1 >> 1) - (y0 >> 1), int(radius)});
  const int k = RoundToShort(r * kRoundCornerControl);
  auto at = [](int x, int y) { return CoordPoint{RoundToShort(x), RoundToShort(y)}; };
  const CoordPoint p[kRoundRectPoints] = {
      at(x0 + r, y0), at(x0 + k, y0), at(x0, y0 + k), at(x0, y0 + r),
      at(x0, y1 - r), at(x0, y1 - k), at(x0 + k, y1), at(x0 + r, y1),
      at(x1 - r, y1), at(x1 - k, y1), at(x1, y1 - k), at(x1, y1 - r),
      at(x1, y0 + r), at(x1, y0 + k), at(x1 - k, y0), at(x1 - r, y0),
  };
  std::copy(p, p + kRoundRectPoints, out);
}
