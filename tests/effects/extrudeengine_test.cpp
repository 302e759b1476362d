// The extrusion of a selection: what goes into the drawing for paths and
// text (back copy at the offset or scale, side faces, front copy, the
// object kept as the undo version), one Undo, several objects, the
// refusals, a stop by the user, a refused work block, glyphs refused or
// too large, and the path at the point limit.
#include "effects/extrudeengine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../model/enginefixture.h"
#include "base/busy.h"
#include "base/readoutcalls.h"
#include "base/standins.h"
#include "effects/envelope.h"
#include "model/atomedit.h"
#include "model/bounds.h"
#include "model/textservices.h"
#include "shapes.h"
#include "text/fonts.h"

using namespace shapes;

namespace {

ExtrudeRequest ParallelRequest(double degrees, double depth, bool removeHidden = false, bool shaded = false) {
  ExtrudeRequest rq{};
  rq.projection = kExtrudeParallel;
  rq.angle = degrees;
  rq.parallelDepth = depth;
  rq.removeHidden = removeHidden;
  rq.shaded = shaded;
  rq.lightAngle = 45;
  return rq;
}

ExtrudeRequest PerspectiveRequest(Coord vx, Coord vy, double backScale) {
  ExtrudeRequest rq{};
  rq.projection = kExtrudePerspective;
  rq.vanishX = vx;
  rq.vanishY = vy;
  rq.backScale = backScale;
  rq.perspectiveDepth = 1152;
  return rq;
}

// Every point atom of a path's subpaths: end points and control points.
std::vector<CoordPoint> PointsOf(const uint16_t* object) {
  std::vector<CoordPoint> out;
  for (const uint16_t* sub : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(sub) != AT_SUBPATH) continue;
    for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) {
      uint8_t t = AtomTypeByte(a);
      if (t < AT_START_POINT || t > AT_CURVE_TO) continue;
      out.push_back(AtomPoint(a, kPointX));
      if (t == AT_CURVE_TO) {
        out.push_back(AtomPoint(a, kCurveC1X));
        out.push_back(AtomPoint(a, kCurveC2X));
      }
    }
  }
  return out;
}

// The character positions of a text object.
std::vector<CoordPoint> CharsOf(const uint16_t* text) {
  std::vector<CoordPoint> out;
  for (const uint16_t* line : ChildAtoms(text, kInstHeaderWords))
    if (AtomTypeByte(line) == AT_TEXT_LINE)
      for (const uint16_t* c : ChildAtoms(line, kTextLineHeaderWords))
        if (AtomTypeByte(c) == AT_TEXT_CHAR) out.push_back(AtomPoint(c, kCharX));
  return out;
}

// A font engine whose every glyph is a 400-unit square with a square hole
// (eight sides); it refuses `refuseCode`, and gives `hugeCode` a glyph of
// line-tos too large for one object.
uint16_t refuseCode = 0, hugeCode = 0;
uint16_t SquareEngine(uint16_t code, FontRequest* rq) {
  if (code != FE_GLYPH_OUTLINE) return 0;
  if (refuseCode && rq->character == refuseCode) return 1;
  uint16_t* d = rq->destination;
  int n = kGlyphHeaderWords;
  for (int i = 0; i < n; ++i) d[i] = 0;
  auto square = [&](Coord a, Coord b) {
    n += MakeMoveToAtom(d + n, PackPoint(a, a), 0);
    n += MakeLineToAtom(d + n, PackPoint(b, a), 0);
    n += MakeLineToAtom(d + n, PackPoint(b, b), 0);
    n += MakeLineToAtom(d + n, PackPoint(a, b), 0);
    n += MakeLineToAtom(d + n, PackPoint(a, a), 0);
  };
  square(0, 400);
  square(100, 300);
  if (hugeCode && rq->character == hugeCode)
    while (n + kPointWords <= 16300) n += MakeLineToAtom(d + n, PackPoint(Coord(n % 400), 0), 0);
  SetAtomHeader(d, 0, AT_GLYPH_SUBPATH, uint16_t(n));
  return 0;
}

std::vector<uint16_t> TextOf(const char* characters) {
  ObjectWriter o;
  o.Text();
  o.Line({0, 2000, -400, 400});
  uint16_t run[kTextRunWords];
  MakeTextRunAtom(run, 400, 0, &CurrentFont, 0, 0, 0, 0, 1.0, 0, 0);
  for (uint16_t w : run) o.buf[size_t(o.n++)] = w;
  o.Fill(FK_COLOR);
  o.Style(FK_COLOR);
  for (int i = 0; characters[i]; ++i) o.Char(Coord(500 * i), 0, uint16_t(uint8_t(characters[i])));
  o.CloseAll();
  return o.words();
}

class Extrude : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MessageBoxJournalClear();
    ClearEntryCallJournal();
    savedEngine_ = TextServices.fontEngine;
    savedProgress_ = ReadoutProgressService;
    gauge_.clear();
    ReadoutProgressService = [](int16_t level, int32_t done, int32_t total) -> uint32_t {
      gauge_.push_back({level, done, total});
      return 0;
    };
    refuseCode = hugeCode = 0;
  }
  void TearDown() override {
    TextServices.fontEngine = savedEngine_;
    ReadoutProgressService = savedProgress_;
    EngineTest::TearDown();
  }
  // Inserts the objects, each selected.
  void Place(const std::vector<std::vector<uint16_t>>& objects) {
    placed_ = objects;
    for (std::vector<uint16_t>& w : placed_) {
      SetAtomFlagByte(w.data(), AF_BUILT | AF_SELECTED);
      RecalcObjectBounds(w.data());
      ListRequest rq{};
      rq.owner = ListDocumentId;
      rq.list = 1;
      rq.data = w.data();
      rq.count = uint16_t(w.size());
      ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0);
    }
  }
  static std::vector<uint16_t> Square(int x = 0) {
    return MakeObject({Rect(x, 0, x + 1000, 1000)});
  }
  struct Gauge {
    int16_t level;
    int32_t done, total;
  };
  // The side faces in drawing order: live paths in a group none of the
  // placed objects has (their copies keep theirs), counted by runs of one
  // group, which is one object's or one character's faces.
  std::vector<int32_t> FaceGroups() const {
    std::vector<int32_t> out;
    int16_t last = 0;
    for (const uint16_t* r : Live(1)) {
      int16_t group = AtomShort(r, kInstGroupId);
      bool copy = AtomTypeByte(r) != AT_INST;
      for (const std::vector<uint16_t>& w : placed_) copy = copy || group == AtomShort(w.data(), kInstGroupId);
      if (copy) {
        last = 0;
        continue;
      }
      if (out.empty() || group != last) out.push_back(0);
      ++out.back();
      last = group;
    }
    return out;
  }
  int FaceGroupCount() const { return int(FaceGroups().size()); }
  static inline std::vector<Gauge> gauge_;
  std::vector<std::vector<uint16_t>> placed_;
  uint16_t (*savedEngine_)(uint16_t, FontRequest*) = nullptr;
  uint32_t (*savedProgress_)(int16_t, int32_t, int32_t) = nullptr;
};

void ExpectMovedBy(const uint16_t* copy, const uint16_t* original, int dx, int dy) {
  std::vector<CoordPoint> a = PointsOf(copy), b = PointsOf(original);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x + dx);
    EXPECT_EQ(a[i].y, b[i].y + dy);
  }
}

// A path goes in as its back copy, then its front copy, in front of the
// object, which stays behind them as the undo version; one Undo restores
// the drawing word for word.
TEST_F(Extrude, ParallelPathGetsBackAndFrontCopiesInOneStep) {
  Place({Square()});
  const Drawing before = Shown();
  ExtrudeRequest rq = ParallelRequest(45, 1152);
  ASSERT_EQ(ExtrudeSelection(1, &rq), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 6u);
  const int d = RoundToShort(1152 * std::cos(45 * 0.01745329252));
  ExpectMovedBy(live[0], placed_[0].data(), d, d);
  EXPECT_TRUE(AtomFlagByte(live[0]) & AF_SELECTED);
  ExpectMovedBy(live[5], placed_[0].data(), 0, 0);
  EXPECT_FALSE(AtomFlagByte(live[5]) & AF_SELECTED);
  std::vector<uint16_t*> all = Records(1);
  ASSERT_EQ(all.size(), 7u);
  EXPECT_TRUE(IsOldVersion(all[6]));
  EXPECT_EQ(FaceGroups(), std::vector<int32_t>{4});
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(Shown(), before);
}

TEST_F(Extrude, PerspectiveBackCopyIsScaledTowardTheVanishingPoint) {
  Place({MakeObject({shapes::Ellipse(1000, 1000, 500, 300)})});
  ExtrudeRequest rq = PerspectiveRequest(-5184, -2272, 0.75);
  ASSERT_EQ(ExtrudeSelection(1, &rq), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_GT(live.size(), 2u);
  std::vector<CoordPoint> back = PointsOf(live[0]), front = PointsOf(placed_[0].data());
  ASSERT_EQ(back.size(), front.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].x, RoundToShort(-5184 + (front[i].x + 5184) * 0.75));
    EXPECT_EQ(back[i].y, RoundToShort(-2272 + (front[i].y + 2272) * 0.75));
  }
  ExpectMovedBy(live.back(), placed_[0].data(), 0, 0);
  EXPECT_EQ(FaceGroupCount(), 1);
}

TEST_F(Extrude, RemoveHiddenLeavesNoBackCopy) {
  Place({Square()});
  ExtrudeRequest rq = ParallelRequest(45, 500, true);
  ASSERT_EQ(ExtrudeSelection(1, &rq), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 3u);
  ExpectMovedBy(live[2], placed_[0].data(), 0, 0);
  EXPECT_EQ(FaceGroups(), std::vector<int32_t>{2}) << "only the top and right sides face the viewer";
}

// Each object is extruded on its own, its pieces just in front of it, so a
// later object still covers an earlier extrusion; the gauge counts objects.
TEST_F(Extrude, SeveralObjectsEachInFrontOfItself) {
  Place({Square(0), Square(5000)});
  ExtrudeRequest rq = ParallelRequest(0, 300);
  ASSERT_EQ(ExtrudeSelection(1, &rq), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 12u);
  ExpectMovedBy(live[0], placed_[0].data(), 300, 0);
  ExpectMovedBy(live[5], placed_[0].data(), 0, 0);
  ExpectMovedBy(live[6], placed_[1].data(), 300, 0);
  ExpectMovedBy(live[11], placed_[1].data(), 0, 0);
  EXPECT_EQ(FaceGroups(), (std::vector<int32_t>{4, 4}));
  std::vector<Gauge> top;
  for (const Gauge& g : gauge_)
    if (g.level == 0) top.push_back(g);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].done, 0);
  EXPECT_EQ(top[2].done, 2);
  EXPECT_EQ(top[2].total, 2);
}

std::vector<uint16_t> WithEnvelope(std::vector<uint16_t> object, uint8_t type) {
  std::vector<uint16_t> e(EnvelopeRecordWords(kWarpMesh));
  MakeEnvelopeRecord(e.data(), type, Box{0, 1000, 0, 1000}, kWarpMesh);
  object.insert(object.begin() + kInstHeaderWords, e.begin(), e.end());
  SetAtomLength(object.data(), uint16_t(object.size()));
  return object;
}

// Bitmaps, warped objects and objects with perspective are refused with a
// message each, in that order; nothing changes and the result is 0.
TEST_F(Extrude, RefusalsChangeNothing) {
  const char* bitmaps = "Deselect any bitmaps before trying to\nextrude selected objects.";
  const char* warped = "Make any warped objects permanent before\ntrying to extrude selected objects.";
  const char* perspective = "Make any objects that have perspective\npermanent before trying to extrude selected objects.";
  struct Case {
    std::vector<std::vector<uint16_t>> objects;
    std::vector<const char*> messages;
  };
  const Case cases[] = {
      {{Square(), MakeBitmapObject(2000, 3000, 0, 1000)}, {bitmaps}},
      {{WithEnvelope(Square(), AT_WARP)}, {warped}},
      {{WithEnvelope(Square(), AT_PERSPECTIVE), Square(3000)}, {perspective}},
      {{WithEnvelope(Square(), AT_PERSPECTIVE), MakeBitmapObject(2000, 3000, 0, 1000), WithEnvelope(Square(), AT_WARP)},
       {bitmaps, warped, perspective}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages.back());
    TearDown();
    SetUp();
    Place(c.objects);
    const Drawing before = Shown();
    const std::string undo = UndoText();
    ExtrudeRequest rq = ParallelRequest(45, 500);
    EXPECT_EQ(ExtrudeSelection(1, &rq), 0);
    ASSERT_EQ(MessageBoxJournal().size(), c.messages.size());
    for (size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(MessageBoxJournal()[i].caption, "Extrude");
      EXPECT_EQ(MessageBoxJournal()[i].text, c.messages[i]);
    }
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(Records(1).size(), c.objects.size());
    EXPECT_EQ(UndoText(), undo);
  }
}

// A perspective back copy of a text scales its lines, characters and the
// sizes and spacings of its runs about the vanishing point.
TEST(ScaleObjectAbout, TextPositionsAndSizes) {
  std::vector<uint16_t> text = TextOf("AB");
  ScaleObjectAbout(text.data(), 1000, -1000, 0.5);
  std::vector<CoordPoint> chars = CharsOf(text.data());
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].x, 500);
  EXPECT_EQ(chars[0].y, -500);
  EXPECT_EQ(chars[1].x, 750);
  const uint16_t* line = text.data() + kInstHeaderWords;
  EXPECT_EQ(AtomShort(line, kLineBox + kBoxXMin), 500);
  EXPECT_EQ(AtomShort(line, kLineBox + kBoxXMax + 0), 1500);
  const uint16_t* run = line + kTextLineHeaderWords;
  ASSERT_EQ(AtomTypeByte(run), AT_TEXT_RUN);
  EXPECT_EQ(AtomShort(run, kRunSize), 200);
}

// Without a work block the engine answers 5602 and nothing happens.
TEST_F(Extrude, RefusedWorkBlock) {
  Place({Square()});
  const Drawing before = Shown();
  ExtrudeRequest rq = ParallelRequest(45, 500);
  KernelTestFailAllocation(1);
  EXPECT_EQ(ExtrudeSelection(1, &rq), kExtrudeNoBlock);
  KernelTestFailAllocation(0);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(Records(1).size(), 1u);
}

// A stop asked for by the user ends the current object with its front copy
// and copies the rest unchanged; the gauge still reaches its end.
TEST_F(Extrude, StopLeavesTheRestAsItWas) {
  Place({Square(0), Square(5000), Square(9000)});
  ExtrudeRequest rq = ParallelRequest(0, 300);
  BeginWaitCursor();
  SetUserAbort();
  uint16_t result = ExtrudeSelection(1, &rq);
  EndWaitCursor();
  ClearUserAbort();
  ASSERT_EQ(result, 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 4u);
  ExpectMovedBy(live[0], placed_[0].data(), 300, 0);
  ExpectMovedBy(live[1], placed_[0].data(), 0, 0);
  ExpectMovedBy(live[2], placed_[1].data(), 0, 0);
  ExpectMovedBy(live[3], placed_[2].data(), 0, 0);
  EXPECT_EQ(FaceGroupCount(), 0);
  ASSERT_FALSE(gauge_.empty());
  const Gauge& last = gauge_.back();
  EXPECT_EQ(last.level, 0);
  EXPECT_EQ(last.done, 3);
  EXPECT_EQ(last.total, 3);
}

// A stop asked for while the faces are sorted ends that object with its
// front copy and no faces (a half-made order would draw hidden sides over
// visible ones); the rest of the selection is only copied.
TEST_F(Extrude, StopDuringTheSortWritesNoFaces) {
  Place({Square(0), Square(5000)});
  ReadoutProgressService = [](int16_t level, int32_t done, int32_t total) -> uint32_t {
    // The sort of the square's four faces opens its gauge at 0 of 3.
    if (level == 2 && done == 0 && total == 3) SetUserAbort();
    return 0;
  };
  ExtrudeRequest rq = ParallelRequest(0, 300);
  uint16_t result = ExtrudeSelection(1, &rq);
  ClearUserAbort();
  ASSERT_EQ(result, 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 3u);
  ExpectMovedBy(live[0], placed_[0].data(), 300, 0);
  ExpectMovedBy(live[1], placed_[0].data(), 0, 0);
  ExpectMovedBy(live[2], placed_[1].data(), 0, 0);
  EXPECT_EQ(FaceGroupCount(), 0);
}

// A text keeps its text as back and front copies; each visible character's
// glyph gets faces, blanks and returns none; one Undo restores it.
TEST_F(Extrude, TextIsExtrudedCharacterByCharacter) {
  TextServices.fontEngine = SquareEngine;
  Place({TextOf("O O\rO")});
  const Drawing before = Shown();
  ExtrudeRequest rq = ParallelRequest(90, 200);
  ASSERT_EQ(ExtrudeSelection(1, &rq), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 26u);
  EXPECT_EQ(AtomTypeByte(live[0]), AT_INSTTEXT);
  EXPECT_EQ(AtomTypeByte(live[25]), AT_INSTTEXT);
  std::vector<CoordPoint> back = CharsOf(live[0]), front = CharsOf(live[25]), original = CharsOf(placed_[0].data());
  ASSERT_EQ(back.size(), original.size());
  for (size_t i = 0; i < back.size(); ++i) {
    EXPECT_EQ(back[i].x, original[i].x);
    EXPECT_EQ(back[i].y, original[i].y + 200);
    EXPECT_EQ(front[i].x, original[i].x);
    EXPECT_EQ(front[i].y, original[i].y);
  }
  EXPECT_EQ(FaceGroups(), (std::vector<int32_t>{8, 8, 8}));
  ASSERT_LE(Modify(MK_UNDO, nullptr), 1);
  EXPECT_EQ(Shown(), before);
}

// A glyph the font engine refuses, or one too large for the glyph block's
// object, ends the text's extrusion; its front copy still goes in.
TEST_F(Extrude, RefusedOrOversizedGlyphEndsTheText) {
  for (bool huge : {false, true}) {
    SCOPED_TRACE(huge ? "too large" : "refused");
    TearDown();
    SetUp();
    TextServices.fontEngine = SquareEngine;
    (huge ? hugeCode : refuseCode) = 'B';
    Place({TextOf("ABC")});
    ExtrudeRequest rq = ParallelRequest(90, 200);
    ASSERT_EQ(ExtrudeSelection(1, &rq), 0);
    EXPECT_EQ(FaceGroups(), std::vector<int32_t>{8}) << "only the A";
    std::vector<uint16_t*> live = Live(1);
    ASSERT_EQ(live.size(), 10u);
    EXPECT_EQ(CharsOf(live.back()).size(), 3u);
  }
}

// The program's own font engine with the default face (Arial, served by
// Liberation Sans): real glyph outlines with curves get faces.
TEST_F(Extrude, TextInTheDefaultFace) {
  BuildFontCatalog();
  FontRequest none{};
  FontEngine(FE_PROBE, &none);
  ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
  FontCatalogEntry saved = CurrentFont;
  ASSERT_EQ(FindFontByName("Arial", &CurrentFont), 0);
  Place({TextOf("Ab c")});
  CurrentFont = saved;
  ExtrudeRequest rq = PerspectiveRequest(-5000, 3000, 0.8);
  uint16_t result = ExtrudeSelection(1, &rq);
  FontEngine(FE_DISCARD_CACHE, &none);
  FontEngine(FE_RELEASE_BACKENDS, &none);
  FreeFontCatalog();
  ASSERT_EQ(result, 0);
  std::vector<int32_t> faces = FaceGroups();
  ASSERT_EQ(faces.size(), 3u);
  int total = 0;
  for (int32_t n : faces) {
    EXPECT_GT(n, 2);
    total += n;
  }
  EXPECT_EQ(Live(1).size(), size_t(2 + total));
}

// A shaded curve that would take the path past the largest object warns
// once; the extrusion completes with fewer pieces.
TEST_F(Extrude, PathAtThePointLimitStillExtrudes) {
  Contour c = shapes::Ellipse(0, 0, 7000, 7000);
  std::vector<uint16_t> probe = MakeObject({c});
  int room = (kMaxAtomWords - int(probe.size())) / kPointWords - 2;
  Contour lines{{20000, 0}, {}, AT_START_POINT};
  // A convex run of line-tos: its closing chord crosses nothing.
  for (int i = 1; i <= room; ++i) lines.segments.push_back(Segment{false, {}, {}, {Coord(20000 + 3 * i), Coord(i * i / 2000)}});
  Place({MakeObject({c, lines})});
  ExtrudeRequest rq = ParallelRequest(45, 300, false, true);
  ASSERT_EQ(ExtrudeSelection(1, &rq), 0);
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_EQ(MessageBoxJournal()[0].text, "This action would exceed the maximum\nnumber of points for a path.");
  EXPECT_EQ(FaceGroupCount(), 1);
  EXPECT_GT(Live(1).size(), 2u);
}

}  // namespace
