#include <gtest/gtest.h>
#include <win16/win16.h>

namespace {

TEST(StringTables, LoadStringCopiesWithinTheBuffer) {
  static const StringResource kStrings[] = {{4001, "Out of memory."}, {3001, "Memory manager"}};
  HINSTANCE module(0x1234);
  KernelRegisterStringTable(module, kStrings, 2);
  char buf[8];
  EXPECT_EQ(LoadString(module, 4001, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "Out of ");
  EXPECT_EQ(LoadString(module, 9999, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadString(HINSTANCE(0x99), 4001, buf, sizeof buf), 0);
}

}  // namespace
