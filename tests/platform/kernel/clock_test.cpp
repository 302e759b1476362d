/*
 * Checks the tick count under a settable test clock and the reported Windows version.
 */
#include <gtest/gtest.h>
#include <win16/win16.h>

namespace {

TEST(Clock, TestClockIsSetAdvancedAndWraps) {
  KernelTestSetClock(1000);
  EXPECT_EQ(GetTickCount(), 1000u);
  KernelTestAdvanceClock(500);
  EXPECT_EQ(GetTickCount(), 1500u);
  EXPECT_EQ(GetCurrentTime(), 1500u);
  KernelTestSetClock(0xFFFFFF00u);
  // 0xFFFFFF00 + 0x200 passes 32 bits and leaves 0x100.
  KernelTestAdvanceClock(0x200);
  EXPECT_EQ(GetTickCount(), 0x100u);
  // Later tests need the real clock back.
  KernelTestRealClock();
  DWORD a = GetTickCount();
  DWORD b = GetTickCount();
  EXPECT_GE(b, a);
}

TEST(Clock, VersionIsWindows310) {
  DWORD v = GetVersion();
  EXPECT_EQ(LOBYTE(LOWORD(v)), 3);
  EXPECT_EQ(HIBYTE(LOWORD(v)), 10);
}

}  // namespace
