// Rounding, word copies, the integer hypotenuse, the 32000-unit direction
// measure, constraint snapping, line intersection, points along segments and
// arc handles. Differences of coordinates and their products are formed wide
// enough never to overflow; wherever the 16-bit and 32-bit forms do not
// overflow the results are the same.
#include "model/geometry.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

// The directions of a 30-degree constrain angle, the start-up default.
int16_t g_constraintTable[kConstraintTableSize] = {0,     2309,  5691,  8000,  10309, 13691, 16000,
                                                   18309, 21691, 24000, 26309, 29691, 32000};

// Newton's iteration for the integer root of s, as IntHypot specifies it; s
// is held in 64 bits so that (-32768, -32768) and the differences of two
// coordinates do not overflow.
int64_t IntRoot(int64_t s) {
  int64_t e = s >> 1;
  if (e < 1) e = 1;
  for (;;) {
    int64_t x = (e + s / e) >> 1;
    if (std::llabs(x - e) <= 2) return x;
    e = x;
  }
}

// Truncates toward zero into a word; values that do not fit a word saturate
// (they only arise from absurd widths or distances) and NaN gives 0.
short TruncateToWord(double v) {
  if (!(v == v)) return 0;
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<short>(static_cast<int32_t>(v));
}

// Rounds half away from zero without the clamp of RoundToShort.
short RoundAwayToWord(double v) { return TruncateToWord(v > 0.0 ? v + 0.5 : v - 0.5); }

// The 4000-unit tangent ratio of one octant.
int Ratio(int p, int q) {
  return RoundToShort(static_cast<double>(p) / static_cast<double>(q) * 4000.0);
}

int PseudoAngleOf(int dx, int dy) {
  if (dx == 0 && dy == 0) return 0;
  if (dx >= 0 && dy >= 0) return dy < dx ? Ratio(dy, dx) : 8000 - Ratio(dx, dy);
  if (dx >= 0) return -dy < dx ? 32000 - Ratio(-dy, dx) : 24000 + Ratio(dx, -dy);
  if (dy >= 0) return -dx > dy ? 16000 - Ratio(dy, -dx) : 8000 + Ratio(-dx, dy);
  return dy > dx ? 16000 + Ratio(dy, dx) : 24000 - Ratio(dx, dy);
}

double Hypotenuse(int dx, int dy) {
  return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}

bool SamePoint(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// ---------------------------------------------------------------- rounding

Coord RoundToShortChecked(double x, short* clamped) {
  *clamped = (x > 32767.0 || x < -32767.0 || !(x == x)) ? 1 : 0;
  return RoundToShort(x);
}

// Word by word, first word first: the direction of the copy is what makes a
// move toward lower addresses safe inside one block (CopyWordsBackward is the
// twin for moves upward). Bytes go through memcpy, so any alignment will do.
void CopyWords(void* dest, const void* src, uint16_t count) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  for (unsigned i = 0; i < count; ++i) {
    unsigned char word[2];
    std::memcpy(word, s + 2 * i, 2);
    std::memcpy(d + 2 * i, word, 2);
  }
}

void CopyWordsBackward(void* dest, const void* src, uint16_t count) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  for (unsigned i = count; i-- > 0;) {
    unsigned char word[2];
    std::memcpy(word, s + 2 * i, 2);
    std::memcpy(d + 2 * i, word, 2);
  }
}

// ---------------------------------------------------- lengths, directions

double IntHypot(short dx, short dy) {
  return static_cast<double>(IntRoot(int64_t{dx} * dx + int64_t{dy} * dy));
}

double IntHypotWide(int32_t dx, int32_t dy) {
  return static_cast<double>(IntRoot(int64_t{dx} * dx + int64_t{dy} * dy));
}

short PseudoAngle(CoordPoint p1, CoordPoint p2) {
  return static_cast<short>(PseudoAngleOf(p2.x - p1.x, p2.y - p1.y));
}

void PseudoAngleToDirection(short a, short out[2]) {
  int x, y;
  if (a <= 4000) {
    x = 4000, y = a;
  } else if (a <= 12000) {
    x = 8000 - a, y = 4000;
  } else if (a <= 20000) {
    x = -4000, y = 16000 - a;
  } else if (a <= 28000) {
    x = a - 24000, y = -4000;
  } else {
    x = 4000, y = a - 32000;
  }
  out[0] = static_cast<short>(x);
  out[1] = static_cast<short>(y);
}

short AngleDistance(short a, short b) {
  int d = std::abs(b - a);
  return static_cast<short>(d > kHalfTurn ? kFullTurn - d : d);
}

short IsWithinHalfTurn(short a, short b) {
  int d = a - b;
  if (d < 0) d += kFullTurn;
  return d < kHalfTurn ? 1 : 0;
}

short AngleMean(short a, short b) {
  int mean = (a + b) / 2;
  if (std::abs(b - a) > kHalfTurn) mean += kHalfTurn;
  if (mean > kFullTurn) mean -= kFullTurn;
  return static_cast<short>(mean);
}

short IsNearZero(double x) { return std::fabs(x) < 1e-10 ? 1 : 0; }

double CosineBetween(CoordPoint centre, CoordPoint p1, CoordPoint p2, short* direction) {
  if (SamePoint(p1, centre) || SamePoint(p2, centre)) return 2.0;
  int ax = p1.x - centre.x, ay = p1.y - centre.y;
  int bx = p2.x - centre.x, by = p2.y - centre.y;
  double l1 = Hypotenuse(ax, ay);
  double l2 = Hypotenuse(bx, by);
  int64_t dot = int64_t{ax} * bx + int64_t{ay} * by;
  int a1 = PseudoAngle(centre, p1);
  int a2 = PseudoAngle(centre, p2);
  if (a1 < kHalfTurn)
    *direction = (a1 < a2 && a2 < a1 + kHalfTurn) ? 1 : 0;
  else
    *direction = (a2 >= a1 || a2 <= a1 - kHalfTurn) ? 1 : 0;
  return static_cast<double>(dot) / (l1 * l2);
}

// ------------------------------------------------------------------ points

void SegmentOffsetVector(CoordPoint p1, CoordPoint p2, double width, short out[2]) {
  int dx = p2.x - p1.x, dy = p2.y - p1.y;
  double len = static_cast<double>(IntRoot(int64_t{dx} * dx + int64_t{dy} * dy));
  if (len < 1.0) len = 1.0;
  out[0] = RoundAwayToWord(static_cast<double>(-dy) * width / len);
  out[1] = RoundAwayToWord(static_cast<double>(dx) * width / len);
}

void ReflectPoint(CoordPoint a, CoordPoint b, short out[2]) {
  out[0] = static_cast<short>(2 * a.x - b.x);
  out[1] = static_cast<short>(2 * a.y - b.y);
}

void PerpendicularPoint(short x1, short y1, short x2, short y2, short side, short out[2]) {
  int dx = x2 - x1, dy = y2 - y1;
  if (side == 1) {
    out[0] = static_cast<short>(x2 - dy);
    out[1] = static_cast<short>(y2 + dx);
  } else {
    out[0] = static_cast<short>(x2 + dy);
    out[1] = static_cast<short>(y2 - dx);
  }
}

void PointAtDistance(CoordPoint p1, CoordPoint p2, double d, short out[2]) {
  int dx = p2.x - p1.x, dy = p2.y - p1.y;
  if (dx == 0 && dy == 0) {
    out[0] = p1.x;
    out[1] = p1.y;
    return;
  }
  double len = Hypotenuse(dx, dy);
  out[0] = RoundToShort(p1.x + dx * d / len);
  out[1] = RoundToShort(p1.y + dy * d / len);
}

short StepAlongSegment(CoordPoint p1, CoordPoint p2, short dist, short out[2]) {
  int dx = p2.x - p1.x, dy = p2.y - p1.y;
  if (dx == 0 && dy == 0) {
    out[0] = p1.x;
    out[1] = p1.y;
    return dist;
  }
  double len = Hypotenuse(dx, dy);
  double f = dist / len;
  if (f > 1.0) f = 1.0;
  out[0] = RoundToShort(p1.x + dx * f);
  out[1] = RoundToShort(p1.y + dy * f);
  return TruncateToWord(dist - len);
}

void RotatePointAbout(double point[2], short cx, short cy, double sine, double cosine) {
  double dx = point[0] - cx;
  double dy = point[1] - cy;
  point[0] = cx + dx * cosine - dy * sine;
  point[1] = cy + dy * cosine + dx * sine;
}

short LineIntersection(short x1, short y1, short x2, short y2, short x3, short y3, short x4,
                       short y4, short out[2]) {
  double a1 = static_cast<double>(x2) - x1;
  double b1 = static_cast<double>(y1) - y2;
  double c1 = b1 * x1 + a1 * y1;
  double a2 = static_cast<double>(x4) - x3;
  double b2 = static_cast<double>(y3) - y4;
  double c2 = a2 * y3 + b2 * x3;
  double det = b1 * a2 - b2 * a1;
  // Below one unit the lines are parallel for every practical purpose, and
  // the division would throw the point far off the page.
  if (std::fabs(det) < 1.0) return 0;
  out[0] = RoundToShort((a2 * c1 - c2 * a1) / det);
  out[1] = RoundToShort((c2 * b1 - b2 * c1) / det);
  return 1;
}

void ConstrainPoint(CoordPoint anchor, short point[2]) {
  int ddx = point[0] - anchor.x;
  int ddy = point[1] - anchor.y;
  int a = PseudoAngle(anchor, CoordPoint{point[0], point[1]});
  // The table ends with 32000, which no direction exceeds; the bound only
  // guards a table restored from a damaged settings record.
  int i = 1;
  while (i < kConstraintTableSize - 1 && g_constraintTable[i] < a) ++i;
  int lo = g_constraintTable[i - 1];
  int hi = g_constraintTable[i];
  int c = (a - lo > hi - a) ? hi : lo;
  short v[2];
  PseudoAngleToDirection(static_cast<short>(c), v);
  if (std::abs(v[0]) >= std::abs(v[1])) {
    point[0] = static_cast<short>(anchor.x + ddx);
    point[1] = static_cast<short>(anchor.y + RoundToShort(static_cast<double>(ddx) / v[0] * v[1]));
  } else {
    point[0] = static_cast<short>(anchor.x + RoundToShort(static_cast<double>(ddy) / v[1] * v[0]));
    point[1] = static_cast<short>(anchor.y + ddy);
  }
}

void SetConstrainAngle(double degrees) {
  std::memset(g_constraintTable, 0, sizeof g_constraintTable);
  // Reduce into 0..45: the set of directions repeats every quarter turn and
  // is symmetric about each diagonal. A negative angle gives the same set as
  // its positive twin.
  double a = std::isfinite(degrees) ? std::fmod(degrees, 90.0) : 0.0;
  if (a < 0.0) a += 90.0;
  if (a > 45.0) a = 90.0 - a;
  // A whole number of right angles: the four axes alone.
  if (a == 0.0) {
    const int16_t axes[5] = {0, 8000, 16000, 24000, 32000};
    std::memcpy(g_constraintTable, axes, sizeof axes);
    return;
  }
  int h = RoundToShort(4000.0 * std::tan(a * std::numbers::pi / 180.0));
  const int table[kConstraintTableSize] = {0,         h,     8000 - h,  8000,      8000 + h,
                                           16000 - h, 16000, 16000 + h, 24000 - h, 24000,
                                           24000 + h, 32000 - h, 32000};
  for (int i = 0; i < kConstraintTableSize; ++i)
    g_constraintTable[i] = static_cast<int16_t>(table[i]);
}

void GetConstraintTable(int16_t out[kConstraintTableSize]) {
  std::memcpy(out, g_constraintTable, sizeof g_constraintTable);
}

void SetConstraintTable(const int16_t table[kConstraintTableSize]) {
  std::memcpy(g_constraintTable, table, sizeof g_constraintTable);
}

short ArcControlPoints(CoordPoint centre, CoordPoint p1, CoordPoint p2, short c1[2], short c2[2]) {
  short direction = 0;
  double c = CosineBetween(centre, p1, p2, &direction);
  // No sweep, or a half turn, which one cubic cannot take.
  if (c == 2.0 || IsNearZero(c - 1.0) || IsNearZero(c + 1.0)) return 0;
  CoordPoint first = p1, second = p2;
  if (direction == 0) first = p2, second = p1;
  double h = std::sqrt((1.0 + c) * 0.5);
  double k = (2.0 * h - 1.0 - c) / (1.0 - c) * 4.0 * (1.0 / 3.0);
  double s = std::sqrt(1.0 - h * h);
  double t = s / h;
  double radius = Hypotenuse(p1.x - centre.x, p1.y - centre.y);
  double len = radius * k * t;
  short q[2], a[2], b[2];
  PerpendicularPoint(centre.x, centre.y, first.x, first.y, 1, q);
  PointAtDistance(first, CoordPoint{q[0], q[1]}, len, a);
  PerpendicularPoint(centre.x, centre.y, second.x, second.y, 0, q);
  PointAtDistance(second, CoordPoint{q[0], q[1]}, len, b);
  const short* toP1 = direction == 0 ? b : a;
  const short* toP2 = direction == 0 ? a : b;
  c1[0] = toP1[0], c1[1] = toP1[1];
  c2[0] = toP2[0], c2[1] = toP2[1];
  return 1;
}
