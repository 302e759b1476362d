// Text objects built from strings and runs, the font catalogue and engine
// over the installed Liberation fonts, and FreeType's own answers to check
// the metrics against.
#pragma once

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "base/settings.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "model/textservices.h"
#include "text/fonts.h"
#include "text/textlayout.h"
#include "text/textobject.h"

namespace textfixture {

inline const char kLiberationSans[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// A text object in a block with room to grow to the largest object.
class TextBlock {
 public:
  TextBlock(Coord left = 0, Coord top = 1000, Coord right = 10000, Coord bottom = 0) : w_(kMaxAtomWords + 64, 0) {
    uint16_t at = MakeTextInstHeader(w_.data(), nullptr, 0);
    at = uint16_t(at + MakeTextLineAtom(w_.data() + at, nullptr, left, PackPoint(right, bottom), top,
                                         PackPoint(left, top)));
    SetAtomLength(w_.data(), at);
    SetAtomWord(line(), kLineSetting, 0);
    AppendToLine(w_.data() + End(), MakeLineStyleAtom(w_.data() + End(), FK_NONE));
    AppendToLine(w_.data() + End(), MakeFillAtom(w_.data() + End(), FK_COLOR));
  }
  uint16_t* object() { return w_.data(); }
  uint16_t* line() { return w_.data() + kInstHeaderWords; }
  std::vector<uint16_t> Words() const { return {w_.begin(), w_.begin() + AtomLength(w_.data())}; }

  // A run of the font with the given size; further fields through the pointer returned.
  uint16_t* Run(const FontCatalogEntry& font, int16_t size, uint8_t alignment = kAlignLeft, int16_t lineSpacing = 460,
                int16_t scaled = -1, uint8_t justifyLast = 0) {
    uint16_t* at = w_.data() + End();
    AppendToLine(at, MakeTextRunAtom(at, size, 0, &font, 0, 0, lineSpacing, alignment, 1.0, 0, justifyLast));
    SetAtomWord(at, kRunScaled, uint16_t(scaled < 0 ? size : scaled));
    return at;
  }
  // One character atom per byte; advance set when given.
  std::vector<uint16_t*> Text(const std::string& text, int16_t advance = 0) {
    std::vector<uint16_t*> out;
    for (char ch : text) {
      uint16_t* at = w_.data() + End();
      AppendToLine(at, MakeTextCharAtom(at, AT_TEXT_CHAR, 0, 0, advance, uint8_t(ch)));
      out.push_back(at);
    }
    return out;
  }
  // Any atom, appended to the line atom.
  uint16_t* Atom(const uint16_t* atom) {
    uint16_t* at = w_.data() + End();
    std::copy(atom, atom + AtomLength(atom), at);
    AppendToLine(at, AtomLength(atom));
    return at;
  }

 private:
  uint16_t End() const { return AtomLength(w_.data()); }
  void AppendToLine(uint16_t*, uint16_t words) {
    SetAtomLength(line(), uint16_t(AtomLength(line()) + words));
    SetAtomLength(w_.data(), uint16_t(AtomLength(w_.data()) + words));
  }
  std::vector<uint16_t> w_;
};

// A font record for blocks whose advances the test sets itself.
inline FontCatalogEntry AnyFont() {
  FontCatalogEntry f{};
  f.id = 1;
  f.weight = 400;
  return f;
}

// The whole block re-wrapped from its first character, the first line on
// the baseline; the request as it came back when out is given.
inline int RewrapBlock(uint16_t* line, int32_t limit, int32_t baseline, RewrapRequest* out = nullptr) {
  uint16_t* first = NextCharacter(line, nullptr, nullptr);
  RewrapRequest rq{};
  rq.limit = limit;
  rq.baseline = baseline;
  rq.wholeBlock = 1;
  int result = RewrapFrom(line, first, FindRunBefore(line, first), &rq);
  if (out) *out = rq;
  return result;
}

// Every character's metrics from the engine, in order, as import and the
// editor store them.
inline void StoreMetrics(uint16_t* line) {
  uint16_t* previous = nullptr;
  uint16_t* previousRun = nullptr;
  uint16_t* run = FindRunBefore(line, NextCharacter(line, nullptr, nullptr));
  for (uint16_t* c = NextCharacter(line, nullptr, nullptr); c;) {
    uint16_t* nextRun = run;
    uint16_t* next = NextCharacter(line, c, &nextRun);
    CharMetrics m{};
    EXPECT_EQ(GetCharacterMetrics(previous, previousRun, run, line, c, next, nextRun, &m), 0);
    SetAtomWord(c, kCharKerning, uint16_t(m.kerningPrevious));
    SetAtomWord(c, kCharAdvance, uint16_t(m.advance));
    previous = c;
    previousRun = run;
    run = nextRun;
    c = next;
  }
}

// The catalogue and an empty glyph cache around each test.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
    rq.list = 1;
    ASSERT_EQ(ListMgr(LM_CREATE, &rq), 0);
    BuildFontCatalog();
    FontRequest none{};
    FontEngine(FE_PROBE, &none);
    ASSERT_EQ(FontEngine(FE_RESET_CACHE, &none), 0);
    ASSERT_EQ(FindFontByName("Arial", &sans), 0);
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    ASSERT_EQ(FT_New_Face(ft, kLiberationSans, 0, &face), 0);
  }
  void TearDown() override {
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    FontRequest none{};
    FontEngine(FE_DISCARD_CACHE, &none);
    FontEngine(FE_RELEASE_BACKENDS, &none);
    FreeFontCatalog();
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
  }
  // FreeType's advance and kerning in font units, scaled to a size.
  int Advance(char ch, int size) {
    FT_Load_Glyph(face, FT_Get_Char_Index(face, uint8_t(ch)), FT_LOAD_NO_SCALE);
    return int(int64_t(face->glyph->advance.x) * size / face->units_per_EM);
  }
  int Kerning(char a, char b, int size) {
    FT_Vector v{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, uint8_t(a)), FT_Get_Char_Index(face, uint8_t(b)), FT_KERNING_UNSCALED,
                   &v);
    return int(int64_t(v.x) * size / face->units_per_EM);
  }
  FontCatalogEntry sans{};
  FT_Library ft = nullptr;
  FT_Face face = nullptr;
};

// The catalogue with the drawing's text settings of the text tests: Arial
// at 384 units, leading 460, full width; the settings and current font are
// restored after each test.
class TextSettingsTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    saved = TextSettings;
    savedFont = CurrentFont;
    CurrentFont = sans;
    TextDrawingSettings text = TextSettings;
    text.size = 384;
    text.words[2] = 460;
    text.widthPercent = 100;
    SetTextSettings(text);
    MessageBoxJournalClear();
  }
  void TearDown() override {
    SetTextSettings(saved);
    CurrentFont = savedFont;
    FontTest::TearDown();
  }
  TextDrawingSettings saved{};
  FontCatalogEntry savedFont{};
};

}  // namespace textfixture
