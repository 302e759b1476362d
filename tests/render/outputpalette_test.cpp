// Pens and brushes of every colour output mode on the 24-bit, 8-bit palette,
// 4-bit and 1-bit screens; the mode chosen for each screen; dither brushes;
// the application palette when its animated entries run out, and across a
// zoom change in the renderer; the output palettes of bitmap targets; the
// brush cache.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <memory>

#include "base/preferences.h"
#include "render/dither.h"
#include "render/outputpalette.h"
#include "render/renderstate.h"
#include "render_fixture.h"

namespace {

constexpr int kSide = 64;
constexpr COLORREF kNoCheck = 0xFFFFFFFF;
constexpr COLORREF kOdd = RGB(10, 200, 30);  // a colour no device has

// The brush selected in a DC.
HGDIOBJ CurrentBrush(HDC dc) {
  HGDIOBJ current = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, current);
  return current;
}

// The screen at a depth for one test, the program's start-up done on it;
// back to the 24-bit screen afterwards.
class PaletteScreen : public ::testing::Test {
 protected:
  void UseScreen(int bpp, bool dither = false) {
    ResetPalette();
    ASSERT_TRUE(GdiCreateScreen(kSide, kSide, bpp));
    FramePreferences.dither = dither ? 1 : 0;
    mode = ChooseOutputMode();
    dc = GdiTestScreenDC();
    PatBlt(dc, 0, 0, kSide, kSide, WHITENESS);
  }
  void TearDown() override {
    if (dc) RestoreOldPalette(dc);
    ResetPalette();
    GdiCreateScreen(640, 480, 24);
    CountDisplayColors(24, 1);
  }
  COLORREF PenPixel(HPEN pen) {
    HGDIOBJ was = SelectObject(dc, pen);
    MoveTo(dc, 0, 40);
    LineTo(dc, kSide, 40);
    SelectObject(dc, was);
    DeleteObject(pen);
    return GetPixel(dc, 5, 40) & 0xFFFFFF;
  }
  // The brush over an 8 x 8 square at (0, 0): its colour when every pixel
  // has it, else kNoCheck.
  COLORREF BrushPixel(HBRUSH brush) {
    RECT r{0, 0, 8, 8};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    COLORREF first = GetPixel(dc, 0, 0) & 0xFFFFFF;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if ((GetPixel(dc, x, y) & 0xFFFFFF) != first) return kNoCheck;
    return first;
  }

  HDC dc{};
  short mode = 0;
};

TEST_F(PaletteScreen, EachScreenGetsItsOutputModeAndPalette) {
  struct Case {
    int bpp;
    bool dither;
    short mode;
    int16_t colours;
    bool cube;
  } cases[] = {{24, false, 11, 32767, false}, {24, true, 11, 32767, false}, {8, false, 7, 256, false},
               {8, true, 8, 256, true},       {4, true, 10, 16, false},     {1, false, 10, 2, false}};
  for (const Case& c : cases) {
    UseScreen(c.bpp, c.dither);
    EXPECT_EQ(mode, c.mode) << c.bpp << " " << c.dither;
    EXPECT_EQ(DisplayColors, c.colours) << c.bpp;
    EXPECT_TRUE(AppPalette.palette) << c.bpp;
    EXPECT_EQ(AppPalette.cubeLayout, c.cube) << c.bpp;
    EXPECT_EQ(PaletteEntriesInUse(), c.cube ? kCubeLastAllocated : kPlainLastAllocated) << c.bpp;
  }
  // A display change to true colour brings the plain layout back.
  UseScreen(8, true);
  ASSERT_TRUE(AppPalette.cubeLayout);
  ASSERT_TRUE(GdiCreateScreen(kSide, kSide, 24));
  EXPECT_EQ(ChooseOutputMode(), kColorModeDirect);
  EXPECT_FALSE(AppPalette.cubeLayout);
  EXPECT_EQ(AppPalette.entries[100].peFlags, PC_RESERVED);
}

TEST_F(PaletteScreen, PensAndBrushesResolveToTheDeviceValuesOfEachMode) {
  const COLORREF kGreen = RGB(0, 255, 0);
  struct Case {
    int bpp;
    bool dither;
    short mode;
    short outputType;  // -1: no output palette
    COLORREF colour, pen, brush;
  } cases[] = {
      // True colour: the modes that keep the colour, the channel greys.
      {24, false, 11, -1, kOdd, kOdd, kOdd},
      {24, false, 0, -1, kOdd, kOdd, kOdd},
      {24, false, 10, -1, kOdd, kOdd, kOdd},
      {24, false, 3, -1, kOdd, RGB(10, 10, 10), RGB(10, 10, 10)},
      {24, false, 4, -1, kOdd, RGB(200, 200, 200), RGB(200, 200, 200)},
      {24, false, 5, -1, kOdd, RGB(30, 30, 30), RGB(30, 30, 30)},
      // The palette-relative modes: the colour itself without an output
      // palette, its nearest entry with one.
      {24, false, 1, -1, kOdd, kOdd, kOdd},
      {24, false, 1, 1, RGB(100, 100, 100), RGB(102, 102, 102), RGB(102, 102, 102)},
      {24, false, 2, 2, kOdd, RGB(80, 80, 80), RGB(80, 80, 80)},
      {24, false, 12, 12, kOdd, kGreen, kGreen},
      {24, false, 12, 6, RGB(100, 10, 0), RGB(128, 0, 0), RGB(128, 0, 0)},
      // Mode 7: an exact animated entry.
      {24, false, 7, -1, kOdd, kOdd, kOdd},
      // The cube modes through the cube palette of a bitmap target. The
      // odd colour lies between cube colours (0, 204, 51) and (0, 204, 0)
      // in brightness; being dark, it takes the darker.
      {24, false, 8, 8, kOdd, RGB(0, 204, 0), kNoCheck},
      {24, false, 8, 8, RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)},
      {24, false, 9, 8, RGB(102, 153, 51), RGB(102, 153, 51), RGB(102, 153, 51)},
      // The palette screen: plain colours get the static colours, mode 7
      // exact animated entries, the cube modes the realised cube.
      {8, false, 11, -1, kOdd, kGreen, kNoCheck},
      {8, false, 11, -1, RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)},
      {8, false, 4, -1, kOdd, RGB(192, 192, 192), kNoCheck},
      {8, false, 7, -1, kOdd, kOdd, kOdd},
      {8, false, 7, -1, RGB(200, 30, 10), RGB(200, 30, 10), RGB(200, 30, 10)},
      {8, true, 8, -1, kOdd, RGB(0, 204, 0), kNoCheck},
      {8, true, 8, -1, RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)},
      {8, true, 8, -1, RGB(51, 102, 153), RGB(51, 102, 153), RGB(51, 102, 153)},
      {8, true, 9, -1, RGB(128, 128, 128), RGB(136, 136, 136), kNoCheck},
      {8, true, 9, -1, RGB(17, 17, 17), RGB(17, 17, 17), RGB(17, 17, 17)},
      // Sixteen colours: the nearest of the 16, also for animated entries.
      {4, false, 10, -1, kOdd, kGreen, kNoCheck},
      {4, false, 10, -1, RGB(128, 128, 0), RGB(128, 128, 0), RGB(128, 128, 0)},
      {4, false, 7, -1, kOdd, kGreen, kNoCheck},
      {4, false, 4, -1, RGB(0, 192, 0), RGB(192, 192, 192), RGB(192, 192, 192)},
      // Monochrome.
      {1, false, 10, -1, kOdd, kBlack, kNoCheck},
      {1, false, 0, -1, RGB(200, 200, 200), kWhite, kNoCheck},
      {1, false, 5, -1, RGB(255, 255, 0), kBlack, kBlack},
  };
  for (const Case& c : cases) {
    UseScreen(c.bpp, c.dither);
    SelectRealizePalette(dc);
    Render.colorMode = c.mode;
    {
      std::unique_ptr<OutputPaletteScope> output;
      if (c.outputType >= 0) output = std::make_unique<OutputPaletteScope>(dc, c.outputType);
      // A palette-index top byte on the colour is ignored.
      EXPECT_EQ(PenPixel(CreatePalettePen(PS_SOLID, 1, c.colour | 0x01000000)), c.pen)
          << c.bpp << " mode " << c.mode << " type " << c.outputType;
      COLORREF brush = BrushPixel(CreatePaletteBrush(c.colour));
      if (c.brush != kNoCheck) {
        EXPECT_EQ(brush, c.brush) << c.bpp << " mode " << c.mode << " type " << c.outputType;
      }
    }
    EXPECT_FALSE(CurrentOutputPalette);
    RestoreOldPalette(dc);
  }
}

// The 4x4 dither cell of a grey: level q + 1 where the threshold at (row,
// column) is below the remainder; the brush's 8 x 8 pattern tiles it, and a
// DIB's first row is the bottom one on the screen.
int CellLevel(const uint8_t* matrix, int n, int q, int remainder, int row, int column) {
  return q + (matrix[(row % n) * n + column % n] < remainder ? 1 : 0);
}

TEST_F(PaletteScreen, MidGreyDitherBrushesMixTheTwoNearestGreys) {
  UseScreen(8, true);
  SelectRealizePalette(dc);
  // 4x4 cells: s = 241 * 128 >> 8 = 120, levels 7 and 8 (grey 119 and 136)
  // in half the cells.
  RECT r{0, 0, 8, 8};
  HBRUSH fine = CreateDitherBrush(RGB(128, 128, 128), 4);
  FillRect(dc, &r, fine);
  DeleteObject(fine);
  int light = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int level = CellLevel(kDitherMatrix4, 4, 7, 8, 7 - y, x);
      uint8_t v = uint8_t(17 * level);
      EXPECT_EQ(GetPixel(dc, x, y), RGB(v, v, v)) << x << "," << y;
      light += level == 8;
    }
  EXPECT_EQ(light, 32);
  // 2x2 cells: s = 61 * 128 >> 8 = 30, q = 7, remainder 2: a checkerboard of
  // the two greys, the same on every row pair.
  HBRUSH coarse = CreateDitherBrush(RGB(128, 128, 128), 2);
  FillRect(dc, &r, coarse);
  DeleteObject(coarse);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t v = uint8_t(17 * CellLevel(kDitherMatrix2, 2, 7, 2, 7 - y, x));
      EXPECT_EQ(GetPixel(dc, x, y), RGB(v, v, v)) << x << "," << y;
    }
  EXPECT_NE(GetPixel(dc, 0, 0), GetPixel(dc, 1, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), GetPixel(dc, 1, 1));
  RestoreOldPalette(dc);
}

TEST_F(PaletteScreen, CoarseCellsWithOddRemaindersShiftSidewaysEveryTwoRows) {
  UseScreen(8, true);
  SelectRealizePalette(dc);
  // Grey 17 * 7 + a little: 61 * 130 >> 8 = 30 (remainder 2); 61 * 126 >> 8
  // = 30 too; 61 * 122 >> 8 = 29: q 7, remainder 1.
  HBRUSH brush = CreateDitherBrush(RGB(122, 122, 122), 2);
  RECT r{0, 0, 8, 8};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  // Rows 0 and 1 of the pattern hold one light pixel each 2x2 cell; rows 2
  // and 3 the same with each pair of columns swapped.
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      int sourceColumn = row % 4 < 2 ? column : column ^ 1;
      uint8_t v = uint8_t(17 * CellLevel(kDitherMatrix2, 2, 7, 1, row, sourceColumn));
      EXPECT_EQ(GetPixel(dc, column, 7 - row), RGB(v, v, v)) << row << "," << column;
    }
  RestoreOldPalette(dc);
}

TEST_F(PaletteScreen, SixteenColourScreenBrushesAreTheDevicesOwnColours) {
  UseScreen(4);
  ASSERT_EQ(mode, kColorModeSixteen);
  Render.colorMode = mode;
  EXPECT_EQ(BrushPixel(CreatePaletteBrush(RGB(128, 128, 128))), RGB(128, 128, 128));
  // A grey the device lacks: its own 8 x 8 dither of grey 128 and white.
  HBRUSH brush = CreatePaletteBrush(RGB(160, 160, 160));
  RECT r{0, 0, 8, 8};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  int dark = 0, light = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      dark += GetPixel(dc, x, y) == RGB(128, 128, 128);
      light += GetPixel(dc, x, y) == RGB(255, 255, 255);
    }
  EXPECT_EQ(dark + light, 64);
  EXPECT_GT(dark, 0);
  EXPECT_GT(light, 0);
}

TEST_F(PaletteScreen, AnimatedEntriesRunOutAfterTheHundredNinetyFourthColour) {
  UseScreen(8);
  SelectRealizePalette(dc);
  Render.colorMode = kColorModePalette;
  auto colourOf = [](int i) { return RGB(1 + i, 255 - i, 77); };
  for (int i = 0; i < 194; ++i) ASSERT_EQ(AllocAnimatedEntry(colourOf(i)), PALETTEINDEX(45 + i)) << i;
  EXPECT_EQ(PaletteEntriesInUse(), kLastAnimatedEntry);
  // Known colours keep their entries; the next new one stays plain RGB and
  // the device shows its nearest static colour.
  EXPECT_EQ(AllocAnimatedEntry(colourOf(0)), PALETTEINDEX(45));
  EXPECT_EQ(AllocAnimatedEntry(colourOf(193)), PALETTEINDEX(238));
  EXPECT_EQ(AllocAnimatedEntry(kOdd), kOdd);
  EXPECT_EQ(PenPixel(CreatePalettePen(PS_SOLID, 1, kOdd)), RGB(0, 255, 0));
  // Every animated colour shows exactly.
  for (int i : {0, 100, 193}) EXPECT_EQ(PenPixel(CreatePalettePen(PS_SOLID, 1, colourOf(i))), colourOf(i)) << i;
  // Rebuilding gives the entries up.
  EXPECT_EQ(InitLogicalPalette(), kPlainLastAllocated);
  EXPECT_EQ(AllocAnimatedEntry(kOdd), PALETTEINDEX(45));
  RestoreOldPalette(dc);
}

TEST_F(PaletteScreen, NearestEntryKeepsGreysOnGreysAndStaysInTheLayout) {
  UseScreen(8, true);
  Render.colorMode = kColorModeCube;
  struct Case {
    COLORREF colour;
    int entry;
  } cases[] = {{RGB(255, 0, 0), 190},   {RGB(0, 0, 0), 10},     {RGB(255, 255, 255), 225},
               {RGB(136, 136, 136), 231}, {RGB(128, 128, 128), 231}, {RGB(60, 60, 60), 228},
               {RGB(250, 5, 5), 190}};
  for (const Case& c : cases) {
    uint8_t e = FindNearestPaletteEntry(GetRValue(c.colour), GetGValue(c.colour), GetBValue(c.colour));
    EXPECT_EQ(e, c.entry) << std::hex << c.colour;
  }
  for (int v = 0; v < 256; v += 5) {
    uint8_t e = FindNearestPaletteEntry(uint8_t(v), uint8_t(v), uint8_t(v));
    const PALETTEENTRY& p = AppPalette.entries[e];
    EXPECT_TRUE(p.peRed == p.peGreen && p.peGreen == p.peBlue) << v;
    EXPECT_TRUE(e >= 10 && e <= 235) << v;
  }
  // The plain layout searches the animated entries and the static colours.
  UseScreen(8);
  Render.colorMode = kColorModePalette;
  ASSERT_EQ(AllocAnimatedEntry(RGB(250, 0, 0)), PALETTEINDEX(45));
  EXPECT_EQ(FindNearestPaletteEntry(250, 0, 0), 45);
  EXPECT_EQ(ColorDistance(10, 10, 10, 12, 12, 12), 12 + 36);
  EXPECT_EQ(ColorDistance(10, 20, 30, 12, 12, 12), 4 + 64 + 324);
}

TEST_F(PaletteScreen, BasicColourPaletteFillsTheFirstTwentyBlackEntries) {
  UseScreen(8);
  HPALETTE pal = CreatePaletteWithBasicColors();
  ASSERT_TRUE(pal);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetPaletteEntries(pal, 0, 256, e), 256u);
  // Entry 0 (static black) is the first all-black entry, then 10..28.
  EXPECT_EQ(e[0].peRed + e[0].peGreen + e[0].peBlue, 0);
  EXPECT_EQ(e[10].peRed, 128);
  EXPECT_EQ(e[12].peGreen, 255);
  EXPECT_EQ(e[28].peBlue, 164);
  EXPECT_EQ(e[29].peRed + e[29].peGreen + e[29].peBlue, 0);
  EXPECT_EQ(e[255].peRed & e[255].peGreen & e[255].peBlue, 255);
  DeleteObject(pal);
}

TEST_F(PaletteScreen, OutputPalettesFollowTheColourType) {
  UseScreen(24);
  struct Case {
    short type;
    UINT entries;
    int index;
    PALETTEENTRY colour;
  } cases[] = {{1, 16, 15, {255, 255, 255, 0}}, {3, 256, 77, {77, 77, 77, 0}},     {6, 16, 7, {192, 192, 192, 0}},
               {10, 16, 9, {255, 0, 0, 0}},     {8, 256, 190, {255, 0, 0, 0}},      {8, 256, 230, {119, 119, 119, 0}},
               {7, 256, 255, {255, 255, 255, 0}}, {9, 2, 1, {255, 255, 255, 0}},    {42, 2, 0, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    HPALETTE pal = MakeOutputPalette(c.type);
    ASSERT_TRUE(pal) << c.type;
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), c.entries) << c.type;
    PALETTEENTRY e{};
    GetPaletteEntries(pal, UINT(c.index), 1, &e);
    EXPECT_EQ(e.peRed, c.colour.peRed) << c.type;
    EXPECT_EQ(e.peGreen, c.colour.peGreen) << c.type;
    EXPECT_EQ(e.peBlue, c.colour.peBlue) << c.type;
    DeleteObject(pal);
  }
  // A colour handed out while a copy of the palette is in use shows in the
  // bitmap too.
  Render.colorMode = kColorModePalette;
  unsigned objects = GdiTestLiveObjects();
  {
    OutputPaletteScope output(dc, 7);
    EXPECT_EQ(PenPixel(CreatePalettePen(PS_SOLID, 1, kOdd)), kOdd);
  }
  EXPECT_EQ(GdiTestLiveObjects(), objects);
  HPALETTE stock = HPALETTE(GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(SelectPalette(dc, stock, FALSE), stock);
}

TEST_F(PaletteScreen, BrushCacheReusesItsBrushWithinOneFillStep) {
  UseScreen(8);
  Render.colorMode = kColorModePalette;
  ResetBrushCache();
  EXPECT_EQ(MaxFillSteps, 64);
  unsigned objects = GdiTestLiveObjects();
  SelectCachedBrush(dc, RGB(100, 100, 100));
  HGDIOBJ first = CurrentBrush(dc);
  SelectCachedBrush(dc, RGB(102, 101, 103));  // the same step of 4
  EXPECT_EQ(CurrentBrush(dc), first);
  SelectCachedBrush(dc, RGB(104, 100, 100));
  EXPECT_NE(CurrentBrush(dc), first);
  EXPECT_EQ(GdiTestLiveObjects(), objects + 1);
  // A brush that cannot be made leaves the stock black brush and no cache.
  GdiTestFailNextCreate(OBJ_BRUSH);
  SelectCachedBrush(dc, RGB(200, 0, 0));
  EXPECT_EQ(CurrentBrush(dc), GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(GdiTestLiveObjects(), objects);
  SelectCachedBrush(dc, RGB(200, 0, 0));
  EXPECT_NE(CurrentBrush(dc), GetStockObject(BLACK_BRUSH));
  ReleaseCachedBrush(dc);
  EXPECT_EQ(GdiTestLiveObjects(), objects);
  struct Steps {
    short mode, steps;
  } steps[] = {{1, 16}, {2, 256}, {8, 21}, {9, 81}, {0, 64}, {11, 64}};
  for (const Steps& s : steps) {
    SetMaxFillSteps(s.mode);
    EXPECT_EQ(MaxFillSteps, s.steps) << s.mode;
  }
  EXPECT_FALSE(ColorsMatchAtStep(kNoCachedColor, RGB(255, 255, 255)));
}

// The renderer on the palette screen: its pens take animated entries, which
// stay where they are across a zoom change until the palette is crowded.
class PaletteRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    ResetPalette();
    GdiCreateScreen(640, 480, 8);
    RenderTest::SetUp();
    ASSERT_EQ(ChooseOutputMode(), kColorModePalette);
    LastRenderZoomIndex = -1;
  }
  void TearDown() override {
    RenderTest::TearDown();
    ResetPalette();
    GdiCreateScreen(640, 480, 24);
    CountDisplayColors(24, 1);
  }
};

TEST_F(PaletteRenderTest, ZoomChangeKeepsEntriesUntilThePaletteIsCrowded) {
  const COLORREF colours[3] = {kOdd, RGB(200, 30, 10), RGB(30, 10, 200)};
  for (int i = 0; i < 3; ++i) Append(1, HorizontalLine(-12000, -9000, Coord(-12000 - 500 * i), AF_BUILT, colours[i]));
  Paint();
  for (COLORREF c : colours) EXPECT_GT(Count(c), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AllocAnimatedEntry(colours[i]), PALETTEINDEX(45 + i));

  // A colour of a swatch, not of the drawing, keeps its entry too.
  const COLORREF swatch = RGB(90, 60, 30);
  ASSERT_EQ(AllocAnimatedEntry(swatch), PALETTEINDEX(48));
  ViewSlots[0].zoomIndex = 4;
  Clear();
  Paint();
  for (COLORREF c : colours) EXPECT_GT(Count(c), 0);
  EXPECT_EQ(PaletteEntriesInUse(), 48);
  EXPECT_EQ(AllocAnimatedEntry(swatch), PALETTEINDEX(48));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AllocAnimatedEntry(colours[i]), PALETTEINDEX(45 + i));

  // Crowded: the next zoom change starts the entries afresh.
  for (int i = 0; PaletteEntriesInUse() < kLastAnimatedEntry; ++i) AllocAnimatedEntry(RGB(i, 1, 2));
  ViewSlots[0].zoomIndex = 3;
  Clear();
  Paint();
  for (COLORREF c : colours) EXPECT_GT(Count(c), 0);
  EXPECT_EQ(PaletteEntriesInUse(), 47);
}

}  // namespace
