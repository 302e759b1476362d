/*
 * Passes if the test program builds, links and gets a nonzero result from GdiTestScreenDC.
 */
#include <gtest/gtest.h>
#include <win16/win16.h>
TEST(Smoke, Builds) { EXPECT_TRUE(GdiTestScreenDC()); }
