#include <gtest/gtest.h>
#include "model/geometry.h"
TEST(Geometry, Builds) { EXPECT_EQ(RoundToShort(2.5), 3); }
