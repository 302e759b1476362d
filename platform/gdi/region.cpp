// Regions as y-x banded rectangles: building them from rectangles,
// ellipses and polygons, the boolean algebra (one sweep over the bands of
// both operands), hit tests, and painting regions and clipping DCs with
// them.
#include "gdi/gdi_internal.h"

#include <algorithm>

namespace gdi {
namespace {

// Region algebra here runs on bands: the flat rectangle list is grouped into rows that share a top
// and bottom, combined strip by strip, and flattened again by FromBands. Emit merges equal
// neighbours on the way, so a set of pixels has one rectangle list, ordered by top and then by
// left. Equality tests and the early exits of the hit tests depend on that order. The handle
// functions look up the Region, convert logical units to device units where drawing needs it, and
// call this algebra. The clip functions edit the DC's own region in device units and then call
// ClipChanged before reporting the result.
struct Band {
  int top, bottom;
  std::vector<Span> spans;
};

// Needs the rectangles of a band to lie next to each other in the list, since each one is compared
// with the last band alone.
std::vector<Band> ToBands(const Region& r) {
  std::vector<Band> out;
  for (const RECT& rc : r.rects) {
    if (out.empty() || out.back().top != rc.top || out.back().bottom != rc.bottom)
      out.push_back(Band{rc.top, rc.bottom, {}});
    out.back().spans.push_back(Span{rc.left, rc.right});
  }
  return out;
}

bool SameSpans(const std::vector<Span>& a, const std::vector<Span>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x0 != b[i].x0 || a[i].x1 != b[i].x1) return false;
  return true;
}

// Appends a band, merging it into the previous one when they touch and
// hold the same spans, so the result keeps the banding invariant.
void Emit(std::vector<Band>& out, int top, int bottom, std::vector<Span>&& spans) {
  if (spans.empty() || top >= bottom) return;
  // Bands must arrive from top to bottom. With the same spans, rows 3..4 and 4..5 become one band
  // 3..5, while 3..4 and 5..6 stay apart because of the gap.
  if (!out.empty() && out.back().bottom == top && SameSpans(out.back().spans, spans)) {
    out.back().bottom = bottom;
    return;
  }
  out.push_back(Band{top, bottom, std::move(spans)});
}

Region FromBands(const std::vector<Band>& bands) {
  Region r;
  for (const Band& b : bands)
    for (const Span& s : b.spans) r.rects.push_back(RECT{s.x0, b.top, s.x1, b.bottom});
  if (!r.rects.empty()) {
    // The first and last rectangles give top and bottom because bands are in order; left and right
    // can come from any band, so the loop looks through them all. An empty region keeps its
    // default box.
    r.box = RECT{r.rects[0].left, r.rects.front().top, r.rects[0].right, r.rects.back().bottom};
    for (const RECT& rc : r.rects) {
      r.box.left = std::min(r.box.left, rc.left);
      r.box.right = std::max(r.box.right, rc.right);
    }
  }
  return r;
}

// Decides whether a piece belongs to the result, given whether it lies in a and in b.
bool OpKeeps(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

// Combines two sorted lists of disjoint spans.
std::vector<Span> CombineSpans(const std::vector<Span>* a, const std::vector<Span>* b, int mode) {
  std::vector<int> xs;
  if (a)
    for (const Span& s : *a) xs.insert(xs.end(), {s.x0, s.x1});
  if (b)
    for (const Span& s : *b) xs.insert(xs.end(), {s.x0, s.x1});
  // Between two neighbouring end points membership in either list cannot change, so one test at
  // the left end settles the whole piece. For [0,10) less [4,6) the cuts are 0, 4, 6 and 10, and
  // the pieces 0..4 and 6..10 are kept.
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<Span> out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    int x = xs[i];
    while (a && ia < a->size() && (*a)[ia].x1 <= x) ++ia;
    while (b && ib < b->size() && (*b)[ib].x1 <= x) ++ib;
    // The loops above have passed the spans ending at or before x, so the current span holds x
    // exactly when it has begun. A null list counts as covering nothing.
    bool inA = a && ia < a->size() && (*a)[ia].x0 <= x;
    bool inB = b && ib < b->size() && (*b)[ib].x0 <= x;
    if (!OpKeeps(mode, inA, inB)) continue;
    // Pieces that touch are joined, or [0,10) or [4,6) would come out as three spans and no longer
    // compare equal to the plain [0,10).
    if (!out.empty() && out.back().x1 == x)
      out.back().x1 = xs[i + 1];
    else
      out.push_back(Span{x, xs[i + 1]});
  }
  return out;
}

}  // namespace

// Row y is stored at rows[y - y0]. Spans are appended as they come, so a row may be unsorted and
// overlapping until Normalize is called.
void SpanSet::Add(int y, int x0, int x1) {
  if (x0 >= x1) return;
  if (rows.empty()) y0 = y;
  if (y < y0) {
    // Grow at the front by at least the current size, so that shapes
    // walked upwards stay linear.
    size_t grow = std::max<size_t>(static_cast<size_t>(y0 - y), rows.size() + 16);
    rows.insert(rows.begin(), grow, {});
    // y0 moves by the whole growth, not just to y, to keep the existing rows at their index. With
    // 4 rows from y0 = 10, adding y = 9 grows by 20, y0 becomes -10 and the span goes to row 19.
    y0 -= static_cast<int>(grow);
  }
  size_t i = static_cast<size_t>(y - y0);
  if (i >= rows.size()) rows.resize(i + 1);
  rows[i].push_back(Span{x0, x1});
}

// Leaves each row sorted, with gaps between its spans, which is the form CombineSpans and Emit's
// comparison rely on.
void SpanSet::Normalize() {
  for (auto& row : rows) {
    if (row.size() < 2) continue;
    std::sort(row.begin(), row.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
    size_t k = 0;
    for (size_t i = 1; i < row.size(); ++i) {
      // Touching spans join as well as overlapping ones: [0,3) and [3,5) give [0,5). The maximum
      // is needed because a later span may end inside an earlier one, as [2,4) does in [0,10).
      if (row[i].x0 <= row[k].x1)
        row[k].x1 = std::max(row[k].x1, row[i].x1);
      else
        row[++k] = row[i];
    }
    row.resize(k + 1);
  }
}

// Both sets must be normalized first, as CombineSpans expects sorted, disjoint spans. The two sets
// may start at different rows, so the index is shifted by the difference of their y0; rows that o
// does not reach stay as they are.
void SpanSet::Subtract(const SpanSet& o) {
  for (size_t i = 0; i < rows.size(); ++i) {
    long oy = static_cast<long>(y0) + static_cast<long>(i) - o.y0;
    if (oy < 0 || oy >= static_cast<long>(o.rows.size()) || rows[i].empty()) continue;
    rows[i] = CombineSpans(&rows[i], &o.rows[static_cast<size_t>(oy)], RGN_DIFF);
  }
}

// Rows without spans are normal, from growth at the front or from Subtract, so the number of rows
// says nothing about emptiness.
bool SpanSet::Empty() const {
  for (const auto& r : rows)
    if (!r.empty()) return false;
  return true;
}

// Corners may come in either order. A rectangle without width or height gives the empty region,
// not a rectangle of no area, so that counting rectangles tells whether a region is empty.
Region RgnRect(int l, int t, int r, int b) {
  Region rg;
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (l == r || t == b) return rg;
  rg.rects.push_back(RECT{l, t, r, b});
  rg.box = rg.rects[0];
  return rg;
}

Region RgnFromSpans(const SpanSet& s) {
  // Works on a copy, leaving the caller's set unnormalized. Each row is then offered as a band one
  // pixel high, and Emit drops the empty rows and stacks the equal ones.
  SpanSet n = s;
  n.Normalize();
  std::vector<Band> bands;
  for (size_t i = 0; i < n.rows.size(); ++i) {
    int y = n.y0 + static_cast<int>(i);
    Emit(bands, y, y + 1, std::vector<Span>(n.rows[i]));
  }
  return FromBands(bands);
}

namespace {

// A region and a rectangle in common, band by band; the bands the
// rectangle leaves alike merge as in the general combination, so the
// result is the same region.
Region AndRect(const Region& r, const RECT& q) {
  if (r.rects.empty() || q.left >= q.right || q.top >= q.bottom) return Region{};
  // A region wholly inside the rectangle is returned unchanged, without rebuilding its bands.
  if (r.box.left >= q.left && r.box.top >= q.top && r.box.right <= q.right && r.box.bottom <= q.bottom) return r;
  std::vector<Band> out;
  std::vector<Span> spans;
  for (size_t i = 0; i < r.rects.size();) {
    int top = r.rects[i].top, bottom = r.rects[i].bottom;
    spans.clear();
    for (; i < r.rects.size() && r.rects[i].top == top && r.rects[i].bottom == bottom; ++i) {
      int x0 = std::max(r.rects[i].left, q.left), x1 = std::min(r.rects[i].right, q.right);
      if (x0 < x1) spans.push_back(Span{x0, x1});
    }
    // Bands outside q arrive here with top >= bottom and are dropped by Emit. Clipping can make
    // neighbours equal: rows 0..5 with [0,10) and rows 5..10 with [0,20), cut to x 0..8, merge
    // into one rectangle of ten rows.
    Emit(out, std::max(top, q.top), std::min(bottom, q.bottom), std::vector<Span>(spans));
  }
  return FromBands(out);
}

}  // namespace

// The result is built apart from both operands, so a caller may assign it to either of them.
// RGN_COPY returns before b is looked at.
Region RgnCombine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode == RGN_AND && a.rects.size() == 1) return AndRect(b, a.rects[0]);
  if (mode == RGN_AND && b.rects.size() == 1) return AndRect(a, b.rects[0]);
  std::vector<Band> ba = ToBands(a), bb = ToBands(b);
  std::vector<int> ys;
  for (const Band& x : ba) ys.insert(ys.end(), {x.top, x.bottom});
  for (const Band& x : bb) ys.insert(ys.end(), {x.top, x.bottom});
  // The tops and bottoms of both operands cut the plane into strips within which neither changes.
  // Rows 0..10 and 5..15 give the strips 0..5, 5..10 and 10..15.
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<Band> out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int y = ys[i];
    while (ia < ba.size() && ba[ia].bottom <= y) ++ia;
    while (ib < bb.size() && bb[ib].bottom <= y) ++ib;
    // Null means that this operand has no band in the strip, which CombineSpans takes as no
    // coverage.
    const std::vector<Span>* sa = ia < ba.size() && ba[ia].top <= y ? &ba[ia].spans : nullptr;
    const std::vector<Span>* sb = ib < bb.size() && bb[ib].top <= y ? &bb[ib].spans : nullptr;
    if (!sa && !sb) continue;
    Emit(out, y, ys[i + 1], CombineSpans(sa, sb, mode));
  }
  return FromBands(out);
}

void RgnOffset(Region& r, int dx, int dy) {
  for (RECT& rc : r.rects) rc = RECT{rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
  // The box must move with the rectangles, because AndRect and GetRgnBox read it without checking
  // it against them.
  if (!r.rects.empty()) r.box = RECT{r.box.left + dx, r.box.top + dy, r.box.right + dx, r.box.bottom + dy};
}

int RgnComplexity(const Region& r) {
  return r.rects.empty() ? NULLREGION : r.rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool RgnContains(const Region& r, int x, int y) {
  for (const RECT& rc : r.rects) {
    // Rectangles are ordered by top, so none after this one can reach row y. Right and bottom
    // edges are outside: a region 0..10 holds x = 9 but not x = 10.
    if (rc.top > y) break;
    if (y < rc.bottom && x >= rc.left && x < rc.right) return true;
  }
  return false;
}

bool RgnTouchesRect(const Region& r, const RECT& q) {
  for (const RECT& rc : r.rects) {
    if (rc.top >= q.bottom) break;
    // The comparisons are strict, so rectangles that merely share an edge do not touch. The caller
    // must pass q with its corners in order.
    if (rc.bottom > q.top && rc.left < q.right && rc.right > q.left) return true;
  }
  return false;
}

Region RgnIntersectRect(const Region& r, const RECT& q) { return RgnCombine(r, RgnRect(q.left, q.top, q.right, q.bottom), RGN_AND); }

}  // namespace gdi

using namespace gdi;

namespace {

// Moves the region into a new object, or returns a null handle when no object can be made. An
// empty region still gets a valid handle.
HRGN NewRegion(Region&& r) {
  uint16_t h = NewObj(OBJ_REGION);
  if (!h) return HRGN();
  Obj(h, OBJ_REGION)->rgn = std::move(r);
  return HRGN(h);
}

Region* RgnPtr(HRGN h) {
  GdiObject* o = Obj(h.value, OBJ_REGION);
  return o ? &o->rgn : nullptr;
}

// A region given in logical units, in device units.
Region ToDeviceRegion(const Dc& dc, const Region& r) {
  // In MM_TEXT a logical unit is one pixel, so a shift is enough: a viewport origin of 10 and a
  // window origin of 3 move the region by 7.
  if (dc.st.mapMode == MM_TEXT) {
    Region d = r;
    RgnOffset(d, dc.st.vOrg.x - dc.st.wOrg.x, dc.st.vOrg.y - dc.st.wOrg.y);
    return d;
  }
  Region out;
  for (const RECT& rc : r.rects) {
    RECT d = RectToDevice(dc, rc.left, rc.top, rc.right, rc.bottom);
    // Scaling may round rectangles together or flip their order, so they are united one at a time
    // to restore the banding; moving the corners in place would not.
    out = RgnCombine(out, RgnRect(d.left, d.top, d.right, d.bottom), RGN_OR);
  }
  return out;
}

void PaintRegion(Dc& dc, const Region& r, const RealBrush& b, int rop2) {
  Painter p = MakePainter(dc);
  // The caller's raster operation replaces the one MakePainter set, so a fill can copy whatever
  // mode the DC is in.
  p.rop2 = rop2;
  for (const RECT& rc : r.rects)
    for (int y = rc.top; y < rc.bottom; ++y) PaintSpanBrush(p, y, rc.left, rc.right, b);
}

int ClipResult(Dc& dc) { return RgnComplexity(EffectiveClip(dc)); }

// The whole surface in device coordinates: what "no clip region" means.
Region DeviceBounds(const Dc& dc) {
  // Device coordinates are surface coordinates less the origin: with an origin of 5 and a surface
  // 100 wide, x runs from -5 to 95.
  return RgnRect(-dc.origin.x, -dc.origin.y, dc.surf ? dc.surf->width - dc.origin.x : 0,
                 dc.surf ? dc.surf->height - dc.origin.y : 0);
}

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(RgnRect(l, t, r, b)); }
HRGN CreateRectRgnIndirect(const RECT* rc) { return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : HRGN(); }

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  // The region is what the stepped ellipse curve of a box one pixel smaller
  // each way encloses; a box one pixel thin (after the shrink) is the whole
  // box and a 2 x 2 box keeps its first pixel.
  SpanSet s;
  // x1 and y1 name the last pixels, not the edges after them: a box from 0 to 10 gives x1 = 9.
  int x0 = std::min(l, r), y0 = std::min(t, b), x1 = std::max(l, r) - 1, y1 = std::max(t, b) - 1;
  // This test must come before the thin-box test, which a 2 x 2 box would also pass.
  if (x1 - x0 == 1 && y1 - y0 == 1)
    s.Add(y0, x0, x1);
  else if (x1 - x0 <= 1 || y1 - y0 <= 1)
    FigureEllipseSpans(x0, y0, x1, y1, s);
  else
    EllipseCurveSpans(x0, y0, x1, y1, s);
  return NewRegion(RgnFromSpans(s));
}
HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : HRGN();
}

HRGN CreateRoundRectRgn(int l, int t, int r, int b, int ew, int eh) {
  // As an elliptic region: what the figure of a box one pixel smaller each
  // way covers with a pen.
  SpanSet s;
  int x0 = std::min(l, r), y0 = std::min(t, b), x1 = std::max(l, r) - 1, y1 = std::max(t, b) - 1;
  RoundRectSpans(x0, y0, x1, y1, ew, eh, s);
  // Both calls add to one set; any overlap between them goes when RgnFromSpans normalizes it.
  RoundRectTipSpans(x0, y0, x1, y1, ew, eh, s);
  return NewRegion(RgnFromSpans(s));
}

HRGN CreatePolygonRgn(const POINT* pts, int n, int mode) {
  if (!pts || n < 0) return HRGN();
  // The single count is passed as an array of one. With n = 0 the result is a handle to an empty
  // region, not a null handle.
  return CreatePolyPolygonRgn(pts, &n, 1, mode);
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const int* counts, int polys, int mode) {
  if (!pts || !counts || polys < 0) return HRGN();
  SpanSet s;
  // Any mode but WINDING is taken as ALTERNATE. A negative count makes the edge builder discard
  // all edges, so the region comes out empty.
  PolygonSpans(pts, counts, polys, mode == WINDING ? WINDING : ALTERNATE, s);
  return NewRegion(RgnFromSpans(s));
}

// Replaces the contents behind an existing handle, so holders of the handle see the new rectangle.
// A handle that is no region is ignored.
void SetRectRgn(HRGN h, int l, int t, int r, int b) {
  if (Region* rg = RgnPtr(h)) *rg = RgnRect(l, t, r, b);
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  Region *d = RgnPtr(dst), *ra = RgnPtr(a), *rb = RgnPtr(b);
  // dst must already be a region, and it may also be a or b. For RGN_COPY b may be null, and a
  // stands in for it below.
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY || (mode != RGN_COPY && !rb)) return ERROR;
  *d = RgnCombine(*ra, mode == RGN_COPY ? *ra : *rb, mode);
  return RgnComplexity(*d);
}

int OffsetRgn(HRGN h, int dx, int dy) {
  Region* r = RgnPtr(h);
  if (!r) return ERROR;
  RgnOffset(*r, dx, dy);
  return RgnComplexity(*r);
}

BOOL PtInRegion(HRGN h, int x, int y) {
  Region* r = RgnPtr(h);
  return r && RgnContains(*r, x, y);
}

BOOL RectInRegion(HRGN h, const RECT* rc) {
  Region* r = RgnPtr(h);
  if (!r || !rc) return FALSE;
  RECT q{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom), std::max(rc->left, rc->right),
         std::max(rc->top, rc->bottom)};
  return RgnTouchesRect(*r, q);
}

int GetRgnBox(HRGN h, RECT* box) {
  Region* r = RgnPtr(h);
  // On failure the box is left as it was.
  if (!r || !box) return ERROR;
  *box = r->rects.empty() ? RECT{0, 0, 0, 0} : r->box;
  return RgnComplexity(*r);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region *ra = RgnPtr(a), *rb = RgnPtr(b);
  if (!ra || !rb || ra->rects.size() != rb->rects.size()) return FALSE;
  // Comparing the lists one by one is enough because the banding gives equal areas equal lists.
  // Two empty regions are equal.
  for (size_t i = 0; i < ra->rects.size(); ++i) {
    const RECT &x = ra->rects[i], &y = rb->rects[i];
    if (x.left != y.left || x.top != y.top || x.right != y.right || x.bottom != y.bottom) return FALSE;
  }
  return TRUE;
}

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) {
  // When the call is taken as a metafile record it succeeds here and nothing is painted.
  if (MetaRegionCall(h, META_FILLREGION, rgn, brush, 0, 0)) return TRUE;
  Dc* dc = DrawDc(h);
  Region* r = RgnPtr(rgn);
  if (!dc || !r || !Obj(brush.value, OBJ_BRUSH)) return FALSE;
  PaintRegion(*dc, ToDeviceRegion(*dc, *r), RealizeBrush(*dc, brush), R2_COPYPEN);
  return TRUE;
}

BOOL PaintRgn(HDC h, HRGN rgn) {
  if (MetaRegionCall(h, META_PAINTREGION, rgn, HBRUSH(), 0, 0)) return TRUE;
  Dc* dc = DrawDc(h);
  Region* r = RgnPtr(rgn);
  if (!dc || !r) return FALSE;
  // Unlike FillRgn, this follows the DC's own brush and raster operation.
  PaintRegion(*dc, ToDeviceRegion(*dc, *r), RealizeBrush(*dc, dc->st.brush), dc->st.rop2);
  return TRUE;
}

BOOL InvertRgn(HDC h, HRGN rgn) {
  if (MetaRegionCall(h, META_INVERTREGION, rgn, HBRUSH(), 0, 0)) return TRUE;
  Dc* dc = DrawDc(h);
  Region* r = RgnPtr(rgn);
  if (!dc || !r) return FALSE;
  RealBrush b;
  b.null = false;
  b.solid = true;
  // R2_NOT inverts the destination and ignores the source, so no colour is set; the brush just has
  // to count as solid and drawn throughout.
  for (uint8_t& d : b.draw) d = 1;
  PaintRegion(*dc, ToDeviceRegion(*dc, *r), b, R2_NOT);
  return TRUE;
}

// The frame is the region less the region shrunk by width and height: a
// pixel belongs to it when one of the four points that far away lies
// outside the region.
BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int w, int hgt) {
  if (MetaRegionCall(h, META_FRAMEREGION, rgn, brush, w, hgt)) return TRUE;
  Dc* dc = DrawDc(h);
  Region* r = RgnPtr(rgn);
  if (!dc || !r || !Obj(brush.value, OBJ_BRUSH) || w <= 0 || hgt <= 0) return FALSE;
  Region d = ToDeviceRegion(*dc, *r);
  Region inner = d;
  for (POINT o : {POINT{w, 0}, POINT{-w, 0}, POINT{0, hgt}, POINT{0, -hgt}}) {
    Region s = d;
    RgnOffset(s, o.x, o.y);
    // For a region 0..10 each way and a width and height of 1, the four shifted copies leave 1..9
    // in common, and the difference below is a ring one pixel thick.
    inner = RgnCombine(inner, s, RGN_AND);
  }
  PaintRegion(*dc, RgnCombine(d, inner, RGN_DIFF), RealizeBrush(*dc, brush), R2_COPYPEN);
  return TRUE;
}

int SelectClipRgn(HDC h, HRGN rgn) {
  if (MetaRegionCall(h, META_SELECTCLIPREGION, rgn, HBRUSH(), 0, 0)) return SIMPLEREGION;
  Dc* dc = GetDcPtr(h);
  if (!dc) return ERROR;
  if (!rgn) {
    // No clip and an empty clip differ: hasClip false leaves the whole surface open, while hasClip
    // true with no rectangles hides everything. The handle is checked before the DC is changed, so
    // a bad one leaves the old clip in force.
    dc->st.hasClip = false;
    dc->st.clip = Region{};
  } else {
    Region* r = RgnPtr(rgn);
    if (!r) return ERROR;
    dc->st.hasClip = true;
    dc->st.clip = *r;  // the DC keeps its own copy
  }
  // Has to follow the change to the clip and precede ClipResult, which reads the effective clip.
  ClipChanged(*dc);
  return dc->surf ? ClipResult(*dc) : SIMPLEREGION;
}

namespace {

// A clip of one rectangle or none narrowed by a device rectangle (left
// above right, top above bottom), written in place: a renderer narrows the
// clip so for every object it draws. False when the clip has more
// rectangles.
bool IntersectSimpleClip(Dc& dc, RECT d) {
  Region& clip = dc.st.clip;
  if (dc.st.hasClip && clip.rects.size() > 1) return false;
  // With no clip yet, d itself becomes the clip. The caller must set hasClip afterwards, as it
  // still has to show the old state here.
  bool empty = dc.st.hasClip && clip.rects.empty();
  if (dc.st.hasClip && !empty) {
    const RECT& c = clip.rects[0];
    d = RECT{std::max(d.left, c.left), std::max(d.top, c.top), std::min(d.right, c.right), std::min(d.bottom, c.bottom)};
  }
  if (empty || d.left >= d.right || d.top >= d.bottom) {
    clip.rects.clear();
    clip.box = RECT{0, 0, 0, 0};
  } else {
    clip.rects.assign(1, d);
    clip.box = d;
  }
  return true;
}

}  // namespace

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  // Parameters are recorded last to first, the order metafile records use.
  if (MetaRecord(h, META_INTERSECTCLIPRECT, {b, r, t, l})) return SIMPLEREGION;
  Dc* dc = GetDcPtr(h);
  if (!dc) return ERROR;
  RECT d = RectToDevice(*dc, l, t, r, b);
  if (!IntersectSimpleClip(*dc, d)) dc->st.clip = RgnCombine(dc->st.clip, RgnRect(d.left, d.top, d.right, d.bottom), RGN_AND);
  dc->st.hasClip = true;
  ClipChanged(*dc);
  return dc->surf ? ClipResult(*dc) : SIMPLEREGION;
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  if (MetaRecord(h, META_EXCLUDECLIPRECT, {b, r, t, l})) return SIMPLEREGION;
  Dc* dc = GetDcPtr(h);
  if (!dc) return ERROR;
  RECT d = RectToDevice(*dc, l, t, r, b);
  // Without a clip there is nothing stored to subtract from, so the whole surface is the start:
  // excluding x 0..10 over the full height of a surface 100 wide leaves 10..100.
  Region base = dc->st.hasClip ? dc->st.clip : DeviceBounds(*dc);
  dc->st.clip = RgnCombine(base, RgnRect(d.left, d.top, d.right, d.bottom), RGN_DIFF);
  dc->st.hasClip = true;
  ClipChanged(*dc);
  return dc->surf ? ClipResult(*dc) : SIMPLEREGION;
}

int OffsetClipRgn(HDC h, int dx, int dy) {
  if (MetaRecord(h, META_OFFSETCLIPRGN, {dy, dx})) return SIMPLEREGION;
  Dc* dc = GetDcPtr(h);
  if (!dc) return ERROR;
  if (dc->st.hasClip) {
    // An offset is a distance, so the mapped zero point is subtracted to cancel the origins: if 0
    // maps to 7 and dx = 5 maps to 12, the clip moves by 5. With no clip set, nothing moves.
    POINT a = ToDevice(*dc, 0, 0), b = ToDevice(*dc, dx, dy);
    RgnOffset(dc->st.clip, b.x - a.x, b.y - a.y);
    ClipChanged(*dc);
  }
  return dc->surf ? ClipResult(*dc) : SIMPLEREGION;
}

int GetClipBox(HDC h, RECT* box) {
  Dc* dc = DrawDc(h);
  if (!dc || !box) return ERROR;
  const Region& c = EffectiveClip(*dc);
  if (c.rects.empty()) {
    *box = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // The effective clip is in surface coordinates, so the DC's origin comes off before the mapping
  // to logical units. A mapping may flip an axis, hence the minimum and maximum below.
  POINT a = ToLogical(*dc, c.box.left - dc->origin.x, c.box.top - dc->origin.y);
  POINT b = ToLogical(*dc, c.box.right - dc->origin.x, c.box.bottom - dc->origin.y);
  *box = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return RgnComplexity(c);
}

BOOL PtVisible(HDC h, int x, int y) {
  Dc* dc = DrawDc(h);
  if (!dc) return FALSE;
  POINT d = ToDevice(*dc, x, y);
  // The reverse of GetClipBox: logical to device, then the origin is added to reach the surface
  // coordinates of the effective clip.
  return RgnContains(EffectiveClip(*dc), d.x + dc->origin.x, d.y + dc->origin.y);
}

BOOL RectVisible(HDC h, const RECT* rc) {
  Dc* dc = DrawDc(h);
  if (!dc || !rc) return FALSE;
  RECT d = RectToDevice(*dc, rc->left, rc->top, rc->right, rc->bottom);
  RECT q{d.left + dc->origin.x, d.top + dc->origin.y, d.right + dc->origin.x, d.bottom + dc->origin.y};
  // True when any part of the rectangle overlaps the clip, not just when all of it does.
  return RgnTouchesRect(EffectiveClip(*dc), q);
}
