// Records the seed metafiles of fuzz_metafile with the platform's own
// metafile DC: each file calls the drawing functions that make one group of
// record kinds (state, shapes, text, objects and regions, palettes, DIB
// transfers and escapes), so the fuzzer starts from every record the player
// knows. Usage: record_metafiles <corpus folder>; built on request only.
#include <win16/win16.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Ends the recording and writes its bytes to a file in the folder, which must already exist.
// CloseMetaFile uses up the DC, so the caller must not draw on it afterwards. GetMetaFileBits
// turns the metafile into a global block, so freeing that block is the only clean-up.
void Save(const std::string& folder, const char* name, HDC dc) {
  HMETAFILE mf = CloseMetaFile(dc);
  HGLOBAL bits = GetMetaFileBits(mf);
  const void* p = GlobalLock(bits);
  std::string path = folder + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(p, 1, GlobalSize(bits), f);
    std::fclose(f);
  }
  GlobalUnlock(bits);
  GlobalFree(bits);
}

// The SaveDC and RestoreDC pair keeps these settings from leaking into the groups that main
// records after this one on the shared DC.
void State(HDC dc) {
  SaveDC(dc);
  // Must come before the extents, which have no effect in the fixed-scale mapping modes.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrg(dc, 0, 0);
  SetWindowExt(dc, 1000, 1000);
  SetViewportOrg(dc, 2, 3);
  SetViewportExt(dc, 64, 64);
  OffsetWindowOrg(dc, 5, 5);
  OffsetViewportOrg(dc, -1, -1);
  // Each pair is a multiplier and a divisor: the window extent goes from 1000 to 2000, the
  // viewport extent from 64 to 32.
  ScaleWindowExt(dc, 2, 1, 2, 1);
  ScaleViewportExt(dc, 1, 2, 1, 2);
  SetBkColor(dc, RGB(10, 20, 30));
  SetTextColor(dc, RGB(200, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_XORPEN);
  SetRelAbs(dc, 1);
  SetPolyFillMode(dc, WINDING);
  SetStretchBltMode(dc, COLORONCOLOR);
  SetTextCharacterExtra(dc, 2);
  SetTextAlign(dc, TA_BASELINE | TA_CENTER);
  SetMapperFlags(dc, 1);
  ExcludeClipRect(dc, 0, 0, 10, 10);
  IntersectClipRect(dc, 0, 0, 900, 900);
  OffsetClipRgn(dc, 3, 3);
  RestoreDC(dc, -1);
}

void Shapes(HDC dc) {
  MoveTo(dc, 0, 0);
  LineTo(dc, 60, 40);
  Rectangle(dc, 2, 2, 30, 20);
  Ellipse(dc, 10, 10, 50, 40);
  RoundRect(dc, 5, 5, 55, 45, 8, 8);
  Arc(dc, 0, 0, 60, 60, 60, 30, 0, 30);
  Pie(dc, 0, 0, 60, 60, 30, 0, 0, 30);
  Chord(dc, 0, 0, 60, 60, 0, 30, 60, 30);
  PatBlt(dc, 0, 0, 20, 20, PATINVERT);
  SetPixel(dc, 7, 7, RGB(1, 2, 3));
  FloodFill(dc, 30, 30, RGB(0, 0, 0));
  ExtFloodFill(dc, 30, 30, RGB(0, 0, 0), FLOODFILLSURFACE);
  // One array serves three calls: Polygon takes the first 4 points, Polyline all 7, and
  // PolyPolygon splits them into 3 and 4, so counts must add up to no more than 7.
  POINT pts[] = {{0, 0}, {40, 5}, {20, 50}, {5, 30}, {50, 50}, {60, 10}, {45, 0}};
  Polygon(dc, pts, 4);
  Polyline(dc, pts, 7);
  int counts[] = {3, 4};
  PolyPolygon(dc, pts, counts, 2);
}

void Text(HDC dc) {
  // The escapement is in tenths of a degree, so 450 slants the line by 45 degrees.
  HFONT font = CreateFont(-14, 0, 450, 0, FW_BOLD, TRUE, TRUE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  TextOut(dc, 5, 20, "Metafile", 8);
  RECT r{0, 0, 60, 30};
  // One advance for each character of "Kerns"; a longer string needs more entries.
  int dx[] = {7, 7, 7, 7, 7};
  ExtTextOut(dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "Kerns", 5, dx);
  ExtTextOut(dc, 2, 12, 0, nullptr, "Plain", 5, nullptr);
  // The font has to leave the DC before it is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
}

// Builds an 8 by 4 DIB in one block: header, colour table, then rows padded to 4 bytes. At 1 bit
// that is 40 + 2 * 4 + 4 * 4 = 64 bytes; at 24 bits there is no table and a row takes 24 bytes,
// giving 136. Header fields not set here stay zero, which means uncompressed with a full colour
// table.
std::vector<uint8_t> PackedDib(int bpp) {
  int width = 8, height = 4, colours = bpp <= 8 ? 1 << bpp : 0;
  int stride = ((width * bpp + 31) / 32) * 4;
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + colours * 4 + stride * height);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bpp);
  // Fills colour table and pixels alike with a repeatable pattern, so each run records the same
  // bytes.
  for (size_t i = sizeof(BITMAPINFOHEADER); i < dib.size(); ++i) dib[i] = static_cast<uint8_t>(i * 37);
  return dib;
}

void Objects(HDC dc) {
  HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
  HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  LOGBRUSH lb{BS_SOLID, RGB(9, 9, 9), 0};
  HBRUSH solid = CreateBrushIndirect(&lb);
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  Rectangle(dc, 0, 0, 40, 40);
  SelectObject(dc, solid);
  std::vector<uint8_t> dib = PackedDib(1);
  HGLOBAL packed = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(dib.size()));
  std::memcpy(GlobalLock(packed), dib.data(), dib.size());
  GlobalUnlock(packed);
  HBRUSH pattern = CreateDIBPatternBrush(packed, DIB_RGB_COLORS);
  SelectObject(dc, pattern);
  Ellipse(dc, 0, 0, 30, 30);
  HRGN rect = CreateRectRgn(0, 0, 30, 30), ellipse = CreateEllipticRgn(10, 10, 50, 50);
  // The first region is both a source and the destination, so rect holds the combined shape from
  // here on.
  CombineRgn(rect, rect, ellipse, RGN_XOR);
  SelectClipRgn(dc, rect);
  FillRgn(dc, ellipse, solid);
  FrameRgn(dc, ellipse, brush, 2, 2);
  InvertRgn(dc, rect);
  PaintRgn(dc, ellipse);
  // A null region removes the clipping, so later groups on the same DC are not cut off by it.
  SelectClipRgn(dc, HRGN());
  // Stock objects push out the pen and the pattern brush, since nothing still selected may be
  // deleted below.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ o : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(solid), HGDIOBJ(pattern), HGDIOBJ(rect), HGDIOBJ(ellipse)})
    DeleteObject(o);
  GlobalFree(packed);
}

void Palettes(HDC dc) {
  std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 8 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(bytes.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 8;
  for (int i = 0; i < 8; ++i) lp->palPalEntry[i] = {BYTE(i * 30), BYTE(255 - i * 30), BYTE(i * 10), 0};
  HPALETTE palette = CreatePalette(lp);
  SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  PALETTEENTRY e[2] = {{1, 2, 3, PC_RESERVED}, {4, 5, 6, PC_RESERVED}};
  // These three calls name no DC, so they run while the palette is still selected into the one
  // being recorded.
  AnimatePalette(palette, 0, 2, e);
  SetPaletteEntries(palette, 2, 2, e);
  ResizePalette(palette, 12);
  SelectPalette(dc, HPALETTE(GetStockObject(DEFAULT_PALETTE).value), FALSE);
  DeleteObject(palette);
}

void Dibs(HDC dc) {
  for (int bpp : {1, 4, 8, 24}) {
    std::vector<uint8_t> dib = PackedDib(bpp);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    // Skips header and colour table; 4u << bpp is 4 bytes for each of the 2^bpp colours, so 4-bit
    // pixels start at 40 + 64 = 104. It must agree with the layout PackedDib builds.
    const uint8_t* bits = dib.data() + sizeof(BITMAPINFOHEADER) + (bpp <= 8 ? (4u << bpp) : 0);
    StretchDIBits(dc, 0, 0, 16, 8, 0, 0, 8, 4, bits, info, DIB_RGB_COLORS, SRCCOPY);
    SetDIBitsToDevice(dc, 20, 0, 8, 4, 0, 0, 0, 4, bits, info, DIB_RGB_COLORS);
  }
  // An ordinary memory DC, not a recording one: the PatBlt on it only paints the source that the
  // two blits below copy into the metafile.
  HDC memory = CreateCompatibleDC(HDC());
  HBITMAP bm = CreateBitmap(8, 8, 1, 24, nullptr);
  HGDIOBJ old = SelectObject(memory, bm);
  PatBlt(memory, 0, 0, 8, 8, WHITENESS);
  BitBlt(dc, 0, 0, 8, 8, memory, 0, 0, SRCCOPY);
  StretchBlt(dc, 0, 0, 16, 16, memory, 0, 0, 8, 8, SRCINVERT);
  SelectObject(memory, old);
  DeleteObject(bm);
  DeleteDC(memory);
  const char comment[] = "fuzz seed";
  // The size counts the terminating zero, so 10 bytes go into the comment.
  Escape(dc, MFCOMMENT, sizeof comment, comment, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: record_metafiles <corpus folder>\n");
    return 2;
  }
  std::string folder = argv[1];
  struct {
    const char* name;
    void (*draw)(HDC);
  } files[] = {{"state.wmf", State}, {"shapes.wmf", Shapes}, {"text.wmf", Text},
               {"objects.wmf", Objects}, {"palettes.wmf", Palettes}, {"dibs.wmf", Dibs}};
  // Stays open across the whole loop and collects every group in order. Each function therefore
  // runs twice, and must leave the DC fit for the next group.
  HDC all = CreateMetaFile(nullptr);
  for (const auto& f : files) {
    HDC dc = CreateMetaFile(nullptr);
    f.draw(dc);
    Save(folder, f.name, dc);
    f.draw(all);
  }
  Save(folder, "everything.wmf", all);
  return 0;
}
