// The Warp and Perspective commands through the editing engine: add,
// remove, copy and paste with their undo steps, making envelopes permanent,
// and the hit tests of warped objects.
#include "effects/envelopecommands.h"

#include <gtest/gtest.h>

#include <vector>

#include "../model/enginefixture.h"
#include "base/globalblock.h"
#include "base/viewtable.h"
#include "model/currentattributes.h"
#include "effects/envelope.h"
#include "model/bounds.h"
#include "model/textservices.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace {

// A closed rectangle path with line and fill, its lower-left corner at
// (x, y).
std::vector<uint16_t> Rectangle(Coord x, Coord y, Coord w, Coord h) {
  ObjectWriter o;
  o.Path();
  o.Subpath({x, Coord(x + w), y, Coord(y + h)});
  o.Style(FK_COLOR);
  o.Fill(FK_COLOR);
  o.Move(x, y);
  o.LineTo(Coord(x + w), y);
  o.LineTo(Coord(x + w), Coord(y + h));
  o.LineTo(x, Coord(y + h));
  o.LineTo(x, y);
  o.CloseAll();
  return o.words();
}

std::vector<uint16_t> Record(uint8_t type, Box box, EnvelopeMesh mesh) {
  std::vector<uint16_t> r(EnvelopeRecordWords(mesh));
  MakeEnvelopeRecord(r.data(), type, box, mesh);
  return r;
}

// The object with the envelope put in front of its first atom, its boxes
// recomputed.
std::vector<uint16_t> WithEnvelope(std::vector<uint16_t> object, const std::vector<uint16_t>& envelope) {
  object.insert(object.begin() + kInstHeaderWords, envelope.begin(), envelope.end());
  SetAtomLength(object.data(), uint16_t(object.size()));
  RecalcObjectBounds(object.data());
  return object;
}

void MoveOutline(std::vector<uint16_t>& r, int dx, int dy) {
  for (size_t at = kSubpathHeaderWords; at < r.size(); at += AtomLength(&r[at])) {
    uint16_t* c = &r[at];
    auto move = [&](int i) {
      SetAtomWord(c, i, uint16_t(AtomShort(c, i) + dx));
      SetAtomWord(c, i + 1, uint16_t(AtomShort(c, i + 1) + dy));
    };
    if (AtomTypeByte(c) == AT_MOVE_TO) move(kPointX);
    if (AtomTypeByte(c) == AT_CURVE_TO)
      for (int i : {kCurveC1X, kCurveC2X, kCurveEndX}) move(i);
  }
}

// Maps points through an envelope record as the renderers do.
struct Mapping {
  explicit Mapping(std::vector<uint16_t> record) : r(std::move(record)) {
    WarpRequest rq{0, r.data(), {}};
    WarpCommand(AtomTypeByte(r.data()) == AT_WARP ? WC_BUILD_WARP : WC_BUILD_PERSPECTIVE, &rq);
    WarpCommand(WC_ACTIVATE, &rq);
  }
  ~Mapping() {
    WarpRequest rq{};
    WarpCommand(WC_POP, &rq);
  }
  CoordPoint operator()(CoordPoint p) const {
    int16_t xy[2] = {p.x, p.y};
    WarpRequest rq{1, xy, {}};
    WarpCommand(WC_MAP_POINTS, &rq);
    return CoordPoint{xy[0], xy[1]};
  }
  std::vector<uint16_t> r;
};

CoordPoint PointOf(const uint16_t* a, int index) { return CoordPoint{AtomShort(a, index), AtomShort(a, index + 1)}; }

// The children of the first subpath of an object.
std::vector<const uint16_t*> FirstSubpathChildren(const uint16_t* object) {
  std::vector<const uint16_t*> out;
  const uint16_t* end = object + AtomLength(object);
  for (const uint16_t* a = object + kInstHeaderWords; a < end; a += AtomLength(a)) {
    if (AtomTypeByte(a) != AT_SUBPATH) continue;
    for (const uint16_t* c = a + kSubpathHeaderWords; c < a + AtomLength(a); c += AtomLength(c)) out.push_back(c);
    break;
  }
  return out;
}

class EnvelopeCommands : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MessageBoxJournalClear();
    WarpRequest rq{};
    WarpCommand(WC_FREE_ALL, &rq);
    savedEngine_ = TextServices.fontEngine;
  }
  void TearDown() override {
    TextServices.fontEngine = savedEngine_;
    WarpRequest rq{};
    WarpCommand(WC_FREE_ALL, &rq);
    EXPECT_EQ(WarpStackDepth(), 0);
    EngineTest::TearDown();
  }
  static void Insert(const std::vector<uint16_t>& object) {
    Buffer(object);
    ModifyRequest rq{};
    ASSERT_EQ(Modify(MK_DRAW, &rq), 0);
  }
  static int16_t Command(uint16_t code, EnvelopeMesh mesh = kWarpMesh) {
    WarpRequest rq{};
    rq.mesh[0] = mesh.columns;
    rq.mesh[1] = mesh.columnSubdivisions;
    rq.mesh[2] = mesh.rows;
    rq.mesh[3] = mesh.rowSubdivisions;
    return WarpCommand(code, &rq);
  }
  static uint16_t Permanent() {
    GlobalLockRef buffer(AtomBuffer);
    return MakeEnvelopesPermanent(buffer.As<uint16_t>(), kPermanentText | kPermanentPaths);
  }
  static std::vector<uint16_t> Words(const uint16_t* object) {
    return std::vector<uint16_t>(object, object + AtomLength(object));
  }
  uint16_t (*savedEngine_)(uint16_t, FontRequest*) = nullptr;
};

// ---- Add, remove, copy and paste -------------------------------------------------------

// The envelope of a box one unit past whole cells is the record of the
// initial outline, first in the object.
TEST_F(EnvelopeCommands, AddPutsTheInitialOutlineFirst) {
  Insert(Rectangle(0, 0, 101, 71));
  ASSERT_EQ(Command(WC_ADD_WARP), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 1u);
  std::vector<uint16_t> want = Record(AT_WARP, Box{0, 101, 0, 71}, kWarpMesh);
  const uint16_t* envelope = live[0] + kInstHeaderWords;
  EXPECT_EQ(std::vector<uint16_t>(envelope, envelope + AtomLength(envelope)), want);
  EXPECT_TRUE(MessageBoxJournal().empty());
}

TEST_F(EnvelopeCommands, AddRefusesAnythingButOnePathOrText) {
  struct Case {
    const char* name;
    int objects;
    bool bitmap;
    uint16_t code;
    const char* caption;
    const char* text;
  } cases[] = {
      {"nothing selected", 0, false, WC_ADD_WARP, "Warp", "Select one path or text object"},
      {"two selected", 2, false, WC_ADD_PERSPECTIVE, "Perspective", "Select one path or text object"},
      {"a bitmap", 1, true, WC_ADD_WARP, "Warp", "can't be applied to bitmap objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (int i = 0; i < c.objects; ++i) {
      ObjectWriter o;
      o.Path();
      o.Subpath({0, 100, 0, 100}, int16_t(c.bitmap ? SF_BITMAP : 0));
      o.Move(0, 0);
      o.LineTo(100, 100);
      if (c.bitmap) o.Bitmap(0, 100, 0, 100);
      o.CloseAll();
      Insert(o.words());
    }
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
    Drawing before = Shown();
    std::string undo = UndoText();
    MessageBoxJournalClear();
    EXPECT_EQ(Command(c.code), -1);
    ASSERT_EQ(MessageBoxJournal().size(), 1u);
    EXPECT_EQ(MessageBoxJournal()[0].caption, c.caption);
    EXPECT_NE(MessageBoxJournal()[0].text.find(c.text), std::string::npos) << MessageBoxJournal()[0].text;
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(UndoText(), undo) << "no undo step";
  }
}

// Add is two steps (the old warp removed, the new envelope put in), Remove
// and Paste one each; every Undo gives back the atoms exactly. An Add over
// a perspective replaces it.
TEST_F(EnvelopeCommands, UndoStepsGiveBackTheAtomsExactly) {
  Insert(Rectangle(0, 0, 1600, 1600));
  Drawing plain = Shown();
  ASSERT_EQ(Command(WC_ADD_PERSPECTIVE, kPerspectiveMesh), 0);
  Drawing perspective = Shown();
  ASSERT_EQ(Command(WC_ADD_WARP), 0);
  Drawing warped = Shown();
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(AtomTypeByte(live[0] + kInstHeaderWords), AT_WARP);
  EXPECT_NE(AtomTypeByte(live[0] + kInstHeaderWords + AtomLength(live[0] + kInstHeaderWords)), AT_PERSPECTIVE)
      << "the perspective was replaced, not stacked";
  ModifyRequest undo{};
  Modify(MK_UNDO, &undo);
  Modify(MK_UNDO, &undo);
  EXPECT_EQ(Shown(), perspective) << "two undos take the warp back";
  Modify(MK_REDO, &undo);
  Modify(MK_REDO, &undo);
  EXPECT_EQ(Shown(), warped);
  SelectOnly(1, 0);
  ASSERT_EQ(Command(WC_REMOVE_WARP), 0);
  EXPECT_EQ(Shown(), plain);
  Modify(MK_UNDO, &undo);
  EXPECT_EQ(Shown(), warped);
  SelectOnly(1, 0);
  ASSERT_EQ(Command(WC_COPY_WARP), 0);
  ASSERT_EQ(Command(WC_REMOVE_WARP), 0);
  ASSERT_EQ(Command(WC_PASTE_WARP), 0);
  EXPECT_EQ(Shown(), warped) << "the copied warp pasted back where it was";
  Modify(MK_UNDO, &undo);
  EXPECT_EQ(Shown(), plain);
}

// A warp copied from one object and pasted onto another elsewhere draws the
// other's image on the copied outline.
TEST_F(EnvelopeCommands, PasteOntoAnObjectElsewherePutsItsImageOnTheCopiedOutline) {
  Insert(WithEnvelope(Rectangle(0, 0, 2400, 2400), Record(AT_WARP, Box{0, 2400, 0, 2400}, kWarpMesh)));
  Insert(Rectangle(6000, 3000, 1200, 600));
  SelectOnly(1, 0);
  ASSERT_EQ(Command(WC_COPY_WARP), 0);
  SelectOnly(1, 1);
  ASSERT_EQ(Command(WC_PASTE_WARP), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 2u);
  const uint16_t* envelope = live[1] + kInstHeaderWords;
  ASSERT_EQ(AtomTypeByte(envelope), AT_WARP);
  Mapping map(std::vector<uint16_t>(envelope, envelope + AtomLength(envelope)));
  const CoordPoint corners[][2] = {{{6000, 3000}, {0, 0}},
                                   {{7200, 3000}, {2400, 0}},
                                   {{7200, 3600}, {2400, 2400}},
                                   {{6000, 3600}, {0, 2400}}};
  for (const auto& c : corners) {
    CoordPoint p = map(c[0]);
    EXPECT_EQ(p.x, c[1].x) << c[0].x << "," << c[0].y;
    EXPECT_EQ(p.y, c[1].y) << c[0].x << "," << c[0].y;
  }
  Box box;
  ObjectBounds(live[1], &box);
  EXPECT_EQ(box.xmin, 0);
  EXPECT_EQ(box.xmax, 2400);
}

// ---- Permanent ------------------------------------------------------------------------

// Under a warp every straight side becomes the curve through the mapped
// thirds of the side; under a perspective the sides stay straight, their
// ends mapped. One Undo brings the original back.
TEST_F(EnvelopeCommands, PermanentBakesTheMappedPoints) {
  for (uint8_t type : {AT_WARP, AT_PERSPECTIVE}) {
    SCOPED_TRACE(int(type));
    TearDown();
    SetUp();
    std::vector<uint16_t> e = Record(type, Box{0, 2400, 0, 2400}, type == AT_WARP ? kWarpMesh : kPerspectiveMesh);
    MoveOutline(e, 500, 0);
    // The top right corner pulled out, so the mapping is no mere move.
    for (size_t at = kSubpathHeaderWords; at < e.size(); at += AtomLength(&e[at])) {
      uint16_t* c = &e[at];
      if (AtomTypeByte(c) == AT_CURVE_TO && AtomShort(c, kCurveEndX) == 2900 && AtomShort(c, kCurveEndY) == 2400) {
        SetAtomWord(c, kCurveEndX, 3300);
        SetAtomWord(c, kCurveEndY, 2800);
      }
    }
    std::vector<uint16_t> original = WithEnvelope(Rectangle(300, 600, 1500, 900), e);
    Insert(original);
    Drawing before = Shown();
    ASSERT_EQ(Permanent(), 0);
    std::vector<uint16_t*> live = Live(1);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(AtomFlagByte(live[0]) & 0x46, 0) << "no marks are left";
    EXPECT_NE(AtomTypeByte(live[0] + kInstHeaderWords), type) << "the envelope is baked in";
    std::vector<const uint16_t*> children = FirstSubpathChildren(live[0]);
    Mapping map(e);
    const CoordPoint corners[] = {{300, 600}, {1800, 600}, {1800, 1500}, {300, 1500}, {300, 600}};
    std::vector<const uint16_t*> points;
    for (const uint16_t* c : children)
      if (AtomTypeByte(c) >= AT_START_POINT && AtomTypeByte(c) <= AT_CURVE_TO) points.push_back(c);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(AtomTypeByte(points[0]), AT_MOVE_TO);
    EXPECT_EQ(PointOf(points[0], kPointX).x, map(corners[0]).x);
    for (int k = 1; k < 5; ++k) {
      SCOPED_TRACE(k);
      CoordPoint from = corners[k - 1], to = corners[k];
      if (type == AT_PERSPECTIVE) {
        ASSERT_EQ(AtomTypeByte(points[size_t(k)]), AT_LINE_TO);
        EXPECT_EQ(PointOf(points[size_t(k)], kPointX).x, map(to).x);
        EXPECT_EQ(PointOf(points[size_t(k)], kPointX).y, map(to).y);
        continue;
      }
      ASSERT_EQ(AtomTypeByte(points[size_t(k)]), AT_CURVE_TO);
      CoordPoint c1{Coord(from.x + (to.x - from.x) / 3), Coord(from.y + (to.y - from.y) / 3)};
      CoordPoint c2{Coord(from.x + 2 * (to.x - from.x) / 3), Coord(from.y + 2 * (to.y - from.y) / 3)};
      for (auto [index, source] : {std::pair{kCurveC1X, c1}, std::pair{kCurveC2X, c2}, std::pair{kCurveEndX, to}}) {
        EXPECT_EQ(PointOf(points[size_t(k)], index).x, map(source).x);
        EXPECT_EQ(PointOf(points[size_t(k)], index).y, map(source).y);
      }
    }
    ModifyRequest undo{};
    Modify(MK_UNDO, &undo);
    EXPECT_EQ(Shown(), before) << "one undo step";
    // The baked copy as it is made: under a warp its curves carry the flags
    // of baked curves.
    std::vector<uint16_t> buffer(kMaxAtomWords + 1);
    ASSERT_EQ(MakePathMeshPermanent(original.data(), buffer.data()), 0);
    int curves = 0;
    for (const uint16_t* c : FirstSubpathChildren(buffer.data() + 1))
      if (AtomTypeByte(c) == AT_CURVE_TO) curves += (AtomFlagByte(c) & 0x96) == 0x96;
    EXPECT_EQ(curves, type == AT_WARP ? 4 : 0);
  }
}

// ---- Text -----------------------------------------------------------------------------

// A font engine whose every glyph is an "O" of 400 units: an outer square
// and a square hole; it refuses the character `refuse` (0 for none).
uint16_t refuseCode = 0;
uint16_t OEngine(uint16_t code, FontRequest* rq) {
  if (code != FE_GLYPH_OUTLINE) return 0;
  if (refuseCode && rq->character == refuseCode) return 1;
  ObjectWriter g;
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
  SetAtomHeader(d, 0, AT_GLYPH_SUBPATH, uint16_t(n));
  return 0;
}

// A text line of characters every 500 units from (x, 0), size 400, with a
// fill of the kind and a line style.
std::vector<uint16_t> Text(const char* characters, int16_t fill = FK_COLOR) {
  ObjectWriter o;
  o.Text();
  o.Line({0, 2000, -400, 400});
  uint16_t run[kTextRunWords];
  MakeTextRunAtom(run, 400, 0, &CurrentFont, 0, 0, 0, 0, 1.0, 0, 0);
  for (uint16_t w : run) o.buf[size_t(o.n++)] = w;
  o.Fill(fill);
  o.Style(FK_COLOR);
  for (int i = 0; characters[i]; ++i) o.Char(Coord(500 * i), 0, uint16_t(uint8_t(characters[i])));
  o.CloseAll();
  return o.words();
}

TEST_F(EnvelopeCommands, PermanentTextGivesAPathPerVisibleCharacter) {
  TextServices.fontEngine = OEngine;
  refuseCode = 0;
  std::vector<uint16_t> e = Record(AT_WARP, Box{-1200, 1200, -1200, 1200}, kWarpMesh);
  MoveOutline(e, 4000, 0);
  Insert(WithEnvelope(Text("O O\rO"), e));
  ASSERT_EQ(Permanent(), 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 3u) << "blanks and returns make none";
  for (uint16_t* o : live) {
    EXPECT_EQ(AtomTypeByte(o), AT_INST);
    std::vector<const uint16_t*> children = FirstSubpathChildren(o);
    ASSERT_GE(children.size(), 3u);
    EXPECT_EQ(AtomTypeByte(children[0]), AT_LINE_STYLE);
    EXPECT_EQ(AtomTypeByte(children[1]), AT_FILL);
  }
  // The first "O" moved with the envelope: its outer corner at (4000, 0).
  std::vector<const uint16_t*> first = FirstSubpathChildren(live[0]);
  EXPECT_EQ(PointOf(first[2], kPointX).x, 4000);
  EXPECT_EQ(PointOf(first[2], kPointX).y, 0);
}

// The same with the program's own font engine and the default face (Arial,
// served by Liberation Sans): real glyph outlines, one path each.
TEST_F(EnvelopeCommands, PermanentTextInTheDefaultFace) {
  BuildFontCatalog();
  FontRequest none{};
  FontEngine(FE_PROBE, &none);
  ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
  FontCatalogEntry saved = CurrentFont;
  ASSERT_EQ(FindFontByName("Arial", &CurrentFont), 0);
  Insert(Text("Ab c"));
  CurrentFont = saved;
  uint16_t result = Permanent();
  FontEngine(FE_DISCARD_CACHE, &none);
  FontEngine(FE_RELEASE_BACKENDS, &none);
  FreeFontCatalog();
  ASSERT_EQ(result, 0);
  std::vector<uint16_t*> live = Live(1);
  ASSERT_EQ(live.size(), 3u);
  for (uint16_t* o : live) {
    std::vector<const uint16_t*> children = FirstSubpathChildren(o);
    ASSERT_GE(children.size(), 6u);
    EXPECT_EQ(AtomTypeByte(children[0]), AT_LINE_STYLE);
    EXPECT_EQ(AtomTypeByte(children[1]), AT_FILL);
    EXPECT_EQ(AtomTypeByte(children[2]), AT_MOVE_TO);
    Box box;
    ObjectBounds(o, &box);
    EXPECT_GT(box.xmax - box.xmin, 50) << "a glyph of some size";
    EXPECT_LT(box.xmax - box.xmin, 600);
  }
}

// A glyph refused at the third character, or no block for the glyphs: the
// text stays whole and no copies are left.
TEST_F(EnvelopeCommands, AFailedTextBakeLeavesTheTextAndNoCopies) {
  TextServices.fontEngine = OEngine;
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "glyph refused" : "no glyph block");
    TearDown();
    SetUp();
    TextServices.fontEngine = OEngine;
    refuseCode = refuse ? 'C' : 0;
    Insert(Text("ABCD"));
    Drawing before = Shown();
    if (!refuse) KernelTestFailAllocation(1);
    EXPECT_EQ(Permanent(), 0);
    KernelTestFailAllocation(0);
    EXPECT_EQ(Shown(), before);
  }
  refuseCode = 0;
}

// ---- Hit tests ------------------------------------------------------------------------

TEST_F(EnvelopeCommands, WarpedObjectsAreHitWhereTheyAreDrawn) {
  TextServices.fontEngine = OEngine;
  refuseCode = 0;
  std::vector<uint16_t> e = Record(AT_WARP, Box{-1200, 1200, -1200, 1200}, kWarpMesh);
  MoveOutline(e, 4000, 0);
  std::vector<uint16_t> text = WithEnvelope(Text("O"), e);
  std::vector<uint16_t> unfilled = WithEnvelope(Text("O", FK_NONE), e);
  std::vector<uint16_t> path = WithEnvelope(Rectangle(0, 0, 400, 400), e);
  struct Case {
    const char* name;
    Coord x, y;
    uint16_t inside, nearText, nearPath;
  } cases[] = {
      {"the ink of the O", 4050, 200, 1, 0, 0},
      {"its hole", 4200, 200, 0, 0, 0},
      {"on its outer edge", 4000, 200, 1, 1, 1},
      {"just beside its edge", 3990, 200, 0, 1, 1},
      {"far from every segment", 4200, 600, 0, 0, 0},
      {"where it is stored", 50, 200, 0, 0, 0},
      {"outside the envelope", 6000, 200, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t index = 7;
    EXPECT_EQ(PointInWarpedText(text.data(), CoordPoint{c.x, c.y}, &index), c.inside);
    EXPECT_EQ(index, c.inside ? 0 : -1);
    EXPECT_EQ(PointNearWarpedText(text.data(), c.x, c.y, 16, &index), c.nearText);
    EXPECT_EQ(PointNearWarpedPath(path.data(), c.x, c.y, 16), c.nearPath);
    EXPECT_EQ(PointInWarpedText(unfilled.data(), CoordPoint{c.x, c.y}, &index), 0) << "an unfilled glyph";
  }
}

}  // namespace

namespace {

// The redraw after Permanent: every open view, the box grown by the handle
// size, in Preview views also by six line widths; an empty box redraws
// nothing.
TEST(InvalidateBoxInViews, GrowsByHandlesAndInPreviewsByLineWidths) {
  static std::vector<std::pair<HWND, RECT>> rects;
  rects.clear();
  ResetViewTable();
  UseStandInViewWindows();
  ViewWindows.invalidateRect = [](HWND w, const RECT* r, BOOL) { rects.push_back({w, *r}); };
  const int16_t kinds[] = {kViewOutline, kViewPreview};
  for (int16_t slot : {0, 1}) {
    ViewSlots[slot].inUse = 1;
    ViewSlots[slot].window = HWND(uint16_t(100 + slot));
    ViewSlots[slot].viewKind = kinds[slot];
    ViewSlots[slot].zoomIndex = 3;  // 16 drawing units a pixel
    ViewSlots[slot].originX = -1600;
    ViewSlots[slot].originY = 1600;
  }
  ViewSlots[2].inUse = 1;  // no window: not redrawn
  uint16_t savedWidth = CurrentAttributes.lineWidth;
  CurrentAttributes.lineWidth = 32;
  InvalidateBoxInViews(Box{0, 1600, 0, 800});
  InvalidateBoxInViews(Box{10, 0, 0, 800});
  CurrentAttributes.lineWidth = savedWidth;
  ASSERT_EQ(rects.size(), 2u);
  const RECT& outline = rects[0].second;
  const RECT& preview = rects[1].second;
  EXPECT_EQ(outline.right - outline.left, 1600 / 16 + 4 * HandleHalfSize);
  EXPECT_EQ(outline.bottom - outline.top, 800 / 16 + 4 * HandleHalfSize);
  const int lineWidths = 6 * 32 / 16;
  EXPECT_EQ(preview.left, outline.left - lineWidths);
  EXPECT_EQ(preview.right, outline.right + lineWidths);
  EXPECT_EQ(preview.top, outline.top - lineWidths);
  ResetViewTable();
  ResetViewWindowServices();
}

}  // namespace
