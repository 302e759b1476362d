// Colours on each screen depth: the palette device resolving PALETTEINDEX
// and PALETTERGB through the selected, realized palette, AnimatePalette,
// and nearest colours on the 16-colour and monochrome devices.
#include "canvas.h"

namespace {

// Recreates the test screen at the wanted depth, and on the way out, even after an early return,
// puts back 640 x 480 at 24 bits. The tests build it before they ask for the screen DC.
struct ScreenDepth {
  explicit ScreenDepth(int bpp) { GdiCreateScreen(64, 64, bpp); }
  ~ScreenDepth() { GdiCreateScreen(640, 480, 24); }
};

// Fills a 4 x 4 square at (x, 0) and reads it back, so the result is the colour the device could
// show, not the one asked for. Different x values keep earlier squares on the surface.
COLORREF PaintWith(HDC dc, COLORREF c, int x = 0) {
  HBRUSH b = CreateSolidBrush(c);
  RECT r{x, 0, x + 4, 4};
  FillRect(dc, &r, b);
  DeleteObject(b);
  return GetPixel(dc, x, 0);
}

// Entry 1 is reserved for animation, entry 2 equals the static red, and entry 3 repeats entry 0
// but must not be merged with it. The caller deletes the palette.
HPALETTE MakePalette() {
  // LOGPALETTE already holds one entry, so four need room for three more.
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
  EXPECT_EQ(PaintWith(dc, RGB(250, 10, 10)), RGB(255, 0, 0));
  EXPECT_EQ(PaintWith(dc, RGB(10, 20, 30)), RGB(0, 0, 0));
  HPALETTE pal = MakePalette();
  HPALETTE old = SelectPalette(dc, pal, FALSE);
  EXPECT_EQ(old, HPALETTE(GetStockObject(DEFAULT_PALETTE)));
  // Entry 2 shares the static red; the others take slots of their own.
  EXPECT_EQ(RealizePalette(dc), 3u);
  // Everything is mapped by now, so nothing new is counted.
  EXPECT_EQ(RealizePalette(dc), 0u);
  EXPECT_EQ(PaintWith(dc, PALETTEINDEX(0)), RGB(10, 20, 30));
  EXPECT_EQ(PaintWith(dc, PALETTEINDEX(1), 8), RGB(200, 100, 50));
  // Only 2 off entry 0 in each channel, so it takes that entry; as a plain RGB even the exact
  // colour gave black above.
  EXPECT_EQ(PaintWith(dc, PALETTERGB(12, 22, 28), 16), RGB(10, 20, 30));
  EXPECT_EQ(PaintWith(dc, PALETTEINDEX(2), 24), RGB(255, 0, 0));
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(250, 0, 0)), 2u);
  EXPECT_EQ(GetNearestColor(dc, PALETTEINDEX(1)), RGB(200, 100, 50));

  // Animation changes reserved entries only, and what is already drawn with them.
  PALETTEENTRY anim[2] = {{1, 2, 3, PC_RESERVED}, {0, 255, 128, PC_RESERVED}};
  // The range covers entries 0 and 1. Entry 0 was made without PC_RESERVED, so it stays, whatever
  // flag its new value carries.
  AnimatePalette(pal, 0, 2, anim);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 20, 30));
  // Nothing was repainted: the pixel keeps its index and the colour behind it changed.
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

  // pal must not be selected any more when it is deleted.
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
  // Inverting the colour itself would give (127, 255, 255).
  EXPECT_EQ(GetPixel(dc, 20, 0), RGB(0, 255, 255));  // index 254
}

TEST(ColourDevices, SixteenColoursAndMonochromeTakeTheNearest) {
  {
    ScreenDepth depth(4);
    HDC dc = GdiTestScreenDC();
    EXPECT_EQ(PaintWith(dc, RGB(200, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(PaintWith(dc, RGB(100, 10, 0)), RGB(128, 0, 0));
    EXPECT_EQ(PaintWith(dc, RGB(180, 180, 180)), RGB(192, 192, 192));
    // The index is inverted, not the colour: (63, 63, 63) would be nearer to black than to this
    // grey.
    PatBlt(dc, 0, 0, 4, 4, DSTINVERT);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(128, 128, 128));
  }
  {
    ScreenDepth depth(1);
    HDC dc = GdiTestScreenDC();
    EXPECT_EQ(PaintWith(dc, RGB(200, 200, 200)), RGB(255, 255, 255));
    EXPECT_EQ(PaintWith(dc, RGB(50, 50, 50)), RGB(0, 0, 0));
    // Blue is one full channel away from black but two from white.
    EXPECT_EQ(PaintWith(dc, RGB(0, 0, 255)), RGB(0, 0, 0));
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
  // Only entry 3 is left from the start given, so the count of 5 is cut to 1 and the single e is
  // enough.
  EXPECT_EQ(SetPaletteEntries(pal, 3, 5, &e), 1u);
  EXPECT_TRUE(ResizePalette(pal, 8));
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 8u);
  WORD count = 0;
  EXPECT_EQ(GetObject(pal, sizeof count, &count), 2);
  EXPECT_EQ(count, 8);
  DeleteObject(pal);
}

}  // namespace
