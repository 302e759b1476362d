// Applying palette entries and current attributes to the selection, and
// matching them back from it.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>
#include <vector>

#include "../model/enginefixture.h"
#include "color/attributeapply.h"
#include "color/currentfill.h"
#include "color/drawingpalette.h"
#include "model/atomedit.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/geometry.h"

namespace {

// Each test starts from default attributes and a freshly built default palette, so entry numbers
// such as 20 or 100 mean the same colours in every test. The static helpers draw, find atoms in
// the drawn object and send palette requests.
class ApplyTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InitAttributeDefaults();
    ClearPaletteList();
    PaletteRequest rq{};
    PaletteCommand(PO_BUILD_DEFAULT, &rq);
  }
  void TearDown() override {
    // CurrentAttributes is shared by the whole program and outlives the fixture, so changes made
    // by one test are undone before the next.
    InitAttributeDefaults();
    EngineTest::TearDown();
  }
  // A closed rectangle with a line style and a plain fill, drawn as one step.
  static void DrawRectangle(Coord x, Coord width = 100) {
    // An object is written as a run of atoms: the path, its subpath with the bounding box, style
    // and fill, then the points. Buffer hands the words over and MK_DRAW inserts them. Style and
    // fill take their values from CurrentAttributes, so a test sets those before it draws.
    ObjectWriter w;
    w.Path();
    w.Subpath({x, Coord(x + width), 0, 50});
    w.Style(FK_COLOR);
    w.Fill(FK_COLOR);
    w.Move(x, 0);
    w.LineTo(Coord(x + width), 0);
    w.LineTo(Coord(x + width), 50);
    w.LineTo(x, 50);
    w.CloseAll();
    Buffer(w.words());
    ModifyRequest rq{};
    // Results from 0x4000 up are treated as errors throughout. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
  }
  // Points at the object in the engine's own list, so the tests fetch it again after an edit or an
  // undo.
  static uint16_t* Object(int index = 0) { return Live(1)[size_t(index)]; }
  static const uint16_t* FillOf(const uint16_t* object) {
    // The search starts behind the object's header and ends at the object's own length, so it
    // cannot run into the next object.
    return FindFillAtom(object + kInstHeaderWords, object + AtomLength(object));
  }
  static const uint16_t* LineOf(const uint16_t* object) {
    return FindLineStyleAtom(object + kInstHeaderWords, object + AtomLength(object));
  }
  static uint16_t Apply(int16_t entry, int16_t target) {
    PaletteRequest rq{};
    rq.index = entry;
    // The field named result carries the target into the command here: PA_FILL or PA_LINE.
    rq.result = target;
    return PaletteCommand(PO_APPLY_ENTRY, &rq);
  }
  static ColorRecord Entry(int16_t index) {
    ColorRecord r{};
    // An ASSERT cannot be used in a function that returns a value, so a missing entry is reported
    // and a zeroed record goes back.
    EXPECT_TRUE(GetPaletteEntry(index, &r));
    return r;
  }
  static ColorRecord GradientRecord() {
    ColorRecord g{};
    g.kind = FK_GRADIENT;
    CopyWords(g.gradient, CurrentAttributes.gradient, kGradientWords);
    CopyWords(g.start, CurrentAttributes.startColour, kSolidFillWords);
    CopyWords(g.end, CurrentAttributes.endColour, kSolidFillWords);
    return g;
  }
};

bool SameColour(const uint16_t* atom, int valueByte, const uint16_t* solid) {
  // The colour lies at a different byte in a line style than in a fill, so the caller gives the
  // offset for the first atom; the second is always a solid fill. Only five bytes are compared.
  return std::memcmp(reinterpret_cast<const uint8_t*>(atom) + valueByte,
                     reinterpret_cast<const uint8_t*>(solid) + kColorValueByte, 5) == 0;
}

TEST_F(ApplyTest, EntriesGoToTheFillOrTheLineInOneUndoStep) {
  ColorValue white;
  InitWhiteColor(&white);
  // The rectangle is drawn with a white fill so that it can later be compared with entry 1, which
  // is white in the default palette.
  SetAtomColor(CurrentAttributes.startColour, kColorDisplayByte, kColorValueByte, white);
  DrawRectangle(0);
  SelectOnly(1, 0);
  Drawing before = Shown();
  ColorRecord red = Entry(20);
  Apply(20, PA_FILL);
  const uint16_t* fill = FillOf(Object());
  ASSERT_TRUE(fill);
  EXPECT_EQ(AtomFlagByte(fill), FK_COLOR);
  EXPECT_TRUE(SameColour(fill, kColorValueByte, red.start));
  // Applying an entry also makes it the current fill, not just the fill of the selected object.
  EXPECT_EQ(CurrentAttributes.fillKind, FK_COLOR);
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_EQ(Shown(), before);

  SelectOnly(1, 0);
  ColorRecord blue = Entry(100);
  Apply(100, PA_LINE);
  const uint16_t* line = LineOf(Object());
  ASSERT_TRUE(line);
  EXPECT_TRUE(SameColour(line, kLineColorValueByte, blue.start));
  EXPECT_TRUE(SameColour(FillOf(Object()), kColorValueByte, Entry(1).start)) << "the fill is not touched";
  ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000);
  EXPECT_EQ(Shown(), before);
}

TEST_F(ApplyTest, KindsTheTargetCannotTakeBeepAndChangeNothing) {
  DrawRectangle(0);
  SelectOnly(1, 0);
  ColorRecord gradient = GradientRecord();
  ASSERT_TRUE(SetPaletteEntry(10, &gradient));
  // The line kind is changed only for as long as it takes to record a textured line for entry 11;
  // the reset below keeps it from influencing the calls under test.
  CurrentAttributes.lineKind = FK_TEXTURE;
  ColorRecord textured{};
  GetCurrentLine(&textured);
  ASSERT_TRUE(SetPaletteEntry(11, &textured));
  InitAttributeDefaults();
  Drawing before = Shown();
  struct Case {
    int16_t entry, target;
  };
  // Each pairing is one the target must refuse: a gradient for a line, a textured line for a fill.
  // Exactly one beep more and an unchanged drawing are expected.
  for (Case c : {Case{10, PA_LINE}, Case{11, PA_FILL}}) {
    size_t beeps = MessageBeepJournal().size();
    Apply(c.entry, c.target);
    EXPECT_EQ(MessageBeepJournal().size(), beeps + 1) << c.entry;
    EXPECT_EQ(Shown(), before) << c.entry;
  }
  // A gradient is a fill: it goes in with its parameter and colour atoms.
  Apply(10, PA_FILL);
  const uint16_t* fill = FillOf(Object());
  ASSERT_TRUE(fill);
  EXPECT_EQ(AtomFlagByte(fill), FK_GRADIENT);
  EXPECT_EQ(std::memcmp(fill, gradient.gradient, kGradientWords * 2), 0);
}


// A text object of one line: a line style with line ends, a fill and two
// characters.
void DrawText() {
  ObjectWriter w;
  w.Text();
  w.Line({0, 200, 100, 150});
  int style = w.Style(FK_COLOR);
  // The line ends start as 2, a value that is neither the 0 nor the 3 checked for later, so the
  // mask test can tell kept, cleared and newly set line ends apart.
  SetAtomByte(w.at(style), kLineStartEndByte, 2);
  w.Fill(FK_COLOR);
  w.Char(0, 100, 'a');
  w.Char(100, 100, 'b');
  w.CloseAll();
  EngineTest::Buffer(w.words());
  ModifyRequest rq{};
  ASSERT_LT(Modify(MK_DRAW, &rq), 0x4000);
}

const uint16_t* TextChild(const uint16_t* object, uint8_t type) {
  // Only the first line of the text is searched. The walk steps from child to child by each atom's
  // length, which therefore must not be zero, and returns the first of the wanted type or null.
  const uint16_t* line = object + kInstHeaderWords;
  const uint16_t* end = line + AtomLength(line);
  for (const uint16_t* c = line + kTextLineHeaderWords; c < end; c += AtomLength(c))
    if (AtomTypeByte(c) == type) return c;
  return nullptr;
}

TEST_F(ApplyTest, RequestKindsAndMasksOverARectangleAndAText) {
  DrawRectangle(0);
  DrawText();
  const ColorValue red{0, 200, 0, 200, 200, 128}, blue{200, 200, 0, 0, 200, 128};
  struct Case {
    const char* what;
    int16_t kind;
    std::vector<int> groups;  // for AK_MASK
    // What each request should change. The checks compare "has the new value" with these flags, so
    // an attribute that changes without being asked for fails as well.
    bool width, dash, lineColour, fill;
  };
  const Case cases[] = {
      {"line", AK_LINE, {}, true, true, true, false},
      {"fill", AK_FILL, {}, false, false, false, true},
      {"dash only", AK_MASK, {AG_DASH}, false, true, false, false},
      {"width and fill", AK_MASK, {AG_LINE_WIDTH, AG_FILL}, true, false, false, true},
      {"everything", AK_ALL, {}, true, true, true, true},
  };
  for (const Case& c : cases) {
    SelectWhere([](int16_t, int, uint16_t*) { return true; });
    Drawing before = Shown();
    // Every attribute gets a new value in every round, so only the request kind and the mask
    // decide what reaches the objects.
    CurrentAttributes.lineWidth = 40;
    CurrentAttributes.dash[0] = 8;
    CurrentAttributes.dash[1] = 8;
    CurrentAttributes.startEnd = 3;
    SetAtomColor(CurrentAttributes.lineColour, kColorDisplayByte, kColorValueByte, red);
    CurrentAttributes.fillKind = FK_COLOR;
    SetAtomColor(CurrentAttributes.startColour, kColorDisplayByte, kColorValueByte, blue);
    AttributeMask mask{};
    // The mask stays all zero for the other kinds, where the kind alone selects the groups.
    for (int g : c.groups) mask.group[g] = 1;
    ASSERT_LT(ApplyAttributeRequest(c.kind, &mask), 0x4000) << c.what;
    const uint16_t* rect = Object(0);
    const uint16_t* text = Object(1);
    for (const uint16_t* style : {LineOf(rect), TextChild(text, AT_LINE_STYLE)}) {
      ASSERT_TRUE(style) << c.what;
      EXPECT_EQ(AtomWord(style, kLineWidth) == 40, c.width) << c.what;
      EXPECT_EQ(AtomByte(style, kLineDashByte) == 8, c.dash) << c.what;
      EXPECT_EQ(AtomColorValue(style, kLineColorValueByte).cyan == 200, c.lineColour) << c.what;
    }
    // Text outlines carry no line ends; the rectangle takes them with the line.
    const uint16_t* textStyle = TextChild(text, AT_LINE_STYLE);
    // Any change to a text's line style clears its line ends from 2 to 0; a request for the fill
    // alone leaves them at 2. The rectangle gets the new value 3 only with the whole line, not
    // with a mask that names just the width or the dash.
    bool textLineChanged = c.width || c.dash || c.lineColour;
    EXPECT_EQ(AtomByte(textStyle, kLineStartEndByte), textLineChanged ? 0 : 2) << c.what;
    EXPECT_EQ(AtomByte(LineOf(rect), kLineStartEndByte), c.kind == AK_LINE || c.kind == AK_ALL ? 3 : 0) << c.what;
    for (const uint16_t* fill : {FillOf(rect), TextChild(text, AT_FILL)}) {
      ASSERT_TRUE(fill) << c.what;
      EXPECT_EQ(AtomColorValue(fill, kColorValueByte).magenta == 200, c.fill) << c.what;
    }
    // One step undoes it.
    ASSERT_LT(Modify(MK_UNDO, nullptr), 0x4000) << c.what;
    EXPECT_EQ(Shown(), before) << c.what;
    InitAttributeDefaults();
  }
}

TEST_F(ApplyTest, AnObjectThatCannotGrowKeepsItsOldFill) {
  // A path of nearly a whole block: a gradient (22 words) does not fit in
  // place of its plain fill (7 words).
  ObjectWriter w;
  w.Path();
  w.Subpath({0, 4000, 0, 10});
  w.Style(FK_COLOR);
  w.Fill(FK_COLOR);
  w.Move(0, 0);
  while (w.n + kPointWords <= kMaxAtomWords - 8) w.LineTo(Coord(w.n % 4000), Coord(w.n % 7));
  w.CloseAll();
  // Checks that the setup is right: swapping the fill adds 22 - 7 = 15 words, and the path must be
  // so full that this passes the limit. The loop above leaves room for no more than about one
  // point and 8 words.
  ASSERT_GT(w.length() + (kGradientWords + 2 * kSolidFillWords - kSolidFillWords), int(kMaxAtomWords));
  Buffer(w.words());
  ModifyRequest draw{};
  ASSERT_LT(Modify(MK_DRAW, &draw), 0x4000);
  SelectOnly(1, 0);
  // The words are copied out because the object itself may be rewritten by the request.
  std::vector<uint16_t> oldFill(FillOf(Object()), FillOf(Object()) + kSolidFillWords);
  CurrentAttributes.fillKind = FK_GRADIENT;
  AttributeMask mask{};
  ApplyAttributeRequest(AK_FILL, &mask);
  const uint16_t* fill = FillOf(Object());
  ASSERT_TRUE(fill);
  EXPECT_EQ(std::vector<uint16_t>(fill, fill + kSolidFillWords), oldFill);
}

TEST_F(ApplyTest, CollectingAndMatchingReadTheSelectedObjects) {
  auto drawWidth = [&](Coord x, uint16_t width) {
    CurrentAttributes.lineWidth = width;
    DrawRectangle(x);
  };
  drawWidth(0, 16);
  drawWidth(200, 32);
  // An object of a hidden layer is not read.
  ListCurrentLayer = 2;
  drawWidth(400, 99);
  ListCurrentLayer = 1;
  // The layer is hidden only after its object is drawn; the width 99 must not show up in anything
  // read below.
  ListDescriptorOf(2)->hidden = 1;
  SelectWhere([](int16_t, int, uint16_t*) { return true; });
  // Drawing left the current width at 99. After the reset, the widths checked below can only have
  // been read from the objects.
  InitAttributeDefaults();
  AttributeMask shared{};
  ASSERT_EQ(GetSelectionAttributes(kCollectAttributes, shared.group), 0);
  // A group is marked 1 when all objects read agree on it. The widths 16 and 32 differ, so that
  // group is 0.
  EXPECT_EQ(shared.group[AG_LINE_COLOUR], 1);
  EXPECT_EQ(shared.group[AG_LINE_WIDTH], 0);
  EXPECT_EQ(shared.group[AG_FILL], 1);
  EXPECT_EQ(CurrentAttributes.lineWidth, 16) << "the first object's values";
  MatchAttributes();
  EXPECT_EQ(CurrentAttributes.lineWidth, 32) << "the last object's values";
}

}  // namespace
