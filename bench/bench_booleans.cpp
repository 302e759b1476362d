// Path booleans on two overlapping shapes of n edges each, straight and
// curved: building both graphs (self-intersection and orientation included)
// and combining them. The edge pairs to test and the edges a probe meets are
// found through buckets by box, so for shapes like these (short edges) the
// time grows about linearly with the edge count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "effects/booleans.h"
#include "effects/pathgraph.h"
#include "model/atoms.h"

namespace {

// A closed wavy ring of n edges about (cx, 0) with a little noise in its
// radius; curves bulge outward a little. The object may be longer than the store keeps: only the engine
// reads it here.
std::vector<uint16_t> Shape(int n, int cx, bool curves, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-20, 20);
  std::vector<CoordPoint> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    int r = int(13500 + 1500 * std::sin(7 * a + seed)) + noise(rng);
    pts.push_back({RoundToShort(cx + r * std::cos(a)), RoundToShort(r * std::sin(a))});
  }
  std::vector<uint16_t> w(16 + size_t(n) * kCurveWords);
  uint16_t pos = MakePathInstHeader(w.data(), nullptr, 0);
  uint16_t sub = pos;
  pos += MakeSubpathAtom(w.data() + pos, nullptr, 0, 0, 0, 0, 0);
  pos += MakeMoveToAtom(w.data() + pos, PackPoint(pts[0].x, pts[0].y), 0x80);
  for (int i = 1; i <= n; ++i) {
    CoordPoint a = pts[i - 1], b = pts[i % n];
    if (curves) {
      double dx = b.x - a.x, dy = b.y - a.y;
      CoordPoint c1{RoundToShort(a.x + dx / 3 + dy * 0.05), RoundToShort(a.y + dy / 3 - dx * 0.05)};
      CoordPoint c2{RoundToShort(a.x + 2 * dx / 3 + dy * 0.05), RoundToShort(a.y + 2 * dy / 3 - dx * 0.05)};
      pos += MakeCurveToAtom(w.data() + pos, PackPoint(b.x, b.y), PackPoint(c1.x, c1.y), PackPoint(c2.x, c2.y), 0,
                             0x80);
    } else {
      pos += MakeLineToAtom(w.data() + pos, PackPoint(b.x, b.y), 0x80);
    }
  }
  SetAtomLength(w.data() + sub, uint16_t(pos - sub));
  SetAtomLength(w.data(), pos);
  w.resize(pos);
  return w;
}

void Combine(benchmark::State& state, int16_t mode, bool curves) {
  int n = int(state.range(0));
  auto a = Shape(n, -4000, curves, 1), b = Shape(n, 4000, curves, 2);
  int resultEdges = 0;
  for (auto _ : state) {
    if (OpenGraphPool()) state.SkipWithError("pool");
    if (GraphFromPath(a.data(), 0) || GraphFromPath(b.data(), 1) || CombineGraphs(0, 1, mode))
      state.SkipWithError("run failed");
    resultEdges = 0;
    for (GraphEdge* e = GraphOperands[kResultOperand].oldestEdge; e; e = e->newer) ++resultEdges;
    CloseGraphPool();
  }
  state.counters["result_edges"] = resultEdges;
}

void BM_UnionLines(benchmark::State& s) { Combine(s, BOOL_UNION, false); }
void BM_IntersectionLines(benchmark::State& s) { Combine(s, BOOL_INTERSECTION, false); }
void BM_UnionCurves(benchmark::State& s) { Combine(s, BOOL_UNION, true); }
void BM_IntersectionCurves(benchmark::State& s) { Combine(s, BOOL_INTERSECTION, true); }

}  // namespace

BENCHMARK(BM_UnionLines)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectionLines)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCurves)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectionCurves)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
