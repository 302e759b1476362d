// The text effects: the guide paths' point lists and walks, and each
// effect on text in a real TrueType face (Arial, served by Liberation Sans)
// through the editing engine, with its refusals, its undo step and a
// failure part-way through the placing.
#include "effects/texteffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/globalblock.h"
#include "model/bounds.h"
#include "model/geometry.h"
#include "model/textservices.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace {

// ---- Tracks over point lists ----------------------------------------------------------

PathTrack TrackOver(const std::vector<CoordPoint>& list, bool closed, int16_t mode = 0) {
  PathTrack t{};
  t.count = int32_t(list.size());
  t.first = 0;
  t.last = t.count - 1;
  t.closed = closed;
  t.mode = mode;
  t.box = kEmptyBox;
  for (CoordPoint p : list) {
    t.box.xmin = std::min(t.box.xmin, p.x);
    t.box.xmax = std::max(t.box.xmax, p.x);
    t.box.ymin = std::min(t.box.ymin, p.y);
    t.box.ymax = std::max(t.box.ymax, p.y);
  }
  return t;
}

TEST(TextEffectTracks, HeightAtXKeepsTheCrossingOfItsMode) {
  // A zig-zag crossed three times at x = 150, and a vertical piece.
  const std::vector<CoordPoint> zig = {{0, 0}, {100, 300}, {200, 0}, {200, 100}, {100, 100}, {100, 500}};
  struct Case {
    const char* what;
    int16_t mode;
    Coord x;
    Coord y;
    int32_t segment;
  } cases[] = {
      {"topmost of three crossings", 0, 150, 150, 1},
      {"lowest of three", 1, 150, 100, 3},
      {"a vertical segment gives its first point", 0, 100, 300, 0},
      {"none: the larger end", 0, 250, 500, -1},
      {"none: the smaller end", 1, -10, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PathTrack t = TrackOver(zig, false, c.mode);
    PathCrossing h = PathHeightAt(t, zig.data(), c.x);
    EXPECT_EQ(h.point.x, c.x);
    EXPECT_EQ(h.point.y, c.y);
    EXPECT_EQ(h.segment, c.segment);
  }
  // A tie goes to the first crossing; the integer formula truncates each
  // quotient on its own.
  const std::vector<CoordPoint> tie = {{0, 10}, {30, 10}, {0, 10}};
  EXPECT_EQ(PathHeightAt(TrackOver(tie, false), tie.data(), 15).segment, 0);
  const std::vector<CoordPoint> slope = {{7, 0}, {10, 10}};
  // 0 + (10 * 8) / 3 - (10 * 7) / 3 = 26 - 23
  EXPECT_EQ(PathHeightAt(TrackOver(slope, false), slope.data(), 8).point.y, 3);
}

TEST(TextEffectTracks, TheWalkGoesBothWaysWrapsAndStops) {
  // A square of side 100, counter-clockwise, closed by its last point.
  const std::vector<CoordPoint> square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  struct Case {
    const char* what;
    bool closed;
    int32_t offset;
    int32_t start;
    CoordPoint reference;
    CoordPoint point;
    double angle;  // of the segment drawn back; 9 for "left as it was"
  } cases[] = {
      {"forwards on the first side", true, 30, 0, {50, 0}, {80, 0}, M_PI},
      {"forwards round a corner", true, 70, 0, {50, 0}, {100, 20}, -M_PI / 2},
      {"backwards onto the side before", true, -120, 1, {100, 50}, {30, 0}, M_PI},
      {"forwards past the start wraps", true, 390, 0, {0, 0}, {0, 10}, M_PI / 2},
      {"backwards past the start wraps", true, -10, 0, {0, 0}, {0, 10}, M_PI / 2},
      {"open: forwards past the end", false, 500, 0, {0, 0}, {0, 0}, 9},
      {"open: backwards past the start", false, -10, 0, {0, 0}, {0, 0}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PathTrack t = TrackOver(square, c.closed);
    CoordPoint q{-1, -1};
    double angle = 9;
    PointAlongPath(c.offset, c.start, c.reference, t, square.data(), &q, &angle);
    EXPECT_EQ(q.x, c.point.x);
    EXPECT_EQ(q.y, c.point.y);
    EXPECT_NEAR(std::remainder(angle - c.angle, 2 * M_PI), 0, 1e-9);
  }
}

// A closed range whose segments have no length never reaches the distance:
// the walk stops at its point after one turn. A long walk round a small
// closed path ends too, at the place whole turns give.
TEST(TextEffectTracks, TheWalkIsBounded) {
  const std::vector<CoordPoint> dot(6, CoordPoint{40, 40});
  PathTrack t = TrackOver(dot, true);
  CoordPoint q{};
  double angle = 1.5;
  PointAlongPath(1000, 2, CoordPoint{40, 40}, t, dot.data(), &q, &angle);
  EXPECT_EQ(q.x, 40);
  EXPECT_EQ(q.y, 40);
  EXPECT_EQ(angle, 1.5);
  const std::vector<CoordPoint> tiny = {{0, 0}, {2, 0}, {0, 0}};
  PathTrack small = TrackOver(tiny, true);
  PointAlongPath(30001, 0, CoordPoint{0, 0}, small, tiny.data(), &q, &angle);
  EXPECT_EQ(q.x, 1);  // 30001 = 7500 turns of 4, then 1
  EXPECT_EQ(q.y, 0);
}

TEST(TextEffectTracks, ReversingMovesTheRangeWithItsPoints) {
  std::vector<CoordPoint> list = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {9, 9}, {8, 8}};
  PathTrack t = TrackOver(list, true);
  t.last = 3;  // the first subpath
  ReversePathTrack(&t, list.data());
  EXPECT_EQ(t.first, 2);
  EXPECT_EQ(t.last, 5);
  EXPECT_EQ(list[2].x, 3);
  EXPECT_EQ(list[5].x, 0);
}

// The point list of a path: curves flattened at their level + 4 (at most
// 7) with the exact end point; the first subpath's range; -1 with a bitmap.
TEST(TextEffectTracks, PathsFlattenIntoTheirPointLists) {
  ObjectWriter w;
  w.Path();
  w.Subpath({0, 300, 0, 300});
  w.Move(0, 0);
  w.LineTo(100, 0);
  int curve = w.Curve(150, 100, 250, 100, 301, 7);
  SetAtomWord(w.at(curve), kCurveLevel, 1);  // flattened at 5: 33 points
  w.Move(500, 500);
  w.LineTo(600, 500);
  w.CloseAll();
  std::vector<uint16_t> path = w.words();
  ASSERT_EQ(CountPathPoints(path.data()), 2 + 33 + 2);
  std::vector<CoordPoint> list(37);
  FlattenPathPoints(path.data(), list.data());
  EXPECT_EQ(list[2].x, 100) << "the curve's start point is included";
  EXPECT_EQ(list[34].x, 301);
  EXPECT_EQ(list[34].y, 7);
  EXPECT_EQ(list[35].x, 500);
  PathTrack t{};
  t.count = 37;
  FirstSubpathRange(path.data(), &t);
  EXPECT_TRUE(t.closed);
  EXPECT_EQ(t.first, 0);
  EXPECT_EQ(t.last, 34);

  SetAtomWord(w.at(curve), kCurveLevel, 9);
  EXPECT_EQ(CountPathPoints(w.words().data()), 2 + 129 + 2) << "level at most 7";
  ObjectWriter b;
  b.Path();
  b.Subpath({0, 100, 0, 100}, SF_BITMAP);
  b.Move(0, 0);
  b.Bitmap(0, 100, 0, 100);
  b.CloseAll();
  EXPECT_EQ(CountPathPoints(b.words().data()), -1);
}

// ---- The effects on text ------------------------------------------------------------

constexpr int16_t kSize = 400, kAdvance = 300;

class TextEffects : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MessageBoxJournalClear();
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
    ASSERT_EQ(FindFontByName("Arial", &font_), 0);
  }
  void TearDown() override {
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FontEngine(FE_RELEASE_BACKENDS, &none);
    FreeFontCatalog();
    EngineTest::TearDown();
  }
  // A new drawing, the fonts kept (their cache lives in the store).
  void Fresh() {
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    EngineTest::TearDown();
    EngineTest::SetUp();
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
    MessageBoxJournalClear();
  }

  // One line of characters every 300 units from (x, y), size 400, with a
  // fill and a line style; setting is the line's rotation.
  std::vector<uint16_t> Text(const char* characters, Coord x, Coord y, int16_t setting = 0) {
    ObjectWriter o;
    o.Text();
    int n = int(std::strlen(characters));
    int line = o.Line({x, Coord(x + kAdvance * n), Coord(y - 90), Coord(y + 300)});
    SetAtomWord(o.at(line), kLineSetting, uint16_t(setting));
    uint16_t run[kTextRunWords];
    MakeTextRunAtom(run, kSize, 0, &font_, 0, 0, 0, 0, 1.0, 0, 0);
    for (uint16_t w : run) o.buf[size_t(o.n++)] = w;
    o.Fill(FK_COLOR);
    o.Style(FK_COLOR);
    for (int i = 0; i < n; ++i)
      o.Char(Coord(x + kAdvance * i), y, uint16_t(uint8_t(characters[i])), kAdvance);
    o.CloseAll();
    return o.words();
  }
  static std::vector<uint16_t> Polyline(const std::vector<CoordPoint>& pts, bool closed = false) {
    ObjectWriter o;
    o.Path();
    o.Subpath({0, 0, 0, 0});
    o.Style(FK_COLOR);
    if (closed)
      o.Move(pts[0].x, pts[0].y);
    else
      o.Start(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) o.LineTo(pts[i].x, pts[i].y);
    o.CloseAll();
    std::vector<uint16_t> w = o.words();
    RecalcObjectBounds(w.data());
    return w;
  }
  static void Insert(const std::vector<uint16_t>& object) {
    Buffer(object);
    ModifyRequest rq{};
    ASSERT_EQ(Modify(MK_DRAW, &rq), 0);
  }
  static void Run(int16_t kind) {
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
    ApplyTextEffect(kind, 1);
  }
  // The objects after the first `guides` of layer 1: the characters.
  static std::vector<std::vector<uint16_t>> Characters(size_t guides) {
    std::vector<std::vector<uint16_t>> out;
    std::vector<uint16_t*> live = Live(1);
    for (size_t i = guides; i < live.size(); ++i) out.emplace_back(live[i], live[i] + AtomLength(live[i]));
    return out;
  }
  // The text converted as it stands: the characters' outlines unbent.
  std::vector<std::vector<uint16_t>> Converted(const char* characters, Coord x, Coord y) {
    Fresh();
    Insert(Text(characters, x, y));
    Run(kTextToPaths);
    std::vector<std::vector<uint16_t>> out = Characters(0);
    Fresh();
    return out;
  }
  // Every stored point of the point atoms of an object's first container,
  // with whether it is an end point.
  struct Stored {
    CoordPoint p;
    bool end;
  };
  static std::vector<Stored> Points(const std::vector<uint16_t>& object) {
    std::vector<Stored> out;
    const uint16_t* sub = object.data() + kInstHeaderWords;
    for (const uint16_t* c = sub + kSubpathHeaderWords; c < sub + AtomLength(sub); c += AtomLength(c)) {
      uint8_t t = AtomTypeByte(c);
      if (t == AT_MOVE_TO || t == AT_START_POINT || t == AT_LINE_TO) out.push_back({AtomPoint(c), true});
      if (t == AT_CURVE_TO)
        for (int i : {kCurveEndX, kCurveC1X, kCurveC2X}) out.push_back({AtomPoint(c, i), i == kCurveEndX});
    }
    return out;
  }
  static Box BoxOf(const std::vector<uint16_t>& object) {
    Box b;
    ObjectBounds(object.data(), &b);
    return b;
  }

  FontCatalogEntry font_{};
};

// Convert to paths: a path per visible character with the text's line
// style and fill; returns, line feeds and blanks give none. One Undo brings
// the text back exactly.
TEST_F(TextEffects, ConvertToPathsGivesAPathPerVisibleCharacter) {
  std::vector<uint16_t> text = Text("Ab c\r\nD", 0, 0);
  Insert(text);
  Drawing before = Shown();
  Run(kTextToPaths);
  std::vector<std::vector<uint16_t>> chars = Characters(0);
  ASSERT_EQ(chars.size(), 4u);
  for (const std::vector<uint16_t>& o : chars) {
    EXPECT_EQ(AtomTypeByte(o.data()), AT_INST);
    const uint16_t* sub = o.data() + kInstHeaderWords;
    EXPECT_EQ(AtomTypeByte(sub + kSubpathHeaderWords), AT_LINE_STYLE);
    EXPECT_EQ(AtomTypeByte(sub + kSubpathHeaderWords + AtomLength(sub + kSubpathHeaderWords)), AT_FILL);
    EXPECT_GT(Points(o).size(), 3u);
  }
  ModifyRequest rq{};
  Modify(MK_UNDO, &rq);
  EXPECT_EQ(Shown(), before);
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// Fit above a horizontal line: every character keeps its outline, moved so
// that the baseline lies on the line, in reading order; the line drawn the
// other way gives the same within a unit. Below, the characters hang from
// it. The guide path stays, deselected; one Undo restores the drawing.
TEST_F(TextEffects, FitToALineStandsOrHangsTheCharacters) {
  const std::vector<std::vector<uint16_t>> flat = Converted("AHB", 1000, 0);
  ASSERT_EQ(flat.size(), 3u);
  struct Case {
    const char* what;
    int16_t kind;
    std::vector<CoordPoint> line;
  } cases[] = {
      {"above, drawn left to right", kTextFitAbovePath, {{0, 2000}, {4000, 2000}}},
      {"above, drawn right to left", kTextFitAbovePath, {{4000, 2000}, {0, 2000}}},
      {"below", kTextFitBelowPath, {{0, 2000}, {4000, 2000}}},
  };
  int16_t top = -32767;
  for (const auto& o : flat) top = std::max(top, BoxOf(o).ymax);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Insert(Polyline(c.line));
    Insert(Text("AHB", 1000, 0));
    ModifyRequest none{};
    Drawing before = Shown();
    Run(c.kind);
    EXPECT_TRUE(MessageBoxJournal().empty());
    std::vector<std::vector<uint16_t>> placed = Characters(1);
    ASSERT_EQ(placed.size(), flat.size());
    const int dy = c.kind == kTextFitAbovePath ? 2000 : 2000 - top;
    for (size_t i = 0; i < flat.size(); ++i) {
      std::vector<Stored> want = Points(flat[i]), got = Points(placed[i]);
      ASSERT_EQ(got.size(), want.size());
      for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(got[k].p.x, want[k].p.x, 1) << i << " " << k;
        EXPECT_NEAR(got[k].p.y, want[k].p.y + dy, 1) << i << " " << k;
      }
    }
    EXPECT_FALSE(AtomFlagByte(Live(1)[0]) & AF_SELECTION) << "the guide is deselected";
    EXPECT_NE(UndoText().find("Undo effect"), std::string::npos) << UndoText();
    Modify(MK_UNDO, &none);
    EXPECT_EQ(Shown(), before);
  }
}

// Inside a quick effect's compound step (no step of its own): the same
// characters, selected, the text gone; the quick effect's one Undo
// restores the drawing.
TEST_F(TextEffects, InsideACallersStepTheEffectTakesNoStepOfItsOwn) {
  Insert(Polyline({{0, 2000}, {4000, 2000}}));
  Insert(Text("AHB", 1000, 0));
  Run(kTextFitAbovePath);
  const std::vector<std::vector<uint16_t>> own = Characters(1);
  Fresh();
  Insert(Polyline({{0, 2000}, {4000, 2000}}));
  Insert(Text("AHB", 1000, 0));
  Drawing before = Shown();
  SelectWhere([](int16_t, int, uint16_t*) { return true; });
  ModifyRequest compound{};
  Modify(MK_BEGIN_COMPOUND, &compound);
  ApplyTextEffect(kTextFitAbovePath, 0);
  Modify(MK_END_COMPOUND, &compound);
  std::vector<std::vector<uint16_t>> placed = Characters(1);
  ASSERT_EQ(placed.size(), own.size());
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_TRUE(AtomFlagByte(Live(1)[i + 1]) & AF_SELECTED) << i;
    SetAtomFlagByte(placed[i].data(), AtomFlagByte(own[i].data()));
    SetUndoMask(placed[i].data(), UndoMask(own[i].data()));
    EXPECT_EQ(placed[i], own[i]) << i;
  }
  ModifyRequest rq{};
  Modify(MK_UNDO, &rq);
  EXPECT_EQ(Shown(), before);
}

// On a circle the characters wrap past its start point (at the top, just
// where the text's centre stands); past an open path's end they all sit at
// the end point with the last angle found.
TEST_F(TextEffects, FitFollowsACircleAndStopsAtAnOpenEnd) {
  std::vector<CoordPoint> circle;
  for (int i = 0; i <= 64; ++i) {
    double a = M_PI / 2 - 2 * M_PI * i / 64;  // clockwise from the top
    circle.push_back({Coord(std::lround(2450 + 1500 * std::cos(a))), Coord(std::lround(1500 * std::sin(a)))});
  }
  Insert(Polyline(circle, true));
  Insert(Text("OOOOOOO", 1400, 3000));  // centred on x = 2450
  Run(kTextFitAbovePath);
  std::vector<std::vector<uint16_t>> placed = Characters(1);
  ASSERT_EQ(placed.size(), 7u);
  std::vector<double> angles;
  for (const auto& o : placed) {
    Box b = BoxOf(o);
    double mx = (b.xmin + b.xmax) / 2.0 - 2450, my = (b.ymin + b.ymax) / 2.0;
    EXPECT_NEAR(std::hypot(mx, my), 1500 + 140, 60) << "on the circle, standing outside it";
    angles.push_back(std::atan2(my, mx));
  }
  for (size_t i = 1; i < angles.size(); ++i)
    EXPECT_NEAR(angles[i - 1] - angles[i], kAdvance / 1640.0, 0.05) << "evenly spaced clockwise " << i;

  Fresh();
  // The centre at x = 900: the fifth and sixth characters' places lie
  // past the end (1200, 200), the fourth on the last segment.
  Insert(Polyline({{0, 0}, {1000, 0}, {1200, 200}}));
  Insert(Text("IIIIII", 0, 500));
  Run(kTextFitAbovePath);
  placed = Characters(1);
  ASSERT_EQ(placed.size(), 6u);
  EXPECT_EQ(placed[4], placed[5]) << "both past the end: the same place and angle";
  EXPECT_NE(placed[3], placed[4]);
  Box last = BoxOf(placed[5]);
  EXPECT_NEAR((last.xmin + last.xmax) / 2.0, 1200, 200);
  EXPECT_NEAR((last.ymin + last.ymax) / 2.0, 200, 200);
}

// Shape to path, above and below a curve: every glyph point moves by the
// path's height at its x, by the integer rule over the flattened list
// (brute force here); below, the text's top follows the path.
TEST_F(TextEffects, ShapeToPathMovesEveryPointByThePathsHeight) {
  const std::vector<std::vector<uint16_t>> flat = Converted("AVE", 300, 0);
  int32_t ymin = 0, height = -32767;
  for (const auto& o : flat)
    for (const Stored& s : Points(o))
      if (s.end) height = std::max<int32_t>(height, s.p.y);
  ObjectWriter w;
  w.Path();
  w.Subpath({0, 0, 0, 0});
  w.Style(FK_COLOR);
  w.Start(0, 1000);
  w.Curve(400, 1800, 800, 200, 1500, 1200);
  w.CloseAll();
  std::vector<uint16_t> curve = w.words();
  RecalcObjectBounds(curve.data());
  // The list: the start, then the curve at its stored level + 4 (the
  // bounds set the level from its size) with its exact end.
  const int level = AtomShort(curve.data() + kInstHeaderWords + kSubpathHeaderWords + kLineStyleWords + kPointWords,
                              kCurveLevel) + 4;
  const int n = 1 << level;
  std::vector<CoordPoint> list(size_t(n) + 2);
  list[0] = {0, 1000};
  FlattenBezier({0, 1000}, {400, 1800}, {800, 200}, {1500, 1200}, short(level), list.data() + 1);
  list[size_t(n) + 1] = {1500, 1200};
  auto heightAt = [&](int x, bool lowest) {
    bool found = false;
    int32_t best = 0;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
      CoordPoint a = list[i], b = list[i + 1];
      if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) continue;
      int32_t dx = b.x - a.x, dy = b.y - a.y;
      int32_t y = dx == 0 ? a.y : a.y + dy * x / dx - dy * a.x / dx;
      if (!found || (lowest ? y < best : y > best)) best = y;
      found = true;
    }
    return best;
  };
  for (bool below : {false, true}) {
    SCOPED_TRACE(below ? "text below the path" : "text above");
    Fresh();
    Insert(curve);
    Insert(Text("AVE", 300, below ? -2000 : 3000));
    Run(kTextShapeToPath);
    std::vector<std::vector<uint16_t>> placed = Characters(1);
    ASSERT_EQ(placed.size(), flat.size());
    for (size_t i = 0; i < flat.size(); ++i) {
      std::vector<Stored> want = Points(flat[i]), got = Points(placed[i]);
      ASSERT_EQ(got.size(), want.size());
      for (size_t k = 0; k < want.size(); ++k) {
        int32_t h = heightAt(want[k].p.x, below) - (below ? height - ymin : 0);
        EXPECT_EQ(got[k].p.x, want[k].p.x);
        EXPECT_EQ(got[k].p.y, want[k].p.y - ymin + h) << i << " " << k;
      }
    }
  }
}

// Shape between two crossing paths: the end points of the capitals lie
// between the paths at their x, whichever path is above there.
TEST_F(TextEffects, ShapeBetweenCrossingPathsStaysBetweenThem) {
  Insert(Polyline({{0, 1500}, {3000, 0}}));
  Insert(Polyline({{0, 0}, {3000, 1500}}));
  Insert(Text("HIMEN", 0, 3000));
  Run(kTextBetweenPaths);
  std::vector<std::vector<uint16_t>> placed = Characters(2);
  ASSERT_EQ(placed.size(), 5u);
  for (const auto& o : placed)
    for (const Stored& s : Points(o)) {
      if (!s.end) continue;
      double a = 1500 - s.p.x / 2.0, b = s.p.x / 2.0;
      EXPECT_GE(s.p.y, std::min(a, b) - 1) << s.p.x;
      EXPECT_LE(s.p.y, std::max(a, b) + 1) << s.p.x;
    }
}

// Refusals: each shows its message under "Text effects" and changes
// nothing, no undo step; a closed guide of one repeated point ends.
TEST_F(TextEffects, WrongSelectionsAreRefused) {
  struct Case {
    const char* what;
    int16_t kind;
    bool text, rotated, bitmap;
    int paths;
    std::vector<CoordPoint> guide;
    const char* message;
  } cases[] = {
      {"nothing to convert", kTextToPaths, false, false, false, 1, {{0, 0}, {100, 0}}, "Select one block of text."},
      {"no path", kTextFitAbovePath, true, false, false, 0, {}, "Select one block of text and one path."},
      {"one path of two", kTextBetweenPaths, true, false, false, 1, {{0, 0}, {900, 0}},
       "Select one block of text and two paths."},
      {"a bitmap path", kTextShapeToPath, true, false, true, 1, {{0, 0}, {900, 0}},
       "Select one block of text and one path."},
      {"rotated text", kTextFitBelowPath, true, true, false, 1, {{0, 0}, {900, 0}}, "Text must be horizontal."},
      {"the text beside the path", kTextFitAbovePath, true, false, false, 1, {{5000, 0}, {6000, 0}},
       "Text centerpoint must be above or below the path."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fresh();
    Insert(Polyline({{0, -900}, {10, -900}}));  // the user's previous step
    for (int i = 0; i < c.paths; ++i) {
      if (c.bitmap) {
        ObjectWriter b;
        b.Path();
        b.Subpath({0, 900, 0, 900}, SF_BITMAP);
        b.Move(0, 0);
        b.Bitmap(0, 900, 0, 900);
        b.CloseAll();
        Insert(b.words());
      } else {
        Insert(Polyline(c.guide));
      }
    }
    if (c.text) Insert(Text("AB", 0, 500, int16_t(c.rotated ? 450 : 0)));
    SelectWhere([](int16_t, int i, uint16_t*) { return i > 0; });
    Drawing before = Shown();
    std::string undo = UndoText();
    MessageBoxJournalClear();
    ApplyTextEffect(c.kind, 1);
    ASSERT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(MessageBoxJournal()[0].caption, "Text effects");
    EXPECT_EQ(MessageBoxJournal()[0].text, c.message);
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(UndoText(), undo);
  }
  // A closed guide of one point repeated: the walk ends, every character
  // at that point.
  Fresh();
  Insert(Text("AB", 0, 500));
  // At the centre of the text's line box as stored (the ink's box).
  Box line = AtomBox(Live(1)[0] + kInstHeaderWords, kLineBox);
  Coord cx = Coord(line.xmin + (line.xmax - line.xmin) / 2);
  Insert(Polyline({{cx, 0}, {cx, 0}, {cx, 0}, {cx, 0}}, true));
  Run(kTextFitAbovePath);
  EXPECT_TRUE(MessageBoxJournal().empty()) << MessageBoxJournal()[0].text;
  EXPECT_EQ(Characters(1).size(), 2u);
}

// The font engine as the program has it, which arms the allocation hook
// once the last glyph has been read: the next allocation, the store's
// block for the third character, fails.
int g_glyphsLeft = 0;
uint16_t ArmingEngine(uint16_t code, FontRequest* rq) {
  uint16_t st = FontEngine(code, rq);
  if (code == FE_GLYPH_OUTLINE && --g_glyphsLeft == 0) KernelTestFailAllocations(1, 1000);
  return st;
}

// A Modify failure at the third character: the drawing is as before the
// command, the text in place and no character placed, and one Undo takes
// the user's previous step back (the command leaves no step of its own,
// and nothing for Redo).
TEST_F(TextEffects, AFailedPlacementLeavesTheDrawingAsBefore) {
  const std::vector<uint16_t> guide = Polyline({{0, 0}, {4000, 0}});
  const std::vector<uint16_t> text = Text("WXYZ", 500, 600);
  // The sizes of the characters' objects, from a run that succeeds.
  Insert(guide);
  Insert(text);
  Run(kTextFitAbovePath);
  std::vector<std::vector<uint16_t>> placed = Characters(1);
  ASSERT_EQ(placed.size(), 4u);
  const int twoFit = int(placed[0].size() + placed[1].size());

  auto (*saved)(uint16_t, FontRequest*) = TextServices.fontEngine;
  bool failedAtThird = false, failedInCallersStep = false;
  // The characters go to layer 2, whose only block is filled so that the
  // first two fit and the third needs a new block (a few sizes round the
  // reckoning, for the words a list keeps besides its records).
  // Run by the frame with its own undo step, and by a quick effect inside
  // the compound step the quick effect holds open.
  for (int slack = -4; slack <= 8; ++slack) {
    const bool callers = slack > 4;
    SCOPED_TRACE(slack);
    Fresh();
    Insert(guide);
    ListCurrentLayer = 2;
    const int filler = int(kBlockAtomWords) - 6 - twoFit + (callers ? slack - 6 : slack);
    ObjectWriter f;
    f.Path();
    f.Subpath({0, 0, 0, 0});
    f.Move(0, 0);
    const int lineTos = (filler - 17) / 4;
    for (int i = 0; i < lineTos; ++i) f.LineTo(Coord(i), 0);
    f.Raw(0, 0x30, uint16_t(filler - 15 - 4 * lineTos));
    f.CloseAll();
    std::vector<uint16_t> fill = f.words();
    ASSERT_EQ(int(fill.size()), filler);
    ListRequest add{};
    add.owner = ListDocumentId;
    add.list = 2;
    add.data = fill.data();
    add.count = uint16_t(fill.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &add), 0);
    ListCurrentLayer = 1;
    Insert(text);  // the user's previous step
    ListCurrentLayer = 2;
    SelectWhere([](int16_t list, int i, uint16_t*) { return list == 1 && i < 2; });
    Drawing before = Shown();
    const std::string undo = UndoText(), redo = RedoText();
    MessageBoxJournalClear();
    g_glyphsLeft = 8;  // measured, then placed
    TextServices.fontEngine = ArmingEngine;
    ModifyRequest compound{};
    if (callers) Modify(MK_BEGIN_COMPOUND, &compound);
    ApplyTextEffect(kTextFitAbovePath, callers ? 0 : 1);
    KernelTestFailAllocation(0);
    TextServices.fontEngine = saved;
    ListCurrentLayer = 1;
    size_t placedNow = Live(2).size() - 1;
    if (callers) {
      if (placedNow == 4) {
        Modify(MK_END_COMPOUND, &compound);
        continue;
      }
      failedInCallersStep = true;
      EXPECT_EQ(Shown(), before);
      Modify(MK_END_COMPOUND, &compound);
      ModifyRequest rq{};
      Modify(MK_UNDO, &rq);
      EXPECT_EQ(Shown(), before) << "the caller's step holds nothing the user sees";
      continue;
    }
    if (placedNow == 4) continue;  // all fitted after all
    failedAtThird = true;
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(UndoText(), undo);
    EXPECT_EQ(RedoText(), redo);
    ASSERT_FALSE(MessageBoxJournal().empty());
    ModifyRequest rq{};
    Modify(MK_UNDO, &rq);
    std::vector<uint16_t*> left = Live(1);
    ASSERT_EQ(left.size(), 1u) << "the text's drawing is taken back";
    EXPECT_EQ(AtomTypeByte(left[0]), AT_INST);
  }
  EXPECT_TRUE(failedAtThird);
  EXPECT_TRUE(failedInCallersStep);
}

}  // namespace
