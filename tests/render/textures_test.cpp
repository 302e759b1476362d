// Procedural textures and scattered-shape fills: the noise table against
// the generator's definition, the noise functions on their lattice, the
// colour map, textures drawn in a Preview view checked against a model of
// the frame and its steps, the same texture in two runs and at two zoom
// levels, the span formats, spans wider than the row, every output target
// and the scattered shapes' count.
#include "render/textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/preferences.h"
#include "model/atoms.h"
#include "object_fixture.h"
#include "render/dither.h"
#include "render/fills.h"
#include "render/outputpalette.h"
#include "render/random.h"
#include "render/viewmapping.h"
#include "render_fixture.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

// The generator as its definition states it, kept apart from the code.
struct ModelGenerator {
  uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  }
};

Object TexturedRect(Coord x0, Coord y0, Coord x1, Coord y1, const std::vector<uint16_t>& fill) {
  Object o;
  o.Subpath(x0, x1, y0, y1).Add(LineStyle(FK_NONE)).Add(fill).Rect(x0, y0, x1, y1);
  return o;
}

// The noise of the table through the model of its lattice, from the table
// the code holds.
int ModelNoise(int u, int v) {
  u = int16_t(u), v = int16_t(v);
  int i0 = (u >> 8) & 63, i1 = (i0 + 1) & 63, j0 = (v >> 8) & 63, j1 = (j0 + 1) & 63;
  int fu = u & 255, fv = v & 255;
  auto T = [](int i, int j) { return int(NoiseTableAt(i, j)); };
  int a = T(i0, j0) + ((fu * (T(i1, j0) - T(i0, j0))) >> 8);
  int b = T(i0, j1) + ((fu * (T(i1, j1) - T(i0, j1))) >> 8);
  return (a + ((fv * (b - a)) >> 8)) & 255;
}

COLORREF ModelColour(COLORREF c1, COLORREF c2, int t) {
  int w = t > 127 ? t + 1 : t;
  auto ch = [w](int a, int b) { return b + int(std::floor((a - b) * w / 256.0)); };
  return RGB(ch(GetRValue(c1), GetRValue(c2)), ch(GetGValue(c1), GetGValue(c2)), ch(GetBValue(c1), GetBValue(c2)));
}

TEST(NoiseTable, FilledFromTheGeneratorWithSeedOne) {
  ASSERT_EQ(AllocTextureBuffers(), 0);
  // The first values of the generator from seed 1 are 41, 18467, 6334,
  // 26500, ...; shifted right by 7 they are the table's first bytes.
  const int first[8] = {0, 144, 49, 207, 149, 122, 89, 229};
  for (int j = 0; j < 8; ++j) EXPECT_EQ(NoiseTableAt(0, j), first[j]) << j;
  ModelGenerator g{1};
  int mismatches = 0;
  for (int i = 0; i < kNoiseRows; ++i)
    for (int j = 0; j < kNoiseColumns; ++j) mismatches += NoiseTableAt(i, j) != (g.Next() >> 7);
  EXPECT_EQ(mismatches, 0);
  // Refilled with another seed and back: the same table again.
  FillNoiseTable(7);
  EXPECT_NE(NoiseTableAt(0, 1), 144);
  FillNoiseTable(1);
  EXPECT_EQ(NoiseTableAt(0, 1), 144);
}

TEST(NoiseTable, NoiseFunctionsOnTheLattice) {
  ASSERT_EQ(AllocTextureBuffers(), 0);
  // On lattice points the noise is the table's value; the lattice repeats
  // every 64 cells, also below zero.
  EXPECT_EQ(NoiseAt(0, 0, 8), NoiseTableAt(0, 0));
  EXPECT_EQ(NoiseAt(3 << 8, 5 << 8, 8), NoiseTableAt(3, 5));
  EXPECT_EQ(NoiseAt(int16_t(-256), 0, 8), NoiseTableAt(63, 0));
  EXPECT_EQ(NoiseAt(int16_t(16384), 0, 8), NoiseTableAt(0, 0));
  // Half way between two lattice points along u.
  int a = NoiseTableAt(1, 0), b = NoiseTableAt(2, 0);
  EXPECT_EQ(NoiseAt(256 + 128, 0, 8), a + ((128 * (b - a)) >> 8));
  int lowF = 255, highF = 0, lowT = 255, highT = 0, bad = 0;
  for (int u = -32768; u < 32768; u += 97)
    for (int v = -32768; v < 32768; v += 1013) {
      bad += NoiseAt(int16_t(u), int16_t(v), 8) != ModelNoise(u, v);
      int f = FractalNoiseAt(int16_t(u), int16_t(v), 8), t = TurbulenceAt(int16_t(u), int16_t(v), 8);
      lowF = std::min(lowF, f), highF = std::max(highF, f), lowT = std::min(lowT, t), highT = std::max(highT, t);
    }
  EXPECT_EQ(bad, 0);
  EXPECT_GE(lowF, 16);
  EXPECT_LE(highF, 238);
  EXPECT_GE(lowT, 15);
  EXPECT_LE(highT, 239);
}

TEST(TextureColour, EndsAreTheColoursAndTheMiddleSkipsAStep) {
  TextureFill.color1 = RGB(255, 255, 255);
  TextureFill.color2 = RGB(0, 0, 0);
  uint8_t r, g, b;
  TextureColorAt(0, &r, &g, &b);
  EXPECT_EQ(RGB(r, g, b), RGB(0, 0, 0));
  TextureColorAt(255, &r, &g, &b);
  EXPECT_EQ(RGB(r, g, b), RGB(255, 255, 255));
  uint8_t r127, r128;
  TextureColorAt(127, &r127, &g, &b);
  TextureColorAt(128, &r128, &g, &b);
  EXPECT_EQ(r128 - r127, 2);
  // Falling channels round down too.
  TextureFill.color1 = RGB(0, 10, 200);
  TextureFill.color2 = RGB(255, 10, 100);
  TextureColorAt(100, &r, &g, &b);
  EXPECT_EQ(RGB(r, g, b), ModelColour(TextureFill.color1, TextureFill.color2, 100));
}

// ------------------------------------------------------------ in a view

class TextureTest : public PreviewDrawingTest {
 protected:
  void SetUp() override {
    PreviewDrawingTest::SetUp();
    savedColours_ = DisplayColors;
    DisplayColors = 32767;
    ASSERT_EQ(AllocTextureBuffers(), 0);
  }
  void TearDown() override {
    DisplayColors = savedColours_;
    PreviewDrawingTest::TearDown();
  }
  void Place(short zoom, Coord ox, Coord oy) {
    ViewSlots[0].zoomIndex = zoom;
    ViewSlots[0].originX = ox;
    ViewSlots[0].originY = oy;
  }
  int16_t savedColours_;
};

// A Noise fill of a rectangle at 100 %: every pixel inside is the colour
// map of the noise at the pixel's texture coordinates.
TEST_F(TextureTest, NoiseColourAtATableOfPoints) {
  Place(3, -800, 800);
  const COLORREF c1 = RGB(250, 240, 10), c2 = RGB(10, 20, 160);
  // The box (-480, 480) .. (480, -480): 60 pixels, frame 61.
  Object o = TexturedRect(-480, -480, 480, 480, TextureFillAtoms(TS_NOISE, {100, 60}, c1, c2));
  AppendObject(o);
  Paint();
  Keep("noise.bmp");
  const int tl = (800 - 480) / 16;  // the frame's top-left pixel, both ways
  const int su = (156 * 155) / 61, sv = (196 * 195) / 61;
  const int points[][2] = {{0, 0}, {1, 0}, {0, 1}, {7, 3}, {30, 30}, {59, 1}, {2, 58}, {45, 17}, {59, 59}};
  for (auto p : points) {
    int t = ModelNoise((p[0]) * su, (p[1]) * sv);
    EXPECT_EQ(At(tl + p[0], tl + p[1]), ModelColour(c1, c2, t)) << p[0] << ", " << p[1];
  }
  // T[0][0] is 0: the frame's corner shows Color 2.
  EXPECT_EQ(At(tl, tl), c2);
  EXPECT_EQ(At(tl - 2, tl + 5), kWhite);
}

TEST_F(TextureTest, ParametersOfRoughAndTheScale) {
  Place(3, -800, 800);
  struct {
    const char* name;
    std::vector<uint8_t> params;
    int colour1Min, colour1Max;  // share of Color 1 in percent
    bool rowsConstant;
  } cases[] = {
      {"threshold 255", {100, 100, 255}, 0, 0, false},
      {"threshold 0", {100, 100, 0}, 98, 100, false},
      {"threshold 128", {100, 100, 128}, 20, 80, false},
      {"no horizontal scale", {255, 100, 128}, 0, 100, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Object o = TexturedRect(-480, -480, 480, 480, TextureFillAtoms(TS_ROUGH, c.params, kRed, kBlue));
    AppendObject(o);
    Paint();
    std::vector<COLORREF> inside = Region(20, 20, 80, 80);
    int red = CountOf(inside, kRed), blue = CountOf(inside, kBlue);
    EXPECT_EQ(red + blue, int(inside.size()));
    EXPECT_GE(red * 100, c.colour1Min * int(inside.size()));
    EXPECT_LE(red * 100, c.colour1Max * int(inside.size()));
    if (c.rowsConstant) {
      for (int y = 20; y < 80; ++y)
        for (int x = 21; x < 80; ++x) ASSERT_EQ(At(x, y), At(20, y)) << x << ", " << y;
    }
  }
}

// The same drawing twice gives the same pixels; a page-aligned texture at
// 200 % shows at pixel (2i, 2j) of its frame what 100 % shows at (i, j):
// with Param 200 the steps halve exactly as the frame doubles.
TEST_F(TextureTest, SameInTwoRunsAndAtTwoZooms) {
  const std::vector<uint16_t> fill = TextureFillAtoms(TS_MARBLE, {200, 200}, kYellow, kBlue, TEXTURE_ALIGN);
  Object o = TexturedRect(-400, -400, 400, 400, fill);
  AppendObject(o);
  Place(3, -800, 800);
  Paint();
  std::vector<COLORREF> first = Pixels();
  Clear();
  Paint();
  EXPECT_EQ(Pixels(), first);
  // Frame (-432, 432) at pixel 23 (100 %) and 46 (200 %).
  int same = 0, checked = 0;
  std::vector<COLORREF> at100;
  for (int j = 3; j < 50; j += 3)
    for (int i = 3; i < 50; i += 3) at100.push_back(At(23 + i, 23 + j));
  // The samples show the texture, not one flat colour.
  std::vector<COLORREF> distinct = at100;
  std::sort(distinct.begin(), distinct.end());
  EXPECT_GT(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 20);
  Clear();
  Place(5, -800, 800);
  Paint();
  size_t n = 0;
  for (int j = 3; j < 50; j += 3)
    for (int i = 3; i < 50; i += 3, ++n) {
      ++checked;
      same += At(46 + 2 * i, 46 + 2 * j) == at100[n];
    }
  EXPECT_EQ(same, checked);
}

// Page alignment: two objects side by side continue one texture. Path
// alignment: each starts at its own corner (Color 2, since T[0][0] is 0).
TEST_F(TextureTest, PageAlignmentContinuesPathAlignmentRestarts) {
  Place(3, -800, 800);
  const std::vector<uint8_t> params{120, 120};
  Object whole = TexturedRect(-400, -400, 400, 400, TextureFillAtoms(TS_NOISE, params, kYellow, kBlue, TEXTURE_ALIGN));
  AppendObject(whole);
  Paint();
  std::vector<COLORREF> one = Region(26, 26, 74, 74);
  Reset();
  Object left = TexturedRect(-400, -400, 0, 400, TextureFillAtoms(TS_NOISE, params, kYellow, kBlue, TEXTURE_ALIGN));
  Object right = TexturedRect(0, -400, 400, 400, TextureFillAtoms(TS_NOISE, params, kYellow, kBlue, TEXTURE_ALIGN));
  AppendObject(left);
  AppendObject(right);
  Paint();
  EXPECT_EQ(Region(26, 26, 74, 74), one);
  Reset();
  Object a = TexturedRect(-400, -400, 0, 400, TextureFillAtoms(TS_NOISE, params, kYellow, kBlue));
  Object b = TexturedRect(0, -400, 400, 400, TextureFillAtoms(TS_NOISE, params, kYellow, kBlue));
  AppendObject(a);
  AppendObject(b);
  Paint();
  EXPECT_EQ(At(25, 25), kBlue);
  EXPECT_EQ(At(50, 25), kBlue);
}

// ------------------------------------------------------------ formats

// Rough in black and white draws the same in every format that shows
// colours exactly: the ramp's ends and the dither of the corners are black
// and white themselves.
TEST_F(TextureTest, SpanFormatsAgreeOnExactColours) {
  Place(3, -800, 800);
  Object o = TexturedRect(-480, -480, 480, 480, TextureFillAtoms(TS_ROUGH, {90, 90, 128}, kWhite, kBlack));
  AppendObject(o);
  Paint();
  std::vector<COLORREF> rgb = Region(20, 20, 80, 80);
  struct {
    const char* name;
    int16_t colours;
    short mode;
    short format;
    int bits;
  } cases[] = {{"ramp", 256, kColorModePalette, kSpanRamp, 8}, {"sixteen", 16, kColorModeSixteen, kSpanSixteen, 4}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayColors = c.colours;
    const std::vector<uint16_t>& w = o.Words();
    const uint16_t* sub = w.data() + kInstHeaderWords;
    const uint16_t* fill = sub + kSubpathHeaderWords + kLineStyleWords;
    Clear();
    SetupViewTransformAt(PlacementOfView(0));
    Render.colorMode = c.mode;
    const POINT outline[5] = {{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}};
    RECT clip{0, 0, kW, kH};
    uint8_t layout = SixteenColourLayout;
    EXPECT_EQ(RenderTextureFill(dc, sub, fill, &clip, outline, 4, 0.0, 0, 0), 0);
    EXPECT_EQ(SixteenColourLayout, layout);
    EXPECT_EQ(TextureFill.format, c.format);
    EXPECT_EQ(Region(20, 20, 80, 80), rgb);
  }
  DisplayColors = 32767;
}

// The ramp of format 1 holds the colour map at its entries; a texel's index
// is the nearest entry below its value.
TEST_F(TextureTest, RampFormatOnADevice) {
  const COLORREF c1 = RGB(240, 200, 0), c2 = RGB(0, 40, 250);
  Object o = TexturedRect(0, 0, 960, 960, TextureFillAtoms(TS_NOISE, {100, 100}, c1, c2));
  const std::vector<uint16_t>& w = o.Words();
  const uint16_t* sub = w.data() + kInstHeaderWords;
  const uint16_t* fill = sub + kSubpathHeaderWords + kLineStyleWords;
  const POINT outline[5] = {{0, 0}, {60, 0}, {60, 60}, {0, 60}, {0, 0}};
  RECT clip{0, 0, kW, kH};
  SetMaxFillSteps(kColorModeDirect);
  const int entries = MaxFillSteps / 2;
  // Mode 1 at 1/16: the frame's corners are (0, 60) and (60, 0).
  EXPECT_EQ(RenderTextureFill(dc, sub, fill, &clip, outline, 4, 1.0 / 16, 1, 0), 0);
  EXPECT_EQ(TextureFill.format, kSpanRamp);
  const int su = (156 * 155) / 61;
  for (int y : {10, 30, 50})
    for (int x : {5, 25, 45}) {
      int t = ModelNoise(x * su, (y - 60) * su);
      int k = (entries - 1) * t / 255;
      EXPECT_EQ(At(x, y), ModelColour(c1, c2, k * 255 / (entries - 1))) << x << ", " << y;
    }
}

// Spans wider than the row are halved until they fit: 5000 pixels go out
// as four pieces of 1250, each one StretchDIBits record.
TEST(TextureSpans, WideSpansAreSplit) {
  ASSERT_EQ(AllocTextureBuffers(), 0);
  HDC mdc = CreateMetaFile(nullptr);
  TextureFill = TextureFillState{};
  TextureFill.dc = mdc;
  TextureFill.mode = 2;
  TextureFill.format = kSpanRgb;
  TextureFill.style = TS_NOISE;
  TextureFill.su = TextureFill.sv = 100;
  SetupTextureSpanFormat(0);
  DrawTextureSpan(3, 0, 4999);
  HMETAFILE mf = CloseMetaFile(mdc);
  std::vector<int> widths;
  auto collect = [](HDC, HANDLETABLE*, METARECORD* r, int, void* data) -> int {
    if (r->rdFunction == META_STRETCHDIB) static_cast<std::vector<int>*>(data)->push_back(int16_t(r->rdParm[4]));
    return 1;
  };
  EnumMetaFile(GdiTestScreenDC(), mf, collect, &widths);
  DeleteMetaFile(mf);
  EXPECT_EQ(widths, (std::vector<int>{1250, 1250, 1250, 1250}));
}

// ------------------------------------------------------------ scattered

TEST(ScatterShapes, CountForBoxDensityAndSize) {
  struct {
    int32_t w, h;
    uint8_t density, size;
    uint16_t count;
  } cases[] = {
      {64, 64, 128, 128, 0},             // area 1: 128 / 256 rounds to none
      {32000, 32000, 255, 128, 42832},   // area capped at 43000
      {32000, 32000, 255, 0, 53582},     // Size 0 adds 64 to the density
      {32000, 32000, 64, 0, 10750},      // ... only when the density exceeds 64
      {32000, -32000, 200, 255, 23011},  // Size 255 takes 63 off; signs do not count
      {6400, 6400, 10, 255, 390},        // 63 is not below 10: density stays
  };
  for (auto c : cases)
    EXPECT_EQ(ScatterShapeCount(c.w, c.h, c.density, c.size), c.count) << c.w << " " << c.density << " " << c.size;
}

// Through a metafile: one shape record per shape, the background first,
// and the same shapes at two scales (the count follows the drawing).
TEST_F(TextureTest, ScatteredShapesOnTheObjectHandlerTarget) {
  struct Count {
    int ellipses = 0, rectangles = 0, polygons = 0, pixels = 0;
  };
  auto run = [](short style, double scale, Count* out) {
    Object o = TexturedRect(0, 0, 6400, 3200, TextureFillAtoms(style, {100, 128, 30, 40}, kRed, kBlue));
    const std::vector<uint16_t>& w = o.Words();
    const uint16_t* sub = w.data() + kInstHeaderWords;
    HDC mdc = CreateMetaFile(nullptr);
    uint8_t layout = SixteenColourLayout;
    EXPECT_EQ(
        RenderTextureFill(mdc, sub, sub + kSubpathHeaderWords + kLineStyleWords, nullptr, nullptr, 0, scale, 3, -1), 0);
    EXPECT_EQ(SixteenColourLayout, layout);
    HMETAFILE mf = CloseMetaFile(mdc);
    auto collect = [](HDC, HANDLETABLE*, METARECORD* r, int, void* data) -> int {
      Count* c = static_cast<Count*>(data);
      c->ellipses += r->rdFunction == META_ELLIPSE;
      c->rectangles += r->rdFunction == META_RECTANGLE;
      c->polygons += r->rdFunction == META_POLYGON;
      c->pixels += r->rdFunction == META_SETPIXEL;
      return 1;
    };
    EnumMetaFile(GdiTestScreenDC(), mf, collect, out);
    DeleteMetaFile(mf);
  };
  const uint16_t want = ScatterShapeCount(6400, 3200, 100, 128);
  ASSERT_GT(want, 100);
  for (double scale : {1.0 / 16, 1.0 / 8}) {
    SCOPED_TRACE(scale);
    Count spatter, confetti, chips;
    run(TS_SPATTER, scale, &spatter);
    run(TS_CONFETTI, scale, &confetti);
    run(TS_CHIPS, scale, &chips);
    EXPECT_EQ(spatter.ellipses + spatter.pixels, want);
    EXPECT_EQ(spatter.rectangles, 1);  // the background
    EXPECT_EQ(confetti.rectangles + confetti.pixels, want + 1);
    EXPECT_EQ(chips.polygons + chips.pixels, want);
  }
}

// With both scatters 0 every shape is Color 1 on Color 2; the same box
// shows the same shapes on every fill.
TEST_F(TextureTest, ScatteredShapesOnScreen) {
  Place(3, -800, 800);
  Object o = TexturedRect(-480, -480, 480, 480, TextureFillAtoms(TS_SPATTER, {255, 60}, kRed, kBlue));
  AppendObject(o);
  Paint();
  std::vector<COLORREF> inside = Region(20, 20, 80, 80);
  int red = CountOf(inside, kRed), blue = CountOf(inside, kBlue);
  EXPECT_EQ(red + blue, int(inside.size()));
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);
  EXPECT_EQ(At(10, 10), kWhite);
  Clear();
  Paint();
  EXPECT_EQ(Region(20, 20, 80, 80), inside);
}

}  // namespace

namespace {

// Under a colour-reference bitmap (yellow wherever it is asked): Noise
// averages the bitmap's colour with its own, Gaseous shows the bitmap's
// colour, and the scattered shapes take it as their base.
TEST_F(TextureTest, ColourReferenceBitmap) {
  RenderServices.lockReferenceBitmap = [](const uint16_t*) -> int16_t { return 1; };
  RenderServices.bitmapColorAt = [](short, short) -> int32_t { return int32_t(kYellow); };
  Place(3, -800, 800);
  const COLORREF c1 = RGB(250, 240, 10), c2 = RGB(10, 20, 160);
  struct {
    short style;
    std::vector<uint8_t> params;
  } cases[] = {{TS_NOISE, {100, 60}}, {TS_GASEOUS, {100, 60, 30, 30}}, {TS_SPATTER, {255, 100}}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.style);
    Reset();
    Object reference;
    reference.Subpath(-480, 480, -480, 480, SF_BITMAP | SF_COLOR_REFERENCE)
        .Add(LineStyle(FK_NONE))
        .Add(SolidFill(kBlack, FK_NONE))
        .Add(BitmapAtom());
    Object o = TexturedRect(-480, -480, 480, 480, TextureFillAtoms(c.style, c.params, c1, c2));
    reference.Words();
    AppendObject(reference);
    AppendObject(o);
    Paint();
    if (c.style == TS_NOISE) {
      int t = ModelNoise(7 * ((156 * 155) / 61), 3 * ((196 * 195) / 61));
      COLORREF m = ModelColour(c1, c2, t);
      EXPECT_EQ(At(27, 23), RGB((255 + GetRValue(m)) / 2, (255 + GetGValue(m)) / 2, GetBValue(m) / 2));
    } else {
      std::vector<COLORREF> inside = Region(22, 22, 78, 78);
      int yellow = CountOf(inside, kYellow);
      if (c.style == TS_GASEOUS)
        EXPECT_EQ(yellow, int(inside.size()));
      else
        EXPECT_GT(yellow, 0);
    }
  }
}

}  // namespace
