/*
 * Checks the binary layout that the atom builders write: each test builds one kind of atom into a
 * word buffer, then reads back its length, type, flags and fields through the accessors. Builders
 * return the number of words they wrote, which is how atoms are laid end to end and how parent
 * lengths are totalled. Many of them also take values from the global CurrentAttributes, so the
 * shared fixture resets those defaults before each of its tests. Walks over runs and children rely
 * on the length word in each header.
 */
#include "model/atoms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/bitmaps.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "text/fonts.h"

namespace {

class Atoms : public ::testing::Test {
 protected:
  // Some tests write to CurrentAttributes while others expect its default values, such as a start
  // colour with cyan 200, so the defaults are set again before each test.
  void SetUp() override { InitAttributeDefaults(); }
  // Filled with 0xEEEE rather than zero, so a word that a builder does not write cannot pass for a
  // deliberate 0.
  std::vector<uint16_t> buf = std::vector<uint16_t>(512, 0xEEEE);
  // Relies on buf being declared first, since members initialise in declaration order. Resizing
  // buf would leave this pointer dangling.
  uint16_t* p = buf.data();
};

// The display form beside a colour value is the one CmykToRgbk gives.
void ExpectDisplayMatchesValue(const uint16_t* atom, int displayByte, int valueByte) {
  // Converts the atom's stored value afresh and compares it in packed form with the display colour
  // stored beside it. The two offsets are in bytes, because solid fills and line styles keep this
  // pair in different places.
  ColorValue v = AtomColorValue(atom, valueByte);
  DisplayColor d;
  CmykToRgbk(&v, &d);
  EXPECT_EQ(PackDisplayColor(AtomDisplayColor(atom, displayByte)), PackDisplayColor(d));
}

TEST_F(Atoms, HeaderIsLittleEndianBytes) {
  // A null length pointer is accepted when the caller has no need to grow the atom later. The
  // value 1001 is 0x03E9, so byte 6 holds 0xE9 and byte 7 holds 0x03.
  MakePathInstHeader(p, nullptr, 1001);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p);
  EXPECT_EQ(bytes[0], 0x80);  // flags
  EXPECT_EQ(bytes[1], 18);    // type
  EXPECT_EQ(bytes[2], 4);     // length, low byte first
  EXPECT_EQ(bytes[3], 0);
  EXPECT_EQ(bytes[6], 1001 & 0xFF);
  EXPECT_EQ(bytes[7], 1001 >> 8);
}

// The bounded walk over a run of atoms: each whole atom in order, ending at
// the run's end and at the first atom that is too short or reaches past it.
TEST(AtomRun, StopsAtTheEndAndAtTheFirstBrokenAtom) {
  struct Case {
    const char* name;
    std::vector<uint16_t> lengths;  // the length word of each atom; each takes max(length, 2) words
    int size;                       // the run's words (-1: all the atoms take)
    std::vector<int> seen;          // the offsets the walk yields
  };
  const Case cases[] = {
      {"empty", {}, -1, {}},
      {"whole atoms", {2, 3, 4}, -1, {0, 2, 5}},
      {"one word left over", {2, 3, 2}, 6, {0, 2}},
      {"zero length stops", {2, 0, 3}, -1, {0}},
      {"one-word length stops", {3, 1, 2}, -1, {0}},
      {"past the end stops", {2, 9}, 6, {0}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> words;
    for (uint16_t length : c.lengths) {
      size_t at = words.size();
      // Even a length of 0 or 1 gets two words here, so that the header fits. Lengths 2, 0, 3
      // therefore take 7 words, with the broken atom at offset 2.
      words.resize(at + std::max<uint16_t>(length, 2), 0);
      SetAtomHeader(words.data() + at, 0, AT_LINE_TO, length);
    }
    // Cuts the run short without touching the length words. Lengths 2, 3, 2 take 7 words; cut to
    // 6, the atom at offset 5 has one word left and is not yielded. With 2, 9 the second atom
    // claims words 2 to 10 of a 6-word run.
    if (c.size >= 0) words.resize(size_t(c.size), 0);
    std::vector<int> seen;
    const uint16_t* first = words.data();
    for (const uint16_t* a : AtomsBetween(first, first + words.size())) seen.push_back(int(a - first));
    EXPECT_EQ(seen, c.seen) << c.name;
  }
  // The children of an atom: after its header, up to its own length.
  std::vector<uint16_t> parent(12, 0);
  // The parent's length of 8 with a 4-word header leaves room for children at 4 and 6 only. The
  // atom at 8 is well formed and inside the vector, so only the parent's length can exclude it.
  SetAtomHeader(parent.data(), 0, AT_SUBPATH, 8);
  SetAtomHeader(parent.data() + 4, 0, AT_LINE_TO, 2);
  SetAtomHeader(parent.data() + 6, 0, AT_LINE_TO, 2);
  SetAtomHeader(parent.data() + 8, 0, AT_LINE_TO, 2);  // beyond the parent
  int children = 0;
  for (uint16_t* a : ChildAtoms(parent.data(), 4)) {
    EXPECT_EQ(AtomTypeByte(a), AT_LINE_TO);
    ++children;
  }
  EXPECT_EQ(children, 2);
}

TEST_F(Atoms, PathObjectLengthsAddUp) {
  uint16_t *objectLength, *subpathLength;
  uint16_t n = MakePathInstHeader(p, &objectLength, 0);
  uint16_t subpathAt = n;
  n += MakeSubpathAtom(p + n, &subpathLength, 0, -10, 10, -20, 20);
  n += MakeLineStyleAtom(p + n, FK_COLOR);
  n += MakeFillAtom(p + n, FK_COLOR);
  n += MakeStartPointAtom(p + n, PackPoint(-10, -20), 0x80);
  n += MakeLineToAtom(p + n, PackPoint(10, -20), 0x80);
  n += MakeLineToAtom(p + n, PackPoint(10, 20), 0x80);
  n += MakeLineToAtom(p + n, PackPoint(-10, 20), 0x80);
  // Each header starts out counting only its own words, 4 and 7, so growth adds just what follows
  // it. The total is 4 + 7 + 14 + 7 + 16 for the four points = 48: the object grows by 44 to 48,
  // and the subpath by 37 to 44.
  GrowAtomLength(objectLength, uint16_t(n - 4));
  GrowAtomLength(subpathLength, uint16_t(n - subpathAt - 7));
  EXPECT_EQ(n, 48);
  EXPECT_EQ(AtomLength(p), 48);
  EXPECT_EQ(AtomLength(p + subpathAt), 44);
  EXPECT_EQ(AtomShort(p + subpathAt, kSubpathBox + kBoxXMin), -10);
  EXPECT_EQ(AtomShort(p + subpathAt, kSubpathBox + kBoxYMax), 20);

  // Walking the subpath by lengths from its first child visits each child once.
  std::vector<uint8_t> types;
  const uint16_t* sub = p + subpathAt;
  // Each child's own length gives the step to the next, so a child with length 0 would keep this
  // loop from ending.
  for (int at = kSubpathHeaderWords; at < AtomLength(sub); at += AtomLength(sub + at))
    types.push_back(AtomTypeByte(sub + at));
  EXPECT_EQ(types, (std::vector<uint8_t>{AT_LINE_STYLE, AT_FILL, AT_START_POINT, AT_LINE_TO, AT_LINE_TO, AT_LINE_TO}));
  // Skips the subpath header, the line style and the solid fill to land on the start point.
  const uint16_t* point = sub + 7 + 14 + 7;
  EXPECT_EQ(AtomShort(point, kPointX), -10);
  EXPECT_EQ(AtomFlagByte(point), 0x80);
}

TEST_F(Atoms, FillAtomsOfEveryKind) {
  // A blended fill is a header atom followed by two solid colour atoms of 7 words each: the
  // gradient is 8 + 14 = 22, the radial 10 + 14 = 24 and the texture 9 + 14 = 23. Kind 14 is not
  // handled and gives 0 words.
  struct Case {
    int16_t kind;
    uint16_t words;
    std::vector<uint8_t> types;  // kind bytes of the atoms written
  } cases[] = {
      {FK_NONE, 7, {FK_NONE}},
      {FK_COLOR, 7, {FK_COLOR}},
      {FK_NAMED_259, 7, {FK_NAMED_259}},
      {FK_NAMED_258, 7, {FK_NAMED_258}},
      {FK_GRADIENT, 22, {FK_GRADIENT, FK_COLOR, FK_COLOR}},
      {FK_RADIAL, 24, {FK_RADIAL, FK_COLOR, FK_COLOR}},
      {FK_TEXTURE, 23, {FK_TEXTURE, FK_COLOR, FK_COLOR}},
      {FK_PATTERN, 12, {FK_PATTERN}},
      {14, 0, {}},
  };
  for (const Case& c : cases) {
    uint16_t n = MakeFillAtom(p, c.kind);
    EXPECT_EQ(n, c.words) << c.kind;
    std::vector<uint8_t> kinds;
    // When the builder returns 0 the body never runs, so words left by the previous case are not
    // read as atoms.
    for (uint16_t at = 0; at < n; at += AtomLength(p + at)) {
      kinds.push_back(AtomFlagByte(p + at));
      EXPECT_EQ(AtomTypeByte(p + at), AT_FILL);
      // Only atoms of the solid length have a colour pair at these offsets; the header of a
      // blended fill holds other fields there.
      if (AtomLength(p + at) == kSolidFillWords) ExpectDisplayMatchesValue(p + at, kColorDisplayByte, kColorValueByte);
    }
    EXPECT_EQ(kinds, c.types) << c.kind;
  }
  // The gradient atom carries its defaults; the start colour comes before the end colour.
  MakeFillAtom(p, FK_GRADIENT);
  EXPECT_EQ(AtomWord(p, kGradAngle), 900);
  EXPECT_EQ(AtomWord(p, kGradEndBlend), 10);
  // The start colour sits right after the 8-word gradient header, and the end colour 7 words later
  // at 15.
  EXPECT_EQ(AtomColorValue(p + 8, kColorValueByte).cyan, 200);  // light blue start
  EXPECT_EQ(AtomColorValue(p + 8, kColorValueByte).magenta, 50);
  EXPECT_EQ(AtomColorValue(p + 15, kColorValueByte).cyan, 0);  // white end
  EXPECT_EQ(AtomColorValue(p + 15, kColorValueByte).black, 0);
  // The empty tile: header, end-of-list atom at byte 18, one spare word.
  MakeFillAtom(p, FK_PATTERN);
  // Byte 18 is word 9; the two-word end atom fills 9 and 10, and the spare word 11 makes up the
  // 12.
  EXPECT_EQ(AtomTypeByte(p + kPatternObjects), AT_END_LIST);
  EXPECT_EQ(AtomLength(p + kPatternObjects), 2);
}

TEST_F(Atoms, SolidFillTakesTheCurrentValueAndRecomputesItsDisplayForm) {
  ColorValue v{40, 120, 10, 0, 150, 128};
  SetAtomColorValue(CurrentAttributes.startColour, kColorValueByte, v);
  // Deliberately disagrees with the value, so copying the display form instead of converting the
  // value would fail the comparison.
  SetAtomDisplayColor(CurrentAttributes.startColour, kColorDisplayByte, DisplayColor{1, 2, 3, 4});  // stale
  MakeFillAtom(p, FK_NAMED_258);
  EXPECT_EQ(AtomFlagByte(p), FK_NAMED_258);
  EXPECT_EQ(AtomColorValue(p, kColorValueByte).cyan, 120);
  ExpectDisplayMatchesValue(p, kColorDisplayByte, kColorValueByte);
}

TEST_F(Atoms, LineStyles) {
  CurrentAttributes.cap = 1;
  CurrentAttributes.join = 2;
  CurrentAttributes.startEnd = 3;
  CurrentAttributes.endEnd = 4;
  CurrentAttributes.dash[0] = 8;
  CurrentAttributes.dash[1] = 8;
  EXPECT_EQ(MakeLineStyleAtom(p, FK_COLOR), 14);
  EXPECT_EQ(AtomFlagByte(p), FK_COLOR);
  EXPECT_EQ(AtomTypeByte(p), AT_LINE_STYLE);
  EXPECT_EQ(AtomWord(p, kLineWidth), 16);
  // Cap and join share one byte: cap 1 in the low bits plus join 2 shifted left by two gives 1 + 8
  // = 9.
  EXPECT_EQ(AtomByte(p, kLineCapJoinByte), 0x09);
  EXPECT_EQ(AtomByte(p, kLineStartEndByte), 3);
  EXPECT_EQ(AtomByte(p, kLineEndEndByte), 4);
  EXPECT_EQ(AtomByte(p, kLineDashByte + 1), 8);
  EXPECT_EQ(AtomColorValue(p, kLineColorValueByte).black, 200);
  ExpectDisplayMatchesValue(p, kLineColorDisplayByte, kLineColorValueByte);

  // The effect form is the 14-word line style with 5 more words for the effect's code and
  // parameters.
  EXPECT_EQ(MakeLineStyleAtom(p, FK_TEXTURE), 19);
  EXPECT_EQ(AtomLength(p), 19);
  EXPECT_EQ(AtomWord(p, kLineEffectCode), LE_NEON);
  EXPECT_EQ(AtomByte(p, kLineEffectParamsByte + 1), 64);
  EXPECT_EQ(AtomByte(p, kLineCapJoinByte), 0x09);  // the line fields still come from the line attributes

  ColorRecord record{};
  record.kind = FK_LINE_EFFECT;
  EXPECT_EQ(MakeFillAtomFrom(p, &record), 19);
  EXPECT_EQ(AtomFlagByte(p), FK_LINE_EFFECT);
  EXPECT_EQ(AtomTypeByte(p), AT_FILL);
  EXPECT_EQ(AtomWord(p, kLineEffectCode), LE_NEON);
}

TEST_F(Atoms, FillFromAPaletteRecord) {
  ColorRecord record{};
  record.kind = FK_RADIAL;
  SetAtomHeader(record.radial, FK_RADIAL, AT_FILL, kRadialWords);
  SetAtomWord(record.radial, kRadCentreX, 25);
  SetAtomHeader(record.start, FK_COLOR, AT_FILL, kSolidFillWords);
  // Only the value is set and the record's display bytes stay zero, so the builder has to work out
  // the display form itself.
  SetAtomColorValue(record.start, kColorValueByte, ColorValue{0, 0, 0, 200, 200, 128});
  SetAtomHeader(record.end, FK_COLOR, AT_FILL, kSolidFillWords);
  EXPECT_EQ(MakeFillAtomFrom(p, &record), 24);
  EXPECT_EQ(AtomWord(p, kRadCentreX), 25);
  EXPECT_EQ(AtomColorValue(p + 10, kColorValueByte).yellow, 200);
  ExpectDisplayMatchesValue(p + 10, kColorDisplayByte, kColorValueByte);
  record.kind = 3;
  EXPECT_EQ(MakeFillAtomFrom(p, &record), 0);
}

TEST_F(Atoms, SubpathFlags) {
  MakeSubpathAtom(p, nullptr, 0x60, 0, 0, 0, 0);
  // The second argument chooses between clearing (0) and setting (1) the masked bits, and the new
  // flag word is returned: 0x60 without 0x20 is 0x40, then with 0x01 it is 0x41.
  EXPECT_EQ(SetAtomFlags(p, 0, 0x20), 0x40);
  EXPECT_EQ(SetAtomFlags(p, 1, 0x01), 0x41);
  EXPECT_EQ(AtomWord(p, kSubpathFlags), 0x41);
}

TEST_F(Atoms, TextRecords) {
  EXPECT_EQ(MakeTextCharAtom(p, AT_TEXT_CHAR, 5, -6, 120, 0xE9), 8);
  EXPECT_EQ(AtomWord(p, kCharCode), 0x00E9);
  EXPECT_EQ(AtomFlagByte(p), AF_BUILT);
  // Only the low byte of the code is kept, so 0x1E9 is stored as 0xE9.
  MakeTextCharAtom(p, AT_TEXT_CHAR, 0, 0, 0, 0x1E9);
  EXPECT_EQ(AtomWord(p, kCharCode), 0x00E9);

  CurrentTextSetting = 450;
  uint16_t* length;
  EXPECT_EQ(MakeTextLineAtom(p, &length, -100, PackPoint(300, -50), 200, PackPoint(7, 8)), 17);
  EXPECT_EQ(length, p + 1);
  // After the four extents come four corners as x, y pairs, then the current text setting and the
  // second point. These 15 words and the 2-word header make 17.
  const int16_t expected[] = {-100, 300, -50, 200, -100, 200, 300, 200, -100, -50, 300, -50, 450, 7, 8};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(AtomShort(p, 2 + i), expected[i]) << i;
  CurrentTextSetting = 0;

  FontCatalogEntry font;
  SetDefaultCatalogFont(&font);
  font.style = 1;
  // The scaled size is -7 * 1.5. The stored style 5 combines the font's own style 1 with the 4
  // passed here.
  EXPECT_EQ(MakeTextRunAtom(p, -7, 0, &font, 11, 12, 13, 2, 1.5, 4, 1), 12);
  EXPECT_EQ(AtomShort(p, kRunSize), -7);
  EXPECT_EQ(AtomLong(p, kRunFontId), 0xB3A12BCAu);
  EXPECT_EQ(AtomWord(p, kRunWeight), 400);
  EXPECT_EQ(AtomWord(p, kRunStyle), 5);
  EXPECT_EQ(AtomWord(p, kRunLineSpacing), 13);
  EXPECT_EQ(AtomShort(p, kRunScaled), -10);  // -10.5 truncated toward zero
  EXPECT_EQ(AtomByte(p, kRunAlignmentByte), 2);
  EXPECT_EQ(AtomByte(p, kRunJustifyLastByte), 1);

  EXPECT_EQ(MakeGlyphSubpathAtom(p, nullptr, 'A'), 8);
  EXPECT_EQ(AtomWord(p, kGlyphValue), 'A');
}

TEST_F(Atoms, BitmapAtomRegistersItsBitmap) {
  // References are handed out from 1 after a reset, which the expected values 1 and 2 depend on.
  ResetBitmapTable();
  uint8_t key[14];
  for (int i = 0; i < 14; ++i) key[i] = uint8_t('a' + i);
  const int16_t placement[8] = {-5, 5, -6, 6, 0, 0, 10, 12};
  SetAtomWord(p, kBitmapSpare, 0x1234);
  EXPECT_EQ(MakeBitmapAtom(p, key, placement, HGLOBAL(0x10), HGLOBAL(0x11), 3), 20);
  EXPECT_EQ(AtomWord(p, kBitmapRef), 1);
  EXPECT_EQ(AtomWord(p, kBitmapSpare), 0x1234);  // left as found
  EXPECT_EQ(AtomWord(p, kBitmapFinal), 3);
  EXPECT_EQ(AtomByte(p, kBitmapKeyByte + 13), 'n');
  EXPECT_EQ(AtomShort(p, kBitmapPlacement + 7), 12);
  EXPECT_EQ(GetBitmapEntry(1)->bits, HGLOBAL(0x11));
  // Repeating the key with new handles gives a new table entry, not the earlier reference.
  MakeBitmapAtom(p, key, placement, HGLOBAL(0x20), HGLOBAL(0x21), 0);
  EXPECT_EQ(AtomWord(p, kBitmapRef), 2);
  ResetBitmapTable();
}

TEST_F(Atoms, DocumentRecords) {
  uint16_t *count, *length;
  std::string longNote(40, 'n');
  // The 32-bit argument is stored low word first: 7 at word 32, CM_HSL at 33. The count is the
  // last of the 36 words, and its address is handed back so it can be filled in later.
  EXPECT_EQ(MakeColorSetHeader(p, "Spring", longNote.c_str(), (uint32_t(CM_HSL) << 16) | 7, 12, &count, &length), 36);
  EXPECT_EQ(count, p + 35);
  EXPECT_EQ(AtomByte(p, 8), 'S');
  EXPECT_EQ(AtomByte(p, 40 + 22), 'n');
  EXPECT_EQ(AtomByte(p, 40 + 23), 0);  // the note is cut inside its 24 bytes
  EXPECT_EQ(AtomWord(p, 32), 7);
  EXPECT_EQ(AtomWord(p, 33), CM_HSL);
  EXPECT_EQ(AtomWord(p, 34), 12);

  // The six value bytes start at byte 4 and the hls bytes at byte 10, where the pair 10, 0 reads
  // as the word 10. The name follows at byte 16.
  const uint8_t value[6] = {1, 2, 3, 4, 200, 128}, hls[6] = {10, 0, 20, 0, 30, 0};
  EXPECT_EQ(MakeColorEntryAtom(p, value, hls, "Sky"), 20);
  EXPECT_EQ(AtomByte(p, 4 + 4), 200);
  EXPECT_EQ(AtomWord(p, 5), 10);
  EXPECT_EQ(AtomByte(p, 16), 'S');

  EXPECT_EQ(MakeEntryHeader(p, &length, 3), 3);
  EXPECT_EQ(AtomWord(p, kEntryValue), 3);
  EXPECT_EQ(MakePaletteHeader(p, nullptr), 5);
  EXPECT_EQ(AtomTypeByte(p), AT_PALETTE);
  EXPECT_EQ(MakeSettingsHeader(p, nullptr), 4);
  EXPECT_EQ(AtomTypeByte(p), AT_SETTINGS);
  EXPECT_EQ(MakeEndListAtom(p), 2);
  EXPECT_EQ(AtomLength(p), 2);

  const Coord meshBox[4] = {-1, 1, -2, 2};
  EXPECT_EQ(MakeWarpMeshAtom(p, meshBox, 2, 2, 8, 8, 0), 8);
  EXPECT_EQ(AtomShort(p, kMeshBox + 3), 2);
  EXPECT_EQ(AtomByte(p, kMeshBytesByte + 2), 8);

  EXPECT_EQ(MakeCurveToAtomXY(p, 1, 2, 3, 4, 5, 6, 2), 9);
  EXPECT_EQ(AtomFlagByte(p), 0);
  EXPECT_EQ(AtomShort(p, kCurveC2Y), 6);
  EXPECT_EQ(AtomWord(p, kCurveLevel), 2);
}

TEST_F(Atoms, LinkFrameRecordsItsCreationTime) {
  const Coord box[4] = {0, 100, -50, 50};
  std::string name(60, 'f');
  EXPECT_EQ(MakeLinkFrameAtom(p, name.c_str(), box, 0x12345678), 50);
  EXPECT_EQ(AtomShort(p, kFrameBox + 2), -50);
  EXPECT_EQ(AtomLong(p, kFrameValue), 0x12345678u);
  std::string time(reinterpret_cast<const char*>(p) + kFrameTimeByte);
  // "Www Mmm dd hh:mm:ss yyyy" and a newline: 25 characters.
  ASSERT_EQ(time.size(), 25u) << time;
  // The time differs on every run, so only its form is compared: A is a capital, a a small letter,
  // 9 a digit, and _ a digit or the space that pads a one-digit day. Other characters must match
  // exactly. The length check above keeps time[i] within range.
  const std::string shape = "Aaa Aaa _9 99:99:99 9999\n";
  for (size_t i = 0; i < shape.size(); ++i) {
    char c = time[i], want = shape[i];
    bool ok = want == 'A' ? (c >= 'A' && c <= 'Z') : want == 'a' ? (c >= 'a' && c <= 'z')
              : want == '9' ? (c >= '0' && c <= '9') : want == '_' ? (c == ' ' || (c >= '0' && c <= '9')) : c == want;
    EXPECT_TRUE(ok) << time << " at " << i;
  }
  // The buffer began as 0xEE bytes, so a zero here shows that the builder wrote past the 25
  // characters of text.
  EXPECT_EQ(AtomByte(p, kFrameTimeByte + 38), 0);
  // The 60-character name is cut to 39 characters and still ends in a zero byte.
  std::string stored(reinterpret_cast<const char*>(p) + kFrameNameByte);
  EXPECT_EQ(stored, std::string(39, 'f'));
}

}  // namespace
