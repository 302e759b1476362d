// The boolean operations, SimplifyPath and ClipPolygonToPath on operands of
// every structure: separate, nested and self-crossing contours, sub-paths
// overlapping within one operand, shared edges and repeated vertices,
// collinear edges on a coarse grid, identical, reversed and shifted copies,
// nearly tangent curves, tiny and near-limit coordinates. Each result is
// checked against the even-odd fill of the operands at sample points away
// from every outline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "base/atombuffer.h"
#include "effects/booleans.h"
#include "shapes.h"

using namespace shapes;

namespace {

enum Kind {
  kSeparate,
  kNested,
  kSelfCrossing,
  kOverlappingSubpaths,
  kSharedEdges,
  kCoarseGrid,
  kCopies,
  kNearTangent,
  kTiny,
  kNearLimit,
  kKinds
};

struct Frame {
  int cx, cy, size;  // where the operands lie
};

Frame FrameOf(int kind) {
  switch (kind) {
    case kTiny: return Frame{0, 0, 12};
    case kNearLimit: return Frame{0, 0, 32000};
    default: return Frame{0, 0, 1000};
  }
}

CoordPoint At(double x, double y) { return CoordPoint{RoundToShort(x), RoundToShort(y)}; }

Contour Star(std::mt19937& rng, double cx, double cy, double rmin, double rmax, int n) {
  std::uniform_real_distribution<double> r(rmin, rmax);
  std::vector<CoordPoint> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n, rad = r(rng);
    pts.push_back(At(cx + rad * std::cos(a), cy + rad * std::sin(a)));
  }
  return Polygon(pts);
}

Contour RandomPolygon(std::mt19937& rng, const Frame& f, int n, int grid = 1) {
  std::uniform_int_distribution<int> u(-f.size / grid, f.size / grid);
  std::vector<CoordPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back(At(f.cx + u(rng) * grid, f.cy + u(rng) * grid));
  return Polygon(pts);
}

Contour Shifted(const Contour& c, int dx, int dy) {
  auto s = [dx, dy](CoordPoint p) { return CoordPoint{Coord(p.x + dx), Coord(p.y + dy)}; };
  Contour r{s(c.start), {}, c.startType};
  for (const Segment& g : c.segments) r.segments.push_back(Segment{g.curve, s(g.c1), s(g.c2), s(g.to)});
  return r;
}

// One operand of the kind; `which` 0 or 1, `partner` the first operand
// (for the kinds that copy or share with it).
Outline MakeOperand(std::mt19937& rng, int kind, int which, const Outline& partner) {
  Frame f = FrameOf(kind);
  double s = f.size;
  std::uniform_real_distribution<double> off(-0.3 * s, 0.3 * s);
  double shift = which ? 0.35 * s : 0.0;
  Outline o;
  switch (kind) {
    case kSeparate:
      for (int i = 0; i < 3; ++i) o.push_back(Star(rng, -0.6 * s + 0.6 * s * i + shift * 0.3, off(rng), 0.1 * s, 0.25 * s, 9));
      break;
    case kNested:
      o.push_back(Star(rng, shift, 0, 0.6 * s, 0.8 * s, 11));
      o.push_back(Reversed(Star(rng, shift, 0, 0.3 * s, 0.45 * s, 7)));
      o.push_back(Star(rng, shift, 0, 0.05 * s, 0.2 * s, 5));
      break;
    case kSelfCrossing:
    case kTiny:
    case kNearLimit:
      o.push_back(RandomPolygon(rng, f, 7 + int(rng() % 6)));
      break;
    case kOverlappingSubpaths:
      for (int i = 0; i < 4; ++i) o.push_back(Star(rng, off(rng) + shift, off(rng), 0.2 * s, 0.5 * s, 12));
      break;
    case kSharedEdges: {
      // Squares on a grid, some shared with the other operand, with a point
      // repeated.
      std::uniform_int_distribution<int> cell(-3, 2);
      for (int i = 0; i < 4; ++i) {
        int x = cell(rng) * 250, y = cell(rng) * 250;
        Contour r = Rect(x, y, x + 250 + 250 * int(rng() % 2), y + 250);
        r.segments.insert(r.segments.begin() + 1, r.segments[0]);  // a repeated vertex
        o.push_back(r);
      }
      if (which && !partner.empty()) o.push_back(partner[0]);
      break;
    }
    case kCoarseGrid:
      o.push_back(RandomPolygon(rng, f, 8, 250));
      o.push_back(RandomPolygon(rng, f, 5, 250));
      break;
    case kCopies: {
      if (which == 0) {
        o.push_back(RandomPolygon(rng, f, 9));
        break;
      }
      switch (rng() % 3) {
        case 0: o = partner; break;
        case 1: o.push_back(Reversed(partner[0])); break;
        default: o.push_back(Shifted(partner[0], int(rng() % 7) - 3, int(rng() % 7) - 3)); break;
      }
      break;
    }
    case kNearTangent: {
      // Ellipses moved a little sideways cross almost tangentially.
      int rx = 600 + int(rng() % 300), ry = 150 + int(rng() % 200);
      int dx = which ? int(rng() % 120) + 1 : 0;
      o.push_back(Ellipse(dx, 0, rx, ry));
      if (rng() % 2) o.push_back(Ellipse(-dx, 20, rx / 2, ry / 2));
      break;
    }
  }
  return o;
}

bool Expected(int mode, bool inA, bool inB) {
  switch (mode) {
    case BOOL_INTERSECTION: return inA && inB;
    case BOOL_UNION: return inA || inB;
    default: return inA && !inB;
  }
}

class StructureProperties : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_EQ(AllocAtomBuffer(), 0u); }
  void TearDown() override { FreeAtomBuffer(); }

  // Runs an operation into the emptied atom buffer and reads the result.
  template <typename Run>
  Outline Into(Run run, uint16_t* status) {
    auto* w = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    w[0] = 0;
    GlobalUnlock(AtomBuffer);
    *status = run();
    w = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
    Outline r = *status == 0 && AtomWord(w, 0) > 0 ? ReadObject(w + 1) : Outline{};
    GlobalUnlock(AtomBuffer);
    return r;
  }
};

// Sample points of a grid over the operands' frame, kept away from every
// outline.
template <typename Check>
int ForSamples(const Frame& f, const std::vector<const std::vector<Ring>*>& outlines, Check check) {
  const int steps = 48;
  double span = 1.4 * f.size, step = 2 * span / steps;
  // Results lie on whole units: crossings are rounded, so within a unit of
  // an outline the fill may differ.
  double margin = std::max(1.0, 0.004 * f.size);
  int checked = 0;
  for (int j = 0; j <= steps; ++j)
    for (int i = 0; i <= steps; ++i) {
      double x = f.cx - span + i * step + 0.37 * step, y = f.cy - span + j * step + 0.29 * step;
      if (std::fabs(x) > 32700 || std::fabs(y) > 32700) continue;
      bool near = false;
      for (const auto* o : outlines) near = near || DistanceToOutline(*o, x, y) < margin;
      if (near) continue;
      ++checked;
      check(x, y);
    }
  return checked;
}

TEST_P(StructureProperties, ResultsAreTheSetOperationsOfTheEvenOddFills) {
  int kind = GetParam() % kKinds;
  std::mt19937 rng(7000 + GetParam());
  Outline oa = MakeOperand(rng, kind, 0, {});
  Outline ob = MakeOperand(rng, kind, 1, oa);
  auto a = MakeObject(oa), b = MakeObject(ob);
  auto fa = Flatten(oa), fb = Flatten(ob);
  Frame f = FrameOf(kind);
  SCOPED_TRACE("kind " + std::to_string(kind));

  std::vector<Ring> fr[3];
  for (int mode = 0; mode < 3; ++mode) {
    uint16_t st;
    Outline r = Into([&] { return BooleanPaths(a.data(), b.data(), int16_t(mode), AtomBuffer); }, &st);
    ASSERT_EQ(st, 0u) << "mode " << mode;
    fr[mode] = Flatten(r);
  }
  uint16_t st;
  auto fs = Flatten(Into([&] { return SimplifyPath(a.data(), AtomBuffer); }, &st));
  ASSERT_EQ(st, 0u);

  // The clip of a polygon (the second operand's first contour, flattened
  // to its points) by the first operand's subpath.
  std::vector<CoordPoint> poly(kClipMaxPoints);
  int16_t count = 0;
  for (const P2& p : fb[0]) poly[size_t(count++)] = At(p.x, p.y);
  --count;  // the ring repeats its first point
  Outline polyOutline{Polygon(std::vector<CoordPoint>(poly.begin(), poly.begin() + count))};
  auto fp = Flatten(polyOutline);
  const uint16_t* subpath = a.data() + kInstHeaderWords;
  bool clipped = ClipPolygonToPath(subpath, 1.0, poly.data(), &count) == 0;
  std::vector<Ring> fc;
  if (clipped) fc = Flatten(Outline{count > 0 ? Polygon(std::vector<CoordPoint>(poly.begin(), poly.begin() + count))
                                               : Contour{}});
  if (clipped && count == 0) fc.clear();

  int wrong[5] = {0, 0, 0, 0, 0};
  int checked = ForSamples(f, {&fa, &fb, &fr[0], &fr[1], &fr[2], &fs, &fp, &fc}, [&](double x, double y) {
    bool inA = InsideEvenOdd(fa, x, y), inB = InsideEvenOdd(fb, x, y);
    for (int mode = 0; mode < 3; ++mode) wrong[mode] += InsideEvenOdd(fr[mode], x, y) != Expected(mode, inA, inB);
    wrong[3] += InsideEvenOdd(fs, x, y) != inA;
    if (clipped) wrong[4] += InsideEvenOdd(fc, x, y) != (inA && InsideEvenOdd(fp, x, y));
  });
  EXPECT_GT(checked, 100);
  EXPECT_EQ(wrong[0], 0) << "intersection";
  EXPECT_EQ(wrong[1], 0) << "union";
  EXPECT_EQ(wrong[2], 0) << "difference";
  EXPECT_EQ(wrong[3], 0) << "simplify";
  EXPECT_TRUE(clipped);
  EXPECT_EQ(wrong[4], 0) << "polygon clip";
}

constexpr int kStructureSeeds = 30 * kKinds;
INSTANTIATE_TEST_SUITE_P(Seeds, StructureProperties, ::testing::Range(0, kStructureSeeds));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StructureProperties);
INSTANTIATE_TEST_SUITE_P(Sweep, StructureProperties, ::testing::ValuesIn(SweepSeeds()));

}  // namespace
