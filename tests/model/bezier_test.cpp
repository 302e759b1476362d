#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "model/geometry.h"

namespace {

CoordPoint P(int x, int y) { return CoordPoint{static_cast<Coord>(x), static_cast<Coord>(y)}; }

struct Curve {
  CoordPoint p0, p1, p2, p3;
};

// The exact curve, for checking the integer routines against.
void Eval(const Curve& c, double t, double* x, double* y) {
  double u = 1.0 - t;
  double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
  *x = b0 * c.p0.x + b1 * c.p1.x + b2 * c.p2.x + b3 * c.p3.x;
  *y = b0 * c.p0.y + b1 * c.p1.y + b2 * c.p2.y + b3 * c.p3.y;
}

std::vector<CoordPoint> Flatten(const Curve& c, int level) {
  std::vector<CoordPoint> out(kMaxFlattenPoints + 1, P(-999, -999));
  FlattenBezier(c.p0, c.p1, c.p2, c.p3, static_cast<short>(level), out.data());
  return out;
}

Curve RandomCurve(std::mt19937& rng, int range) {
  std::uniform_int_distribution<int> d(-range, range);
  return Curve{P(d(rng), d(rng)), P(d(rng), d(rng)), P(d(rng), d(rng)), P(d(rng), d(rng))};
}

double SegmentDistance(double px, double py, CoordPoint a, CoordPoint b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// The symmetric arch used for worked values: every point at t = i/4 is whole.
const Curve kArch{P(0, 0), P(0, 64), P(64, 64), P(64, 0)};

// ----------------------------------------------------------- fixed point

TEST(HalfFixed, ConversionsAndHalves) {
  int32_t fx, fy;
  PointToHalfFixed(2, -3, &fx, &fy);
  EXPECT_EQ(fx, 65536);
  EXPECT_EQ(fy, -98304);
  struct Case {
    int32_t f;
    Coord want;
  };
  const Case cases[] = {
      {81920, 3},       // 2.5 rounds up
      {-81920, -2},     // -2.5 rounds up too
      {81919, 2},       {-81921, -3},       {16384, 1},  {-16384, 0}, {16383, 0},
      {-16385, -1},     {32767 * 32768, 32767},         {-32768 * 32768, -32768},
  };
  for (const Case& c : cases) {
    CoordPoint out;
    HalfFixedToPoint(&out, c.f, -c.f);
    EXPECT_EQ(out.x, c.want) << c.f;
  }
  for (int v = -32768; v <= 32767; ++v) {
    CoordPoint out;
    PointToHalfFixed(static_cast<short>(v), static_cast<short>(-1 - v), &fx, &fy);
    HalfFixedToPoint(&out, fx, fy);
    ASSERT_EQ(out.x, v);
    ASSERT_EQ(out.y, -1 - v);
  }
}

TEST(SubdivideBezier, AppendsOnePieceEndPerPiece) {
  FixedPoint f[4];
  const CoordPoint pts[4] = {kArch.p0, kArch.p1, kArch.p2, kArch.p3};
  for (int i = 0; i < 4; ++i) PointToHalfFixed(pts[i].x, pts[i].y, &f[i].x, &f[i].y);
  for (short level = 0; level <= 7; ++level) {
    FixedPoint out[130] = {};
    short depth = 0, count = 0;
    SubdivideBezier(f[0], f[1], f[2], f[3], level, &depth, &count, out);
    EXPECT_EQ(count, 1 << level);
    EXPECT_EQ(depth, 1);  // the outermost call's own step is left counted
    EXPECT_EQ(out[count].x, f[3].x);
    EXPECT_EQ(out[count].y, f[3].y);
    EXPECT_EQ(out[0].x, 0);  // index 0 is the caller's
  }
  // Extreme fixed-point inputs do not overflow the means.
  FixedPoint big{INT32_MAX, INT32_MIN}, out[3] = {};
  short depth = 0, count = 0;
  SubdivideBezier(big, big, big, big, 1, &depth, &count, out);
  EXPECT_EQ(out[1].x, INT32_MAX);
  EXPECT_EQ(out[1].y, INT32_MIN);
}

// ------------------------------------------------------------- flattening

TEST(FlattenBezier, WorkedPoints) {
  std::vector<CoordPoint> f = Flatten(kArch, 2);
  const CoordPoint want[5] = {P(0, 0), P(10, 36), P(32, 48), P(54, 36), P(64, 0)};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(f[i].x, want[i].x) << i;
    EXPECT_EQ(f[i].y, want[i].y) << i;
  }
  EXPECT_EQ(f[5].x, -999);  // nothing past 2^level + 1

  f = Flatten(kArch, 0);
  EXPECT_EQ(f[0].x, 0);
  EXPECT_EQ(f[1].x, 64);
  EXPECT_EQ(f[1].y, 0);
  EXPECT_EQ(f[2].x, -999);

  // Rounding of the means: 7/8 and -7/8 of a unit, halves upward.
  f = Flatten(Curve{P(0, 0), P(1, -1), P(1, -1), P(1, -1)}, 1);
  EXPECT_EQ(f[1].x, 1);
  EXPECT_EQ(f[1].y, -1);
  f = Flatten(Curve{P(0, 0), P(1, -1), P(0, 0), P(0, 0)}, 1);  // 3/8: 0 either way
  EXPECT_EQ(f[1].x, 0);
  EXPECT_EQ(f[1].y, 0);
  f = Flatten(Curve{P(0, 0), P(0, 0), P(4, -4), P(0, 0)}, 1);  // 1.5 and -1.5
  EXPECT_EQ(f[1].x, 2);
  EXPECT_EQ(f[1].y, -1);
  // Past level 5 the means leave the 15 fraction bits; they must round down
  // (arithmetic shift), not toward zero: x(33/64) is -0.50002 here.
  f = Flatten(Curve{P(0, 0), P(-1, -4), P(0, 0), P(-1, 2)}, 6);
  EXPECT_EQ(f[33].x, -1);
  EXPECT_EQ(f[33].y, -1);
}

TEST(FlattenBezier, CountsAndDegenerateCurves) {
  const Curve dot{P(-7, 300), P(-7, 300), P(-7, 300), P(-7, 300)};
  for (int level = 0; level <= 7; ++level) {
    std::vector<CoordPoint> f = Flatten(dot, level);
    int n = (1 << level) + 1;
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(f[i].x, -7);
      ASSERT_EQ(f[i].y, 300);
    }
    EXPECT_EQ(f[n].x, -999);
  }
  // Levels outside 0..7 are held to it: no write beyond 129 points.
  std::vector<CoordPoint> f = Flatten(kArch, 12);
  EXPECT_EQ(f[128].x, 64);
  EXPECT_EQ(f[129].x, -999);
  f = Flatten(kArch, -3);
  EXPECT_EQ(f[1].x, 64);
  EXPECT_EQ(f[2].x, -999);
  // The corners of the coordinate space.
  const Curve wide{P(-32768, -32768), P(32767, -32768), P(-32768, 32767), P(32767, 32767)};
  f = Flatten(wide, 7);
  EXPECT_EQ(f[0].x, -32768);
  EXPECT_EQ(f[128].x, 32767);
  EXPECT_EQ(f[128].y, 32767);
}

TEST(FlattenBezier, PointsAreTheExactCurveRounded) {
  std::mt19937 rng(1);
  for (int i = 0; i < 3000; ++i) {
    Curve c = RandomCurve(rng, i % 3 == 0 ? 32000 : 3000);
    int level = i % 8;
    std::vector<CoordPoint> f = Flatten(c, level);
    int n = 1 << level;
    EXPECT_EQ(f[0].x, c.p0.x);
    EXPECT_EQ(f[n].x, c.p3.x);
    EXPECT_EQ(f[n].y, c.p3.y);
    for (int k = 0; k <= n; ++k) {
      double x, y;
      Eval(c, double(k) / n, &x, &y);
      // Half a unit of rounding plus a few 2^-15 floors of the means.
      ASSERT_LE(std::fabs(f[k].x - x), 0.502) << i << " k=" << k;
      ASSERT_LE(std::fabs(f[k].y - y), 0.502) << i << " k=" << k;
    }
  }
}

TEST(FlattenBezier, LevelsNestExactly) {
  std::mt19937 rng(2);
  for (int i = 0; i < 500; ++i) {
    Curve c = RandomCurve(rng, 30000);
    std::vector<CoordPoint> fine = Flatten(c, 7);
    for (int level = 0; level < 7; ++level) {
      std::vector<CoordPoint> coarse = Flatten(c, level);
      int step = 1 << (7 - level);
      for (int k = 0; k <= (1 << level); ++k) {
        ASSERT_EQ(coarse[k].x, fine[k * step].x);
        ASSERT_EQ(coarse[k].y, fine[k * step].y);
      }
    }
  }
}

TEST(FlattenBezier, PolylineStaysNearTheCurve) {
  std::mt19937 rng(3);
  for (int i = 0; i < 600; ++i) {
    Curve c = RandomCurve(rng, i % 2 ? 20000 : 2000);
    int level = BezierLevel(c.p0, c.p1, c.p2, c.p3) + i % 5;
    std::vector<CoordPoint> f = Flatten(c, level);
    int n = 1 << level;
    // A chord of a piece h long strays at most |B''| h^2 / 8 from the curve,
    // and |B''| <= 6 x the larger second difference of the control points.
    double m = 0;
    for (auto [a, b, d] : {std::tuple{c.p0, c.p1, c.p2}, std::tuple{c.p1, c.p2, c.p3}})
      m = std::max(m, std::hypot(a.x - 2.0 * b.x + d.x, a.y - 2.0 * b.y + d.y));
    double tolerance = 6.0 * m / (8.0 * n * n) + 0.75;
    for (int s = 0; s <= 1024; ++s) {
      double x, y;
      Eval(c, s / 1024.0, &x, &y);
      int piece = std::min(n - 1, s * n / 1024);
      double d = SegmentDistance(x, y, f[piece], f[piece + 1]);
      ASSERT_LE(d, tolerance) << i << " level " << level << " s=" << s;
    }
  }
}

TEST(FlattenBezierScaled, ScalesEachPoint) {
  CoordPoint out[6];
  out[5] = P(-999, -999);
  EXPECT_EQ(FlattenBezierScaled(kArch.p0, kArch.p1, kArch.p2, kArch.p3, 2, out, 0.5), 5);
  const CoordPoint half[5] = {P(0, 0), P(5, 18), P(16, 24), P(27, 18), P(32, 0)};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out[i].x, half[i].x);
    EXPECT_EQ(out[i].y, half[i].y);
  }
  EXPECT_EQ(out[5].x, -999);
  // 3.6 -> 4, 5.4 -> 5, 6.4 -> 6; and the clamp of RoundToShort.
  FlattenBezierScaled(kArch.p0, kArch.p1, kArch.p2, kArch.p3, 2, out, 0.1);
  EXPECT_EQ(out[1].y, 4);
  EXPECT_EQ(out[3].x, 5);
  EXPECT_EQ(out[4].x, 6);
  FlattenBezierScaled(kArch.p0, kArch.p1, kArch.p2, kArch.p3, 2, out, -1000.0);
  EXPECT_EQ(out[4].x, -32767);
  EXPECT_EQ(out[0].x, 0);
  CoordPoint big[130];
  EXPECT_EQ(FlattenBezierScaled(kArch.p0, kArch.p1, kArch.p2, kArch.p3, 9, big, 1.0), 129);
  EXPECT_EQ(FlattenBezierScaled(kArch.p0, kArch.p1, kArch.p2, kArch.p3, -1, big, 1.0), 2);
}

void HalveAndFlip(Coord x, Coord y, POINT* out) {
  out->x = x / 2;
  out->y = -y;
}

TEST(FlattenBezierTo, DeliversEveryPointThroughTheMapper) {
  POINT out[5];
  FlattenBezierTo(kArch.p0, kArch.p1, kArch.p2, kArch.p3, 2, out);  // no mapper: unchanged
  EXPECT_EQ(out[1].x, 10);
  EXPECT_EQ(out[1].y, 36);
  SetActivePointMapper(HalveAndFlip);
  EXPECT_EQ(ActivePointMapper(), &HalveAndFlip);
  FlattenBezierTo(kArch.p0, kArch.p1, kArch.p2, kArch.p3, 2, out);
  const POINT want[5] = {{0, 0}, {5, -36}, {16, -48}, {27, -36}, {32, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out[i].x, want[i].x);
    EXPECT_EQ(out[i].y, want[i].y);
  }
  SetActivePointMapper(nullptr);
  FlattenBezierTo(kArch.p0, kArch.p1, kArch.p2, kArch.p3, 2, out);
  EXPECT_EQ(out[2].y, 48);
}

// ------------------------------------------------------- level and bounds

TEST(BezierLevel, ThresholdsOfTheCurveBox) {
  struct Case {
    Curve c;
    short level;
  };
  const Case cases[] = {
      {{P(5, 5), P(5, 5), P(5, 5), P(5, 5)}, 0},
      {{P(0, 0), P(100, 0), P(300, 0), P(400, 0)}, 0},
      {{P(0, 0), P(100, 0), P(300, 0), P(401, 0)}, 1},
      {{P(0, 0), P(400, 0), P(800, 0), P(1200, 0)}, 1},
      {{P(0, 0), P(400, 0), P(800, 0), P(1600, 0)}, 1},
      {{P(0, 0), P(400, 0), P(800, 0), P(1601, 0)}, 2},
      {{P(0, 0), P(0, 2000), P(0, 3000), P(0, 6400)}, 2},
      {{P(0, 0), P(0, 2000), P(0, 3000), P(0, 6401)}, 3},
      {{P(-30000, 0), P(0, 0), P(0, 0), P(30000, 10)}, 3},
      // The box is the curve's: the controls reach 2000, the curve 1500.
      {{P(0, 0), P(0, 2000), P(0, 2000), P(0, 0)}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BezierLevel(c.c.p0, c.c.p1, c.c.p2, c.c.p3), c.level) << c.c.p3.x << "," << c.c.p3.y;
}

TEST(BezierBounds, BoxOfTheCurveFromTheSelectionLimits) {
  Coord box[4];
  BezierBounds(P(0, 0), P(0, 2000), P(0, 2000), P(0, 0), box);
  EXPECT_EQ(box[kBoxXMin], 0);
  EXPECT_EQ(box[kBoxXMax], 0);
  EXPECT_EQ(box[kBoxYMin], 0);
  EXPECT_EQ(box[kBoxYMax], 1500);
  BezierBounds(kArch.p0, kArch.p1, kArch.p2, kArch.p3, box);
  EXPECT_EQ(box[kBoxXMin], 0);
  EXPECT_EQ(box[kBoxXMax], 64);
  EXPECT_EQ(box[kBoxYMax], 48);
  BezierBounds(P(-100, -90), P(-100, -90), P(-100, -90), P(-100, -90), box);
  EXPECT_EQ(box[kBoxXMin], -100);
  EXPECT_EQ(box[kBoxXMax], -100);
  EXPECT_EQ(box[kBoxYMin], -90);
  EXPECT_EQ(box[kBoxYMax], -90);
  // Beyond the limits the starting values stay: the box never reaches past
  // 32670 on its inner sides.
  BezierBounds(P(32700, -32700), P(32700, -32700), P(32700, -32700), P(32700, -32700), box);
  EXPECT_EQ(box[kBoxXMin], 32670);
  EXPECT_EQ(box[kBoxXMax], 32700);
  EXPECT_EQ(box[kBoxYMin], -32700);
  EXPECT_EQ(box[kBoxYMax], -32670);
}

TEST(BezierBounds, ContainsEveryFlattenedPoint) {
  std::mt19937 rng(4);
  for (int i = 0; i < 2000; ++i) {
    Curve c = RandomCurve(rng, i % 2 ? 32000 : 500);
    Coord box[4];
    BezierBounds(c.p0, c.p1, c.p2, c.p3, box);
    // Levels up to 5 sample a subset of the box's own 33 points: exact.
    for (int level = 0; level <= 5; ++level) {
      std::vector<CoordPoint> f = Flatten(c, level);
      for (int k = 0; k <= (1 << level); ++k) {
        ASSERT_GE(f[k].x, box[kBoxXMin]);
        ASSERT_LE(f[k].x, box[kBoxXMax]);
        ASSERT_GE(f[k].y, box[kBoxYMin]);
        ASSERT_LE(f[k].y, box[kBoxYMax]);
      }
    }
    // Finer levels lie within the chord error of the 32 pieces.
    double m = 0;
    for (auto [a, b, d] : {std::tuple{c.p0, c.p1, c.p2}, std::tuple{c.p1, c.p2, c.p3}})
      m = std::max(m, std::hypot(a.x - 2.0 * b.x + d.x, a.y - 2.0 * b.y + d.y));
    double slack = 6.0 * m / (8.0 * 32 * 32) + 1.0;
    std::vector<CoordPoint> f = Flatten(c, 7);
    for (int k = 0; k <= 128; ++k) {
      ASSERT_GE(f[k].x, box[kBoxXMin] - slack);
      ASSERT_LE(f[k].x, box[kBoxXMax] + slack);
      ASSERT_GE(f[k].y, box[kBoxYMin] - slack);
      ASSERT_LE(f[k].y, box[kBoxYMax] + slack);
    }
  }
}

// ---------------------------------------------------------------- splitting

TEST(SplitBezier, WorkedSplitsTruncateTowardZero) {
  CoordPoint q[7];
  SplitBezier(0.5, kArch.p0, kArch.p1, kArch.p2, kArch.p3, q);
  const CoordPoint want[7] = {P(0, 0),   P(0, 32),  P(16, 48), P(32, 48),
                              P(48, 48), P(64, 32), P(64, 0)};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(q[i].x, want[i].x) << i;
    EXPECT_EQ(q[i].y, want[i].y) << i;
  }
  // At t = 0.25 along a line: 0.25, 0.5, 0.75 and 1.5 all truncate.
  SplitBezier(0.25, P(0, 0), P(1, 0), P(2, 0), P(3, 0), q);
  const int plus[7] = {0, 0, 0, 0, 1, 2, 3};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(q[i].x, plus[i]) << i;
  SplitBezier(0.25, P(0, 0), P(-1, 0), P(-2, 0), P(-3, 0), q);
  const int minus[7] = {0, 0, 0, 0, -1, -2, -3};  // toward zero, not down
  for (int i = 0; i < 7; ++i) EXPECT_EQ(q[i].x, minus[i]) << i;
}

TEST(SplitBezier, EndsAndOutOfRangeParameters) {
  const Curve c{P(-500, 20), P(300, 900), P(1000, -400), P(2000, 50)};
  struct Case {
    double t, as;
  };
  const Case cases[] = {{0.0, 0.0}, {1.0, 1.0}, {-3.0, 0.0}, {7.0, 1.0},
                        {std::numeric_limits<double>::quiet_NaN(), 0.0}};
  for (const Case& k : cases) {
    CoordPoint q[7], r[7];
    SplitBezier(k.t, c.p0, c.p1, c.p2, c.p3, q);
    SplitBezier(k.as, c.p0, c.p1, c.p2, c.p3, r);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(q[i].x, r[i].x) << k.t << " " << i;
      EXPECT_EQ(q[i].y, r[i].y) << k.t << " " << i;
    }
  }
  CoordPoint q[7];
  SplitBezier(0.0, c.p0, c.p1, c.p2, c.p3, q);
  EXPECT_EQ(q[3].x, c.p0.x);
  EXPECT_EQ(q[4].x, c.p1.x);
  EXPECT_EQ(q[5].x, c.p2.x);
  SplitBezier(1.0, c.p0, c.p1, c.p2, c.p3, q);
  EXPECT_EQ(q[1].x, c.p1.x);
  EXPECT_EQ(q[2].x, c.p2.x);
  EXPECT_EQ(q[3].x, c.p3.x);
}

TEST(SplitBezier, HalvesReproduceTheCurve) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> tt(0.0, 1.0);
  for (int i = 0; i < 3000; ++i) {
    Curve c = RandomCurve(rng, 32000);
    double t = tt(rng);
    CoordPoint q[7];
    SplitBezier(t, c.p0, c.p1, c.p2, c.p3, q);
    const Curve first{q[0], q[1], q[2], q[3]}, second{q[3], q[4], q[5], q[6]};
    for (int s = 0; s <= 16; ++s) {
      double u = s / 16.0, x, y, hx, hy;
      // Each split point is off by less than a unit per coordinate, and the
      // curve is a convex blend of its points.
      Eval(c, t * u, &x, &y);
      Eval(first, u, &hx, &hy);
      ASSERT_LT(std::fabs(hx - x), 1.0);
      ASSERT_LT(std::fabs(hy - y), 1.0);
      Eval(c, t + (1 - t) * u, &x, &y);
      Eval(second, u, &hx, &hy);
      ASSERT_LT(std::fabs(hx - x), 1.0);
      ASSERT_LT(std::fabs(hy - y), 1.0);
    }
  }
}

// ------------------------------------------------------------ nearest point

TEST(PointDistance, Euclidean) {
  EXPECT_EQ(PointDistance(P(0, 0), P(3, 4)), 5.0);
  EXPECT_EQ(PointDistance(P(3, 4), P(0, 0)), 5.0);
  EXPECT_DOUBLE_EQ(PointDistance(P(-32768, -32768), P(32767, 32767)), 65535.0 * std::sqrt(2.0));
}

TEST(BezierNearestParameter, EndsMiddleAndStalls) {
  EXPECT_EQ(BezierNearestParameter(P(0, 0), kArch.p0, kArch.p1, kArch.p2, kArch.p3), 0.0);
  EXPECT_EQ(BezierNearestParameter(P(-50, -50), kArch.p0, kArch.p1, kArch.p2, kArch.p3), 0.0);
  EXPECT_EQ(BezierNearestParameter(P(64, 0), kArch.p0, kArch.p1, kArch.p2, kArch.p3), 1.0);
  EXPECT_EQ(BezierNearestParameter(P(90, -20), kArch.p0, kArch.p1, kArch.p2, kArch.p3), 1.0);
  // On the middle sample with equal neighbours: no share of a step.
  EXPECT_EQ(BezierNearestParameter(P(32, 48), kArch.p0, kArch.p1, kArch.p2, kArch.p3), 0.5);
  // Every sample on one point: the start wins.
  EXPECT_EQ(BezierNearestParameter(P(5, 5), P(5, 5), P(5, 5), P(5, 5), P(5, 5)), 0.0);
  // The curve stalls at its end: samples 54 to 64 all round to (100, 0), so
  // the nearest sample and its next neighbour both lie on the point (0/0).
  double t = BezierNearestParameter(P(100, 0), P(0, 0), P(100, 0), P(100, 0), P(100, 0));
  EXPECT_FALSE(std::isnan(t));
  EXPECT_EQ(t, 54.0 / 64);
}

TEST(BezierNearestParameter, AgreesWithBruteForce) {
  std::mt19937 rng(6);
  std::uniform_int_distribution<int> d(-3000, 3000);
  for (int i = 0; i < 1000; ++i) {
    Curve c = RandomCurve(rng, 3000);
    CoordPoint p = P(d(rng), d(rng));
    double t = BezierNearestParameter(p, c.p0, c.p1, c.p2, c.p3);
    ASSERT_GE(t, 0.0);
    ASSERT_LE(t, 1.0);
    double best = 1e300;
    for (int s = 0; s <= 4096; ++s) {
      double x, y;
      Eval(c, s / 4096.0, &x, &y);
      best = std::min(best, std::hypot(x - p.x, y - p.y));
    }
    double x, y;
    Eval(c, t, &x, &y);
    // The found point is about as near as the nearest: within the distance
    // the curve travels in one sample step.
    double step = 0;
    for (int s = 0; s < 64; ++s) {
      double ax, ay, bx, by;
      Eval(c, s / 64.0, &ax, &ay);
      Eval(c, (s + 1) / 64.0, &bx, &by);
      step = std::max(step, std::hypot(bx - ax, by - ay));
    }
    ASSERT_LE(std::hypot(x - p.x, y - p.y), best + step + 1.0) << i;
  }
}

TEST(PointNearSegment, CasesAroundTheSegment) {
  struct Case {
    short x1, y1, x2, y2, px, py, tol, want;
  };
  const Case cases[] = {
      {0, 0, 100, 0, 50, 0, 0, 1},      // on it
      {0, 0, 100, 0, 50, 5, 5, 1},      // exactly the tolerance
      {0, 0, 100, 0, 50, 6, 5, 0},
      {0, 0, 100, 0, 50, -5, 5, 1},
      {0, 0, 100, 0, 103, 0, 5, 1},     // on the extension, within the tolerance of the end
      {0, 0, 100, 0, 106, 0, 5, 0},     // farther along the extension
      {0, 0, 100, 0, -5, 0, 5, 1},
      {0, 0, 100, 100, 104, 104, 5, 1}, // beyond the end only the grown box limits
      {0, 0, 100, 100, 50, 52, 2, 1},   // 2 / sqrt 2 from the line
      {0, 0, 100, 100, 50, 53, 2, 0},   // 3 / sqrt 2
      {0, 0, 0, 0, 3, 3, 4, 0},         // a dot: the true distance 4.24
      {0, 0, 0, 0, 3, 2, 4, 1},
      {0, 0, 0, 0, 0, 0, 0, 1},
      {-32768, 0, 32767, 0, 0, 1, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointNearSegment(c.x1, c.y1, c.x2, c.y2, c.px, c.py, c.tol), c.want)
        << c.x2 << "," << c.y2 << " p " << c.px << "," << c.py << " tol " << c.tol;
}

TEST(BezierNearPoint, StorageOrderAndTolerance) {
  // kArch in the order of a curve-to atom: start, end, control 1, control 2.
  const CoordPoint s = kArch.p0, e = kArch.p3, c1 = kArch.p1, c2 = kArch.p2;
  EXPECT_EQ(BezierNearPoint(s, e, c1, c2, 32, 48, 1), 1);
  EXPECT_EQ(BezierNearPoint(s, e, c1, c2, 32, 54, 2), 0);
  EXPECT_EQ(BezierNearPoint(s, e, c1, c2, 32, 54, 7), 1);
  EXPECT_EQ(BezierNearPoint(s, e, c1, c2, 32, 20, 5), 0);  // inside the arch, far from it
  EXPECT_EQ(BezierNearPoint(s, e, c1, c2, 200, 0, 50), 0); // outside the grown hull box
  EXPECT_EQ(BezierNearPoint(s, e, c1, c2, 0, 0, 0), 1);
  EXPECT_EQ(BezierNearPoint(s, e, c1, c2, 64, 0, 0), 1);
  // The same points in the natural order make another curve, not near (32, 48).
  EXPECT_EQ(BezierNearPoint(kArch.p0, kArch.p1, kArch.p2, kArch.p3, 32, 48, 1), 0);
  // A dot.
  EXPECT_EQ(BezierNearPoint(P(9, 9), P(9, 9), P(9, 9), P(9, 9), 10, 10, 2), 1);
  EXPECT_EQ(BezierNearPoint(P(9, 9), P(9, 9), P(9, 9), P(9, 9), 12, 12, 2), 0);
}

TEST(BezierNearPoint, AgreesWithTheExactDistance) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> d(-2200, 2200);
  for (int i = 0; i < 2000; ++i) {
    Curve c = RandomCurve(rng, 2000);
    short x = static_cast<short>(d(rng)), y = static_cast<short>(d(rng));
    short tol = static_cast<short>(5 + i % 60);
    double best = 1e300;
    for (int s = 0; s <= 2048; ++s) {
      double cx, cy;
      Eval(c, s / 2048.0, &cx, &cy);
      best = std::min(best, std::hypot(cx - x, cy - y));
    }
    short got = BezierNearPoint(c.p0, c.p3, c.p1, c.p2, x, y, tol);
    // Clear cases only: the polyline may cut corners by its chord error, and
    // past a piece's end its grown box lets points up to tol x sqrt 2 count.
    double m = 0;
    for (auto [a, b, e] : {std::tuple{c.p0, c.p1, c.p2}, std::tuple{c.p1, c.p2, c.p3}})
      m = std::max(m, std::hypot(a.x - 2.0 * b.x + e.x, a.y - 2.0 * b.y + e.y));
    double slack = 6.0 * m / (8.0 * 32 * 32) + 1.0;
    if (best <= tol - slack) {
      ASSERT_EQ(got, 1) << i;
    }
    if (best > 1.5 * tol + slack) {
      ASSERT_EQ(got, 0) << i;
    }
  }
}

// ------------------------------------------------------------------ circles

TEST(CircleBezierPoints, ThirteenPointsFromTheTop) {
  CoordPoint out[13];
  CircleBezierPoints(0, 0, 1000, 0, out);
  const CoordPoint want[13] = {P(0, 1000),     P(-552, 1000), P(-1000, 552), P(-1000, 0),
                               P(-1000, -552), P(-552, -1000), P(0, -1000),  P(552, -1000),
                               P(1000, -552),  P(1000, 0),    P(1000, 552),  P(552, 1000),
                               P(0, 1000)};
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(out[i].x, want[i].x) << i;
    EXPECT_EQ(out[i].y, want[i].y) << i;
  }
  CircleBezierPoints(100, 100, 101, 101, out);  // r = 1.41 -> 1, k = 0.55 -> 1
  EXPECT_EQ(out[0].y, 101);
  EXPECT_EQ(out[1].x, 99);
  CircleBezierPoints(-40, 7, -40, 7, out);  // the point on the centre: all points on it
  for (const CoordPoint& p : out) {
    EXPECT_EQ(p.x, -40);
    EXPECT_EQ(p.y, 7);
  }
}

TEST(CircleBezierPoints, FlattenedQuartersLieOnTheCircle) {
  for (int r : {50, 400, 1000, 9000}) {
    CoordPoint c[13];
    CircleBezierPoints(-3000, 2000, static_cast<short>(-3000 + r), 2000, c);
    for (int q = 0; q < 4; ++q) {
      std::vector<CoordPoint> f = Flatten(Curve{c[3 * q], c[3 * q + 1], c[3 * q + 2], c[3 * q + 3]}, 7);
      for (int k = 0; k <= 128; ++k)
        ASSERT_NEAR(std::hypot(f[k].x + 3000.0, f[k].y - 2000.0), r, 1.5 + r * 3e-4) << r;
    }
  }
}

}  // namespace
