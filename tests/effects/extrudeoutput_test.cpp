// The face objects of an extrusion: the atoms of straight and curved faces
// in both projections, the states after the last face, the line and fill
// rules, the shading's lightness and colour, the rotation's sine and cosine
// with and without the start-up table, a whole shaded extrusion of a path
// and a text with its groups and its Undo, and the sides as a Preview view
// draws them.
#include "effects/extrudeoutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../model/enginefixture.h"
#include "base/utilities.h"
#include "effects/extrudeengine.h"
#include "effects/extrudefaces.h"
#include "effects/extrudeorder.h"
#include "model/atomedit.h"
#include "model/bounds.h"
#include "model/colormodel.h"
#include "model/geometry.h"
#include "model/textservices.h"
#include "render/renderer.h"
#include "shapes.h"
#include "tests/render/view_fixture.h"

namespace {

constexpr double kRadiansPerDegree = 0.01745329252;
constexpr double kPi = 3.14159265358979323846;

// One point atom of a face.
struct PointAtomSeen {
  uint8_t type, flags;
  CoordPoint p, c1, c2;
  int16_t level;
};

std::vector<PointAtomSeen> PointAtoms(const uint16_t* object) {
  std::vector<PointAtomSeen> out;
  for (const uint16_t* sub : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(sub) != AT_SUBPATH) continue;
    for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) {
      uint8_t t = AtomTypeByte(a);
      if (t < AT_START_POINT || t > AT_CURVE_TO) continue;
      PointAtomSeen s{t, AtomFlagByte(a), AtomPoint(a, kPointX), {}, {}, 0};
      if (t == AT_CURVE_TO) {
        s.c1 = AtomPoint(a, kCurveC1X);
        s.c2 = AtomPoint(a, kCurveC2X);
        s.level = AtomShort(a, kCurveLevel);
      }
      out.push_back(s);
    }
  }
  return out;
}

// The first atom of a type inside the object's first subpath.
const uint16_t* FirstOf(const uint16_t* object, uint8_t type) {
  for (const uint16_t* sub : ChildAtoms(object, kInstHeaderWords))
    if (AtomTypeByte(sub) == AT_SUBPATH)
      for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords))
        if (AtomTypeByte(a) == type) return a;
  return nullptr;
}

void ExpectPoint(CoordPoint seen, CoordPoint expected) {
  EXPECT_EQ(seen.x, expected.x);
  EXPECT_EQ(seen.y, expected.y);
}

bool operator==(const ColorValue& a, const ColorValue& b) {
  return a.magenta == b.magenta && a.cyan == b.cyan && a.black == b.black && a.yellow == b.yellow &&
         a.tint == b.tint && a.marker == b.marker;
}

// Red ink at full tint, and its display form.
constexpr ColorValue kRedInk{200, 0, 0, 200, 200, 128};
constexpr DisplayColor kRedShown{0, 0, 255, 0};
constexpr ColorValue kBlueInk{0, 200, 0, 0, 200, 128};
constexpr DisplayColor kBlueShown{255, 0, 0, 0};

// An empty drawing (the next group is 1001) and a work block.
class FaceOutput : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    work_ = std::make_unique<ExtrudeWork>();
    *work_ = ExtrudeWork{};
    buffer_.assign(8192, 0xEEEE);
  }
  void Parallel(Coord dx, Coord dy) {
    work_->request.projection = kExtrudeParallel;
    work_->dx = dx;
    work_->dy = dy;
  }
  void Perspective(Coord vx, Coord vy, double backScale) {
    work_->request.projection = kExtrudePerspective;
    work_->request.vanishX = vx;
    work_->request.vanishY = vy;
    work_->request.backScale = backScale;
  }
  // Runs the output state to its end; the objects written, and the state
  // that followed the last face.
  std::vector<std::vector<uint16_t>> Output(uint16_t state, uint16_t* next) {
    std::vector<std::vector<uint16_t>> out;
    work_->outputSubState = 0;
    uint16_t s = OutputNextFace(*work_, buffer_.data(), state);
    EXPECT_EQ(s, state) << "the first call only begins";
    EXPECT_EQ(buffer_[0], 0);
    for (int guard = 0; s == state && guard < kMaxExtrudeFaces + 1; ++guard) {
      s = OutputNextFace(*work_, buffer_.data(), state);
      if (buffer_[0] > 1) out.emplace_back(buffer_.begin() + 1, buffer_.begin() + buffer_[0]);
    }
    *next = s;
    return out;
  }
  void Capture(uint16_t fillKind, const ColorValue& fill, const DisplayColor& fillShown, uint16_t lineKind,
               const ColorValue& line, const DisplayColor& lineShown, uint16_t width) {
    work_->fill.kind = fillKind;
    std::memcpy(work_->fill.value, &fill, 6);
    std::memcpy(work_->fill.display, &fillShown, 4);
    work_->line.kind = lineKind;
    std::memcpy(work_->line.value, &line, 6);
    std::memcpy(work_->line.display, &lineShown, 4);
    work_->line.width = width;
  }
  void OneStraightFace(CoordPoint from, CoordPoint to) {
    work_->faces[0] = ExtrudeFace{kStraightFace, 0, {ExtrudeEdge{1, from, {}, {}, to}}};
    work_->faceCount = 1;
    work_->sortIndex[0] = 0;
  }
  std::unique_ptr<ExtrudeWork> work_;
  std::vector<uint16_t> buffer_;
};

// Each side of a rectangle moved by (dx, dy) is a closed quadrilateral: its
// front edge, the same edge moved, back to its start; every point built,
// the object selected, its box worked out, all in the group a new group
// would get. After the last face a path goes on to its front copy.
TEST_F(FaceOutput, RectangleSidesAreQuadrilaterals) {
  Parallel(300, 200);
  work_->request.angle = 33.69;
  work_->extrusionAngle = uint16_t(33.69 * 182.04444444444445);
  std::vector<uint16_t> rect = shapes::MakeObject({shapes::Rect(0, 0, 1000, 600)});
  rect.resize(4096);
  BuildSideCurves(*work_, rect.data());
  BuildFaces(*work_, rect.data(), 12);
  ASSERT_EQ(work_->faceCount, 4);
  for (uint16_t i = 0; i < 4; ++i) work_->sortIndex[i] = i;
  uint16_t next = 0;
  std::vector<std::vector<uint16_t>> faces = Output(14, &next);
  EXPECT_EQ(next, kExtrudeObjectDone);
  ASSERT_EQ(faces.size(), 4u);
  const CoordPoint corners[] = {{0, 0}, {1000, 0}, {1000, 600}, {0, 600}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const uint16_t* f = faces[size_t(i)].data();
    EXPECT_EQ(AtomTypeByte(f), AT_INST);
    EXPECT_EQ(AtomShort(f, kInstGroupId), kFirstGroupId);
    EXPECT_TRUE(AtomFlagByte(f) & AF_SELECTED);
    EXPECT_EQ(AtomLength(f), faces[size_t(i)].size());
    const CoordPoint p0 = corners[i], p1 = corners[i + 1];
    const CoordPoint b0{Coord(p0.x + 300), Coord(p0.y + 200)}, b1{Coord(p1.x + 300), Coord(p1.y + 200)};
    std::vector<PointAtomSeen> atoms = PointAtoms(f);
    ASSERT_EQ(atoms.size(), 5u);
    const uint8_t types[] = {AT_MOVE_TO, AT_LINE_TO, AT_LINE_TO, AT_LINE_TO, AT_LINE_TO};
    const CoordPoint points[] = {p0, p1, b1, b0, p0};
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(atoms[size_t(k)].type, types[k]);
      EXPECT_EQ(atoms[size_t(k)].flags, 0x80);
      ExpectPoint(atoms[size_t(k)].p, points[k]);
    }
    const uint16_t* sub = f + kInstHeaderWords;
    EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxXMin), std::min(p0.x, p1.x));
    EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxXMax), std::max(b0.x, b1.x));
    EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxYMin), std::min(p0.y, p1.y));
    EXPECT_EQ(AtomShort(sub, kSubpathBox + kBoxYMax), std::max(b0.y, b1.y));
  }
}

// A curved face of five edges toward a vanishing point: the five curves
// forward, a line to the back, the five curves backward over the back
// points (controls exchanged), a closing line: eleven segments and the
// close. A character's last face returns to the character state.
TEST_F(FaceOutput, CurvedBandOverTheBackPoints) {
  Perspective(-2000, 3000, 0.6);
  ExtrudeFace& f = work_->faces[0];
  f.kind = kCurvedFace;
  f.edgeCount = 5;
  CoordPoint at{0, 0};
  for (int i = 0; i < 5; ++i) {
    CoordPoint to{Coord(at.x + 800), Coord(at.y + (i % 2 ? 300 : -200))};
    f.edges[i] = ExtrudeEdge{2, at, {Coord(at.x + 200), Coord(at.y + 400)}, {Coord(to.x - 250), Coord(to.y - 350)}, to};
    at = to;
  }
  work_->faceCount = 1;
  work_->sortIndex[0] = 0;
  work_->charsDone = 2;
  uint16_t next = 0;
  std::vector<std::vector<uint16_t>> faces = Output(21, &next);
  EXPECT_EQ(next, 20);
  EXPECT_EQ(work_->charsDone, 3);
  ASSERT_EQ(faces.size(), 1u);
  auto back = [](CoordPoint p) {
    return CoordPoint{RoundToShort(-2000 + (p.x + 2000) * 0.6), RoundToShort(3000 + (p.y - 3000) * 0.6)};
  };
  std::vector<PointAtomSeen> atoms = PointAtoms(faces[0].data());
  ASSERT_EQ(atoms.size(), 13u);
  EXPECT_EQ(atoms[0].type, AT_MOVE_TO);
  ExpectPoint(atoms[0].p, f.edges[0].start);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(::testing::Message() << "forward " << i);
    const ExtrudeEdge& e = f.edges[i];
    const PointAtomSeen& a = atoms[size_t(1 + i)];
    EXPECT_EQ(a.type, AT_CURVE_TO);
    ExpectPoint(a.p, e.end);
    ExpectPoint(a.c1, e.control1);
    ExpectPoint(a.c2, e.control2);
    EXPECT_EQ(a.level, BezierLevel(e.start, e.control1, e.control2, e.end));
  }
  EXPECT_EQ(atoms[6].type, AT_LINE_TO);
  ExpectPoint(atoms[6].p, back(f.edges[4].end));
  for (int i = 4; i >= 0; --i) {
    SCOPED_TRACE(::testing::Message() << "backward " << i);
    const ExtrudeEdge& e = f.edges[i];
    const PointAtomSeen& a = atoms[size_t(7 + 4 - i)];
    EXPECT_EQ(a.type, AT_CURVE_TO);
    ExpectPoint(a.p, back(e.start));
    ExpectPoint(a.c1, back(e.control2));
    ExpectPoint(a.c2, back(e.control1));
    EXPECT_EQ(a.level, BezierLevel(back(e.end), back(e.control2), back(e.control1), back(e.start)));
  }
  EXPECT_EQ(atoms[12].type, AT_LINE_TO);
  ExpectPoint(atoms[12].p, f.edges[0].start);
  for (const PointAtomSeen& a : atoms) EXPECT_EQ(a.flags, 0x80);
}

// A parallel back point past the edge of the coordinate space stays on it.
TEST_F(FaceOutput, BackPointsDoNotWrap) {
  Parallel(2000, -2000);
  CoordPoint p = BackPoint(*work_, CoordPoint{32000, -31500});
  EXPECT_EQ(p.x, 32767);
  EXPECT_EQ(p.y, -32767);
  Perspective(-30000, 30000, 2.5);
  p = BackPoint(*work_, CoordPoint{30000, -30000});
  EXPECT_EQ(p.x, 32767);
  EXPECT_EQ(p.y, -32767);
}

// No faces: nothing is written and the object goes on at once.
TEST_F(FaceOutput, NoFaces) {
  Parallel(100, 100);
  uint16_t next = 0;
  EXPECT_TRUE(Output(18, &next).empty());
  EXPECT_EQ(next, kExtrudeObjectDone);
}

// The line and fill a face takes. Unshaded: the object's coloured fill and
// line as they are. Shaded: a solid fill is shaded and has no outline; with
// no fill (or a pattern) the face has no fill but keeps the outline.
TEST_F(FaceOutput, LineAndFillRules) {
  struct Case {
    const char* what;
    bool shaded;
    uint16_t fillKind, lineKind;
    uint8_t faceLine, faceFill;  // the kinds the face gets
  };
  const Case cases[] = {
      {"unshaded, colour", false, FK_COLOR, FK_COLOR, FK_COLOR, FK_COLOR},
      {"unshaded, named colours", false, FK_NAMED_259, FK_NAMED_258, FK_COLOR, FK_COLOR},
      {"unshaded, gradient and no line", false, FK_GRADIENT, FK_NONE, FK_NONE, FK_NONE},
      {"shaded, solid fill", true, FK_COLOR, FK_COLOR, FK_NONE, FK_COLOR},
      {"shaded, no fill", true, FK_NONE, FK_COLOR, FK_COLOR, FK_NONE},
      {"shaded, pattern", true, FK_PATTERN, FK_NAMED_259, FK_COLOR, FK_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Parallel(100, 100);
    work_->request.shaded = c.shaded;
    work_->lightAngle = 16384;
    Capture(c.fillKind, kRedInk, kRedShown, c.lineKind, kBlueInk, kBlueShown, 48);
    OneStraightFace({0, 0}, {1000, 0});
    uint16_t next = 0;
    std::vector<std::vector<uint16_t>> faces = Output(c.shaded ? 18 : 14, &next);
    ASSERT_EQ(faces.size(), 1u);
    const uint16_t* line = FirstOf(faces[0].data(), AT_LINE_STYLE);
    const uint16_t* fill = FirstOf(faces[0].data(), AT_FILL);
    ASSERT_TRUE(line && fill);
    EXPECT_EQ(AtomFlagByte(line), c.faceLine);
    EXPECT_EQ(AtomFlagByte(fill), c.faceFill);
    if (c.faceLine == FK_COLOR) {
      EXPECT_TRUE(AtomColorValue(line, kLineColorValueByte) == kBlueInk);
      EXPECT_EQ(AtomDisplayColor(line, kLineColorDisplayByte).blue, 255);
      EXPECT_EQ(AtomWord(line, kLineWidth), 48);
    }
    if (c.faceFill == FK_COLOR && !c.shaded) {
      EXPECT_TRUE(AtomColorValue(fill, kColorValueByte) == kRedInk);
      EXPECT_EQ(AtomDisplayColor(fill, kColorDisplayByte).red, 255);
    }
    if (c.faceFill == FK_COLOR && c.shaded) {
      // The edge runs along +x, its normal points up, at the light.
      ColorValue v{};
      DisplayColor d{};
      ShadedColor(kRedInk, kLitLightness, &v, &d);
      EXPECT_TRUE(AtomColorValue(fill, kColorValueByte) == v);
      EXPECT_EQ(AtomDisplayColor(fill, kColorDisplayByte).red, d.red);
      EXPECT_EQ(AtomDisplayColor(fill, kColorDisplayByte).green, d.green);
    }
  }
}

// Lightness 190 for a face whose normal (either one) points at the light,
// 50 at a right angle, 200 × cos in between, over the whole circle.
TEST(FaceLightness, FollowsTheCosineOfTheNearerNormal) {
  EXPECT_EQ(FaceLightness(0, 16384), kLitLightness);
  EXPECT_EQ(FaceLightness(0, 49152), kLitLightness);
  EXPECT_EQ(FaceLightness(0, 0), kUnlitLightness);
  EXPECT_EQ(FaceLightness(0, 32768), kUnlitLightness);
  EXPECT_EQ(FaceLightness(16384, 32768 + 10923), 100) << "60 degrees off";
  EXPECT_EQ(FaceLightness(16384, 10923), 100) << "60 degrees off the other normal";
  for (int face : {0, 5000, 40000}) {
    for (int light = 0; light < 65536; light += 97) {
      SCOPED_TRACE(::testing::Message() << "face " << face << " light " << light);
      const double off = (light - face - 16384) * 2 * kPi / 65536;
      double expected = 200 * std::fabs(std::cos(off));
      expected = std::min(190.0, std::max(50.0, expected));
      EXPECT_NEAR(FaceLightness(uint16_t(face), uint16_t(light)), expected, 1.01);
    }
  }
}

// The shade keeps the fill's hue and saturation and takes the lightness;
// its display form is the colour before black (black 0).
TEST(ShadedColor, HueAndSaturationKeptLightnessSet) {
  const ColorValue fills[] = {kRedInk, kBlueInk, ColorValue{120, 30, 20, 160, 200, 128},
                              ColorValue{200, 0, 0, 200, 100, 128}};
  for (const ColorValue& fill : fills) {
    int16_t r, g, b, h, s, l;
    CmykToRgb(fill.cyan, fill.magenta, fill.yellow, fill.black, fill.tint, fill.marker, &r, &g, &b);
    RgbToHsl(r, g, b, &h, &s, &l);
    for (int16_t lightness : {kUnlitLightness, int16_t(120), kLitLightness}) {
      SCOPED_TRACE(::testing::Message() << int(fill.magenta) << "/" << int(fill.cyan) << " at " << lightness);
      ColorValue v{};
      DisplayColor d{};
      ShadedColor(fill, lightness, &v, &d);
      EXPECT_EQ(d.black, 0);
      EXPECT_EQ(v.tint, 200);
      EXPECT_EQ(v.marker, 0);
      int16_t h2, s2, l2;
      RgbToHsl(d.red, d.green, d.blue, &h2, &s2, &l2);
      EXPECT_NEAR(l2, lightness, 1);
      EXPECT_NEAR(h2, h, 2);
      EXPECT_NEAR(s2, s, 3);
      int16_t r2, g2, b2;
      CmykToRgb(v.cyan, v.magenta, v.yellow, v.black, v.tint, v.marker, &r2, &g2, &b2);
      EXPECT_NEAR(r2, d.red, 2);
      EXPECT_NEAR(g2, d.green, 2);
      EXPECT_NEAR(b2, d.blue, 2);
    }
  }
}

// Within 12 of 16384 × cos and sin at every angle, from the start-up table
// and from its constant words when the table could not be allocated.
TEST(CordicSinCos, EveryAngleWithAndWithoutTheTable) {
  ASSERT_EQ(CordicTable(), nullptr);
  for (bool table : {false, true}) {
    SCOPED_TRACE(table ? "table" : "constant words");
    if (table) {
      InitCordicTable();
      ASSERT_NE(CordicTable(), nullptr);
    }
    int worst = 0;
    for (int a = 0; a < 65536; ++a) {
      int16_t s = 0, c = 0;
      CordicSinCos(uint16_t(a), &s, &c);
      const double t = a * 2 * kPi / 65536;
      worst = std::max(worst, int(std::lround(std::fabs(s - 16384 * std::sin(t)))));
      worst = std::max(worst, int(std::lround(std::fabs(c - 16384 * std::cos(t)))));
    }
    EXPECT_LE(worst, 12);
    int16_t s = 0, c = 0;
    // The 14 truncating steps leave the axes a few units off.
    CordicSinCos(0, &s, &c);
    EXPECT_NEAR(c, 16384, 4);
    EXPECT_NEAR(s, 0, 4);
    CordicSinCos(0x4000, &s, &c);
    EXPECT_NEAR(c, 0, 4);
    EXPECT_NEAR(s, 16384, 4);
  }
  FreeCordicTable();
}

// ---- Whole extrusions --------------------------------------------------------------------

// A path of one closed polygon with a solid fill and a line.
std::vector<uint16_t> FilledPolygon(const std::vector<CoordPoint>& pts, const ColorValue& fill, int16_t group) {
  ObjectWriter o;
  o.Path(group);
  o.Subpath();
  o.Style(FK_COLOR);
  int f = o.Fill(FK_COLOR);
  SetAtomColor(o.at(f), kColorDisplayByte, kColorValueByte, fill);
  o.Move(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) o.LineTo(pts[i].x, pts[i].y);
  o.LineTo(pts[0].x, pts[0].y);
  o.CloseAll();
  std::vector<uint16_t> w = o.words();
  RecalcObjectBounds(w.data());
  return w;
}

// Every glyph a 300-unit square.
uint16_t SquareGlyphs(uint16_t code, FontRequest* rq) {
  if (code != FE_GLYPH_OUTLINE) return 0;
  uint16_t* d = rq->destination;
  int n = kGlyphHeaderWords;
  for (int i = 0; i < n; ++i) d[i] = 0;
  const CoordPoint corners[] = {{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}};
  n += MakeMoveToAtom(d + n, PackPoint(0, 0), 0);
  for (int i = 1; i < 5; ++i) n += MakeLineToAtom(d + n, PackPoint(corners[i].x, corners[i].y), 0);
  SetAtomHeader(d, 0, AT_GLYPH_SUBPATH, uint16_t(n));
  return 0;
}

class ShadedExtrusion : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = TextServices.fontEngine;
    TextServices.fontEngine = SquareGlyphs;
  }
  void TearDown() override {
    TextServices.fontEngine = saved_;
    EngineTest::TearDown();
  }
  static void Place(std::vector<uint16_t> w) {
    SetAtomFlagByte(w.data(), AF_BUILT | AF_SELECTED);
    RecalcObjectBounds(w.data());
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = 1;
    rq.data = w.data();
    rq.count = uint16_t(w.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0);
  }
  static ExtrudeRequest Request(double degrees, double depth, double light) {
    ExtrudeRequest rq{};
    rq.projection = kExtrudeParallel;
    rq.angle = degrees;
    rq.parallelDepth = depth;
    rq.shaded = 1;
    rq.lightAngle = light;
    return rq;
  }
  uint16_t (*saved_)(uint16_t, FontRequest*) = nullptr;
};

std::vector<uint16_t> TextObject(const char* characters) {
  ObjectWriter o;
  o.Text();
  o.Line({0, 2000, -400, 400});
  uint16_t run[kTextRunWords];
  MakeTextRunAtom(run, 400, 0, &CurrentFont, 0, 0, 0, 0, 1.0, 0, 0);
  for (uint16_t w : run) o.buf[size_t(o.n++)] = w;
  int f = o.Fill(FK_COLOR);
  SetAtomColor(o.at(f), kColorDisplayByte, kColorValueByte, kBlueInk);
  o.Style(FK_NONE);
  for (int i = 0; characters[i]; ++i) o.Char(Coord(500 * i), 0, uint16_t(uint8_t(characters[i])));
  o.CloseAll();
  return o.words();
}

// A shaded extrusion of a path and a text: the path's faces share one new
// group, each character's faces one of their own; the faces are shaded
// without outlines; one Undo gives the drawing back word for word.
TEST_F(ShadedExtrusion, PathAndTextGroupsAndOneUndo) {
  Place(FilledPolygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, kRedInk, 1234));
  Place(TextObject("A B"));
  const Drawing before = Shown();
  ExtrudeRequest rq = Request(45, 400, 90);
  ASSERT_EQ(ExtrudeSelection(1, &rq), 0);
  std::vector<uint16_t*> live = Live(1);
  // The path: back copy, four faces, front copy; the text: back copy, four
  // faces for each of its two visible characters, front copy.
  ASSERT_EQ(live.size(), 6u + 10u);
  std::vector<int16_t> groups;
  for (size_t i : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u}) {
    const uint16_t* f = live[i];
    EXPECT_EQ(AtomTypeByte(f), AT_INST);
    EXPECT_EQ(AtomFlagByte(FirstOf(f, AT_LINE_STYLE)), FK_NONE);
    EXPECT_EQ(AtomFlagByte(FirstOf(f, AT_FILL)), FK_COLOR);
    EXPECT_EQ(AtomDisplayColor(FirstOf(f, AT_FILL), kColorDisplayByte).black, 0) << "a shade";
    groups.push_back(AtomShort(f, kInstGroupId));
  }
  EXPECT_EQ(AtomShort(live[0], kInstGroupId), 1234);
  EXPECT_EQ(AtomShort(live[5], kInstGroupId), 1234);
  EXPECT_EQ(AtomTypeByte(live[6]), AT_INSTTEXT);
  EXPECT_EQ(AtomTypeByte(live[15]), AT_INSTTEXT);
  const int16_t path = groups[0], first = groups[4], second = groups[8];
  EXPECT_GT(path, 1234);
  EXPECT_NE(first, path);
  EXPECT_NE(second, first);
  EXPECT_NE(second, path);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(groups[size_t(i)], i < 4 ? path : i < 8 ? first : second) << i;
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(Shown(), before);
}

// A square extruded up and to the right in a Preview view: the hidden
// bottom side is written before the visible right side, so where the two
// overlap (right of the square, below the back copy) the right side's
// shade shows. Lit from the right, the right side is light, the bottom
// dark.
TEST_F(ShadedExtrusion, VisibleSideDrawnOverTheHiddenOne) {
  Place(FilledPolygon({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, kRedInk, 0));
  ExtrudeRequest rq = Request(45, 1152, 0);
  ASSERT_EQ(ExtrudeSelection(1, &rq), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 6u);
  const uint16_t *bottom = nullptr, *right = nullptr;
  int bottomAt = -1, rightAt = -1;
  for (int i = 1; i <= 4; ++i) {
    std::vector<PointAtomSeen> a = PointAtoms(live[size_t(i)]);
    ASSERT_EQ(a.size(), 5u);
    if (a[0].p.y == 0 && a[1].p.y == 0) bottom = live[size_t(i)], bottomAt = i;
    if (a[0].p.x == 1000 && a[1].p.x == 1000) right = live[size_t(i)], rightAt = i;
  }
  ASSERT_TRUE(bottom && right);
  EXPECT_LT(bottomAt, rightAt);
  DisplayColor lit = AtomDisplayColor(FirstOf(right, AT_FILL), kColorDisplayByte);
  DisplayColor dark = AtomDisplayColor(FirstOf(bottom, AT_FILL), kColorDisplayByte);
  ASSERT_NE(DisplayScreenColor(lit), DisplayScreenColor(dark));

  StripedDrawingView view;
  view.Open(200, 200, -200, 2200);
  ViewSlots[0].viewKind = kViewPreview;
  RenderRequest paint{};
  paint.viewSlot = 0;
  paint.rect[2] = ViewSlots[0].drawing.right;
  paint.rect[3] = ViewSlots[0].drawing.bottom;
  RenderView(RM_DOCUMENT, &paint);
  // 16 units to a pixel at 100 %; the overlap around (1204, 407).
  auto pixel = [&](int x, int y) { return GetPixel(view.surface->dc(), (x + 200) / 16, (2200 - y) / 16) & 0xFFFFFF; };
  EXPECT_EQ(pixel(1204, 407), DisplayScreenColor(lit));
  // Under the front copy its own fill shows.
  EXPECT_EQ(pixel(500, 500), DisplayScreenColor(AtomDisplayColor(FirstOf(live[5], AT_FILL), kColorDisplayByte)));
  view.Close();
}

}  // namespace
