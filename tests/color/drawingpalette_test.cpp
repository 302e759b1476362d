// The drawing's palette: the default palette, entries read and written by
// kind, palette files saved and loaded, and files that must be refused.
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../model/enginefixture.h"
#include "base/res/strings.h"
#include "color/drawingpalette.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "model/documentrecord.h"
#include "model/geometry.h"

namespace {

// Tests here start with an empty palette, a zero colour count and no recorded message boxes, and
// build the default palette themselves when they need it. The helpers turn the palette into plain
// words, so that two states can be compared as vectors.
class PaletteTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ClearPaletteList();
    PaletteColorCount = 0;
    MessageBoxJournalClear();
    InitAttributeDefaults();
  }
  void TearDown() override {
    MessageBoxJournalClear();
    InitAttributeDefaults();
    EngineTest::TearDown();
  }
  static std::string TempPath(const char* name) {
    // Files go to the directory named by KWZ_WINDIR, or to /tmp when it is not set.
    const char* dir = std::getenv("KWZ_WINDIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
  }
  // Every word of list 0 between its head and its end.
  static std::vector<uint16_t> ListZero() {
    std::vector<uint16_t> words;
    ListRequest rq{};
    rq.owner = ListDocumentId;
    // The cursor opened here drives LM_FIRST and LM_NEXT and has to be closed again after the
    // loop, which ends at the first status other than LS_OK.
    rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
    rq.firstList = rq.lastList = LIST_DOCUMENT;
    rq.filter = LF_ALL;
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq)) {
      uint8_t t = AtomTypeByte(rq.atom);
      // A read leaves the file's head atom behind as a deleted one.
      if (t != AT_HEAD_DOCUMENT && t != AT_END && t != AT_DELETED) words.insert(words.end(), rq.atom, rq.atom + AtomLength(rq.atom));
    }
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return words;
  }
  static uint16_t Load(const std::string& path) {
    PaletteRequest rq{};
    std::snprintf(rq.fileName, sizeof rq.fileName, "%s", path.c_str());
    PaletteCommand(PO_LOAD_FILE, &rq);
    // Success is told by the request's result field, 1 for loaded and 0 for refused, not by the
    // command's return value. Save below works the same way.
    return uint16_t(rq.result);
  }
  static uint16_t Save(const std::string& path) {
    PaletteRequest rq{};
    std::snprintf(rq.fileName, sizeof rq.fileName, "%s", path.c_str());
    PaletteCommand(PO_SAVE_FILE, &rq);
    return uint16_t(rq.result);
  }
  // Puts words straight into the document list without going through SetPaletteEntry, so a test
  // can plant an entry of any shape.
  static void AppendRaw(const std::vector<uint16_t>& entry) {
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.list = LIST_DOCUMENT;
    rq.data = entry.data();
    rq.count = uint16_t(entry.size());
    ASSERT_LT(ListMgr(LM_APPEND, &rq), 0x4000);
  }
  static void PutBackDefault(const std::vector<uint16_t>& words) {
    ClearPaletteList();
    // The saved words are one long run; each atom's own length tells where the next begins, and
    // each is appended by itself.
    for (size_t at = 0; at < words.size(); at += AtomLength(&words[at]))
      AppendRaw(std::vector<uint16_t>(words.begin() + long(at), words.begin() + long(at + AtomLength(&words[at]))));
  }
  static void ExpectFixedEntries() {
    // The first three entries are fixed: entry 0 is "no fill" with a white display colour, entry 1
    // a colour without black, and entry 2 one with black at its full 200.
    ColorRecord r{};
    ASSERT_TRUE(GetPaletteEntry(0, &r));
    EXPECT_EQ(r.kind, FK_NONE);
    EXPECT_EQ(PackDisplayColor(AtomDisplayColor(r.start, kColorDisplayByte)), 0xFFFF00FFu);  // white
    ASSERT_TRUE(GetPaletteEntry(1, &r));
    EXPECT_EQ(r.kind, FK_COLOR);
    EXPECT_EQ(AtomColorValue(r.start, kColorValueByte).black, 0);
    ASSERT_TRUE(GetPaletteEntry(2, &r));
    EXPECT_EQ(r.kind, FK_COLOR);
    EXPECT_EQ(AtomColorValue(r.start, kColorValueByte).black, 200);
  }
};

// The display form of an HSL colour with all of its grey moved into black.
DisplayColor FullBlack(int hue, int saturation, int lightness) {
  int16_t r, g, b;
  HslToRgb(int16_t(hue), int16_t(saturation), int16_t(lightness), &r, &g, &b);
  // The missing part of the largest channel becomes black and is added to all three, so nothing
  // passes 255. With r, g, b of 100, 50, 0 the black is 155 and the channels become 255, 205, 155.
  int k = 255 - std::max({r, g, b});
  // The fields are filled in the order blue, black, red, green.
  return DisplayColor{uint8_t(b + k), uint8_t(k), uint8_t(r + k), uint8_t(g + k)};
}

TEST_F(PaletteTest, DefaultPaletteHasGreysThenHuesByLightness) {
  PaletteRequest rq{};
  PaletteCommand(PO_BUILD_DEFAULT, &rq);
  EXPECT_EQ(CountPaletteColors(), kDefaultPaletteEntries);
  EXPECT_EQ(PaletteColorCount, kDefaultPaletteEntries);
  struct Case {
    int16_t index;
    int hue, saturation, lightness;  // lightness in 0..200
  };
  // Entries 2 to 6 are greys in lightness steps of 40. From 7 on, each hue takes six entries,
  // lightness 60 to 160 in steps of 20, and hues are 15 degrees apart. Entry 80 is 73 past the
  // first: 73 = 12 * 6 + 1, so hue 12 * 15 = 180 and lightness 80.
  const Case cases[] = {{2, 0, 0, 0},      {3, 0, 0, 40},      {6, 0, 0, 160},    {7, 0, 200, 60},
                        {12, 0, 200, 160}, {13, 15, 200, 60},  {80, 180, 200, 80}, {150, 345, 200, 160}};
  for (const Case& c : cases) {
    ColorRecord r{};
    ASSERT_TRUE(GetPaletteEntry(c.index, &r)) << c.index;
    EXPECT_EQ(r.kind, FK_COLOR) << c.index;
    // The colour value comes from the full-black display form; the entry's
    // own display form is made from that value again.
    ColorValue value;
    RgbkToCmyk(PackDisplayColor(FullBlack(c.hue, c.saturation, c.lightness)), &value, 1.0f);
    ColorValue stored = AtomColorValue(r.start, kColorValueByte);
    EXPECT_EQ(std::memcmp(&stored, &value, sizeof value), 0) << c.index;
    DisplayColor display;
    // The expected display colour is converted back from the value instead of taken from the HSL
    // form, since the two conversions need not cancel out exactly.
    CmykToRgbk(&value, &display);
    EXPECT_EQ(PackDisplayColor(AtomDisplayColor(r.start, kColorDisplayByte)), PackDisplayColor(display)) << c.index;
  }
  ColorRecord none{};
  ASSERT_TRUE(GetPaletteEntry(0, &none));
  EXPECT_EQ(none.kind, FK_NONE);
  ColorRecord past{};
  // Entries count from 0, so the number of entries is itself the first index that must fail.
  EXPECT_FALSE(GetPaletteEntry(kDefaultPaletteEntries, &past));
}

TEST_F(PaletteTest, EntriesKeepEveryKindTheyHold) {
  PaletteRequest rq{};
  PaletteCommand(PO_BUILD_DEFAULT, &rq);
  // A gradient from the current attributes' defaults.
  CurrentAttributes.fillKind = FK_GRADIENT;
  // A gradient record is made of three atoms, the parameters and the two end colours, and all of
  // them have to be copied for the entry to be complete.
  ColorRecord gradient{};
  gradient.kind = FK_GRADIENT;
  CopyWords(gradient.gradient, CurrentAttributes.gradient, kGradientWords);
  CopyWords(gradient.start, CurrentAttributes.startColour, kSolidFillWords);
  CopyWords(gradient.end, CurrentAttributes.endColour, kSolidFillWords);
  ASSERT_TRUE(SetPaletteEntry(5, &gradient));
  // Writing an entry marks the drawing as no longer saved.
  EXPECT_EQ(DrawingSaved, 0);
  ColorRecord back{};
  ASSERT_TRUE(GetPaletteEntry(5, &back));
  EXPECT_EQ(back.kind, FK_GRADIENT);
  EXPECT_EQ(std::memcmp(back.gradient, gradient.gradient, sizeof back.gradient), 0);
  EXPECT_EQ(std::memcmp(back.end, gradient.end, sizeof back.end), 0);
  // A textured line: stored from the current line, read back tagged as a line.
  CurrentAttributes.lineKind = FK_TEXTURE;
  // Width, join and cap get values of their own so that the trip through the palette and back into
  // the current line can be followed.
  CurrentAttributes.lineWidth = 48;
  CurrentAttributes.join = 1;
  CurrentAttributes.cap = 2;
  ColorRecord line{};
  GetCurrentLine(&line);
  ASSERT_EQ(line.kind, FK_LINE_EFFECT);
  ASSERT_TRUE(SetPaletteEntry(6, &line));
  ASSERT_TRUE(GetPaletteEntry(6, &back));
  EXPECT_EQ(back.kind, FK_LINE_EFFECT);
  EXPECT_EQ(AtomFlagByte(back.texturedLine), FK_TEXTURE);
  EXPECT_EQ(AtomTypeByte(back.texturedLine), AT_LINE_STYLE);
  EXPECT_EQ(AtomWord(back.texturedLine, kLineWidth), 48);
  // Join and cap share one byte, the join shifted up by two bits: join 1 and cap 2 give 4 + 2 = 6.
  EXPECT_EQ(AtomByte(back.texturedLine, kLineCapJoinByte), (1 << 2) | 2);
  // The reset wipes the line settings, so the values checked below must come from the record
  // passed to SetCurrentLine.
  InitAttributeDefaults();
  SetCurrentLine(&back);
  EXPECT_EQ(CurrentAttributes.lineKind, FK_TEXTURE);
  EXPECT_EQ(CurrentAttributes.lineWidth, 48);
  EXPECT_EQ(CurrentAttributes.join, 1);
  EXPECT_EQ(CurrentAttributes.cap, 2);
  // Setting entries 5 and 6 replaced them; the count must not have grown.
  EXPECT_EQ(CountPaletteColors(), kDefaultPaletteEntries);
}

TEST_F(PaletteTest, SavedPaletteLoadsBackWordForWord) {
  PaletteRequest rq{};
  PaletteCommand(PO_BUILD_DEFAULT, &rq);
  // What a load leaves: display forms refreshed, fixed entries rewritten.
  RefreshPaletteColors();
  PaletteCommand(PO_RESET_FIXED, &rq);
  // Taken after the refresh and the reset of the fixed entries, because a load does both; a copy
  // taken earlier could differ from the loaded list without any fault in the file.
  std::vector<uint16_t> before = ListZero();
  std::string path = TempPath("roundtrip.qwp");
  ASSERT_EQ(Save(path), 1);
  // The list is emptied so that the words compared below can only have come from the file.
  ClearPaletteList();
  EXPECT_EQ(CountPaletteColors(), 0);
  EXPECT_EQ(Load(path), 1);
  EXPECT_EQ(ListZero(), before);
  EXPECT_EQ(PaletteColorCount, kDefaultPaletteEntries);
  EXPECT_TRUE(MessageBoxJournal().empty());
  ExpectFixedEntries();
  EXPECT_EQ(ListDescriptorOf(LIST_DOCUMENT)->hidden, 1);
}

TEST_F(PaletteTest, FileThatFailsKeepsTheDrawingsPalette) {
  PaletteRequest rq{};
  PaletteCommand(PO_BUILD_DEFAULT, &rq);
  // Entry 9 is changed so that the palette differs from the default. Otherwise a failed load that
  // fell back to the default palette could not be told from one that left the drawing's palette
  // alone.
  ColorRecord red = {};
  red.kind = FK_COLOR;
  SetAtomHeader(red.start, FK_COLOR, AT_FILL, kSolidFillWords);
  SetAtomColor(red.start, kColorDisplayByte, kColorValueByte, ColorValue{200, 0, 0, 200, 200, 128});
  ASSERT_TRUE(SetPaletteEntry(9, &red));
  std::vector<uint16_t> before = ListZero();
  std::string path = TempPath("notriff.qwp");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("this is not a palette file", f);
  std::fclose(f);
  EXPECT_EQ(Load(path), 0);
  // A refused file must tell the user once, and the palette and its count must be just as before.
  ASSERT_EQ(MessageBoxJournal().size(), 1u);
  EXPECT_NE(MessageBoxJournal()[0].text.find("Incompatible file type."), std::string::npos);
  EXPECT_EQ(MessageBoxJournal()[0].caption, "Palette");
  EXPECT_EQ(ListZero(), before);
  EXPECT_EQ(PaletteColorCount, kDefaultPaletteEntries);
  // A drawing without any palette gets the default instead.
  MessageBoxJournalClear();
  ClearPaletteList();
  EXPECT_EQ(Load(path), 0);
  EXPECT_EQ(CountPaletteColors(), kDefaultPaletteEntries);
  ExpectFixedEntries();
}

// Entries a file may bring that must not be taken: each one, alone in an
// otherwise sound palette file, makes the load fail and leaves the drawing's
// palette as it was.
TEST_F(PaletteTest, MalformedEntriesAreRefused) {
  // Builds one palette entry: 5 words of outer header, 3 of the entry wrapper, then the fill atom
  // from word 8. With wrapperExtra the wrapper claims more than the outer atom holds: for a 7 word
  // solid fill and 4 extra it says 14 where only 10 words are left.
  auto entry = [](uint16_t wrapperExtra, uint8_t kind, uint16_t fillWords) {
    std::vector<uint16_t> e(8 + fillWords, 0);
    SetAtomHeader(e.data(), 0, AT_PALETTE, uint16_t(e.size()));
    SetAtomHeader(e.data() + 5, 0, AT_ENTRY, uint16_t(3 + fillWords + wrapperExtra));
    SetAtomWord(e.data() + 5, 2, 3);
    SetAtomHeader(e.data() + 8, kind, AT_FILL, fillWords);
    return e;
  };
  struct Case {
    const char* what;
    std::vector<uint16_t> words;
  };
  // One word more than the tile buffer takes, the smallest length that must be refused.
  std::vector<uint16_t> longTile = entry(0, FK_PATTERN, uint16_t(kPatternTileBufferWords + 1));
  // The entry ends right behind the gradient's parameters, where its two colour atoms should
  // follow.
  std::vector<uint16_t> lonelyGradient = entry(0, FK_GRADIENT, kGradientWords);
  const Case cases[] = {
      {"wrapper longer than its entry", entry(4, FK_COLOR, kSolidFillWords)},
      {"unknown kind", entry(0, 42, kSolidFillWords)},
      {"truncated solid colour", entry(0, FK_COLOR, 5)},
      {"gradient without its colours", lonelyGradient},
      {"tile too long for the tile buffer", longTile},
  };
  PaletteRequest rq{};
  PaletteCommand(PO_BUILD_DEFAULT, &rq);
  std::vector<uint16_t> good = ListZero();
  for (const Case& c : cases) {
    // Each round starts from the good palette, adds the bad entry and saves, which succeeds
    // because the refusal belongs to loading. The good palette is then put back, so a load that
    // took anything from the file would show.
    PutBackDefault(good);
    AppendRaw(c.words);
    std::string path = TempPath("bad.qwp");
    ASSERT_EQ(Save(path), 1) << c.what;
    PutBackDefault(good);
    // The first word of the current tile is remembered to show that a refused load has not written
    // a tile there either.
    uint16_t tileFirst = CurrentPatternFill[0];
    MessageBoxJournalClear();
    EXPECT_EQ(Load(path), 0) << c.what;
    EXPECT_EQ(MessageBoxJournal().size(), 1u) << c.what;
    EXPECT_EQ(ListZero(), good) << c.what;
    EXPECT_EQ(CurrentPatternFill[0], tileFirst) << c.what;
    // Read where it lies, it is not found either.
    AppendRaw(c.words);
    // The bad entry was appended behind the default ones, so its index equals their number.
    ColorRecord r{};
    EXPECT_FALSE(GetPaletteEntry(kDefaultPaletteEntries, &r)) << c.what;
  }
}

}  // namespace

namespace {

TEST_F(PaletteTest, ADrawingCarriesItsPalette) {
  PaletteRequest rq{};
  PaletteCommand(PO_BUILD_DEFAULT, &rq);
  // No refresh or reset is done first, unlike in the palette file test: reading a drawing must
  // bring the palette's words back exactly as they were saved.
  std::vector<uint16_t> before = ListZero();
  std::string path = TempPath("withpalette.kwz");
  ListRequest lr{};
  lr.owner = ListDocumentId;
  lr.fileName = path.c_str();
  ASSERT_EQ(ListMgr(LM_SAVE, &lr), 0);
  // Everything is freed and the lists are set up anew, so the palette can only return from the
  // file. The same request serves all of these calls, and the file name is set again before
  // reading.
  ListMgr(LM_FREE_ALL, &lr);
  ListMgr(LM_INIT, &lr);
  lr.fileName = path.c_str();
  ASSERT_EQ(ListMgr(LM_READ_FILE, &lr), 0);
  EXPECT_EQ(ListZero(), before);
}

}  // namespace
