// The Type 1 binding and back-end over the platform's built-in manager and
// the urw Type 1 faces: outlines against FreeType's own reading of the
// same file, metrics against the face's metrics file.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/atoms.h"
#include "model/liststore.h"
#include "text/atm.h"
#include "text/backends.h"
#include "text/fonts.h"

namespace {

const char kNimbusSans[] = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

struct Pt {
  int x, y;
  bool operator==(const Pt&) const = default;
};

// A Type 1 manager switched off or to another version for one test.
struct ManagerState {
  ManagerState(bool loaded, WORD version) {
    AtmTestSetLoaded(loaded);
    AtmTestSetVersion(version);
  }
  // Runs at the end of the test body, before the fixture's TearDown. The switches are restored
  // first, so that AtmIsUp looks at the manager as the next test expects it.
  ~ManagerState() {
    AtmTestSetLoaded(TRUE);
    AtmTestSetVersion(0);
    AtmIsUp();
  }
};

class Type1Test : public ::testing::Test {
 protected:
  // Lists are emptied and set up anew, then the catalog is built before the engine probes its
  // back-ends, as the fonts requested later are looked up in it. TearDown goes the other way:
  // cache, back-ends, catalog.
  void SetUp() override {
    ListRequest rq{};
    ListMgr(LM_FREE_ALL, &rq);
    ListMgr(LM_INIT, &rq);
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
  static FontCatalogEntry NimbusSans() {
    FontCatalogEntry e{};
    FindFontByName("Nimbus Sans", &e);
    return e;
  }
};

// The glyph atom's contours as point lists (curves: control, control, end).
std::vector<std::vector<Pt>> Contours(const uint16_t* glyph) {
  std::vector<std::vector<Pt>> out;
  for (int at = kGlyphHeaderWords; at < AtomLength(glyph); at += AtomLength(glyph + at)) {
    const uint16_t* a = glyph + at;
    if (AtomTypeByte(a) == AT_MOVE_TO) out.emplace_back();
    // Atoms ahead of the first move have no contour to join, and back() on an empty vector is
    // undefined.
    if (out.empty()) continue;
    // Relies on each y standing in the word after its x.
    if (AtomTypeByte(a) == AT_CURVE_TO)
      for (int p : {kCurveC1X, kCurveC2X, kCurveEndX}) out.back().push_back({AtomShort(a, p), AtomShort(a, p + 1)});
    else
      out.back().push_back({AtomShort(a, kPointX), AtomShort(a, kPointY)});
  }
  return out;
}

// FreeType's unhinted outline of the file at 4096 units per em, each
// contour ending back on its start point, lines of no length dropped.
std::vector<std::vector<Pt>> FreeTypeContours(char ch) {
  struct Collect {
    std::vector<std::vector<Pt>> contours;
    FT_Vector last;
    // The face has 1000 units per em, so 4096 / 1000 scales a coordinate: 667 becomes 2732.03 and
    // rounds to 2732.
    Pt P(const FT_Vector* v) const { return {int(std::lround(v->x * 4.096)), int(std::lround(v->y * 4.096))}; }
  } c;
  FT_Library ft;
  FT_Face face;
  FT_Init_FreeType(&ft);
  FT_New_Face(ft, kNimbusSans, 0, &face);
  FT_Load_Char(face, FT_ULong(ch), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
  FT_Outline_Funcs f{};
  f.move_to = [](const FT_Vector* to, void* u) {
    auto* c = static_cast<Collect*>(u);
    c->contours.push_back({c->P(to)});
    c->last = *to;
    return 0;
  };
  f.line_to = [](const FT_Vector* to, void* u) {
    auto* c = static_cast<Collect*>(u);
    // Compared in font units, before scaling. Distinct points stay distinct afterwards, since one
    // unit becomes more than four. The last point moves on in either case.
    if (to->x != c->last.x || to->y != c->last.y) c->contours.back().push_back(c->P(to));
    c->last = *to;
    return 0;
  };
  // A nonzero return stops the decomposition; Type 1 outlines have cubic curves and no quadratic
  // ones.
  f.conic_to = [](const FT_Vector*, const FT_Vector*, void*) { return 1; };
  f.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    auto* c = static_cast<Collect*>(u);
    for (const FT_Vector* v : {c1, c2, to}) c->contours.back().push_back(c->P(v));
    c->last = *to;
    return 0;
  };
  FT_Outline_Decompose(&face->glyph->outline, &f, &c);
  FT_Done_Face(face);
  FT_Done_FreeType(ft);
  return c.contours;
}

TEST(Type1Binding, WithoutTheManagerEveryCallHasItsStandIn) {
  ManagerState off(FALSE, 0);
  EXPECT_FALSE(AtmIsUp());
  EXPECT_EQ(AtmGetVersion(), 0);
  HDC dc = GetDC(HWND());
  EXPECT_EQ(AtmFontSelected(dc), 0);
  ATMFIXEDMATRIX m{1 << 16, 0, 0, 1 << 16};
  EXPECT_EQ(AtmGetOutline(dc, 'A', &m, MYATMMOVETO, MYATMLINETO, MYATMCURVETO, MYATMCLOSEPATH, nullptr), kAtmNotUp);
  ReleaseDC(HWND(), dc);
  EXPECT_EQ(AtmForceExactWidth(), 0);
  EXPECT_EQ(AtmClearAllForce(), 0);
  char build[8] = "x";
  EXPECT_EQ(AtmGetBuildStr(build), 0);
  EXPECT_STREQ(build, "");
  // The outline and fill entries answer with an error code, the query and text entries with 0.
  for (AtmEntry e : {ATM_GET_OUTLINE, ATM_FILL_START, ATM_BASE_FILL_END}) EXPECT_EQ(AtmMissingAnswer(e), kAtmNotUp);
  for (AtmEntry e : {ATM_FONT_AVAILABLE, ATM_XY_SHOW_TEXT, ATM_GET_VERSION}) EXPECT_EQ(AtmMissingAnswer(e), 0);
  // An empty request is enough here, and each operation has its own refusal code.
  OutlineRequest rq{};
  EXPECT_EQ(Type1Backend(BE_PROBE, &rq), 2801);
  EXPECT_EQ(Type1Backend(BE_OUTLINES, &rq), 2805);
  EXPECT_EQ(Type1Backend(BE_METRICS, &rq), 2804);
}

TEST(Type1Binding, TheBuiltInManagerIsBoundWithItsVersion) {
  ASSERT_TRUE(AtmIsUp());
  EXPECT_EQ(AtmGetVersion() & 0xFF, 2);
  for (AtmEntry e : {ATM_IS_UP, ATM_GET_VERSION, ATM_FONT_SELECTED, ATM_GET_OUTLINE, ATM_FORCE_EXACT_WIDTH,
                     ATM_CLEAR_ALL_FORCE})
    EXPECT_TRUE(AtmEntryBound(e)) << int(e);
  // Up, but without the fill entries: those answer "missing".
  EXPECT_FALSE(AtmEntryBound(ATM_FILL_START));
  // With the manager down the same entry answers kAtmNotUp, so a caller can tell the two cases
  // apart.
  EXPECT_EQ(AtmMissingAnswer(ATM_FILL_START), kAtmEntryMissing);
}

TEST_F(Type1Test, VersionOneListsNoType1FaceAndIsNotUsable) {
  // SetUp built the catalog under the usual version, so the face is there at first. The catalog
  // has to be built again after the version changes, because the listing is made at that time.
  ASSERT_EQ(NimbusSans().technology, 'A');
  ManagerState old(TRUE, 0x0001);
  BuildFontCatalog();
  // Starts at 1 so that the 0 below must come from the call.
  uint16_t n = 1;
  CatalogRecords('A', &n);
  EXPECT_EQ(n, 0);
  OutlineRequest rq{};
  EXPECT_EQ(Type1Backend(BE_PROBE, &rq), 2801);
  EXPECT_EQ(Type1Backend(BE_RELEASE, &rq), 2802);
}

TEST_F(Type1Test, OutlinesEqualFreeTypesReadingOfTheFile) {
  std::vector<uint16_t> glyph(kMaxAtomWords, 0);
  for (char ch : {'A', 'O'}) {
    FontRequest rq{};
    rq.font = NimbusSans();
    rq.word1 = rq.word3 = kDesignSize;
    rq.character = uint8_t(ch);
    rq.destination = glyph.data();
    ASSERT_EQ(FontEngine(FE_GLYPH_OUTLINE, &rq), 0) << ch;
    auto got = Contours(glyph.data());
    // The counts are asserted before the loops index both sides. A difference of one unit is
    // allowed because the two sides round separately, but a contour must return to its start
    // exactly.
    auto want = FreeTypeContours(ch);
    ASSERT_EQ(got.size(), want.size()) << ch;
    for (size_t c = 0; c < got.size(); ++c) {
      // A contour closed on its start ends there, with no line of no length.
      ASSERT_EQ(got[c].size(), want[c].size()) << ch << " contour " << c;
      EXPECT_EQ(got[c].front(), got[c].back()) << ch << " contour " << c;
      for (size_t i = 0; i < got[c].size(); ++i) {
        EXPECT_NEAR(got[c][i].x, want[c][i].x, 1) << ch << " contour " << c << " point " << i;
        EXPECT_NEAR(got[c][i].y, want[c][i].y, 1) << ch << " contour " << c << " point " << i;
      }
    }
  }
}

TEST_F(Type1Test, AFullDestinationLeavesTheCharacterForTheNextRecord) {
  std::vector<uint16_t> dest(4000, 0xAAAA);
  auto build = [&](const char* text, uint16_t room) {
    OutlineRequest rq{};
    rq.font = NimbusSans();
    rq.size = kDesignSize;
    rq.room = room;
    rq.destination = dest.data();
    rq.text = text;
    uint16_t st = Type1Backend(BE_OUTLINES, &rq);
    EXPECT_EQ(st, 0) << text;
    return rq;
  };
  OutlineRequest a = build("A", 4000);
  ASSERT_EQ(a.done, 1);
  ASSERT_GT(a.written, 0);
  // Room for A and the reserve with 20 words to spare, too few for O. The build still returns 0:
  // done stays 0, nextIndex 1 names the character that begins the next record, and the dropped O
  // adds nothing to written.
  OutlineRequest both = build("AO", uint16_t(a.written + kSinkReserve + 20));
  EXPECT_EQ(both.done, 0);
  EXPECT_EQ(both.nextIndex, 1);
  EXPECT_EQ(both.written, a.written);
  EXPECT_EQ(AtomWord(dest.data(), kGlyphValue), 'A');
}

TEST_F(Type1Test, AdvancesAndKerningComeFromTheMetricsFile) {
  FontRequest rq{};
  rq.font = NimbusSans();
  char text[] = "AV";
  // The 99s show that kerning is written for the last character too, which has no successor and
  // gets 0.
  int16_t advances[2] = {}, kerning[2] = {99, 99};
  rq.word1 = 1600;
  rq.text = text;
  rq.advances = advances;
  rq.kerning = kerning;
  ASSERT_EQ(FontEngine(FE_METRICS, &rq), 0);
  // WX 667 for both, KPX A V -71, per 1000 units: truncated.
  EXPECT_EQ(advances[0], 1600 * 667 / 1000);
  EXPECT_EQ(advances[1], 1600 * 667 / 1000);
  // 1600 * -71 / 1000 is -113.6, and integer division cuts it to -113 where rounding would give
  // -114. In the same way the advance 1067.2 becomes 1067.
  EXPECT_EQ(kerning[0], 1600 * -71 / 1000);
  EXPECT_EQ(kerning[1], 0);
}

TEST_F(Type1Test, AFaceWithoutMasterHeightIsRefused) {
  // A face the manager does not render answers no font escape, so no
  // master height: refused rather than divided by.
  OutlineRequest rq{};
  FindFontByName("Arial", &rq.font);
  char text[] = "AV";
  // The first 7 must survive the refusal, so no advance may be written ahead of the master height
  // check.
  int16_t advances[2] = {7, 7}, kerning[2] = {};
  rq.size = 1600;
  rq.text = text;
  rq.advances = advances;
  rq.kerning = kerning;
  EXPECT_EQ(Type1Backend(BE_METRICS, &rq), 2812);
  EXPECT_EQ(advances[0], 7);
  EXPECT_EQ(Type1Backend(BE_OUTLINES, &rq), 2813);
}

}  // namespace
