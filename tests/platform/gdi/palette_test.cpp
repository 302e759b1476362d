// Colours on each screen depth: the palette device resolving PALETTEINDEX
// and PALETTERGB through the selected, realized palette, AnimatePalette,
// and nearest colours on the 16-colour and monochrome devices.
#include <cstring>

#include "canvas.h"

namespace {

struct ScreenDepth {
  explicit ScreenDepth(int bpp) { GdiCreateScreen(64, 64, bpp); }
  ~ScreenDepth() { GdiCreateScreen(640, 480, 24); }
};

COLORREF PaintWith(HDC dc, COLORREF c, int x = 0) {
  HBRUSH b = CreateSolidBrush(c);
  RECT r{x, 0, x + 4, 4};
  FillRect(dc, &r, b);
  DeleteObject(b);
  return GetPixel(dc, x, 0);
}

HPALETTE MakePalette() {
  alignas(LOGPALETTE) BYTE buf[sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY)];
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf);
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  PALETTEENTRY e[4] = {{10, 20, 30, 0}, {200, 100, 50, PC_RESERVED}, {255, 0, 0, 0}, {10, 20, 30, PC_NOCOLLAPSE}};
  for (int i = 0; i < 4; ++i) lp->palPalEntry[i] = e[i];
  return CreatePalette(lp);
}

TEST(PaletteDevice, ResolvesPaletteColoursThroughTheRealizedPalette) {
  ScreenDepth depth(8);
  HDC dc = GdiTestScreenDC();
  // Plain RGB colours only get the static colours.
  EXPECT_EQ(PaintWith(dc, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(SetPixel(dc, 0, 0, RGB(250, 10, 10)), RGB(255, 0, 0));
  EXPECT_EQ(SetPixel(dc, 0, 0, RGB(10, 20, 30)), RGB(0, 0, 0));
  HPALETTE pal = MakePalette();
  HPALETTE old = SelectPalette(dc, pal, FALSE);
  EXPECT_EQ(old, HPALETTE(GetStockObject(DEFAULT_PALETTE)));
  // Entry 2 shares the static red; the others take slots of their own.
  EXPECT_EQ(RealizePalette(dc), 3u);
  EXPECT_EQ(RealizePalette(dc), 0u);
  EXPECT_EQ(PaintWith(dc, PALETTEINDEX(0)), RGB(10, 20, 30));
  EXPECT_EQ(PaintWith(dc, PALETTEINDEX(1), 8), RGB(200, 100, 50));
  EXPECT_EQ(PaintWith(dc, PALETTERGB(12, 22, 28), 16), RGB(10, 20, 30));
  EXPECT_EQ(PaintWith(dc, PALETTEINDEX(2), 24), RGB(255, 0, 0));
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(250, 0, 0)), 2u);
  EXPECT_EQ(GetNearestColor(dc, PALETTEINDEX(1)), RGB(200, 100, 50));

  // Animation changes reserved entries only, and what is already drawn with them.
  PALETTEENTRY anim[2] = {{1, 2, 3, PC_RESERVED}, {0, 255, 128, PC_RESERVED}};
  AnimatePalette(pal, 0, 2, anim);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(dc, 8, 0), RGB(0, 255, 128));
  PALETTEENTRY got[4];
  EXPECT_EQ(GetPaletteEntries(pal, 0, 4, got), 4u);
  EXPECT_EQ(got[0].peRed, 10);
  EXPECT_EQ(got[1].peGreen, 255);
  PALETTEENTRY sys[256];
  EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, sys), 256u);
  EXPECT_EQ(sys[0].peRed + sys[0].peGreen + sys[0].peBlue, 0);
  EXPECT_EQ(sys[255].peRed & sys[255].peGreen & sys[255].peBlue, 255);
  EXPECT_EQ(sys[9].peBlue, 240);

  SelectPalette(dc, old, FALSE);
  EXPECT_TRUE(DeleteObject(pal));
}

TEST(PaletteDevice, XorWorksOnIndicesAndStaticColoursInvert) {
  ScreenDepth depth(8);
  HDC dc = GdiTestScreenDC();
  PatBlt(dc, 0, 0, 64, 64, BLACKNESS);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
  SetROP2(dc, R2_NOT);
  MoveTo(dc, 0, 5);
  LineTo(dc, 10, 5);
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
  SetROP2(dc, R2_COPYPEN);
  PaintWith(dc, RGB(128, 0, 0), 20);  // dark red, index 1
  PatBlt(dc, 20, 0, 4, 4, DSTINVERT);
  EXPECT_EQ(GetPixel(dc, 20, 0), RGB(0, 255, 255));  // index 254
}

TEST(ColourDevices, SixteenColoursAndMonochromeTakeTheNearest) {
  {
    ScreenDepth depth(4);
    HDC dc = GdiTestScreenDC();
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(200, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(100, 10, 0)), RGB(128, 0, 0));
    EXPECT_EQ(PaintWith(dc, RGB(192, 192, 192)), RGB(192, 192, 192));
    PatBlt(dc, 0, 0, 4, 4, DSTINVERT);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(128, 128, 128));
  }
  {
    ScreenDepth depth(1);
    HDC dc = GdiTestScreenDC();
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(200, 200, 200)), RGB(255, 255, 255));
    EXPECT_EQ(SetPixel(dc, 0, 0, RGB(50, 50, 50)), RGB(0, 0, 0));
    EXPECT_EQ(GetNearestColor(dc, RGB(0, 0, 255)), RGB(0, 0, 0));
  }
}

// Brushes of colours the device lacks are dithered; pens are not.
TEST(ColourDevices, SolidBrushesDitherOnLowColourDevices) {
  struct Case {
    int bpp;
    COLORREF colour, a, b;
    int countA;  // pixels of colour a in an 8x8 cell
  } cases[] = {{1, RGB(128, 128, 128), RGB(255, 255, 255), RGB(0, 0, 0), 32},
               {4, RGB(64, 64, 64), RGB(128, 128, 128), RGB(0, 0, 0), 32},
               {8, RGB(0, 0, 192), RGB(0, 0, 255), RGB(0, 0, 128), 32}};
  for (const Case& c : cases) {
    ScreenDepth depth(c.bpp);
    HDC dc = GdiTestScreenDC();
    HBRUSH br = CreateSolidBrush(c.colour);
    RECT r{0, 0, 8, 8};
    FillRect(dc, &r, br);
    DeleteObject(br);
    int a = 0, b = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        COLORREF px = GetPixel(dc, x, y);
        a += px == c.a;
        b += px == c.b;
      }
    EXPECT_EQ(a, c.countA) << c.bpp;
    EXPECT_EQ(a + b, 64) << c.bpp;
    HPEN pen = CreatePen(PS_SOLID, 1, c.colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveTo(dc, 0, 20);
    LineTo(dc, 8, 20);
    SelectObject(dc, old);
    DeleteObject(pen);
    for (int x = 1; x < 8; ++x) EXPECT_EQ(GetPixel(dc, x, 20), GetPixel(dc, 0, 20));
  }
}

TEST(ColourDevices, PaletteIndexOnATrueColourDcUsesTheEntryColour) {
  Canvas cv;
  HPALETTE pal = MakePalette();
  SelectPalette(cv.dc, pal, FALSE);
  RealizePalette(cv.dc);
  EXPECT_EQ(PaintWith(cv.dc, PALETTEINDEX(1)), RGB(200, 100, 50));
  EXPECT_EQ(PaintWith(cv.dc, PALETTERGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(PaintWith(cv.dc, PALETTEINDEX(99)), RGB(10, 20, 30));  // out of range: entry 0
  SelectPalette(cv.dc, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  PALETTEENTRY e{9, 9, 9, 0};
  EXPECT_EQ(SetPaletteEntries(pal, 3, 5, &e), 1u);
  EXPECT_TRUE(ResizePalette(pal, 8));
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 8u);
  WORD count = 0;
  EXPECT_EQ(GetObject(pal, sizeof count, &count), 2);
  EXPECT_EQ(count, 8);
  DeleteObject(pal);
}

}  // namespace

namespace {

// The renderer's 256-colour path: a palette of its own realized on the
// screen, then 8-bit DIBs and DIB pattern brushes of palette indices.
TEST(PaletteDevice, PaletteIndexDibsAndPatternBrushesShowThePaletteColours) {
  ScreenDepth depth(8);
  HDC dc = GdiTestScreenDC();
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    lp->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 77, static_cast<BYTE>(i >= 10 && i < 246 ? PC_NOCOLLAPSE : 0)};
  HPALETTE pal = CreatePalette(lp);
  HPALETTE old = SelectPalette(dc, pal, FALSE);
  EXPECT_EQ(RealizePalette(dc), 236u);
  // An 8x8 DIB whose pixel bytes are palette indices 40 + x.
  std::vector<BYTE> dib(40 + 256 * 2 + 64, 0);
  dib[0] = 40;
  dib[4] = 8;
  dib[8] = 8;
  dib[12] = 1;
  dib[14] = 8;
  for (int i = 0; i < 256; ++i) dib[40 + 2 * i] = static_cast<BYTE>(i);
  BYTE* bits = dib.data() + 40 + 512;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bits[y * 8 + x] = static_cast<BYTE>(40 + x);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 8, 8, bits, info, DIB_PAL_COLORS, SRCCOPY), 8);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dc, x, 3), RGB(40 + x, 215 - x, 77)) << x;
  HGLOBAL packed = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(dib.size()));
  std::memcpy(GlobalLock(packed), dib.data(), dib.size());
  GlobalUnlock(packed);
  HBRUSH brush = CreateDIBPatternBrush(packed, DIB_PAL_COLORS);
  RECT r{16, 0, 32, 8};
  FillRect(dc, &r, brush);
  EXPECT_EQ(GetPixel(dc, 16, 0), RGB(40, 215, 77));
  EXPECT_EQ(GetPixel(dc, 25, 5), RGB(41, 214, 77));
  DeleteObject(brush);
  GlobalFree(packed);
  SelectPalette(dc, old, FALSE);
  DeleteObject(pal);
}

}  // namespace
