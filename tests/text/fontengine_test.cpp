/*
 * Drives the font engine through its single entry point, with a request block for each operation:
 * glyph outlines, metrics, upkeep of the glyph cache and GDI fonts. The fixture prepares the list
 * store, the catalog, the back-ends and the cache in that order, since the cache is itself a list
 * in the store. Fetch puts an outline into a shared buffer that Points decodes, while Records and
 * GlyphsCached look into the cache list to tell a cached answer from a new build. Outlines,
 * advances and kerning are held against FreeType reading the Liberation files directly.
 */
#include "text/fonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/atoms.h"
#include "model/drawfile.h"
#include "model/liststore.h"

namespace {

const char kLiberationSans[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

struct Pt {
  int x, y;
};

class FontEngineTest : public ::testing::Test {
 protected:
  // Room for the longest atom. Each Fetch writes over it, so points to be compared must be taken
  // out before the next call.
  std::vector<uint16_t> glyph = std::vector<uint16_t>(kMaxAtomWords, 0);
  void SetUp() override {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    // List 1 stands for the drawing; the cleaning test appends its text object there.
    rq.list = 1;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
  }
  void TearDown() override {
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FontEngine(FE_RELEASE_BACKENDS, &none);
    FreeFontCatalog();
  }
  // The style given replaces the one found by name; the weight stays that of the catalog entry
  // unless the test changes it.
  FontRequest Arial(uint16_t style = 0) {
    FontRequest rq{};
    FindFontByName("Arial", &rq.font);
    rq.font.style = style;
    return rq;
  }
  // The request comes by value, so the caller's copy stays as it was. The rotation is in tenths of
  // a degree, and the default size of 4096 gives the scale that FreeTypeOutline uses.
  uint16_t Fetch(FontRequest rq, uint8_t ch, int16_t height = 4096, int16_t rotation = 0, int16_t width = 4096) {
    rq.word1 = height;
    rq.word2 = rotation;
    rq.word3 = width;
    rq.character = ch;
    rq.destination = glyph.data();
    return FontEngine(FE_GLYPH_OUTLINE, &rq);
  }
  // Every point of the fetched glyph's atoms, in order.
  std::vector<Pt> Points() {
    std::vector<Pt> out;
    // A glyph is an atom holding further atoms: its first length covers the whole, and each inner
    // length, in words, leads to the next one.
    for (int at = kGlyphHeaderWords; at < AtomLength(glyph.data()); at += AtomLength(glyph.data() + at)) {
      const uint16_t* a = glyph.data() + at;
      // A curve gives its two control points and its end, any other atom its single point, which
      // is the order in which Collect stores them.
      if (AtomTypeByte(a) == AT_CURVE_TO)
        for (int p : {kCurveC1X, kCurveC2X, kCurveEndX}) out.push_back({AtomShort(a, p), AtomShort(a, p + 1)});
      else
        out.push_back({AtomShort(a, kPointX), AtomShort(a, kPointY)});
    }
    return out;
  }
  // Cache records and glyphs in list 252.
  std::vector<std::vector<uint16_t>> Records() {
    std::vector<std::vector<uint16_t>> out;
    ListRequest rq{};
    rq.firstList = rq.lastList = LIST_GLYPH_CACHE;
    rq.filter = LF_ALL;
    ListMgr(LM_OPEN_CURSOR, &rq);
    for (uint16_t st = ListMgr(LM_FIRST, &rq); st == 0; st = ListMgr(LM_NEXT, &rq))
      if (AtomTypeByte(rq.atom) == AT_GLYPH_ENTRY) out.emplace_back(rq.atom, rq.atom + AtomLength(rq.atom));
    // The store has few cursors, so the one used for the walk is given back.
    ListMgr(LM_CLOSE_CURSOR, &rq);
    return out;
  }
  // Counts over all records, so a glyph built a second time into another record shows up too. The
  // glyphs of a record start at word 31.
  int GlyphsCached(uint16_t ch) {
    int n = 0;
    for (const auto& r : Records())
      for (size_t at = 31; at < r.size(); at += AtomLength(&r[at]))
        n += AtomWord(&r[at], kGlyphValue) == ch;
    return n;
  }
};

// FreeType's unhinted outline in 4096 units per em, conics raised to cubics
// and zero-length closing lines dropped.
struct Collect {
  std::vector<Pt> pts;
  // The pen position in font units, before scaling, so that the test for a zero-length line is
  // exact.
  FT_Vector last;
  double scale;
  Pt P(const FT_Vector* v) { return {int(std::lround(v->x * scale)), int(std::lround(v->y * scale))}; }
};

std::vector<Pt> FreeTypeOutline(char ch) {
  FT_Library ft;
  FT_Face face;
  FT_Init_FreeType(&ft);
  FT_New_Face(ft, kLiberationSans, 0, &face);
  FT_Load_Char(face, ch, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
  // With 2048 units per em the scale is 2, so a point at 700 is stored as 1400.
  Collect c{{}, {}, 4096.0 / face->units_per_EM};
  FT_Outline_Funcs f{};
  f.move_to = [](const FT_Vector* to, void* u) {
    auto* c = static_cast<Collect*>(u);
    c->pts.push_back(c->P(to));
    c->last = *to;
    return 0;
  };
  f.line_to = [](const FT_Vector* to, void* u) {
    auto* c = static_cast<Collect*>(u);
    if (to->x != c->last.x || to->y != c->last.y) c->pts.push_back(c->P(to));
    c->last = *to;
    return 0;
  };
  f.conic_to = [](const FT_Vector* q, const FT_Vector* to, void* u) {
    auto* c = static_cast<Collect*>(u);
    // A conic becomes the same curve as a cubic when each control point lies two thirds of the way
    // from its end to the conic's own. From 0 to 600 with the control at 300, they fall at 200 and
    // 400.
    FT_Vector c1{c->last.x + 2 * (q->x - c->last.x) / 3, c->last.y + 2 * (q->y - c->last.y) / 3};
    FT_Vector c2{to->x + 2 * (q->x - to->x) / 3, to->y + 2 * (q->y - to->y) / 3};
    c->pts.push_back(c->P(&c1));
    c->pts.push_back(c->P(&c2));
    c->pts.push_back(c->P(to));
    c->last = *to;
    return 0;
  };
  // TrueType outlines have lines and conics only; a nonzero return would stop the decomposition.
  f.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 1; };
  FT_Outline_Decompose(&face->glyph->outline, &f, &c);
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
  return c.pts;
}

TEST_F(FontEngineTest, AIsBuiltOnceAndMatchesFreeType) {
  ASSERT_EQ(Fetch(Arial(), 'A'), 0);
  // The second fetch must be answered from the cache; another build would make the count below 2.
  ASSERT_EQ(Fetch(Arial(), 'A'), 0);
  EXPECT_EQ(GlyphsCached('A'), 1);
  std::vector<Pt> got = Points(), want = FreeTypeOutline('A');
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 2) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 2) << i;
  }
}

TEST_F(FontEngineTest, TransformsRotationAndSmallCapitals) {
  ASSERT_EQ(Fetch(Arial(), 'O', 2048, 0, 2048), 0);
  std::vector<Pt> upright = Points();
  ASSERT_EQ(Fetch(Arial(), 'O', 2048, 900, 2048), 0);
  std::vector<Pt> turned = Points();
  ASSERT_EQ(turned.size(), upright.size());
  for (size_t i = 0; i < turned.size(); ++i) {
    // A quarter turn counterclockwise takes (x, y) to (-y, x), so (100, 700) lands on (-700, 100).
    // The tolerance of 1 allows for rounding.
    EXPECT_NEAR(turned[i].x, -upright[i].y, 1);
    EXPECT_NEAR(turned[i].y, upright[i].x, 1);
  }
  ASSERT_EQ(Fetch(Arial(), 'A', 1000, 0, 1000), 0);
  std::vector<Pt> capital = Points();
  ASSERT_EQ(Fetch(Arial(kStyleSmallCaps), 'a', 1000, 0, 1000), 0);
  // The small capital is the glyph of 'A' and not of 'a', drawn at eight tenths: a point at height
  // 700 comes to 560.
  EXPECT_EQ(AtomWord(glyph.data(), kGlyphValue), 'A');
  std::vector<Pt> small = Points();
  ASSERT_EQ(small.size(), capital.size());
  for (size_t i = 0; i < small.size(); ++i) EXPECT_NEAR(small[i].y, capital[i].y * 8 / 10, 2);
  // Large text does not wrap around.
  ASSERT_EQ(Fetch(Arial(), 'W', 32000, 0, 32000), 0);
  // At this size coordinates come near the 16-bit limit of 32767, and one that wrapped would be
  // far below zero. The margin of 1000 leaves room for a slight dip under the baseline.
  for (const Pt& p : Points()) EXPECT_GE(p.y, -1000);
}

TEST_F(FontEngineTest, ARecordRollsOverAndBothServe) {
  FontRequest rq = Arial();
  std::string all;
  // Starts above the blank and leaves out zero, which would end the text early.
  for (int c = 33; c < 256; ++c) all += char(c);
  rq.text = all.data();
  ASSERT_EQ(FontEngine(FE_BUILD_OUTLINES, &rq), 0);
  auto records = Records();
  ASSERT_GE(records.size(), 2u);
  for (const auto& r : records) EXPECT_LE(r.size(), 16256u);
  // Codes from the start, the middle and near the end of the run, so that glyphs from more than
  // the last record are asked for. The unchanged record count below shows that they were found and
  // not built anew.
  for (uint8_t ch : {uint8_t('!'), uint8_t('z'), uint8_t(0xE9)}) EXPECT_EQ(Fetch(Arial(), ch), 0) << int(ch);
  EXPECT_EQ(Records().size(), records.size());
  // Blanks and control characters build nothing.
  char blanks[] = " \t\r";
  rq.text = blanks;
  FontEngine(FE_BUILD_OUTLINES, &rq);
  EXPECT_EQ(Records().size(), records.size());
}

// Between fetches the engine holds one cursor on the cache, the one on the
// font fetched last; changing fonts many times over does not use up the
// store's few cursors, and the release lets go of the list.
TEST_F(FontEngineTest, TheHoldOnTheCacheIsOneCursorLetGoOnRelease) {
  FontRequest none{};
  ASSERT_EQ(Fetch(Arial(), 'A'), 0);
  ASSERT_EQ(Fetch(Arial(kStyleItalic), 'A'), 0);
  EXPECT_TRUE(ListHasCursor(LIST_GLYPH_CACHE));
  // Each round changes the font. A cursor left open at every change would use up the slots well
  // before the end.
  for (int round = 0; round < 3 * kCursorSlots; ++round)
    ASSERT_EQ(Fetch(Arial(round % 2 ? kStyleItalic : 0), 'A'), 0) << round;
  EXPECT_EQ(FontEngine(FE_RELEASE_CACHE, &none), 0);
  EXPECT_FALSE(ListHasCursor(LIST_GLYPH_CACHE));
  // Every slot but none is free again.
  std::vector<StoreCursor> all(kCursorSlots - 1);
  // The release must have returned its cursor for all of these to be granted; a cursor of 0 means
  // that none was.
  for (const StoreCursor& c : all) EXPECT_NE(c.rq.cursor, 0);
  // Gives the slots back, as the fetch below needs a cursor of its own.
  all.clear();
  // A fetch after the release finds the cached glyph again.
  ASSERT_EQ(Fetch(Arial(), 'A'), 0);
  // One 'A' in the upright font's record and one in the italic's: the release dropped the hold and
  // not the glyphs.
  EXPECT_EQ(GlyphsCached('A'), 2);
}

TEST_F(FontEngineTest, CleaningKeepsFontsInUse) {
  ASSERT_EQ(Fetch(Arial(), 'A'), 0);
  FontRequest bold = Arial();
  bold.font.weight = 700;
  ASSERT_EQ(Fetch(bold, 'B'), 0);
  // One text object using the bold font.
  std::vector<uint16_t> w(200, 0);
  uint16_t* length = nullptr;
  int n = MakeTextInstHeader(w.data(), &length, 0);
  uint16_t* lineLength = nullptr;
  int line = n;
  n += MakeTextLineAtom(w.data() + n, &lineLength, 0, 0, 0, 0);
  n += MakeTextRunAtom(w.data() + n, 240, 0, &bold.font, 0, 0, 0, 0, 1.0, 0, 0);
  // The run lies inside the line and the line inside the text object, so both lengths can be set
  // only now that the run's size is known. The line counts from its own start, the object from
  // word 0.
  SetAtomLength(w.data() + line, uint16_t(n - line));
  SetAtomLength(w.data(), uint16_t(n));
  ListRequest add{};
  add.list = 1;
  add.data = w.data();
  add.count = uint16_t(n);
  ASSERT_EQ(ListMgr(LM_APPEND, &add), 0);
  FontRequest none{};
  ASSERT_EQ(FontEngine(FE_CLEAN_CACHE, &none), 0);
  auto records = Records();
  // The regular font was cached too, but no text uses it, so its record goes. Word 29 of the one
  // that stays holds the weight.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(AtomWord(records[0].data(), 29), 700);
  EXPECT_EQ(AtomFlagByte(records[0].data()) & 0x08, 0);
}

TEST_F(FontEngineTest, KerningOfAVComesFromTheFontsPair) {
  FT_Library ft;
  FT_Face face;
  FT_Init_FreeType(&ft);
  FT_New_Face(ft, kLiberationSans, 0, &face);
  FT_Vector kern{};
  FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'), FT_KERNING_UNSCALED, &kern);
  int em = face->units_per_EM;
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
  // If the font had no such pair, an engine that ignores kerning would pass as well.
  ASSERT_NE(kern.x, 0);
  FontRequest rq = Arial();
  char text[] = "AV";
  // Filled with 99 so that the 0 expected after the last character must have been written by the
  // engine.
  int16_t advances[2], kerning[2] = {99, 99};
  rq.word1 = 1000;
  rq.text = text;
  rq.advances = advances;
  rq.kerning = kerning;
  ASSERT_EQ(FontEngine(FE_METRICS, &rq), 0);
  // Scaled from font units to the size asked for, dropping the fraction: -152 units at 2048 per em
  // and size 1000 give -74.
  EXPECT_EQ(kerning[0], int16_t(kern.x * 1000 / em));
  EXPECT_EQ(kerning[1], 0);
  EXPECT_GT(advances[0], 500);
}

TEST_F(FontEngineTest, ASavedCacheServesWithoutABuild) {
  ASSERT_EQ(Fetch(Arial(), 'A'), 0);
  // Copied out now, because the buffer is cleared and filled again after the reload.
  std::vector<uint16_t> built(glyph.begin(), glyph.begin() + AtomLength(glyph.data()));
  ListRequest save{};
  save.firstList = 0;
  save.lastList = LIST_DOCUMENT_END;
  save.filter = DF_DOCUMENT;
  save.flags = DW_ALL_OBJECTS;
  save.owner = ListDocumentId;
  ASSERT_EQ(ListMgr(LM_SAVE_MEMORY, &save), 0);
  ListRequest rq{};
  // Empties the store, cache included, so the glyph fetched later can come only from the saved
  // block.
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  // Without a usable back-end nothing can be built: the glyph comes from the drawing.
  FontRequest none{};
  FontEngine(FE_RELEASE_BACKENDS, &none);
  rq.memory = save.memory;
  ASSERT_EQ(ListMgr(LM_READ_MEMORY, &rq), 0);
  // Freed before the fetch, so the engine has to work from the lists that were read and not from
  // the block.
  GlobalFree(save.memory);
  // Clears what the first fetch left, which would otherwise match even if nothing were written.
  std::fill(glyph.begin(), glyph.end(), 0);
  ASSERT_EQ(Fetch(Arial(), 'A'), 0);
  EXPECT_EQ(std::vector<uint16_t>(glyph.begin(), glyph.begin() + built.size()), built);
  // 'B' was not in the saved cache. This failure proves that no back-end is at work and that the
  // 'A' above was not simply built again.
  EXPECT_EQ(Fetch(Arial(), 'B'), kGlyphNotCached);
  FontEngine(FE_PROBE, &none);
}

TEST_F(FontEngineTest, GdiFontsAndUnknownCodes) {
  FontRequest rq = Arial();
  rq.word2 = 200;
  ASSERT_EQ(FontEngine(FE_MAKE_GDI_FONT, &rq), 0);
  EXPECT_TRUE(rq.gdiFont);
  // The font handle passes to the caller, who has to delete it.
  DeleteObject(rq.gdiFont);
  rq = Arial(kStyleSmallCaps);
  FontEngine(FE_MAKE_GDI_FONT, &rq);
  // Small capitals get no GDI font, so a caller must be ready for a null handle even though the
  // engine was asked for one.
  EXPECT_FALSE(rq.gdiFont);
  // An operation the engine does not know is answered with 0, so that code alone does not show
  // that work was done.
  EXPECT_EQ(FontEngine(99, &rq), 0);
}

}  // namespace

namespace {

// Advances and pair kerning of twelve TrueType faces, each asked twice in
// turn (so the back-end's kept widths are used, and some were let go and
// asked for again), at sizes that change between requests (so widths kept
// at one size are not given for another), against FreeType's own numbers
// for the face's file.
TEST_F(FontEngineTest, TrueTypeMetricsOfManyFacesAgreeWithFreeType) {
  struct Face {
    const char* name;
    const char* file;
  };
  const Face families[] = {{"Arial", "LiberationSans"}, {"Times New Roman", "LiberationSerif"},
                           {"Courier New", "LiberationMono"}};
  const struct {
    uint16_t weight, style;
    const char* suffix;
  } styles[] = {{400, 0, "Regular"}, {700, 0, "Bold"}, {400, kStyleItalic, "Italic"}, {700, kStyleItalic, "BoldItalic"}};
  // 1000 comes back after 160, so widths kept from the smaller size would show. At 7 most of the
  // fraction is lost, which tests that the engine drops it in the same way.
  const int16_t sizes[] = {1000, 160, 1000, 7};
  char text[] = "AVTo Wa y.";
  // The characters without the terminator, one advance and one kerning value for each.
  constexpr size_t n = sizeof text - 1;
  FT_Library ft;
  FT_Init_FreeType(&ft);
  for (int pass = 0; pass < 2; ++pass)
    for (const Face& family : families)
      for (const auto& style : styles)
        for (const int16_t size : sizes) {
          std::string file =
              std::string("/usr/share/fonts/truetype/liberation2/") + family.file + "-" + style.suffix + ".ttf";
          SCOPED_TRACE(file + " pass " + std::to_string(pass) + " size " + std::to_string(size));
          FT_Face face;
          ASSERT_EQ(FT_New_Face(ft, file.c_str(), 0, &face), 0);
          FontRequest rq = Arial();
          // The lookup gives the family's entry; weight and style are then set over it to choose
          // among its four files.
          ASSERT_EQ(FindFontByName(family.name, &rq.font), 0);
          rq.font.weight = style.weight;
          rq.font.style = style.style;
          rq.word1 = size;
          char copy[sizeof text];
          std::memcpy(copy, text, sizeof text);
          int16_t advances[n], kerning[n];
          rq.text = copy;
          rq.advances = advances;
          rq.kerning = kerning;
          ASSERT_EQ(FontEngine(FE_METRICS, &rq), 0);
          int64_t em = face->units_per_EM;
          for (size_t i = 0; i < n; ++i) {
            FT_UInt g = FT_Get_Char_Index(face, uint8_t(text[i]));
            ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE), 0);
            // Multiplied before it is divided, so just the final fraction is lost: an advance of
            // 1366 at size 160 and 2048 per em gives 106.
            EXPECT_EQ(advances[i], int16_t(face->glyph->advance.x * size / em)) << text[i];
            // Stays zero for the last character, which has no partner, so the engine must report 0
            // there.
            FT_Vector k{};
            if (i + 1 < n)
              FT_Get_Kerning(face, g, FT_Get_Char_Index(face, uint8_t(text[i + 1])), FT_KERNING_UNSCALED, &k);
            EXPECT_EQ(kerning[i], int16_t(k.x * size / em)) << text[i];
          }
          FT_Done_Face(face);
        }
  FT_Done_FreeType(ft);
}

}  // namespace
