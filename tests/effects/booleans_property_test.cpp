// Properties of the boolean operations on random shapes, checked against the
// brute-force even-odd model over flattened outlines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "base/atombuffer.h"
#include "effects/booleans.h"
#include "shapes.h"

using namespace shapes;

namespace {

// A star-shaped polygon around (cx, cy): simple, with random radii.
Contour RandomStar(std::mt19937& rng, int cx, int cy, int rmin, int rmax, int n) {
  std::uniform_int_distribution<int> r(rmin, rmax);
  std::vector<CoordPoint> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    int rad = r(rng);
    pts.push_back({RoundToShort(cx + rad * std::cos(a)), RoundToShort(cy + rad * std::sin(a))});
  }
  return Polygon(pts);
}

// A star-shaped curve shape: each side a cubic whose controls sit a third of
// the way along the chord, pushed outward a little.
Contour RandomBlob(std::mt19937& rng, int cx, int cy, int rmin, int rmax, int n) {
  Contour poly = RandomStar(rng, cx, cy, rmin, rmax, n);
  Contour c{poly.start, {}};
  CoordPoint at = poly.start;
  std::uniform_int_distribution<int> bulge(-1, 3);
  for (const Segment& s : poly.segments) {
    double dx = s.to.x - at.x, dy = s.to.y - at.y;
    double nx = dy * 0.06 * bulge(rng), ny = -dx * 0.06 * bulge(rng);
    c.segments.push_back(Segment{true, {RoundToShort(at.x + dx / 3 + nx), RoundToShort(at.y + dy / 3 + ny)},
                                 {RoundToShort(at.x + 2 * dx / 3 + nx), RoundToShort(at.y + 2 * dy / 3 + ny)}, s.to});
    at = s.to;
  }
  return c;
}

struct Result {
  uint16_t status;
  Outline outline;
};

Result RunBoolean(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int mode) {
  auto* w = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  w[0] = 0;
  Result r{BooleanPaths(a.data(), b.data(), int16_t(mode), AtomBuffer), {}};
  if (r.status == 0 && AtomWord(w, 0) > 0) r.outline = ReadObject(w + 1);
  GlobalUnlock(AtomBuffer);
  return r;
}

bool Expected(int mode, bool inA, bool inB) {
  switch (mode) {
    case BOOL_INTERSECTION: return inA && inB;
    case BOOL_UNION: return inA || inB;
    default: return inA && !inB;
  }
}

class BooleanProperties : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_EQ(AllocAtomBuffer(), 0u); }
  void TearDown() override { FreeAtomBuffer(); }
};

// Operand pairs: kind 0 two polygons, 1 two curve shapes, 2 a polygon and a
// curve shape, 3 a shape with a hole against a polygon.
Outline MakeOperand(std::mt19937& rng, int kind, int which) {
  std::uniform_int_distribution<int> centre(-300, 300);
  int cx = centre(rng) + (which ? 400 : 0), cy = centre(rng);
  bool curves = kind == 1 || (kind == 2 && which == 1);
  Outline o{curves ? RandomBlob(rng, cx, cy, 300, 900, 9) : RandomStar(rng, cx, cy, 300, 900, 13)};
  if (kind == 3 && which == 0) o.push_back(Reversed(Ellipse(cx, cy, 150, 120)));
  return o;
}

}  // namespace

TEST_P(BooleanProperties, RandomShapesAgreeWithTheEvenOddModel) {
  std::mt19937 rng(1000 + GetParam());
  int kind = GetParam() % 4;
  Outline oa = MakeOperand(rng, kind, 0), ob = MakeOperand(rng, kind, 1);
  auto a = MakeObject(oa), b = MakeObject(ob);
  auto a0 = a, b0 = b;
  Result r[3];
  for (int mode = 0; mode < 3; ++mode) {
    r[mode] = RunBoolean(a, b, mode);
    ASSERT_EQ(r[mode].status, 0u) << "mode " << mode;
  }
  // The operands are read only.
  EXPECT_EQ(a, a0);
  EXPECT_EQ(b, b0);

  auto fa = Flatten(oa), fb = Flatten(ob);
  std::vector<Ring> fr[3] = {Flatten(r[0].outline), Flatten(r[1].outline), Flatten(r[2].outline)};
  double areaA = std::fabs(SignedArea(fa)), areaB = std::fabs(SignedArea(fb));
  double ai = std::fabs(SignedArea(fr[0])), au = std::fabs(SignedArea(fr[1])), ad = std::fabs(SignedArea(fr[2]));
  // Every result contour runs with its filled side on one hand, so the
  // signed areas add up to the filled area.
  double tol = 0.002 * (areaA + areaB) + 50;
  EXPECT_NEAR(au + ai, areaA + areaB, tol);
  EXPECT_NEAR(ad + ai, areaA, tol);

  int checked = 0;
  for (int y = -1400; y <= 1400; y += 37)
    for (int x = -1400; x <= 1800; x += 41) {
      const double margin = 8;
      if (DistanceToOutline(fa, x, y) < margin || DistanceToOutline(fb, x, y) < margin) continue;
      bool inA = InsideEvenOdd(fa, x, y), inB = InsideEvenOdd(fb, x, y);
      bool inR[3];
      bool nearResult = false;
      for (int mode = 0; mode < 3; ++mode) {
        if (DistanceToOutline(fr[mode], x, y) < margin) nearResult = true;
        inR[mode] = InsideEvenOdd(fr[mode], x, y);
      }
      if (nearResult) continue;
      ++checked;
      for (int mode = 0; mode < 3; ++mode)
        ASSERT_EQ(inR[mode], Expected(mode, inA, inB)) << "mode " << mode << " at " << x << "," << y;
      // The difference and the intersection do not overlap.
      ASSERT_FALSE(inR[0] && inR[2]) << x << "," << y;
    }
  EXPECT_GT(checked, 1000);
}

// Seeds 0 to kPropertySeeds - 1 of the generator, and the seeds beyond them
// that once failed (nearly tangent curves, curves passing near vertices,
// splits rounded past a vertex, short pieces beside a near tangent). Seeds
// 0 to 9999 pass as well; 1000 take two minutes under the sanitizers.
constexpr int kPropertySeeds = 300;
const int kOnceFailedSeeds[] = {745, 786, 1969, 3173, 3815, 5941, 9042, 9065, 9133, 9151, 9481};
INSTANTIATE_TEST_SUITE_P(Seeds, BooleanProperties, ::testing::Range(0, kPropertySeeds));
INSTANTIATE_TEST_SUITE_P(OnceFailed, BooleanProperties, ::testing::ValuesIn(kOnceFailedSeeds));

// A wider sweep on demand (a Release build runs a few thousand seeds a
// minute).
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BooleanProperties);
INSTANTIATE_TEST_SUITE_P(Sweep, BooleanProperties, ::testing::ValuesIn(SweepSeeds()));
