// The transformation package: the procedure each matrix picks, the fast
// procedures against the general one on random points, translations, the
// two-deep stack and the small real helpers.
#include "cgi/transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The eight numbers go to SetTransform in this order. Each row then names the procedure expected
// in vdcToDevice and one point before and after mapping.
struct PickCase {
  const char* what;
  double a, b, c, d, e, f, g, h;
  CgiPointProc picked;
  CgiPoint16 in, out;
};

// Results are truncated, not rounded: at 45 degrees 100 becomes 70.71 and then 70, and 3 scaled by
// 0.5 becomes 1. Plain power-of-two scales of either sign allow integer arithmetic, while a scale
// of 3 needs the real procedure.
TEST(Transforms, EachMatrixPicksItsProcedureAndMapsAPoint) {
  const PickCase cases[] = {
      {"identity: the integer procedure", 1, 1, 0, 0, 1, 0, 1, 1, TranInteger, {100, -50}, {100, -50}},
      {"half turn, scale 2", 2, 2, 0, 0, -1, 0, 1, 1, TranUnrotated, {10, 5}, {-20, -10}},
      {"quarter turn", 1, 1, 0, 0, 0, 1, 1, 1, TranQuarterTurn, {10, 5}, {-5, 10}},
      {"three quarters", 1, 1, 0, 0, 0, -1, 1, 1, TranQuarterTurn, {10, 5}, {5, -10}},
      {"45 degrees", 1, 1, 0, 0, 1, 1, 1, 1, TranGeneral, {100, 0}, {70, 70}},
      {"shear", 1, 1, 0.5, 0, 1, 0, 1, 1, TranGeneral, {0, 10}, {5, 10}},
      {"power-of-two scales keep the integer procedure", 4, -2, 0, 0, 1, 0, 1, 1, TranInteger, {3, 3}, {12, -6}},
      {"an odd scale takes the real one", 0.5, 3, 0, 0, 1, 0, 1, 1, TranUnrotated, {3, 3}, {1, 9}},
      {"a zero scale divides by nothing", 0, 1, 0, 0, 1, 0, 1, 1, TranUnrotated, {30, 3}, {0, 3}},
      {"a shear with no rotation vector", 1, 1, 0, 1, 0, 0, 1, 1, TranGeneral, {10, 0}, {10, 10}},
      {"no rotation vector at all", 2, 2, 0, 0, 0, 0, 1, 1, TranInteger, {10, 5}, {20, 10}},
      {"axis factors", 1, 1, 0, 0, 1, 0, -1, 2, TranInteger, {10, 5}, {-10, 10}},
  };
  for (const PickCase& k : cases) {
    SCOPED_TRACE(k.what);
    CgiTransform t{};
    SetTransform(&t, k.a, k.b, k.c, k.d, k.e, k.f, k.g, k.h);
    EXPECT_EQ(t.vdcToDevice, k.picked);
    // A zero scale and a rotation vector of length zero would give infinities or NaNs if they were
    // divided by, and the point check alone might not show it.
    EXPECT_TRUE(std::isfinite(t.current.m11) && std::isfinite(t.current.m12) && std::isfinite(t.current.m21) &&
                std::isfinite(t.current.m22));
    // Mapping works in place, so the point is copied out of the constant table.
    CgiPoint16 p = k.in;
    VdcToDevice(&t, 1, &p);
    EXPECT_EQ(p.x, k.out.x);
    EXPECT_EQ(p.y, k.out.y);
  }
}

TEST(Transforms, MatricesOfTheSetterHoldTheirFactors) {
  CgiTransform t{};
  SetTransform(&t, 1, 1, 0, 0, 1, 0, 1, 1);
  EXPECT_EQ(t.current.divisorX, 16384);
  EXPECT_EQ(t.current.divisorY, 16384);
  SetTransform(&t, 2, 2, 0, 0, -1, 0, 1, 1);
  EXPECT_EQ(t.current.m11, -2);
  EXPECT_EQ(t.current.m22, -2);
  SetTransform(&t, 1, 1, 0, 0, 0, 1, 1, 1);
  // For the quarter turn x comes from m21 × y and y from m12 × x, which takes (10, 5) to (-5, 10).
  EXPECT_EQ(t.current.m12, 1);
  EXPECT_EQ(t.current.m21, -1);
  SetTransform(&t, 1, 1, 0, 0, 1, 1, 1, 1);
  // The rotation vector (1, 1) is brought to length 1, giving 1/√2 for each part, so its length
  // does not scale the picture.
  EXPECT_NEAR(t.current.m11, 0.70710678, 1e-8);
  EXPECT_NEAR(t.current.m12, 0.70710678, 1e-8);
  EXPECT_NEAR(t.current.m21, -0.70710678, 1e-8);
  EXPECT_NEAR(t.current.m22, 0.70710678, 1e-8);
}

// Random matrices of each kind, with random offsets and translations: the
// procedure the setter picks gives what the general procedure gives.
TEST(Transforms, FastProceduresEqualTheGeneralOneOnRandomPoints) {
  // A fixed seed keeps a failing round reproducible. The coordinates cover the whole 16-bit range,
  // so results beyond it are compared as well.
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> coord(-32768, 32767), small(-3000, 3000), bit(0, 1), power(0, 6);
  std::uniform_real_distribution<double> scale(-4, 4);
  // Gives a scale of 1 to 64 with either sign, the kind that the integer procedure accepts.
  auto powerOfTwo = [&] { return (bit(rng) ? 1 : -1) * static_cast<double>(1 << power(rng)); };
  struct Kind {
    CgiPointProc proc;
    int count = 0;
  } kinds[] = {{TranInteger}, {TranUnrotated}, {TranQuarterTurn}};
  for (int round = 0; round < 600; ++round) {
    CgiTransform t{};
    double a, b, e = 1, f = 0;
    switch (round % 4) {
      case 0: a = powerOfTwo(), b = powerOfTwo(); break;         // integer
      case 1: a = scale(rng), b = scale(rng); break;             // unrotated, odd scales
      case 2: a = scale(rng), b = scale(rng), e = -1; break;     // half turn
      default: a = scale(rng), b = scale(rng), e = 0, f = bit(rng) ? 1 : -1;  // quarter turns
    }
    SetTransform(&t, a, b, 0, 0, e, f, 1, 1);
    SetPreOffset(&t, static_cast<int16_t>(small(rng)), static_cast<int16_t>(small(rng)));
    // Packs x into the low word and y into the high one. Going through uint16_t first stops a
    // negative x from spreading its sign bits over y.
    SetTranslation(&t, static_cast<int32_t>(static_cast<uint16_t>(small(rng)) |
                                            (static_cast<uint32_t>(static_cast<uint16_t>(small(rng))) << 16)));
    for (Kind& k : kinds)
      if (k.proc == t.vdcToDevice) ++k.count;
    std::vector<CgiPoint16> pts(64), expect;
    for (CgiPoint16& p : pts) p = {static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng))};
    expect = pts;
    // Both calls work in place with the same record, so the general procedure gets its own copy of
    // the points.
    TranGeneral(&t, static_cast<int16_t>(expect.size()), expect.data());
    VdcToDevice(&t, static_cast<int16_t>(pts.size()), pts.data());
    for (size_t i = 0; i < pts.size(); ++i) {
      ASSERT_EQ(pts[i].x, expect[i].x) << "round " << round << " a " << a << " b " << b;
      ASSERT_EQ(pts[i].y, expect[i].y) << "round " << round << " a " << a << " b " << b;
    }
  }
  // Without this the comparison could pass emptily, with the general procedure picked every time
  // and compared with itself. Of 600 rounds, 150 are meant for the integer procedure, 300 for the
  // unrotated one and 150 for quarter turns.
  for (const Kind& k : kinds) EXPECT_GT(k.count, 100);
}

// Point mapping cuts 2.9 to 2 and -2.9 to -2, while vectors round halves away from zero, 2.5 to 3
// and -2.5 to -3. The factors are written straight into the record, without the setter.
TEST(Transforms, TheGeneralProcedureTruncatesAndVectorsRound) {
  CgiTransform t{};
  t.current.m11 = 2.9;
  t.current.m22 = -2.9;
  CgiPoint16 p{1, 1};
  TranGeneral(&t, 1, &p);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, -2);
  t.current.m11 = 2.5;
  t.current.m22 = -2.5;
  t.current.transX = 100;  // vectors take no translation and no offset
  t.current.preX = 7;
  p = {1, 1};
  TranVectors(&t, 1, &p);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, -3);
}

// Results too large for 16 bits must stop at -32768 or 32767 instead of wrapping round. The second
// half repeats this for the integer procedure, which does its own arithmetic.
TEST(Transforms, PointsBeyondTheRangeStayAtItsEnds) {
  CgiTransform t{};
  SetTransform(&t, 1000, 1000, 0, 0, 1, 1, 1, 1);
  CgiPoint16 pts[2] = {{32767, 0}, {-32768, 0}};
  VdcToDevice(&t, 2, pts);
  EXPECT_EQ(pts[0].x, 32767);
  EXPECT_EQ(pts[0].y, 32767);
  EXPECT_EQ(pts[1].x, -32768);
  EXPECT_EQ(pts[1].y, -32768);
  SetTransform(&t, 16384, 16384, 0, 0, 1, 0, 1, 1);
  EXPECT_EQ(t.vdcToDevice, TranInteger);
  CgiPoint16 q{-32768, 32767};
  VdcToDevice(&t, 1, &q);
  EXPECT_EQ(q.x, -32768);
  EXPECT_EQ(q.y, 32767);
}

TEST(Transforms, TranslationsAddUpAndRound) {
  CgiTransform t{};
  SetTransform(&t, 2, 3, 0, 0, 1, 0, 1, 1);
  SetTranslation(&t, static_cast<int32_t>(0xFFFE0005u));  // x 5, y -2
  EXPECT_EQ(t.current.transX, 5);
  EXPECT_EQ(t.current.transY, -2);
  EXPECT_EQ(t.current.transXd, 5);
  MoveTranslation(&t, 10, -10);
  EXPECT_EQ(t.current.transX, 15);
  EXPECT_EQ(t.current.transY, -12);
  SetPreOffset(&t, 1, 1);
  MoveTranslationThrough(&t, 2, 3);  // (3, 4) through the matrix: (6, 12)
  EXPECT_EQ(t.current.transX, 21);
  EXPECT_EQ(t.current.transY, 0);
  // The new matrix leaves the translation and the pre-offset alone. The offset (1, 1) plus the
  // move (1, 1) is (2, 2), and a quarter of that is 0.5 on each axis.
  SetTransform(&t, 0.25, 0.25, 0, 0, 1, 0, 1, 1);
  MoveTranslationThrough(&t, 1, 1);  // adds (0.5, 0.5): the words round away from zero
  // The real translation keeps the fraction while the 16-bit word holds the rounded 22, so small
  // moves can add up without loss.
  EXPECT_EQ(t.current.transXd, 21.5);
  EXPECT_EQ(t.current.transX, 22);
  EXPECT_EQ(t.current.transY, 1);
}

TEST(Transforms, RealResultsKeepTheirFractions) {
  CgiTransform t{};
  SetTransform(&t, 0.5, 0.25, 0, 0, 1, 0, 1, 1);
  SetPreOffset(&t, 1, 2);
  SetTranslation(&t, 10 | (20 << 16));
  CgiPoint16 in[2] = {{3, 2}, {-1, -2}};
  CgiRealPoint out[2];
  // Adds the pre-offset, scales, then translates: (3 + 1) × 0.5 + 10 = 12 and (2 + 2) × 0.25 + 20
  // = 21. The vector version below uses neither offset nor translation, so 3 gives 1.5.
  TranToReal(&t, 2, in, out);
  EXPECT_EQ(out[0].x, 12.0);
  EXPECT_EQ(out[0].y, 21.0);
  EXPECT_EQ(out[1].x, 10.0);
  TranVectorsToReal(&t, 2, in, out);
  EXPECT_EQ(out[0].x, 1.5);
  EXPECT_EQ(out[0].y, 0.5);
  CgiRealPoint reals[2] = {{3.9, -2.9}, {-0.5, 7.2}};
  // 3.9 is cut to 3 and gives 1.5, -2.9 is cut to -2 and gives -0.5.
  TranRealVectors(&t, 2, reals, reals);  // in place, inputs truncated first
  EXPECT_EQ(reals[0].x, 1.5);
  EXPECT_EQ(reals[0].y, -0.5);
  EXPECT_EQ(reals[1].x, 0.0);
  EXPECT_EQ(reals[1].y, 1.75);
}

// A saved copy holds the picked procedure along with the matrix and pre-offset, so a pop needs no
// new SetTransform. The 45 degree matrix is lost at the first pop because the third push stored
// nothing.
TEST(Transforms, TheStackIsTwoDeep) {
  CgiTransform t{};
  SetTransform(&t, 1, 1, 0, 0, 1, 0, 1, 1);
  PopTransform(&t);  // nothing saved: nothing happens
  EXPECT_EQ(t.depth, 0);
  EXPECT_EQ(t.vdcToDevice, TranInteger);
  PushTransform(&t);
  SetTransform(&t, 1, 1, 0, 0, 0, 1, 1, 1);
  SetPreOffset(&t, 4, 4);
  PushTransform(&t);
  SetTransform(&t, 1, 1, 0, 0, 1, 1, 1, 1);
  PushTransform(&t);  // a third push does nothing
  EXPECT_EQ(t.depth, 2);
  PopTransform(&t);  // back to the second saved copy
  EXPECT_EQ(t.vdcToDevice, TranQuarterTurn);
  EXPECT_EQ(t.current.preX, 4);
  EXPECT_EQ(t.current.m21, -1);
  PopTransform(&t);
  EXPECT_EQ(t.vdcToDevice, TranInteger);
  EXPECT_EQ(t.current.preX, 0);
  EXPECT_EQ(t.depth, 0);
}

// A zeroed record has no procedure picked, and its zero matrix reduces every point to the
// translation, here (3, 0).
TEST(Transforms, AnUnsetRecordMapsThroughTheGeneralProcedure) {
  CgiTransform t{};
  t.current.transX = 3;
  CgiPoint16 p{100, 100};
  VdcToDevice(&t, 1, &p);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 0);
  // Counts of zero or less return without touching the points, so even a null pointer is accepted
  // with a count of 0.
  VdcToDevice(&t, 0, nullptr);
  VdcToDevice(&t, -5, &p);
  EXPECT_EQ(p.x, 3);
}

TEST(Transforms, RealHelpers) {
  EXPECT_EQ(HypotLength(3, 4), 5);
  EXPECT_EQ(NearlyEqualReal(1.0, 1.00005, 0.0001), 1);
  EXPECT_EQ(NearlyEqualReal(1.0, 1.0002, 0.0001), 0);
  EXPECT_EQ(NearlyEqualReal(-1.0, -1.0, 0), 1);
  // The difference of 65535 does not fit in 16 bits, so it has to be formed in a wider type. The
  // tolerance itself still counts as equal.
  EXPECT_EQ(NearlyEqualInt(-32768, 32767, 65535), 1);
  EXPECT_EQ(NearlyEqualInt(-32768, 32767, 65534), 0);
  EXPECT_EQ(NearlyEqualInt(5, 3, 2), 1);
  struct {
    // Angles run from 0 up to 2π, unlike atan2 with its negative half: (-1, 1) gives 7π/4. The
    // zero vector gives 0.
    double y, x, angle;
  } angles[] = {{0, 5, 0},
                {0, 0, 0},
                {0, -5, 3.141592654},
                {5, 0, 1.570796327},
                {-5, 0, 4.712388981},
                {1, 1, 0.785398163},
                {1, -1, 2.356194490},
                {-1, -1, 3.926990817},
                {-1, 1, 5.497787144}};
  for (const auto& k : angles) EXPECT_NEAR(QuadrantAngle(k.y, k.x), k.angle, 1e-8) << k.y << "," << k.x;
}

}  // namespace
