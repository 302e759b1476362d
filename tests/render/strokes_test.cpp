#include "render/strokes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "render/hooks.h"
#include "render/renderstate.h"
#include "render/viewmapping.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A subpath atom: header, line style atom, then the point atoms.
struct Path {
  std::vector<uint16_t> w{0x0700, 7, 0, 0, 0, 0, 0};
  void Point(int type, int x, int y) {
    w.insert(w.end(), {uint16_t(type << 8), 4, uint16_t(x), uint16_t(y)});
  }
  Path& Start(int x, int y) { return Point(3, x, y), *this; }
  Path& StartClosed(int x, int y) { return Point(4, x, y), *this; }
  Path& Line(int x, int y) { return Point(5, x, y), *this; }
  Path& Curve(int x, int y, int x1, int y1, int x2, int y2, int level = 0) {
    w.insert(w.end(), {uint16_t(6 << 8), 9, uint16_t(x), uint16_t(y), uint16_t(x1), uint16_t(y1),
                       uint16_t(x2), uint16_t(y2), uint16_t(level)});
    return *this;
  }
  const uint16_t* Done() {
    w[1] = uint16_t(w.size());
    return w.data();
  }
};

struct LineStyle {
  uint16_t w[14]{};
  LineStyle(int width, int cap, int join, std::vector<uint8_t> dash = {}, int startEnd = 0, int endEnd = 0) {
    auto* b = reinterpret_cast<uint8_t*>(w);
    b[0] = 10;
    b[1] = 21;
    w[1] = 14;
    w[7] = uint16_t(width);
    for (size_t i = 0; i < dash.size() && i < 8; ++i) b[16 + i] = dash[i];
    b[24] = uint8_t(cap | join << 2);
    b[25] = uint8_t(startEnd);
    b[26] = uint8_t(endEnd);
  }
};

class StrokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRenderHooks();
    HDC screen = GdiTestScreenDC();
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 400, 400);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 400, 400, WHITENESS);
    points.assign(kDeviceStrokePoints, POINT{0, 0});
    CurrentViewMapping.maxLevel = 3;
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ResetRenderHooks();
  }
  short Device(Path& p, const LineStyle& line, int width, COLORREF colour = kRed, double scale = 1.0) {
    const uint16_t* c = p.Done();
    StrokeRequest rq{dc, c, points.data(), c + 7, colour, int16_t(width), line.w, 0, 0, scale, 0};
    return StrokePathAtoms(&rq);
  }
  COLORREF At(int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; }
  bool Red(int x, int y) { return At(x, y) == kRed; }

  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  std::vector<POINT> points;
};

// A horizontal line from (100, 200) to (300, 200): the band of the width is
// filled, nothing outside it.
TEST_F(StrokeTest, WideLinesCoverTheirWidth) {
  for (int width : {10, 20, 40, 64}) {
    PatBlt(dc, 0, 0, 400, 400, WHITENESS);
    Path p;
    p.Start(100, 200).Line(300, 200);
    Device(p, LineStyle(width, 0, 0), width);
    int h = width / 2;
    EXPECT_TRUE(Red(200, 200 - h + 2)) << width;
    EXPECT_TRUE(Red(200, 200 + h - 2)) << width;
    EXPECT_FALSE(Red(200, 200 - h - 2)) << width;
    EXPECT_FALSE(Red(200, 200 + h + 2)) << width;
    EXPECT_FALSE(Red(200 + 0, 200 + h + 3)) << width;
  }
}

// Caps at the start (100, 200) of a line of width 40 running right.
TEST_F(StrokeTest, CapsByCode) {
  struct Case {
    int cap;
    bool beyond;  // (90, 200): 10 units before the start, on the axis
    bool corner;  // (84, 184): inside the square cap, outside the disc
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, false, false}};
  for (const Case& c : cases) {
    PatBlt(dc, 0, 0, 400, 400, WHITENESS);
    Path p;
    p.Start(100, 200).Line(300, 200);
    Device(p, LineStyle(40, c.cap, 0), 40);
    EXPECT_EQ(Red(90, 200), c.beyond) << "cap " << c.cap;
    EXPECT_EQ(Red(84, 184), c.corner) << "cap " << c.cap;
    EXPECT_FALSE(Red(75, 200)) << "cap " << c.cap;
    // The far end has the same cap.
    EXPECT_EQ(Red(310, 200), c.beyond) << "cap " << c.cap;
  }
}

// A right-angle corner at (150, 50): along x, then along y. The outer
// corner of the band lies at (160, 40).
TEST_F(StrokeTest, JoinsByCode) {
  struct Case {
    int join;
    bool nearCorner;  // (158, 42): only the miter reaches it
    bool onDisc;      // (156, 44): inside the round join's disc, outside the bevel
  } cases[] = {{0, true, true}, {1, false, true}, {2, false, false}, {3, false, false}};
  for (const Case& c : cases) {
    PatBlt(dc, 0, 0, 400, 400, WHITENESS);
    Path p;
    p.Start(50, 50).Line(150, 50).Line(150, 150);
    Device(p, LineStyle(20, 0, c.join), 20);
    EXPECT_EQ(Red(158, 42), c.nearCorner) << "join " << c.join;
    EXPECT_EQ(Red(156, 44), c.onDisc) << "join " << c.join;
    // The bevel triangle is filled in every case.
    EXPECT_TRUE(Red(153, 47)) << "join " << c.join;
    EXPECT_FALSE(Red(163, 37)) << "join " << c.join;
    // The same corner turned the other way: along -x, then along y, the
    // outer corner at (140, 40).
    PatBlt(dc, 0, 0, 400, 400, WHITENESS);
    Path q;
    q.Start(250, 50).Line(150, 50).Line(150, 150);
    Device(q, LineStyle(20, 0, c.join), 20);
    EXPECT_EQ(Red(142, 42), c.nearCorner) << "mirrored join " << c.join;
    EXPECT_EQ(Red(144, 44), c.onDisc) << "mirrored join " << c.join;
    EXPECT_FALSE(Red(137, 37)) << "mirrored join " << c.join;
  }
}

TEST_F(StrokeTest, ClosedSquareGetsFourMiteredCorners) {
  Path p;
  p.StartClosed(100, 100).Line(300, 100).Line(300, 300).Line(100, 300).Line(100, 100);
  Device(p, LineStyle(20, 0, 0), 20);
  for (auto [x, y] : {std::pair{92, 92}, {308, 92}, {308, 308}, {92, 308}}) EXPECT_TRUE(Red(x, y)) << x << "," << y;
  EXPECT_FALSE(Red(200, 200));
  EXPECT_FALSE(Red(85, 85));
}

// Line type 2 (16, 16): dashes and gaps of 64 units, the phase carried from
// one segment to the next round a corner.
TEST_F(StrokeTest, DashPhaseAlongALineAndRoundACorner) {
  Path p;
  p.Start(10, 100).Line(330, 100);
  Device(p, LineStyle(10, 0, 0, {16, 16}), 10);
  for (int x : {14, 42, 70, 138, 170, 266}) EXPECT_TRUE(Red(x, 100)) << x;
  for (int x : {78, 106, 134, 206, 230}) EXPECT_FALSE(Red(x, 100)) << x;

  PatBlt(dc, 0, 0, 400, 400, WHITENESS);
  Path q;
  q.Start(10, 50).Line(42, 50).Line(42, 350);
  Device(q, LineStyle(10, 0, 0, {16, 16}), 10);
  EXPECT_TRUE(Red(26, 50));
  EXPECT_TRUE(Red(42, 66));   // the first dash goes on 32 units after the corner
  EXPECT_FALSE(Red(42, 114)); // gap from 82 to 146
  EXPECT_TRUE(Red(42, 178));  // second dash from 146 to 210
  EXPECT_FALSE(Red(42, 240));
}

TEST_F(StrokeTest, CurvesAreStrokedAlongTheirLength) {
  // A quarter-circle-like curve from (100, 300) to (300, 100), width 16.
  Path p;
  p.Start(100, 300).Curve(300, 100, 100, 190, 190, 100, 2);
  Device(p, LineStyle(16, 1, 1), 16);
  // Ends and the middle of the curve (t = 0.5: (156.25 + ..)).
  double mx = 0.125 * 100 + 0.375 * 100 + 0.375 * 190 + 0.125 * 300;
  double my = 0.125 * 300 + 0.375 * 190 + 0.375 * 100 + 0.125 * 100;
  EXPECT_TRUE(Red(100, 300));
  EXPECT_TRUE(Red(300, 100));
  EXPECT_TRUE(Red(int(mx), int(my)));
  EXPECT_FALSE(Red(200, 200));
  EXPECT_FALSE(Red(int(mx) - 14, int(my) - 14));
}

TEST_F(StrokeTest, LonePointAndNullLineDrawNothing) {
  unsigned objects = GdiTestLiveObjects();
  Path p;
  p.Start(200, 200);
  Device(p, LineStyle(40, 1, 1), 40);
  EXPECT_FALSE(Red(200, 200));
  Path q;
  q.Start(10, 10).Line(100, 100);
  const uint16_t* c = q.Done();
  StrokeRequest rq{dc, c, points.data(), c + 7, kRed, 40, nullptr, 0, 0, 1.0, 0};
  EXPECT_EQ(StrokePathAtoms(&rq), 0);
  EXPECT_FALSE(Red(50, 50));
  EXPECT_EQ(GdiTestLiveObjects(), objects);
}

TEST_F(StrokeTest, DeviceStrokesDeleteWhatTheyMake) {
  unsigned objects = GdiTestLiveObjects();
  Path p;
  p.Start(50, 50).Line(150, 50).Line(150, 150);
  Device(p, LineStyle(20, 1, 1, {8, 8}), 20);
  Path q;
  q.Start(50, 250).Line(350, 250);
  Device(q, LineStyle(4, 0, 0), 4);
  EXPECT_TRUE(Red(200, 250));
  EXPECT_EQ(GdiTestLiveObjects(), objects);
}

TEST_F(StrokeTest, FlattenOnlySeparatesSubpaths) {
  Path p;
  p.Start(10, 10).Line(20, 10);
  p.Point(3, 30, 30);
  p.Line(40, 30).Line(40, 40).Line(30, 30);
  short last = Device(p, LineStyle(16, 0, 0), -1);
  ASSERT_EQ(last, 6);
  EXPECT_EQ(points[2].x, -1);
  EXPECT_EQ(points[2].y, -1);
  EXPECT_EQ(points[3].x, 30);
  EXPECT_EQ(points[6].y, 30);
  EXPECT_FALSE(Red(15, 10));
  // A curve flattens into 2^level + 1 points (the start shared).
  Path q;
  q.Start(0, 0).Curve(300, 0, 100, 100, 200, 100, 0);
  CurrentViewMapping.maxLevel = 3;
  EXPECT_EQ(Device(q, LineStyle(16, 0, 0), -1), 8);
  EXPECT_EQ(points[8].x, 300);
}

// Line ends replace caps, and a thin stroke decorates only open subpaths.
std::vector<std::vector<int>> lineEnds;
void RecordLineEnd(HDC, short x1, short y1, short x2, short y2, int32_t size, double, short style, short mode) {
  lineEnds.push_back({x1, y1, x2, y2, int(size), style, mode});
}

TEST_F(StrokeTest, LineEndsOfOpenSubpathsOnly) {
  RenderServices.drawLineEnd = RecordLineEnd;
  lineEnds.clear();
  Path p;
  p.Start(10, 10).Line(100, 10);
  p.StartClosed(50, 50);
  p.Line(100, 50).Line(100, 100).Line(50, 50);
  Device(p, LineStyle(4, 0, 0, {}, 2, 3), 4);
  ASSERT_EQ(lineEnds.size(), 2u);
  EXPECT_EQ(lineEnds[0][2], 10);  // the start, its neighbour to the right
  EXPECT_GT(lineEnds[0][0], 10);
  EXPECT_EQ(lineEnds[0][5], 2);
  EXPECT_EQ(lineEnds[0][6], 1);
  EXPECT_EQ(lineEnds[1][2], 100);
  EXPECT_LT(lineEnds[1][0], 100);
  EXPECT_EQ(lineEnds[1][5], 3);

  // Wide: the start end replaces the start cap; the end keeps its cap.
  lineEnds.clear();
  PatBlt(dc, 0, 0, 400, 400, WHITENESS);
  Path q;
  q.Start(100, 200).Line(300, 200);
  Device(q, LineStyle(40, 1, 0, {}, 2, 0), 40);
  ASSERT_EQ(lineEnds.size(), 1u);
  EXPECT_EQ(lineEnds[0], (std::vector<int>{300, 200, 100, 200, 40, 2, 1}));
  EXPECT_FALSE(Red(90, 200));
  EXPECT_TRUE(Red(310, 200));
}

TEST_F(StrokeTest, SeparationColourAndLayerColourOnDevices) {
  RenderServices.separateRgbColor = [](COLORREF) { return RGB(0, 0, 255); };
  Path p;
  p.Start(50, 100).Line(350, 100);
  Device(p, LineStyle(20, 0, 0), 20);
  EXPECT_EQ(At(200, 100), RGB(0, 0, 255));
  DeviceStroke.layerColorOn = 1;
  DeviceStroke.layerColor = RGB(0, 255, 0);
  Path q;
  q.Start(50, 300).Line(350, 300);
  Device(q, LineStyle(20, 0, 0), 20);
  DeviceStroke = DeviceStrokeState{};
  EXPECT_EQ(At(200, 300), RGB(0, 255, 0));
}

TEST_F(StrokeTest, EnvelopeMapsEveryPoint) {
  // An envelope that moves everything 100 units up (device y + 100 here).
  RenderServices.envelopePoint = [](short*, short* y) { *y = short(*y + 100); };
  Path p;
  p.Start(50, 100).Line(350, 100);
  const uint16_t* c = p.Done();
  LineStyle line(20, 0, 0);
  StrokeRequest rq{dc, c, points.data(), c + 7, kRed, 20, line.w, 0, 0, 1.0, 1};
  StrokePathAtoms(&rq);
  EXPECT_TRUE(Red(200, 200));
  EXPECT_FALSE(Red(200, 100));
}

// On the screen the choice of thin and wide follows the pixel width: one
// point (16 units) is 1 pixel at 100 % and 8 pixels at 800 %.
TEST_F(StrokeTest, ScreenChoosesByPixelWidth) {
  for (auto [zoom, pixels] : {std::pair{3, 1}, {9, 8}}) {
    PatBlt(dc, 0, 0, 400, 400, WHITENESS);
    SetupViewMappingForZoom(short(zoom), 0, 0, 1);
    ResetRenderState(dc);
    Render.previewFlag = 1;
    // Device y = -mapped y, so the line lies at page y = -(200 px).
    int unitsPerPixel = zoom == 3 ? 16 : 2;
    Path p;
    p.Start(20 * unitsPerPixel, -200 * unitsPerPixel).Line(300 * unitsPerPixel, -200 * unitsPerPixel);
    const uint16_t* c = p.Done();
    LineStyle line(16, 0, 0);
    StrokePathOnScreen(dc, c, points.data(), c + 7, kRed, 16, line.w, 0, 0, 0);
    int count = 0;
    for (int y = 190; y <= 210; ++y) count += Red(150, y);
    EXPECT_EQ(count, pixels) << "zoom " << zoom;
    ReleaseRenderObjects();
  }
  SetupViewMappingForZoom(3, 0, 0, 1);
}

// A thin path of more straight segments than the screen buffer holds is
// drawn in pieces, and whole: a horizontal line of 1-unit steps.
TEST_F(StrokeTest, ThinPathLongerThanTheBufferIsDrawnWhole) {
  SetupViewMappingForZoom(3, 0, 0, 1);
  for (int segments : {1000, 4000, 5000, 6000}) {
    PatBlt(dc, 0, 0, 400, 400, WHITENESS);
    ResetRenderState(dc);
    Render.previewFlag = 1;
    // 100 %: 16 units a pixel; the line runs from x = 320 to 320 + segments
    // units, at device y 200.
    Path p;
    p.Start(320, -3200);
    for (int i = 1; i <= segments; ++i) p.Line(320 + i, -3200);
    const uint16_t* c = p.Done();
    LineStyle line(16, 0, 0);
    StrokePathOnScreen(dc, c, points.data(), c + 7, kRed, 16, line.w, 0, 0, 0);
    int drawn = 0;
    for (int x = 0; x < 400; ++x) drawn += Red(x, 200);
    int last = (320 + segments) / 16;
    EXPECT_GE(drawn, last - 20 - 1) << segments;
    EXPECT_TRUE(Red(20, 200)) << segments;
    EXPECT_TRUE(Red(last - 1, 200)) << segments;
    ReleaseRenderObjects();
  }
}

TEST(LineStyles, DashesOfTheStandardLineTypes) {
  struct Case {
    short type;
    std::vector<uint8_t> dash;
  } cases[] = {{-3, {8, 8, 8, 48}}, {-2, {32, 16}}, {-1, {24, 8, 24, 8, 8, 8}}, {0, {}}, {1, {}},
               {2, {16, 16}},      {3, {8, 8}},    {4, {48, 8, 8, 8}},       {5, {48, 8, 8, 8, 8, 8}},
               {7, {}}};
  for (const Case& c : cases) {
    std::memset(CurrentAttributes.dash, 0xEE, 8);
    SetDashFromLineType(c.type);
    std::vector<uint8_t> want = c.dash;
    want.resize(8, 0);
    EXPECT_EQ(std::vector<uint8_t>(CurrentAttributes.dash, CurrentAttributes.dash + 8), want) << c.type;
  }
}

TEST(LineStyles, MarkersToLineEnds) {
  const uint8_t want[] = {0, 1, 2, 1, 7, 7, 7, 7, 4, 4, 3, 3, 5, 5, 1, 0};
  for (short m = 0; m < 16; ++m) EXPECT_EQ(MarkerToLineEnd(m), want[m]) << m;
  EXPECT_EQ(MarkerToLineEnd(-1), 0);
}

TEST(LineStyles, ImportBundles) {
  ResetRenderHooks();
  ImportBundleEntry bundles[] = {{1, 10, 0}, {2, 3, 1}};
  uint8_t colours[] = {0, 0, 0, 0, 200, 100, 50, 9};
  ImportAttributeState state{2.5, colours, 2};
  ImportLineBlock line{bundles, 2, 1, 1, 1, 1, 5, 8, 99};
  InitAttributeDefaults();
  ApplyImportLineBundle(&line, &state);
  const AttributeState& a = CurrentAttributes;
  EXPECT_EQ(a.lineKind, 10);
  EXPECT_EQ(a.dash[0], 16);
  EXPECT_EQ(a.lineWidth, 8);  // 3 x 2.5 = 7.5, rounded away from zero
  DisplayColor display = AtomDisplayColor(a.lineColour, kColorDisplayByte);
  EXPECT_EQ(display.blue, 50);
  EXPECT_EQ(display.black, 0);
  EXPECT_EQ(display.red, 200);
  EXPECT_EQ(display.green, 100);
  // The colour value follows the display form.
  DisplayColor again;
  ColorValue value = AtomColorValue(a.lineColour, kColorValueByte);
  CmykToRgbk(&value, &again);
  EXPECT_NEAR(again.red - again.black, 200, 3);
  EXPECT_EQ(AtomFlagByte(a.lineColour), 10);
  EXPECT_EQ(a.cap, 1);
  EXPECT_EQ(a.join, 0);
  EXPECT_EQ(a.startEnd, 4);
  EXPECT_EQ(a.endEnd, 0);

  // Edges: invisible edges have no line; selectors outside the table are
  // ignored instead of read past it.
  ImportEdgeBlock edge{bundles, 2, 0, 2, 0, 7, 0};
  ApplyImportEdgeBundle(&edge, &state);
  EXPECT_EQ(a.lineKind, 0);
  EXPECT_EQ(AtomFlagByte(a.lineColour), 0);
  EXPECT_EQ(a.dash[0], 0);
  EXPECT_EQ(a.lineWidth, 8);
  EXPECT_EQ(a.join, 2);
  EXPECT_EQ(a.cap, 0);
  EXPECT_EQ(a.startEnd, 0);
}

class MarkTest : public StrokeTest {};

TEST_F(MarkTest, RegistrationMarkAndGreyWedge) {
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  DrawRegistrationMark(dc, 100, 100, 80);
  // The cross through the centre and the outer circle of radius 10.
  EXPECT_EQ(At(100 - 13, 101), 0u);
  EXPECT_EQ(At(100, 100 + 13), 0u);
  EXPECT_EQ(At(100, 100 - 13), 0u);
  EXPECT_EQ(At(90, 94), kWhite);

  unsigned objects = GdiTestLiveObjects();
  DrawGreyWedge(dc, 200, 300, 80);
  // Ten squares of 20 units from x = 100, the top edge at y = 310 going up.
  for (int i = 0; i < 10; ++i) {
    int g = 25 * i;
    EXPECT_EQ(At(100 + 20 * i + 10, 300), RGB(g, g, g)) << i;
  }
  EXPECT_EQ(GdiTestLiveObjects(), objects);
}

}  // namespace
