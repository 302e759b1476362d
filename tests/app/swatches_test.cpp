// The owner-drawn samples in memory DCs: dash samples by pixel, colour
// swatches on 24- and 8-bit surfaces, the frame of a swatch without colour.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include "app/dialogs/swatches.h"
#include "base/preferences.h"
#include "base/threedlook.h"
#include "model/atoms.h"
#include "model/currentattributes.h"
#include "render/outputpalette.h"

#include <set>

namespace {

// Draws swatches and dash, fill and line samples into small memory bitmaps and reads single pixels
// back to see what came out. A MemorySurface supplies both the DC and the DRAWITEMSTRUCT that the
// drawing functions take. Dash samples and colour swatches get their values as arguments, while
// fill and line samples read CurrentAttributes, which the CurrentSample fixture resets to its
// defaults around each of its tests. The depth of a surface follows the screen, so the palette
// test replaces the screen before it makes one.
constexpr int kWidth = 100, kHeight = 20;

struct MemorySurface {
  HDC screen, dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  MemorySurface() {
    screen = GetDC(HWND());
    dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen, not with dc: a new memory DC holds a 1 by 1
    // monochrome bitmap, and a bitmap made to match it would have no colours.
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  }
  ~MemorySurface() {
    // A bitmap cannot be deleted while it is selected into a DC, so the first one goes back before
    // DeleteObject.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(HWND(), screen);
  }
  // Outside the bitmap GetPixel gives CLR_INVALID, which the mask turns into 0xFFFFFF, so such a
  // point counts as not black.
  bool Black(int x, int y) const { return (GetPixel(dc, x, y) & 0xFFFFFF) == 0; }
  DRAWITEMSTRUCT Item(RECT r) const {
    DRAWITEMSTRUCT item{};
    item.hDC = dc;
    item.rcItem = r;
    return item;
  }
};

TEST(Samples, DashesFollowTheirPairsAndStopBeforeTheEnd) {
  struct Case {
    uint8_t dash[8];
    std::vector<std::pair<int, int>> on;  // half-open pixel ranges
  };
  std::vector<std::pair<int, int>> eights;
  // The dashes start at 4, 20, 36, 52, 68 and 84. The last ends at 92, and the next would start at
  // 100, past the limit of 96.
  for (int x = 4; x + 8 <= 96; x += 16) eights.push_back({x, x + 8});
  // A leading 0 gives an unbroken line from 4 to 96. In the last case the next dash of 5 would run
  // from 94 to 99; it is left out whole, not cut off at 96.
  const Case cases[] = {
      {{8, 8}, eights},
      {{0}, {{4, 96}}},
      {{30, 10, 5, 5}, {{4, 34}, {44, 49}, {54, 84}}},
  };
  for (const Case& c : cases) {
    MemorySurface s;
    DrawDashSample(s.dc, 0, 0, kWidth, kHeight, c.dash);
    for (int x = 0; x < kWidth; ++x) {
      bool want = false;
      for (auto [from, to] : c.on) want = want || (x >= from && x < to);
      ASSERT_EQ(s.Black(x, kHeight / 2), want) << int(c.dash[0]) << " x " << x;
      ASSERT_EQ(s.Black(x, kHeight / 2 - 1), want) << "two pixels thick, x " << x;
      ASSERT_FALSE(s.Black(x, kHeight / 2 + 1));
    }
  }
}

TEST(Samples, ASwatchWithoutColourHasItsDottedFrame) {
  Ctl3dActive = 0;
  MemorySurface s;
  ColorValue red{200, 0, 0, 200, 200, 128};  // magenta and yellow
  DRAWITEMSTRUCT item = s.Item(RECT{10, 2, 60, 18});
  // A colour is passed even though the third argument, 0, asks for the swatch without one, so a
  // white middle shows that it is not used.
  DrawColorSwatch(&item, &red, 0, -1);
  int dots = 0, gaps = 0;
  // The 42 pixels from 14 to 55 keep clear of the corners; more than ten of each kind rules out
  // both a solid line and a missing one.
  for (int x = 14; x < 56; ++x) (s.Black(x, 3) ? dots : gaps)++;
  EXPECT_GT(dots, 10);
  EXPECT_GT(gaps, 10);
  EXPECT_FALSE(s.Black(35, 10));  // white inside
  DrawColorSwatch(&item, &red, 1, -1);
  DisplayColor d;
  CmykToRgbk(&red, &d);
  EXPECT_EQ(GetPixel(s.dc, 35, 10) & 0xFFFFFF, RGB(d.red, d.green, d.blue));
  EXPECT_TRUE(s.Black(10, 10));  // its black outline
}

TEST(Samples, OnA256ColourSurfaceTheSwatchTakesItsPaletteIndex) {
  // The screen comes back at the size it had.
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_TRUE(GdiCreateScreen(640, 480, 8));
  CountDisplayColors(8, 1);
  FramePreferences.dither = 0;
  ChooseOutputMode();
  CreateAppPalette();
  // A failed ASSERT returns from the test, so a destructor brings the 24-bit screen back on every
  // way out. The surface declared later is destroyed first and releases its DCs while the 8-bit
  // screen still stands.
  struct Restore {
    int width, height;
    ~Restore() {
      GdiCreateScreen(width, height, 24);
      CountDisplayColors(24, 1);
      ChooseOutputMode();
    }
  } restore{width, height};
  ASSERT_TRUE(AppPalette.palette);
  MemorySurface s;
  ColorValue teal{0, 200, 0, 100, 200, 128};
  DisplayColor d;
  CmykToRgbk(&teal, &d);
  COLORREF colour = RGB(d.red, d.green, d.blue);
  DRAWITEMSTRUCT item = s.Item(RECT{10, 2, 60, 18});
  // The last argument is the palette entry the swatch may use: it stores the colour in entry 60
  // and paints with that entry. The other swatch test passes -1 there.
  DrawColorSwatch(&item, &teal, 1, 60);
  const PALETTEENTRY& e = AppPalette.entries[60];
  EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), colour);
  // An 8-bit surface holds indices, and GetPixel turns them into colours through the palette
  // selected into the DC.
  SelectPalette(s.dc, AppPalette.palette, FALSE);
  EXPECT_EQ(GetPixel(s.dc, 35, 10) & 0xFFFFFF, colour);
}

// The current attributes the samples read, put back after each test.
class CurrentSample : public ::testing::Test {
 protected:
  void SetUp() override {
    Ctl3dActive = 0;
    InitAttributeDefaults();
  }
  void TearDown() override { InitAttributeDefaults(); }
  static void SetColour(uint16_t* atom, int displayByte, int valueByte, ColorValue v) {
    SetAtomColor(atom, displayByte, valueByte, v);
  }
};

TEST_F(CurrentSample, AStepsOverrideShowsThatManyBands) {
  AttributeState& a = CurrentAttributes;
  SetColour(a.startColour, kColorDisplayByte, kColorValueByte, ColorValue{200, 0, 0, 200, 200, 128});
  SetColour(a.endColour, kColorDisplayByte, kColorValueByte, ColorValue{0, 200, 0, 0, 200, 128});
  SetAtomWord(a.gradient, kGradAngle, 0);
  for (int steps : {5, 3}) {
    SetAtomWord(a.gradient, kGradSteps, 40);  // the stored steps do not count
    MemorySurface s;
    DRAWITEMSTRUCT item = s.Item(RECT{0, 0, kWidth, kHeight});
    DrawFillSample(&item, FK_GRADIENT, int16_t(steps), -1, FALSE);
    std::set<COLORREF> bands;
    // Columns 1 to 98 leave out the outline. The set keeps one entry for each different colour, so
    // its size is the number of bands wherever their edges fall.
    for (int x = 1; x < kWidth - 1; ++x) bands.insert(GetPixel(s.dc, x, kHeight / 2) & 0xFFFFFF);
    EXPECT_EQ(int(bands.size()), steps);

    EXPECT_TRUE(s.Black(0, kHeight / 2));  // the outline, the fill clipped inside it
    EXPECT_EQ(AtomWord(a.gradient, kGradSteps), 40) << "the current gradient is left as it was";
  }
}

// A sample shows a fill the way the page does, y pointing up: a gradient at
// 90 degrees starts at the bottom, and a radial centre set above the middle
// is drawn above it.
TEST_F(CurrentSample, SpecialFillsAreDrawnTheWayUpThePageShowsThem) {
  AttributeState& a = CurrentAttributes;
  SetColour(a.startColour, kColorDisplayByte, kColorValueByte, ColorValue{200, 0, 0, 200, 200, 128});
  SetColour(a.endColour, kColorDisplayByte, kColorValueByte, ColorValue{0, 200, 0, 0, 200, 128});
  auto drawn = [](int16_t kind, int16_t steps, MemorySurface& s) {
    DRAWITEMSTRUCT item = s.Item(RECT{0, 0, kWidth, kHeight});
    DrawFillSample(&item, kind, steps, -1, FALSE);
  };
  SetAtomWord(a.gradient, kGradAngle, 900);
  {
    MemorySurface s;
    drawn(FK_GRADIENT, 2, s);
    // With two steps, rows 16 and 3 lie in different bands. Only the order of the channels is
    // compared, so the test does not depend on the exact converted colours.
    COLORREF bottom = GetPixel(s.dc, kWidth / 2, kHeight - 4) & 0xFFFFFF, top = GetPixel(s.dc, kWidth / 2, 3) & 0xFFFFFF;
    EXPECT_GT(GetRValue(bottom), GetRValue(top)) << "the start colour (red) lies at the bottom";
    EXPECT_GT(GetGValue(top), GetGValue(bottom));
  }
  EXPECT_EQ(AtomShort(a.gradient, kGradAngle), 900) << "the current gradient is left as it was";

  auto distance = [](COLORREF p, COLORREF q) {
    return std::abs(GetRValue(p) - GetRValue(q)) + std::abs(GetGValue(p) - GetGValue(q)) +
           std::abs(GetBValue(p) - GetBValue(q));
  };
  // The first drawing has its centre in the middle and serves only to learn the colour found
  // there.
  SetAtomWord(a.radial, kRadCentreY, 0);
  COLORREF centre;
  {
    MemorySurface s;
    drawn(FK_RADIAL, 0, s);
    centre = GetPixel(s.dc, kWidth / 2, kHeight / 2) & 0xFFFFFF;
  }
  SetAtomWord(a.radial, kRadCentreY, 30);
  MemorySurface s;
  drawn(FK_RADIAL, 0, s);
  // The offset is 20 * 30 / 100 = 6 rows, so rows 4 and 16 are compared with the centre colour.
  const int offset = kHeight * 30 / 100;
  COLORREF above = GetPixel(s.dc, kWidth / 2, kHeight / 2 - offset) & 0xFFFFFF;
  COLORREF below = GetPixel(s.dc, kWidth / 2, kHeight / 2 + offset) & 0xFFFFFF;
  EXPECT_LT(distance(above, centre), distance(below, centre)) << "the centre lies above the middle";
  EXPECT_EQ(AtomShort(a.radial, kRadCentreY), 30);
}

TEST_F(CurrentSample, SolidFillsAndLinesAreSwatchesOfTheirColour) {
  AttributeState& a = CurrentAttributes;
  ColorValue red{200, 0, 0, 200, 200, 128}, blue{200, 200, 0, 0, 200, 128};
  SetColour(a.startColour, kColorDisplayByte, kColorValueByte, red);
  SetColour(a.lineColour, kColorDisplayByte, kColorValueByte, blue);
  auto screen = [](const ColorValue& v) {
    DisplayColor d;
    CmykToRgbk(&v, &d);
    return DisplayScreenColor(d);
  };
  MemorySurface s;
  DRAWITEMSTRUCT item = s.Item(RECT{0, 0, 40, kHeight});
  DrawFillSample(&item, FK_COLOR, 0, -1, FALSE);
  EXPECT_EQ(GetPixel(s.dc, 20, 10) & 0xFFFFFF, screen(red));
  item = s.Item(RECT{50, 0, 90, kHeight});
  DrawLineSample(&item, FK_COLOR, -1, FALSE);
  EXPECT_EQ(GetPixel(s.dc, 70, 10) & 0xFFFFFF, screen(blue));
  // Kind 0 is the "none" swatch: white inside its dotted frame.
  DrawFillSample(&item, FK_NONE, 0, -1, FALSE);
  // This was drawn over the blue line swatch, so white here shows that the inside is painted and
  // not merely left alone.
  EXPECT_EQ(GetPixel(s.dc, 70, 10) & 0xFFFFFF, RGB(255, 255, 255));
}

TEST_F(CurrentSample, ATexturedLineIsAStrokeAcrossTheMiddle) {
  AttributeState& a = CurrentAttributes;
  SetAtomWord(a.lineEffect, kLineEffectCode, 0);  // a plain stroke of the effect atom
  MemorySurface s;
  // An odd height of 21 gives the item a true middle row, 10.
  DRAWITEMSTRUCT item = s.Item(RECT{0, 0, kWidth, kHeight + 1});
  DrawLineSample(&item, FK_TEXTURE, -1, FALSE);
  auto inked = [&](int y) { return (GetPixel(s.dc, kWidth / 2, y) & 0xFFFFFF) != RGB(255, 255, 255); };
  EXPECT_TRUE(inked(kHeight / 2));
  // The stroke is two thirds of the item high, about its middle.
  EXPECT_TRUE(inked(4) && inked(16));
  // Two thirds of 21 is 14, so the stroke covers about rows 3 to 17: 4 and 16 lie just inside it,
  // 1 and 19 well outside.
  EXPECT_FALSE(inked(1) || inked(19));
}

}  // namespace
