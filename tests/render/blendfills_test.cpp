// Linear and radial gradient fills: band plans and colours, pixels at the
// band centres for every shape and target, the screen's reductions, a user
// stop, the XOR double drawing of plain metafiles and the PostScript lines.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/busy.h"
#include "base/preferences.h"
#include "model/atoms.h"
#include "render/blendfills.h"
#include "render/fills.h"
#include "render/hooks.h"
#include "render/outputpalette.h"
#include "render/psoperators.h"
#include "render/renderstate.h"
#include "render/viewmapping.h"
#include "render_fixture.h"

namespace {

constexpr COLORREF kRedC = RGB(255, 0, 0);
constexpr COLORREF kBlueC = RGB(0, 0, 255);
constexpr COLORREF kBackground = RGB(0, 128, 255);
constexpr double kTenth = 0.1;

COLORREF Grey(int v) { return RGB(v, v, v); }

uint32_t Display(COLORREF c) {
  return PackDisplayColor(DisplayColor{GetBValue(c), 0, GetRValue(c), GetGValue(c)});
}

// A subpath container with its box, a blended fill's parameter atom and the
// two colour atoms behind it.
struct BlendFill {
  std::vector<uint16_t> w;
  int paramsAt = kSubpathHeaderWords;

  BlendFill(uint8_t kind, Coord xmin, Coord xmax, Coord ymin, Coord ymax, COLORREF from, COLORREF to) {
    int words = kind == FK_GRADIENT ? kGradientWords : kRadialWords;
    w.assign(kSubpathHeaderWords + words + 2 * kSolidFillWords, 0);
    MakeSubpathAtom(w.data(), nullptr, 0, xmin, xmax, ymin, ymax);
    SetAtomLength(w.data(), uint16_t(w.size()));
    SetAtomHeader(params(), kind, AT_FILL, uint16_t(words));
    params()[kGradColorCount] = 2;
    uint16_t* c = params() + words;
    for (COLORREF colour : {from, to}) {
      SetAtomHeader(c, FK_COLOR, AT_FILL, kSolidFillWords);
      SetAtomByte(c, kColorDisplayByte, GetBValue(colour));
      SetAtomByte(c, kColorDisplayByte + 2, GetRValue(colour));
      SetAtomByte(c, kColorDisplayByte + 3, GetGValue(colour));
      c += kSolidFillWords;
    }
  }
  uint16_t* params() { return w.data() + paramsAt; }
  BlendFill& Steps(uint16_t n, uint16_t s, uint16_t e) {
    params()[kGradSteps] = n;
    params()[kGradStartBlend] = s;
    params()[kGradEndBlend] = e;
    return *this;
  }
  BlendFill& Angle(int16_t tenths) {
    params()[kGradAngle] = uint16_t(tenths);
    return *this;
  }
  BlendFill& Shape(uint8_t shape, int16_t offsetX = 0, int16_t offsetY = 0) {
    SetAtomByte(params(), kRadShapeByte, shape);
    params()[kRadCentreX] = uint16_t(offsetX);
    params()[kRadCentreY] = uint16_t(offsetY);
    return *this;
  }
  BlendFill& ByHue(bool linear) {
    params()[linear ? kGradFlags : kRadFlags] = FILL_BLEND_HUE;
    return *this;
  }
};

uint16_t Draw(HDC dc, BlendFill& f, short mode, double scale = kTenth, const POINT* outline = nullptr,
              short last = 0) {
  if (AtomFlagByte(f.params()) == FK_GRADIENT)
    return RenderGradientFill(dc, f.w.data(), f.params(), outline, last, scale, mode, 0, -1);
  return RenderRadialFill(dc, f.w.data(), f.params(), outline, last, scale, mode, 0, -1);
}

class BlendFillTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    savedMode_ = Render.colorMode;
    Render.colorMode = kColorModeDirect;
    SetMaxFillSteps(Render.colorMode);
    SetupViewTransformAt(PlacementOfView(0));
  }
  void TearDown() override {
    Render.colorMode = savedMode_;
    SetMaxFillSteps(Render.colorMode);
    DeviceReferenceLocked = 0;
    FramePreferences.blendDivisor = 1;
    RenderTest::TearDown();
  }
  // Distinct colours along device row y from x0 to x1 (excluded).
  size_t ColoursInRow(int y, int x0, int x1) const {
    std::set<COLORREF> seen;
    for (int x = x0; x < x1; ++x) seen.insert(At(x, y));
    return seen.size();
  }
  short savedMode_ = 0;
};

// ------------------------------------------------------------------ plans

TEST(BlendPlan, BandCountsForATableOfBlends) {
  struct Case {
    short colorMode;
    COLORREF from, to;
    uint16_t steps, s, e;
    bool byHue;
    BandPlan expected;
  } cases[] = {
      // Smooth blends: one band per colour step the channels cross.
      {kColorModeFullGreys, RGB(200, 0, 0), RGB(10, 0, 0), 0, 0, 0, false, {191, 1, 191}},
      {kColorModeDirect, RGB(0, 0, 0), RGB(255, 255, 255), 0, 0, 0, false, {64, 1, 64}},
      {kColorModeSixteenGreys, RGB(0, 0, 0), RGB(255, 255, 255), 0, 0, 0, false, {16, 1, 16}},
      {kColorModeCube, RGB(0, 0, 0), RGB(255, 255, 255), 0, 0, 0, false, {21, 1, 21}},
      {kColorModeDirect, RGB(90, 30, 200), RGB(90, 30, 200), 0, 0, 0, false, {1, 1, 1}},
      {kColorModeDirect, RGB(0, 100, 0), RGB(0, 110, 0), 0, 0, 0, false, {3, 1, 3}},
      // By hue every step is used.
      {kColorModeCubeFine, kRedC, kBlueC, 0, 0, 0, true, {81, 1, 81}},
      // Steps of the user's own, and counts from a damaged file.
      {kColorModeDirect, kRedC, kBlueC, 5, 2, 4, false, {5, 2, 4}},
      {kColorModeDirect, kRedC, kBlueC, 65535, 40000, 3, false, {32767, 32767, 3}},
  };
  for (const Case& c : cases) {
    SetMaxFillSteps(c.colorMode);
    BandPlan p = PlanBands(c.steps, c.s, c.e, c.byHue, Display(c.from), Display(c.to));
    EXPECT_EQ(p.n, c.expected.n) << c.colorMode << " " << c.steps;
    EXPECT_EQ(p.s, c.expected.s);
    EXPECT_EQ(p.e, c.expected.e);
  }
  SetMaxFillSteps(kColorModeDirect);
}

TEST(BlendPlan, BandColoursInRgbAndByHue) {
  BlendEnds rgb = MakeBlendEnds(false, Display(Grey(0)), Display(Grey(255)));
  EXPECT_EQ(BlendColourAt(rgb, 0, 3).rgb, Grey(0));
  EXPECT_EQ(BlendColourAt(rgb, 1, 3).rgb, Grey(85));
  EXPECT_EQ(BlendColourAt(rgb, 2, 3).rgb, Grey(170));
  EXPECT_EQ(BlendColourAt(rgb, 3, 3).rgb, Grey(255));
  // No span: the first band keeps the start colour, the last the end colour.
  EXPECT_EQ(BlendColourAt(rgb, 0, 0).rgb, Grey(0));
  EXPECT_EQ(BlendColourAt(rgb, 1, 0).rgb, Grey(255));
  // The black of a display form comes off every channel.
  BlendEnds dark = MakeBlendEnds(false, PackDisplayColor(DisplayColor{200, 100, 50, 150}), Display(Grey(0)));
  EXPECT_EQ(BlendColourAt(dark, 0, 2).rgb, RGB(0, 50, 100));
  // PostScript inks of the ends: red is full magenta and yellow.
  BlendEnds red = MakeBlendEnds(false, Display(kRedC), Display(Grey(255)));
  ColorValue ink = BlendColourAt(red, 0, 1).ink;
  EXPECT_EQ(ink.magenta, 200);
  EXPECT_EQ(ink.yellow, 200);
  EXPECT_EQ(ink.cyan, 0);
  EXPECT_EQ(ink.black, 0);

  // From red to blue by hue the blend passes yellow, green and cyan, never
  // magenta.
  BlendEnds hue = MakeBlendEnds(true, Display(kRedC), Display(kBlueC));
  EXPECT_EQ(BlendColourAt(hue, 1, 4).rgb, RGB(255, 255, 0));
  EXPECT_EQ(BlendColourAt(hue, 2, 4).rgb, RGB(0, 255, 0));
  EXPECT_EQ(BlendColourAt(hue, 3, 4).rgb, RGB(0, 255, 255));
  for (int i = 0; i <= 16; ++i) {
    COLORREF c = BlendColourAt(hue, i, 16).rgb;
    EXPECT_FALSE(GetRValue(c) > 128 && GetBValue(c) > 128 && GetGValue(c) < 64) << i;
  }
}

// ------------------------------------------------------------ linear bands

// Four bands from black to white over a box 2000 units long, at a tenth of
// a pixel per unit: the band centres lie 50 pixels apart.
TEST_F(BlendFillTest, LinearBandsAtTheirCentres) {
  struct Case {
    int16_t angle;
    short mode;
    bool vertical;
  } cases[] = {{0, FRM_DEVICE, false},   {0, FRM_BITMAP_GRADIENT, false},
               {900, FRM_DEVICE, true},  {900, FRM_BITMAP_GRADIENT, true}};
  for (const Case& c : cases) {
    Clear();
    BlendFill f = c.vertical ? BlendFill(FK_GRADIENT, 0, 1000, 0, 2000, Grey(0), Grey(255))
                             : BlendFill(FK_GRADIENT, 0, 2000, 0, 1000, Grey(0), Grey(255));
    f.Steps(4, 1, 4).Angle(c.angle);
    EXPECT_EQ(Draw(dc, f, c.mode), 0);
    const int greys[4] = {0, 85, 170, 255};
    for (int band = 0; band < 4; ++band) {
      int along = 25 + 50 * band;
      COLORREF got = c.vertical ? At(50, along) : At(along, 50);
      EXPECT_EQ(got, Grey(greys[band])) << c.angle << " mode " << c.mode << " band " << band;
    }
  }
}

TEST_F(BlendFillTest, StartBlendCoversItsBandWidthsAndNoInteriorBands) {
  // E <= S + 1: the start colour for S band widths, the end colour beyond.
  BlendFill f(FK_GRADIENT, 0, 2000, 0, 1000, kRedC, kBlueC);
  f.Steps(4, 2, 3);
  Draw(dc, f, FRM_DEVICE);
  EXPECT_EQ(At(25, 50), kRedC);
  EXPECT_EQ(At(75, 50), kRedC);
  EXPECT_EQ(At(125, 50), kBlueC);
  EXPECT_EQ(At(175, 50), kBlueC);
}

// The screen: "Blend on screen" divides the band count, and bands narrower
// than a pixel are merged in pairs; printing keeps every band.
TEST_F(BlendFillTest, ScreenReducesTheBands) {
  struct Case {
    short divisor;
    Coord width;
    short mode;
    size_t most;
    size_t least;
  } cases[] = {
      {1, 2560, FRM_SCREEN, 64, 60},   // 2.5 pixels a band: all of them
      {10, 2560, FRM_SCREEN, 6, 6},    // 10 %: at most 6 bands
      {1, 640, FRM_SCREEN, 16, 14},    // 0.6 pixels a band: merged twice
      {10, 2560, FRM_DEVICE, 64, 60},  // printed: every band
  };
  for (const Case& c : cases) {
    Clear();
    FramePreferences.blendDivisor = c.divisor;
    // On the screen the box lies at pixels 25 to 25 + width / 16.
    Coord x0 = -14000, y0 = -11000;
    BlendFill f(FK_GRADIENT, x0, Coord(x0 + c.width), y0, Coord(y0 + 600), Grey(0), Grey(255));
    double scale = 1.0 / 16;
    if (c.mode == FRM_SCREEN) {
      Draw(dc, f, c.mode);
      size_t n = ColoursInRow(40, 26, 25 + c.width / 16 - 1);
      EXPECT_LE(n, c.most) << c.divisor << " " << c.width;
      EXPECT_GE(n, c.least) << c.divisor << " " << c.width;
    } else {
      BlendFill g(FK_GRADIENT, 0, c.width, 0, 600, Grey(0), Grey(255));
      Draw(dc, g, c.mode, scale);
      size_t n = ColoursInRow(20, 1, c.width / 16 - 1);
      EXPECT_LE(n, c.most);
      EXPECT_GE(n, c.least);
    }
  }
}

// A stop asked for during a screen fill: the band being drawn is still
// painted, then the end colour from there to the far end.
TEST_F(BlendFillTest, UserStopPaintsTheCurrentBandAndTheEndColour) {
  BlendFill f(FK_GRADIENT, -14400, -11200, -13000, -10000, Grey(0), Grey(255));
  f.Steps(4, 1, 4);
  BeginWaitCursor();
  SetUserAbort();
  uint16_t stopped = Draw(dc, f, FRM_SCREEN);
  EndWaitCursor();
  ClearUserAbort();
  EXPECT_EQ(stopped, 1);
  // Bands of 50 pixels from pixel 0.
  EXPECT_EQ(At(25, 60), Grey(0));
  EXPECT_EQ(At(75, 60), Grey(85));
  EXPECT_EQ(At(125, 60), Grey(255));
  EXPECT_EQ(At(175, 60), Grey(255));

  // The radial fill polls in every mode.
  Clear();
  BlendFill r(FK_RADIAL, 0, 2000, 0, 2000, Grey(0), Grey(255));
  r.Steps(4, 1, 4).Shape(RS_SQUARE);
  BeginWaitCursor();
  SetUserAbort();
  stopped = Draw(dc, r, FRM_DEVICE);
  EndWaitCursor();
  ClearUserAbort();
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(At(100 + 90, 100), Grey(0));
  EXPECT_EQ(At(100 + 65, 100), Grey(85));
  EXPECT_EQ(At(100 + 40, 100), Grey(255));  // the centre colour at the radius reached
}

// ------------------------------------------------------------ radial bands

// Four bands from black at the edge to white at the centre over a box of
// 2000 units square, drawn at 200 pixels square.
TEST_F(BlendFillTest, RadialShapesAtTheirBandCentres) {
  struct Probe {
    int dx, dy, grey;
  };
  struct Case {
    uint8_t shape;
    int16_t offsetX, offsetY;
    std::vector<Probe> probes;  // pixel offsets from the box centre
  } cases[] = {
      // Circle radii 1418, 1064, 709 and 355 units.
      {RS_CIRCLE, 0, 0, {{0, 0, 255}, {50, 0, 170}, {90, 0, 85}, {-98, -98, 0}, {30, 0, 255}}},
      // Square half-sides 1004, 753, 502 and 251.
      {RS_SQUARE, 0, 0, {{10, 0, 255}, {40, 0, 170}, {0, 65, 85}, {-90, 0, 0}, {70, 70, 85}}},
      // The box itself scaled by 1, 0.75, 0.5 and 0.25 about the centre.
      {RS_CONTOUR, 0, 0, {{10, 0, 255}, {0, 40, 170}, {-60, 0, 85}, {90, 90, 0}}},
      // A four-point star reaches four times as far along the axes as
      // between them.
      {RS_STAR4, 0, 0, {{30, 0, 255}, {30, 30, 170}, {15, 15, 255}, {0, -60, 255}}},
      {RS_STAR12, 0, 0, {{0, 0, 255}, {30, 0, 255}}},
      // Offsets of 50 % put the centre on the top right corner (device
      // bottom right here: device y grows with page y at this scale).
      {RS_CIRCLE, 50, 50, {{98, 98, 255}, {-98, -98, 0}}},
  };
  for (const Case& c : cases) {
    Clear();
    BlendFill f(FK_RADIAL, 0, 2000, 0, 2000, Grey(0), Grey(255));
    f.Steps(4, 1, 4).Shape(c.shape, c.offsetX, c.offsetY);
    const POINT outline[5] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}};
    EXPECT_EQ(Draw(dc, f, FRM_DEVICE, kTenth, outline, 4), 0);
    for (const Probe& p : c.probes)
      EXPECT_EQ(At(100 + p.dx, 100 + p.dy), Grey(p.grey))
          << "shape " << int(c.shape) << " at " << p.dx << "," << p.dy;
  }
}

TEST_F(BlendFillTest, StarOutlines) {
  double p[kStarMaxPoints][2];
  ASSERT_EQ(StarBandPoints(RS_STAR4, 0, 0, 10, p), 8);
  EXPECT_DOUBLE_EQ(p[0][0], 40.0);
  EXPECT_NEAR(p[1][0], 7.0711, 1e-9);
  EXPECT_NEAR(p[2][1], 40.0, 1e-9);
  ASSERT_EQ(StarBandPoints(RS_STAR5, 0, 0, 10, p), 11);
  // From the tip at 18 degrees, one tip straight up, back to the first.
  EXPECT_NEAR(p[0][0], 0.95106 * 26.18, 1e-9);
  EXPECT_NEAR(p[2][1], 26.18, 1e-9);
  EXPECT_NEAR(p[7][1], -10.0, 1e-9);
  EXPECT_DOUBLE_EQ(p[10][0], p[0][0]);
  ASSERT_EQ(StarBandPoints(RS_FAT_STAR12, 0, 0, 10, p), 24);
  EXPECT_NEAR(p[1][0], 9.6593, 1e-9);
  EXPECT_NEAR(p[6][1], 13.3333, 1e-9);
  EXPECT_EQ(StarBandPoints(9, 0, 0, 10, p), 0);
}

// ----------------------------------------------------------- XOR metafile

int CountRecords(HMETAFILE mf, WORD function) {
  struct Counter {
    WORD function;
    int n;
  } counter{function, 0};
  EnumMetaFile(
      HDC(), mf,
      [](HDC, HANDLETABLE*, METARECORD* r, int, void* data) {
        auto* c = static_cast<Counter*>(data);
        c->n += r->rdFunction == c->function;
        return 1;
      },
      &counter);
  return counter.n;
}

// The plain metafile target masks the fill without a clip region: the fill
// with XOR, the outline in black, the fill with XOR again. Played back over
// any background, the fill shows inside the outline and nothing changes
// outside it.
TEST_F(BlendFillTest, XorDoubleDrawingInAMetafile) {
  for (uint8_t kind : {uint8_t(FK_RADIAL), uint8_t(FK_GRADIENT)}) {
    BlendFill f(kind, 0, 2000, 0, 2000, kRedC, Grey(255));
    f.Steps(5, 1, 5);
    if (kind == FK_RADIAL) f.Shape(RS_CIRCLE);
    // The outline: a diamond inside the box, in device pixels.
    const POINT diamond[5] = {{100, 0}, {200, 100}, {100, 200}, {0, 100}, {100, 0}};
    auto inside = [](int x, int y) { return std::abs(x - 100) + std::abs(y - 100) < 97; };
    auto outside = [](int x, int y) { return std::abs(x - 100) + std::abs(y - 100) > 103; };

    HDC meta = CreateMetaFile(nullptr);
    ASSERT_TRUE(meta);
    SaveDC(meta);
    IntersectClipRect(meta, 0, 0, 200, 200);
    SetROP2(meta, R2_XORPEN);
    SelectObject(meta, GetStockObject(NULL_PEN));
    Draw(meta, f, FRM_XOR_METAFILE);
    SelectObject(meta, GetStockObject(BLACK_BRUSH));
    SetROP2(meta, R2_COPYPEN);
    Polygon(meta, diamond, 5);
    SetROP2(meta, R2_XORPEN);
    Draw(meta, f, FRM_XOR_METAFILE);
    SetROP2(meta, R2_COPYPEN);
    RestoreDC(meta, -1);
    HMETAFILE mf = CloseMetaFile(meta);
    ASSERT_TRUE(mf);
    if (kind == FK_RADIAL) {
      // 3 interior bands: 1 + 2 x 3 + 2 ellipses in each of the two passes.
      EXPECT_EQ(CountRecords(mf, META_ELLIPSE), 2 * (1 + 2 * 3 + 2));
    }

    // The fill as plain painting, for comparison.
    Clear();
    SelectObject(dc, GetStockObject(NULL_PEN));
    Draw(dc, f, FRM_DEVICE);
    std::vector<COLORREF> plain = Pixels();
    Clear(kBackground);
    PlayMetaFile(dc, mf);
    DeleteMetaFile(mf);
    Keep(kind == FK_RADIAL ? "radial_xor.bmp" : "gradient_xor.bmp");
    int checked = 0;
    for (int y = 0; y < 200; y += 3)
      for (int x = 0; x < 200; x += 3) {
        if (inside(x, y)) {
          EXPECT_EQ(At(x, y), plain[size_t(y) * kW + x]) << int(kind) << " at " << x << "," << y;
          ++checked;
        } else if (outside(x, y)) {
          EXPECT_EQ(At(x, y), kBackground) << int(kind) << " at " << x << "," << y;
        }
      }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(At(300, 250), kBackground);
  }
}

// ------------------------------------------------------------- PostScript

std::vector<std::string>* recorded;

TEST_F(BlendFillTest, PostScriptLinesOfASmallGradient) {
  std::vector<std::string> lines;
  recorded = &lines;
  PSLineWriterFn saved = PSLineWriter;
  PSLineWriter = [](HDC, const char* line, int length) { recorded->emplace_back(line, size_t(length)); };
  PSBeginPage(HDC(), 0, 0, 1, 1);
  // A 100-unit square, two bands from white to red along x.
  BlendFill f(FK_GRADIENT, 0, 100, 0, 100, Grey(255), kRedC);
  f.Steps(2, 1, 2);
  EXPECT_EQ(Draw(HDC(), f, FRM_POSTSCRIPT, 1.0), 0);
  const std::vector<std::string> expected = {
      "@N",
      "0.000 0.000 0.000 0.000 @CMYK",
      "-2.000 2.000 @MT", "-2.000 -102.000 @LT", "50.000 -102.000 @LT", "50.000 2.000 @LT", "@FL",
      "0.000 1.000 1.000 0.000 @CMYK",
      "50.000 2.000 @MT", "50.000 -102.000 @LT", "102.000 -102.000 @LT", "102.000 2.000 @LT", "@FL",
  };
  EXPECT_EQ(lines, expected);

  // A circle band of radius 10 about (5, 5) and its centre band; the same
  // colour twice is sent once.
  lines.clear();
  PSBeginPage(HDC(), 0, 0, 1, 1);
  BlendFill r(FK_RADIAL, 0, 10, 0, 10, kRedC, kRedC);
  r.Steps(2, 1, 2).Shape(RS_CIRCLE);
  EXPECT_EQ(Draw(HDC(), r, FRM_POSTSCRIPT, 1.0), 0);
  // R = hypot(5, 5) + 4 = 11.07, w = 5.54: radii 11 and 6 (d = 6 and 3).
  const std::vector<std::string> circle = {
      "@N",
      "0.000 1.000 1.000 0.000 @CMYK",
      "5.000 -16.000 @MT",
      "11.000 -16.000 16.000 -11.000 16.000 -5.000 @CT",
      "16.000 1.000 11.000 6.000 5.000 6.000 @CT",
      "-1.000 6.000 -6.000 1.000 -6.000 -5.000 @CT",
      "-6.000 -11.000 -1.000 -16.000 5.000 -16.000 @CT",
      "@FL",
      "5.000 -11.000 @MT",
      "8.000 -11.000 11.000 -8.000 11.000 -5.000 @CT",
      "11.000 -2.000 8.000 1.000 5.000 1.000 @CT",
      "2.000 1.000 -1.000 -2.000 -1.000 -5.000 @CT",
      "-1.000 -8.000 2.000 -11.000 5.000 -11.000 @CT",
      "@FL",
  };
  EXPECT_EQ(lines, circle);
  PSLineWriter = saved;
}

// ------------------------------------------------------------------ state

// The output mode, the brush cache and the reference bitmap around a fill.
TEST_F(BlendFillTest, StateAroundAFill) {
  static short modeSeen;
  Render.colorMode = kColorModeCube;
  DeviceReferenceLocked = 1;
  RenderServices.bitmapColorAt = [](short, short) -> int32_t {
    modeSeen = Render.colorMode;
    return int32_t(RGB(255, 255, 255));
  };
  unsigned objects = GdiTestLiveObjects();
  BlendFill f(FK_GRADIENT, 0, 2000, 0, 1000, Grey(0), Grey(0));
  Render.colorMode = kColorModeDirect;
  Draw(dc, f, FRM_DEVICE);
  // Half the reference colour mixed into both ends.
  EXPECT_EQ(At(100, 50), Grey(127));
  EXPECT_EQ(GdiTestLiveObjects(), objects);

  Render.colorMode = kColorModeCube;
  Draw(dc, f, FRM_DEVICE);
  EXPECT_EQ(modeSeen, kColorModeCubeFine);
  EXPECT_EQ(Render.colorMode, kColorModeCube);
  EXPECT_EQ(MaxFillSteps, 21);
  EXPECT_EQ(GdiTestLiveObjects(), objects);

  // No parameter atom, or colours missing: nothing drawn.
  Render.colorMode = kColorModeDirect;
  DeviceReferenceLocked = 0;
  Clear();
  EXPECT_EQ(RenderGradientFill(dc, f.w.data(), nullptr, nullptr, 0, kTenth, FRM_DEVICE, 0, -1), 0);
  SetAtomLength(f.w.data(), uint16_t(f.w.size() - kSolidFillWords));
  EXPECT_EQ(Draw(dc, f, FRM_DEVICE), 0);
  EXPECT_EQ(Count(kWhite), kW * kH);
  EXPECT_EQ(GdiTestLiveObjects(), objects);

  // Band words from a damaged file draw something bounded, for every shape.
  for (uint8_t shape = RS_CIRCLE; shape <= RS_FAT_STAR12 + 1; ++shape) {
    BlendFill r(FK_RADIAL, -32000, 32000, -32000, 32000, kRedC, kBlueC);
    r.Steps(7, 30000, 2).Shape(shape, 100, -100);
    const POINT outline[4] = {{0, 0}, {200, 0}, {100, 200}, {0, 0}};
    EXPECT_EQ(Draw(dc, r, FRM_DEVICE, kTenth, outline, 3), 0);
    EXPECT_EQ(Draw(dc, r, FRM_SCREEN, kTenth, outline, 3), 0);
  }
  BlendFill g(FK_GRADIENT, -32000, 32000, -32000, 32000, kRedC, kBlueC);
  g.Steps(65535, 0, 3).Angle(-3599);
  EXPECT_EQ(Draw(dc, g, FRM_DEVICE), 0);
  EXPECT_EQ(Draw(dc, g, FRM_SCREEN), 0);
  EXPECT_EQ(GdiTestLiveObjects(), objects);
}

}  // namespace
