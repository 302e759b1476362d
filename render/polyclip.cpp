// Liang-Barsky clipping of a closed polygon to a rectangle, in doubles over
// the full int range of the input points (a far vertex keeps its true
// position, so its edges keep their slope), with a parameter beyond every
// real one standing for infinity. An edge that passes a corner outside the
// rectangle leaves a turning vertex at that corner, so the output stays one
// closed polygon that follows the rectangle's sides.
#include "render/scanfill.h"

#include <cstdint>

namespace {

constexpr double kInfinity = 1e30;

struct ClipOutput {
  POINT* out;
  int capacity;
  int count;
  bool overflow;
};

void Append(ClipOutput* o, int x, int y) {
  if (o->count >= o->capacity) {
    o->overflow = true;
    return;
  }
  o->out[o->count].x = x;
  o->out[o->count].y = y;
  ++o->count;
}

// A crossing on the rectangle's side: the offset along the edge, rounded
// halves away from zero, in wide integers (the offset may pass 16 bits).
int64_t Along(double t, double d) {
  double v = t * d;
  return int64_t(v < 0 ? v - 0.5 : v + 0.5);
}

// Drops repeated points and the middle one of three points on one vertical
// or horizontal line; the first and the last point always stay.
int RemoveRedundantPoints(POINT* p, int count) {
  int kept = 0;
  for (int j = 1; j < count - 1; ++j) {
    const POINT& k = p[kept];
    const POINT& c = p[j];
    const POINT& next = p[j + 1];
    bool same = c.x == k.x && c.y == k.y;
    bool vertical = k.x == c.x && c.x == next.x;
    bool horizontal = k.y == c.y && c.y == next.y;
    if (same || vertical || horizontal) continue;
    p[++kept] = c;
  }
  p[++kept] = p[count - 1];
  return kept;
}

}  // namespace

short ClipPolygonToRect(short n, const POINT* points, POINT* out, int outCapacity, short left,
                        short top, short right, short bottom, short* outLast) {
  ClipOutput o{out, outCapacity < 0 ? 0 : outCapacity, 0, false};
  for (int i = 0; i <= n && !o.overflow; ++i) {
    // The closing edge reads point 0 again instead of a copy written
    // behind the caller's last point.
    const POINT& a = points[i];
    const POINT& b = points[i == n ? 0 : i + 1];
    int64_t x = a.x, y = a.y;
    double dx = double(b.x) - double(x);
    double dy = double(b.y) - double(y);

    int xIn, xOut, yIn, yOut;
    if (dx > 0 || (dx == 0 && x > right)) {
      xIn = left;
      xOut = right;
    } else {
      xIn = right;
      xOut = left;
    }
    if (dy > 0 || (dy == 0 && y > bottom)) {
      yIn = top;
      yOut = bottom;
    } else {
      yIn = bottom;
      yOut = top;
    }

    double tOutX = dx != 0 ? (xOut - x) / dx : (left <= x && x <= right ? kInfinity : -kInfinity);
    double tOutY = dy != 0 ? (yOut - y) / dy : (top <= y && y <= bottom ? kInfinity : -kInfinity);
    double tOut1 = tOutX < tOutY ? tOutX : tOutY;
    double tOut2 = tOutX < tOutY ? tOutY : tOutX;
    if (!(tOut2 > 0.0)) continue;

    double tInX = dx != 0 ? (xIn - x) / dx : -kInfinity;
    double tInY = dy != 0 ? (yIn - y) / dy : -kInfinity;
    double tIn2 = tInX > tInY ? tInX : tInY;

    if (tOut1 < tIn2) {
      // The edge misses the rectangle; it may still turn round a corner.
      if (0.0 < tOut1 && tOut1 <= 1.0) {
        if (tInX < tInY)
          Append(&o, xOut, yIn);
        else
          Append(&o, xIn, yOut);
      }
    } else if (0.0 < tOut1 && tIn2 <= 1.0) {
      if (0.0 < tIn2) {
        if (tInX > tInY)
          Append(&o, xIn, int(y + Along(tInX, dy)));
        else
          Append(&o, int(x + Along(tInY, dx)), yIn);
      }
      if (tOut1 < 1.0) {
        if (tOutX < tOutY)
          Append(&o, xOut, int(y + Along(tOutX, dy)));
        else
          Append(&o, int(x + Along(tOutY, dx)), yOut);
      } else {
        Append(&o, b.x, b.y);
      }
    }
    if (0.0 < tOut2 && tOut2 <= 1.0) Append(&o, xOut, yOut);
  }

  if (o.overflow) {
    *outLast = 0;
    return 0;
  }
  int last = o.count - 1;
  if (o.count >= 3 && o.count <= 32767) last = RemoveRedundantPoints(out, o.count);
  short result = short(last + 1);
  *outLast = last < 2 ? 0 : short(last);
  return result;
}
