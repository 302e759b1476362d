// Path booleans on many outlines, each run beside Clipper (a polygon clipper
// used here only as a yardstick) on the very same operands with the even-odd
// fill rule: the union of two wavy rings, of two sets of separate 12-gons,
// and of two sets of 12-gons that overlap within each set, and the growth
// from 1x to 10x to 100x shapes. Ours builds both graphs and combines them
// into the result graph (the crossings of each operand with itself are
// found in the combination); Clipper takes its polygons and executes the
// union.
#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "effects/booleans.h"
#include "effects/pathgraph.h"
#include "model/atoms.h"

namespace {

using Polygon = std::vector<CoordPoint>;
using Polygons = std::vector<Polygon>;

// A path object of closed polygons. An object longer than a 16-bit length
// can describe cannot exist: the benchmark stops rather than measure a
// wrapped one.
std::vector<uint16_t> MakeObject(const Polygons& polys) {
  size_t words = kInstHeaderWords + kSubpathHeaderWords;
  for (const Polygon& p : polys) words += kPointWords * (p.size() + 1);
  if (words > 0xFFFF) {
    std::fprintf(stderr, "bench_booleans: an operand of %zu words does not fit one object\n", words);
    std::abort();
  }
  std::vector<uint16_t> w(words);
  uint16_t pos = MakePathInstHeader(w.data(), nullptr, 0);
  uint16_t sub = pos;
  pos += MakeSubpathAtom(w.data() + pos, nullptr, 0, 0, 0, 0, 0);
  for (const Polygon& p : polys) {
    pos += MakeMoveToAtom(w.data() + pos, PackPoint(p[0].x, p[0].y), 0x80);
    for (size_t i = 1; i <= p.size(); ++i)
      pos += MakeLineToAtom(w.data() + pos, PackPoint(p[i % p.size()].x, p[i % p.size()].y), 0x80);
  }
  SetAtomLength(w.data() + sub, uint16_t(pos - sub));
  SetAtomLength(w.data(), pos);
  w.resize(pos);
  return w;
}

ClipperLib::Paths ClipperPaths(const Polygons& polys) {
  ClipperLib::Paths paths;
  for (const Polygon& p : polys) {
    ClipperLib::Path path;
    for (CoordPoint q : p) path.push_back(ClipperLib::IntPoint(q.x, q.y));
    paths.push_back(path);
  }
  return paths;
}

// A closed wavy ring of n edges about (cx, 0) with a little noise.
Polygon Ring(int n, int cx, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-20, 20);
  Polygon pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    int r = int(13500 + 1500 * std::sin(7 * a + seed)) + noise(rng);
    pts.push_back({RoundToShort(cx + r * std::cos(a)), RoundToShort(r * std::sin(a))});
  }
  return pts;
}

Polygon Gon(double cx, double cy, double r, int n = 12) {
  Polygon p;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n + 0.1;
    p.push_back({RoundToShort(cx + r * std::cos(a)), RoundToShort(cy + r * std::sin(a))});
  }
  return p;
}

// count 12-gons on a square grid over the page; the second set sits half a
// shape aside, so each of its shapes overlaps shapes of the first but no
// two of one set touch.
Polygons SeparateGons(int count, bool second) {
  int side = int(std::ceil(std::sqrt(double(count))));
  double pitch = 56000.0 / side, r = pitch * 0.4, shift = second ? pitch * 0.45 : 0.0;
  Polygons out;
  for (int i = 0; i < count; ++i)
    out.push_back(Gon(-28000 + pitch * (i % side + 0.5) + shift, -28000 + pitch * (i / side + 0.5) + shift * 0.5, r));
  return out;
}

// count 12-gons at random places, overlapping one another within the set.
Polygons OverlappingGons(int count, unsigned seed) {
  std::mt19937 rng(seed);
  double area = 56000.0 * 56000.0, r = std::sqrt(area / count / M_PI) * 0.9;
  std::uniform_real_distribution<double> at(-28000 + r, 28000 - r);
  Polygons out;
  for (int i = 0; i < count; ++i) out.push_back(Gon(at(rng), at(rng), r));
  return out;
}

void RunOurs(benchmark::State& state, const Polygons& a, const Polygons& b) {
  auto oa = MakeObject(a), ob = MakeObject(b);
  int resultEdges = 0;
  for (auto _ : state) {
    if (OpenGraphPool()) state.SkipWithError("pool");
    if (GraphFromPath(oa.data(), 0) || GraphFromPath(ob.data(), 1) || CombineGraphs(0, 1, BOOL_UNION)) {
      state.SkipWithError("run failed");
      CloseGraphPool();
      break;
    }
    resultEdges = 0;
    for (GraphEdge* e = GraphOperands[kResultOperand].oldestEdge; e; e = e->newer) ++resultEdges;
    CloseGraphPool();
  }
  if (resultEdges == 0) state.SkipWithError("empty result");
  state.counters["result_edges"] = resultEdges;
}

void RunClipper(benchmark::State& state, const Polygons& a, const Polygons& b) {
  ClipperLib::Paths pa = ClipperPaths(a), pb = ClipperPaths(b);
  size_t resultEdges = 0;
  for (auto _ : state) {
    ClipperLib::Clipper c;
    c.AddPaths(pa, ClipperLib::ptSubject, true);
    c.AddPaths(pb, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    resultEdges = 0;
    for (const auto& p : out) resultEdges += p.size();
  }
  state.counters["result_edges"] = double(resultEdges);
}

Polygons Rings(bool second) { return {Ring(5000, second ? 4000 : -4000, second ? 2 : 1)}; }

void BM_UnionRings5000_Ours(benchmark::State& s) { RunOurs(s, Rings(false), Rings(true)); }
void BM_UnionRings5000_Clipper(benchmark::State& s) { RunClipper(s, Rings(false), Rings(true)); }
void BM_UnionSeparateGons_Ours(benchmark::State& s) {
  RunOurs(s, SeparateGons(int(s.range(0)), false), SeparateGons(int(s.range(0)), true));
}
void BM_UnionSeparateGons_Clipper(benchmark::State& s) {
  RunClipper(s, SeparateGons(int(s.range(0)), false), SeparateGons(int(s.range(0)), true));
}
void BM_UnionOverlappingGons_Ours(benchmark::State& s) {
  RunOurs(s, OverlappingGons(int(s.range(0)), 1), OverlappingGons(int(s.range(0)), 2));
}
void BM_UnionOverlappingGons_Clipper(benchmark::State& s) {
  RunClipper(s, OverlappingGons(int(s.range(0)), 1), OverlappingGons(int(s.range(0)), 2));
}

}  // namespace

BENCHMARK(BM_UnionRings5000_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionRings5000_Clipper)->Unit(benchmark::kMillisecond);
// 250 shapes a set is the table's row; 3 and 25 show the growth. (2,500
// 12-gons would not fit one object.)
BENCHMARK(BM_UnionSeparateGons_Ours)->Arg(3)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionSeparateGons_Clipper)->Arg(3)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionOverlappingGons_Ours)->Arg(3)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionOverlappingGons_Clipper)->Arg(3)->Arg(25)->Arg(250)->Unit(benchmark::kMillisecond);
