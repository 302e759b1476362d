/*
 * Checks AtomRebuild, which turns one version-1 drawing record into the current form, or reports
 * that the record is dropped or damaged. The upper half builds version-1 records with a small
 * chained writer; the builders nest, so a pattern can hold whole path records and a text holds its
 * children. The first fixture passes a record to the rebuild, and the tests read the result from
 * one shared output buffer, either as a list of atom shapes or at fixed word positions. The second
 * fixture runs the same conversion through list compaction. A rebuild also changes global
 * attributes and the current font, so these are put back after each test.
 */
#include "base/settings.h"
#include "model/rebuild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/atombuffer.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/liststore.h"
#include "text/fonts.h"

namespace {

using Words = std::vector<uint16_t>;

// ---- A generator of version-1 records, field by field from their layouts ----

struct Old {
  // Sized once by the constructor and zeroed; none of the setters grows it, so a builder must add
  // up its full length before it writes.
  Words w;
  explicit Old(size_t words) : w(words, 0) {}
  Old& B(int at, uint8_t v) { return SetAtomByte(w.data(), at, v), *this; }
  // Takes a byte offset like B, but writes a whole word, so the offset has to be even: W(26, ...)
  // sets word 13.
  Old& W(int at, int v) { return SetAtomWord(w.data(), at / 2, uint16_t(v)), *this; }
  // Low word first: L(28, v) puts the low half in word 14 and the high half in word 15.
  Old& L(int at, uint32_t v) { return W(at, int(v & 0xFFFF)).W(at + 2, int(v >> 16)); }
  // Writes the type and the true size of the buffer as the length. Tests that need a wrong length
  // overwrite that word afterwards.
  Old& Header(uint8_t type) {
    B(1, type);
    return W(2, int(w.size()));
  }
  // Counts in words, unlike the other setters, which count in bytes.
  Old& Put(int wordAt, const Words& words) {
    std::copy(words.begin(), words.end(), w.begin() + wordAt);
    return *this;
  }
};

// Display forms (B, K, R, G packed blue first).
uint32_t Display(uint8_t blue, uint8_t black, uint8_t red, uint8_t green) {
  return uint32_t(blue) | uint32_t(black) << 8 | uint32_t(red) << 16 | uint32_t(green) << 24;
}

// Point atoms already in the current form.
Words Points() {
  // Three atoms of 4 words each. The rebuild copies them unchanged, so the tests look for them in
  // the last 12 words of a converted path.
  Words p(12);
  MakeMoveToAtom(p.data(), PackPoint(0, 0), 0);
  MakeLineToAtom(p.data() + 4, PackPoint(200, 0), 0);
  MakeLineToAtom(p.data() + 8, PackPoint(200, 60), 0);
  return p;
}

// The kind sits in byte 0 and the length in word 1; the rest stays zero for the caller to fill in,
// as the palette test does with the colour.
Words OldFill(uint8_t kind, uint16_t words) {
  Old f(words);
  f.B(0, kind).W(2, words);
  return f.w;
}

// The values all differ so that a mix-up shows: 12 steps, blends 2 and 9, and the angle 450 in the
// last of the 27 words. GradientAndRadialParameters looks for each of them in the new atom.
Words OldGradient() {
  Old f(27);
  f.B(0, 6).W(2, 27).L(6, Display(0, 0, 255, 0)).L(10, Display(255, 0, 0, 0)).W(14, 12).W(16, 2).W(18, 9).W(52, 450);
  return f.w;
}

// The centre is stored in drawing units at bytes 54 and 56; the rebuild turns it into percentages
// of the path's box.
Words OldRadial(int16_t cx, int16_t cy) {
  Old f(30);
  f.B(0, 7).W(2, 30).L(6, Display(0, 0, 0, 255)).L(10, Display(0, 0, 255, 255)).W(14, 0).W(16, 1).W(18, 10);
  f.W(54, cx).W(56, cy).B(58, 3);
  return f.w;
}

// An old path: head of 20 words, then the fill record, then the points.
Words OldPath(int16_t group, uint16_t flags, uint16_t lineOn, uint16_t width, uint8_t bits, uint16_t fillKind,
              const Words& fill, const Words& points, int16_t xmin = 0, int16_t xmax = 200, int16_t ymin = 0,
              int16_t ymax = 60) {
  // The kind in the head (byte 26) and the fill record behind the head are separate arguments.
  // Kinds 0, 3 and 9 are passed with an empty record, and the points then follow the head
  // directly.
  Old p(20 + fill.size() + points.size());
  p.Header(2).W(6, group).B(9, 6).W(14, flags).L(16, Display(0, 255, 0, 0)).W(20, lineOn).W(22, width).B(24, bits);
  p.W(26, fillKind).L(28, Display(10, 0, 200, 100)).W(32, xmin).W(34, xmax).W(36, ymin).W(38, ymax);
  p.Put(20, fill).Put(int(20 + fill.size()), points);
  return p.w;
}

// A head of 9 words with the box and alignment, then whole records as tiles, then a 2-word end
// marker. Leaving out the marker gives a damaged pattern whose length word is still true.
Words OldPattern(const std::vector<Words>& tiles, bool terminated = true) {
  size_t n = 9;
  for (const Words& t : tiles) n += t.size();
  if (terminated) n += 2;
  Old f(n);
  f.B(0, 8).W(2, int(n)).W(4, -100).W(6, 100).W(8, -50).W(10, 50).W(12, 7).W(14, 8).W(16, 1);
  size_t at = 9;
  for (const Words& t : tiles) {
    f.Put(int(at), t);
    at += t.size();
  }
  // The marker's first word stays zero, so only its length is written: at counts words, at * 2 is
  // the marker's first byte, and 2 bytes further is its length word.
  if (terminated) f.W(int(at) * 2 + 2, 2);  // type byte 0 ends the tiles
  return f.w;
}

// Children of the old text line atom.
Words FontChild(int16_t size, const char* file, const char* technology) {
  // The file name has room for 8 characters at bytes 8 to 15 and the technology for 3 at bytes 17
  // to 19. The loops stop there, so a name of full length still has a zero byte behind it.
  Old c(11);
  c.B(1, 16).W(2, 11).W(4, size);
  for (int i = 0; file[i] && i < 8; ++i) c.B(8 + i, uint8_t(file[i]));
  for (int i = 0; technology[i] && i < 3; ++i) c.B(17 + i, uint8_t(technology[i]));
  return c.w;
}
Words CharChild(int16_t x, int16_t y, int16_t advance, char code) {
  Old c(10);
  c.B(1, 18).W(2, 10).W(4, x).W(6, y).W(16, advance).W(18, uint8_t(code));
  return c.w;
}
Words LineColourChild(uint8_t on) {
  Old c(4);
  c.B(0, on).B(1, 21).W(2, 4).L(4, Display(0, 0, 0, 255));
  return c.w;
}
// Width and line bits come without a colour. A width child right behind a colour child joins it in
// one line style atom; standing alone it gets an atom of its own.
Words LineWidthChild(uint16_t width, uint8_t bits) {
  Old c(4);
  c.B(1, 22).W(2, 4).W(4, width).B(7, bits);
  return c.w;
}
Words TextFillChild(uint8_t kind) {
  Old c(4);
  c.B(0, kind).B(1, 20).W(2, 4).L(4, Display(50, 0, 100, 150));
  return c.w;
}

// An object head of 4 words, a line head of 13 and then the children. The length at byte 10 covers
// the line without the object head, so the first child starts at word 17; the damage tests rely on
// these positions.
Words OldText(const std::vector<Words>& children) {
  size_t line = 13;
  for (const Words& c : children) line += c.size();
  Old t(4 + line);
  t.Header(3).W(6, 77).B(9, 11).W(10, int(line)).W(12, -10).W(14, 500).W(16, -40).W(18, 300).B(20, 2).W(22, 0x1234);
  t.W(24, 33).W(26, 11).W(28, 22).W(30, 5).W(32, 6);
  size_t at = 4 + 13;
  for (const Words& c : children) {
    t.Put(int(at), c);
    at += c.size();
  }
  return t.w;
}

// The fill starts at word 8, which puts its length in word 9; the damage test overwrites that
// word.
Words OldPalette(const Words& fill) {
  Old p(8 + fill.size());
  p.Header(5).B(11, 6).Put(8, fill);
  return p.w;
}

// ---- Reading the results -------------------------------------------------------

struct AtomShape {
  uint8_t kind;
  uint8_t type;
  uint16_t length;
  bool operator==(const AtomShape&) const = default;
};

// The atoms of a record in order, containers opened: the header of an
// object, subpath, text line, palette or settings record, or the entry
// behind it, is followed by its children.
std::vector<AtomShape> Shapes(const uint16_t* r) {
  std::vector<AtomShape> out;
  // The walk advances by stored lengths, so it needs a well-formed result: an atom of length 0
  // would keep it in place forever.
  uint16_t total = AtomLength(r), at = 0;
  while (at < total) {
    const uint16_t* a = r + at;
    uint8_t type = AtomTypeByte(a);
    out.push_back({AtomFlagByte(a), type, AtomLength(a)});
    uint16_t step = AtomLength(a);
    // An object head is opened at the start of the record and nowhere else. Objects inside a
    // pattern fill do not appear in the list, because the fill is stepped over by its whole
    // length.
    if (at == 0 && (type == AT_INST || type == AT_INSTTEXT)) step = kInstHeaderWords;
    if (at == 0 && type == AT_PALETTE) step = kPaletteHeaderWords;
    if (at == 0 && type == AT_SETTINGS) step = kSettingsHeaderWords;
    if (type == AT_SUBPATH) step = kSubpathHeaderWords;
    if (type == AT_TEXT_LINE) step = kTextLineHeaderWords;
    if (type == AT_ENTRY && (AtomTypeByte(r) == AT_PALETTE || AtomTypeByte(r) == AT_SETTINGS)) step = kEntryHeaderWords;
    at = uint16_t(at + step);
  }
  return out;
}

// The display form stored for an old display form: through the ink value
// and back.
uint32_t Stored(uint32_t oldDisplay) {
  // Colours pass through ink values and may not come back exactly, so the tests compare with this
  // round trip and not with the colour they wrote.
  ColorValue v{};
  RgbkToCmyk(oldDisplay, &v, 0.5f);
  DisplayColor d;
  CmykToRgbk(&v, &d);
  return PackDisplayColor(d);
}

class Rebuild : public ::testing::Test {
 protected:
  // Filled with 0xEEEE and not zero, so that a word the rebuild fails to write does not pass for a
  // zero field. The result of one Run stays here until the next one overwrites it.
  Words out = Words(kMaxAtomWords + 64, 0xEEEE);
  AttributeSet saved{};
  // Taken when the fixture is constructed, before SetUp sets the defaults, since converting text
  // changes CurrentFont.
  FontCatalogEntry savedFont = CurrentFont;
  void SetUp() override {
    InitAttributeDefaults();
    // Saved after the defaults are set, so TearDown brings back the defaults and not whatever was
    // current before the test.
    SaveAttributes(&saved);
    ClearCatalogFonts();
  }
  void TearDown() override {
    RestoreAttributes(&saved);
    CurrentFont = savedFont;
    ClearCatalogFonts();
  }
  // Rebuilds a copy held in a block of exactly its size, so that a read past
  // the record is caught.
  uint16_t Run(const Words& record) {
    // The copy also keeps the caller's record as it was, so a test can change a few fields and run
    // the same record again.
    std::vector<uint16_t> exact(record);
    return AtomRebuild(out.data(), exact.data());
  }
};

// Length 0 stands for "not compared"; the path test works out these two lengths from the other
// atoms.
constexpr AtomShape kInst{AF_BUILT, AT_INST, 0}, kSub{0, AT_SUBPATH, 0};

TEST_F(Rebuild, OldPathsBecomePathObjects) {
  Words pts = Points();
  struct Case {
    const char* what;
    Words record;
    std::vector<AtomShape> shapes;  // lengths of INST and subpath checked apart
    uint8_t fillKind;
  } cases[] = {
      {"line and no fill", OldPath(5, 0, 1, 32, 0x01 | 0x08 | 0x10, 0, {}, pts),
       {kInst, kSub, {10, AT_LINE_STYLE, 14}, {0, AT_FILL, 7}, {0, 4, 4}, {0, 5, 4}, {0, 5, 4}}, 0},
      {"old fill kind 3 is a mixed colour", OldPath(5, 0, 0, 16, 0, 3, {}, pts),
       {kInst, kSub, {0, AT_LINE_STYLE, 14}, {10, AT_FILL, 7}, {0, 4, 4}, {0, 5, 4}, {0, 5, 4}}, 10},
      {"gradient", OldPath(5, 0, 1, 16, 0, 6, OldGradient(), pts),
       {kInst, kSub, {10, AT_LINE_STYLE, 14}, {12, AT_FILL, 8}, {10, AT_FILL, 7}, {10, AT_FILL, 7}, {0, 4, 4},
        {0, 5, 4}, {0, 5, 4}}, 12},
      {"radial", OldPath(5, 0, 1, 16, 0, 7, OldRadial(50, -30), pts),
       {kInst, kSub, {10, AT_LINE_STYLE, 14}, {13, AT_FILL, 10}, {10, AT_FILL, 7}, {10, AT_FILL, 7}, {0, 4, 4},
        {0, 5, 4}, {0, 5, 4}}, 13},
      {"bitmap subpath: no line, no fill", OldPath(5, 0x20, 1, 16, 0, 3, {}, pts),
       {kInst, kSub, {0, 4, 4}, {0, 5, 4}, {0, 5, 4}}, 255},
      {"old fill kind 9 writes no fill", OldPath(5, 0, 1, 16, 0, 9, {}, pts),
       {kInst, kSub, {10, AT_LINE_STYLE, 14}, {0, 4, 4}, {0, 5, 4}, {0, 5, 4}}, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared to a value that no checked case expects, so the fill kind left by the previous case
    // cannot satisfy this one.
    CurrentAttributes.fillKind = 255;
    ASSERT_EQ(Run(c.record), 1);
    std::vector<AtomShape> got = Shapes(out.data());
    ASSERT_EQ(got.size(), c.shapes.size());
    uint16_t total = 0;
    // Containers count with their heads alone, 4 words for the object and 7 for the subpath. For
    // the line with no fill this gives 4 + 7 + 14 + 7 + 12 = 44, and the subpath at word 4 has to
    // span the other 40.
    for (const AtomShape& s : c.shapes) total = uint16_t(total + (s.type == AT_INST ? 4 : s.type == AT_SUBPATH ? 7 : s.length));
    EXPECT_EQ(AtomLength(out.data()), total);
    EXPECT_EQ(AtomLength(out.data() + 4), total - 4);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.shapes[i].kind) << i;
      EXPECT_EQ(got[i].type, c.shapes[i].type) << i;
      if (c.shapes[i].length) {
        EXPECT_EQ(got[i].length, c.shapes[i].length) << i;
      }
    }
    EXPECT_EQ(AtomShort(out.data(), kInstGroupId), 5);
    EXPECT_EQ(AtomShort(out.data() + 4, kSubpathBox + kBoxXMax), 200);
    // The points come through unchanged, last.
    EXPECT_TRUE(std::equal(pts.begin(), pts.end(), out.begin() + (total - 12)));
    // 255 marks the cases that write no fill atom; for them the current fill kind is left
    // unchecked.
    if (c.fillKind != 255) {
      EXPECT_EQ(CurrentAttributes.fillKind, c.fillKind);
    }
  }
}

TEST_F(Rebuild, OldPathFieldsLandInTheLineAndFillAtoms) {
  ASSERT_EQ(Run(OldPath(5, 0, 1, 32, 0x01 | 0x08 | 0x10, 3, {}, Points())), 1);
  // The line style follows the two heads, at word 4 + 7 = 11, and the fill follows its 14 words.
  // The old bits 0x19 split up: 0x09 stays as cap and join, and 0x10 becomes a start end of 1.
  const uint16_t* line = out.data() + 11;
  EXPECT_EQ(AtomWord(line, kLineWidth), 32);
  EXPECT_EQ(AtomByte(line, kLineCapJoinByte), 0x01 | 0x08);  // cap 1, join 2
  EXPECT_EQ(AtomByte(line, kLineStartEndByte), 1);
  EXPECT_EQ(AtomByte(line, kLineEndEndByte), 0);
  EXPECT_EQ(PackDisplayColor(AtomDisplayColor(line, kLineColorDisplayByte)), Stored(Display(0, 255, 0, 0)));
  const uint16_t* fill = line + 14;
  // With kind 3 there is no fill record, so the colour has to come from the path head.
  EXPECT_EQ(PackDisplayColor(AtomDisplayColor(fill, kColorDisplayByte)), Stored(Display(10, 0, 200, 100)));
}

TEST_F(Rebuild, GradientAndRadialParameters) {
  ASSERT_EQ(Run(OldPath(1, 0, 1, 16, 0, 6, OldGradient(), Points())), 1);
  const uint16_t* g = out.data() + 25;
  EXPECT_EQ(AtomWord(g, kGradColorCount), 2);
  EXPECT_EQ(AtomWord(g, kGradSteps), 12);
  EXPECT_EQ(AtomWord(g, kGradStartBlend), 2);
  EXPECT_EQ(AtomWord(g, kGradEndBlend), 9);
  EXPECT_EQ(AtomWord(g, kGradAngle), 450);
  // The two colours are full fill atoms of 7 words behind the gradient's own 8, hence the offsets
  // 8 and 15.
  EXPECT_EQ(PackDisplayColor(AtomDisplayColor(g + 8, kColorDisplayByte)), Stored(Display(0, 0, 255, 0)));
  EXPECT_EQ(PackDisplayColor(AtomDisplayColor(g + 15, kColorDisplayByte)), Stored(Display(255, 0, 0, 0)));

  // The centre becomes a percentage of the box size, without subtracting the box's corner: 50 *
  // 100 / 200 = 25 and -30 * 100 / 60 = -50. In the second row xmin is 100, yet 50 over a width of
  // 1 gives 5000. In the third, 200 / 3 gives 66 and 200 / 7 gives 28.
  struct Case {
    int16_t xmin, xmax, ymin, ymax, cx, cy, expectX, expectY;
  } cases[] = {
      {0, 200, 0, 60, 50, -30, 25, -50},
      {100, 100, 0, 60, 50, 30, 5000, 50},  // a zero-width box counts as 1 unit wide
      {0, 3, 0, 7, 2, 2, 66, 28},           // truncated
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(OldPath(1, 0, 1, 16, 0, 7, OldRadial(c.cx, c.cy), Points(), c.xmin, c.xmax, c.ymin, c.ymax)), 1);
    const uint16_t* r = out.data() + 25;
    EXPECT_EQ(AtomShort(r, kRadCentreX), c.expectX) << c.cx;
    EXPECT_EQ(AtomShort(r, kRadCentreY), c.expectY) << c.cy;
    EXPECT_EQ(AtomByte(r, kRadShapeByte), 3);
    EXPECT_EQ(AtomWord(r, kRadEndBlend), 10);
  }
}

TEST_F(Rebuild, PatternTilesAreConvertedInside) {
  // One tile in the old form and one already current: the first must be converted in place and the
  // second copied word for word behind it.
  Words tilePath = OldPath(9, 0, 1, 16, 0, 0, {}, Points());
  Words current(8, 0);
  MakePathInstHeader(current.data(), nullptr, 4);
  SetAtomLength(current.data(), 8);
  ASSERT_EQ(Run(OldPath(1, 0, 0, 16, 0, 8, OldPattern({tilePath, current}), Points())), 1);
  const uint16_t* fill = out.data() + 25;
  EXPECT_EQ(AtomFlagByte(fill), FK_PATTERN);
  EXPECT_EQ(AtomTypeByte(fill), AT_FILL);
  EXPECT_EQ(AtomShort(fill, kPatternBox), -100);
  EXPECT_EQ(AtomShort(fill, kPatternAlign), 1);
  const uint16_t* tile = fill + kPatternObjects;
  EXPECT_EQ(AtomTypeByte(tile), AT_INST);
  uint16_t tileLength = AtomLength(tile);
  EXPECT_EQ(tileLength, 4 + 7 + 14 + 7 + 12);
  EXPECT_TRUE(std::equal(current.begin(), current.end(), tile + tileLength));
  const uint16_t* end = tile + tileLength + 8;
  EXPECT_EQ(AtomTypeByte(end), AT_END_LIST);
  // The new pattern head has 10 words where the old one had 9, so the length is 10 + 44 + 8 + 2 =
  // 64.
  EXPECT_EQ(AtomLength(fill), 10 + tileLength + 8 + 2);
  // A path with fill kind 0, like the tile, leaves 0 here when it is converted by itself. The kind
  // of the outer pattern has to be the one that remains.
  EXPECT_EQ(CurrentAttributes.fillKind, FK_PATTERN);
  EXPECT_EQ(AtomLength(out.data()), 4 + 7 + 14 + AtomLength(fill) + 12);
}

TEST_F(Rebuild, OldTextBecomesATextObject) {
  FontCatalogEntry times{0x11223344, "Times", 'B', "TIMES", 700, 1, "Bold Italic", 0};
  AddCatalogFont(times);
  // Nine children become seven atoms: the first colour and width share one line style, and the
  // last child, of type 17, leaves nothing behind.
  Words record = OldText({FontChild(240, "TIMES", "SPD"), CharChild(1, 2, 100, 'A'), TextFillChild(2),
                          LineColourChild(1), LineWidthChild(48, 0x02), FontChild(120, "NOSUCH", "TTF"),
                          CharChild(3, 4, 90, 'b'), LineWidthChild(8, 0), Old(5).Header(17).w});
  ASSERT_EQ(Run(record), 1);
  std::vector<AtomShape> expected = {{AF_BUILT, AT_INSTTEXT, 0}, {0, AT_TEXT_LINE, 0}, {0, AT_TEXT_RUN, 12},
                                     {AF_BUILT, AT_TEXT_CHAR, 8}, {10, AT_FILL, 7}, {10, AT_LINE_STYLE, 14},
                                     {0, AT_TEXT_RUN, 12}, {AF_BUILT, AT_TEXT_CHAR, 8}, {10, AT_LINE_STYLE, 14}};
  std::vector<AtomShape> got = Shapes(out.data());
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, expected[i].type) << i;
    EXPECT_EQ(got[i].kind, expected[i].kind) << i;
  }
  // The line head grows from 13 to 17 words; the other terms are the atoms in the order of the
  // expected list.
  uint16_t total = 4 + 17 + 12 + 8 + 7 + 14 + 12 + 8 + 14;
  EXPECT_EQ(AtomLength(out.data()), total);
  EXPECT_EQ(AtomLength(out.data() + 4), total - 4);
  const uint16_t* line = out.data() + 4;
  EXPECT_EQ(AtomShort(out.data(), kInstGroupId), 77);
  EXPECT_EQ(AtomShort(line, kLineBox + kBoxXMin), -10);
  EXPECT_EQ(AtomShort(line, kLineBox + kBoxXMax), 500);
  EXPECT_EQ(AtomShort(line, kLineBox + kBoxYMin), -40);
  EXPECT_EQ(AtomShort(line, kLineBox + kBoxYMax), 300);
  EXPECT_EQ(AtomWord(line, kLineSetting), 0x1234);
  EXPECT_EQ(AtomShort(line, kLineRefX), 5);
  const uint16_t* run = line + 17;
  EXPECT_EQ(AtomShort(run, kRunSize), 240);
  EXPECT_EQ(AtomLong(run, kRunFontId), 0x11223344u);
  EXPECT_EQ(AtomWord(run, kRunStyle), 1);
  EXPECT_EQ(AtomShort(run, kRunLetterSpacing), 11);  // r1, r2, r3 in the run's order
  EXPECT_EQ(AtomShort(run, kRunWordSpacing), 22);
  EXPECT_EQ(AtomShort(run, kRunLineSpacing), 33);
  EXPECT_EQ(AtomByte(run, kRunAlignmentByte), 2);
  EXPECT_EQ(AtomShort(run, kRunScaled), 240);
  const uint16_t* ch = run + 12;
  EXPECT_EQ(AtomShort(ch, kCharAdvance), 100);
  EXPECT_EQ(AtomWord(ch, kCharCode), 'A');
  // Skips the character (8 words) and the fill (7 words) to reach the line style.
  const uint16_t* lineStyle = ch + 8 + 7;
  EXPECT_EQ(AtomWord(lineStyle, kLineWidth), 48);  // the width child went with the colour
  EXPECT_EQ(AtomByte(lineStyle, kLineCapJoinByte), 2);
  // An unknown font is the default catalogue font.
  FontCatalogEntry fallback;
  SetDefaultCatalogFont(&fallback);
  const uint16_t* run2 = lineStyle + 14;
  EXPECT_EQ(AtomLong(run2, kRunFontId), fallback.id);
  // The current font follows the last run, even when that run fell back to the default.
  EXPECT_EQ(CurrentFont.id, fallback.id);
  const uint16_t* lastStyle = run2 + 12 + 8;
  EXPECT_EQ(AtomWord(lastStyle, kLineWidth), 8);
  EXPECT_EQ(AtomFlagByte(lastStyle), 10);  // the current line kind
}

TEST_F(Rebuild, OldPaletteEntryBecomesAPaletteRecord) {
  Words solid = OldFill(3, 4);
  SetAtomLong(solid.data(), 2, Display(1, 2, 3, 4));
  ASSERT_EQ(Run(OldPalette(solid)), 1);
  EXPECT_EQ(AtomTypeByte(out.data()), AT_PALETTE);
  // Palette head, entry head and one colour fill. With a gradient the fill part is 8 + 7 + 7 = 22
  // words.
  EXPECT_EQ(AtomLength(out.data()), 5 + 3 + 7);
  EXPECT_EQ(AtomTypeByte(out.data() + 5), AT_ENTRY);
  EXPECT_EQ(AtomLength(out.data() + 5), 3 + 7);
  EXPECT_EQ(AtomWord(out.data() + 5, kEntryValue), 3);
  EXPECT_EQ(AtomFlagByte(out.data() + 8), FK_COLOR);
  EXPECT_EQ(PackDisplayColor(AtomDisplayColor(out.data() + 8, kColorDisplayByte)), Stored(Display(1, 2, 3, 4)));

  ASSERT_EQ(Run(OldPalette(OldGradient())), 1);
  EXPECT_EQ(AtomLength(out.data()), 5 + 3 + 22);
}

TEST_F(Rebuild, OldSettingsMapOntoTheCurrentRecord) {
  const int kPayload = 14;
  Old s(7 + 450);  // 14 header bytes and a payload of 900 bytes
  s.Header(4);
  // Turns an offset in the old payload into a byte offset in the record, so the numbers below can
  // be compared with the new payload's offsets.
  auto at = [&](int oldByte) { return kPayload + oldByte; };
  s.W(at(0), 0).W(at(2), 9792).W(at(4), 12672).W(at(6), 1);
  // Each byte holds its own old offset, cut to 8 bits, so a moved block shows where it came from:
  // new byte 22 must hold 16, and new byte 586 must hold 372 & 0xFF = 116.
  for (int b = 16; b < 50; ++b) s.B(at(b), uint8_t(b));
  s.W(at(52), 0x5252).W(at(56), 0x5656);
  for (int b = 372; b < 420; ++b) s.B(at(b), uint8_t(b));
  s.W(at(612), 0).W(at(614), 1);  // guides hidden... shown 0, locked 1
  for (int b = 680; b < 692; ++b) s.B(at(b), 0xA0);
  s.B(at(862), 0x03);  // slide border bit
  ASSERT_EQ(Run(s.w), 1);
  EXPECT_EQ(AtomTypeByte(out.data()), AT_SETTINGS);
  EXPECT_EQ(AtomLength(out.data()), 480);
  EXPECT_EQ(AtomTypeByte(out.data() + 4), AT_ENTRY);
  EXPECT_EQ(AtomLength(out.data() + 4), 476);
  EXPECT_EQ(AtomWord(out.data() + 4, kEntryValue), 1);
  // Points into the output behind the record head (4 words) and the entry head (3). It stays valid
  // for the later runs in this test, which write to the same buffer.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(out.data() + 7);
  // Puts the value together from two bytes because fields such as 809 and 811 lie at odd offsets,
  // where no word index reaches them.
  auto word = [&](int b) { return int(int16_t(p[b] | p[b + 1] << 8)); };
  EXPECT_EQ(word(2), 9792);
  EXPECT_EQ(word(16), 1);
  EXPECT_EQ(word(18), 9792);   // portrait Letter with the slide border:
  // 9792 * 1.5 = 14688, which is more than the page height of 12672.
  EXPECT_EQ(word(20), 14688);  // the slide holds the page
  for (int b = 22; b < 56; ++b) EXPECT_EQ(p[b], b - 6) << b;
  EXPECT_EQ(word(56), 0x5252);
  EXPECT_EQ(word(58), 0x5656);
  EXPECT_EQ(word(328), 300);  // the current PostScript resolution
  for (int b = 378; b < 586; ++b) ASSERT_EQ(p[b], 0) << b;
  for (int b = 586; b < 634; ++b) EXPECT_EQ(p[b], uint8_t(b - 214)) << b;
  EXPECT_EQ(word(809 + 0), 0);  // old 612
  EXPECT_EQ(word(811), 1);      // old 614
  for (int b = 871; b < 883; ++b) EXPECT_EQ(p[b], 0xA0) << b;
  EXPECT_EQ(p[722 + 36], uint8_t(CurrentFont.technology));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 722 + 4)), CurrentFont.faceName);

  // Landscape: r = 1.5; a landscape Letter page fits by its height.
  s.W(at(2), 12672).W(at(4), 9792).W(at(6), 0);
  // The sides change places: the height stays 9792 and the width becomes 9792 * 1.5 = 14688,
  // enough for the page's 12672.
  ASSERT_EQ(Run(s.w), 1);
  EXPECT_EQ(word(18), 14688);
  EXPECT_EQ(word(20), 9792);
  // Without the border bit the slide keeps the current size.
  s.B(at(862), 0x02);
  // Going from 0x03 to 0x02 clears bit 0x01 alone, so the slide size must depend on that bit and
  // not on the byte being nonzero.
  ASSERT_EQ(Run(s.w), 1);
  EXPECT_EQ(word(16), 0);
  EXPECT_EQ(word(18), CurrentPrintSettings.slideWidth);
  EXPECT_EQ(word(20), CurrentPrintSettings.slideHeight);
}

// Result 1 means the record is kept and copied unchanged, 0 that it is dropped. Types 16, 18 and
// 21 are converted as children of an old text, but a record of its own with one of these types
// passes through as it is.
TEST_F(Rebuild, RecordsKeptOrDropped) {
  struct Case {
    uint8_t type;
    uint16_t result;
  } cases[] = {{0, 1}, {1, 1}, {10, 0}, {6, 0}, {16, 1}, {18, 1}, {21, 1}, {22, 0}, {96, 1}, {97, 1}, {98, 0}, {99, 1}, {127, 0}};
  for (const Case& c : cases) {
    Old r(6);
    r.Header(c.type).W(4, 0x4444).W(10, 0x1010);
    // The cases share the same payload words, so a copy left by the previous case could hide a
    // missing write.
    std::fill(out.begin(), out.end(), 0xEEEE);
    EXPECT_EQ(Run(r.w), c.result) << int(c.type);
    if (c.result) {
      EXPECT_TRUE(std::equal(r.w.begin(), r.w.end(), out.begin())) << int(c.type);
    }
  }
}

TEST_F(Rebuild, DamagedOldRecordsAreRefused) {
  Words pts = Points();
  Words gradientTooLong = OldPath(1, 0, 1, 16, 0, 6, OldGradient(), pts);
  // Word 21 is the length of the fill behind the 20-word head. It claims 40 words where 27 + 12 =
  // 39 are left, one too many.
  SetAtomWord(gradientTooLong.data(), 21, 40);  // the fill claims more than the record
  Words radialTooShort = OldRadial(1, 1);
  // 20 words end before the centre, which starts at word 27.
  SetAtomWord(radialTooShort.data(), 1, 20);
  Words loosePoints = OldPath(1, 0, 1, 16, 0, 0, {}, Words{0x0400, 5, 1});  // an atom running past the record
  Words patternNoEnd = OldPath(1, 0, 1, 16, 0, 8, OldPattern({OldPath(2, 0, 1, 16, 0, 0, {}, pts)}, false), {});
  Words tileZero = OldPattern({});
  tileZero.insert(tileZero.begin() + 9, {0x1200, 0});  // a tile of length 0
  // The length is brought up to date after the insertion, so the tile of length 0 is the only
  // damage.
  SetAtomWord(tileZero.data(), 1, uint16_t(tileZero.size()));
  Words patternZeroTile = OldPath(1, 0, 1, 16, 0, 8, tileZero, {});
  // Patterns nested deeper than any drawing holds them.
  Words nested = OldPath(1, 0, 1, 16, 0, 0, {}, pts);
  // Each level adds 20 + 9 + 2 = 31 words, so ten levels around a path of 32 words make just 342.
  // The record is refused for its depth and not for its size.
  for (int i = 0; i < 10; ++i) nested = OldPath(1, 0, 1, 16, 0, 8, OldPattern({nested}), {});
  Words textLineTooLong = OldText({CharChild(1, 1, 1, 'a')});
  SetAtomWord(textLineTooLong.data(), 5, 200);
  Words childTooLong = OldText({CharChild(1, 1, 1, 'a')});
  // Word 18 is the length of the first child, which starts at word 17. It has 10 words and claims
  // 30.
  SetAtomWord(childTooLong.data(), 18, 30);
  Words childZero = OldText({CharChild(1, 1, 1, 'a')});
  SetAtomWord(childZero.data(), 18, 0);
  Words shortFont = OldText({Old(6).Header(16).w});
  Words shortChar = OldText({Old(6).Header(18).w});
  Words paletteTooLong = OldPalette(OldFill(3, 4));
  SetAtomWord(paletteTooLong.data(), 9, 9);
  // A fill grows an old path by 11 words: one this long no longer fits an atom.
  Words tooBig = OldPath(1, 0, 1, 16, 0, 0, {}, Words(kMaxAtomWords - 20, 0));
  // The old record is exactly kMaxAtomWords long. It needs real point atoms, because words left at
  // zero would read as atoms of length 0 and be refused for that instead of the size of the
  // result.
  for (size_t i = 0; i + 4 <= kMaxAtomWords - 20; i += 4) MakeLineToAtom(tooBig.data() + 20 + i, 0, 0);

  struct Case {
    const char* what;
    Words record;
  } cases[] = {
      {"path shorter than its head", Old(19).Header(2).w},
      {"path fill longer than the record", gradientTooLong},
      {"radial fill too short for its fields", OldPath(1, 0, 1, 16, 0, 7, radialTooShort, pts)},
      {"point atoms that do not fill the record", loosePoints},
      {"pattern tiles with no end marker", patternNoEnd},
      {"pattern tile of length 0", patternZeroTile},
      {"patterns nested too deep", nested},
      {"text shorter than its line head", Old(10).Header(3).W(10, 6).w},
      {"text line longer than the record", textLineTooLong},
      {"text child longer than the line", childTooLong},
      {"text child of length 0", childZero},
      {"font child too short", shortFont},
      {"character child too short", shortChar},
      {"palette fill longer than the record", paletteTooLong},
      {"palette shorter than its head", Old(7).Header(5).w},
      {"settings shorter than their payload", Old(400).Header(4).w},
      {"converted path larger than an atom", tooBig},
  };
  // Header gives the short records a true length, so they must be refused because their type needs
  // more words, and not because the length disagrees with the block.
  for (const Case& c : cases) EXPECT_EQ(Run(c.record), kRebuildBadRecord) << c.what;
}

// The rebuild as the reader of a version-1 drawing runs it: compaction with
// flags 3 over a list of old records.
class RebuildCompaction : public Rebuild {
 protected:
  void SetUp() override {
    Rebuild::SetUp();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    // Compaction works with the shared atom buffer, so it is allocated before a test runs and
    // freed in TearDown after the lists.
    ASSERT_EQ(AllocAtomBuffer(), 0u);
    rq.list = 1;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
  }
  void TearDown() override {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    FreeAtomBuffer();
    Rebuild::TearDown();
  }
  // A failed assertion here leaves this helper but not the calling test, which goes on with fewer
  // records.
  static void Append(const Words& w) {
    ListRequest rq{};
    rq.list = 1;
    rq.data = w.data();
    rq.count = uint16_t(w.size());
    ASSERT_EQ(ListMgr(LM_APPEND, &rq), 0);
  }
  // Returns copies, so a list read before a compaction can still be compared after it. The markers
  // at the two ends of the list are left out.
  static std::vector<Words> Records() {
    std::vector<Words> out;
    ListRequest rq{};
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    rq.firstList = rq.lastList = 1;
    rq.filter = LF_ALL;
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq)) {
      uint8_t type = AtomTypeByte(rq.atom);
      if (type != AT_HEAD && type != AT_END) out.emplace_back(rq.atom, rq.atom + AtomLength(rq.atom));
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return out;
  }
  static uint16_t Compact() {
    ListRequest rq{};
    rq.firstList = rq.lastList = 1;
    rq.filter = LC_DROP_OLD_VERSIONS | LC_REBUILD;
    return ListMgr(LM_COMPACT, &rq);
  }
};

TEST_F(RebuildCompaction, AListOfOldRecordsIsConverted) {
  Words current(8, 0);
  MakePathInstHeader(current.data(), nullptr, 3);
  SetAtomLength(current.data(), 8);
  Append(OldPath(1, 0, 1, 16, 0, 3, {}, Points()));
  // A type that the rebuild drops, so four records go in and three come out.
  Append(Old(4).Header(10).w);
  Append(OldText({CharChild(1, 1, 1, 'a')}));
  Append(current);
  // Converting the path with old fill kind 3 sets the current fill kind to 10, so the compaction
  // has to put the earlier value back.
  uint16_t fillKindBefore = CurrentAttributes.fillKind;
  ASSERT_EQ(Compact(), 0);
  std::vector<Words> got = Records();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(AtomTypeByte(got[0].data()), AT_INST);
  EXPECT_EQ(got[0].size(), 4u + 7 + 14 + 7 + 12);
  EXPECT_EQ(AtomTypeByte(got[1].data()), AT_INSTTEXT);
  EXPECT_EQ(got[2], current);
  EXPECT_EQ(CurrentAttributes.fillKind, fillKindBefore);  // the attributes are restored
}

TEST_F(RebuildCompaction, ADamagedRecordFailsTheCompactionAndKeepsTheList) {
  Append(OldPath(1, 0, 1, 16, 0, 3, {}, Points()));
  // The damaged record comes second, behind one that converts without error, so the test shows
  // that a late failure also undoes what was already converted.
  Append(OldPath(1, 0, 1, 16, 0, 8, OldPattern({}, false), {}));
  std::vector<Words> before = Records();
  EXPECT_EQ(Compact(), kRebuildBadRecord);
  EXPECT_EQ(Records(), before);
  // The failure path must release its lock on the buffer as well; a lock left behind would show as
  // a count above 0.
  EXPECT_EQ(GlobalFlags(AtomBuffer) & GMEM_LOCKCOUNT, 0);
}

}  // namespace
