// Flattening throughput: 100,000 curves of drawing size, each at the level
// that BezierLevel picks for it plus the default drawing increment of 1.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "model/geometry.h"

namespace {

// Times curve flattening and level selection separately over the same pseudo-random curves.
// MakeCurves runs before each timed loop and stores a level with every curve, so BM_FlattenCurves
// pays nothing for choosing levels. BM_FlattenAtLevel ignores the stored level, and BM_BezierLevel
// recomputes it without flattening.
struct Curve {
  CoordPoint p[4];
  short level;
};

std::vector<Curve> MakeCurves(int n) {
  // The fixed seed gives every benchmark and every run the same curves, so their times can be
  // compared.
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> origin(-20000, 20000);
  std::uniform_int_distribution<int> size(-3000, 3000);
  std::vector<Curve> curves(n);
  for (Curve& c : curves) {
    int x = origin(rng), y = origin(rng);
    // Control points scatter up to 3000 units around the origin, which keeps coordinates within
    // -23000 to 23000.
    for (CoordPoint& p : c.p) p = CoordPoint{Coord(x + size(rng)), Coord(y + size(rng))};
    c.level = static_cast<short>(BezierLevel(c.p[0], c.p[1], c.p[2], c.p[3]) + 1);
  }
  return curves;
}

void BM_FlattenCurves(benchmark::State& state) {
  const std::vector<Curve> curves = MakeCurves(100000);
  CoordPoint out[kMaxFlattenPoints];
  int64_t points = 0;
  for (auto _ : state) {
    for (const Curve& c : curves) {
      FlattenBezier(c.p[0], c.p[1], c.p[2], c.p[3], c.level, out);
      benchmark::DoNotOptimize(out);
      // A level of n halves the curve into 2^n segments, which have one more point than segments:
      // level 3 counts 8 + 1 = 9.
      points += (1 << c.level) + 1;
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(curves.size()));
  state.counters["points"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlattenCurves)->Unit(benchmark::kMillisecond);

// The same curves, each at one fixed level, to show the cost per level.
void BM_FlattenAtLevel(benchmark::State& state) {
  const std::vector<Curve> curves = MakeCurves(100000);
  const short level = static_cast<short>(state.range(0));
  CoordPoint out[kMaxFlattenPoints];
  for (auto _ : state) {
    for (const Curve& c : curves) {
      FlattenBezier(c.p[0], c.p[1], c.p[2], c.p[3], level, out);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(curves.size()));
}
// Each level doubles the segments, from 1 at level 0 to 128 at level 7.
BENCHMARK(BM_FlattenAtLevel)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_BezierLevel(benchmark::State& state) {
  const std::vector<Curve> curves = MakeCurves(100000);
  for (auto _ : state) {
    int sum = 0;
    for (const Curve& c : curves) sum += BezierLevel(c.p[0], c.p[1], c.p[2], c.p[3]);
    // Using the sum keeps the compiler from dropping the loop as dead code.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(curves.size()));
}
BENCHMARK(BM_BezierLevel)->Unit(benchmark::kMillisecond);

}  // namespace
