// Records and entry points shared by the GDI's units: surfaces, the one
// object table of pens, brushes, bitmaps, regions, palettes and fonts, the
// DC table, colour resolution, the span painter and the region algebra.
#pragma once

#include <win16/gdi.h>
#include <win16/kernel.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <memory>
#include <vector>

namespace gdi {

// ---- Surfaces -------------------------------------------------------------------
// Pixel storage of a large surface starts on a page: two surfaces then lie
// at the same offset within their pages, so that copying rows between them
// at the same column never has a store shortly ahead of a load on the same
// page offset (which stalls a row copy many times over). Small surfaces
// start on a cache line.
template <class T>
struct PageAllocator {
  using value_type = T;
  static constexpr size_t kPage = 4096;
  static constexpr size_t kLine = 64;
  static constexpr size_t kPagedFrom = 65536;
  PageAllocator() = default;
  template <class U>
  PageAllocator(const PageAllocator<U>&) {}
  T* allocate(size_t n) {
    size_t align = n * sizeof(T) >= kPagedFrom ? kPage : kLine;
    size_t bytes = (n * sizeof(T) + align - 1) / align * align;
    void* p = std::aligned_alloc(align, bytes ? bytes : align);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { std::free(p); }
  template <class U>
  bool operator==(const PageAllocator<U>&) const { return true; }
};
using PixelVector = std::vector<uint32_t, PageAllocator<uint32_t>>;

// Every surface keeps one 32-bit word per pixel holding the device value:
// 0x00RRGGBB on colour (24-bit) surfaces, a system palette index on 8-bit
// surfaces, an index into the 16 standard colours on 4-bit surfaces and
// 0 (black) or 1 (white) on monochrome ones. Raster operations work on
// these values, masked to the surface's depth, as a device does on its bits.
struct Surface {
  int width = 0;
  int height = 0;
  int bpp = 1;  // 1, 4, 8 or 24
  PixelVector px;

  uint32_t Mask() const { return bpp == 24 ? 0x00FFFFFFu : (1u << bpp) - 1; }
  uint32_t* Row(int y) { return px.data() + static_cast<size_t>(y) * width; }
  const uint32_t* Row(int y) const { return px.data() + static_cast<size_t>(y) * width; }
  void Resize(int w, int h, int depth, uint32_t fill) {
    width = w;
    height = h;
    bpp = depth;
    px.assign(static_cast<size_t>(w) * h, fill);
  }
};

// Sets pixel x of a zeroed row of packed pixels of bpp bits (as bitmap bits
// and DIBs hold them) to the device value v: its low bits at 1, 4 and 8
// bits, its blue, green and red bytes at 24.
inline void PutPackedPixel(uint8_t* row, int x, int bpp, uint32_t v) {
  switch (bpp) {
    case 1: if (v & 1) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); break;
    case 4: row[x >> 1] |= static_cast<uint8_t>((v & 15) << ((x & 1) ? 0 : 4)); break;
    case 8: row[x] = static_cast<uint8_t>(v); break;
    default:
      row[x * 3] = static_cast<uint8_t>(v);
      row[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
  }
}

// ---- Regions: y-x banded rectangles ---------------------------------------------------
// rects are sorted by band (top, bottom), bands do not overlap, the
// rectangles of one band are sorted by left edge, disjoint and not touching,
// and two touching bands never hold the same spans (they are merged).
struct Region {
  std::vector<RECT> rects;
  RECT box{0, 0, 0, 0};
};
struct Span {
  int x0, x1;  // x1 exclusive
};
// Rows of spans starting at row y0; each row's spans may overlap and be
// unsorted until Normalize.
struct SpanSet {
  int y0 = 0;
  std::vector<std::vector<Span>> rows;
  void Add(int y, int x0, int x1);
  void Normalize();
  void Subtract(const SpanSet& other);
  bool Empty() const;
};

Region RgnRect(int l, int t, int r, int b);
Region RgnFromSpans(const SpanSet& spans);
Region RgnCombine(const Region& a, const Region& b, int mode);
void RgnOffset(Region& r, int dx, int dy);
int RgnComplexity(const Region& r);
bool RgnContains(const Region& r, int x, int y);
bool RgnTouchesRect(const Region& r, const RECT& rc);
Region RgnIntersectRect(const Region& r, const RECT& rc);

// ---- Objects ----------------------------------------------------------------------
struct PenObj {
  LOGPEN lp{};
};
struct BrushObj {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // For pattern brushes: 64 colours, row 0 at the top. For a pattern made
  // from a monochrome bitmap, monoPattern is set and the values are 0 or 1
  // (drawn in the text and background colours of the DC).
  bool monoPattern = false;
  COLORREF pattern[64]{};
};
struct BitmapObj {
  Surface surf;
  HDC selectedIn;
};
struct PaletteObj {
  std::vector<PALETTEENTRY> entries;
  // System palette index of each entry while this palette is realized on
  // the palette device (valid when realizedStamp equals the system stamp).
  std::vector<uint8_t> sysIndex;
  uint32_t realizedStamp = 0;
};
struct RealFont;
struct FontObj {
  int stockIndex = 0;
  LOGFONT lf{};  // as created (stock fonts: see StockLogFont)
  // The font as last realised (font.cpp): kept while the font table and
  // the DC's scale it was made for stay the same.
  std::shared_ptr<const RealFont> realized;
  unsigned realizedGeneration = 0;
  double realizedScaleX = 0, realizedScaleY = 0;
};

struct GdiObject {
  UINT type = 0;  // OBJ_*, 0 = free slot
  bool stock = false;
  PenObj pen;
  BrushObj brush;
  std::unique_ptr<BitmapObj> bitmap;
  Region rgn;
  std::unique_ptr<PaletteObj> pal;
  FontObj font;
};

GdiObject* Obj(uint16_t handle, UINT type);  // nullptr when not of that type
GdiObject* AnyObj(uint16_t handle);
uint16_t NewObj(UINT type);                  // 0 when the table is full or a failure was injected
bool TakeInjectedFailure(UINT type);
HBITMAP NewBitmap(int width, int height, int bpp);  // cleared to black; 0 on failure
HBITMAP DefaultBitmap();                     // the 1x1 monochrome bitmap of new memory DCs
HPALETTE DefaultPalette();
bool ObjSelectedAnywhere(uint16_t handle);

// ---- Device contexts ----------------------------------------------------------------
// The kind decides where drawing goes: screen and memory DCs paint their
// surface; a metafile DC records (its drawing entry points will hand the
// call to the recorder before any painting), a printer DC paints bands.
enum DcKind : uint8_t { DC_SCREEN, DC_MEMORY, DC_METAFILE, DC_PRINTER, DC_INFO };

struct DcState {
  int mapMode = MM_TEXT;
  POINT wOrg{0, 0}, wExt{1, 1}, vOrg{0, 0}, vExt{1, 1};
  HPEN pen;
  HBRUSH brush;
  HFONT font;
  HPALETTE pal;
  HBITMAP bitmap;
  int rop2 = R2_COPYPEN;
  int bkMode = OPAQUE;
  COLORREF bkColor = RGB(255, 255, 255);
  COLORREF textColor = RGB(0, 0, 0);
  int polyFill = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  UINT textAlign = 0;
  int charExtra = 0;  // SetTextCharacterExtra, logical units
  int relAbs = ABSOLUTE;
  DWORD mapperFlags = 0;
  POINT brushOrg{0, 0};
  POINT cur{0, 0};
  bool hasClip = false;
  Region clip;  // device coordinates
};

struct Dc {
  bool used = false;
  DcKind kind = DC_MEMORY;
  int deviceBpp = 24;        // depth of the device this DC belongs to
  Surface* surf = nullptr;  // what drawing paints; null for a metafile DC
  POINT origin{0, 0};       // device (0, 0) on the surface
  bool hasVis = false;
  Region vis;  // surface coordinates
  DcState st;
  std::vector<DcState> saved;
  // Clip in surface coordinates: clip, visible region and surface bounds.
  bool clipDirty = true;
  Region effClip;
  // The font escapes' modes (ENABLERELATIVEWIDTHS, ENABLEPAIRKERNING).
  bool relativeWidths = false, pairKerning = false;
  // A DC of the DIB device: the caller's packed DIB its drawing goes into
  // when the DC is deleted, and the 24-bit bitmap it paints meanwhile.
  uint8_t* dibTarget = nullptr;
  HBITMAP dibBitmap;
};

Dc* GetDcPtr(HDC dc);
HDC NewDcOfKind(DcKind kind);  // a DC with the default state and no surface
// The DIB device (dibdevice.cpp): CreateDC("DIB", 0, 0, packed DIB) paints
// a 24-bit copy of the DIB; deleting the DC writes the copy back, each
// pixel as the nearest entry of the DIB's colour table.
HDC CreateDibDeviceDc(const void* packedDib);
void ReleaseDibDeviceDc(Dc& dc);
// The LOGFONT a font object describes, stock fonts included.
const LOGFONT& FontLogFont(const GdiObject& font);
Dc* DrawDc(HDC dc);  // a DC that paints a surface, else nullptr
const Region& EffectiveClip(Dc& dc);
void ClipChanged(Dc& dc);
Surface& Screen();
uint32_t& SystemPaletteStamp();
void NewScreenPalette();  // back to the static colours only

// ---- Mapping ----------------------------------------------------------------------
POINT ToDevice(const Dc& dc, int x, int y);
POINT ToLogical(const Dc& dc, int x, int y);
int LengthToDevice(const Dc& dc, int w);  // a pen width in device pixels
RECT RectToDevice(const Dc& dc, int l, int t, int r, int b);  // normalized

// ---- Colours ----------------------------------------------------------------------
struct Rgb {
  uint8_t r, g, b;
};
extern const Rgb kStatic20[20];  // the system palette's static colours, 0-9 then 246-255
extern const Rgb kVga16[16];
PALETTEENTRY SystemPaletteEntry(int index);
uint32_t ColorToPixel(const Dc& dc, COLORREF color);
uint32_t ColorToPixelFor(int bpp, HPALETTE pal, COLORREF color);
COLORREF PixelToColor(const Surface& s, uint32_t px);
COLORREF ResolveRgb(HPALETTE pal, COLORREF color);  // the RGB a colour stands for
uint32_t NearestPixelForRgb(int bpp, uint8_t r, uint8_t g, uint8_t b);
const PaletteObj* PalPtr(HPALETTE pal);

// ---- The span painter ---------------------------------------------------------------
// A realized brush: 8x8 device values aligned to the brush origin, with a
// mask for hatch backgrounds that TRANSPARENT mode leaves out.
struct RealBrush {
  bool null = true;
  bool solid = false;
  uint32_t px = 0;
  uint32_t pat[64]{};
  uint8_t draw[64]{};
  int orgX = 0, orgY = 0;  // surface coordinates
};
RealBrush RealizeBrush(const Dc& dc, HBRUSH brush);

struct Painter {
  Surface* s;
  const Region* clip;
  int ox, oy;  // device -> surface offset
  int rop2;
  uint32_t mask;
};
Painter MakePainter(Dc& dc);
// Fills device row y from x0 to x1 (exclusive), clipped.
// band: null, or a scan's place among the clip's bands kept from the row
// before (start it at 0), so that rows painted in order need no search.
void PaintSpanSolid(const Painter& p, int y, int x0, int x1, uint32_t px, size_t* band = nullptr);
void PaintSpanBrush(const Painter& p, int y, int x0, int x1, const RealBrush& b, size_t* band = nullptr);
void PaintSpansSolid(const Painter& p, const SpanSet& s, uint32_t px);
void PaintSpansBrush(const Painter& p, const SpanSet& s, const RealBrush& b);
uint32_t Rop2Apply(int rop2, uint32_t pen, uint32_t dst, uint32_t mask);

// ---- Shapes as spans (device coordinates) --------------------------------------------------
void PolygonSpans(const POINT* pts, const int* counts, int polys, int fillMode, SpanSet& out);
// Rows outside [ylo, yhi) are left out: callers pass the rows the clip can
// show (with a margin where outlines look at neighbouring rows).
void FigureEllipseSpans(int l, int t, int r, int b, SpanSet& out, int ylo = -65536, int yhi = 65536);
void EllipseCurveSpans(int l, int t, int r, int b, SpanSet& out, int ylo = -65536, int yhi = 65536);
void RoundRectSpans(int l, int t, int r, int b, int ew, int eh, SpanSet& out, int ylo = -65536, int yhi = 65536);
// The rows of a rounded rectangle its corner curve ends on without reaching;
// they belong to the figure's inside.
void RoundRectTipSpans(int l, int t, int r, int b, int ew, int eh, SpanSet& out, int ylo = -65536, int yhi = 65536);

// ---- Metafile recording (metafile.cpp) -------------------------------------------------
// Every entry point that Windows records hands a metafile DC's call to the
// recorder first; each Meta* call returns false when the DC is not a
// metafile DC, so the seam in an entry point is one line:
//   if (MetaRecord(dc, META_LINETO, {y, x})) return TRUE;
// Words are given in record order (the call's arguments reversed).
bool IsMetaDc(HDC dc);
bool MetaRecord(HDC dc, uint16_t function, std::initializer_list<int> words);
bool MetaRecordColor(HDC dc, uint16_t function, COLORREF color, std::initializer_list<int> words);
bool MetaRecordRop(HDC dc, uint16_t function, DWORD rop, std::initializer_list<int> words);
bool MetaPoly(HDC dc, uint16_t function, const POINT* points, int count);
bool MetaPolyPolygon(HDC dc, const POINT* points, const int* counts, int polygons);
bool MetaTextOut(HDC dc, int x, int y, LPCSTR text, int count);
bool MetaExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx);
bool MetaEscape(HDC dc, int escape, const uint8_t* data, int count);
bool MetaSelectObject(HDC dc, HGDIOBJ obj);
bool MetaSelectPalette(HDC dc, HPALETTE pal);
bool MetaBlt(HDC dc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop, bool stretch);
bool MetaStretchDIBits(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs, const void* bits,
                       const BITMAPINFO* info, UINT usage, DWORD rop);
bool MetaSetDIBitsToDevice(HDC dc, int x, int y, int w, int h, int xs, int ys, UINT start, UINT lines,
                           const void* bits, const BITMAPINFO* info, UINT usage);
// FillRect (0), FrameRect (1) and InvertRect (2) as the blits they are.
int MetaRectCall(HDC dc, int kind, const RECT* rect, HBRUSH brush);
bool MetaRegionCall(HDC dc, uint16_t function, HRGN rgn, HBRUSH brush, int w, int h);
// DeleteObject tells the recorders, which free the object's slot with a
// DELETEOBJECT record.
void MetaObjectDeleted(HGDIOBJ obj);

}  // namespace gdi
