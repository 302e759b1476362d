// The Speedo back-end over fixture fonts built from the published layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/res/settingstrings.h"
#include "base/settingsaccess.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "speedofont.h"
#include "text/backends.h"
#include "text/fonts.h"

namespace fs = std::filesystem;
using namespace speedofixture;

namespace {

const char kFile[] = "FIXTURE.SPD";

class SpeedoTest : public ::testing::Test {
 protected:
  fs::path dir;
  // Word buffer that the outline calls write into. It starts as zeros, and its 4000 words match
  // the default room in BuildOutlines, so a larger room would let the back-end write past the
  // vector.
  std::vector<uint16_t> dest = std::vector<uint16_t>(4000, 0);
  void SetUp() override {
    // The process id in the name keeps two test runs on one machine from sharing a directory.
    dir = fs::temp_directory_path() / ("kwz-spd-" + std::to_string(getpid()));
    fs::create_directories(dir);
    Write(Standard());
    // The requests carry bare file names, so the back-end has to find the fixtures through this
    // setting.
    WriteSetting(IDS_SECTION_PATHS, IDS_KEY_FONT_PATH, dir.c_str());
    MessageBoxJournalClear();
  }
  void TearDown() override {
    OutlineRequest rq{};
    // The back-end keeps a font loaded between calls. Without the release, the next test could be
    // answered from this test's font instead of its own file.
    SpeedoBackend(BE_RELEASE, &rq);
    WriteSetting(IDS_SECTION_PATHS, IDS_KEY_FONT_PATH, nullptr);
    fs::remove_all(dir);
    MessageBoxJournalClear();
  }
  void Write(const Font& f, const char* name = kFile) {
    Bytes b = speedofixture::Build(f);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before a request opens it.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  static OutlineRequest Request(const char* text, const char* file = kFile) {
    OutlineRequest rq{};
    // The request is zeroed and one byte is held back, so a name that fills the field still ends
    // in a null.
    std::strncpy(rq.font.fileName, file, sizeof rq.font.fileName - 1);
    rq.text = text;
    return rq;
  }
  uint16_t BuildOutlines(OutlineRequest* rq, uint16_t room = 4000) {
    rq->size = kDesignSize;
    rq->room = room;
    rq->destination = dest.data();
    return SpeedoBackend(BE_OUTLINES, rq);
  }
  // The glyph atoms written: character and points ("M x,y", "L x,y", "C ...").
  std::vector<std::pair<uint16_t, std::string>> Glyphs(uint16_t words) const {
    std::vector<std::pair<uint16_t, std::string>> out;
    // Glyph atoms lie end to end and each one's length leads to the next, so a written count that
    // disagreed with the lengths would show up as odd or extra glyphs.
    for (uint16_t at = 0; at < words; at += AtomLength(&dest[at])) {
      const uint16_t* g = &dest[at];
      std::string points;
      // The point atoms are nested in the glyph atom: they start after its header and end at its
      // own length.
      for (int p = kGlyphHeaderWords; p < AtomLength(g); p += AtomLength(g + p)) {
        const uint16_t* a = g + p;
        char t[64];
        if (AtomTypeByte(a) == AT_CURVE_TO)
          std::snprintf(t, sizeof t, "C %d,%d %d,%d %d,%d ", AtomShort(a, kCurveC1X), AtomShort(a, kCurveC1Y),
                        AtomShort(a, kCurveC2X), AtomShort(a, kCurveC2Y), AtomShort(a, kCurveEndX),
                        AtomShort(a, kCurveEndY));
        else
          std::snprintf(t, sizeof t, "%c %d,%d ", AtomTypeByte(a) == AT_MOVE_TO ? 'M' : 'L', AtomShort(a, kPointX),
                        AtomShort(a, kPointY));
        points += t;
      }
      out.emplace_back(AtomWord(g, kGlyphValue), points);
    }
    return out;
  }
  std::string LastMessage() const { return MessageBoxJournal().empty() ? "" : MessageBoxJournal().back().text; }
};

TEST_F(SpeedoTest, DescribeReadsTheDescriptionBlock) {
  // Flag bit 0 gives the italic style. The weight class does not map in even steps: 0x50 gives
  // 400, 0x90 gives 600 and 0xFF gives 900. The family number moves to the high four bits, so 5
  // becomes 0x50.
  struct Case {
    uint8_t flags, weightClass, family;
    uint16_t weight, style;
    uint8_t familyClass;
  } cases[] = {
      {0, 0x50, 2, 400, 0, 0x20}, {1, 0x90, 6, 600, kStyleItalic, 0x20}, {0, 0xFF, 1, 900, 0, 0x10},
      {0, 0x00, 0, 100, 0, 0x00}, {0, 0xA0, 5, 700, 0, 0x50},
  };
  for (const Case& c : cases) {
    Font f = Standard();
    f.flags = c.flags;
    f.weightClass = c.weightClass;
    f.family = c.family;
    // Sixteen and fourteen characters fill the two name fields completely, leaving no terminator
    // in the file. The bytes right after the style name belong to the resolution, so the reader
    // must stop at the field's width.
    f.face = "Sixteen Chars Xy";
    f.style = "Fourteen Chars";
    Write(f, "DESC.SPD");
    OutlineRequest rq = Request("", "DESC.SPD");
    ASSERT_EQ(SpeedoBackend(BE_DESCRIBE, &rq), 0);
    EXPECT_STREQ(rq.font.faceName, "Sixteen Chars Xy");
    EXPECT_STREQ(rq.font.styleName, "Fourteen Chars");
    EXPECT_EQ(rq.font.weight, c.weight) << int(c.weightClass);
    EXPECT_EQ(rq.font.style, c.style);
    EXPECT_EQ(rq.familyClass, c.familyClass) << int(c.family);
    EXPECT_EQ(rq.written, 1);
    // Each pass rewrites the same file name, so the font is let go before the next description.
    SpeedoBackend(BE_RELEASE, &rq);
  }
}

// Codes map to indices 32 lower, so 'A' (65) is index 33, and its point 700,1500 comes out as
// 1400,3000. The text literal is split after \x82 because a following B would be read as another
// hex digit.
TEST_F(SpeedoTest, OutlinesAreTheFixturesPointsAt4096PerEm) {
  // 2048 outline units per em: every point doubles. Code 130 and the
  // missing 'B' take the outline of index 63 under their own codes.
  char text[] = "AO\x82" "B";
  OutlineRequest rq = Request(text);
  ASSERT_EQ(BuildOutlines(&rq), 0);
  EXPECT_EQ(rq.done, 1);
  const std::string stand = "M 0,-400 L 2000,-400 L 2000,-200 L 0,-200 ";
  std::vector<std::pair<uint16_t, std::string>> want = {
      {'A', "M 0,0 L 1400,3000 L 2800,0 L 0,0 "},
      {'O', "M 1600,0 C 2500,0 3200,700 3200,1600 C 3200,2500 2500,3200 1600,3200 "
            "C 700,3200 0,2500 0,1600 C 0,700 700,0 1600,0 "},
      {0x82, stand},
      {'B', stand},
  };
  EXPECT_EQ(Glyphs(rq.written), want);
  EXPECT_TRUE(MessageBoxJournal().empty());
}

// The first call measures the words 'A' takes. The second gets that much plus the reserve and ten
// words, which is too little for 'O'. The call still returns 0, with done at 0 and nextIndex at
// the character to resume from, and no words of a half-written 'O' are counted.
TEST_F(SpeedoTest, AFullDestinationLeavesTheCharacterForTheNextRecord) {
  OutlineRequest one = Request("A");
  ASSERT_EQ(BuildOutlines(&one), 0);
  OutlineRequest both = Request("AO");
  ASSERT_EQ(BuildOutlines(&both, uint16_t(one.written + kSinkReserve + 10)), 0);
  EXPECT_EQ(both.done, 0);
  EXPECT_EQ(both.nextIndex, 1);
  EXPECT_EQ(both.written, one.written);
}

TEST_F(SpeedoTest, AdvancesAndKerningScaleByTheSize) {
  char text[] = "AVB\r";
  // The nines make sure that a kerning of zero is really written and not just left over.
  int16_t advances[4] = {}, kerning[4] = {9, 9, 9, 9};
  OutlineRequest rq = Request(text);
  rq.size = 1600;
  rq.advances = advances;
  rq.kerning = kerning;
  ASSERT_EQ(SpeedoBackend(BE_METRICS, &rq), 0);
  // Widths and the pair in 2048ths of the em; 'B' measures as index 63.
  EXPECT_EQ(advances[0], 1600 * 1400 / 2048);
  EXPECT_EQ(advances[1], 1600 * 1350 / 2048);
  EXPECT_EQ(advances[2], 1600 * 1000 / 2048);
  EXPECT_EQ(advances[3], 0);
  // The pair becomes a 16.16 fraction first and the shift rounds down: -150 gives -4800, times
  // 1600 is -7680000, and shifting by 16 gives -118, where a plain division would give -117.
  EXPECT_EQ(kerning[0], (1600 * ((-150 * 65536) / 2048)) >> 16);
  EXPECT_EQ(kerning[1], 0);
  EXPECT_EQ(kerning[2], 0);
  EXPECT_EQ(kerning[3], 0);
  // The font stays loaded: a second call measures without the file.
  fs::remove(dir / kFile);
  // Cleared so that the value checked below must come from the second call.
  advances[0] = 0;
  ASSERT_EQ(SpeedoBackend(BE_METRICS, &rq), 0);
  EXPECT_EQ(advances[0], 1600 * 1400 / 2048);
}

// A file that is not there gives 0x8201 without a message, while one that cannot be used gives
// 0x8202 and a message box.
TEST_F(SpeedoTest, MissingAndBadFilesAreRefused) {
  OutlineRequest missing = Request("A", "NONE.SPD");
  EXPECT_EQ(BuildOutlines(&missing), 0x8201);
  EXPECT_EQ(SpeedoBackend(BE_DESCRIBE, &missing), 0x8201);
  EXPECT_TRUE(MessageBoxJournal().empty());

  Font big = Standard();
  // Only the size recorded in the header changes. The file itself stays as small as the standard
  // one.
  big.leadingPartOverride = 65536;
  Write(big, "BIG.SPD");
  OutlineRequest rq = Request("A", "BIG.SPD");
  EXPECT_EQ(BuildOutlines(&rq), 0x8202);
  EXPECT_NE(LastMessage().find("1954"), std::string::npos) << LastMessage();

  // Character data pointing past the file's end.
  Bytes bad = speedofixture::Build(Standard());
  // Reads the directory's offset, high byte first, from where Build put it: 338 header bytes and
  // one 6-byte pair make it 344.
  size_t directory = size_t(bad[334]) << 24 | size_t(bad[335]) << 16 | size_t(bad[336]) << 8 | bad[337];
  // Entry 34 is also the end of index 33, so 'A' starts in the right place but seems to run far
  // beyond the file.
  Put32(bad, directory + 4 * 34, 0x00FFFFF0);
  std::ofstream(dir / "BAD.SPD", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), std::streamsize(bad.size()));
  MessageBoxJournalClear();
  OutlineRequest badRq = Request("A", "BAD.SPD");
  EXPECT_EQ(BuildOutlines(&badRq), 0x8202);
  EXPECT_FALSE(MessageBoxJournal().empty());
  EXPECT_EQ(MessageBoxJournal().front().caption, "Font");
  EXPECT_EQ(badRq.written, 0);

  // No memory for the scaler's work area.
  MessageBoxJournalClear();
  OutlineRequest good = Request("A");
  KernelTestFailAllocation(1);
  EXPECT_EQ(BuildOutlines(&good), 0x8202);
  KernelTestFailAllocation(0);
  EXPECT_NE(LastMessage().find("1951"), std::string::npos) << LastMessage();
  EXPECT_EQ(good.written, 0);
}

TEST_F(SpeedoTest, TheCatalogueListsTheFaceAndItsTextDraws) {
  ListRequest lr{};
  // The list store is emptied and set up again before the catalogue is built, so entries from
  // other tests cannot be found by name.
  ListMgr(LM_FREE_ALL, &lr);
  ListMgr(LM_INIT, &lr);
  BuildFontCatalog();
  FontRequest none{};
  FontEngine(FE_PROBE, &none);
  ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
  FontRequest rq{};
  ASSERT_EQ(FindFontByName("Fixture Sans", &rq.font), 0);
  EXPECT_EQ(rq.font.technology, 'B');
  EXPECT_STREQ(rq.font.fileName, kFile);
  std::vector<uint16_t> glyph(kMaxAtomWords, 0);
  rq.word1 = rq.word3 = 2048;
  rq.character = 'A';
  rq.destination = glyph.data();
  ASSERT_EQ(FontEngine(FE_GLYPH_OUTLINE, &rq), 0);
  // Half the design size: the fixture's own units.
  EXPECT_EQ(AtomShort(glyph.data() + kGlyphHeaderWords + kPointWords, kPointX), 700);
  EXPECT_EQ(AtomShort(glyph.data() + kGlyphHeaderWords + kPointWords, kPointY), 1500);
  FontEngine(FE_DISCARD_CACHE, &none);
  FontEngine(FE_RELEASE_BACKENDS, &none);
  FreeFontCatalog();
  char windows[144];
  GetWindowsDirectory(windows, sizeof windows);
  // The font index lies in the Windows directory, outside the fixture's own, so removing dir would
  // leave it behind for later tests.
  fs::remove(fs::path(windows) / "KWZFONT.IDX");
}

}  // namespace
