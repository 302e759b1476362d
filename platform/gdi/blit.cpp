// Block transfers: PatBlt, BitBlt and StretchBlt with all 256 ternary
// raster operations. The operation code's low byte of the high word is the
// truth table over pattern, source and destination bits; the common codes
// run as tight loops, all others evaluate the table's minterms. A blit of
// equal formats with SRCCOPY is a row copy.
#include "gdi/blit.h"

#include <algorithm>
#include <cstring>

namespace gdi {
namespace {

// Four pixels in a vector register: loaded from any address, stored to
// one aligned on 16 bytes.
typedef uint32_t LoadQuad __attribute__((vector_size(16), aligned(4), may_alias));
typedef uint32_t StoreQuad __attribute__((vector_size(16), may_alias));

// Copies n pixels between two surfaces. A copy whose stores run a few
// bytes ahead of its loads on the same page offset stalls as the C
// library does it (on this machine ten times slower than a plain copy).
// Such rows are copied here instead, the stores aligned to 16 bytes and
// each 64 bytes loaded before they are stored, which runs at the speed of
// memcpy.
void CopyPixels(uint32_t* d, const uint32_t* s, size_t n) {
  constexpr uintptr_t kPage = 4096, kNear = 32, kStoreAlign = 16;  // bytes; measured: farther rows copy at full speed
  constexpr size_t kQuad = 4;                                      // pixels
  uintptr_t ahead = (reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s)) & (kPage - 1);
  if (ahead == 0 || ahead >= kNear) {
    std::memmove(d, s, n * sizeof(uint32_t));
    return;
  }
  size_t i = 0;
  for (; i < n && reinterpret_cast<uintptr_t>(d + i) % kStoreAlign != 0; ++i) d[i] = s[i];
  for (; i + 4 * kQuad <= n; i += 4 * kQuad) {
    const LoadQuad* in = reinterpret_cast<const LoadQuad*>(s + i);
    LoadQuad a = in[0], b = in[1], c = in[2], e = in[3];
    StoreQuad* out = reinterpret_cast<StoreQuad*>(d + i);
    out[0] = a, out[1] = b, out[2] = c, out[3] = e;
  }
  for (; i < n; ++i) d[i] = s[i];
}

constexpr uint8_t kSrcCopy = 0xCC;

bool UsesSource(uint8_t c) { return ((c >> 2) ^ c) & 0x33; }
bool UsesPattern(uint8_t c) { return ((c >> 4) ^ c) & 0x0F; }
bool UsesDest(uint8_t c) { return ((c >> 1) ^ c) & 0x55; }

inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1 << i))) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

// The pattern or source row never overlaps the destination row.
void XorRow(uint32_t* __restrict d, const uint32_t* __restrict p, int n) {
  for (int i = 0; i < n; ++i) d[i] ^= p[i];
}

void Rop3Row(uint8_t code, const uint32_t* p, const uint32_t* s, uint32_t* d, int n, uint32_t mask) {
  switch (code) {
    case 0xCC: std::memcpy(d, s, sizeof(uint32_t) * static_cast<size_t>(n)); return;
    case 0xF0: std::memcpy(d, p, sizeof(uint32_t) * static_cast<size_t>(n)); return;
    case 0x00: std::fill(d, d + n, 0u); return;
    case 0xFF: std::fill(d, d + n, mask); return;
    case 0xAA: return;
    case 0x88: for (int i = 0; i < n; ++i) d[i] &= s[i]; return;
    case 0xEE: for (int i = 0; i < n; ++i) d[i] |= s[i]; return;
    case 0x66: for (int i = 0; i < n; ++i) d[i] ^= s[i]; return;
    case 0x99: for (int i = 0; i < n; ++i) d[i] = ~(d[i] ^ s[i]) & mask; return;
    case 0x33: for (int i = 0; i < n; ++i) d[i] = ~s[i] & mask; return;
    case 0x55: for (int i = 0; i < n; ++i) d[i] = ~d[i] & mask; return;
    case 0x5A: XorRow(d, p, n); return;
    case 0xC0: for (int i = 0; i < n; ++i) d[i] = p[i] & s[i]; return;
    default:
      for (int i = 0; i < n; ++i) d[i] = Rop3(code, p ? p[i] : 0, s ? s[i] : 0, d[i]) & mask;
  }
}

}  // namespace

uint32_t SrcConv::Convert(uint32_t v) const {
  switch (kind) {
    case kSame: return v;
    case kMonoToColor: return (v & 1) ? bg : fg;
    case kColorToMono: return v == srcBk ? 1u : 0u;
    default: {
      unsigned slot = (v * 2654435761u) >> 22;
      if (memoUsed_[slot] && memoKey_[slot] == v) return memoVal_[slot];
      COLORREF c = PixelToColor(*src, v);
      uint32_t out = NearestPixelForRgb(dstBpp, GetRValue(c), GetGValue(c), GetBValue(c));
      memoUsed_[slot] = true;
      memoKey_[slot] = v;
      memoVal_[slot] = out;
      return out;
    }
  }
}

SrcConv MakeConv(const Surface& src, const Dc* srcDc, const Dc& dst) {
  SrcConv c;
  c.src = &src;
  c.dstBpp = dst.surf->bpp;
  if (src.bpp == dst.surf->bpp) return c;
  if (src.bpp == 1) {
    // Monochrome to colour: black bits take the text colour, white bits
    // the background colour of the destination DC.
    c.kind = SrcConv::kMonoToColor;
    c.fg = ColorToPixel(dst, dst.st.textColor);
    c.bg = ColorToPixel(dst, dst.st.bkColor);
  } else if (dst.surf->bpp == 1) {
    // Colour to monochrome: the source DC's background colour becomes
    // white, every other colour black.
    c.kind = SrcConv::kColorToMono;
    c.srcBk = srcDc ? ColorToPixel(*srcDc, srcDc->st.bkColor) : NearestPixelForRgb(src.bpp, 255, 255, 255);
  } else {
    c.kind = SrcConv::kViaRgb;
  }
  return c;
}

namespace {

// The brush's pattern over the columns [a, a + n) of a row: the eight rows
// of the pattern, each made once for the columns asked (a blit asks the
// same columns row after row) by doubling its first eight pixels.
class PatternRows {
 public:
  const uint32_t* Row(const RealBrush& br, int y, int a, int n) {
    int k = (y - br.orgY) & 7;
    Cached& c = rows_[k];
    if (c.made && c.a == a && static_cast<int>(c.px.size()) == n) return c.px.data();
    c.made = true;
    c.a = a;
    c.px.resize(static_cast<size_t>(n));
    for (int i = 0; i < std::min(n, 8); ++i) c.px[i] = br.null ? 0 : br.pat[k * 8 + ((a + i - br.orgX) & 7)];
    for (int done = 8; done < n; done *= 2)
      std::memcpy(c.px.data() + done, c.px.data(), sizeof(uint32_t) * static_cast<size_t>(std::min(done, n - done)));
    return c.px.data();
  }

 private:
  struct Cached {
    bool made = false;
    int a = 0;
    std::vector<uint32_t> px;
  };
  Cached rows_[8];
};

}  // namespace

void BlitCore(Dc& dst, int x, int y, int w, int h, const Surface* src, const SrcConv* conv, int sx, int sy, int sw,
              int sh, DWORD rop) {
  uint8_t code = static_cast<uint8_t>(rop >> 16);
  bool needSrc = UsesSource(code) && src;
  if (UsesSource(code) && !src) return;
  bool needPat = UsesPattern(code);
  bool mirrorX = false, mirrorY = false;
  // A negative extent runs from the given corner pixel backwards, so that
  // (w - 1, 0, -w, h) mirrors a block onto the same pixels.
  if (w < 0) x += w + 1, w = -w, mirrorX = !mirrorX;
  if (h < 0) y += h + 1, h = -h, mirrorY = !mirrorY;
  if (sw < 0) sx += sw + 1, sw = -sw, mirrorX = !mirrorX;
  if (sh < 0) sy += sh + 1, sh = -sh, mirrorY = !mirrorY;
  if (w == 0 || h == 0 || (needSrc && (sw == 0 || sh == 0))) return;
  Surface& ds = *dst.surf;
  // Blits within one surface read from a copy of it, so that overlapping
  // source and destination rectangles (scrolling) come out right.
  Surface copy;
  if (needSrc && src == &ds) {
    copy = ds;
    src = &copy;
  }
  bool stretch = needSrc && (sw != w || sh != h || mirrorX || mirrorY);
  RealBrush br = needPat ? RealizeBrush(dst, dst.st.brush) : RealBrush{};
  if (needPat && br.null) {
    // Through the null brush an operation of pattern and destination
    // draws nothing, one of pattern and source copies the source, and one
    // of all three reads the pattern as zero.
    if (!needSrc) return;
    if (!UsesDest(code)) code = kSrcCopy, needPat = false;
  }
  uint32_t mask = ds.Mask();
  const Region& clip = EffectiveClip(dst);
  int ox = dst.origin.x, oy = dst.origin.y;
  long long X0 = static_cast<long long>(x) + ox, Y0 = static_cast<long long>(y) + oy;
  std::vector<uint32_t> srow, prow;
  PatternRows patternRows;
  const bool plainCopy = needSrc && !stretch && code == kSrcCopy && conv->kind == SrcConv::kSame;
  for (const RECT& rc : clip.rects) {
    long long cx0 = std::max<long long>(rc.left, X0), cx1 = std::min<long long>(rc.right, X0 + w);
    long long cy0 = std::max<long long>(rc.top, Y0), cy1 = std::min<long long>(rc.bottom, Y0 + h);
    if (cx0 >= cx1 || cy0 >= cy1) continue;
    // Whole rows between surfaces of one width, at the same place: one copy.
    long long srcY0 = sy + (cy0 - Y0), srcY1 = sy + (cy1 - Y0);
    if (plainCopy && cx0 == 0 && cx1 == ds.width && src->width == ds.width && sx + (cx0 - X0) == 0 && srcY0 >= 0 &&
        srcY1 <= src->height) {
      CopyPixels(ds.Row(static_cast<int>(cy0)), src->Row(static_cast<int>(srcY0)),
                 static_cast<size_t>(cy1 - cy0) * static_cast<size_t>(ds.width));
      continue;
    }
    for (long long yy = cy0; yy < cy1; ++yy) {
      int j = static_cast<int>(yy - Y0);  // row within the destination rectangle
      int a = static_cast<int>(cx0), b = static_cast<int>(cx1);
      const uint32_t* S = nullptr;
      if (needSrc) {
        int jr = mirrorY ? h - 1 - j : j;
        int srcY = sy + (stretch ? static_cast<int>((2LL * jr + 1) * sh / (2LL * h)) : jr);
        if (srcY < 0 || srcY >= src->height) continue;
        const uint32_t* srcRow = src->Row(srcY);
        // Columns whose source pixel exists.
        int n = b - a;
        srow.resize(static_cast<size_t>(n));
        bool identity = !stretch && conv->kind == SrcConv::kSame;
        if (!stretch) {
          int s0 = sx + (a - static_cast<int>(X0));
          int lo = std::max(0, -s0), hi = std::min(n, src->width - s0);
          if (lo >= hi) continue;
          a += lo;
          b = a + (hi - lo);
          s0 += lo;
          n = b - a;
          if (identity && code == kSrcCopy) {
            CopyPixels(ds.Row(static_cast<int>(yy)) + a, srcRow + s0, static_cast<size_t>(n));
            continue;
          }
          if (identity) {
            S = srcRow + s0;
          } else {
            for (int i = 0; i < n; ++i) srow[i] = conv->Convert(srcRow[s0 + i]);
            S = srow.data();
          }
        } else {
          int k = 0;
          for (int xx = a; xx < b; ++xx, ++k) {
            int i = xx - static_cast<int>(X0);
            int ir = mirrorX ? w - 1 - i : i;
            int srcX = sx + static_cast<int>((2LL * ir + 1) * sw / (2LL * w));
            uint32_t v = srcX >= 0 && srcX < src->width ? srcRow[srcX] : 0;
            srow[k] = conv->Convert(v);
          }
          S = srow.data();
        }
      }
      int n = b - a;
      const uint32_t* P = nullptr;
      if (needPat && br.solid) {
        if (code == 0xF0) {
          std::fill(ds.Row(static_cast<int>(yy)) + a, ds.Row(static_cast<int>(yy)) + b, br.px & mask);
          continue;
        }
        if (prow.size() < static_cast<size_t>(n)) prow.assign(static_cast<size_t>(n), br.px);
        P = prow.data();
      } else if (needPat) {
        P = patternRows.Row(br, static_cast<int>(yy), a, n);
      }
      Rop3Row(code, P, S, ds.Row(static_cast<int>(yy)) + a, n, mask);
    }
  }
}

}  // namespace gdi

using namespace gdi;

BOOL PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
  if (MetaRecordRop(h, META_PATBLT, rop, {hgt, w, y, x})) return TRUE;
  Dc* dc = DrawDc(h);
  if (!dc) return FALSE;
  if (UsesSource(static_cast<uint8_t>(rop >> 16))) return FALSE;
  POINT a = ToDevice(*dc, x, y), b = ToDevice(*dc, x + w, y + hgt);
  BlitCore(*dc, a.x, a.y, b.x - a.x, b.y - a.y, nullptr, nullptr, 0, 0, 0, 0, rop);
  return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  if (MetaBlt(dst, x, y, w, h, src, xs, ys, ws, hs, rop, true)) return TRUE;
  Dc* d = DrawDc(dst);
  if (!d) return FALSE;
  if (!UsesSource(static_cast<uint8_t>(rop >> 16))) return PatBlt(dst, x, y, w, h, rop);
  Dc* s = DrawDc(src);
  if (!s) return FALSE;
  POINT a = ToDevice(*d, x, y), b = ToDevice(*d, x + w, y + h);
  POINT sa = ToDevice(*s, xs, ys), sb = ToDevice(*s, xs + ws, ys + hs);
  SrcConv conv = MakeConv(*s->surf, s, *d);
  BlitCore(*d, a.x, a.y, b.x - a.x, b.y - a.y, s->surf, &conv, sa.x + s->origin.x, sa.y + s->origin.y, sb.x - sa.x,
           sb.y - sa.y, rop);
  return TRUE;
}

// The source extent is the destination's, in the source's logical units;
// when the two mappings scale differently the block is stretched.
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  if (MetaBlt(dst, x, y, w, h, src, xs, ys, w, h, rop, false)) return TRUE;
  return StretchBlt(dst, x, y, w, h, src, xs, ys, w, h, rop);
}
