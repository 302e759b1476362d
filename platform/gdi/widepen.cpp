// Wide pens. A wide line is the union of the pen's dot at every vertex and
// one quadrilateral per segment: the segment moved out by the pen's half
// width on each side, the offset rounded to whole pixels. The offset on
// the side facing right (positive x) rounds away from the segment, the
// other side to nearest with halves up, so that the body keeps the width
// of the dot although a polygon's right and bottom edges are left out. A
// wide outline of a curved figure strokes the figure's one-pixel border,
// pixel by pixel, as a closed wide polyline.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdi/raster.h"

namespace gdi {
namespace {

// Rows beyond this distance are never drawn (the surfaces are far
// smaller) and are dropped, so a wild coordinate cannot make work huge.
constexpr int64_t kRowLimit = 65536;
constexpr int kFarVertex = 1 << 30;
// Offsets computed for slanted segments lean this much outward, so that
// offsets landing on a whole or half pixel round as the reference rounds
// them.
constexpr double kOutwardLean = 1e-9;

// Adds a span, widening the row's last span instead where the two overlap
// or touch: strokes add the spans of neighbouring dots one after another,
// and merging them at once keeps the rows short.
void AddMerged(SpanSet& out, int y, int x0, int x1) {
  if (x0 >= x1) return;
  if (!out.rows.empty() && y >= out.y0 && y - int64_t(out.y0) < static_cast<int64_t>(out.rows.size())) {
    auto& row = out.rows[static_cast<size_t>(y - out.y0)];
    if (!row.empty() && x0 <= row.back().x1 && x1 >= row.back().x0) {
      row.back().x0 = std::min(row.back().x0, x0);
      row.back().x1 = std::max(row.back().x1, x1);
      return;
    }
  }
  out.Add(y, x0, x1);
}

// The pen's dot: the ellipse figure of a width-square box around the
// origin (up and left of it for even widths), one span per row.
struct Dot {
  int top = 0;
  std::vector<Span> rows;
};

Dot MakeDot(int width) {
  Dot dot;
  SpanSet s;
  const int l = -(width / 2);
  FigureEllipseSpans(l, l, l + width, l + width, s);
  dot.top = s.y0;
  for (const auto& row : s.rows) dot.rows.push_back(row.empty() ? Span{0, 0} : row[0]);
  return dot;
}

void AddDot(const Dot& dot, POINT at, SpanSet& out) {
  // Vertices far beyond any surface have no dot, so that no row overflows.
  if (std::llabs(int64_t(at.x)) >= kFarVertex || std::llabs(int64_t(at.y)) >= kFarVertex) return;
  for (size_t i = 0; i < dot.rows.size(); ++i) {
    int y = at.y + dot.top + static_cast<int>(i);
    if (y >= -kRowLimit && y < kRowLimit) AddMerged(out, y, at.x + dot.rows[i].x0, at.x + dot.rows[i].x1);
  }
}

struct Offset {
  int64_t x, y;
};

// A side's offset u (the half width along the segment's normal) in whole
// pixels: away from zero on the side facing right, else to nearest.
Offset SideOffset(double ux, double uy) {
  if (ux > 0) return Offset{static_cast<int64_t>(std::ceil(ux)), static_cast<int64_t>(uy > 0 ? std::ceil(uy) : std::floor(uy))};
  return Offset{static_cast<int64_t>(std::floor(ux + 0.5)), static_cast<int64_t>(std::floor(uy + 0.5))};
}

// Fills the convex quadrilateral of integer corners by the polygon rule
// (left and top edges in, right and bottom edges out).
void QuadSpans(const int64_t* xs, const int64_t* ys, SpanSet& out) {
  int64_t ymin = std::max(*std::min_element(ys, ys + 4), -kRowLimit);
  int64_t ymax = std::min(*std::max_element(ys, ys + 4), kRowLimit);
  for (int64_t y = ymin; y < ymax; ++y) {
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int i = 0; i < 4; ++i) {
      int j = (i + 1) & 3;
      int64_t ax = xs[i], ay = ys[i], bx = xs[j], by = ys[j];
      if (ay == by) continue;
      if (ay > by) std::swap(ax, bx), std::swap(ay, by);
      if (y < ay || y >= by) continue;
      int64_t x = ax + CeilDiv((y - ay) * (bx - ax), by - ay);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    if (lo < hi) AddMerged(out, static_cast<int>(y), static_cast<int>(std::max<int64_t>(lo, INT32_MIN)),
                           static_cast<int>(std::min<int64_t>(hi, INT32_MAX)));
  }
}

void SegmentBody(POINT a, POINT b, int width, SpanSet& out) {
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  // A step to a side neighbour lies inside the two dots (their middle row
  // or column spans the pen's width).
  if (std::llabs(dx) + std::llabs(dy) <= 1) return;
  // Dividing last keeps the offsets of level and upright segments exact.
  const double len = 2.0 * std::hypot(double(dx), double(dy));
  const double lean = dx != 0 && dy != 0 ? 1 + kOutwardLean : 1;
  const double ux = -double(dy) * width / len * lean, uy = double(dx) * width / len * lean;
  const Offset p = SideOffset(ux, uy), q = SideOffset(-ux, -uy);
  const int64_t xs[4] = {a.x + p.x, b.x + p.x, b.x + q.x, a.x + q.x};
  const int64_t ys[4] = {a.y + p.y, b.y + p.y, b.y + q.y, a.y + q.y};
  QuadSpans(xs, ys, out);
}

}  // namespace

void WideLineSpans(const POINT* pts, int n, int width, SpanSet& out) {
  // A very wide pen along a pixel chain (a curve's outline) takes every
  // few pixels only: the bodies between them hide the difference, and the
  // work stays near the chain's length rather than length times width.
  constexpr int kExactWidth = 64, kDotsPerWidth = 16;
  std::vector<POINT> sparse;
  if (width > kExactWidth && n > 2) {
    const int every = width / kDotsPerWidth;
    auto unit = [](POINT a, POINT b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
    int last = 0;
    sparse.push_back(pts[0]);
    for (int i = 1; i < n; ++i) {
      bool inChain = i + 1 < n && unit(pts[i - 1], pts[i]) && unit(pts[i], pts[i + 1]);
      if (!inChain || i - last >= every) sparse.push_back(pts[i]), last = i;
    }
    pts = sparse.data();
    n = static_cast<int>(sparse.size());
  }
  const Dot dot = MakeDot(width);
  // Outlines of curves step to diagonal neighbours most of the time: the
  // body of such a step is made once per direction and moved into place.
  Dot diagonal[4];
  bool made[4] = {false, false, false, false};
  for (int i = 0; i < n; ++i) {
    AddDot(dot, pts[i], out);
    if (i + 1 == n) break;
    const int64_t dx = int64_t(pts[i + 1].x) - pts[i].x, dy = int64_t(pts[i + 1].y) - pts[i].y;
    if (std::llabs(dx) != 1 || std::llabs(dy) != 1) {
      SegmentBody(pts[i], pts[i + 1], width, out);
      continue;
    }
    const int k = (dx > 0) + 2 * (dy > 0);
    if (!made[k]) {
      SpanSet s;
      SegmentBody(POINT{0, 0}, POINT{static_cast<int>(dx), static_cast<int>(dy)}, width, s);
      diagonal[k].top = s.y0;
      for (const auto& row : s.rows) diagonal[k].rows.push_back(row.empty() ? Span{0, 0} : row[0]);
      made[k] = true;
    }
    AddDot(diagonal[k], pts[i], out);
  }
}

void WideBorderSpans(const SpanSet& border, int width, SpanSet& out) {
  // The border pixels in order around the figure: by their angle seen
  // from the middle of the figure's box.
  int64_t x0 = INT64_MAX, x1 = INT64_MIN, count = 0;
  for (const auto& row : border.rows)
    for (const Span& s : row) x0 = std::min<int64_t>(x0, s.x0), x1 = std::max<int64_t>(x1, s.x1), count += s.x1 - s.x0;
  if (count == 0) return;
  int64_t y0 = border.y0, y1 = y0;
  for (size_t i = 0; i < border.rows.size(); ++i)
    if (!border.rows[i].empty()) y1 = border.y0 + static_cast<int64_t>(i) + 1;
  while (y0 < y1 && border.rows[static_cast<size_t>(y0 - border.y0)].empty()) ++y0;
  const double cx = (x0 + x1 - 1) / 2.0, cy = (y0 + y1 - 1) / 2.0;
  struct Around {
    double angle;
    POINT at;
  };
  std::vector<Around> ring;
  ring.reserve(static_cast<size_t>(count));
  for (size_t i = 0; i < border.rows.size(); ++i) {
    int y = border.y0 + static_cast<int>(i);
    for (const Span& s : border.rows[i])
      for (int x = s.x0; x < s.x1; ++x) ring.push_back(Around{std::atan2(y - cy, x - cx), POINT{x, y}});
  }
  std::sort(ring.begin(), ring.end(), [](const Around& a, const Around& b) { return a.angle < b.angle; });
  // Where rows are cut off (by the clip) the ring falls apart into pieces;
  // each piece is stroked on its own.
  auto touching = [](POINT a, POINT b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
  std::vector<POINT> path;
  path.reserve(ring.size() + 1);
  for (const Around& a : ring) {
    if (!path.empty() && !touching(path.back(), a.at)) {
      WideLineSpans(path.data(), static_cast<int>(path.size()), width, out);
      path.clear();
    }
    path.push_back(a.at);
  }
  if (touching(path.back(), ring.front().at)) path.push_back(ring.front().at);
  WideLineSpans(path.data(), static_cast<int>(path.size()), width, out);
}

}  // namespace gdi
