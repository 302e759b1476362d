// Spacing, pair kerning, character remapping and the tables of a font
// state, with tables that end before what they promise.
#include "cgi/fontstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace cgi;

// Metric m of character c is 100 c + m.
int16_t Metric(const FontState*, int16_t c, int16_t m) { return int16_t(100 * c + m); }

void Put16(std::vector<uint8_t>& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

// Two ranges: first 'A'..'B' against 'V'..'W' (values at offset 26),
// then 'T' against 'o' whose offset lies past the table.
std::vector<uint8_t> KernTable(int width) {
  std::vector<uint8_t> t;
  Put16(t, 2);
  Put16(t, 'A'), Put16(t, 2), Put16(t, 'V'), Put16(t, 2), Put16(t, 26), Put16(t, 0);
  Put16(t, 'T'), Put16(t, 1), Put16(t, 'o'), Put16(t, 1), Put16(t, 5000), Put16(t, 0);
  for (int v : {-3, -4, -5, -6}) width == 8 ? t.push_back(uint8_t(v)) : Put16(t, v);
  return t;
}

TEST(FontState, PairKerningByRangesInBothWidths) {
  for (int width : {8, 16}) {
    std::vector<uint8_t> table = KernTable(width);
    FontState s{};
    s.kerningFormat = 1;
    s.kernValueWidth = int16_t(width);
    s.kernTable = table.data();
    s.kernTableBytes = uint32_t(table.size());
    EXPECT_EQ(PairKerning(&s, 'A', 'V'), -3) << width;
    EXPECT_EQ(PairKerning(&s, 'A', 'W'), -4) << width;
    EXPECT_EQ(PairKerning(&s, 'B', 'W'), -6) << width;
    EXPECT_EQ(PairKerning(&s, 'C', 'V'), 0) << width;
    EXPECT_EQ(PairKerning(&s, 'T', 'o'), 0) << width;  // past the table
    // A count promising more entries than the table holds.
    table[0] = 200;
    EXPECT_EQ(PairKerning(&s, 'X', 'Y'), 0) << width;
    s.kerningFormat = 0;
    EXPECT_EQ(PairKerning(&s, 'A', 'V'), 0) << width;
  }
}

TEST(FontState, KernSpaceFromMetricsAndPairs) {
  std::vector<uint8_t> table = KernTable(8);
  FontState s{};
  s.metric = Metric;
  s.defaultCharacter = 'V';
  s.kerningFormat = 1;
  s.kernValueWidth = 8;
  s.kernTable = table.data();
  s.kernTableBytes = uint32_t(table.size());
  // m6(A) + m0(V) + kern - m0(A) - m4(V): 6 - 4 - 3.
  EXPECT_EQ(_KERNSPACE(&s, 'A', 'V', 0), -1);
  EXPECT_EQ(_KERNSPACE(&s, 'A', 0, 0), -1);
  // m3(A) + m7(V) - m5(A) - m3(V): the characters cancel, 3 + 7 - 5 - 3.
  EXPECT_EQ(_KERNSPACE(&s, 'A', 'V', 1), 2);
}

TEST(FontState, FixStringRemapsAndDropsAndTablesStayInside) {
  uint8_t map[256 * 3] = {};
  map[3 * 'a'] = 'A', map[3 * 'a' + 1] = 7;
  map[3 * 'b'] = 'B', map[3 * 'b' + 1] = 1, map[3 * 'b' + 2] = 1;
  int16_t values[2] = {};
  FontState s{};
  s.characterTable = map;
  s.values = values;
  s.valueCapacity = 2;
  char text[] = "axbya";
  EXPECT_EQ(_FIX_STR(&s, text, 5), 3);
  EXPECT_STREQ(text, "ABA");
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], 257);
  uint8_t rows[16 + 4] = {};
  rows[8 + 3] = 0xFE;
  rows[2 * 9] = 0x34, rows[2 * 9 + 1] = 0x12;
  s.table = rows;
  s.tableBytes = sizeof rows;
  EXPECT_EQ(_DE_TBL8(&s, 1, 3), -2);
  EXPECT_EQ(_DE_TBL16(&s, 1, 1), 0x1234);
  EXPECT_EQ(_DE_TBL8(&s, 100, 0), 0);
  EXPECT_EQ(_DE_TBL16(&s, 1, 2), 0);  // its second byte is past the table
  EXPECT_EQ(_EXT_SIGN(0x01FF), -1);
  EXPECT_EQ(_EXT_SIGN(0x7F), 127);
}

}  // namespace
