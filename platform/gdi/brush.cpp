// Brushes: solid, hatched (six 8x8 hatches drawn in the brush colour over
// the background colour, or over nothing in TRANSPARENT mode) and 8x8
// patterns from a bitmap or a packed DIB. A brush keeps colours; the DC it
// paints turns them into device values (RealizeBrush) aligned to the DC's
// brush origin.
#include "gdi/dib.h"
#include "gdi/gdi_internal.h"

#include <cstring>

namespace gdi {
namespace {

bool HatchBit(int hatch, int x, int y) {
  // The horizontal and vertical lines cross at (4, 3) of the cell.
  bool h = y == 3, v = x == 4, f = x == y, b = x + y == 7;
  switch (hatch) {
    case HS_HORIZONTAL: return h;
    case HS_VERTICAL: return v;
    case HS_FDIAGONAL: return f;
    case HS_BDIAGONAL: return b;
    case HS_CROSS: return h || v;
    case HS_DIAGCROSS: return f || b;
  }
  return false;
}

// The 8x8 ordered-dither thresholds, 0 to 63.
const uint8_t kBayer[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26,
                            12, 44, 4,  36, 14, 46, 6,  38, 60, 28, 52, 20, 62, 30, 54, 22,
                            3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27, 49, 17, 57, 25,
                            15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

// Between the channel levels 0, 128 and 255 of the standard colours, the
// upper level is taken where the value's share of the step passes the
// threshold.
int DitherChannel(int v, int t) {
  int lo = v <= 128 ? 0 : 128, hi = v <= 128 ? 128 : 255;
  int on = ((v - lo) * 64 + (hi - lo) / 2) / (hi - lo);  // cells of the 64 at the upper level
  return t < on ? hi : lo;
}

// A plain RGB brush colour the device cannot show is dithered, as display
// drivers do on 16-colour, 256-colour and monochrome screens: over the
// standard colours, or black and white by brightness. Pens, and palette
// colours, always take the nearest colour.
bool DitherSolid(const Dc& dc, COLORREF c, RealBrush& rb) {
  int bpp = dc.surf ? dc.surf->bpp : dc.deviceBpp;
  if (bpp == 24 || (c >> 24) != 0) return false;
  uint8_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  Surface probe;
  probe.bpp = bpp;
  if (PixelToColor(probe, ColorToPixel(dc, c)) == (c & 0xFFFFFF)) return false;
  int lum = (r * 30 + g * 59 + b * 11) / 100;
  for (int i = 0; i < 64; ++i) {
    int t = kBayer[i];
    if (bpp == 1) {
      rb.pat[i] = t < (lum * 64 + 127) / 255 ? 1u : 0u;
    } else {
      int dr = DitherChannel(r, t), dg = DitherChannel(g, t), db = DitherChannel(b, t);
      rb.pat[i] = ColorToPixel(dc, RGB(dr, dg, db));
    }
    rb.draw[i] = 1;
  }
  return true;
}

}  // namespace

RealBrush RealizeBrush(const Dc& dc, HBRUSH brush) {
  RealBrush rb;
  const GdiObject* o = Obj(brush.value, OBJ_BRUSH);
  if (!o) o = Obj(GetStockObject(BLACK_BRUSH).value, OBJ_BRUSH);
  const BrushObj& b = o->brush;
  rb.orgX = dc.st.brushOrg.x + dc.origin.x;
  rb.orgY = dc.st.brushOrg.y + dc.origin.y;
  switch (b.style) {
    case BS_NULL:
      return rb;
    case BS_HATCHED: {
      rb.null = false;
      uint32_t fg = ColorToPixel(dc, b.color), bg = ColorToPixel(dc, dc.st.bkColor);
      bool opaque = dc.st.bkMode == OPAQUE;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool on = HatchBit(b.hatch, x, y);
          rb.pat[y * 8 + x] = on ? fg : bg;
          rb.draw[y * 8 + x] = on || opaque;
        }
      return rb;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN: {
      rb.null = false;
      uint32_t fg = ColorToPixel(dc, dc.st.textColor), bg = ColorToPixel(dc, dc.st.bkColor);
      for (int i = 0; i < 64; ++i) {
        rb.pat[i] = b.monoPattern ? (b.pattern[i] ? bg : fg) : ColorToPixel(dc, b.pattern[i]);
        rb.draw[i] = 1;
      }
      return rb;
    }
    default:
      rb.null = false;
      if (DitherSolid(dc, b.color, rb)) return rb;
      rb.solid = true;
      rb.px = ColorToPixel(dc, b.color);
      for (int i = 0; i < 64; ++i) {
        rb.pat[i] = rb.px;
        rb.draw[i] = 1;
      }
      return rb;
  }
}

}  // namespace gdi

using namespace gdi;

HBRUSH CreateSolidBrush(COLORREF color) {
  uint16_t h = NewObj(OBJ_BRUSH);
  if (!h) return HBRUSH();
  BrushObj& b = Obj(h, OBJ_BRUSH)->brush;
  b.style = BS_SOLID;
  b.color = color;
  return HBRUSH(h);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return HBRUSH();
  uint16_t h = NewObj(OBJ_BRUSH);
  if (!h) return HBRUSH();
  BrushObj& b = Obj(h, OBJ_BRUSH)->brush;
  b.style = BS_HATCHED;
  b.color = color;
  b.hatch = hatch;
  return HBRUSH(h);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  GdiObject* bo = Obj(bitmap.value, OBJ_BITMAP);
  if (!bo) return HBRUSH();
  const Surface& s = bo->bitmap->surf;
  uint16_t h = NewObj(OBJ_BRUSH);
  if (!h) return HBRUSH();
  BrushObj& b = Obj(h, OBJ_BRUSH)->brush;
  b.style = BS_PATTERN;
  b.hatch = bitmap.value;
  b.monoPattern = s.bpp == 1;
  // The top-left 8x8 pixels; a smaller bitmap is repeated.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t px = s.Row(y % s.height)[x % s.width];
      b.pattern[y * 8 + x] = b.monoPattern ? px : PixelToColor(s, px);
    }
  return HBRUSH(h);
}

HBRUSH CreateDIBPatternBrush(HGLOBAL packedDib, UINT usage) {
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(packedDib));
  if (!p) return HBRUSH();
  DibInfo info;
  bool ok = ParseDib(p, GlobalSize(packedDib), usage, info) &&
            info.bitsOffset + info.imageBytes <= GlobalSize(packedDib);
  uint16_t h = ok ? NewObj(OBJ_BRUSH) : 0;
  if (h) {
    BrushObj& b = Obj(h, OBJ_BRUSH)->brush;
    b.style = BS_DIBPATTERN;
    b.color = usage;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        b.pattern[y * 8 + x] = DibColorAt(info, p + info.bitsOffset, x % info.width, y % info.height);
  }
  GlobalUnlock(packedDib);
  return HBRUSH(h);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return HBRUSH();
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(lb->lbHatch, lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(HBITMAP(lb->lbHatch));
    case BS_DIBPATTERN: return CreateDIBPatternBrush(HGLOBAL(lb->lbHatch), lb->lbColor & 0xFFFF);
    case BS_NULL: {
      uint16_t h = NewObj(OBJ_BRUSH);
      if (!h) return HBRUSH();
      Obj(h, OBJ_BRUSH)->brush.style = BS_NULL;
      return HBRUSH(h);
    }
  }
  return HBRUSH();
}
