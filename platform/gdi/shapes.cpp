// Closed figures: rectangles, rounded rectangles, ellipses, arcs, pies
// and chords, pixels, and the rectangle helpers. A figure's box excludes
// its right and bottom edges: the one-pixel outline runs along the box's
// inner pixels and the brush fills what lies inside it (a rectangle's
// inside its frame, a curved figure's under its outline too). Without a pen the filled area of a rectangle or a rounded rectangle
// with corners of two pixels or less is one pixel smaller at the right and
// bottom, as in Windows; an ellipse or a rounded rectangle with larger
// corners keeps its box. Pies and chords fill the polygon of their curve's
// pixels (and the centre), with or without a pen. A wide pen strokes the
// one-pixel outline (moved inside the box for PS_INSIDEFRAME).
#include "gdi/raster.h"
#include "print/print_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gdi {
namespace {

// Boxes up to this size step their curve with exact integer error terms
// (the largest terms stay below 2^60); larger ones round a formula.
constexpr int64_t kSteppedEllipseMax = int64_t(1) << 18;

// Where the stepped curve's last step lands when it moves a row out as its
// columns cross: that row (offset from the box's top, and the same from the
// bottom) is reached by no pixel of the curve, but lies inside a figure
// whose halves are moved apart, from column `left` on. Row -1: no such row.
struct CurveTip {
  int64_t row = -1, left = 0;
};

// The leftmost pixel of each row of the ellipse inscribed in a w x h pixel
// box (offsets from the box's corner; INT64_MAX for a row the curve does
// not reach). The curve is stepped from the middle rows out to the top and
// bottom with an integer error term, moving one column in, one row out or
// both each step, as the reference draws it. A very long thin box can end
// its steps before the outermost rows: those rows stay empty (the tips are
// pointed).
CurveTip SteppedEllipseLeft(int64_t w, int64_t h, std::vector<int64_t>& left) {
  const int64_t a = w - 1, b = h - 1, odd = b & 1;
  int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (odd + 1) * a * a;
  int64_t err = dx + dy + odd * a * a;
  const int64_t growY = 8 * a * a, growX = 8 * b * b;
  int64_t xl = 0, xr = a, down = (b + 1) / 2, up = down - odd;
  left.assign(static_cast<size_t>(h), INT64_MAX);
  bool rowOut = false;
  do {
    for (int64_t y : {down, up})
      if (y >= 0 && y < h) left[static_cast<size_t>(y)] = std::min(left[static_cast<size_t>(y)], xl);
    const int64_t e2 = 2 * err;
    rowOut = e2 <= dy;
    if (rowOut) {
      ++down;
      --up;
      dy += growY;
      err += dy;
    }
    if (e2 >= dx) {
      ++xl;
      --xr;
      dx += growX;
      err += dx;
    }
  } while (xl <= xr);
  CurveTip tip;
  if (rowOut && up >= 0) tip = CurveTip{up, xl};
  return tip;
}

// The pixels the stepped curve of a w x h box visits in its upper right
// quarter, in the order of its steps: x from the right column w - 1 in to
// w / 2, y counted up from row h / 2 (offsets from the box's left column
// and from its top row measured downward as h - 1 - y).
std::vector<POINT> EllipseQuarterSteps(int64_t w, int64_t h) {
  const int64_t a = w - 1, b = h - 1, odd = b & 1;
  int64_t dx = 4 * (1 - a) * b * b, dy = 4 * (odd + 1) * a * a;
  int64_t err = dx + dy + odd * a * a;
  const int64_t growY = 8 * a * a, growX = 8 * b * b;
  std::vector<POINT> out;
  for (int64_t x = a, y = h / 2; x >= w / 2;) {
    out.push_back(POINT{static_cast<int>(x), static_cast<int>(y)});
    const int64_t e2 = 2 * err;
    if (e2 >= dx) {
      --x;
      dx += growX;
      err += dx;
    }
    if (e2 <= dy) {
      ++y;
      dy += growY;
      err += dy;
    }
  }
  return out;
}

// The same figure for boxes too large to step: each row reaches the curve
// through the pixel centres of the box's outer pixels, rounded to the
// nearest pixel both per row and per column, leaning a little toward the
// centre.
void RoundedEllipseLeft(int l, int t, int r, int b, int y0, int y1, std::vector<int>& left) {
  constexpr double kLean = 0.02;
  const int64_t w = int64_t(r) - l, h = int64_t(b) - t;
  const double a = (w - 1) / 2.0, bb = (h - 1) / 2.0, cx = l + a, cy = t + bb;
  for (int y = y0; y < y1; ++y) {
    double q = (y - cy) / bb, k = 1.0 - q * q;
    if (k >= 0) left[y - y0] = static_cast<int>(std::floor(cx - a * std::sqrt(k) + 0.5 + kLean));
  }
  const int64_t cols = std::min<int64_t>((w + 1) / 2, 131072);
  for (int64_t j = 0; j < cols; ++j) {
    double q = (l + j - cx) / a, k = 1.0 - q * q;
    if (k < 0) continue;
    int64_t top = static_cast<int64_t>(std::floor(cy - bb * std::sqrt(k) + 0.5 + kLean));
    for (int64_t y : {top, int64_t(t) + b - 1 - top})
      if (y >= y0 && y < y1) left[y - y0] = std::min(left[y - y0], static_cast<int>(l + j));
  }
}

}  // namespace

// The pixels the stepped curve of the box l..r-1, t..b-1 encloses, one
// span per row, symmetric about the box's middle; its 4-connected border is
// exactly the curve.
void EllipseCurveSpans(int l, int t, int r, int b, SpanSet& out, int ylo, int yhi) {
  int64_t w = int64_t(r) - l, h = int64_t(b) - t;
  if (w <= 0 || h <= 0) return;
  int y0 = std::max({t, ylo, -65536}), y1 = std::min({b, yhi, 65536});
  if (y0 >= y1) return;
  std::vector<int> left(static_cast<size_t>(y1 - y0), INT_MAX);
  if (w <= kSteppedEllipseMax && h <= kSteppedEllipseMax) {
    std::vector<int64_t> stepped;
    SteppedEllipseLeft(w, h, stepped);
    for (int y = y0; y < y1; ++y) {
      int64_t j = stepped[static_cast<size_t>(int64_t(y) - t)];
      if (j != INT64_MAX) left[y - y0] = static_cast<int>(l + j);
    }
  } else {
    RoundedEllipseLeft(l, t, r, b, y0, y1, left);
  }
  for (int y = y0; y < y1; ++y)
    if (left[y - y0] != INT_MAX) out.Add(y, left[y - y0], l + r - left[y - y0]);
}

// The ellipse figure whose outermost pixels are l..r-1 and t..b-1: the
// stepped curve and what it encloses. Boxes two pixels thin or less are the
// whole box; a 1 x 1 box is empty.
void FigureEllipseSpans(int l, int t, int r, int b, SpanSet& out, int ylo, int yhi) {
  int64_t w = int64_t(r) - l, h = int64_t(b) - t;
  if (w <= 0 || h <= 0 || (w == 1 && h == 1)) return;
  if (w > 2 && h > 2) return EllipseCurveSpans(l, t, r, b, out, ylo, yhi);
  int y0 = std::max({t, ylo, -65536}), y1 = std::min({b, yhi, 65536});
  for (int y = y0; y < y1; ++y) out.Add(y, l, r);
}

// A rounded rectangle is the ellipse figure of its corner box (at most the
// whole box) cut through its middle, the halves moved apart to the box's
// height and width: each row of the top and bottom parts is inset as the
// ellipse's row, the rows between are the box's width.
void RoundRectSpans(int l, int t, int r, int b, int ew, int eh, SpanSet& out, int ylo, int yhi) {
  ew = static_cast<int>(std::min<int64_t>(std::abs(ew), int64_t(r) - l));
  eh = static_cast<int>(std::min<int64_t>(std::abs(eh), int64_t(b) - t));
  int y0 = std::max({t, ylo, -65536}), y1 = std::min({b, yhi, 65536});
  if (ew < 2 || eh < 2) {
    for (int y = y0; y < y1; ++y) out.Add(y, l, r);
    return;
  }
  SpanSet corner;
  FigureEllipseSpans(l, t, l + ew, t + eh, corner);
  const int shift = b - t - eh;  // the bottom half's rows move down by this
  for (int y = y0; y < y1; ++y) {
    int ey = y < t + eh / 2 ? y : y >= b - eh / 2 ? y - shift : INT_MIN;
    int inset = 0;
    if (ey != INT_MIN) {
      int i = ey - corner.y0;
      if (i < 0 || i >= static_cast<int>(corner.rows.size()) || corner.rows[i].empty()) continue;
      inset = corner.rows[i][0].x0 - l;
    }
    out.Add(y, l + inset, r - inset);
  }
}

namespace {

// The one-pixel outline of a rounded rectangle whose corner box (clamped
// to the box) is ew x eh, as the closed path a styled pen walks: the upper
// right corner's steps from its middle row on the right edge up to the top,
// then on counter-clockwise round the figure, each corner mirrored from the
// first, the box's edges joining them. Corners as large as the box give the
// ellipse; a middle pixel an odd box shares between mirrored halves is
// walked once.
std::vector<POINT> RoundRectWalk(const RECT& d, int ew, int eh) {
  const int64_t w = int64_t(d.right) - d.left, h = int64_t(d.bottom) - d.top;
  std::vector<POINT> path;
  for (POINT q : EllipseQuarterSteps(ew, eh)) path.push_back(POINT{d.right - ew + q.x, d.top + eh - 1 - q.y});
  auto mirror = [&](bool sharesMiddle, auto flip) {
    const size_t n = path.size(), end = 2 * n - 1 - (sharesMiddle ? 1 : 0);
    path.resize(end + 1);
    for (size_t i = 0; i < n; ++i) path[end - i] = flip(path[i]);
  };
  mirror(ew % 2 == 1 && ew == w, [&](POINT q) { return POINT{d.left + d.right - 1 - q.x, q.y}; });
  mirror(eh % 2 == 1 && eh == h, [&](POINT q) { return POINT{q.x, d.top + d.bottom - 1 - q.y}; });
  path.push_back(path.front());
  return path;
}

}  // namespace

// The rows of a rounded rectangle that its corners' curve ends on without
// reaching (see CurveTip): the brush fills them between the corners, with
// or without a pen, and no pen pixel lies on them.
void RoundRectTipSpans(int l, int t, int r, int b, int ew, int eh, SpanSet& out, int ylo, int yhi) {
  constexpr int64_t kThin = 2;
  const int64_t w = std::min<int64_t>(std::abs(int64_t(ew)), int64_t(r) - l);
  const int64_t h = std::min<int64_t>(std::abs(int64_t(eh)), int64_t(b) - t);
  if (w <= kThin || h <= kThin || w > kSteppedEllipseMax || h > kSteppedEllipseMax) return;
  std::vector<int64_t> left;
  CurveTip tip = SteppedEllipseLeft(w, h, left);
  if (tip.row < 0 || int64_t(l) + tip.left >= int64_t(r) - tip.left) return;
  for (int64_t y : {int64_t(t) + tip.row, int64_t(b) - 1 - tip.row})
    if (y >= ylo && y < yhi) out.Add(static_cast<int>(y), static_cast<int>(l + tip.left), static_cast<int>(r - tip.left));
}

}  // namespace gdi

using namespace gdi;

namespace {

enum ShapeKind { kRect, kRound, kEllipse };

// The rows a painter's clip can show, widened by a margin.
struct Rows {
  int lo, hi;
};
Rows ClipRows(const Painter& p, int margin) {
  if (p.clip->rects.empty()) return Rows{0, 0};
  return Rows{p.clip->box.top - p.oy - margin, p.clip->box.bottom - p.oy + margin};
}

void ShapeSpans(ShapeKind k, int l, int t, int r, int b, int ew, int eh, SpanSet& out, Rows rows) {
  if (r <= l || b <= t) return;
  switch (k) {
    case kRect: RoundRectSpans(l, t, r, b, 0, 0, out, rows.lo, rows.hi); break;
    case kRound: RoundRectSpans(l, t, r, b, ew, eh, out, rows.lo, rows.hi); break;
    case kEllipse: FigureEllipseSpans(l, t, r, b, out, rows.lo, rows.hi); break;
  }
}

// Splits a shape of one span per row into its 4-connected boundary and
// the pixels inside it.
void Outline(const SpanSet& s, SpanSet& border, SpanSet& inner) {
  auto spanAt = [&](long i, Span& sp) {
    if (i < 0 || i >= static_cast<long>(s.rows.size()) || s.rows[i].empty()) return false;
    sp = s.rows[i][0];
    return true;
  };
  for (long i = 0; i < static_cast<long>(s.rows.size()); ++i) {
    Span c, p, n;
    if (!spanAt(i, c)) continue;
    int y = s.y0 + static_cast<int>(i);
    int a = c.x0 + 1, b = c.x1 - 1;
    if (spanAt(i - 1, p) && spanAt(i + 1, n)) {
      a = std::max({a, p.x0, n.x0});
      b = std::min({b, p.x1, n.x1});
    } else {
      b = a;
    }
    if (a < b) {
      inner.Add(y, a, b);
      border.Add(y, c.x0, a);
      border.Add(y, b, c.x1);
    } else {
      border.Add(y, c.x0, c.x1);
    }
  }
}

// Angle of a pixel seen from the centre, counter-clockwise on the screen.
double Angle(double x, double y, double cx, double cy) {
  double a = std::atan2(-(y - cy), x - cx);
  return a < 0 ? a + 2 * M_PI : a;
}

struct Sweep {
  double cx, cy, start, sweep;
  bool Has(int x, int y) const {
    if (x == cx && y == cy) return true;
    double d = Angle(x, y, cx, cy) - start;
    if (d < 0) d += 2 * M_PI;
    return d <= sweep;
  }
};

template <class Keep>
SpanSet FilterBy(const SpanSet& s, Keep keep) {
  SpanSet out;
  for (size_t i = 0; i < s.rows.size(); ++i) {
    int y = s.y0 + static_cast<int>(i);
    for (const Span& sp : s.rows[i]) {
      int run = -1;
      for (int x = sp.x0; x <= sp.x1; ++x) {
        bool in = x < sp.x1 && keep(x, y);
        if (in && run < 0) run = x;
        if (!in && run >= 0) {
          out.Add(y, run, x);
          run = -1;
        }
      }
    }
  }
  return out;
}

void ClipTo(SpanSet& s, const RECT& r) {
  for (size_t i = 0; i < s.rows.size(); ++i) {
    int y = s.y0 + static_cast<int>(i);
    auto& row = s.rows[i];
    if (y < r.top || y >= r.bottom) {
      row.clear();
      continue;
    }
    size_t k = 0;
    for (Span sp : row) {
      sp.x0 = std::max(sp.x0, r.left);
      sp.x1 = std::min(sp.x1, r.right);
      if (sp.x0 < sp.x1) row[k++] = sp;
    }
    row.resize(k);
  }
}

// The pixels of a one-pixel line from a to b, both ends included, by the
// rule of the pen's lines (see CosmeticLine).
void LinePixels(POINT a, POINT b, SpanSet& out) {
  int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  int64_t n = std::max(std::llabs(dx), std::llabs(dy)), m = xMajor ? std::llabs(dy) : std::llabs(dx);
  int sMajor = (xMajor ? dx : dy) < 0 ? -1 : 1, sMinor = (xMajor ? dy : dx) < 0 ? -1 : 1;
  for (int64_t i = 0; i <= n && i < 200000; ++i) {
    int64_t minor = n ? LineMinorStep(i, m, n, sMinor) : 0;
    int x = static_cast<int>(xMajor ? a.x + sMajor * i : a.x + minor);
    int y = static_cast<int>(xMajor ? a.y + minor : a.y + sMajor * i);
    out.Add(y, x, x + 1);
  }
}

// The box whose one-pixel outline a wide pen of width w follows: the
// figure's box, or for PS_INSIDEFRAME the box moved in so that the pen's
// dots on its outer pixels stay inside the figure's box. A box narrower
// than the pen comes out reversed and is turned round (the pen then
// overhangs the figure's box); turned tells so.
RECT FrameBox(RECT d, int w, bool insideFrame, bool* turned = nullptr) {
  if (!insideFrame || w < 2) return d;
  int64_t l = int64_t(d.left) + w / 2, t = int64_t(d.top) + w / 2;
  int64_t r = int64_t(d.right) - 1 - (w - 1) / 2, b = int64_t(d.bottom) - 1 - (w - 1) / 2;  // last pixels
  if (turned) *turned = r < l || b < t;
  auto lo = [](int64_t a, int64_t c) { return static_cast<int>(std::clamp<int64_t>(std::min(a, c), INT_MIN, INT_MAX - 1)); };
  auto hi = [](int64_t a, int64_t c) { return static_cast<int>(std::clamp<int64_t>(std::max(a, c) + 1, INT_MIN + 1, INT_MAX)); };
  return RECT{lo(l, r), lo(t, b), hi(l, r), hi(t, b)};
}

// A figure drawn with a wide pen: the pen strokes the one-pixel outline of
// the figure of box f as a wide polyline (a rectangle through its four
// corners, a curved figure through every pixel of its border); the brush
// fills what lies inside that outline and outside the pen.
// Only the outline's pixels within near (the clip and a margin the pen
// cannot bridge) are stroked.
void WideShapeSpans(ShapeKind kind, RECT f, int ew, int eh, int width, RECT near, SpanSet& pen, SpanSet& fill) {
  SpanSet s, border, inner;
  ShapeSpans(kind, f.left, f.top, f.right, f.bottom, ew, eh, s, Rows{near.top, near.bottom});
  Outline(s, border, inner);
  ClipTo(border, near);
  // A one-pixel figure has no one-pixel outline, but the pen's dot.
  if (int64_t(f.right) - f.left == 1 && int64_t(f.bottom) - f.top == 1) border.Add(f.top, f.left, f.right);
  if (kind == kRect && f.right > f.left && f.bottom > f.top) {
    POINT ring[5] = {{f.left, f.top}, {f.right - 1, f.top}, {f.right - 1, f.bottom - 1}, {f.left, f.bottom - 1},
                     {f.left, f.top}};
    WideLineSpans(ring, 5, width, pen);
  } else {
    WideBorderSpans(border, width, pen);
  }
  pen.Normalize();
  inner.Subtract(pen);
  fill = std::move(inner);
}

bool KeepsBoxWithoutPen(ShapeKind kind, const RECT& d, int ew, int eh) {
  constexpr int64_t kThin = 2;
  const int64_t w = int64_t(d.right) - d.left, h = int64_t(d.bottom) - d.top;
  if (kind == kEllipse) return w > kThin && h > kThin;
  if (kind == kRound) return std::min<int64_t>(std::abs(ew), w) > kThin && std::min<int64_t>(std::abs(eh), h) > kThin;
  return false;
}

BOOL DrawShape(HDC h, ShapeKind kind, int l, int t, int r, int b, int ew, int eh) {
  Dc* dc = DrawDc(h);
  if (!dc) return FALSE;
  RECT d = RectToDevice(*dc, l, t, r, b);
  // An empty box draws nothing, whatever the pen (an inside frame too).
  if (d.right == d.left || d.bottom == d.top) return TRUE;
  if (kind == kRound) {
    ew = LengthToDevice(*dc, ew);
    eh = std::abs(ToDevice(*dc, 0, eh).y - ToDevice(*dc, 0, 0).y);
  }
  Painter p = MakePainter(*dc);
  RealPen pen = RealizePen(*dc);
  RealBrush br = RealizeBrush(*dc, dc->st.brush);
  SpanSet fill, border;
  std::vector<POINT> walk;  // a styled pen's path, in place of border
  Rows rows = ClipRows(p, 2);
  if (pen.null) {
    // Without a pen an ellipse keeps its box, unless the box is too thin to
    // have an inside; so does a rounded rectangle whose corners (clamped to
    // the box) are more than two pixels each way. The rest fill one pixel
    // smaller at the right and bottom, as a rectangle does.
    int shrink = KeepsBoxWithoutPen(kind, d, ew, eh) ? 0 : 1;
    ShapeSpans(kind, d.left, d.top, d.right - shrink, d.bottom - shrink, ew, eh, fill, rows);
  } else if (pen.width == 1) {
    SpanSet s;
    ShapeSpans(kind, d.left, d.top, d.right, d.bottom, ew, eh, s, rows);
    Outline(s, border, fill);
    // The brush of a curved figure covers its outline too, the pen painted
    // over it (visible with raster operations that combine); figures that
    // take the rectangle's box rule keep the brush inside.
    const bool curved = KeepsBoxWithoutPen(kind, d, ew, eh);
    if (curved) fill = s;
    const int64_t bw = int64_t(d.right) - d.left, bh = int64_t(d.bottom) - d.top;
    if (pen.style != PS_SOLID || ((bw == 1 || bh == 1) && !curved)) {
      // A styled pen walks the outline counter-clockwise: a frame from its
      // top right corner, a curved figure from its right edge's middle. A
      // frame one pixel thin is walked there and back again by any thin
      // pen, the pixels between its ends twice (a single pixel not at all).
      const bool stepped = d.right - d.left <= kSteppedEllipseMax && d.bottom - d.top <= kSteppedEllipseMax;
      if (curved && stepped && (kind == kEllipse || kind == kRound)) {
        const int cw = kind == kEllipse ? d.right - d.left : std::min(std::abs(ew), d.right - d.left);
        const int ch = kind == kEllipse ? d.bottom - d.top : std::min(std::abs(eh), d.bottom - d.top);
        walk = RoundRectWalk(d, cw, ch);
      } else if (!curved) {
        walk = {{d.right - 1, d.top}, {d.left, d.top}, {d.left, d.bottom - 1}, {d.right - 1, d.bottom - 1},
                {d.right - 1, d.top}};
      }
    }
  } else {
    // A figure whose inside frame turned round is drawn as its box.
    bool turned = false;
    RECT f = FrameBox(d, pen.width, pen.insideFrame, &turned);
    const int margin = pen.width + 2;
    Rows near = ClipRows(p, margin);
    const RECT nearBox{p.clip->box.left - p.ox - margin, near.lo, p.clip->box.right - p.ox + margin, near.hi};
    WideShapeSpans(turned ? kRect : kind, f, ew, eh, pen.width, nearBox, border, fill);
    // The rows the corners' curve ends on without reaching are the brush's
    // where the wide pen leaves them.
    if (kind == kRound && !turned) {
      SpanSet tip;
      RoundRectTipSpans(f.left, f.top, f.right, f.bottom, ew, eh, tip, near.lo, near.hi);
      tip.Subtract(border);
      for (size_t i = 0; i < tip.rows.size(); ++i)
        for (const Span& sp : tip.rows[i]) fill.Add(tip.y0 + static_cast<int>(i), sp.x0, sp.x1);
      fill.Normalize();
    }
  }
  if (kind == kRound && (pen.null || pen.width == 1))
    RoundRectTipSpans(d.left, d.top, d.right, d.bottom, ew, eh, fill, rows.lo, rows.hi);
  PaintSpansBrush(p, fill, br);
  if (walk.empty())
    PaintSpansSolid(p, border, pen.px);
  else
    StrokePolyline(p, walk.data(), static_cast<int>(walk.size()), pen);
  return TRUE;
}

enum ArcKind { kArc, kPie, kChord };

// Arcs of boxes up to this size walk their whole curve in order; larger
// ones (never drawn whole) test each pixel's angle inside the clip instead.
constexpr int64_t kOrderedCurveMax = int64_t(1) << 16;
// Wide arcs of boxes up to this size stroke their whole path in order (so
// that a pie's lines start at the curve's true ends); the stroke's work
// grows with the whole curve, not the part on the surface.
constexpr int64_t kWholeWideArc = int64_t(1) << 14;

// One pixel of the stepped curve, placed for the arc's end tests: (u, v) is
// its offset from the inner column and row of the quarter it lies in, y up,
// so that the halves of an even box mirror each other exactly. A zero
// offset keeps its side as uz / vz (+1 right or top, -1 left or bottom);
// pixels of the middle row or column of an odd box have no side (0), except
// the vertices, which lie at the ends of the counter-clockwise order.
struct CurvePixel {
  int x, y;
  int64_t u, v;
  int uz, vz;
  bool upper;  // in line with an end point, an upper pixel counts after it
};

int HalfOf(const CurvePixel& c) { return c.v > 0 || (c.v == 0 && c.vz > 0) ? 0 : 1; }

// Counter-clockwise order from the right vertex, zero offsets leaning to
// their side.
bool CurveBefore(const CurvePixel& a, const CurvePixel& b) {
  int ha = HalfOf(a), hb = HalfOf(b);
  if (ha != hb) return ha < hb;
  int64_t c = a.u * b.v - a.v * b.u;
  if (c) return c > 0;
  int64_t lean = (a.u == 0 ? a.uz : 0) * b.v + a.u * (b.v == 0 ? b.vz : 0) - (a.v == 0 ? a.vz : 0) * b.u -
                 a.v * (b.u == 0 ? b.uz : 0);
  return lean > 0;
}

// Whether the curve pixel lies after the direction (dx, dy) (y up, from the
// centre), counting counter-clockwise from angle 0. A pixel in line with
// the direction counts after it in the upper half and before it in the
// lower half; a point on the centre points along angle 0.
bool AfterDirection(int64_t dx, int64_t dy, const CurvePixel& c) {
  if (dx == 0 && dy == 0) dx = 1;
  int64_t cross = dx * c.v - dy * c.u;
  if (cross == 0 && dx * c.u + dy * c.v > 0) return c.upper;
  int hd = dy > 0 || (dy == 0 && dx > 0) ? 0 : 1, hc = HalfOf(c);
  if (hd != hc) return hc > hd;
  if (cross) return cross > 0;
  return (c.v != 0 ? c.v : (dx != 0 ? dx * c.vz : c.vz) - dy * c.uz) > 0;
}

// The pixels of the stepped curve of box d in counter-clockwise order from
// the right vertex. An odd height box's right vertex is listed again at the
// end (returns true then): the start search sees it first, the end search
// last.
bool CurveInOrder(const RECT& d, std::vector<CurvePixel>& curve) {
  SpanSet shape, ring, inside;
  EllipseCurveSpans(d.left, d.top, d.right, d.bottom, shape);
  Outline(shape, ring, inside);
  const int w = d.right - d.left, h = d.bottom - d.top;
  const int xr = d.left + w / 2, xl = d.left + (w - 1) / 2, yt = d.top + (h - 1) / 2, yb = d.top + h / 2;
  curve.clear();
  for (size_t i = 0; i < ring.rows.size(); ++i) {
    int y = ring.y0 + static_cast<int>(i);
    for (const Span& sp : ring.rows[i])
      for (int x = sp.x0; x < sp.x1; ++x) {
        CurvePixel c{x, y, 0, 0, 0, 0, y <= yt};
        if (x >= xr && x > xl) c.u = x - xr, c.uz = x == xr ? 1 : 0;
        else if (x < xr) c.u = x - xl, c.uz = x == xl ? -1 : 0;
        if (y == yt && y == yb) c.vz = x >= xr ? 1 : -1;
        else if (y <= yt) c.v = yt - y, c.vz = y == yt ? 1 : 0;
        else c.v = yb - y, c.vz = y == yb ? -1 : 0;
        curve.push_back(c);
      }
  }
  std::sort(curve.begin(), curve.end(), CurveBefore);
  if (curve.empty() || !(h % 2 == 1 && curve[0].v == 0 && curve[0].u > 0)) return false;
  CurvePixel last = curve[0];
  last.vz = -1;
  last.upper = false;
  curve.push_back(last);
  return true;
}

// The outline of an arc, pie or chord as its pen walks it: the curve (the
// pixels the ellipse's steps visit, only the middle rows of a box two
// pixels narrow) from the first curve pixel after the start direction to
// the last one before the end direction, both included (seen from the box's
// centre rounded down).
struct ArcPath {
  std::vector<POINT> curve;
  POINT centre;
  bool single = false;  // the start and end pixels are one
};

ArcPath ArcCurve(const RECT& d, POINT ps, POINT pe) {
  std::vector<CurvePixel> curve;
  const bool twice = CurveInOrder(d, curve);
  const size_t n = curve.size();
  const int64_t cx = FloorDiv(int64_t(d.left) + d.right, 2), cy = FloorDiv(int64_t(d.top) + d.bottom, 2);
  ArcPath a;
  a.centre = POINT{static_cast<int>(cx), static_cast<int>(cy)};
  if (n == 0) return a;
  auto firstAfter = [&](POINT pt, size_t lo, size_t hi) {
    for (size_t i = lo; i < hi; ++i)
      if (AfterDirection(pt.x - cx, cy - pt.y, curve[i])) return i;
    return lo;
  };
  const size_t endLo = twice ? 1 : 0;
  const size_t s = firstAfter(ps, 0, twice ? n - 1 : n);
  const size_t f = firstAfter(pe, endLo, n);
  const size_t e = f > endLo ? f - 1 : n - 1;
  for (size_t j = s;; j = (j + 1) % n) {
    a.curve.push_back(POINT{curve[j].x, curve[j].y});
    if (j == e) break;
  }
  a.single = s == e;
  return a;
}

// The pen's path: the curve, then a pie's lines in and out of the centre
// or a chord's line back to the start.
std::vector<POINT> ArcWalk(ArcKind kind, const ArcPath& a) {
  std::vector<POINT> walk = a.curve;
  if (kind == kPie) walk.push_back(a.centre);
  if (kind == kPie || (kind == kChord && !a.single)) walk.push_back(a.curve.front());
  return walk;
}

// The brush fills the polygon of the centre (pies) and the curve's pixels,
// by the polygon rule, inside the clip's rows.
SpanSet ArcFill(const Painter& p, ArcKind kind, const ArcPath& a) {
  std::vector<POINT> poly;
  if (kind == kPie) poly.push_back(a.centre);
  poly.insert(poly.end(), a.curve.begin(), a.curve.end());
  SpanSet fill;
  Rows rows = ClipRows(p, 1);
  const int count = static_cast<int>(poly.size());
  PolygonSpansClipped(poly.data(), &count, 1, ALTERNATE, rows.lo, rows.hi, fill);
  fill.Normalize();
  return fill;
}

// A thin-pen or pen-less arc, pie or chord: the pen draws the curve but its
// end pixel, which the radial lines or the chord's line reach (both ends
// included). The brush's polygon takes the pen's pixels in too; the pen
// paints over it. A styled pen walks the path in order.
void DrawThinArc(const Painter& p, ArcKind kind, const RECT& d, POINT ps, POINT pe, const RealPen& pen,
                 const RealBrush& br) {
  const ArcPath a = ArcCurve(d, ps, pe);
  if (a.curve.empty()) return;
  if (kind != kArc) PaintSpansBrush(p, ArcFill(p, kind, a), br);
  if (pen.null) return;
  if (pen.style != PS_SOLID) {
    std::vector<POINT> walk = ArcWalk(kind, a);
    return StrokePolyline(p, walk.data(), static_cast<int>(walk.size()), pen);
  }
  SpanSet border;
  for (size_t j = 0; j + 1 < a.curve.size(); ++j) border.Add(a.curve[j].y, a.curve[j].x, a.curve[j].x + 1);
  const POINT first = a.curve.front(), last = a.curve.back();
  if (kind == kPie) {
    LinePixels(a.centre, first, border);
    LinePixels(a.centre, last, border);
  } else if (kind == kChord && !a.single) {
    LinePixels(first, last, border);
  }
  border.Normalize();
  PaintSpansSolid(p, border, pen.px);
}

// A wide arc, pie or chord of a box that walks its curve in order: the pen
// strokes the thin pen's path as one wide polyline, each pixel once; the
// brush fills the same polygon outside the pen.
void DrawOrderedWideArc(const Painter& p, ArcKind kind, const RECT& f, POINT ps, POINT pe, const RealPen& pen,
                        const RealBrush& br) {
  const ArcPath a = ArcCurve(f, ps, pe);
  if (a.curve.empty()) return;
  std::vector<POINT> walk = ArcWalk(kind, a);
  SpanSet outline;
  WideLineSpans(walk.data(), static_cast<int>(walk.size()), pen.width, outline);
  outline.Normalize();
  if (kind != kArc) {
    SpanSet fill = ArcFill(p, kind, a);
    fill.Subtract(outline);
    PaintSpansBrush(p, fill, br);
  }
  PaintSpansSolid(p, outline, pen.px);
}

// An arc, pie or chord drawn with a wide pen: the pen strokes the pixels of
// the one-pixel arc in order from the start as a wide polyline; a pie's
// path goes on to the centre pixel and back to the arc's first pixel, a
// chord's straight back.
// The brush fills the sector (or segment) of the figure's inside outside
// the pen.
void DrawWideArc(const Painter& p, ArcKind kind, RECT d, POINT ps, POINT pe, const RealPen& pen, const RealBrush& br) {
  RECT f = FrameBox(d, pen.width, pen.insideFrame);
  if (f.right <= f.left || f.bottom <= f.top || p.clip->rects.empty()) return;
  // A pie whose box is two pixels thin or less has no arc: its pen is the
  // dot on the centre pixel.
  const int64_t fw = int64_t(f.right) - f.left, fh = int64_t(f.bottom) - f.top;
  constexpr int64_t kThin = 2;
  if (kind == kPie && (fw <= kThin || fh <= kThin)) {
    const POINT centre{static_cast<int>(FloorDiv(int64_t(f.left) + f.right, 2)),
                       static_cast<int>(FloorDiv(int64_t(f.top) + f.bottom, 2))};
    SpanSet dot;
    WideLineSpans(&centre, 1, pen.width, dot);
    dot.Normalize();
    PaintSpansSolid(p, dot, pen.px);
    return;
  }
  if (fw * fh > 1 && fw <= kWholeWideArc && fh <= kWholeWideArc) return DrawOrderedWideArc(p, kind, f, ps, pe, pen, br);
  double cx = (f.left + f.right - 1) / 2.0, cy = (f.top + f.bottom - 1) / 2.0;
  double a0 = Angle(ps.x, ps.y, cx, cy), sweep = Angle(pe.x, pe.y, cx, cy) - a0;
  if (sweep <= 0) sweep += 2 * M_PI;
  Sweep sw{cx, cy, a0, sweep};
  // Figures far larger than any surface are cut to the clip (with a
  // margin the pen cannot bridge) and take the curve's pixels inside the
  // sweep by their angles.
  const int margin = pen.width + 2;
  const RECT cb{p.clip->box.left - p.ox, p.clip->box.top - p.oy, p.clip->box.right - p.ox, p.clip->box.bottom - p.oy};
  const bool huge = fw > kWholeWideArc || fh > kWholeWideArc;
  Rows rows = huge ? ClipRows(p, margin) : Rows{-65536, 65536};
  SpanSet shape, ring, inside;
  FigureEllipseSpans(f.left, f.top, f.right, f.bottom, shape, rows.lo, rows.hi);
  Outline(shape, ring, inside);
  if (huge) ClipTo(ring, RECT{cb.left - margin, cb.top - margin, cb.right + margin, cb.bottom + margin});
  ClipTo(inside, cb);
  struct Along {
    double turn;
    POINT at;
  };
  std::vector<Along> arc;
  for (size_t i = 0; i < ring.rows.size(); ++i) {
    int y = ring.y0 + static_cast<int>(i);
    for (const Span& sp : ring.rows[i])
      for (int x = sp.x0; x < sp.x1; ++x) {
        if (!sw.Has(x, y)) continue;
        double turn = Angle(x, y, cx, cy) - a0;
        arc.push_back(Along{turn < 0 ? turn + 2 * M_PI : turn, POINT{x, y}});
      }
  }
  const POINT centre{static_cast<int>(std::floor(cx + 0.5)), static_cast<int>(std::floor(cy + 0.5))};
  if (arc.empty()) return;
  std::sort(arc.begin(), arc.end(), [](const Along& a, const Along& b) { return a.turn < b.turn; });
  // Where a cut left gaps the arc falls apart into pieces, each stroked on
  // its own; the last goes on to the centre (a pie) and the first pixel.
  SpanSet border;
  std::vector<POINT> path;
  for (const Along& a : arc) {
    if (!path.empty() && (std::abs(path.back().x - a.at.x) > 1 || std::abs(path.back().y - a.at.y) > 1)) {
      WideLineSpans(path.data(), static_cast<int>(path.size()), pen.width, border);
      path.clear();
    }
    path.push_back(a.at);
  }
  const POINT es = arc.front().at, ee = arc.back().at, em = arc[arc.size() / 2].at;
  if (kind == kPie) path.push_back(centre);
  if (kind != kArc) path.push_back(es);
  WideLineSpans(path.data(), static_cast<int>(path.size()), pen.width, border);
  border.Normalize();
  if (kind != kArc) {
    SpanSet fill;
    if (kind == kPie) {
      fill = FilterBy(inside, [&](int x, int y) { return sw.Has(x, y); });
    } else {
      // The side of the chord's line that holds the arc's middle pixel.
      auto side = [&](double x, double y) { return (double(ee.x) - es.x) * (y - es.y) - (double(ee.y) - es.y) * (x - es.x); };
      const bool positive = side(em.x, em.y) >= 0;
      fill = FilterBy(inside, [&](int x, int y) { return positive ? side(x, y) >= 0 : side(x, y) <= 0; });
    }
    fill.Normalize();
    fill.Subtract(border);
    PaintSpansBrush(p, fill, br);
  }
  PaintSpansSolid(p, border, pen.px);
}

BOOL DrawArc(HDC h, ArcKind kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  Dc* dc = DrawDc(h);
  if (!dc) return FALSE;
  RECT d = RectToDevice(*dc, l, t, r, b);
  if (d.right - d.left < 1 || d.bottom - d.top < 1) return TRUE;
  POINT ps = ToDevice(*dc, xs, ys), pe = ToDevice(*dc, xe, ye);
  Painter p = MakePainter(*dc);
  RealPen pen = RealizePen(*dc);
  RealBrush br = kind == kArc ? RealBrush{} : RealizeBrush(*dc, dc->st.brush);
  if (!pen.null && pen.width > 1) {
    DrawWideArc(p, kind, d, ps, pe, pen, br);
    return TRUE;
  }
  const int64_t bw = int64_t(d.right) - d.left, bh = int64_t(d.bottom) - d.top;
  if (bw * bh > 1 && bw <= kOrderedCurveMax && bh <= kOrderedCurveMax) {
    if (!p.clip->rects.empty()) DrawThinArc(p, kind, d, ps, pe, pen, br);
    return TRUE;
  }
  double cx = (d.left + d.right - 1) / 2.0, cy = (d.top + d.bottom - 1) / 2.0;
  double a0 = Angle(ps.x, ps.y, cx, cy), a1 = Angle(pe.x, pe.y, cx, cy);
  double sweep = a1 - a0;
  if (sweep <= 0) sweep += 2 * M_PI;
  Sweep sw{cx, cy, a0, sweep};
  // Where the radial lines through the start and end points meet the ellipse.
  double ra = (d.right - d.left - 1) / 2.0, rb = (d.bottom - d.top - 1) / 2.0;
  auto onEllipse = [&](double ang) {
    double c = std::cos(ang), s = std::sin(ang);
    double k = (ra > 0 && rb > 0) ? 1.0 / std::sqrt((c * c) / (ra * ra) + (s * s) / (rb * rb)) : 0;
    return POINT{static_cast<int>(std::lround(cx + k * c)), static_cast<int>(std::lround(cy - k * s))};
  };
  POINT es = onEllipse(a0), ee = onEllipse(a0 + sweep), em = onEllipse(a0 + sweep / 2);
  SpanSet shape, ring, inside;
  Rows rows = ClipRows(p, 2);
  // Without a pen a pie fills the box one pixel smaller, as thin boxes do.
  int shrink = pen.null && (kind == kPie || d.right - d.left <= 2 || d.bottom - d.top <= 2) ? 1 : 0;
  FigureEllipseSpans(d.left, d.top, d.right - shrink, d.bottom - shrink, shape, rows.lo, rows.hi);
  Outline(shape, ring, inside);
  if (pen.null) ring = SpanSet{};
  // The per-pixel angle tests only need to look inside the clip.
  RECT cb{p.clip->box.left - p.ox, p.clip->box.top - p.oy, p.clip->box.right - p.ox, p.clip->box.bottom - p.oy};
  if (p.clip->rects.empty()) return TRUE;
  ClipTo(shape, cb);
  ClipTo(ring, cb);
  ClipTo(inside, cb);
  SpanSet border = FilterBy(ring, [&](int x, int y) { return sw.Has(x, y); });
  SpanSet fill;
  if (kind == kPie) {
    fill = FilterBy(pen.null ? shape : inside, [&](int x, int y) { return sw.Has(x, y); });
    if (!pen.null) {
      POINT c{static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))};
      LinePixels(c, es, border);
      LinePixels(c, ee, border);
    }
  } else if (kind == kChord) {
    auto side = [&](double x, double y) { return (ee.x - es.x) * (y - es.y) - (ee.y - es.y) * (x - es.x); };
    double want = side(em.x, em.y);
    fill = FilterBy(pen.null ? shape : inside, [&](int x, int y) {
      double s = side(x, y);
      return want >= 0 ? s >= 0 : s <= 0;
    });
    if (!pen.null) LinePixels(es, ee, border);
  }
  border.Normalize();
  if (kind != kArc) {
    fill.Normalize();
    fill.Subtract(border);
    PaintSpansBrush(p, fill, br);
  }
  if (!pen.null) PaintSpansSolid(p, border, pen.px);
  return TRUE;
}

bool SurfacePoint(Dc& dc, int x, int y, int& sx, int& sy) {
  POINT d = ToDevice(dc, x, y);
  sx = d.x + dc.origin.x;
  sy = d.y + dc.origin.y;
  return RgnContains(EffectiveClip(dc), sx, sy);
}

// The box a fill covers between two device corners: from the first corner
// up to the second, or, where the second lies before the first, from the
// pixel after the second back to the first pixel itself (as PatBlt's
// negative extents do).
int FillLo(int a, int b) { return b < a ? b + 1 : a; }
int FillHi(int a, int b) { return b < a ? a + 1 : b; }
RECT Normalised(POINT a, POINT b) { return RECT{FillLo(a.x, b.x), FillLo(a.y, b.y), FillHi(a.x, b.x), FillHi(a.y, b.y)}; }

void FillDeviceRect(Dc& dc, RECT d, const RealBrush& br, int rop2) {
  Painter p = MakePainter(dc);
  p.rop2 = rop2;
  if (p.clip->rects.empty()) return;
  int y0 = std::max(d.top, p.clip->box.top - p.oy), y1 = std::min(d.bottom, p.clip->box.bottom - p.oy);
  for (int y = y0; y < y1; ++y)
    PaintSpanBrush(p, y, d.left, d.right, br);
}

}  // namespace

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
  if (MetaRecord(h, META_RECTANGLE, {b, r, t, l})) return TRUE;
  print::NoteRectangle(h, l, t, r, b);
  return DrawShape(h, kRect, l, t, r, b, 0, 0);
}
BOOL RoundRect(HDC h, int l, int t, int r, int b, int ew, int eh) {
  if (MetaRecord(h, META_ROUNDRECT, {eh, ew, b, r, t, l})) return TRUE;
  print::NotePathEllipse(h, l, t, r, b, ew, eh);
  return DrawShape(h, kRound, l, t, r, b, ew, eh);
}
BOOL Ellipse(HDC h, int l, int t, int r, int b) {
  if (MetaRecord(h, META_ELLIPSE, {b, r, t, l})) return TRUE;
  print::NotePathEllipse(h, l, t, r, b, -1, -1);
  return DrawShape(h, kEllipse, l, t, r, b, 0, 0);
}
BOOL Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (MetaRecord(h, META_ARC, {ye, xe, ys, xs, b, r, t, l})) return TRUE;
  return DrawArc(h, kArc, l, t, r, b, xs, ys, xe, ye);
}
BOOL Pie(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (MetaRecord(h, META_PIE, {ye, xe, ys, xs, b, r, t, l})) return TRUE;
  return DrawArc(h, kPie, l, t, r, b, xs, ys, xe, ye);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  if (MetaRecord(h, META_CHORD, {ye, xe, ys, xs, b, r, t, l})) return TRUE;
  return DrawArc(h, kChord, l, t, r, b, xs, ys, xe, ye);
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  if (MetaRecordColor(h, META_SETPIXEL, color, {y, x})) return color;
  Dc* dc = DrawDc(h);
  int sx, sy;
  if (!dc || !SurfacePoint(*dc, x, y, sx, sy)) return CLR_INVALID;
  // The pixel combines with the destination by the DC's binary raster
  // operation, as a one-pixel pen would.
  uint32_t px = ColorToPixel(*dc, color);
  uint32_t& d = dc->surf->Row(sy)[sx];
  d = Rop2Apply(dc->st.rop2, px, d, dc->surf->Mask());
  return PixelToColor(*dc->surf, px);
}

COLORREF GetPixel(HDC h, int x, int y) {
  Dc* dc = DrawDc(h);
  int sx, sy;
  if (!dc || !SurfacePoint(*dc, x, y, sx, sy)) return CLR_INVALID;
  return PixelToColor(*dc->surf, dc->surf->Row(sy)[sx]);
}

int FillRect(HDC h, const RECT* rc, HBRUSH brush) {
  if (IsMetaDc(h)) return MetaRectCall(h, 0, rc, brush);
  Dc* dc = DrawDc(h);
  if (!dc || !rc || !Obj(brush.value, OBJ_BRUSH)) return 0;
  POINT a = ToDevice(*dc, rc->left, rc->top), b = ToDevice(*dc, rc->right, rc->bottom);
  FillDeviceRect(*dc, Normalised(a, b), RealizeBrush(*dc, brush), R2_COPYPEN);
  return 1;
}

int FrameRect(HDC h, const RECT* rc, HBRUSH brush) {
  if (IsMetaDc(h)) return MetaRectCall(h, 1, rc, brush);
  Dc* dc = DrawDc(h);
  if (!dc || !rc || !Obj(brush.value, OBJ_BRUSH)) return 0;
  POINT a = ToDevice(*dc, rc->left, rc->top), b = ToDevice(*dc, rc->right, rc->bottom);
  if (b.x <= a.x || b.y <= a.y) return 1;
  RealBrush br = RealizeBrush(*dc, brush);
  FillDeviceRect(*dc, RECT{a.x, a.y, b.x, a.y + 1}, br, R2_COPYPEN);
  FillDeviceRect(*dc, RECT{a.x, b.y - 1, b.x, b.y}, br, R2_COPYPEN);
  FillDeviceRect(*dc, RECT{a.x, a.y + 1, a.x + 1, b.y - 1}, br, R2_COPYPEN);
  FillDeviceRect(*dc, RECT{b.x - 1, a.y + 1, b.x, b.y - 1}, br, R2_COPYPEN);
  return 1;
}

void InvertRect(HDC h, const RECT* rc) {
  if (IsMetaDc(h)) {
    MetaRectCall(h, 2, rc, HBRUSH());
    return;
  }
  Dc* dc = DrawDc(h);
  if (!dc || !rc) return;
  POINT a = ToDevice(*dc, rc->left, rc->top), b = ToDevice(*dc, rc->right, rc->bottom);
  RealBrush br;
  br.null = false;
  br.solid = true;
  FillDeviceRect(*dc, Normalised(a, b), br, R2_NOT);
}

BOOL ExtFloodFill(HDC h, int x, int y, COLORREF color, UINT type) {
  if (type == FLOODFILLBORDER ? MetaRecordColor(h, META_FLOODFILL, color, {y, x})
                              : MetaRecord(h, META_EXTFLOODFILL, {static_cast<int>(type), static_cast<int>(color & 0xFFFF),
                                                                  static_cast<int>(color >> 16), y, x}))
    return TRUE;
  Dc* dc = DrawDc(h);
  int sx, sy;
  if (!dc || !SurfacePoint(*dc, x, y, sx, sy)) return FALSE;
  Surface& s = *dc->surf;
  uint32_t target = ColorToPixel(*dc, color);
  const Region& clip = EffectiveClip(*dc);
  auto fillable = [&](int px, int py) {
    if (!RgnContains(clip, px, py)) return false;
    uint32_t v = s.Row(py)[px];
    return type == FLOODFILLSURFACE ? v == target : v != target;
  };
  if (!fillable(sx, sy)) return FALSE;
  std::vector<uint8_t> seen(s.px.size(), 0);
  std::vector<POINT> stack{{sx, sy}};
  SpanSet spans;
  while (!stack.empty()) {
    POINT q = stack.back();
    stack.pop_back();
    if (seen[size_t(q.y) * s.width + q.x] || !fillable(q.x, q.y)) continue;
    int a = q.x, b = q.x;
    while (a > 0 && !seen[size_t(q.y) * s.width + a - 1] && fillable(a - 1, q.y)) --a;
    while (b + 1 < s.width && !seen[size_t(q.y) * s.width + b + 1] && fillable(b + 1, q.y)) ++b;
    for (int k = a; k <= b; ++k) {
      seen[size_t(q.y) * s.width + k] = 1;
      if (q.y > 0) stack.push_back({k, q.y - 1});
      if (q.y + 1 < s.height) stack.push_back({k, q.y + 1});
    }
    spans.Add(q.y - dc->origin.y, a - dc->origin.x, b + 1 - dc->origin.x);
  }
  Painter p = MakePainter(*dc);
  p.rop2 = R2_COPYPEN;
  PaintSpansBrush(p, spans, RealizeBrush(*dc, dc->st.brush));
  return TRUE;
}

BOOL FloodFill(HDC h, int x, int y, COLORREF color) { return ExtFloodFill(h, x, y, color, FLOODFILLBORDER); }
