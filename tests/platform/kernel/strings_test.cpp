/*
 * Covers the Ansi string calls: case conversion in place, comparison, stepping through a string
 * and conversion to the OEM set.
 */
#include <gtest/gtest.h>
#include <win16/win16.h>

#include <cstring>

namespace {

TEST(AnsiStrings, CaseConversionOverTheAnsiSet) {
  char text[] = "edit \xE9\xFF\xF7 Combobox";
  EXPECT_EQ(AnsiUpper(text), text);
  // Most accented letters shift by 0x20, as E9 to C9, but FF pairs with 9F, and F7 is the division
  // sign, which has no case.
  EXPECT_STREQ(text, "EDIT \xC9\x9F\xF7 COMBOBOX");
  AnsiLower(text);
  EXPECT_STREQ(text, "edit \xE9\xFF\xF7 combobox");
  char buf[] = "ab\xE0" "cd";
  // The count of 3 ends the conversion before "cd", not the terminator.
  EXPECT_EQ(AnsiUpperBuff(buf, 3), 3u);
  EXPECT_STREQ(buf, "AB\xC0" "cd");
  AnsiLowerBuff(buf, 5);
  EXPECT_STREQ(buf, "ab\xE0" "cd");
  // One character passed in the pointer's low word, the Win16 way.
  auto upper = reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(static_cast<uintptr_t>('q'))));
  EXPECT_EQ(upper, static_cast<uintptr_t>('Q'));
  auto lower = reinterpret_cast<uintptr_t>(AnsiLower(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(0xC9))));
  EXPECT_EQ(lower, 0xE9u);
}

TEST(AnsiStrings, CompareStepAndCopy) {
  EXPECT_EQ(lstrcmp("Times", "Times"), 0);
  EXPECT_NE(lstrcmp("Times", "TIMES"), 0);
  EXPECT_EQ(lstrcmpi("OrlavanVexo", "ORLAVANVEXO"), 0);
  EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
  EXPECT_GT(lstrcmpi("abcd", "ABC"), 0);
  const char s[] = "C:\\A";
  EXPECT_EQ(AnsiNext(s), s + 1);
  // Stepping stops at both ends: s + 4 is the terminator, and AnsiPrev stays at the start.
  EXPECT_EQ(AnsiNext(s + 4), s + 4);
  EXPECT_EQ(AnsiPrev(s, s + 4), s + 3);
  EXPECT_EQ(AnsiPrev(s, s), s);
  char oem[16];
  AnsiToOem("PALETTE.QWP", oem);
  EXPECT_STREQ(oem, "PALETTE.QWP");
}

}  // namespace
