/*
 * Pins down the planar geometry routines on 16-bit coordinates: rounding, word copies, integer
 * lengths, angles counted 0 to 32000 per turn, points along segments, line crossings, snapping to
 * constraint directions, and arc handles. Tables of worked cases fix exact results and edge
 * behaviour, while seeded random runs compare the routines with the same quantity computed in
 * double. Output arguments are often preloaded with marker values, so a routine that writes too
 * much or nothing at all is noticed. The constraint table is the one piece of state that survives
 * a test, so tests that change it use a fixture that restores it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#include "model/geometry.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The casts narrow silently, so arguments must already fit a Coord; the random tests choose their
// ranges accordingly.
CoordPoint P(int x, int y) { return CoordPoint{static_cast<Coord>(x), static_cast<Coord>(y)}; }

// Puts the start-up table back, whatever a test did to it.
class ConstraintTableTest : public ::testing::Test {
 protected:
  // The table outlives the test, and TablesFromTheConstrainAngle reads it before setting any
  // angle, so a leftover table would make that test depend on run order.
  void TearDown() override { SetConstrainAngle(30.0); }
};

// ---------------------------------------------------------------- rounding

TEST(RoundToShort, HalvesAwayFromZeroAndClamps) {
  struct Case {
    double x;
    Coord want;
    short clamped;
  };
  // The flag reports that the input lay outside -32767 to 32767 before rounding: 32767.4 rounds to
  // 32767 anyway yet counts as clamped, while 32766.5 rounds up to 32767 and does not. NaN becomes
  // 0 with the flag set.
  const Case cases[] = {
      {2.5, 3, 0},          {-2.5, -3, 0},          {-0.4, 0, 0},       {0.4, 0, 0},
      {0.5, 1, 0},          {-0.5, -1, 0},          {0.0, 0, 0},        {-0.0, 0, 0},
      {1.4999, 1, 0},       {-1.4999, -1, 0},       {32766.5, 32767, 0}, {-32766.5, -32767, 0},
      {32767.0, 32767, 0},  {-32767.0, -32767, 0},  {32767.4, 32767, 1}, {-32767.4, -32767, 1},
      {40000.0, 32767, 1},  {-40000.0, -32767, 1},  {-32768.0, -32767, 1}, {1e300, 32767, 1},
      {kInf, 32767, 1},     {-kInf, -32767, 1},     {kNaN, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToShort(c.x), c.want) << c.x;
    // 7 is neither legal flag value, so a call that forgets to write the flag fails even where 0
    // is expected.
    short clamped = 7;
    EXPECT_EQ(RoundToShortChecked(c.x, &clamped), c.want) << c.x;
    EXPECT_EQ(clamped, c.clamped) << c.x;
  }
}

TEST(RoundToShort, NeverReachesMinus32768) {
  // Steps of 0.125 are exact in binary, so the loop really hits -32768 and the halves around it.
  for (double x = -32769.0; x <= -32766.0; x += 0.125) EXPECT_GE(RoundToShort(x), -32767) << x;
}

// ------------------------------------------------------------------ copies

TEST(CopyWords, DirectionDecidesOverlappingMoves) {
  uint16_t up[6] = {1, 2, 3, 4, 5, 6};
  // The lowest word goes first: up[1] takes 1 from up[0], up[2] then reads that new 1, and so on
  // up to up[5].
  CopyWords(up + 1, up, 5);  // forward copy upward smears the first word
  const uint16_t smeared[6] = {1, 1, 1, 1, 1, 1};
  EXPECT_EQ(0, std::memcmp(up, smeared, sizeof up));

  uint16_t back[6] = {1, 2, 3, 4, 5, 6};
  // The highest word goes first, so back[5] takes the 5 before back[4] is overwritten. back[0]
  // keeps its old 1, since the gap is opened but not cleared.
  CopyWordsBackward(back + 1, back, 5);  // opens a gap at the front
  const uint16_t moved[6] = {1, 1, 2, 3, 4, 5};
  EXPECT_EQ(0, std::memcmp(back, moved, sizeof back));

  uint16_t down[6] = {1, 2, 3, 4, 5, 6};
  // Four words move down by two, and the last two words keep their old 5 and 6.
  CopyWords(down, down + 2, 4);  // closing a gap is safe forward
  const uint16_t closed[6] = {3, 4, 5, 6, 5, 6};
  EXPECT_EQ(0, std::memcmp(down, closed, sizeof down));

  uint16_t none[2] = {9, 9};
  // A zero count must leave both ends alone; a backward loop that tested its count after the first
  // copy would fail here.
  CopyWords(none, up, 0);
  CopyWordsBackward(none, up, 0);
  EXPECT_EQ(none[0], 9);
  EXPECT_EQ(none[1], 9);
}

TEST(CopyWords, WorksOnUnalignedBytes) {
  unsigned char bytes[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  unsigned char out[11] = {};
  // The count is in words, so 5 covers bytes 1 to 10. Byte 0 of the output lies outside the copy
  // and must stay 0.
  CopyWords(out + 1, bytes + 1, 5);
  EXPECT_EQ(0, std::memcmp(out + 1, bytes + 1, 10));
  EXPECT_EQ(out[0], 0);
}

// ------------------------------------------------------- lengths, angles

TEST(IntHypot, WorkedCases) {
  EXPECT_EQ(IntHypot(3, 4), 5.0);
  EXPECT_EQ(IntHypot(-3, -4), 5.0);
  EXPECT_EQ(IntHypot(100, 0), 100.0);
  EXPECT_EQ(IntHypot(0, 0), 0.0);
  EXPECT_EQ(IntHypot(1, 0), 1.0);
  // The extreme vector's square does not fit 31 bits; the root must still be right.
  double r = IntHypot(-32768, -32768);
  // The true root is 32768 x 1.41421 = 46340.95, so the bounds allow its floor and up to about two
  // above it.
  EXPECT_GE(r, 46340.0);
  EXPECT_LE(r, 46343.0);
}

TEST(IntHypot, StaysWithinTwoAboveTheRoot) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> d(-32768, 32767);
  for (int i = 0; i < 20000; ++i) {
    // The shifts shrink the offsets by varying amounts, so short vectors are covered as well as
    // long ones. The different periods, 15 and 13, also pair a long offset with a short one.
    short dx = static_cast<short>(d(rng) >> (i % 15));
    short dy = static_cast<short>(d(rng) >> (i % 13));
    double exact = std::sqrt(double(dx) * dx + double(dy) * dy);
    double r = IntHypot(dx, dy);
    // The result is a whole number although it is returned as a double.
    EXPECT_EQ(r, std::floor(r));
    EXPECT_GE(r, std::floor(exact)) << dx << "," << dy;
    EXPECT_LE(r, exact + 2.5) << dx << "," << dy;
  }
}

TEST(PseudoAngle, OctantsAxesAndTies) {
  struct Case {
    int dx, dy;
    short want;
  };
  // Each octant spans 4000 units, and the position inside it is the ratio of the shorter offset to
  // the longer, not the true angle. (10, 5) gives 4000 x 5 / 10 = 2000, and (5, 10) counts back
  // from the y axis, 8000 - 2000 = 6000. Just below the x axis, (10000, -1) rounds to 32000 and is
  // not reduced to 0, so callers can meet both values for one direction.
  const Case cases[] = {
      {0, 0, 0},          {10, 0, 0},         {10, 5, 2000},      {10, 10, 4000},
      {5, 10, 6000},      {0, 10, 8000},      {-5, 10, 10000},    {-10, 10, 12000},
      {-10, 5, 14000},    {-10, 0, 16000},    {-10, -5, 18000},   {-10, -10, 20000},
      {-5, -10, 22000},   {0, -10, 24000},    {5, -10, 26000},    {10, -10, 28000},
      {10, -5, 30000},    {10, -1, 31600},    {1, -10000, 24000}, {10000, -1, 32000},
      {-10000, 1, 16000}, {3, 1, 1333},       {1, 3, 6667},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PseudoAngle(P(0, 0), P(c.dx, c.dy)), c.want) << c.dx << "," << c.dy;
  // The offset between far corners of the coordinate space does not fit a word.
  EXPECT_EQ(PseudoAngle(P(-30000, -30000), P(30000, 30000)), 4000);
  // The offset is (-60000, 30000), a ratio of one half, so the direction is 2000 short of the
  // negative x axis.
  EXPECT_EQ(PseudoAngle(P(30000, -30000), P(-30000, 0)), 16000 - 2000);
  EXPECT_EQ(PseudoAngle(P(7, 7), P(7, 7)), 0);
}

TEST(PseudoAngle, InverseRoundTripsEveryDirection) {
  for (int a = 0; a <= 32000; ++a) {
    short v[2];
    PseudoAngleToDirection(static_cast<short>(a), v);
    // With the longer component at exactly 4000, the shorter one is the octant position itself, so
    // the way back loses nothing: 1000 gives (4000, 1000), which gives 1000 again.
    EXPECT_EQ(std::max(std::abs(v[0]), std::abs(v[1])), 4000) << a;
    // 32000 is the same direction as 0 and comes back as 0, hence the remainder.
    EXPECT_EQ(PseudoAngle(P(0, 0), P(v[0], v[1])), a % 32000) << a;
  }
}

TEST(PseudoAngle, InversePointsAlongTheSegment) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> d(-20000, 20000);
  for (int i = 0; i < 20000; ++i) {
    CoordPoint p1 = P(d(rng), d(rng)), p2 = P(d(rng), d(rng));
    // The subtraction is done in int, so offsets up to 40000 do not wrap.
    double dx = p2.x - p1.x, dy = p2.y - p1.y;
    if (dx == 0 && dy == 0) continue;
    short v[2];
    PseudoAngleToDirection(PseudoAngle(p1, p2), v);
    double len = std::hypot(dx, dy) * std::hypot(double(v[0]), double(v[1]));
    // The cross product over both lengths is the sine of the error angle. Rounding to the nearest
    // unit leaves at most 0.5 / 4000 = 1.25e-4 of it.
    double sine = (v[0] * dy - v[1] * dx) / len;
    double cosine = (v[0] * dx + v[1] * dy) / len;
    // One unit in 4000 of the tangent ratio.
    EXPECT_LT(std::fabs(sine), 1.5e-4) << dx << "," << dy;
    // The sine is also near zero for the opposite direction; the positive cosine rules that out.
    EXPECT_GT(cosine, 0.0);
  }
}

TEST(PseudoAngleToDirection, SquareOfHalfSide4000) {
  struct Case {
    short a, x, y;
  };
  // The vector's tip runs round a square, not a circle: 9000 is 1000 past the y axis, so y stays
  // 4000 and x becomes -1000. Its length therefore varies between 4000 and about 5657, and callers
  // needing a unit vector must normalise it.
  const Case cases[] = {{0, 4000, 0},       {4000, 4000, 4000},    {8000, 0, 4000},
                        {12000, -4000, 4000}, {16000, -4000, 0},   {20000, -4000, -4000},
                        {24000, 0, -4000},  {28000, 4000, -4000},  {30000, 4000, -2000},
                        {32000, 4000, 0},   {1000, 4000, 1000},    {9000, -1000, 4000}};
  for (const Case& c : cases) {
    short v[2];
    PseudoAngleToDirection(c.a, v);
    EXPECT_EQ(v[0], c.x) << c.a;
    EXPECT_EQ(v[1], c.y) << c.a;
  }
}

TEST(AngleArithmetic, DistanceHalfTurnAndMean) {
  struct Case {
    short a, b, dist, within, mean;
  };
  // The within flag is 1 when turning upward from b to a takes less than a half turn, so swapping
  // the arguments usually flips it. The mean follows the shorter way round: 31000 and 2000 average
  // 16500, a half turn is added because they are more than 16000 apart, and 32500 reduces to 500.
  const Case cases[] = {
      {0, 100, 100, 0, 50},
      {100, 0, 100, 1, 50},
      {31000, 1000, 2000, 0, 32000},  // across the wrap; 32000 is not reduced
      {31000, 2000, 3000, 0, 500},    // across the wrap, reduced
      {2000, 31000, 3000, 1, 500},
      {1000, 3000, 2000, 0, 2000},
      {16000, 0, 16000, 0, 8000},     // exactly a half turn is not within it
      {15999, 0, 15999, 1, 7999},
      {0, 16001, 15999, 1, 24000},
      {0, 32000, 0, 1, 32000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AngleDistance(c.a, c.b), c.dist) << c.a << "," << c.b;
    EXPECT_EQ(IsWithinHalfTurn(c.a, c.b), c.within) << c.a << "," << c.b;
    EXPECT_EQ(AngleMean(c.a, c.b), c.mean) << c.a << "," << c.b;
  }
  EXPECT_EQ(AngleMean(1, 2), 1);  // the halving truncates
}

TEST(IsNearZero, Threshold) {
  EXPECT_EQ(IsNearZero(0.0), 1);
  EXPECT_EQ(IsNearZero(9.9e-11), 1);
  EXPECT_EQ(IsNearZero(-9.9e-11), 1);
  // The limit itself is already outside; only smaller magnitudes count as zero.
  EXPECT_EQ(IsNearZero(1e-10), 0);
  EXPECT_EQ(IsNearZero(-1e-9), 0);
  // Ordered comparisons with NaN are false, so NaN does not pass for zero.
  EXPECT_EQ(IsNearZero(kNaN), 0);
}

TEST(CosineBetween, CosineAndTurnDirection) {
  struct Case {
    CoordPoint c, p1, p2;
    double cosine;
    short direction;
  };
  // Direction is 1 only when p2 lies counter-clockwise from p1 by more than nothing and less than
  // a half turn. The same direction and the exact half turn both give 0, so the cosine is needed
  // to tell those two apart.
  const Case cases[] = {
      {P(0, 0), P(10, 0), P(0, 10), 0.0, 1},
      {P(0, 0), P(10, 0), P(0, -10), 0.0, 0},
      {P(0, 0), P(10, 0), P(-10, 0), -1.0, 0},  // a half turn is not "within"
      {P(0, 0), P(10, 0), P(10, 10), std::sqrt(0.5), 1},
      {P(0, 0), P(10, 0), P(20, 0), 1.0, 0},
      {P(0, 0), P(0, -10), P(10, 0), 0.0, 1},   // first direction in the lower half
      {P(0, 0), P(0, -10), P(-10, 0), 0.0, 0},
      {P(0, 0), P(0, -10), P(-1, -10), 0.995037190209989, 0},
      {P(0, 0), P(0, -10), P(1, -10), 0.995037190209989, 1},
      {P(5, 5), P(15, 5), P(5, 15), 0.0, 1},
      // Offsets beyond a word: the dot product needs more than 32 bits.
      {P(-32000, -32000), P(32000, -32000), P(32000, 32000), std::sqrt(0.5), 1},
  };
  for (const Case& c : cases) {
    short direction = 9;
    EXPECT_NEAR(CosineBetween(c.c, c.p1, c.p2, &direction), c.cosine, 1e-12);
    EXPECT_EQ(direction, c.direction) << c.p2.x << "," << c.p2.y;
  }
  short direction = 9;
  // 2.0 lies outside the range of a cosine and marks a point that coincides with the centre.
  // Callers must check for it before taking an arc cosine or reading the direction.
  EXPECT_EQ(CosineBetween(P(3, 3), P(3, 3), P(10, 0), &direction), 2.0);
  EXPECT_EQ(CosineBetween(P(3, 3), P(10, 0), P(3, 3), &direction), 2.0);
  EXPECT_EQ(direction, 9);  // left unwritten
}

// ------------------------------------------------------------------ points

TEST(SegmentOffsetVector, QuarterTurnCounterClockwise) {
  struct Case {
    CoordPoint p1, p2;
    double width;
    short x, y;
  };
  // The unit direction is turned from (dx, dy) to (-dy, dx) and scaled: (3, 4) with width 5 gives
  // (-4, 3). A negative width lands on the other side, and coincident points give a zero vector.
  // Unlike RoundToShort, this routine can return -32768.
  const Case cases[] = {
      {P(0, 0), P(100, 0), 10.0, 0, 10},   {P(0, 0), P(0, 100), 10.0, -10, 0},
      {P(0, 0), P(3, 4), 5.0, -4, 3},      {P(0, 0), P(100, 0), 2.5, 0, 3},
      {P(0, 0), P(100, 0), -2.5, 0, -3},   {P(0, 0), P(-100, 0), 2.5, 0, -3},
      {P(7, 7), P(7, 7), 10.0, 0, 0},      {P(0, 0), P(1, 0), 40000.0, 0, 32767},
      {P(0, 0), P(1, 0), 32767.6, 0, 32767},  // rounded without RoundToShort's clamp
      {P(0, 0), P(0, 1), 32767.6, -32768, 0},
      {P(0, 0), P(0, 1), 32767.4, -32767, 0},
      {P(0, 0), P(1, 0), kNaN, 0, 0},
  };
  for (const Case& c : cases) {
    short out[2] = {99, 99};
    SegmentOffsetVector(c.p1, c.p2, c.width, out);
    EXPECT_EQ(out[0], c.x) << c.width;
    EXPECT_EQ(out[1], c.y) << c.width;
  }
}

TEST(PointHelpers, ReflectAndPerpendicular) {
  short out[2];
  // The first argument is the centre, so each coordinate is twice the centre minus the point: 2 x
  // 10 - 15 = 5 and 2 x 10 - 20 = 0.
  ReflectPoint(P(10, 10), P(15, 20), out);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 0);
  ReflectPoint(P(30000, -30000), P(-30000, 30000), out);  // 16-bit arithmetic
  // 2 x 30000 + 30000 = 90000 wraps to 24464; the reflection does not saturate.
  EXPECT_EQ(out[0], static_cast<short>(90000 - 65536));
  EXPECT_EQ(out[1], static_cast<short>(-90000 + 65536));

  // The result starts from the second point and adds the segment's offset after a quarter turn, so
  // it lies as far from that point as the segment is long.
  PerpendicularPoint(0, 0, 10, 0, 1, out);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], 10);
  PerpendicularPoint(0, 0, 10, 0, 0, out);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], -10);
  // The offset (3, 4) turned clockwise is (4, -3), and (8 + 4, 9 - 3) is (12, 6).
  PerpendicularPoint(5, 5, 8, 9, 2, out);  // any side but 1 turns clockwise
  EXPECT_EQ(out[0], 12);
  EXPECT_EQ(out[1], 6);
}

TEST(PointAtDistance, AlongExtendedSegment) {
  struct Case {
    CoordPoint p1, p2;
    double d;
    short x, y;
  };
  // Distance is measured from p1 towards p2 and is not limited to the segment: negative values go
  // behind p1 and large ones pass p2, clamping only at the coordinate limit. Coincident points
  // have no direction, so p1 comes back.
  const Case cases[] = {
      {P(0, 0), P(10, 0), 5.0, 5, 0},      {P(0, 0), P(10, 0), -5.0, -5, 0},
      {P(0, 0), P(10, 0), 20.0, 20, 0},    {P(0, 0), P(3, 4), 10.0, 6, 8},
      {P(0, 0), P(3, 0), 2.5, 3, 0},       {P(0, 0), P(-3, 0), 2.5, -3, 0},
      {P(4, 4), P(4, 4), 10.0, 4, 4},      {P(0, 0), P(1, 0), 1e6, 32767, 0},
      {P(0, 0), P(1, 0), kNaN, 0, 0},
  };
  for (const Case& c : cases) {
    short out[2];
    PointAtDistance(c.p1, c.p2, c.d, out);
    EXPECT_EQ(out[0], c.x) << c.d;
    EXPECT_EQ(out[1], c.y) << c.d;
  }
}

TEST(StepAlongSegment, ClampsAtTheEndAndReportsTheRest) {
  struct Case {
    CoordPoint p1, p2;
    short dist, x, y, rest;
  };
  // The return value is the distance minus the segment length, truncated toward zero: negative
  // while short of p2, positive for the part left over beyond it. For (3, 4) and distance 2 the
  // point is (1.2, 1.6), rounded to (1, 2), and the rest is 2 - 5 = -3. In the last case -20000 -
  // 60000 = -80000 saturates at -32768.
  const Case cases[] = {
      {P(0, 0), P(100, 0), 30, 30, 0, -70},  {P(0, 0), P(100, 0), 100, 100, 0, 0},
      {P(0, 0), P(100, 0), 150, 100, 0, 50}, {P(0, 0), P(3, 4), 2, 1, 2, -3},
      {P(0, 0), P(1, 1), 1, 1, 1, 0},        // 1 - 1.414 truncates to 0
      {P(0, 0), P(1, 1), 2, 1, 1, 0},        // 2 - 1.414 truncates to 0
      {P(0, 0), P(0, 10), -5, 0, -5, -15},
      {P(9, 9), P(9, 9), 40, 9, 9, 40},      // coincident: stays, the whole distance is left
      // Far behind the start: the point clamps, the rest saturates instead of wrapping.
      {P(-30000, 0), P(30000, 0), -20000, -32767, 0, -32768},
  };
  for (const Case& c : cases) {
    short out[2];
    EXPECT_EQ(StepAlongSegment(c.p1, c.p2, c.dist, out), c.rest) << c.dist;
    EXPECT_EQ(out[0], c.x) << c.dist;
    EXPECT_EQ(out[1], c.y) << c.dist;
  }
}

TEST(RotatePointAbout, QuarterTurn) {
  double p[2] = {10.0, 5.0};
  // The sine comes before the cosine. The offset (5, 0) from the centre becomes (0, 5), hence (5,
  // 10).
  RotatePointAbout(p, 5, 5, 1.0, 0.0);
  EXPECT_DOUBLE_EQ(p[0], 5.0);
  EXPECT_DOUBLE_EQ(p[1], 10.0);
  double q[2] = {1.5, 0.0};
  RotatePointAbout(q, 0, 0, std::sin(std::numbers::pi / 6), std::cos(std::numbers::pi / 6));
  EXPECT_NEAR(q[0], 1.5 * std::cos(std::numbers::pi / 6), 1e-15);
  EXPECT_NEAR(q[1], 0.75, 1e-15);
}

TEST(LineIntersection, CrossingParallelAndDegenerate) {
  struct Case {
    short v[8];
    short ok, x, y;
  };
  // Each row holds two segments as four x, y pairs. They stand for endless lines: the fourth row
  // crosses at (15, 0), which lies on neither segment. The row with extents of 64000 needs
  // products wider than 32 bits.
  const Case cases[] = {
      {{0, 0, 10, 0, 5, -5, 5, 5}, 1, 5, 0},
      {{0, 0, 10, 10, 0, 10, 10, 0}, 1, 5, 5},
      {{0, 0, 3, 1, 0, 1, 1, 0}, 1, 1, 0},         // (0.75, 0.25) rounded
      {{0, 0, 10, 0, 20, 5, 30, 15}, 1, 15, 0},
      {{0, 0, 10, 0, 0, 5, 10, 5}, 0, 0, 0},       // parallel
      {{0, 0, 10, 0, 20, 0, 30, 0}, 0, 0, 0},      // the same line
      {{3, 3, 3, 3, 0, 0, 10, 10}, 0, 0, 0},       // a zero-length segment
      {{0, 0, 1, 0, 0, 0, 100, 1}, 1, 0, 0},       // det = 1: not parallel
      {{-32000, -32000, 32000, 32000, -32000, 32000, 32000, -32000}, 1, 0, 0},
      {{0, 0, 1, 1, 0, 1, 1, 2}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    short out[2] = {1234, 4321};
    const short* v = c.v;
    short got = LineIntersection(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], out);
    EXPECT_EQ(got, c.ok) << v[0] << " " << v[4];
    if (c.ok == 0) {
      EXPECT_EQ(out[0], 1234);  // untouched
      EXPECT_EQ(out[1], 4321);
    } else {
      EXPECT_EQ(out[0], c.x);
      EXPECT_EQ(out[1], c.y);
    }
  }
}

TEST_F(ConstraintTableTest, TablesFromTheConstrainAngle) {
  // The table holds the axes plus the angle and its complement in each quadrant. 4000 x tan(30
  // degrees) is 2309, and 60 degrees sits as far before the y axis, at 8000 - 2309 = 5691. The
  // closing 32000 repeats direction 0, so directions just below the x axis have a near entry.
  const int16_t startup[13] = {0,     2309,  5691,  8000,  10309, 13691, 16000,
                               18309, 21691, 24000, 26309, 29691, 32000};
  int16_t t[13];
  GetConstraintTable(t);
  EXPECT_EQ(0, std::memcmp(t, startup, sizeof t));
  // Modulo 90 these are all 30 or 60 degrees, which are each other's complement, so they must
  // yield the same table.
  for (double angle : {30.0, 60.0, -30.0, 120.0, 390.0}) {
    SetConstrainAngle(angle);
    GetConstraintTable(t);
    EXPECT_EQ(0, std::memcmp(t, startup, sizeof t)) << angle;
  }
  SetConstrainAngle(0.0);
  GetConstraintTable(t);
  // With only the axes in use, the initialiser leaves the other eight entries zero, and the
  // comparison covers them too.
  const int16_t axes[13] = {0, 8000, 16000, 24000, 32000};
  EXPECT_EQ(0, std::memcmp(t, axes, sizeof t));
  SetConstrainAngle(45.0);
  GetConstraintTable(t);
  // 45 degrees is its own complement, so the direction appears twice and the table keeps its
  // thirteen entries.
  EXPECT_EQ(t[1], 4000);
  EXPECT_EQ(t[2], 4000);
  SetConstrainAngle(10.0);  // 4000 x tan(10 degrees) = 705.3
  GetConstraintTable(t);
  EXPECT_EQ(t[1], 705);
  EXPECT_EQ(t[11], 32000 - 705);
  EXPECT_EQ(t[12], 32000);
  for (int i = 1; i < 13; ++i) EXPECT_LE(t[i - 1], t[i]);
}

TEST_F(ConstraintTableTest, SnapsOntoTheNearestDirection) {
  struct Case {
    double angle;
    CoordPoint anchor;
    short x, y, wantX, wantY;
  };
  // The offset along the snapped direction's longer axis is kept and the other is recomputed. In
  // the ninth row the offset (-50, 100) has direction 10000, nearest to 10309, so y stays and x
  // becomes 1000 - 100 x 2309 / 4000 = 942. In the third row, direction 4000 is equally far from 0
  // and 8000.
  const Case cases[] = {
      {0.0, P(0, 0), 100, 30, 100, 0},
      {0.0, P(0, 0), 30, 100, 0, 100},
      {0.0, P(0, 0), 100, 100, 100, 0},       // equal distances take the lower direction
      {0.0, P(0, 0), -100, -30, -100, 0},
      {0.0, P(0, 0), 30, -100, 0, -100},
      {0.0, P(0, 0), 100, -30, 100, 0},       // near 32000
      {30.0, P(0, 0), 100, 50, 100, 58},      // onto 30 degrees: 100 x 2309 / 4000
      {30.0, P(0, 0), 100, 20, 100, 0},
      {30.0, P(1000, 1000), 950, 1100, 942, 1100},  // y kept, x onto 120 degrees
      {30.0, P(5, 5), 5, 5, 5, 5},            // the anchor itself
      {45.0, P(0, 0), 100, 90, 100, 100},
  };
  for (const Case& c : cases) {
    SetConstrainAngle(c.angle);
    short pt[2] = {c.x, c.y};
    ConstrainPoint(c.anchor, pt);
    EXPECT_EQ(pt[0], c.wantX) << c.angle << ": " << c.x << "," << c.y;
    EXPECT_EQ(pt[1], c.wantY) << c.angle << ": " << c.x << "," << c.y;
  }
}

TEST_F(ConstraintTableTest, ResultLiesOnATableDirection) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> d(-8000, 8000);
  for (double angle : {0.0, 30.0, 15.0, 45.0}) {
    SetConstrainAngle(angle);
    int16_t t[13];
    GetConstraintTable(t);
    for (int i = 0; i < 3000; ++i) {
      CoordPoint anchor = P(d(rng), d(rng));
      short pt[2] = {static_cast<short>(anchor.x + d(rng)), static_cast<short>(anchor.y + d(rng))};
      // A point on the anchor has no direction to check.
      if (pt[0] == anchor.x && pt[1] == anchor.y) continue;
      short before[2] = {pt[0], pt[1]};
      ConstrainPoint(anchor, pt);
      // One offset is kept, and the result's direction is within rounding of
      // one of the table's directions.
      EXPECT_TRUE(pt[0] == before[0] || pt[1] == before[1]);
      double dx = pt[0] - anchor.x, dy = pt[1] - anchor.y;
      // Near the anchor, rounding to whole units turns the direction too far to judge. From 200
      // units on, the longer offset is at least 141, so half a unit shifts the angle by about 4000
      // x 0.5 / 141 = 14, inside the limit of 30.
      if (std::hypot(dx, dy) < 200.0) continue;
      int a = PseudoAngle(anchor, P(pt[0], pt[1]));
      int nearest = 32000;
      for (int16_t v : t) nearest = std::min(nearest, std::abs(a - v));
      if (a == 0) nearest = 0;
      EXPECT_LE(nearest, 30) << angle << " a=" << a;
    }
  }
}

TEST_F(ConstraintTableTest, DamagedTableStaysInBounds) {
  const int16_t zeros[13] = {};
  SetConstraintTable(zeros);
  short pt[2] = {100, 100};
  // The direction is 4000 and the table offers only 0, so the point drops onto the x axis.
  ConstrainPoint(P(0, 0), pt);  // every entry below the direction: the search stops at the end
  EXPECT_EQ(pt[0], 100);
  EXPECT_EQ(pt[1], 0);
  const int16_t restored[13] = {0, 8000, 16000, 24000, 32000};
  SetConstraintTable(restored);
  int16_t t[13];
  GetConstraintTable(t);
  EXPECT_EQ(0, std::memcmp(t, restored, sizeof t));
}

// ----------------------------------------------------------------- arcs

double Dist(const short a[2], CoordPoint b) { return std::hypot(a[0] - b.x, a[1] - b.y); }

TEST(ArcControlPoints, QuarterCircleEitherWay) {
  short c1[2], c2[2];
  // A handle's length is 4/3 x radius x tan(sweep / 4); for a quarter of radius 1000 that is
  // 1333.3 x 0.41421 = 552. Each handle leaves its end point along the tangent.
  ASSERT_EQ(ArcControlPoints(P(0, 0), P(1000, 0), P(0, 1000), c1, c2), 1);
  EXPECT_EQ(c1[0], 1000);
  EXPECT_EQ(c1[1], 552);
  EXPECT_EQ(c2[0], 552);
  EXPECT_EQ(c2[1], 1000);
  // Clockwise: the points are swapped inside, but c1 still belongs to p1.
  ASSERT_EQ(ArcControlPoints(P(0, 0), P(0, 1000), P(1000, 0), c1, c2), 1);
  EXPECT_EQ(c1[0], 552);
  EXPECT_EQ(c1[1], 1000);
  EXPECT_EQ(c2[0], 1000);
  EXPECT_EQ(c2[1], 552);
}

TEST(ArcControlPoints, DegenerateArcsWriteNothing) {
  struct Case {
    CoordPoint c, p1, p2;
  };
  const Case cases[] = {
      {P(0, 0), P(1000, 0), P(-1000, 0)},  // half turn
      {P(0, 0), P(0, 0), P(0, 1000)},      // p1 on the centre
      {P(0, 0), P(1000, 0), P(0, 0)},      // p2 on the centre
      {P(0, 0), P(1000, 0), P(1000, 0)},   // no sweep
      {P(0, 0), P(1000, 0), P(2000, 0)},   // same direction
  };
  for (const Case& c : cases) {
    // Different markers for the two outputs show that a refused arc leaves the caller's values in
    // place, so callers must test the return value before using them.
    short c1[2] = {77, 77}, c2[2] = {88, 88};
    EXPECT_EQ(ArcControlPoints(c.c, c.p1, c.p2, c1, c2), 0);
    EXPECT_EQ(c1[0], 77);
    EXPECT_EQ(c2[1], 88);
  }
}

TEST(ArcControlPoints, HandlesFollowTheArc) {
  std::mt19937 rng(17);
  // Sweeps stop at a quarter turn, and radii start at 300 so that rounding the end points stays
  // small beside the tolerances below.
  std::uniform_real_distribution<double> sweep(0.1, std::numbers::pi / 2);
  std::uniform_real_distribution<double> start(0.0, 2 * std::numbers::pi);
  std::uniform_real_distribution<double> radius(300.0, 5000.0);
  for (int i = 0; i < 2000; ++i) {
    double r = radius(rng), a0 = start(rng), s = sweep(rng);
    // Alternating the direction exercises the swap inside the routine as well as the straight
    // path.
    bool ccw = i % 2 == 0;
    double a1 = ccw ? a0 + s : a0 - s;
    CoordPoint c = P(100, -200);
    CoordPoint p1 = P(c.x + std::lround(r * std::cos(a0)), c.y + std::lround(r * std::sin(a0)));
    CoordPoint p2 = P(c.x + std::lround(r * std::cos(a1)), c.y + std::lround(r * std::sin(a1)));
    short c1[2], c2[2];
    ASSERT_EQ(ArcControlPoints(c, p1, p2, c1, c2), 1);
    double want = 4.0 / 3.0 * r * std::tan(s / 4);
    EXPECT_NEAR(Dist(c1, p1), want, 2.0);
    EXPECT_NEAR(Dist(c2, p2), want, 2.0);
    // The middle of the cubic lies on the circle.
    double mx = (p1.x + 3.0 * c1[0] + 3.0 * c2[0] + p2.x) / 8 - c.x;
    // At its midpoint a cubic weighs its four points 1, 3, 3 and 1 over 8. Taking off the centre
    // leaves a vector whose length should be the radius.
    double my = (p1.y + 3.0 * c1[1] + 3.0 * c2[1] + p2.y) / 8 - c.y;
    EXPECT_NEAR(std::hypot(mx, my), r, 3.0);
  }
}

}  // namespace
