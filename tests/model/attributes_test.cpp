/*
 * Exercises the code that saves, restores and applies the global drawing attributes, and the mask
 * that picks which of them reach an existing line style atom. Tests change CurrentAttributes, call
 * ApplyLineAttributes on an atom built by MakeLineStyleAtom, and compare the words with an
 * expected copy. Atoms stand alone in a buffer or sit inside a path or text object, where a change
 * of form must also move the words behind them and correct the enclosing lengths. Buffers are
 * mostly pre-filled with 0xEEEE so that a stray write shows.
 */
#include "model/attributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/colormodel.h"

namespace {

using Words = std::vector<uint16_t>;

// The attributes are global state, so they are reset on both sides of each test; otherwise values
// set in one test would leak into the next.
class Attributes : public ::testing::Test {
 protected:
  void SetUp() override { InitAttributeDefaults(); }
  void TearDown() override { InitAttributeDefaults(); }
};

// Makes every field of the current state differ from the start-up values.
void ChangeEveryAttribute() {
  AttributeState& s = CurrentAttributes;
  ColorValue red{200, 0, 0, 200, 200, 0};
  s.fillKind = FK_GRADIENT;
  for (uint16_t* atom : {s.startColour, s.endColour, s.thirdColour, s.fourthColour, s.lineColour})
    SetAtomColor(atom, kColorDisplayByte, kColorValueByte, red);
  SetAtomWord(s.gradient, kGradAngle, 450);
  SetAtomWord(s.radial, kRadCentreX, 33);
  SetAtomWord(s.texture, kTexStyle, 7);
  s.lineKind = FK_TEXTURE;
  s.lineWidth = 99;
  s.cap = 1;
  s.join = 0;
  s.startEnd = 3;
  s.endEnd = 4;
  // The dash bytes are 1 to 8, all different, so a swapped or shifted copy cannot pass.
  for (int i = 0; i < 8; ++i) s.dash[i] = uint8_t(i + 1);
  s.fillOption = 1;
  SetAtomWord(s.lineEffect, kLineEffectCode, LE_SPRAY);
  // The pattern fill is a global of its own, outside AttributeState, so comparing the state does
  // not cover it and it needs a separate check.
  SetAtomWord(CurrentPatternFill, kPatternOffsetX, 77);
}

TEST_F(Attributes, RestoreBringsBackAllButThePatternFillAndTheLineEffect) {
  AttributeSet saved;
  SaveAttributes(&saved);
  const AttributeState before = CurrentAttributes;
  ChangeEveryAttribute();
  const AttributeState changed = CurrentAttributes;
  RestoreAttributes(&saved);

  AttributeState expected = before;
  // Restoring leaves the line effect as it was changed, so the expected state takes those bytes
  // from the changed copy and the rest from the saved moment.
  std::memcpy(expected.lineEffect, changed.lineEffect, sizeof expected.lineEffect);
  EXPECT_EQ(std::memcmp(&CurrentAttributes, &expected, sizeof expected), 0);
  EXPECT_EQ(AtomWord(CurrentAttributes.lineEffect, kLineEffectCode), LE_SPRAY);
  EXPECT_EQ(AtomWord(CurrentPatternFill, kPatternOffsetX), 77);
}

TEST_F(Attributes, MaskAllAndClear) {
  AttributeMask m;
  // 0x55 is neither 0 nor 1, so a group that SetAttributeMaskAll skips is noticed.
  std::memset(&m, 0x55, sizeof m);
  SetAttributeMaskAll(&m);
  for (uint8_t g : m.group) EXPECT_EQ(g, 1);
  ClearAttributeMask(&m);
  for (uint8_t g : m.group) EXPECT_EQ(g, 0);
  EXPECT_EQ(sizeof m, 10u);
}

// Each group of the mask alone changes exactly its bytes of a plain line
// style atom, and reports a line change exactly for the line groups.
TEST_F(Attributes, EachMaskGroupWritesOnlyItsFields) {
  Words base(20, 0xEEEE);
  MakeLineStyleAtom(base.data(), FK_COLOR);  // start-up attributes
  ChangeEveryAttribute();
  // ChangeEveryAttribute leaves a textured line kind, which would make the colour group switch the
  // atom to its longer form. Here the form must stay plain so that byte offsets in base and target
  // match.
  CurrentAttributes.lineKind = FK_COLOR;
  Words target(20, 0xEEEE);
  MakeLineStyleAtom(target.data(), FK_COLOR);  // every field from the changed state

  struct Range {
    int first, count;
  };
  struct Case {
    AttributeGroup group;
    std::vector<Range> bytes;  // taken from the target, the rest stays as in the base
    uint16_t result;
  };
  // Cap and join are absent because they share one byte and cannot be given as byte ranges; the
  // next test covers them. The spare group writes nothing yet still reports a change.
  const Case cases[] = {
      {AG_LINE_COLOUR, {{0, 1}, {4, 10}}, 1},
      {AG_LINE_SPARE, {}, 1},
      {AG_LINE_WIDTH, {{14, 2}}, 1},
      {AG_START_END, {{25, 1}}, 1},
      {AG_END_END, {{26, 1}}, 1},
      {AG_DASH, {{16, 8}}, 1},
      {AG_FILL, {}, 0},
      {AG_FILL_WHOLE, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    Words atom = base;
    AttributeMask m;
    ClearAttributeMask(&m);
    m.group[c.group] = 1;
    EXPECT_EQ(ApplyLineAttributes(atom.data(), &m), c.result);
    Words expected = base;
    for (const Range& r : c.bytes)
      for (int i = r.first; i < r.first + r.count; ++i)
        SetAtomByte(expected.data(), i, AtomByte(target.data(), i));
    // Compares all 20 words, so writes outside the listed ranges or behind the atom fail as well.
    EXPECT_EQ(atom, expected);
  }

  // All line groups together give the atom the constructor makes.
  Words atom = base;
  AttributeMask m;
  SetAttributeMaskAll(&m);
  EXPECT_EQ(ApplyLineAttributes(atom.data(), &m), 1);
  EXPECT_EQ(atom, target);
}

TEST_F(Attributes, CapAndJoinKeepEachOthersBits) {
  struct Case {
    AttributeGroup group;
    uint8_t cap, join, before, after;
  };
  // Cap is in bits 0-1 and join in bits 2-3. 0x0B is binary 1011, so cap 3 and join 2; setting cap
  // 1 gives 1001, or 0x09, and setting join 1 gives 0111, or 0x07.
  const Case cases[] = {
      {AG_CAP, 1, 0, 0x0B, 0x09},   // join 2, cap 3 -> cap 1
      {AG_JOIN, 0, 1, 0x0B, 0x07},  // join 2 -> 1, cap 3 kept
      {AG_CAP, 2, 3, 0xF0, 0xF2},   // the upper bits are never touched
      {AG_JOIN, 2, 3, 0xF0, 0xFC},
  };
  for (const Case& c : cases) {
    Words atom(20, 0);
    MakeLineStyleAtom(atom.data(), FK_COLOR);
    SetAtomByte(atom.data(), kLineCapJoinByte, c.before);
    // Both values are set although the mask picks one, so the other must not leak in: with cap 2,
    // join 3 and only AG_CAP, 0xF0 becomes 0xF2, not 0xFE.
    CurrentAttributes.cap = c.cap;
    CurrentAttributes.join = c.join;
    AttributeMask m;
    ClearAttributeMask(&m);
    m.group[c.group] = 1;
    EXPECT_EQ(ApplyLineAttributes(atom.data(), &m), 1);
    EXPECT_EQ(AtomByte(atom.data(), kLineCapJoinByte), c.after) << int(c.before);
  }
}

TEST_F(Attributes, LineKindSwitchesBetweenPlainAndTexturedForms) {
  Words atom(20, 0xEEEE);
  MakeLineStyleAtom(atom.data(), FK_COLOR);
  AttributeMask m;
  ClearAttributeMask(&m);
  m.group[AG_LINE_COLOUR] = 1;

  CurrentAttributes.lineKind = FK_TEXTURE;
  SetAtomWord(CurrentAttributes.lineEffect, kLineEffectCode, LE_OIL_PAINT);
  for (int i = 0; i < 8; ++i) SetAtomByte(CurrentAttributes.lineEffect, kLineEffectParamsByte + i, uint8_t(10 + i));
  // Without an object argument only the atom itself is rewritten, so the buffer must already have
  // room for the longer form.
  EXPECT_EQ(ApplyLineAttributes(atom.data(), &m), 1);
  EXPECT_EQ(AtomLength(atom.data()), kLineEffectWords);
  EXPECT_EQ(AtomFlagByte(atom.data()), FK_TEXTURE);
  EXPECT_EQ(AtomWord(atom.data(), kLineEffectCode), LE_OIL_PAINT);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(AtomByte(atom.data(), kLineEffectParamsByte + i), 10 + i);
  EXPECT_EQ(atom[19], 0xEEEE);  // nothing written past 19 words

  CurrentAttributes.lineKind = FK_COLOR;
  EXPECT_EQ(ApplyLineAttributes(atom.data(), &m), 1);
  EXPECT_EQ(AtomLength(atom.data()), kLineStyleWords);
  EXPECT_EQ(AtomFlagByte(atom.data()), FK_COLOR);
}

// A path object of two subpaths; the line style atom of the first is
// returned through styleAt.
Words PathObject(int* styleAt, int* subpathAt) {
  Words p(200, 0xEEEE);
  uint16_t *objectLength, *subpathLength;
  // The header calls hand back a pointer to their length, which is raised only once the children
  // have been appended and their size is known.
  uint16_t n = MakePathInstHeader(p.data(), &objectLength, 0);
  for (int sub = 0; sub < 2; ++sub) {
    uint16_t at = n;
    n += MakeSubpathAtom(p.data() + n, &subpathLength, 0, -10, 10, -20, 20);
    if (sub == 0) {
      *subpathAt = at;
      *styleAt = n;
    }
    n += MakeLineStyleAtom(p.data() + n, FK_COLOR);
    n += MakeFillAtom(p.data() + n, FK_COLOR);
    n += MakeStartPointAtom(p.data() + n, PackPoint(-10, Coord(-20 + sub)), 0x80);
    n += MakeLineToAtom(p.data() + n, PackPoint(10, Coord(20 - sub)), 0x80);
    // The header's words are subtracted because the length already counts them.
    GrowAtomLength(subpathLength, uint16_t(n - at - kSubpathHeaderWords));
  }
  GrowAtomLength(objectLength, uint16_t(n - kInstHeaderWords));
  return p;
}

// A text object of one line: its line style atom, then two characters.
Words TextObject(int* styleAt, int* lineAt) {
  Words p(200, 0xEEEE);
  uint16_t *objectLength, *lineLength;
  uint16_t n = MakeTextInstHeader(p.data(), &objectLength, 0);
  *lineAt = n;
  n += MakeTextLineAtom(p.data() + n, &lineLength, 0, PackPoint(100, 0), 50, PackPoint(0, 10));
  *styleAt = n;
  n += MakeLineStyleAtom(p.data() + n, FK_COLOR);
  n += MakeTextCharAtom(p.data() + n, AT_TEXT_CHAR, 0, 10, 40, 'A');
  n += MakeTextCharAtom(p.data() + n, AT_TEXT_CHAR, 40, 10, 40, 'B');
  GrowAtomLength(lineLength, uint16_t(n - *lineAt - kTextLineHeaderWords));
  GrowAtomLength(objectLength, uint16_t(n - kInstHeaderWords));
  return p;
}

TEST_F(Attributes, AnAtomInsideAnObjectGrowsAndShrinksWithTheObject) {
  for (auto build : {PathObject, TextObject}) {
    int styleAt, containerAt;
    const Words original = build(&styleAt, &containerAt);
    const uint16_t objectWords = AtomLength(original.data());
    const uint16_t containerWords = AtomLength(original.data() + containerAt);
    Words p = original;
    AttributeMask m;
    ClearAttributeMask(&m);
    m.group[AG_LINE_COLOUR] = 1;

    CurrentAttributes.lineKind = FK_TEXTURE;
    // Passing the object lets the call shift the words that follow and lengthen both the object
    // and the container holding the atom.
    EXPECT_EQ(ApplyLineAttributes(p.data() + styleAt, &m, p.data()), 1);
    EXPECT_EQ(AtomLength(p.data()), objectWords + 5);
    EXPECT_EQ(AtomLength(p.data() + containerAt), containerWords + 5);
    EXPECT_EQ(AtomLength(p.data() + styleAt), kLineEffectWords);
    // Everything behind the atom moved up by five words, unchanged.
    const int rest = styleAt + kLineStyleWords;
    EXPECT_TRUE(std::equal(original.begin() + rest, original.begin() + objectWords, p.begin() + rest + 5));
    // The last moved word lands at objectWords + 4, so the next one must still hold the filler.
    EXPECT_EQ(p[objectWords + 5], 0xEEEE);

    CurrentAttributes.lineKind = FK_COLOR;
    EXPECT_EQ(ApplyLineAttributes(p.data() + styleAt, &m, p.data()), 1);
    // Only the original length is compared, since words past the shrunken object may keep
    // leftovers.
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + objectWords, p.begin()));
  }
}

TEST_F(Attributes, AnObjectThatCannotTakeTheChangeIsLeftAlone) {
  AttributeMask m;
  SetAttributeMaskAll(&m);
  CurrentAttributes.lineKind = FK_TEXTURE;
  CurrentAttributes.lineWidth = 500;

  // Five more words would pass the largest object.
  int styleAt, subpathAt;
  Words p = PathObject(&styleAt, &subpathAt);
  // Growing by five gives kMaxAtomWords + 1, just one word over the limit.
  const uint16_t big = kMaxAtomWords - 4;
  p.resize(kMaxAtomWords + 8, 0);
  SetAtomLength(p.data(), big);
  // The first subpath is stretched to the object's end so that the two lengths still nest.
  SetAtomLength(p.data() + subpathAt, uint16_t(big - subpathAt));
  Words before = p;
  // The refusal covers the whole call: even the new width, which needs no extra room, must not be
  // written.
  EXPECT_EQ(ApplyLineAttributes(p.data() + styleAt, &m, p.data()), 0);
  EXPECT_EQ(p, before);

  // An atom that is no child of the object's containers.
  Words q = PathObject(&styleAt, &subpathAt);
  before = q;
  // One word past the start of the style atom is inside it, so walking the containers never
  // arrives at that position.
  EXPECT_EQ(ApplyLineAttributes(q.data() + styleAt + 1, &m, q.data()), 0);
  EXPECT_EQ(q, before);
}

}  // namespace
