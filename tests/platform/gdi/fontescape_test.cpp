// The display's font escapes and the built-in Type 1 manager's outline
// call, on a urw Type 1 face and on a TrueType face.
#include <win16/win16.h>
#include <win16/atm.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

class Type1Dc : public ::testing::Test {
 protected:
  HDC dc{};
  HFONT font{};
  HGDIOBJ old{};
  void Select(const char* face, int height) {
    font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
    old = SelectObject(dc, font);
  }
  void SetUp() override { dc = GetDC(HWND()); }
  void TearDown() override {
    if (old) SelectObject(dc, old);
    if (font) DeleteObject(font);
    ReleaseDC(HWND(), dc);
  }
  bool Supported(int escape) {
    WORD asked = WORD(escape);
    return Escape(dc, QUERYESCSUPPORT, sizeof asked, &asked, nullptr) != 0;
  }
  int16_t Extent(uint8_t ch) {
    uint8_t range[2] = {ch, ch};
    int16_t w = 0;
    EXPECT_EQ(Escape(dc, GETEXTENTTABLE, 2, range, &w), 1);
    return w;
  }
};

const int kFontEscapes[] = {GETEXTENDEDTEXTMETRICS, GETEXTENTTABLE, GETPAIRKERNTABLE, ENABLERELATIVEWIDTHS,
                            ENABLEPAIRKERNING};

TEST_F(Type1Dc, OnlyAType1FaceAnswersTheFontEscapes) {
  Select("Arial", -100);
  for (int e : kFontEscapes) EXPECT_FALSE(Supported(e)) << e;
  EXTTEXTMETRIC etm{};
  WORD wanted = sizeof etm;
  EXPECT_EQ(Escape(dc, GETEXTENDEDTEXTMETRICS, 2, &wanted, &etm), 0);
  SelectObject(dc, old);
  DeleteObject(font);
  Select("Nimbus Sans", -100);
  for (int e : kFontEscapes) EXPECT_TRUE(Supported(e)) << e;
}

TEST_F(Type1Dc, WidthsAndPairsInMasterOrLogicalUnits) {
  Select("Nimbus Sans", -2000);  // a 2000-pixel em: logical units are twice master units
  EXTTEXTMETRIC etm{};
  WORD wanted = sizeof etm;
  ASSERT_EQ(Escape(dc, GETEXTENDEDTEXTMETRICS, 2, &wanted, &etm), int(sizeof etm));
  EXPECT_EQ(etm.etmMasterHeight, 1000);
  EXPECT_EQ(etm.etmMasterUnits, 1000);
  ASSERT_GT(etm.etmKernPairs, 0);
  std::vector<KERNPAIR> pairs(etm.etmKernPairs);
  ASSERT_EQ(Escape(dc, GETPAIRKERNTABLE, 0, nullptr, pairs.data()), etm.etmKernPairs);
  auto amountOfAV = [&] {
    Escape(dc, GETPAIRKERNTABLE, 0, nullptr, pairs.data());
    for (const KERNPAIR& p : pairs)
      if (p.kpPair == WORD('A' | 'V' << 8)) return int(p.kpKernAmount);
    return 0;
  };
  EXPECT_EQ(Extent('A'), 1334);
  EXPECT_EQ(amountOfAV(), -142);
  WORD on = 1;
  EXPECT_EQ(Escape(dc, ENABLERELATIVEWIDTHS, 2, &on, nullptr), 1);
  EXPECT_EQ(Extent('A'), 667);
  EXPECT_EQ(amountOfAV(), -71);
}

TEST_F(Type1Dc, TheOutlineCallStopsWhenACallbackAnswersZero) {
  Select("Nimbus Sans", -100);
  HMODULE atm = GetModuleHandle("ATM");
  ASSERT_TRUE(atm);
  typedef int (*GetOutline)(HDC, char, const ATMFIXEDMATRIX*, ATMMOVETOPROC, ATMLINETOPROC, ATMCURVETOPROC,
                            ATMCLOSEPATHPROC, void*);
  auto outline = reinterpret_cast<GetOutline>(GetProcAddress(atm, "ATMGetOutline"));
  ASSERT_TRUE(outline);
  struct Count {
    int points = 0, closes = 0, stopAfter = 1000;
  };
  ATMMOVETOPROC point = [](const ATMFIXEDPOINT*, void* d) -> BOOL {
    auto* c = static_cast<Count*>(d);
    return ++c->points < c->stopAfter;
  };
  ATMCURVETOPROC curve = [](const ATMFIXEDPOINT*, const ATMFIXEDPOINT*, const ATMFIXEDPOINT*, void* d) -> BOOL {
    auto* c = static_cast<Count*>(d);
    return ++c->points < c->stopAfter;
  };
  ATMCLOSEPATHPROC close = [](void* d) -> BOOL {
    ++static_cast<Count*>(d)->closes;
    return TRUE;
  };
  ATMFIXEDMATRIX m{1000 << 16, 0, 0, 1000 << 16};
  Count whole;
  EXPECT_EQ(outline(dc, 'O', &m, point, point, curve, close, &whole), ATM_OUTLINE_DONE);
  EXPECT_EQ(whole.closes, 2);  // the two contours of an O
  Count cut;
  cut.stopAfter = 3;
  EXPECT_EQ(outline(dc, 'O', &m, point, point, curve, close, &cut), ATM_OUTLINE_STOPPED);
  EXPECT_EQ(cut.points, 3);
  EXPECT_EQ(outline(dc, 'O', nullptr, point, point, curve, close, &cut), ATM_OUTLINE_NO_FONT);
}

}  // namespace
