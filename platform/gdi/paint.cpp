// The span painter: every figure ends as horizontal spans of device
// pixels, clipped here against the DC's effective clip region and
// combined with the destination by the binary raster operation.
#include "gdi/gdi_internal.h"

#include <algorithm>

namespace gdi {
namespace {

// The binary raster operation code minus one is a truth table over pen
// (bit 1 of the index) and destination (bit 0).
inline uint32_t Rop2Bits(int f, uint32_t p, uint32_t d) {
  uint32_t r = 0;
  if (f & 8) r |= p & d;
  if (f & 4) r |= p & ~d;
  if (f & 2) r |= ~p & d;
  if (f & 1) r |= ~p & ~d;
  return r;
}

void Rop2Row(int rop2, uint32_t* d, int n, uint32_t pen, uint32_t mask) {
  pen &= mask;
  switch (rop2) {
    case R2_COPYPEN: std::fill(d, d + n, pen); return;
    case R2_BLACK: std::fill(d, d + n, 0u); return;
    case R2_WHITE: std::fill(d, d + n, mask); return;
    case R2_NOP: return;
    case R2_XORPEN: for (int i = 0; i < n; ++i) d[i] ^= pen; return;
    case R2_NOTXORPEN: for (int i = 0; i < n; ++i) d[i] = ~(d[i] ^ pen) & mask; return;
    case R2_NOT: for (int i = 0; i < n; ++i) d[i] = ~d[i] & mask; return;
    case R2_MASKPEN: for (int i = 0; i < n; ++i) d[i] &= pen; return;
    case R2_MERGEPEN: for (int i = 0; i < n; ++i) d[i] |= pen; return;
    default: {
      int f = rop2 - 1;
      for (int i = 0; i < n; ++i) d[i] = Rop2Bits(f, pen, d[i]) & mask;
    }
  }
}

// The first clip rectangle whose band reaches below surface row sy. A
// scan that paints its rows in order passes the index it had for the row
// before as band: the search then steps on from there. Any band index is
// checked before it is trusted.
size_t FirstBandBelow(const std::vector<RECT>& rects, int sy, size_t* band) {
  if (band && *band <= rects.size() && (*band == 0 || rects[*band - 1].bottom <= sy)) {
    size_t i = *band;
    while (i < rects.size() && rects[i].bottom <= sy) ++i;
    return *band = i;
  }
  size_t i = size_t(std::upper_bound(rects.begin(), rects.end(), sy, [](int v, const RECT& r) { return v < r.bottom; }) -
                    rects.begin());
  if (band) *band = i;
  return i;
}

// Calls fn(surfaceRow, x0, x1) for each piece of the span inside the clip.
template <class Fn>
void ClipSpan(const Painter& p, int y, int x0, int x1, size_t* band, Fn fn) {
  int sy = y + p.oy;
  if (sy < 0 || sy >= p.s->height) return;
  long long a = static_cast<long long>(x0) + p.ox, b = static_cast<long long>(x1) + p.ox;
  a = std::max(a, 0LL);
  b = std::min(b, static_cast<long long>(p.s->width));
  if (a >= b) return;
  const std::vector<RECT>& rects = p.clip->rects;
  if (rects.size() == 1) {
    const RECT& r = rects[0];
    if (sy < r.top || sy >= r.bottom) return;
    long long c0 = std::max<long long>(a, r.left), c1 = std::min<long long>(b, r.right);
    if (c0 < c1) fn(sy, static_cast<int>(c0), static_cast<int>(c1));
    return;
  }
  for (size_t i = FirstBandBelow(rects, sy, band); i < rects.size() && rects[i].top <= sy; ++i) {
    const RECT& r = rects[i];
    if (r.left >= b) break;
    long long c0 = std::max<long long>(a, r.left), c1 = std::min<long long>(b, r.right);
    if (c0 < c1) fn(sy, static_cast<int>(c0), static_cast<int>(c1));
  }
}

}  // namespace

uint32_t Rop2Apply(int rop2, uint32_t pen, uint32_t dst, uint32_t mask) {
  return Rop2Bits(rop2 - 1, pen & mask, dst) & mask;
}

void PaintSpanSolid(const Painter& p, int y, int x0, int x1, uint32_t px, size_t* band) {
  ClipSpan(p, y, x0, x1, band,
           [&](int sy, int a, int b) { Rop2Row(p.rop2, p.s->Row(sy) + a, b - a, px, p.mask); });
}

void PaintSpanBrush(const Painter& p, int y, int x0, int x1, const RealBrush& br, size_t* band) {
  if (br.null) return;
  if (br.solid) return PaintSpanSolid(p, y, x0, x1, br.px, band);
  ClipSpan(p, y, x0, x1, band, [&](int sy, int a, int b) {
    uint32_t* row = p.s->Row(sy);
    int py = ((sy - br.orgY) & 7) * 8;
    for (int x = a; x < b; ++x) {
      int k = py + ((x - br.orgX) & 7);
      if (br.draw[k]) row[x] = Rop2Apply(p.rop2, br.pat[k], row[x], p.mask);
    }
  });
}

void PaintSpansSolid(const Painter& p, const SpanSet& s, uint32_t px) {
  for (size_t i = 0; i < s.rows.size(); ++i)
    for (const Span& sp : s.rows[i]) PaintSpanSolid(p, s.y0 + static_cast<int>(i), sp.x0, sp.x1, px);
}

void PaintSpansBrush(const Painter& p, const SpanSet& s, const RealBrush& b) {
  for (size_t i = 0; i < s.rows.size(); ++i)
    for (const Span& sp : s.rows[i]) PaintSpanBrush(p, s.y0 + static_cast<int>(i), sp.x0, sp.x1, b);
}

}  // namespace gdi
