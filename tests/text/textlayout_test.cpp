/*
 * Checks line layout on hand-built text blocks: justifying, breaking, re-wrapping, growing point
 * text and measuring characters. The first tests set the advances themselves, so expected
 * positions are plain sums. Those on the font fixture compare the engine's advances and kerning
 * with FreeType's own figures. A test appends runs and characters to a block, calls a layout
 * function on its line atom and reads the positions back through the character pointers it kept,
 * which stay valid because the block's storage is allocated once at full size.
 */
#include "text/textlayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "textfixture.h"

namespace {

using textfixture::AnyFont;
using textfixture::TextBlock;

// For each character after the first: its x less the end of the one before.
std::vector<int> Deltas(const std::vector<uint16_t*>& chars) {
  // Entry 0 belongs to chars[1]; zero means a character starts exactly where the one before it
  // ends. Fewer than two characters give an empty result.
  std::vector<int> out;
  for (size_t i = 1; i < chars.size(); ++i)
    out.push_back(AtomShort(chars[i], kCharX) - AtomShort(chars[i - 1], kCharX) - AtomShort(chars[i - 1], kCharAdvance));
  return out;
}

// Characters with the advance of their letter: spaces 0 unless given.
std::vector<uint16_t*> Letters(TextBlock& b, const std::string& text, int16_t advance, int16_t spaceAdvance = 0) {
  std::vector<uint16_t*> out;
  for (char ch : text) out.push_back(b.Text(std::string(1, ch), ch == ' ' ? spaceAdvance : advance)[0]);
  return out;
}

// An extra of 10 over three gaps gives 4, 3, 3, the remainder going to the first gap, and the
// deltas show it in front of the space. Without gaps, 11 over the three joints of four letters
// gives 3 each and leaves 2.
TEST(TextLayout, JustifiedLineSharesTheExtraSpace) {
  struct Case {
    std::string text;
    int16_t advance;
    int32_t natural, available;
    int16_t gaps, characters;
    std::vector<int> deltas;
  } cases[] = {
      {"a b", 500, 1000, 1003, 1, 2, {3, 0}},
      {"a b c d", 250, 1000, 1010, 3, 4, {4, 0, 3, 0, 3, 0}},
      // Without gaps the extra goes between the letters; the rest is dropped.
      {"abcd", 250, 1000, 1011, 0, 4, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextBlock b;
    uint16_t* run = b.Run(AnyFont(), 384, kAlignJustify);
    auto chars = Letters(b, c.text, c.advance);
    LinePlacement p{500, c.natural, c.gaps, c.available, c.characters, 0};
    EXPECT_EQ(PlaceLine(b.line(), chars[0], run, nullptr, p), nullptr);
    EXPECT_EQ(Deltas(chars), c.deltas);
    EXPECT_EQ(AtomShort(chars[0], kCharX), 0) << "justified lines start at the origin";
    for (uint16_t* ch : chars) EXPECT_EQ(AtomShort(ch, kCharY), 500);
  }
}

// "aaa bbb" takes 700 of the 750. "ccc" is the last line, 300 wide: it stays as it is, or with
// justifyLast spreads the missing 450 over its two letter joints, 225 each.
TEST(TextLayout, LastLineOfJustifiedParagraphStaysLeftUnlessJustifyLast) {
  for (uint8_t justifyLast : {0, 1}) {
    SCOPED_TRACE(justifyLast);
    TextBlock b(0, 1000, 750, 0);
    b.Run(AnyFont(), 384, kAlignJustify, 460, -1, justifyLast);
    auto chars = Letters(b, "aaa bbb ccc", 100, 100);
    RewrapRequest rq{};
    ASSERT_EQ(textfixture::RewrapBlock(b.line(), 750, 600, &rq), 0);
    // First line "aaa bbb" is 700 wide: its one gap takes the 50 left.
    EXPECT_EQ(AtomShort(chars[4], kCharX), 450);
    EXPECT_EQ(AtomShort(chars[8], kCharY), 600 - 460);
    EXPECT_EQ(AtomShort(chars[8], kCharX), 0);
    std::vector<int> last = {AtomShort(chars[9], kCharX) - 100, AtomShort(chars[10], kCharX) - AtomShort(chars[9], kCharX) - 100};
    std::vector<int> expected = justifyLast ? std::vector<int>{225, 225} : std::vector<int>{0, 0};
    EXPECT_EQ(last, expected);
    // The request returns the last line's baseline, 140, and a bottom half the run size below it:
    // 140 - 192 = -52.
    EXPECT_EQ(rq.baseline, 600 - 460);
    EXPECT_EQ(rq.bottom, 600 - 460 - 384 / 2);
  }
}

// Letters, spaces and the CR are 100 wide here. In "ab cd ef" at 650 the e would reach 700, so the
// break falls before it, the space at index 5 ends the line, and the width stays 500. The CR is
// its line's last character but adds nothing to the width.
TEST(TextLayout, FindLineBreakTable) {
  struct Case {
    std::string text;
    int32_t limit;
    LineBreakKind kind;
    int next;       // index of the next line's first character, -1 for none
    int last;       // index of the line's last character
    int32_t width;
    int16_t gaps;
  } cases[] = {
      // A word longer than the frame breaks before the first letter that does not fit.
      {"abcdefgh", 350, kBreakWrapped, 3, 2, 300, 0},
      // Trailing spaces stay on the broken line and do not count.
      {"ab  cd", 450, kBreakWrapped, 4, 3, 200, 0},
      {"ab cd ef", 650, kBreakWrapped, 6, 5, 500, 1},
      {"ab   ", 1000, kBreakBlockEnd, -1, 4, 200, 0},
      {"ab \rcd", 1000, kBreakReturn, 4, 3, 200, 0},
      // A line always takes its first character.
      {"wide", 50, kBreakWrapped, 1, 0, 100, 0},
      // Leading spaces are no gap.
      {" ab cd", 1000, kBreakBlockEnd, -1, 5, 600, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextBlock b;
    uint16_t* run = b.Run(AnyFont(), 384);
    auto chars = Letters(b, c.text, 100, 100);
    LineBreak br;
    uint16_t* r = run;
    uint16_t* next = FindLineBreak(b.line(), chars[0], c.limit, &r, &br);
    EXPECT_EQ(br.kind, c.kind);
    EXPECT_EQ(next, c.next < 0 ? nullptr : chars[size_t(c.next)]);
    EXPECT_EQ(br.last, chars[size_t(c.last)]);
    EXPECT_EQ(br.measure.width, c.width);
    EXPECT_EQ(br.measure.gaps, c.gaps);
    EXPECT_EQ(r, run);
    // The natural width of the line is the same measured.
    if (c.kind == kBreakBlockEnd) {
      // MeasureLine gets no limit, so the two agree only where the break search also ran to the
      // block's end. That end counts as a paragraph end even without a CR.
      LineMeasure m;
      MeasureLine(b.line(), chars[0], nullptr, run, &m);
      EXPECT_EQ(m.width, c.width);
      EXPECT_EQ(m.gaps, c.gaps);
      EXPECT_TRUE(m.paragraphEnd);
    }
  }
}

// The c ends at 400 and would fit in 450, but the d reaches 500, so the whole word moves down.
TEST(TextLayout, RewrapKeepsTrailingSpacesOnTheBrokenLine) {
  TextBlock b(0, 1000, 450, 0);
  b.Run(AnyFont(), 384);
  auto chars = Letters(b, "ab cd", 100, 100);
  RewrapRequest rq{};
  ASSERT_EQ(textfixture::RewrapBlock(b.line(), 450, 600, &rq), 0);
  EXPECT_EQ(LineKey(chars[2]), 600) << "the space ends the first line";
  EXPECT_EQ(AtomShort(chars[2], kCharX), 200);
  EXPECT_EQ(LineKey(chars[3]), 600 - 460);
  EXPECT_EQ(AtomShort(chars[3], kCharX), 0);
}

// Eleven letters of 100 need 1100 in a frame of 1000, and the call returns the 100 it grew.
// Centred text takes 50 on each side, right-aligned text grows to the left, left and justified
// text to the right.
TEST(TextLayout, PointTextGrowsOnTheSideOfItsAlignment) {
  struct Case {
    uint8_t alignment;
    Coord left, right;
  } cases[] = {{kAlignCentre, -50, 1050}, {kAlignRight, -100, 1000}, {kAlignLeft, 0, 1100}, {kAlignJustify, 0, 1100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.alignment));
    TextBlock b(0, 1000, 1000, 0);
    uint16_t* run = b.Run(AnyFont(), 384, c.alignment);
    auto chars = Letters(b, "abcdefghijk", 100);
    EXPECT_EQ(LayOutPointText(b.line(), chars[0], run, 600, 1), 100);
    EXPECT_EQ(AtomShort(b.line(), kP1X), c.left);
    EXPECT_EQ(AtomShort(b.line(), kP3X), c.left);
    EXPECT_EQ(AtomShort(b.line(), kP2X), c.right);
    EXPECT_EQ(AtomShort(b.line(), kP4X), c.right);
    // The line lies where the grown frame has it.
    if (c.alignment != kAlignLeft && c.alignment != kAlignJustify) {
      EXPECT_EQ(AtomShort(chars[0], kCharX), c.left);
    }
  }
}

// The second baseline would be -22900 - 460 = -23360. The re-wrap returns 1 there but does not
// undo the line already placed, so a failed call leaves the block partly laid out.
TEST(TextLayout, BaselineBelowTheDrawingStopsTheRewrap) {
  TextBlock b(0, -22000, 250, -23000);
  b.Run(AnyFont(), 384);
  auto chars = Letters(b, "ab cd ef", 100, 100);
  RewrapRequest rq{};
  EXPECT_EQ(textfixture::RewrapBlock(b.line(), 250, -22900, &rq), 1);
  EXPECT_EQ(LineKey(chars[0]), -22900) << "the first line was placed";
  EXPECT_EQ(AtomShort(chars[3], kCharY), 0) << "the line below the drawing was not";
}

TEST(TextLayout, ReturnWithoutWholeBlockMovesTheFollowingLinesDown) {
  TextBlock b(0, 1000, 10000, 0);
  uint16_t* run = b.Run(AnyFont(), 384);
  auto chars = Letters(b, "ab\rcd", 100);
  // The second paragraph still stands where it was before the CR came.
  for (int i : {3, 4}) SetAtomWord(chars[size_t(i)], kCharY, uint16_t(-300));
  // wholeBlock stays 0, so RewrapFrom is called directly; the RewrapBlock helper sets it to 1. The
  // second paragraph must still end at 600 - 460 = 140.
  RewrapRequest rq{};
  rq.limit = 10000;
  rq.baseline = 600;
  ASSERT_EQ(RewrapFrom(b.line(), chars[0], run, &rq), 0);
  EXPECT_EQ(LineKey(chars[3]), 600 - 460);
  EXPECT_EQ(LineKey(chars[4]), 600 - 460);
  EXPECT_EQ(rq.baseline, 600 - 460);
}

// The frame runs from 1000 to 3000. Centring 500 gives 1000 + (2000 - 500) / 2 = 1750; a width of
// 2600 overhangs both sides and starts at 700. A reference character counts with its x less its
// kerning, 2000 + 10 = 2010: right-aligned 2010 - 500 = 1510, centred 2010 - 250 = 1760. The
// justified case ignores it.
TEST(TextLayout, LineStartTable) {
  TextBlock b(1000, 1000, 3000, 0);
  b.Run(AnyFont(), 384);
  auto ref = b.Text("x", 100);
  SetAtomWord(ref[0], kCharX, 2000);
  SetAtomWord(ref[0], kCharKerning, uint16_t(-10));
  struct Case {
    uint8_t alignment;
    int32_t width;
    bool reference;
    Coord x;
  } cases[] = {{kAlignLeft, 500, false, 1000},   {kAlignJustify, 500, true, 1000}, {kAlignCentre, 500, false, 1750},
               {kAlignCentre, 2600, false, 700}, {kAlignCentre, 500, true, 1760},  {kAlignRight, 500, false, 2500},
               {kAlignRight, 500, true, 1510}};
  for (const Case& c : cases)
    EXPECT_EQ(LineStartX(b.line(), c.alignment, c.width, c.reference ? ref[0] : nullptr), c.x)
        << int(c.alignment) << " " << c.width;
}

// ---- With the font engine ------------------------------------------------------------------

class TextMetrics : public textfixture::FontTest {};

// Width scaling applies to advances and not to kerning: at 192 of 384 the V's advance halves while
// both kerning values stay those of size 384. A scaled size of 0 gives advance 0 and no error.
TEST_F(TextMetrics, AdvancesAndKerningFollowTheFontScaledToTheRun) {
  FontCatalogEntry serif{};
  ASSERT_EQ(FindFontByName("Times New Roman", &serif), 0);
  struct Case {
    const char* name;
    bool otherFontBefore;
    int16_t size, scaled;
  } cases[] = {{"same font", false, 384, 384}, {"condensed", false, 384, 192}, {"font change", true, 384, 384},
               {"scaled to nothing", false, 384, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextBlock b;
    uint16_t* first = b.Run(c.otherFontBefore ? serif : sans, c.size, kAlignLeft, 460, c.scaled);
    // 777 is not this letter's real advance, so widthPrevious reveals its source: the stored value
    // across a font change, a fresh measurement within one font.
    uint16_t* a = b.Text("A", 777)[0];
    uint16_t* run = c.otherFontBefore ? b.Run(sans, c.size, kAlignLeft, 460, c.scaled) : first;
    uint16_t* v = b.Text("V")[0];
    uint16_t* o = b.Text("o")[0];
    CharMetrics m{};
    ASSERT_EQ(GetCharacterMetrics(a, first, run, b.line(), v, o, run, &m), 0);
    EXPECT_EQ(m.advance, Advance('V', c.size) * c.scaled / c.size);
    EXPECT_EQ(m.kerningPrevious, c.otherFontBefore ? 0 : Kerning('A', 'V', c.size));
    EXPECT_NE(Kerning('A', 'V', c.size), 0) << "the pair is kerned in the font";
    EXPECT_EQ(m.kerningNext, Kerning('V', 'o', c.size));
    EXPECT_EQ(m.widthPrevious, c.otherFontBefore ? 777 : Advance('A', c.size) * c.scaled / c.size);
  }
}

// The two spacing values can differ for one character: seen from the first space, the second has a
// spacingNext of 40, but measured itself it gets 0. One cannot stand in for the other.
TEST_F(TextMetrics, SpacingBeforeCharactersAndControlCodes) {
  TextBlock b;
  uint16_t* run = b.Run(sans, 384);
  SetAtomWord(run, kRunLetterSpacing, 7);
  SetAtomWord(run, kRunWordSpacing, 40);
  auto chars = b.Text("a  b\r");
  CharMetrics m{};
  ASSERT_EQ(GetCharacterMetrics(chars[0], run, run, b.line(), chars[1], chars[2], run, &m), 0);
  EXPECT_EQ(m.spacing, 40) << "the first space of a run gets the word spacing";
  EXPECT_EQ(m.spacingNext, 40);
  ASSERT_EQ(GetCharacterMetrics(chars[1], run, run, b.line(), chars[2], chars[3], run, &m), 0);
  EXPECT_EQ(m.spacing, 0) << "a further space gets none";
  EXPECT_EQ(m.spacingNext, 7);
  ASSERT_EQ(GetCharacterMetrics(nullptr, nullptr, run, b.line(), chars[0], chars[1], run, &m), 0);
  EXPECT_EQ(m.spacing, 0) << "the first character of a block gets none";
  ASSERT_EQ(GetCharacterMetrics(chars[3], run, run, b.line(), chars[4], nullptr, nullptr, &m), 0);
  EXPECT_EQ(m.advance, 0) << "a CR has no width";
  EXPECT_EQ(m.kerningPrevious, 0);
}

// A line measured in stretches gets, character by character, what one
// request per character gets: across runs of other fonts, sizes and
// widths, capitals, spacing, returns, control codes and a NUL, a Type 1
// run, and a run longer than one request holds.
TEST_F(TextMetrics, ALineMeasuredInStretchesAgreesWithOneRequestPerCharacter) {
  FontCatalogEntry serif{}, type1{};
  ASSERT_EQ(FindFontByName("Times New Roman", &serif), 0);
  bool haveType1 = FindFontByName("Helvetica", &type1) == 0;
  TextBlock b;
  b.Run(sans, 384);
  b.Text("AVATAR Toy, WAVE yawning. ");
  b.Run(sans, 200);  // the same font at another size
  b.Text("AV To");
  b.Run(sans, 384, kAlignLeft, 460, 192);  // condensed
  b.Text("LTA VA");
  b.Run(serif, 384);
  b.Text("Wavy Type AV");
  FontCatalogEntry bold = sans;
  bold.weight = 700;
  b.Run(bold, 384);
  // The length 12 covers eleven characters and the literal's closing NUL; with the one added, two
  // NULs stand before the next word.
  b.Text(std::string("Tr\ravel\x01 Av", 12) + std::string(1, '\0') + "AW ye");
  uint16_t* caps = b.Run(sans, 300);
  SetAtomWord(caps, kRunStyle, kStyleAllCaps);
  SetAtomWord(caps, kRunLetterSpacing, 9);
  SetAtomWord(caps, kRunWordSpacing, 33);
  b.Text("small capitals ave  to");
  if (haveType1) {
    b.Run(type1, 384);
    b.Text("AVAT Type one");
  }
  b.Run(sans, 384);
  std::string longRun;
  // Every third step adds a CR and the others twelve characters, 25 per round, so the loop ends at
  // exactly 700 after 28 rounds.
  for (int i = 0; longRun.size() < 700; ++i) longRun += i % 3 ? "AWAY To Vya " : "\r";
  b.Text(longRun);
  uint16_t* line = b.line();
  std::vector<MeasuredCharacter> measured;
  MeasureLineCharacters(line, &measured);
  size_t i = 0;
  uint16_t *previous = nullptr, *previousRun = nullptr;
  uint16_t* run = FindRunBefore(line, NextCharacter(line, nullptr, nullptr));
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c; ++i) {
    // nextRun starts as the current run so that it still holds when no run atom lies before the
    // next character. Below, previousRun must take run before run moves on.
    uint16_t* nextRun = run;
    uint16_t* next = NextCharacter(line, c, &nextRun);
    CharMetrics m{};
    uint16_t st = GetCharacterMetrics(previous, previousRun, run, line, c, next, nextRun, &m);
    ASSERT_LT(i, measured.size());
    const MeasuredCharacter& e = measured[i];
    SCOPED_TRACE(testing::Message() << "character " << i << " '" << char(CharCode(c)) << "'");
    EXPECT_EQ(e.character, c);
    EXPECT_EQ(e.status, st);
    EXPECT_EQ(e.metrics.kerningPrevious, m.kerningPrevious);
    EXPECT_EQ(e.metrics.widthPrevious, m.widthPrevious);
    EXPECT_EQ(e.metrics.spacing, m.spacing);
    EXPECT_EQ(e.metrics.advance, m.advance);
    EXPECT_EQ(e.metrics.kerningNext, m.kerningNext);
    EXPECT_EQ(e.metrics.spacingNext, m.spacingNext);
    previous = c;
    previousRun = run;
    run = nextRun;
    c = next;
  }
  EXPECT_EQ(i, measured.size());
  EXPECT_GT(i, 800u);
}

TEST_F(TextMetrics, ImportedTextGetsItsFrame) {
  TextBlock b(2000, 5000, 2000, 5000);
  uint16_t* run = b.Run(sans, 384);
  auto chars = b.Text("Hello\rWorld wide");
  (void)run;
  // The frame starts with no width or height and the characters with advance 0; this one call
  // fetches the metrics, places both lines and fits the frame.
  MeasureTextBlockWidth(0, b.line());
  int32_t hello = 0;
  for (char ch : std::string("Hello")) hello += Advance(ch, 384);
  for (auto [x, y] : {std::pair{'H', 'e'}, {'e', 'l'}, {'l', 'l'}, {'l', 'o'}}) hello += Kerning(x, y, 384);
  EXPECT_EQ(AtomShort(chars[4], kCharX) + AtomShort(chars[4], kCharAdvance), 2000 + hello);
  EXPECT_EQ(LineKey(chars[0]), 5000) << "the first line on the origin's baseline";
  EXPECT_EQ(LineKey(chars[6]), 5000 - 460);
  EXPECT_EQ(AtomShort(b.line(), kP1Y), 5000 + 384);
  EXPECT_EQ(AtomShort(b.line(), kP3Y), 5000 - 460 - 192);
  EXPECT_EQ(AtomShort(b.line(), kP2X), 2000 + WidestLine(b.line()));
  EXPECT_GT(WidestLine(b.line()), hello) << "\"World wide\" is the wider line";
}

}  // namespace
