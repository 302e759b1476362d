#include "render/texstroke.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/atoms.h"
#include "ps_capture.h"
#include "render/linewalk.h"
#include "render/random.h"
#include "render/renderstate.h"
#include "render/viewmapping.h"
#include "view_fixture.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kSide = 400;

// A subpath with its box and an open polyline.
struct TestPath {
  std::vector<uint16_t> w{0x0700, 0, 0, 0, 0, 0, 0};
  explicit TestPath(std::vector<std::pair<int, int>> points) {
    int xmin = 32767, xmax = -32767, ymin = 32767, ymax = -32767;
    for (size_t i = 0; i < points.size(); ++i) {
      auto [x, y] = points[i];
      w.insert(w.end(), {uint16_t((i ? 5 : 3) << 8), 4, uint16_t(x), uint16_t(y)});
      xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    }
    w[1] = uint16_t(w.size());
    w[3] = uint16_t(xmin), w[4] = uint16_t(xmax), w[5] = uint16_t(ymin), w[6] = uint16_t(ymax);
  }
  const uint16_t* data() const { return w.data(); }
  const uint16_t* first() const { return w.data() + 7; }
};

// A LineEffectAtom in red with the code and the first four parameters.
struct Effect {
  uint16_t w[kLineEffectWords]{};
  Effect(uint16_t code, int width, uint8_t p1, uint8_t p2 = 0, uint8_t p3 = 0, uint8_t p4 = 0) {
    SetAtomHeader(w, FK_TEXTURE, AT_LINE_STYLE, kLineEffectWords);
    SetAtomByte(w, kLineColorDisplayByte + 2, 255);  // red
    SetAtomWord(w, kLineWidth, uint16_t(width));
    SetAtomWord(w, kLineEffectCode, code);
    const uint8_t p[4] = {p1, p2, p3, p4};
    for (int i = 0; i < 4; ++i) SetAtomByte(w, kLineEffectParamsByte + i, p[i]);
  }
};
constexpr uint32_t kRedDisplay = 0x00FF0000;  // blue, black, red, green from the low byte

// A white memory bitmap, its pixels read back as a set of inked points.
class Canvas {
 public:
  Canvas() {
    HDC screen = GdiTestScreenDC();
    dc = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, kSide, kSide);
    old_ = SelectObject(dc, bitmap_);
    Clear();
  }
  ~Canvas() {
    SelectObject(dc, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc);
  }
  void Clear() { PatBlt(dc, 0, 0, kSide, kSide, WHITENESS); }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
  std::set<std::pair<int, int>> Ink() const {
    std::set<std::pair<int, int>> ink;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (At(x, y) != kWhite) ink.insert({x, y});
    return ink;
  }
  HDC dc;

 private:
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

const std::vector<uint16_t> kDabEffects = {kEffectSpray,
                                           kEffectConfetti,
                                           kEffectChips,
                                           kEffectSpatter,
                                           kEffectVerticalScratch,
                                           kEffectHorizontalScratch,
                                           kEffectRightDiagonalScratch,
                                           kEffectLeftDiagonalScratch,
                                           kEffectScratches};
std::vector<uint16_t> AllEffects() {
  std::vector<uint16_t> all{kEffectNeon, kEffectOilPaint};
  all.insert(all.end(), kDabEffects.begin(), kDabEffects.end());
  return all;
}

class TexturedStroke : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ResetRenderHooks();
    points.assign(kDeviceStrokePoints, POINT{0, 0});
    EffectDeviceTarget = kAnyEffectTarget;
    FramePreferences.blendDivisor = 1;
    CurrentViewMapping.maxLevel = 3;
  }
  void TearDown() override {
    FramePreferences.blendDivisor = 1;
    EffectDeviceTarget = kAnyEffectTarget;
    ResetRenderHooks();
    ViewTest::TearDown();
  }
  void Device(const TestPath& p, const Effect& e, int width, double scale = 1.0) {
    StrokeRequest rq{canvas.dc, p.data(), points.data(), p.first(), kRed, int16_t(width), e.w, 0, 0, scale, 0};
    DrawPathWithEffect(&rq);
  }
  // The screen in view 0 at 1600 %, one drawing unit to one pixel, with
  // the page point (0, 400) at device (0, 0).
  short Screen(const TestPath& p, const Effect& e, int width) {
    OpenView(0, kViewWindow, kViewPreview, 10, 0, kSide, kSide, kSide);
    SetupViewTransformAt(PlacementOfView(0));
    ResetRenderState(canvas.dc);
    Render.viewSlot = 0;
    Render.previewFlag = 1;
    Render.deviceClip = RECT{0, 0, kSide, kSide};
    short stop = DrawPathWithEffectScreen(canvas.dc, p.data(), points.data(), p.first(), kRed, int16_t(width), e.w,
                                          0, 0, 0);
    ReleaseRenderObjects();
    return stop;
  }
  void PostScript(const TestPath& p, const Effect& e, int width) {
    DrawPathWithEffectPostScript(canvas.dc, p.data(), points.data(), p.first(), kRedDisplay, int16_t(width), e.w,
                                 1.0, 0, 0, 0);
  }
  Canvas canvas;
  std::vector<POINT> points;
};

TEST(RandomGenerator, SequenceAndOffsets) {
  SeedRandom(1);
  EXPECT_EQ(NextRandom(), 41);
  EXPECT_EQ(NextRandom(), 18467);
  EXPECT_EQ(NextRandom(), 6334);
  EXPECT_EQ(NextRandom(), 26500);
  SeedRandom(1);
  EXPECT_EQ(NextRandom(), 41);
  for (int16_t r : {0, 1, 5, 100, 3000}) {
    int low = 0, high = 0;
    for (int i = 0; i < 2000; ++i) {
      int g = GaussianOffset(r), u = UniformOffset(r);
      EXPECT_LE(std::abs(g), r);
      EXPECT_GE(u, -r);
      EXPECT_TRUE(u < r || r == 0);
      low = std::min(low, u), high = std::max(high, u);
    }
    if (r >= 100) {
      EXPECT_GT(high - low, r);  // the uniform offset spreads over the range
    }
  }
}

struct Stamp {
  int x, y, ux, uy;
};
std::vector<Stamp>& Stamps() {
  static std::vector<Stamp> stamps;
  return stamps;
}
void RecordStamp(int x, int y, int ux, int uy) { Stamps().push_back({x, y, ux, uy}); }
std::vector<std::pair<int, int>>& Plots() {
  static std::vector<std::pair<int, int>> plots;
  return plots;
}
void RecordPlot(int x, int, int value, int, int, int) { Plots().push_back({x, value}); }

TEST(LineWalk, PixelsDirectionsAndValues) {
  Stamps().clear();
  WalkLine(POINT{0, 0}, POINT{3, 1}, RecordStamp);
  std::vector<std::pair<int, int>> at;
  for (const Stamp& s : Stamps()) {
    at.push_back({s.x, s.y});
    EXPECT_EQ(s.ux, 32670);
    EXPECT_EQ(s.uy, 10890);
  }
  EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}}));
  // A steep line going up-left is 4-connected too, and a point is stamped once.
  Stamps().clear();
  WalkLine(POINT{10, 10}, POINT{8, 4}, RecordStamp);
  ASSERT_EQ(Stamps().size(), 9u);
  for (size_t i = 1; i < Stamps().size(); ++i)
    EXPECT_EQ(std::abs(Stamps()[i].x - Stamps()[i - 1].x) + std::abs(Stamps()[i].y - Stamps()[i - 1].y), 1);
  Stamps().clear();
  WalkLine(POINT{5, 5}, POINT{5, 5}, RecordStamp);
  ASSERT_EQ(Stamps().size(), 1u);
  EXPECT_EQ(Stamps()[0].ux, 0);

  Plots().clear();
  WalkLineWithValue(POINT{0, 0}, 10, POINT{8, 0}, 2, RecordPlot);
  ASSERT_EQ(Plots().size(), 9u);
  EXPECT_EQ(Plots().front().second, 10);
  EXPECT_EQ(Plots().back().second, 2);
  Plots().clear();
  WalkLineWithValue(POINT{0, 0}, 1, POINT{16, 0}, 5, RecordPlot);
  EXPECT_EQ(Plots()[4].second, 2);  // a quarter step per pixel
  EXPECT_EQ(Plots().back().second, 5);
}

// The dab parameters the device effect derives from the line width, size
// and density.
TEST_F(TexturedStroke, DabParametersOnTheDevice) {
  struct Case {
    uint16_t code;
    int width;
    uint8_t density, size;
    int radius, dabSize, dabCount, interval;
    uint16_t stamp;
  } cases[] = {
      {kEffectConfetti, 40, 255, 128, 28, 20, 15, 0, kEffectConfetti},
      {kEffectConfetti, 40, 14, 128, 28, 20, 0, 16, kEffectConfetti},
      {kEffectConfetti, 40, 15, 128, 28, 20, 0, 15, kEffectConfetti},
      {kEffectChips, 8, 255, 128, 5, 4, 10, 0, kEffectChips},  // 15 dabs on a radius of 5 are capped at 10
      {kEffectSpatter, 40, 128, 12, 28, 1, 8, 8, kEffectSpray},  // dabs below 2 pixels are Spray
      {kEffectScratches, 0, 255, 255, 0, 0, 0, 0, kEffectSpray},  // no radius, no extra dabs
  };
  TestPath p({{100, 200}, {300, 200}});
  for (const Case& c : cases) {
    Device(p, Effect(c.code, c.width, c.density, c.size), c.width);
    EXPECT_EQ(TexStroke.radius, c.radius) << c.code << " density " << int(c.density);
    EXPECT_EQ(TexStroke.size, c.dabSize) << c.code << " density " << int(c.density);
    EXPECT_EQ(TexStroke.dabCount, c.dabCount) << c.code << " density " << int(c.density);
    EXPECT_EQ(TexStroke.interval, c.interval) << c.code << " density " << int(c.density);
    EXPECT_EQ(TexStroke.stampCode, c.stamp) << c.code << " density " << int(c.density);
    // Spray's own pen draws the dabs that became Spray.
    EXPECT_FALSE(canvas.Ink().empty()) << c.code << " density " << int(c.density);
    canvas.Clear();
  }
}

TEST_F(TexturedStroke, ScreenDivisorThinsTheDensity) {
  struct Case {
    int divisor;
    uint8_t density;
    int dabCount, interval;
  } cases[] = {{1, 255, 15, 0}, {2, 255, 7, 8}, {4, 255, 3, 12}, {10, 255, 1, 15}, {2, 14, 0, 16}, {3, 255, 15, 0}};
  TestPath p({{100, 200}, {300, 200}});
  for (const Case& c : cases) {
    FramePreferences.blendDivisor = int16_t(c.divisor);
    Screen(p, Effect(kEffectConfetti, 40, c.density, 128), 40);
    EXPECT_EQ(TexStroke.dabCount, c.dabCount) << "divisor " << c.divisor;
    EXPECT_EQ(TexStroke.interval, c.interval) << "divisor " << c.divisor;
  }
}

// A line width of 0 puts every dab on its walked pixel: Density 255 inks
// every pixel of the line, a low density every 17th counted pixel, and
// pixels outside the clip are not counted.
TEST_F(TexturedStroke, DabPositionsAlongTheLine) {
  TestPath p({{100, 200}, {300, 200}});
  Device(p, Effect(kEffectSpray, 0, 255), 0);
  for (int x = 100; x < 300; ++x) EXPECT_EQ(canvas.At(x, 200), kRed) << x;
  EXPECT_EQ(canvas.Ink().size(), 201u);

  canvas.Clear();
  Device(p, Effect(kEffectSpray, 0, 0), 0);
  std::set<std::pair<int, int>> expected;
  for (int x = 116; x <= 300; x += 17) expected.insert({x, 200});
  EXPECT_EQ(canvas.Ink(), expected);

  canvas.Clear();
  EffectDeviceTarget.deviceClip = RECT{150, 0, 400, 400};
  Device(p, Effect(kEffectSpray, 0, 0), 0);
  expected.clear();
  for (int x = 166; x <= 300; x += 17) expected.insert({x, 200});
  EXPECT_EQ(canvas.Ink(), expected);
}

// Each effect on a fixed path draws the same twice, and something.
TEST_F(TexturedStroke, EveryEffectRepeatsItself) {
  TestPath p({{60, 100}, {340, 160}, {200, 320}});
  for (uint16_t code : AllEffects()) {
    Effect e(code, 24, 200, 100, 40, 60);
    canvas.Clear();
    Device(p, e, 24);
    auto first = canvas.Ink();
    canvas.Clear();
    Device(p, e, 24);
    EXPECT_FALSE(first.empty()) << code;
    EXPECT_EQ(canvas.Ink(), first) << code;
  }
}

// The three targets put the dabs on the same pixels: the screen's mapping
// and the device scale both give one pixel per unit, and the line lies on
// the row where the screen's flip leaves it.
TEST_F(TexturedStroke, ScreenDeviceAndPostScriptDabsAgree) {
  TestPath p({{60, 200}, {340, 200}});
  Canvas other;
  for (uint16_t code : kDabEffects) {
    Effect e(code, 16, 180, 128, 30, 30);
    canvas.Clear();
    Device(p, e, 16);
    auto device = canvas.Ink();
    canvas.Clear();
    Screen(p, e, 16);
    EXPECT_EQ(canvas.Ink(), device) << code;
    canvas.Clear();
    PostScript(p, e, 16);
    EXPECT_EQ(canvas.Ink(), device) << code;
    // Ink stays within reach of the line: radius 11 plus dab size 8, and
    // twice the size for the tips of chips.
    for (auto [x, y] : device) EXPECT_LE(std::abs(y - 200), 11 + 2 * 8 + 1) << code;
  }
}

// Neon on the device: rings every 2 pixels from the outside in, each
// lighter, and a white core; nothing at 2 pixels or less.
TEST_F(TexturedStroke, NeonRings) {
  TestPath p({{100, 200}, {300, 200}});
  Device(p, Effect(kEffectNeon, 2, 0), 2);
  EXPECT_TRUE(canvas.Ink().empty());
  canvas.Clear();
  Device(p, Effect(kEffectNeon, 5, 0), 5);
  EXPECT_EQ(canvas.At(200, 198), kRed);
  EXPECT_EQ(canvas.At(200, 202), kRed);
  EXPECT_EQ(canvas.At(200, 199), RGB(255, 127, 127));
  EXPECT_EQ(canvas.At(200, 200), kWhite);
  EXPECT_EQ(canvas.At(200, 197), kWhite);
  canvas.Clear();
  Device(p, Effect(kEffectNeon, 4, 0), 4);
  EXPECT_EQ(canvas.At(200, 198), kRed);
  EXPECT_EQ(canvas.At(200, 199), kRed);
}

TEST_F(TexturedStroke, NeonOnScreenTakesTheStepDivisor) {
  TestPath p({{100, 200}, {300, 200}});
  // Width 40: rings of 40, 38, ... with divisor 1; 40, 20 with divisor 10.
  for (int divisor : {1, 10}) {
    FramePreferences.blendDivisor = int16_t(divisor);
    canvas.Clear();
    Screen(p, Effect(kEffectNeon, 40, 0), 40);
    std::set<COLORREF> colours;
    for (int y = 180; y <= 220; ++y) colours.insert(canvas.At(200, y));
    EXPECT_EQ(colours.size(), divisor == 1 ? 20u : 3u) << divisor;  // the rings and the core
  }
}

TEST_F(TexturedStroke, NeonInPostScript) {
  PSCapture capture;
  TestPath p({{100, 200}, {300, 200}});
  PostScript(p, Effect(kEffectNeon, 5, 0), 5);
  const auto& lines = CapturedPSLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "@S"), 3);  // two rings and the core
  EXPECT_NE(std::find(lines.begin(), lines.end(), "5.000 @LW"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "1.000 @LW"), lines.end());
}

std::vector<std::string> MoveLines() {
  std::vector<std::string> moves;
  for (const std::string& l : CapturedPSLines())
    if (l.size() > 3 && l.compare(l.size() - 3, 3, "@MT") == 0) moves.push_back(l);
  return moves;
}

// Oil Paint: Number / 16 strokes (at least one), offsets seeded from the
// box, so the same path repeats and a path whose box has the same
// xmin + ymin gets the same offsets.
TEST_F(TexturedStroke, OilPaintStrokesAndOffsets) {
  PSCapture capture;
  TestPath p({{100, 200}, {300, 250}});
  PostScript(p, Effect(kEffectOilPaint, 30, 64, 128), 30);
  auto first = MoveLines();
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 4u);  // each stroke shifted
  CapturedPSLines().clear();
  PostScript(p, Effect(kEffectOilPaint, 30, 64, 128), 30);
  EXPECT_EQ(MoveLines(), first);

  // Box (90, 210) has the same xmin + ymin as (100, 200): the same shifts.
  CapturedPSLines().clear();
  TestPath moved({{90, 210}, {290, 260}});
  PostScript(moved, Effect(kEffectOilPaint, 30, 64, 128), 30);
  auto shifted = MoveLines();
  ASSERT_EQ(shifted.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    double x1, y1, x2, y2;
    ASSERT_EQ(std::sscanf(first[i].c_str(), "%lf %lf", &x1, &y1), 2);
    ASSERT_EQ(std::sscanf(shifted[i].c_str(), "%lf %lf", &x2, &y2), 2);
    EXPECT_EQ(x2 - x1, -10);
    EXPECT_EQ(y2 - y1, -10);  // device y: page y up by 10
  }

  CapturedPSLines().clear();
  PostScript(p, Effect(kEffectOilPaint, 30, 15, 0), 30);
  EXPECT_EQ(MoveLines().size(), 1u);  // Number below 16 still strokes once
  EXPECT_NE(std::find(CapturedPSLines().begin(), CapturedPSLines().end(), "1.000 @LW"), CapturedPSLines().end());
}

TEST_F(TexturedStroke, OilPaintWithoutScatterKeepsTheLineColour) {
  TestPath p({{100, 200}, {300, 200}});
  Device(p, Effect(kEffectOilPaint, 20, 128, 128), 20);
  auto ink = canvas.Ink();
  ASSERT_FALSE(ink.empty());
  for (auto [x, y] : ink) EXPECT_EQ(canvas.At(x, y), kRed);
  canvas.Clear();
  Device(p, Effect(kEffectOilPaint, 20, 128, 128, 90, 90), 20);
  std::set<COLORREF> colours;
  for (auto [x, y] : canvas.Ink()) colours.insert(canvas.At(x, y));
  EXPECT_GT(colours.size(), 1u);
}

// Codes outside the effects are plain lines.
TEST_F(TexturedStroke, OtherCodesArePlainLines) {
  TestPath p({{100, 200}, {300, 200}});
  Effect plainStyle(0, 6, 0);
  StrokeRequest rq{canvas.dc, p.data(), points.data(), p.first(), kRed, 6, plainStyle.w, 0, 0, 1.0, 0};
  StrokePathAtoms(&rq);
  auto plain = canvas.Ink();
  for (uint16_t code : {109, 251, 0, 99}) {
    canvas.Clear();
    Device(p, Effect(code, 6, 200, 200, 50, 50), 6);
    EXPECT_EQ(canvas.Ink(), plain) << code;
  }
}

// The PostScript output of Neon and a dab effect, rendered: ink in the
// same band round the line as on the device.
TEST_F(TexturedStroke, NeonInGhostscriptMatchesTheDevice) {
  if (!GhostscriptAvailable()) GTEST_SKIP() << "Ghostscript is not installed";
  PSCapture capture;
  TestPath p({{100, 200}, {300, 200}});
  PostScript(p, Effect(kEffectNeon, 40, 0), 40);
  std::string messages;
  GreyImage image = RenderCapturedPS(&messages);
  ASSERT_FALSE(image.pixels.empty()) << messages;
  Device(p, Effect(kEffectNeon, 40, 0), 40);
  // The device draws with y as the page's; the PostScript page flips it.
  // Both glow from ink at the rim to white in the middle, and stop at the
  // line's width.
  auto deviceGrey = [this](int dy) {
    COLORREF c = canvas.At(200, 200 + dy);
    return (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
  };
  auto psGrey = [&image](int dy) { return image.At(200, kPSPage - (200 + dy)); };
  for (int side : {-1, 1}) {
    EXPECT_LT(psGrey(18 * side), 200) << side;
    EXPECT_LT(deviceGrey(18 * side), 200) << side;
    EXPECT_LT(psGrey(18 * side), psGrey(10 * side)) << side;
    EXPECT_LT(deviceGrey(18 * side), deviceGrey(10 * side)) << side;
    EXPECT_GT(psGrey(25 * side), 240) << side;
    EXPECT_GT(deviceGrey(25 * side), 240) << side;
  }
  EXPECT_GT(psGrey(0), 240);
  EXPECT_GT(deviceGrey(0), 240);
}

// The pen-nib stamps of the freehand tool.
TEST_F(TexturedStroke, PenNibs) {
  struct Case {
    short nib;
    int r;
    std::vector<std::pair<int, int>> inked, clear;
  } cases[] = {
      {kNibBackslash, 5, {{95, 95}, {100, 100}, {104, 104}}, {{105, 105}, {95, 105}}},
      {kNibSlash, 5, {{95, 105}, {99, 101}}, {{95, 95}}},
      {kNibHorizontal, 5, {{95, 100}, {104, 100}}, {{100, 95}}},
      {kNibVertical, 5, {{100, 95}, {100, 104}}, {{95, 100}}},
      {kNibRound, 0, {{100, 100}}, {{101, 100}, {99, 100}}},
      {kNibRound, 1, {{100, 100}}, {{101, 100}, {100, 101}}},
      {kNibRound, 6, {{100, 100}, {96, 100}, {100, 96}}, {{94, 94}, {106, 100}}},
  };
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kRed);
  for (const Case& c : cases) {
    canvas.Clear();
    SelectObject(canvas.dc, c.nib == kNibRound ? GetStockObject(NULL_PEN) : HGDIOBJ(pen));
    SelectObject(canvas.dc, c.nib == kNibRound ? HGDIOBJ(brush) : GetStockObject(NULL_BRUSH));
    PenNib = PenNibState{canvas.dc, c.nib};
    StampPenNib(100, 100, c.r, 0, 0, 0);
    for (auto [x, y] : c.inked) EXPECT_EQ(canvas.At(x, y), kRed) << c.nib << " r " << c.r << " at " << x << "," << y;
    for (auto [x, y] : c.clear) EXPECT_EQ(canvas.At(x, y), kWhite) << c.nib << " r " << c.r << " at " << x << "," << y;
  }
  SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
  SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(brush);
}

// With a reference bitmap locked each dab takes the bitmap's colour under
// it, and a failed look-up keeps the colour it had; Neon takes the colour
// at the box's centre.
int32_t HalvesBitmap(short x, short) { return x < 150 ? -1 : x < 200 ? int32_t(RGB(0, 0, 255)) : int32_t(RGB(0, 255, 0)); }

TEST_F(TexturedStroke, ReferenceBitmapColours) {
  RenderServices.bitmapColorAt = HalvesBitmap;
  EffectDeviceTarget.referenceLocked = 1;
  TestPath p({{100, 200}, {300, 200}});
  Device(p, Effect(kEffectSpray, 0, 255), 0);
  EXPECT_EQ(canvas.At(120, 200), kRed);
  EXPECT_EQ(canvas.At(170, 200), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(250, 200), RGB(0, 255, 0));
  canvas.Clear();
  Device(p, Effect(kEffectNeon, 5, 0), 5);  // centre (200, 200)
  EXPECT_EQ(canvas.At(120, 198), RGB(0, 255, 0));
  EffectDeviceTarget.referenceLocked = 0;
  canvas.Clear();
  Device(p, Effect(kEffectNeon, 5, 0), 5);
  EXPECT_EQ(canvas.At(120, 198), kRed);
}

}  // namespace
