// Test helpers for the boolean engine: building path objects from outlines,
// reading result objects back, and a brute-force even-odd model over the
// flattened outlines (area, inside-ness, distance to the outline).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "model/atoms.h"
#include "model/geometry.h"

namespace shapes {

// One segment of an outline: a line to `to`, or a cubic through c1, c2.
struct Segment {
  bool curve;
  CoordPoint c1, c2, to;
};
struct Contour {
  CoordPoint start;
  std::vector<Segment> segments;
  uint8_t startType = AT_MOVE_TO;  // AT_MOVE_TO closed, AT_START_POINT open
};
using Outline = std::vector<Contour>;

// A closed polygon contour that returns to its start, as the tools write it.
inline Contour Polygon(const std::vector<CoordPoint>& pts) {
  Contour c{pts[0], {}};
  for (size_t i = 1; i < pts.size(); ++i) c.segments.push_back(Segment{false, {}, {}, pts[i]});
  c.segments.push_back(Segment{false, {}, {}, pts[0]});
  return c;
}

inline Contour Rect(int x0, int y0, int x1, int y1) {
  return Polygon({{Coord(x0), Coord(y0)}, {Coord(x1), Coord(y0)}, {Coord(x1), Coord(y1)}, {Coord(x0), Coord(y1)}});
}

// An ellipse of four cubic quarter arcs, counter-clockwise from the right.
inline Contour Ellipse(int cx, int cy, int rx, int ry) {
  const double k = 0.552284749830794;
  auto P = [](double x, double y) { return CoordPoint{RoundToShort(x), RoundToShort(y)}; };
  Contour c{P(cx + rx, cy), {}};
  double pts[4][2] = {{0.0 + cx, 0.0 + cy + ry}, {0.0 + cx - rx, 0.0 + cy}, {0.0 + cx, 0.0 + cy - ry}, {0.0 + cx + rx, 0.0 + cy}};
  double prev[2] = {0.0 + cx + rx, 0.0 + cy};
  for (auto& q : pts) {
    // Tangent directions at the quarter points.
    double dx0 = -(prev[1] - cy) / ry * rx, dy0 = (prev[0] - cx) / rx * ry;
    double dx1 = -(q[1] - cy) / ry * rx, dy1 = (q[0] - cx) / rx * ry;
    c.segments.push_back(Segment{true, P(prev[0] + k * dx0, prev[1] + k * dy0), P(q[0] - k * dx1, q[1] - k * dy1), P(q[0], q[1])});
    prev[0] = q[0];
    prev[1] = q[1];
  }
  return c;
}

// Reverses a closed contour.
inline Contour Reversed(const Contour& c) {
  Contour r;
  r.startType = c.startType;
  std::vector<CoordPoint> starts;
  CoordPoint at = c.start;
  for (const Segment& s : c.segments) {
    starts.push_back(at);
    at = s.to;
  }
  r.start = at;
  for (size_t i = c.segments.size(); i-- > 0;) {
    const Segment& s = c.segments[i];
    r.segments.push_back(Segment{s.curve, s.c2, s.c1, starts[i]});
  }
  return r;
}

// A path object: INST, one subpath container with a line style atom, the
// contours. Group id 1234, flag byte 0xA0.
inline std::vector<uint16_t> MakeObject(const Outline& outline, uint16_t subpathFlags = 0) {
  std::vector<uint16_t> w(16384, 0);
  uint16_t* inst = w.data();
  uint16_t pos = MakePathInstHeader(inst, nullptr, 1234);
  SetAtomFlagByte(inst, 0xA0);
  uint16_t sub = pos;
  pos += MakeSubpathAtom(inst + pos, nullptr, int16_t(subpathFlags), 0, 0, 0, 0);
  // A line style atom stands for the attributes that must survive.
  SetAtomHeader(inst + pos, 0x80, AT_LINE_STYLE, kLineStyleWords);
  SetAtomWord(inst + pos, 2, 0x1111);
  SetAtomWord(inst + pos, 3, 0x2222);
  SetAtomWord(inst + pos, kLineWidth, 16);
  pos += kLineStyleWords;
  for (const Contour& c : outline) {
    pos += c.startType == AT_MOVE_TO ? MakeMoveToAtom(inst + pos, PackPoint(c.start.x, c.start.y), 0x80)
                                     : MakeStartPointAtom(inst + pos, PackPoint(c.start.x, c.start.y), 0x80);
    for (const Segment& s : c.segments) {
      if (s.curve)
        pos += MakeCurveToAtom(inst + pos, PackPoint(s.to.x, s.to.y), PackPoint(s.c1.x, s.c1.y),
                               PackPoint(s.c2.x, s.c2.y), 0, 0x80);
      else
        pos += MakeLineToAtom(inst + pos, PackPoint(s.to.x, s.to.y), 0x80);
    }
  }
  SetAtomLength(inst + sub, uint16_t(pos - sub));
  SetAtomLength(inst, pos);
  w.resize(pos);
  return w;
}

// A bitmap object: a subpath holding a bitmap atom placed at the box.
inline std::vector<uint16_t> MakeBitmapObject(int x0, int x1, int y0, int y1) {
  std::vector<uint16_t> w(64, 0);
  uint16_t pos = MakePathInstHeader(w.data(), nullptr, 7);
  uint16_t sub = pos;
  pos += MakeSubpathAtom(w.data() + pos, nullptr, SF_BITMAP, 0, 0, 0, 0);
  uint16_t* b = w.data() + pos;
  SetAtomHeader(b, 0x80, AT_BITMAP, kBitmapWords);
  SetAtomWord(b, kBitmapPlacement + kBoxXMin, uint16_t(x1));  // either order is accepted
  SetAtomWord(b, kBitmapPlacement + kBoxXMax, uint16_t(x0));
  SetAtomWord(b, kBitmapPlacement + kBoxYMin, uint16_t(y0));
  SetAtomWord(b, kBitmapPlacement + kBoxYMax, uint16_t(y1));
  pos += kBitmapWords;
  SetAtomLength(w.data() + sub, uint16_t(pos - sub));
  SetAtomLength(w.data(), pos);
  w.resize(pos);
  return w;
}

// Reads the contours of a path object's first container back.
inline Outline ReadObject(const uint16_t* object) {
  Outline out;
  uint16_t len = AtomLength(object);
  for (uint16_t pos = kInstHeaderWords; pos < len; pos += AtomLength(object + pos)) {
    const uint16_t* a = object + pos;
    if (AtomTypeByte(a) != AT_SUBPATH) continue;
    for (uint16_t c = kSubpathHeaderWords; c < AtomLength(a); c += AtomLength(a + c)) {
      const uint16_t* p = a + c;
      switch (AtomTypeByte(p)) {
        case AT_MOVE_TO:
        case AT_START_POINT:
          out.push_back(Contour{{AtomShort(p, kPointX), AtomShort(p, kPointY)}, {}, AtomTypeByte(p)});
          break;
        case AT_LINE_TO:
          out.back().segments.push_back(Segment{false, {}, {}, {AtomShort(p, kPointX), AtomShort(p, kPointY)}});
          break;
        case AT_CURVE_TO:
          out.back().segments.push_back(Segment{true,
                                                {AtomShort(p, kCurveC1X), AtomShort(p, kCurveC1Y)},
                                                {AtomShort(p, kCurveC2X), AtomShort(p, kCurveC2Y)},
                                                {AtomShort(p, kCurveEndX), AtomShort(p, kCurveEndY)}});
          break;
      }
    }
  }
  return out;
}

// ---- Brute-force model over flattened outlines
struct P2 {
  double x, y;
};
using Ring = std::vector<P2>;

// Every contour flattened finely and closed back to its start.
inline std::vector<Ring> Flatten(const Outline& o) {
  std::vector<Ring> rings;
  for (const Contour& c : o) {
    Ring r{{double(c.start.x), double(c.start.y)}};
    P2 at = r[0];
    for (const Segment& s : c.segments) {
      if (!s.curve) {
        at = P2{double(s.to.x), double(s.to.y)};
        r.push_back(at);
        continue;
      }
      for (int i = 1; i <= 64; ++i) {
        double t = i / 64.0, u = 1 - t;
        double x = u * u * u * at.x + 3 * u * u * t * s.c1.x + 3 * u * t * t * s.c2.x + t * t * t * s.to.x;
        double y = u * u * u * at.y + 3 * u * u * t * s.c1.y + 3 * u * t * t * s.c2.y + t * t * t * s.to.y;
        r.push_back(P2{x, y});
      }
      at = P2{double(s.to.x), double(s.to.y)};
    }
    r.push_back(r[0]);
    rings.push_back(r);
  }
  return rings;
}

inline bool InsideEvenOdd(const std::vector<Ring>& rings, double x, double y) {
  bool in = false;
  for (const Ring& r : rings)
    for (size_t i = 0; i + 1 < r.size(); ++i) {
      const P2& a = r[i];
      const P2& b = r[i + 1];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
    }
  return in;
}

inline double DistanceToOutline(const std::vector<Ring>& rings, double x, double y) {
  double best = 1e300;
  for (const Ring& r : rings)
    for (size_t i = 0; i + 1 < r.size(); ++i) {
      double ax = r[i].x, ay = r[i].y, dx = r[i + 1].x - ax, dy = r[i + 1].y - ay;
      double l = dx * dx + dy * dy;
      double t = l > 0 ? ((x - ax) * dx + (y - ay) * dy) / l : 0;
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      double ex = ax + t * dx - x, ey = ay + t * dy - y;
      best = std::min(best, std::sqrt(ex * ex + ey * ey));
    }
  return best;
}

// Signed area (counter-clockwise positive) summed over the rings.
inline double SignedArea(const std::vector<Ring>& rings) {
  double a = 0;
  for (const Ring& r : rings)
    for (size_t i = 0; i + 1 < r.size(); ++i) a += r[i].x * r[i + 1].y - r[i + 1].x * r[i].y;
  return a / 2;
}

// The seeds of a wider sweep on demand: KWZ_BOOLEAN_SEEDS=first-last (none
// when it is not set).
inline std::vector<int> SweepSeeds() {
  std::vector<int> seeds;
  int first = 0, last = -1;
  if (const char* range = std::getenv("KWZ_BOOLEAN_SEEDS"))
    if (std::sscanf(range, "%d-%d", &first, &last) == 2)
      for (int s = first; s <= last; ++s) seeds.push_back(s);
  return seeds;
}

}  // namespace shapes
