// Preview views: filled paths with holes, compound paths, a colour
// reference bitmap and text, checked at pixels the geometry fixes; the
// tiles halving when GDI cannot make a region; greeked text.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/atoms.h"
#include "model/textservices.h"
#include "object_fixture.h"
#include "render_fixture.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kGreyBox = RGB(128, 128, 128);

// The font engine of these tests: no GDI fonts (so outlines are used), and
// each glyph a square of the run's size from the character's origin.
struct EngineRecord {
  int glyphs = 0;
  int fonts = 0;
  bool gdiFontsFail = false;
};
EngineRecord engine;

uint16_t SquareGlyphEngine(uint16_t code, FontRequest* rq) {
  if (code == FE_MAKE_GDI_FONT) {
    ++engine.fonts;
    rq->gdiFont = HFONT();
    return engine.gdiFontsFail ? 1 : 0;
  }
  if (code != FE_GLYPH_OUTLINE) return code == FE_RELEASE_CACHE ? 0 : 1;
  ++engine.glyphs;
  uint16_t* g = rq->destination;
  Coord s = rq->word1;
  std::vector<uint16_t> w(kGlyphHeaderWords, 0);
  SetAtomHeader(w.data(), AF_BUILT, AT_GLYPH_SUBPATH, 0);
  auto add = [&w](const std::vector<uint16_t>& a) { w.insert(w.end(), a.begin(), a.end()); };
  add(PointAtom(AT_MOVE_TO, 0, 0));
  add(PointAtom(AT_LINE_TO, s, 0));
  add(PointAtom(AT_LINE_TO, s, s));
  add(PointAtom(AT_LINE_TO, 0, s));
  add(PointAtom(AT_LINE_TO, 0, 0));
  w[1] = uint16_t(w.size());
  std::copy(w.begin(), w.end(), g);
  return 0;
}

// The colour reference of these tests: yellow everywhere.
struct ReferenceRecord {
  int locks = 0;
  int unlocks = 0;
  bool failRegionAtBitmap = false;
};
ReferenceRecord reference;

class PreviewTest : public RenderTest {
 public:
  void SetUp() override {
    RenderTest::SetUp();
    ViewSlots[0].viewKind = kViewPreview;
    saved_ = TextServices;
    TextServices.fontEngine = SquareGlyphEngine;
    engine = EngineRecord{};
    reference = ReferenceRecord{};
    RenderServices.lockReferenceBitmap = [](const uint16_t*) -> int16_t { return ++reference.locks, 1; };
    RenderServices.bitmapColorAt = [](short, short) -> int32_t { return int32_t(kYellow); };
    RenderServices.unlockReferenceBitmap = [] { ++reference.unlocks; };
    RenderServices.drawBitmapObject = [](const uint16_t*, HDC, double, short) {
      if (reference.failRegionAtBitmap) GdiTestFailNextCreate(OBJ_REGION);
    };
  }
  void TearDown() override {
    TextServices = saved_;
    RenderTest::TearDown();
  }
  void AppendObject(Object& o, int16_t list = 1) {
    const std::vector<uint16_t>& w = o.Words();
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = list;
    rq.data = w.data();
    rq.count = uint16_t(w.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), LS_OK);
  }
  void Zoom(short zoom) {
    ViewSlots[0].zoomIndex = zoom;
    scale_ = ZoomFactorTable[zoom] * 0.0625;
  }
  // The pixel of a page point in slot 0 (origin (-14400, -10000)).
  COLORREF Page(int x, int y) const {
    return At(int(std::floor((x + 14400) * scale_)), int(std::floor((-10000 - y) * scale_)));
  }
  bool NearPage(int x, int y, COLORREF c) const {
    int px = int(std::floor((x + 14400) * scale_)), py = int(std::floor((-10000 - y) * scale_));
    for (int dx = -1; dx <= 1; ++dx)
      if (At(px + dx, py) == c) return true;
    return false;
  }

  TextServiceTable saved_;
  double scale_ = 0.0625;
};

// A ring (one subpath, the inner square a hole), a compound path (a stroked
// square and an open triangle filled as if closed), a colour reference
// sequence and a text line.
void BuildFixture(PreviewTest& t, std::vector<Object>& objects) {
  objects.reserve(4);
  objects.emplace_back();
  objects.back()
      .Subpath(-14000, -13200, -11200, -10400)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kRed))
      .Rect(-14000, -11200, -13200, -10400)
      .Rect(-13800, -11000, -13400, -10600);
  objects.emplace_back();
  objects.back()
      .Subpath(-13000, -12600, -11200, -10800)
      .Add(LineStyle(FK_COLOR, kBlack, 48))
      .Add(SolidFill(kBlue))
      .Rect(-13000, -11200, -12600, -10800)
      .Subpath(-12400, -12000, -11200, -10800)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kGreen))
      .Add(PointAtom(AT_START_POINT, -12400, -11200))
      .Add(PointAtom(AT_LINE_TO, -12000, -11200))
      .Add(PointAtom(AT_LINE_TO, -12000, -10800));
  objects.emplace_back();
  objects.back()
      .Subpath(-13000, -12600, -12000, -11600, SF_BITMAP | SF_COLOR_REFERENCE)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kBlack, FK_NONE))
      .Add(BitmapAtom())
      .Subpath(-13000, -12600, -12000, -11600)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kRed))
      .Rect(-13000, -12000, -12600, -11600)
      .Subpath(-13000, -12600, -12000, -11600)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kBlack, FK_NONE))
      .Subpath(-12400, -12000, -12000, -11600)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kMagenta))
      .Rect(-12400, -12000, -12000, -11600);
  objects.emplace_back(AT_INSTTEXT);
  objects.back()
      .TextLine(-12400, -12080, -10720, -10400)
      .Add(SolidFill(kGreen))
      .Add(LineStyle(FK_NONE))
      .Run(320)
      .Char(-12400, -10720, 'A')
      .Char(-12000, -10720, ' ');
  for (Object& o : objects) t.AppendObject(o);
}

TEST_F(PreviewTest, FixtureDrawingAtTwoZooms) {
  std::vector<Object> objects;
  BuildFixture(*this, objects);
  for (short zoom : {short(3), short(5)}) {
    SCOPED_TRACE(zoom);
    Zoom(zoom);
    engine = EngineRecord{};
    reference = ReferenceRecord{};
    Clear();
    Paint();
    Keep(zoom == 3 ? "preview100.bmp" : "preview200.bmp");
    // The ring and its hole.
    EXPECT_EQ(Page(-13900, -10800), kRed);
    EXPECT_EQ(Page(-13300, -10500), kRed);
    EXPECT_EQ(Page(-13600, -10800), kWhite);
    // The stroked square: blue inside, its left edge black.
    EXPECT_EQ(Page(-12800, -11000), kBlue);
    EXPECT_TRUE(NearPage(-13000, -11000, kBlack));
    // The open triangle is closed along its diagonal.
    EXPECT_EQ(Page(-12100, -11100), kGreen);
    EXPECT_EQ(Page(-12350, -10850), kWhite);
    // The fill under the reference takes its colour; after a subpath
    // without line and fill, the magenta square its own.
    EXPECT_EQ(Page(-12800, -11800), kYellow);
    EXPECT_EQ(Page(-12200, -11800), kMagenta);
    EXPECT_EQ(reference.locks, 1);
    EXPECT_EQ(reference.unlocks, 1);
    // The text's glyph, filled in the line's colour; the space is never
    // asked for.
    EXPECT_EQ(Page(-12240, -10560), kGreen);
    EXPECT_EQ(engine.glyphs, 1);
  }
}

// GDI refusing the first clip region of a gradient's tile: the tile is
// halved and the fill is still whole.
TEST_F(PreviewTest, RegionFailureHalvesTheTileAndStillFills) {
  Object trigger;
  trigger.Subpath(-14000, -13200, -11200, -10400, SF_BITMAP).Add(LineStyle(FK_NONE)).Add(BitmapAtom());
  Object square;
  square.Subpath(-14000, -13200, -11200, -10400)
      .Add(LineStyle(FK_NONE))
      .Add(GradientFill(kBlue, kBlue))
      .Rect(-14000, -11200, -13200, -10400)
      .Rect(-13800, -11000, -13400, -10600);
  AppendObject(trigger);
  AppendObject(square);
  Paint();
  int whole = Count(kBlue);
  ASSERT_GT(whole, 0);
  unsigned objects = GdiTestLiveObjects();

  reference.failRegionAtBitmap = true;
  Clear();
  Paint();
  Keep("halved.bmp");
  EXPECT_EQ(Count(kBlue), whole);
  EXPECT_EQ(Page(-13900, -11150), kBlue);
  EXPECT_EQ(Page(-13900, -10450), kBlue);
  EXPECT_EQ(Page(-13600, -10800), kWhite);
  EXPECT_EQ(GdiTestLiveObjects(), objects);
  // The injected failure was taken by the fill.
  HRGN probe = CreateRectRgn(0, 0, 1, 1);
  EXPECT_TRUE(probe);
  DeleteObject(probe);
}

// Characters whose size maps below 7 pixels are grey boxes, without asking
// the font engine; from 7 pixels on they are outlines.
TEST_F(PreviewTest, GreekingBelowSevenPixels) {
  struct Case {
    short zoom;
    int16_t size;
    bool greeked;
  } cases[] = {{3, 96, true}, {3, 112, false}, {0, 320, true}, {3, 320, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.size);
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    ListCurrentLayer = 1;
    Object text(AT_INSTTEXT);
    text.TextLine(-12400, Coord(-12400 + c.size), -10720, Coord(-10720 + c.size))
        .Add(SolidFill(kGreen))
        .Add(LineStyle(FK_NONE))
        .Run(c.size)
        .Char(-12400, -10720, 'B');
    AppendObject(text);
    Zoom(c.zoom);
    engine = EngineRecord{};
    Clear();
    Paint();
    COLORREF centre = Page(-12400 + c.size / 2, -10720 + c.size / 2);
    EXPECT_EQ(centre, c.greeked ? kGreyBox : kGreen);
    EXPECT_EQ(engine.glyphs, c.greeked ? 0 : 1);
  }
}

// Where the font engine makes no GDI font, the run is drawn as device text
// in a font of the platform's own, without outlines.
TEST_F(PreviewTest, DeviceTextWhereTheEngineMakesNoFont) {
  engine.gdiFontsFail = true;
  Object text(AT_INSTTEXT);
  text.TextLine(-13600, -12800, -11200, -10400)
      .Add(SolidFill(kBlue))
      .Add(LineStyle(FK_NONE))
      .Run(640)
      .Char(-13600, -11000, 'H');
  AppendObject(text);
  Zoom(3);
  engine.gdiFontsFail = true;
  Paint();
  EXPECT_EQ(engine.glyphs, 0);
  EXPECT_GT(Count(kBlue), 20);
}

// A square whose sides are 200 curves at their largest level needs far more
// points than the polygon holds: it is filled whole at a coarser level.
TEST_F(PreviewTest, CurvesBeyondThePolygonAreFilledCoarser) {
  Object square;
  square.Subpath(-14000, -13200, -11200, -10400).Add(LineStyle(FK_NONE)).Add(SolidFill(kBlue));
  square.Add(PointAtom(AT_MOVE_TO, -14000, -11200));
  const Coord corners[5][2] = {{-14000, -11200}, {-13200, -11200}, {-13200, -10400}, {-14000, -10400}, {-14000, -11200}};
  constexpr int kSteps = 50;
  for (int side = 0; side < 4; ++side) {
    const Coord* a = corners[side];
    const Coord* b = corners[side + 1];
    for (int i = 0; i < kSteps; ++i) {
      Coord x0 = Coord(a[0] + (b[0] - a[0]) * i / kSteps), y0 = Coord(a[1] + (b[1] - a[1]) * i / kSteps);
      Coord x1 = Coord(a[0] + (b[0] - a[0]) * (i + 1) / kSteps), y1 = Coord(a[1] + (b[1] - a[1]) * (i + 1) / kSteps);
      std::vector<uint16_t> c(kCurveWords, 0);
      MakeCurveToAtomXY(c.data(), x1, y1, x0, y0, x1, y1, 7);
      square.Add(c);
    }
  }
  AppendObject(square);
  for (short zoom : {short(3), short(5)}) {
    SCOPED_TRACE(zoom);
    Zoom(zoom);
    Clear();
    Paint();
    EXPECT_EQ(Page(-13950, -11150), kBlue);
    EXPECT_EQ(Page(-13600, -10800), kBlue);
    EXPECT_EQ(Page(-13250, -10450), kBlue);
  }
}

// At 1600 % a triangle whose far corner lies beyond the 16-bit device range
// keeps its edge: the diagonal y = x + 4050 crosses device row 200 at
// column 150 (page x -14250), where it is clipped, not bent or wrapped.
TEST_F(PreviewTest, FarCornersAtHighZoomKeepTheirEdges) {
  Object triangle;
  triangle.Subpath(-30000, 28700, -25950, 32750)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kBlue))
      .Add(PointAtom(AT_MOVE_TO, -30000, -25950))
      .Add(PointAtom(AT_LINE_TO, 28700, -25950))
      .Add(PointAtom(AT_LINE_TO, 28700, 32750))
      .Add(PointAtom(AT_LINE_TO, -30000, -25950));
  AppendObject(triangle);
  Zoom(10);
  Paint();
  EXPECT_EQ(At(146, 200), kWhite);
  EXPECT_EQ(At(154, 200), kBlue);
  EXPECT_EQ(At(396, 200), kBlue);
  EXPECT_EQ(At(50, 50), kWhite);
}

// A plain fill lying wholly within the view is painted as it stands; one
// that runs past the view's edge is clipped there first. Both must paint
// the same pixels where both show: the same outline (with a repeated point,
// points in the middle of an upright edge and a slanted notch) is drawn
// inside the view and again 280 pixels to the right, half past the edge.
TEST_F(PreviewTest, AFillPastTheViewEdgePaintsAsTheWholeFill) {
  const Coord outline[][2] = {{0, 0},      {0, -400}, {0, -400}, {0, -800}, {960, -800},
                              {960, -400}, {1500, -200}, {960, 0}, {0, 0}};
  auto paintAt = [&](Coord ox, Coord oy) {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    CreateLayer(1);
    Object o;
    o.Subpath(ox, Coord(ox + 1500), Coord(oy - 800), oy).Add(LineStyle(FK_NONE)).Add(SolidFill(kRed));
    o.Add(PointAtom(AT_MOVE_TO, ox, oy));
    for (size_t i = 1; i < std::size(outline); ++i)
      o.Add(PointAtom(AT_LINE_TO, Coord(ox + outline[i][0]), Coord(oy + outline[i][1])));
    AppendObject(o);
    Clear();
    Paint();
    return Pixels();
  };
  // 16 drawing units a pixel; the view's pixel (0, 0) is the point (-14400, -10000).
  const Coord top = -10000 - 16 * 100;
  const std::vector<COLORREF> inside = paintAt(Coord(-14400 + 16 * 60), top);
  const std::vector<COLORREF> past = paintAt(Coord(-14400 + 16 * 340), top);
  int differ = 0, red = 0;
  for (int y = 90; y < 160; ++y)
    for (int x = 340; x < kW; ++x) {
      differ += past[size_t(y * kW + x)] != inside[size_t(y * kW + x - 280)];
      red += past[size_t(y * kW + x)] == kRed;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(red, 1000);
}

// What decides the fill: the layer colour over every fill kind; a clip
// outline limiting the special fill after it, not the solid one; a bitmap
// subpath painted and never stroked.
TEST_F(PreviewTest, LayerColourClipOutlineAndBitmapSubpaths) {
  int bitmaps = 0;
  static int* painted;
  painted = &bitmaps;
  RenderServices.drawBitmapObject = [](const uint16_t*, HDC, double, short) { ++*painted; };

  // Layer 2 in its colour (display form: green 200, blue 200).
  CreateLayer(2);
  SetLayer(2, 0, 1, 0xC80000C8u);
  const COLORREF layerColour = RGB(0, 200, 200);
  Object layered;
  layered.Subpath(-14000, -13600, -11200, -10800)
      .Add(LineStyle(FK_NONE))
      .Add(GradientFill(kBlue, kRed))
      .Rect(-14000, -11200, -13600, -10800);
  AppendObject(layered, 2);

  // Layer 1: a clip outline over the left half of a gradient square, then
  // a solid square beside it that the outline does not limit.
  Object clip;
  clip.Subpath(-13200, -12800, -11200, -10800, SF_FILL_OPTION)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kBlack, FK_NONE))
      .Rect(-13200, -11200, -12800, -10800);
  Object special;
  special.Subpath(-13200, -12400, -11200, -10800)
      .Add(LineStyle(FK_NONE))
      .Add(GradientFill(kBlue, kBlue))
      .Rect(-13200, -11200, -12400, -10800);
  Object solid;
  solid.Subpath(-12200, -11800, -11200, -10800)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kGreen))
      .Rect(-12200, -11200, -11800, -10800);
  Object picture;
  picture.Subpath(-14000, -13600, -12000, -11600, SF_BITMAP)
      .Add(LineStyle(FK_COLOR, kMagenta, 64))
      .Add(SolidFill(kBlack, FK_NONE))
      .Add(BitmapAtom())
      .Rect(-14000, -12000, -13600, -11600);
  for (Object* o : {&clip, &special, &solid, &picture}) AppendObject(*o);
  Zoom(3);
  Paint();
  Keep("kinds.bmp");
  EXPECT_EQ(Page(-13800, -11000), layerColour);
  EXPECT_EQ(Page(-13000, -11000), kBlue);
  EXPECT_EQ(Page(-12600, -11000), kWhite);
  EXPECT_EQ(Page(-12000, -11000), kGreen);
  EXPECT_EQ(bitmaps, 1);
  EXPECT_EQ(Count(kMagenta), 0);
}

// An object open for point editing shows its envelope as a dotted black
// polyline over the filled shape.
TEST_F(PreviewTest, EnvelopeGridOfAnOpenObject) {
  Object shape;
  shape.Flags(AF_BUILT | kObjectOpen)
      .Envelope()
      .Add(PointAtom(AT_MOVE_TO, -14000, -11200))
      .StraightCurve(-14000, -11200, -13000, -11200)
      .StraightCurve(-13000, -11200, -13000, -10400)
      .Subpath(-13800, -13200, -11000, -10600)
      .Add(LineStyle(FK_NONE))
      .Add(SolidFill(kBlue))
      .Rect(-13800, -11000, -13200, -10600);
  AppendObject(shape);
  Zoom(3);
  Paint();
  EXPECT_EQ(Page(-13500, -10800), kBlue);
  // Along the bottom edge (device row 75) the dots alternate.
  int black = 0, row = int((-10000 + 11200) / 16);
  for (int x = 30; x < 80; ++x) black += At(x, row) == kBlack;
  EXPECT_GT(black, 10);
  EXPECT_LT(black, 45);
  // The right edge is drawn too: the curves form one polyline.
  int column = (-13000 + 14400) / 16, right = 0;
  for (int y = 30; y < 70; ++y)
    for (int x = column - 1; x <= column + 1; ++x) right += At(x, y) == kBlack;
  EXPECT_GT(right, 5);
}

// A selected text object: its glyphs in the first pass, then only the
// marks of its line in the second; the outline is not asked for again.
TEST_F(PreviewTest, SelectedTextShowsOnlyLineMarksInTheSecondPass) {
  Object text(AT_INSTTEXT);
  text.Flags(AF_BUILT | kObjectSelected)
      .TextLine(-13600, -12800, -11200, -10400)
      .Add(SolidFill(kGreen))
      .Add(LineStyle(FK_NONE))
      .Run(640)
      .Char(-13600, -11200, 'C');
  AppendObject(text);
  Zoom(3);
  Paint();
  EXPECT_EQ(engine.glyphs, 1);
  EXPECT_EQ(Page(-13300, -10900), kGreen);
  // The corner mark at the line's top-left corner (device (50, 25)), in
  // exclusive-or over white, beside the outline that crosses it.
  EXPECT_EQ(At(51, 26), kBlack);
  EXPECT_EQ(At(50, 30), kBlack);
}

}  // namespace
