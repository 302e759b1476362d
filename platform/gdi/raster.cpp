// The rasteriser's lines and polygons. A one-pixel line steps along its
// major axis and leaves out its last pixel, so that the segments of a
// polyline meet without drawing a vertex twice (which matters under XOR).
// Styled lines continue their pattern along a polyline; in OPAQUE mode the
// gaps take the background colour. Wide lines (widepen.cpp) are painted
// once, as one set of spans.
// Polygons are filled by scan lines: a pixel (x, y) is inside when the
// point (x, y) is, with left and top edges in and right and bottom edges
// out, under the even-odd (ALTERNATE) or nonzero (WINDING) rule.
#include "gdi/raster.h"
#include "print/print_internal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace gdi {
namespace {

// On/off run lengths of the cosmetic styles, in pixels.
struct Style {
  int n;
  int runs[6];
};
const Style kStyles[5] = {{0, {}}, {2, {18, 6}}, {2, {3, 3}}, {4, {9, 6, 3, 6}}, {6, {9, 3, 3, 3, 3, 3}}};

bool StyleOn(int style, int pos) {
  const Style& s = kStyles[style];
  int period = 0;
  for (int i = 0; i < s.n; ++i) period += s.runs[i];
  pos %= period;
  for (int i = 0; i < s.n; ++i) {
    if (pos < s.runs[i]) return (i & 1) == 0;
    pos -= s.runs[i];
  }
  return true;
}

// The device rows and columns the clip can reach, for cutting work short.
RECT ClipBoxDevice(const Painter& p) {
  const Region& c = *p.clip;
  if (c.rects.empty()) return RECT{0, 0, 0, 0};
  return RECT{c.box.left - p.ox, c.box.top - p.oy, c.box.right - p.ox, c.box.bottom - p.oy};
}

// A polygon edge from row ytop to ybot (exclusive). Its crossing of row y
// is xa + ceil((y - ya) * dxn / dyn).
struct Edge {
  int ytop, ybot;
  int64_t xa, ya, dxn, dyn;
  int dir;
};

// An edge while the scan crosses it, kept by value so that the active list
// is one compact array. The key is twice the crossing x of the current row,
// plus one for an edge running downwards, so that one comparison orders edges
// by crossing and, at equal crossings, upward edges first. With
// e = (x - xa) * dyn - (y - ya) * dxn, 0 <= e < dyn, stepping a row adds
// dxn = stepQ * dyn + stepR (0 <= stepR < dyn) to the numerator, which
// moves x by stepQ and, when e would fall below 0, by one more.
struct ActiveEdge {
  int64_t key, e, stepQ2, stepR, dyn;  // stepQ2 = 2 * stepQ
  int ybot, dir;
  int X() const { return static_cast<int>(key >> 1); }
};

ActiveEdge StartEdge(const Edge& g, int y) {
  int64_t num = (y - g.ya) * g.dxn;
  int64_t c = CeilDiv(num, g.dyn);
  int64_t stepQ = FloorDiv(g.dxn, g.dyn);
  return ActiveEdge{2 * (g.xa + c) + (g.dir > 0), c * g.dyn - num, 2 * stepQ, g.dxn - stepQ * g.dyn, g.dyn, g.ybot,
                    g.dir};
}

inline void StepEdge(ActiveEdge& a) {
  a.key += a.stepQ2;
  a.e -= a.stepR;
  if (a.e < 0) a.e += a.dyn, a.key += 2;
}

inline bool Before(const ActiveEdge& a, const ActiveEdge& b) { return a.key < b.key; }

// The working arrays of one polygon scan. Small polygons come by the
// thousand (a drawing of small objects, a thumbnail), so the arrays of the
// last scan are kept for the next instead of being made afresh each time.
struct ScanArrays {
  std::vector<Edge> edges, ordered;
  std::vector<uint32_t> start;
  std::vector<ActiveEdge> active, fresh, merged;
  bool inUse = false;
};

// The kept arrays while no other scan holds them, else arrays of the
// caller's own (a scan whose spans start another scan).
class ScanArraysLease {
 public:
  ScanArraysLease() : arrays_(Kept().inUse ? own_ : Kept()) { arrays_.inUse = true; }
  ~ScanArraysLease() { arrays_.inUse = false; }
  ScanArraysLease(const ScanArraysLease&) = delete;
  ScanArraysLease& operator=(const ScanArraysLease&) = delete;
  ScanArrays& arrays() { return arrays_; }

 private:
  static ScanArrays& Kept() {
    static thread_local ScanArrays kept;
    return kept;
  }
  ScanArrays own_;
  ScanArrays& arrays_;
};

// The polygons' edges that reach rows ylo to yhi (exclusive), horizontal
// ones left out, ordered by the row where the scan takes them up (their top
// row, or ylo for edges starting above it), into a.edges. The rows are few
// against the edges as a rule, so they are counted into place; a wide
// spread of rows is sorted.
void PolygonEdges(const POINT* pts, const int* counts, int polys, int ylo, int yhi, ScanArrays& a) {
  std::vector<Edge>& edges = a.edges;
  edges.clear();
  int base = 0;
  for (int k = 0; k < polys; ++k) {
    int n = counts[k];
    if (n < 0) {
      edges.clear();
      return;
    }
    for (int i = 0; i < n; ++i) {
      POINT a = pts[base + i], b = pts[base + (i + 1 == n ? 0 : i + 1)];
      if (a.y == b.y) continue;
      int dir = a.y < b.y ? 1 : -1;
      if (dir < 0) std::swap(a, b);
      if (b.y <= ylo || a.y >= yhi) continue;
      edges.push_back(Edge{std::max(a.y, ylo), b.y, a.x, a.y, int64_t(b.x) - a.x, int64_t(b.y) - a.y, dir});
    }
    base += n;
  }
  if (edges.empty()) return;
  int top = INT_MAX, bottom = INT_MIN;
  for (const Edge& e : edges) top = std::min(top, e.ytop), bottom = std::max(bottom, e.ytop);
  constexpr int64_t kSpareRows = 256;
  if (int64_t(bottom) - top > 2 * int64_t(edges.size()) + kSpareRows) {
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.ytop < y.ytop; });
    return;
  }
  std::vector<uint32_t>& start = a.start;
  start.assign(static_cast<size_t>(bottom - top) + 2, 0);
  for (const Edge& e : edges) ++start[static_cast<size_t>(e.ytop - top) + 1];
  for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<Edge>& ordered = a.ordered;
  ordered.resize(edges.size());
  for (const Edge& e : edges) ordered[start[static_cast<size_t>(e.ytop - top)]++] = e;
  edges.swap(ordered);
}

// Scans the polygons row by row from ylo to yhi (exclusive) and hands
// every inside span to emit(y, x0, x1), left to right within a row. The
// active edges stay sorted by their crossing from row to row: edges enter
// at their place and, as x moves little between rows, an insertion sort
// after each step costs about one pass.
template <class Emit>
void ScanPolygons(const POINT* pts, const int* counts, int polys, int fillMode, int ylo, int yhi, Emit emit) {
  ScanArraysLease lease;
  ScanArrays& arrays = lease.arrays();
  PolygonEdges(pts, counts, polys, ylo, yhi, arrays);
  const std::vector<Edge>& edges = arrays.edges;
  if (edges.empty()) return;
  int ymin = edges.front().ytop, ymax = INT_MIN;
  for (const Edge& e : edges) ymax = std::max(ymax, e.ybot);
  ymin = std::max(ymin, ylo);
  ymax = std::min(ymax, yhi);
  std::vector<ActiveEdge>& active = arrays.active;
  std::vector<ActiveEdge>& fresh = arrays.fresh;
  std::vector<ActiveEdge>& merged = arrays.merged;
  active.clear();
  size_t next = 0;
  const bool winding = fillMode == WINDING;
  for (int y = ymin; y < ymax; ++y) {
    fresh.clear();
    for (; next < edges.size() && edges[next].ytop <= y; ++next)
      if (edges[next].ybot > y) fresh.push_back(StartEdge(edges[next], y));
    if (!fresh.empty()) {
      std::sort(fresh.begin(), fresh.end(), Before);
      merged.resize(active.size() + fresh.size());
      std::merge(active.begin(), active.end(), fresh.begin(), fresh.end(), merged.begin(), Before);
      active.swap(merged);
    }
    const size_t n = active.size();
    if (winding) {
      int wind = 0;
      for (size_t i = 0; i + 1 < n; ++i) {
        wind += active[i].dir;
        if (wind != 0) emit(y, active[i].X(), active[i + 1].X());
      }
    } else {
      for (size_t i = 0; i + 1 < n; i += 2) emit(y, active[i].X(), active[i + 1].X());
    }
    // Edges ending at the next row leave; the rest step on and are sorted
    // again, each moved back past the edges it overtook.
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
      if (active[i].ybot <= y + 1) continue;
      ActiveEdge a = active[i];
      StepEdge(a);
      size_t j = kept++;
      for (; j > 0 && Before(a, active[j - 1]); --j) active[j] = active[j - 1];
      active[j] = a;
    }
    active.resize(kept);
  }
}

}  // namespace

int64_t LineMinorStep(int64_t i, int64_t m, int64_t n, int sMinor) {
  // The minor coordinate rounds to nearest; halves round to the smaller
  // coordinate (up or left), whichever way the line runs.
  return CeilDiv(2 * sMinor * i * m - n, 2 * n);
}

RealPen RealizePen(const Dc& dc) {
  RealPen rp;
  const GdiObject* o = Obj(dc.st.pen.value, OBJ_PEN);
  if (!o) o = Obj(GetStockObject(BLACK_PEN).value, OBJ_PEN);
  const LOGPEN& lp = o->pen.lp;
  if (lp.lopnStyle == PS_NULL) return rp;
  rp.null = false;
  rp.px = ColorToPixel(dc, lp.lopnColor);
  rp.bkpx = ColorToPixel(dc, dc.st.bkColor);
  rp.opaqueGaps = dc.st.bkMode == OPAQUE;
  rp.width = std::clamp(LengthToDevice(dc, lp.lopnWidth.x), 1, 32767);
  rp.style = rp.width == 1 && lp.lopnStyle <= PS_DASHDOTDOT ? static_cast<int>(lp.lopnStyle) : PS_SOLID;
  rp.insideFrame = lp.lopnStyle == PS_INSIDEFRAME;
  return rp;
}

void CosmeticLine(const Painter& p, POINT a, POINT b, const RealPen& pen, int& phase) {
  int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  bool xMajor = adx >= ady;
  int64_t n = xMajor ? adx : ady, m = xMajor ? ady : adx;
  if (n == 0) return;
  // Only the steps whose major coordinate lies in the clip box can show.
  RECT box = ClipBoxDevice(p);
  int64_t lo = xMajor ? box.left : box.top, hi = xMajor ? box.right : box.bottom;  // [lo, hi)
  int64_t start = xMajor ? a.x : a.y;
  int s = xMajor ? sx : sy;
  int64_t i0 = 0, i1 = n;
  if (s > 0) {
    i0 = std::max<int64_t>(i0, lo - start);
    i1 = std::min<int64_t>(i1, hi - start);
  } else {
    i0 = std::max<int64_t>(i0, start - hi + 1);
    i1 = std::min<int64_t>(i1, start - lo + 1);
  }
  // With a rectangular clip the pixels are written here directly.
  const bool simple = p.clip->rects.size() == 1;
  const RECT& cr = p.clip->rects.empty() ? box : p.clip->rects[0];
  auto plot = [&](int x, int y, uint32_t px) {
    if (!simple) return PaintSpanSolid(p, y, x, x + 1, px);
    int sx = x + p.ox, sy = y + p.oy;
    if (sx < cr.left || sx >= cr.right || sy < cr.top || sy >= cr.bottom) return;
    uint32_t& d = p.s->Row(sy)[sx];
    d = p.rop2 == R2_COPYPEN ? (px & p.mask) : Rop2Apply(p.rop2, px, d, p.mask);
  };
  const int sMinor = xMajor ? sy : sx;
  for (int64_t i = i0; i < i1; ++i) {
    int64_t minor = LineMinorStep(i, m, n, sMinor);
    int x = static_cast<int>(xMajor ? a.x + sx * i : a.x + minor);
    int y = static_cast<int>(xMajor ? a.y + minor : a.y + sy * i);
    if (pen.style != PS_SOLID && !StyleOn(pen.style, static_cast<int>((phase + i) & 0x3FFFFFFF))) {
      if (pen.opaqueGaps) plot(x, y, pen.bkpx);
      continue;
    }
    plot(x, y, pen.px);
  }
  phase = static_cast<int>((phase + n) & 0x3FFFFFFF);
}

void StrokePolyline(const Painter& p, const POINT* pts, int n, const RealPen& pen) {
  if (pen.null || n < 2) return;
  if (pen.width > 1) {
    SpanSet s;
    WideLineSpans(pts, n, pen.width, s);
    s.Normalize();
    PaintSpansSolid(p, s, pen.px);
    return;
  }
  int phase = 0;
  for (int i = 0; i + 1 < n; ++i) CosmeticLine(p, pts[i], pts[i + 1], pen, phase);
}

void PolygonSpansClipped(const POINT* pts, const int* counts, int polys, int fillMode, int ylo, int yhi,
                         SpanSet& out) {
  ScanPolygons(pts, counts, polys, fillMode, ylo, yhi, [&](int y, int x0, int x1) { out.Add(y, x0, x1); });
}

void PolygonSpans(const POINT* pts, const int* counts, int polys, int fillMode, SpanSet& out) {
  // Regions are kept to a range far beyond any 16-bit drawing, so that a
  // wild coordinate cannot make the row table huge.
  PolygonSpansClipped(pts, counts, polys, fillMode, -65536, 65536, out);
  out.Normalize();
}

}  // namespace gdi

using namespace gdi;

namespace {

std::vector<POINT> DevicePoints(const Dc& dc, const POINT* pts, int n) {
  std::vector<POINT> d(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) d[i] = ToDevice(dc, pts[i].x, pts[i].y);
  return d;
}

// Whether one polygon of four points is an upright rectangle; its inside
// is then the rows [top, bottom) from left to right (exclusive), as the
// scan finds it in either fill mode.
bool UprightRectangle(const POINT* pts, const int* counts, int polys, RECT* out) {
  if (polys != 1 || counts[0] != 4) return false;
  const POINT *a = pts, *b = pts + 1, *c = pts + 2, *d = pts + 3;
  bool upright = (a->x == b->x && b->y == c->y && c->x == d->x && d->y == a->y) ||
                 (a->y == b->y && b->x == c->x && c->y == d->y && d->x == a->x);
  if (!upright) return false;
  *out = RECT{std::min(a->x, c->x), std::min(a->y, c->y), std::max(a->x, c->x), std::max(a->y, c->y)};
  return true;
}

// Hands emit(y, x0, x1) the inside spans of the polygons within rows
// [ylo, yhi), row by row: an upright rectangle (each band of a gradient
// fill) without the edge scan.
template <class Emit>
void PolygonInside(const POINT* pts, const int* counts, int polys, int fillMode, int ylo, int yhi, Emit emit) {
  RECT r;
  if (!UprightRectangle(pts, counts, polys, &r)) return ScanPolygons(pts, counts, polys, fillMode, ylo, yhi, emit);
  if (r.left >= r.right) return;
  for (int y = std::max(r.top, ylo), end = std::min(r.bottom, yhi); y < end; ++y) emit(y, r.left, r.right);
}

// Paints the inside of polygons (device points) with a brush. The spans go
// straight to the painter; with one clip rectangle, a solid brush and the
// copy mode, the common case, they are stored here without further calls.
void FillPolygons(const Painter& p, const POINT* pts, const int* counts, int polys, int fillMode,
                  const RealBrush& br) {
  RECT box = ClipBoxDevice(p);
  if (br.solid && p.rop2 == R2_COPYPEN && p.clip->rects.size() == 1) {
    const RECT& r = p.clip->rects[0];  // surface coordinates
    const int64_t left = r.left, right = r.right;
    const uint32_t px = br.px & p.mask;
    PolygonInside(pts, counts, polys, fillMode, box.top, box.bottom, [&](int y, int x0, int x1) {
      int64_t a = std::max<int64_t>(int64_t(x0) + p.ox, left), b = std::min<int64_t>(int64_t(x1) + p.ox, right);
      if (a < b) std::fill(p.s->Row(y + p.oy) + a, p.s->Row(y + p.oy) + b, px);
    });
    return;
  }
  // The rows come in order: the clip's bands are walked along with them.
  size_t band = 0;
  PolygonInside(pts, counts, polys, fillMode, box.top, box.bottom,
                [&](int y, int x0, int x1) { PaintSpanBrush(p, y, x0, x1, br, &band); });
}

// Fills polygons with the DC's brush and strokes their closed outlines.
BOOL DrawPolygons(HDC h, const POINT* pts, const int* counts, int polys) {
  Dc* dc = DrawDc(h);
  if (!dc || !counts || polys < 0) return FALSE;
  if (polys == 0) return TRUE;  // nothing to draw
  if (!pts) return FALSE;
  int total = 0;
  for (int k = 0; k < polys; ++k) {
    if (counts[k] < 2) return FALSE;
    total += counts[k];
  }
  std::vector<POINT> d = DevicePoints(*dc, pts, total);
  Painter p = MakePainter(*dc);
  RealBrush br = RealizeBrush(*dc, dc->st.brush);
  RealPen pen = RealizePen(*dc);
  auto ring = [&](int k, int base) {
    std::vector<POINT> r(d.begin() + base, d.begin() + base + counts[k]);
    r.push_back(r.front());
    return r;
  };
  if (pen.null || pen.width == 1) {
    if (!br.null) FillPolygons(p, d.data(), counts, polys, dc->st.polyFill, br);
    if (pen.null) return TRUE;
    for (int k = 0, base = 0; k < polys; base += counts[k++]) {
      std::vector<POINT> r = ring(k, base);
      StrokePolyline(p, r.data(), static_cast<int>(r.size()), pen);
    }
    return TRUE;
  }
  // A wide outline is one set of pixels for all the polygons, each painted
  // once; the brush fills the inside outside it.
  SpanSet outline;
  for (int k = 0, base = 0; k < polys; base += counts[k++]) {
    std::vector<POINT> r = ring(k, base);
    WideLineSpans(r.data(), static_cast<int>(r.size()), pen.width, outline);
  }
  outline.Normalize();
  if (!br.null) {
    RECT box = ClipBoxDevice(p);
    SpanSet fill;
    PolygonSpansClipped(d.data(), counts, polys, dc->st.polyFill, box.top, box.bottom, fill);
    fill.Normalize();
    fill.Subtract(outline);
    PaintSpansBrush(p, fill, br);
  }
  PaintSpansSolid(p, outline, pen.px);
  return TRUE;
}

}  // namespace

DWORD MoveTo(HDC h, int x, int y) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return 0;
  MetaRecord(h, META_MOVETO, {y, x});
  POINT old = dc->st.cur;
  dc->st.cur = POINT{x, y};
  return MAKELONG(old.x, old.y);
}

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
  Dc* dc = GetDcPtr(h);
  if (!dc) return FALSE;
  MetaRecord(h, META_MOVETO, {y, x});
  if (old) *old = dc->st.cur;
  dc->st.cur = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  if (MetaRecord(h, META_LINETO, {y, x})) return TRUE;
  Dc* dc = DrawDc(h);
  if (!dc) return FALSE;
  POINT a = ToDevice(*dc, dc->st.cur.x, dc->st.cur.y), b = ToDevice(*dc, x, y);
  dc->st.cur = POINT{x, y};
  RealPen pen = RealizePen(*dc);
  if (pen.null) return TRUE;
  if (pen.width > 1) {
    POINT pts[2] = {a, b};
    StrokePolyline(MakePainter(*dc), pts, 2, pen);
    return TRUE;
  }
  // Each LineTo starts the style pattern afresh, as a one-segment
  // polyline does.
  int phase = 0;
  CosmeticLine(MakePainter(*dc), a, b, pen, phase);
  return TRUE;
}

BOOL Polyline(HDC h, const POINT* pts, int n) {
  if (MetaPoly(h, META_POLYLINE, pts, n)) return TRUE;
  Dc* dc = DrawDc(h);
  if (!dc || !pts || n < 2) return FALSE;
  std::vector<POINT> d = DevicePoints(*dc, pts, n);
  StrokePolyline(MakePainter(*dc), d.data(), n, RealizePen(*dc));
  return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int n) {
  if (MetaPoly(h, META_POLYGON, pts, n)) return TRUE;
  print::NotePathPolygons(h, pts, nullptr, 0, n);
  return DrawPolygons(h, pts, &n, 1);
}

BOOL PolyPolygon(HDC h, const POINT* pts, const int* counts, int polys) {
  if (MetaPolyPolygon(h, pts, counts, polys)) return TRUE;
  if (counts && polys > 0) {
    long total = 0;
    for (int i = 0; i < polys; ++i) total += std::max(counts[i], 0);
    print::NotePathPolygons(h, pts, counts, polys, int(std::min<long>(total, INT_MAX)));
  }
  return DrawPolygons(h, pts, counts, polys);
}
