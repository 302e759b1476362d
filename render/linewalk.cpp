/*
 * Turns a line between two pixels into callbacks, one per visited pixel. Both entry points first
 * get the scaled direction from Direction, then hand Walk a visitor that adds it to each pixel.
 * Walk alone decides the path, and after each major step it calls a second hook, which
 * WalkLineWithValue uses to advance its value and WalkLine leaves empty.
 */
#include "render/linewalk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/geometry.h"

namespace {

constexpr int kFixedOne = 256;  // 8.8 fixed point

// The integer length of a step: the platform's integer hypotenuse where the
// step fits 16 bits, the same root in doubles beyond.
int64_t LengthOf(int64_t dx, int64_t dy) {
  if (dx >= -32767 && dx <= 32767 && dy >= -32767 && dy <= 32767) return int64_t(IntHypot(short(dx), short(dy)));
  return int64_t(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
}

// One walk, with a visitor for each pixel and one after each major step.
template <typename Visit, typename Stepped>
void Walk(POINT from, POINT to, Visit visit, Stepped stepped) {
  int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy), minor = xMajor ? std::llabs(dy) : std::llabs(dx);
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  int x = from.x, y = from.y;
  // From (0,0) to (3,1) err starts at -1 and the visits are (0,0), (1,0), (2,0), (2,1), (3,1).
  int64_t err = 2 * minor - major;
  for (int64_t i = 0; i < major; ++i) {
    visit(x, y);
    if (xMajor) x += sx; else y += sy;
    if (err >= 0) {
      // The extra visit at the corner, before the minor step, keeps the path 4-connected.
      visit(x, y);
      if (xMajor) y += sy; else x += sx;
      err -= 2 * major;
    }
    err += 2 * minor;
    stepped();
  }
  // The loop stops short of the end point, so a line of length 0 still gets exactly one visit.
  visit(to.x, to.y);
}

void Direction(POINT from, POINT to, int* ux, int* uy, int64_t* length) {
  int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
  *length = LengthOf(dx, dy);
  *ux = *length ? int(dx * kWalkDirectionLength / *length) : 0;
  *uy = *length ? int(dy * kWalkDirectionLength / *length) : 0;
}

}  // namespace

void WalkLine(POINT from, POINT to, WalkStamp stamp) {
  int ux, uy;
  int64_t length;
  Direction(from, to, &ux, &uy, &length);
  Walk(from, to, [&](int x, int y) { stamp(x, y, ux, uy); }, [] {});
}

void WalkLineWithValue(POINT from, int startValue, POINT to, int endValue, WalkPlot plot) {
  int ux, uy;
  int64_t length;
  Direction(from, to, &ux, &uy, &length);
  int difference = int8_t(endValue - startValue);
  int dv = length ? int(int64_t(endValue - startValue) * kWalkDirectionLength / length) : 0;
  int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
  int64_t major = std::max(std::llabs(dx), std::llabs(dy));
  int increment = major ? int(difference * kFixedOne / major) : difference * kFixedOne;
  int value = startValue, sum = 0;
  auto advance = [&] {
    sum += increment;
    // Whole units move into value and the fraction stays in sum. Division and remainder both
    // truncate towards zero, so falling values work alike: -300 gives -1 and leaves -44.
    if (std::abs(sum) >= kFixedOne) {
      value += sum / kFixedOne;
      sum %= kFixedOne;
    }
  };
  Walk(from, to, [&](int x, int y) { plot(x, y, value, ux, uy, dv); }, advance);
}
