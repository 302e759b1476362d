// Differential GDI cases: seeded random call sequences drawn on a 128 x 128
// colour memory bitmap, one hash per pixel row. The same source builds for
// this host against our platform and for Windows with a cross compiler, so
// the rows of the two can be compared. Every random draw is its own
// statement: compilers differ in the order they evaluate arguments.
#include "gdidiff.h"

#include <cstdio>
#include <cstring>

namespace gdidiff {
namespace {

// Builds a picture from a kind and a seed, then reduces it to row hashes or letters. DrawPixels
// sets up the bitmaps and a single Rng, and hands them to DrawCalls or, from kMixLine on, to
// MixCalls; their helpers take the Rng by reference and draw their arguments from it. The number
// and order of draws are therefore part of a case: adding, dropping or moving one changes what
// follows it, and the rows no longer match stored ones. Pens and brushes stay selected in the DC
// until the next one replaces them, and DrawPixels removes the last.
constexpr int kSize = 128;
// These calls share one DC, so a raster operation or fill mode set by one stays in force until
// another sets it.
constexpr int kCallsPerCase = 5;
// Calls of a mixed sequence (kMixSequence); the other mixed kinds draw one.
constexpr int kMixCallsPerSequence = 6;
constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

// Indexed by Kind, so the order must follow the enum. A missing entry would be a null pointer,
// which KindByName would pass to strcmp.
const char* const kKindNames[kKindCount] = {
    "rect",     "fillrect", "invertrect", "ellipse", "ellipticrgn", "pie",     "chord",  "arc",
    "roundrect", "polyalt", "polywind",   "wide",    "lineto",      "styled",  "setpixel", "patblt",
    "bitblt",   "rop2",     "clip",       "mapping", "mixline",     "mixrect", "mixellipse", "mixarc",
    "mixroundrect", "mixpolygon", "mixclip", "mixseq"};

// The order matters beyond AnyColor: Background takes entries 2 to 5 for its bars, and the letters
// in PrintPicture run parallel to this table.
const COLORREF kColors[] = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),  RGB(0, 128, 0),
                            RGB(0, 0, 255),   RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 255, 0)};
constexpr int kColorCount = sizeof kColors / sizeof kColors[0];

// The first five operations use no source bitmap. The PatBlt case draws its index from 0 to 4 and
// relies on their staying in front; BitBlt draws from the whole table.
const DWORD kRop3s[] = {PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS, SRCCOPY, SRCPAINT,
                        SRCAND,  SRCINVERT, NOTSRCCOPY, MERGECOPY, 0x00B8074Au /* PSDPxax */};
constexpr int kRop3Count = sizeof kRop3s / sizeof kRop3s[0];

// A xorshift generator in wrapping 32-bit arithmetic, which gives the same sequence under any
// compiler. A state of 1 becomes 270369. The state must not start at zero, because shifts and XORs
// would keep it there.
struct Rng {
  uint32_t s;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Needs lo <= hi and uses up one draw even if both are equal. Range(-16, 144) has a span of 161,
  // so remainder 0 gives -16 and remainder 160 gives 144.
  int Range(int lo, int hi) {  // lo..hi inclusive
    uint32_t span = static_cast<uint32_t>(hi - lo + 1);
    uint32_t v = Next() % span;
    return lo + static_cast<int>(v);
  }
};

COLORREF AnyColor(Rng& r) {
  int i = r.Range(0, kColorCount - 1);
  return kColors[i];
}

// A coordinate that mostly lies on the bitmap and sometimes past its edges.
int Coord(Rng& r) { return r.Range(-16, kSize + 16); }

struct Box {
  int l, t, r, b;
};
// Width and height are at least 1, so the box is never empty. Without normalising, one more draw
// decides the flips: bit 0 swaps left and right, bit 1 top and bottom, so 3 turns both axes round.
Box AnyBox(Rng& r, bool normalised) {
  Box b;
  b.l = Coord(r);
  b.t = Coord(r);
  int w = r.Range(1, 70);
  int h = r.Range(1, 70);
  b.r = b.l + w;
  b.b = b.t + h;
  if (!normalised) {
    int flip = r.Range(0, 3);
    if (flip & 1) std::swap(b.l, b.r);
    if (flip & 2) std::swap(b.t, b.b);
  }
  return b;
}

// The colour is drawn before the null pen is chosen, so both outcomes use two draws. The stock pen
// may go through UsePen like a created one, since deleting a stock object does nothing.
HPEN ThinPen(Rng& r) {
  int pick = r.Range(0, 4);
  COLORREF c = AnyColor(r);
  if (pick == 0) return static_cast<HPEN>(GetStockObject(NULL_PEN));
  return CreatePen(PS_SOLID, 1, c);
}

// Of six picks, 0 is the null brush, 1 and 2 are hatched and the rest solid. Only a hatched brush
// takes a third draw.
HBRUSH AnyBrush(Rng& r) {
  int pick = r.Range(0, 5);
  COLORREF c = AnyColor(r);
  if (pick == 0) return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  if (pick <= 2) {
    int hatch = r.Range(HS_HORIZONTAL, HS_DIAGCROSS);
    return CreateHatchBrush(hatch, c);
  }
  return CreateSolidBrush(c);
}

// Selects a new pen and brush, deleting the ones they replace.
void UsePen(HDC dc, HPEN pen) { DeleteObject(SelectObject(dc, pen)); }
// SelectObject hands back the previous brush, which is by then out of the DC and can be deleted.
// The first one replaced is a stock object, which the deletion leaves alone.
void UseBrush(HDC dc, HBRUSH brush) { DeleteObject(SelectObject(dc, brush)); }

void Background(HDC dc) {
  PatBlt(dc, 0, 0, kSize, kSize, WHITENESS);
  // Coloured bars, so that raster operations have something to combine with.
  for (int i = 0; i < 4; ++i) {
    HBRUSH b = CreateSolidBrush(kColors[2 + i]);
    // Each bar is 12 rows high with 16 rows of white before the next: rows 16 to 27, then 44 to
    // 55, 72 to 83 and 100 to 111.
    RECT rc{0, 16 + 28 * i, kSize, 28 + 28 * i};
    FillRect(dc, &rc, b);
    DeleteObject(b);
  }
}

// Fills two points, (xs, ys) and (xe, ye), which Arc, Pie and Chord take as the ends of the
// radials that bound the curve. RoundRect callers reuse the first as its corner size.
void ThreePoints(Rng& r, int& xs, int& ys, int& xe, int& ye) {
  xs = Coord(r);
  ys = Coord(r);
  xe = Coord(r);
  ye = Coord(r);
}

// Between lo and hi random points into pts; returns their number.
int RandomPoints(Rng& r, POINT* pts, int lo, int hi) {
  // The count comes out of the generator before the points; pts must have room for hi of them.
  int n = r.Range(lo, hi);
  for (int i = 0; i < n; ++i) {
    pts[i].x = Coord(r);
    pts[i].y = Coord(r);
  }
  return n;
}

void PolygonCall(HDC dc, Rng& r) {
  POINT pts[12];
  int n = RandomPoints(r, pts, 3, 12);
  Polygon(dc, pts, n);
}

void PolylineCall(HDC dc, Rng& r) {
  POINT pts[8];
  int n = RandomPoints(r, pts, 2, 8);
  Polyline(dc, pts, n);
}

void LineCall(HDC dc, Rng& r) {
  int x0 = Coord(r);
  int y0 = Coord(r);
  int x1 = Coord(r);
  int y1 = Coord(r);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

// One closed figure of any kind, used where the state around it is tested.
void AnyFigure(HDC dc, Rng& r) {
  int what = r.Range(0, 6);
  // The box and the radial points are drawn whatever the figure is. Polygons and lines ignore them
  // and draw their own coordinates afterwards.
  Box b = AnyBox(r, true);
  int xs, ys, xe, ye;
  ThreePoints(r, xs, ys, xe, ye);
  switch (what) {
    case 0: Rectangle(dc, b.l, b.t, b.r, b.b); break;
    case 1: Ellipse(dc, b.l, b.t, b.r, b.b); break;
    // The mask keeps the corner size within 0 to 31 for negative coordinates too: -1 gives 31 and
    // -16 gives 16.
    case 2: RoundRect(dc, b.l, b.t, b.r, b.b, xs & 31, ys & 31); break;
    case 3: Pie(dc, b.l, b.t, b.r, b.b, xs, ys, xe, ye); break;
    case 4: PolygonCall(dc, r); break;
    case 5: PolylineCall(dc, r); break;
    default: LineCall(dc, r); break;
  }
}

// The caller owns the region and must delete it. The box is drawn even when a polygon is chosen.
HRGN AnyRegion(Rng& r) {
  int what = r.Range(0, 2);
  Box b = AnyBox(r, true);
  if (what == 0) return CreateRectRgn(b.l, b.t, b.r, b.b);
  if (what == 1) return CreateEllipticRgn(b.l, b.t, b.r, b.b);
  POINT pts[6];
  for (int i = 0; i < 6; ++i) {
    pts[i].x = Coord(r);
    pts[i].y = Coord(r);
  }
  int mode = r.Range(0, 1);
  return CreatePolygonRgn(pts, 6, mode ? WINDING : ALTERNATE);
}

void Figures(HDC dc, Rng& r, Kind kind) {
  Box b = AnyBox(r, true);
  int xs, ys, xe, ye;
  ThreePoints(r, xs, ys, xe, ye);
  switch (kind) {
    case kRect: Rectangle(dc, b.l, b.t, b.r, b.b); break;
    case kEllipse: Ellipse(dc, b.l, b.t, b.r, b.b); break;
    case kPie: Pie(dc, b.l, b.t, b.r, b.b, xs, ys, xe, ye); break;
    case kChord: Chord(dc, b.l, b.t, b.r, b.b, xs, ys, xe, ye); break;
    case kArc: Arc(dc, b.l, b.t, b.r, b.b, xs, ys, xe, ye); break;
    case kRoundRect: RoundRect(dc, b.l, b.t, b.r, b.b, xs & 31, ys & 31); break;
    default: break;
  }
}

// Makes one call of an unmixed kind. Clipping and mapping are undone before returning, because
// they would shift or cut the calls that follow; other attributes are left as set.
void DrawCalls(HDC dc, HDC src, Rng& r, Kind kind) {
  switch (kind) {
    case kRect: case kEllipse: case kPie: case kChord: case kArc: case kRoundRect:
      UsePen(dc, ThinPen(r));
      UseBrush(dc, AnyBrush(r));
      Figures(dc, r, kind);
      return;
    case kFillRect: {
      // The corners may be reversed here, unlike in the InvertRect case below.
      Box b = AnyBox(r, false);
      RECT rc{b.l, b.t, b.r, b.b};
      HBRUSH br = AnyBrush(r);
      FillRect(dc, &rc, br);
      DeleteObject(br);
      return;
    }
    case kInvertRect: {
      Box b = AnyBox(r, true);
      RECT rc{b.l, b.t, b.r, b.b};
      InvertRect(dc, &rc);
      return;
    }
    case kEllipticRgn: {
      Box b = AnyBox(r, true);
      HRGN rgn = CreateEllipticRgn(b.l, b.t, b.r, b.b);
      HBRUSH br = CreateSolidBrush(AnyColor(r));
      FillRgn(dc, rgn, br);
      DeleteObject(br);
      DeleteObject(rgn);
      return;
    }
    case kPolyAlt: case kPolyWind:
      UsePen(dc, ThinPen(r));
      UseBrush(dc, AnyBrush(r));
      SetPolyFillMode(dc, kind == kPolyAlt ? ALTERNATE : WINDING);
      PolygonCall(dc, r);
      return;
    case kWide: {
      int width = r.Range(2, 7);
      int inside = r.Range(0, 3);
      COLORREF c = AnyColor(r);
      UsePen(dc, CreatePen(inside == 0 ? PS_INSIDEFRAME : PS_SOLID, width, c));
      UseBrush(dc, AnyBrush(r));
      AnyFigure(dc, r);
      return;
    }
    case kLineTo:
      UsePen(dc, CreatePen(PS_SOLID, 1, AnyColor(r)));
      LineCall(dc, r);
      return;
    case kStyled: {
      int style = r.Range(PS_DASH, PS_DASHDOTDOT);
      COLORREF c = AnyColor(r);
      // The width stays at 1 because CreatePen draws dashes only for thin pens; a wider one would
      // come out solid.
      UsePen(dc, CreatePen(style, 1, c));
      int mode = r.Range(0, 1);
      SetBkMode(dc, mode ? OPAQUE : TRANSPARENT);
      SetBkColor(dc, AnyColor(r));
      int what = r.Range(0, 2);
      if (what == 0) LineCall(dc, r);
      if (what == 1) PolylineCall(dc, r);
      if (what == 2) {
        Box b = AnyBox(r, true);
        // The null brush leaves the interior untouched, so only the styled outline changes pixels.
        UseBrush(dc, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        Rectangle(dc, b.l, b.t, b.r, b.b);
      }
      return;
    }
    case kSetPixel: {
      SetROP2(dc, r.Range(R2_BLACK, R2_WHITE));
      for (int i = 0; i < 8; ++i) {
        int x = Coord(r);
        int y = Coord(r);
        // The colour may be drawn inside the argument list because it is the only draw there; x
        // and y already have their values.
        SetPixel(dc, x, y, AnyColor(r));
      }
      return;
    }
    case kPatBlt: {
      UseBrush(dc, AnyBrush(r));
      Box b = AnyBox(r, false);
      int rop = r.Range(0, 4);
      // A flipped box gives negative extents: l = 30 and r = 10 make a width of -20.
      PatBlt(dc, b.l, b.t, b.r - b.l, b.b - b.t, kRop3s[rop]);
      return;
    }
    case kBitBlt: {
      UseBrush(dc, AnyBrush(r));
      Box b = AnyBox(r, true);
      // With blocks of at most 70 pixels the source ends at 110 or before, inside the bitmap, but
      // it can start up to 8 pixels outside at the left and top.
      int sx = r.Range(-8, 40);
      int sy = r.Range(-8, 40);
      int rop = r.Range(0, kRop3Count - 1);
      BitBlt(dc, b.l, b.t, b.r - b.l, b.b - b.t, src, sx, sy, kRop3s[rop]);
      return;
    }
    case kRop2:
      SetROP2(dc, r.Range(R2_BLACK, R2_WHITE));
      UsePen(dc, ThinPen(r));
      UseBrush(dc, AnyBrush(r));
      AnyFigure(dc, r);
      return;
    case kClip: {
      HRGN a = AnyRegion(r);
      HRGN b = AnyRegion(r);
      int mode = r.Range(RGN_AND, RGN_DIFF);
      // The result may replace one of its own operands. The range RGN_AND to RGN_DIFF leaves out
      // RGN_COPY, which would ignore the second region.
      CombineRgn(a, a, b, mode);
      // The DC keeps a copy of the region, so both handles can be deleted at once. A null region
      // later removes the clipping.
      SelectClipRgn(dc, a);
      DeleteObject(a);
      DeleteObject(b);
      UsePen(dc, ThinPen(r));
      UseBrush(dc, AnyBrush(r));
      AnyFigure(dc, r);
      AnyFigure(dc, r);
      SelectClipRgn(dc, HRGN());
      return;
    }
    case kMapping: {
      // The mode must come first, since MM_TEXT ignores changes to the extents.
      SetMapMode(dc, MM_ANISOTROPIC);
      int wx = r.Range(50, 400);
      int wy = r.Range(50, 400);
      SetWindowExtEx(dc, wx, wy, nullptr);
      // The negative height and the origin at the bottom make y grow upwards. With wy = 64 and oy
      // = 0, logical y 0 lands on device y 128 and logical y 64 on 0.
      SetViewportExtEx(dc, kSize, -kSize, nullptr);
      SetViewportOrgEx(dc, 0, kSize, nullptr);
      int ox = r.Range(-20, 20);
      int oy = r.Range(-20, 20);
      SetWindowOrgEx(dc, ox, oy, nullptr);
      UsePen(dc, ThinPen(r));
      UseBrush(dc, AnyBrush(r));
      AnyFigure(dc, r);
      SetMapMode(dc, MM_TEXT);
      // Returning to MM_TEXT resets the extents but not the origins, so both are put back by hand.
      SetWindowOrgEx(dc, 0, 0, nullptr);
      SetViewportOrgEx(dc, 0, 0, nullptr);
      return;
    }
    default: return;
  }
}

// Every attribute a figure combines, drawn at random: a pen of any of the
// seven styles and of width 0 to 5, a solid, hatched or null brush, the
// binary raster operation and the background mode and colour.
void MixAttributes(HDC dc, Rng& r) {
  int style = r.Range(PS_SOLID, PS_INSIDEFRAME);
  int width = r.Range(0, 5);
  COLORREF c = AnyColor(r);
  UsePen(dc, CreatePen(style, width, c));
  UseBrush(dc, AnyBrush(r));
  int rop2 = r.Range(R2_BLACK, R2_WHITE);
  SetROP2(dc, rop2);
  int mode = r.Range(0, 1);
  SetBkMode(dc, mode ? OPAQUE : TRANSPARENT);
  SetBkColor(dc, AnyColor(r));
}

// A box with its corners in any order that is now and then empty or one
// or two pixels thin on one axis.
Box MixBox(Rng& r) {
  Box b = AnyBox(r, false);
  int thin = r.Range(0, 5);
  int size = r.Range(0, 2);
  // The size replaces the flipped or unflipped extent on that axis: l = 50 with size 0 gives an
  // empty box, with size 2 one two pixels wide. Values of thin other than 1 and 2 leave the box
  // alone.
  if (thin == 1) b.r = b.l + size;
  if (thin == 2) b.b = b.t + size;
  return b;
}

void MixLines(HDC dc, Rng& r) {
  int what = r.Range(0, 2);
  if (what == 0) return LineCall(dc, r);
  if (what == 1) return PolylineCall(dc, r);
  // A path of LineTo calls from one MoveTo.
  POINT pts[6];
  int n = RandomPoints(r, pts, 2, 6);
  MoveToEx(dc, pts[0].x, pts[0].y, nullptr);
  // Each call starts at the current position the previous one left, so n points give n - 1 joined
  // lines.
  for (int i = 1; i < n; ++i) LineTo(dc, pts[i].x, pts[i].y);
}

void MixFigure(HDC dc, Rng& r, Kind kind) {
  if (kind == kMixLine) return MixLines(dc, r);
  if (kind == kMixPolygon) {
    int mode = r.Range(0, 1);
    SetPolyFillMode(dc, mode ? WINDING : ALTERNATE);
    return PolygonCall(dc, r);
  }
  if (kind == kMixClip) {
    HRGN a = AnyRegion(r);
    SelectClipRgn(dc, a);
    DeleteObject(a);
    AnyFigure(dc, r);
    SelectClipRgn(dc, HRGN());
    return;
  }
  Box b = MixBox(r);
  int xs, ys, xe, ye;
  ThreePoints(r, xs, ys, xe, ye);
  // Drawn for all the box kinds, although only kMixArc uses it to choose between arc, pie and
  // chord.
  int what = r.Range(0, 2);
  switch (kind) {
    case kMixRect: Rectangle(dc, b.l, b.t, b.r, b.b); break;
    case kMixEllipse: Ellipse(dc, b.l, b.t, b.r, b.b); break;
    case kMixRoundRect: RoundRect(dc, b.l, b.t, b.r, b.b, xs & 31, ys & 31); break;
    case kMixArc:
      if (what == 0) Arc(dc, b.l, b.t, b.r, b.b, xs, ys, xe, ye);
      if (what == 1) Pie(dc, b.l, b.t, b.r, b.b, xs, ys, xe, ye);
      if (what == 2) Chord(dc, b.l, b.t, b.r, b.b, xs, ys, xe, ye);
      break;
    default: break;
  }
}

// One mixed call, or for kMixSequence a few of any mixed kind.
void MixCalls(HDC dc, Rng& r, Kind kind) {
  const int calls = kind == kMixSequence ? kMixCallsPerSequence : 1;
  for (int i = 0; i < calls; ++i) {
    // The range ends at kMixClip, so a sequence never contains another sequence.
    int k = kind == kMixSequence ? r.Range(kMixLine, kMixClip) : kind;
    MixAttributes(dc, r);
    MixFigure(dc, r, static_cast<Kind>(k));
  }
}

// The source of the blits: a checker of colours with a diagonal.
void FillSource(HDC src) {
  PatBlt(src, 0, 0, kSize, kSize, WHITENESS);
  for (int y = 0; y < kSize; y += 8)
    for (int x = (y / 8) % 2 * 8; x < kSize; x += 16) {
      // The squares are 8 pixels wide and alternate rows start 8 further right. The square at x =
      // 40, y = 8 takes entry 2 + 1 = 3.
      HBRUSH b = CreateSolidBrush(kColors[(x / 16 + y / 8) % kColorCount]);
      RECT rc{x, y, x + 8, y + 8};
      FillRect(src, &rc, b);
      DeleteObject(b);
    }
  for (int i = 0; i < kSize; ++i) SetPixel(src, i, i, RGB(0, 0, 0));
}

// FNV-1a: the XOR comes before the multiplication, which wraps at 32 bits. A single zero byte
// hashes to 050c5d1f.
uint32_t HashRow(const BYTE* row, int bytes) {
  uint32_t h = kFnvBasis;
  for (int i = 0; i < bytes; ++i) h = (h ^ row[i]) * kFnvPrime;
  return h;
}

}  // namespace

// Out-of-range kinds, such as the -1 of KindByName, give "?" instead of reading past the table.
const char* KindName(int kind) { return kind >= 0 && kind < kKindCount ? kKindNames[kind] : "?"; }

int KindByName(const char* name) {
  for (int k = 0; k < kKindCount; ++k)
    if (std::strcmp(kKindNames[k], name) == 0) return k;
  return -1;
}

namespace {
std::vector<BYTE> DrawPixels(int kind, uint32_t seed) {
  HDC dc = CreateCompatibleDC(HDC());
  HDC src = CreateCompatibleDC(HDC());
  HDC screen = GetDC(HWND());
  // Made compatible with the screen and not with dc: a new memory DC holds a monochrome bitmap,
  // and a bitmap made to match it would have no colours.
  HBITMAP bm = CreateCompatibleBitmap(screen, kSize, kSize);
  HBITMAP sbm = CreateCompatibleBitmap(screen, kSize, kSize);
  ReleaseDC(HWND(), screen);
  HGDIOBJ oldBm = SelectObject(dc, bm);
  HGDIOBJ oldSrc = SelectObject(src, sbm);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  FillSource(src);
  Background(dc);
  // The kind is mixed in so that equal seeds differ between kinds: seed 0 starts kind 0 at 12345
  // and kind 2 at 12539.
  Rng r{seed * 2654435761u + 12345u + static_cast<uint32_t>(kind) * 97u};
  // Relies on the mixed kinds standing last in the enum. They get no source bitmap, as none of
  // them blits.
  if (kind >= kMixLine)
    MixCalls(dc, r, static_cast<Kind>(kind));
  else
    for (int i = 0; i < kCallsPerCase; ++i) DrawCalls(dc, src, r, static_cast<Kind>(kind));
  DeleteObject(SelectObject(dc, oldPen));
  DeleteObject(SelectObject(dc, oldBrush));
  // The bitmap must leave the DC before ReadBits24 can read it and before it can be deleted.
  SelectObject(dc, oldBm);
  SelectObject(src, oldSrc);

  std::vector<BYTE> bits = ReadBits24(dc, bm, kSize, kSize);
  DeleteDC(dc);
  DeleteDC(src);
  DeleteObject(bm);
  DeleteObject(sbm);
  return bits;
}

}  // namespace

std::vector<BYTE> ReadBits24(HDC dc, HBITMAP bm, int width, int height) {
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A positive height asks for rows from the bottom up, which is why callers index them with kSize
  // - 1 - y.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<BYTE> bits(static_cast<size_t>(Stride24(width)) * height);
  GetDIBits(dc, bm, 0, height, bits.data(), &info, DIB_RGB_COLORS);
  return bits;
}

std::vector<uint32_t> DrawCase(int kind, uint32_t seed) {
  std::vector<BYTE> bits = DrawPixels(kind, seed);
  // Holds no padding because 128 * 3 = 384 is already a multiple of 4; a kSize that is not a
  // multiple of 4 would need Stride24 here.
  const int stride = kSize * 3;
  std::vector<uint32_t> rows(kSize);
  for (int y = 0; y < kSize; ++y) rows[y] = HashRow(bits.data() + static_cast<size_t>(kSize - 1 - y) * stride, stride);
  return rows;
}

void PrintPicture(FILE* out, int kind, uint32_t seed) {
  std::vector<BYTE> bits = DrawPixels(kind, seed);
  const int stride = kSize * 3;
  for (int y = 0; y < kSize; ++y) {
    const BYTE* row = bits.data() + static_cast<size_t>(kSize - 1 - y) * stride;
    for (int x = 0; x < kSize; ++x) {
      // The bytes of a pixel lie in the order blue, green, red.
      COLORREF c = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
      // Stays for colours outside the palette, which raster operations can produce: inverted red
      // is cyan and has no letter.
      char ch = '?';
      for (int i = 0; i < kColorCount; ++i)
        if (kColors[i] == c) ch = "kwrgbGsy"[i];
      std::fputc(ch, out);
    }
    std::fputc('\n', out);
  }
}

void PrintCase(FILE* out, int kind, uint32_t seed, const std::vector<uint32_t>& rows) {
  std::fprintf(out, "%s %u", KindName(kind), static_cast<unsigned>(seed));
  // A row equal to the one above it is written as "=", which keeps the
  // fixture small: most rows of a case repeat their neighbour.
  for (size_t y = 0; y < rows.size(); ++y) {
    // The first row has nothing above it and is written in full; ParseCase in the test rejects a
    // line whose rows begin with "=". Hashes a, a, b, b come out as "a = b =".
    if (y > 0 && rows[y] == rows[y - 1])
      std::fprintf(out, " =");
    else
      std::fprintf(out, " %08x", static_cast<unsigned>(rows[y]));
  }
  std::fprintf(out, "\n");
}

}  // namespace gdidiff

#ifdef GDIDIFF_STANDALONE
// Prints every case's rows: gdidiff [seeds per kind]; the cases' kinds and
// seeds: gdidiff --list; one case's rows: gdidiff --rows KIND SEED; or one
// case's pixels as letters: gdidiff KIND SEED.
int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
    for (int k = 0; k < gdidiff::kKindCount; ++k)
      for (int s = 0; s < gdidiff::SeedsFor(k); ++s) std::printf("%s %d\n", gdidiff::KindName(k), s);
    return 0;
  }
  if (argc > 3 && std::strcmp(argv[1], "--rows") == 0) {
    int kind = gdidiff::KindByName(argv[2]);
    auto seed = static_cast<uint32_t>(std::atoi(argv[3]));
    gdidiff::PrintCase(stdout, kind, seed, gdidiff::DrawCase(kind, seed));
    return 0;
  }
  if (argc > 2) {
    gdidiff::PrintPicture(stdout, gdidiff::KindByName(argv[1]), static_cast<uint32_t>(std::atoi(argv[2])));
    return 0;
  }
  // A count on the command line applies to all kinds alike; without it SeedsFor gives the mixed
  // kinds 80 seeds and the others 40.
  for (int k = 0; k < gdidiff::kKindCount; ++k)
    for (int s = 0, seeds = argc > 1 ? std::atoi(argv[1]) : gdidiff::SeedsFor(k); s < seeds; ++s) gdidiff::PrintCase(stdout, k, static_cast<uint32_t>(s), gdidiff::DrawCase(k, s));
  return 0;
}
#endif
