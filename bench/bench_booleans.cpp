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

// count five-pointed stars (ten corners) of random size, turn and place,
// overlapping one another within the set.
Polygons RandomStars(int count, unsigned seed) {
  std::mt19937 rng(seed);
  double area = 56000.0 * 56000.0, r = std::sqrt(area / count / M_PI) * 1.2;
  std::uniform_real_distribution<double> at(-28000 + r, 28000 - r), size(0.6, 1.0), turn(0, 2 * M_PI);
  Polygons out;
  for (int i = 0; i < count; ++i) {
    double cx = at(rng), cy = at(rng), outer = r * size(rng), a0 = turn(rng);
    Polygon p;
    for (int k = 0; k < 10; ++k) {
      double a = a0 + M_PI * k / 5, rad = k % 2 ? outer * 0.45 : outer;
      p.push_back({RoundToShort(cx + rad * std::cos(a)), RoundToShort(cy + rad * std::sin(a))});
    }
    out.push_back(p);
  }
  return out;
}

// An ellipse as four cubic quarter arcs: its start point, then for each arc
// the two controls and the end.
struct Ellipse {
  double cx, cy, rx, ry;
};
using Ellipses = std::vector<Ellipse>;
constexpr double kArcControl = 0.5522847498;

void QuarterArcs(const Ellipse& e, CoordPoint pts[13]) {
  const double ux[4] = {1, 0, -1, 0}, uy[4] = {0, 1, 0, -1};
  pts[0] = {RoundToShort(e.cx + e.rx), RoundToShort(e.cy)};
  for (int q = 0; q < 4; ++q) {
    int n = (q + 1) % 4;
    double sx = e.cx + e.rx * ux[q], sy = e.cy + e.ry * uy[q], ex = e.cx + e.rx * ux[n], ey = e.cy + e.ry * uy[n];
    pts[1 + 3 * q] = {RoundToShort(sx + kArcControl * e.rx * ux[n]), RoundToShort(sy + kArcControl * e.ry * uy[n])};
    pts[2 + 3 * q] = {RoundToShort(ex + kArcControl * e.rx * ux[q]), RoundToShort(ey + kArcControl * e.ry * uy[q])};
    pts[3 + 3 * q] = {RoundToShort(ex), RoundToShort(ey)};
  }
}

std::vector<uint16_t> MakeCurveObject(const Ellipses& shapes) {
  size_t words = kInstHeaderWords + kSubpathHeaderWords + shapes.size() * (kPointWords + 4 * kCurveWords);
  if (words > 0xFFFF) std::abort();
  std::vector<uint16_t> w(words);
  uint16_t pos = MakePathInstHeader(w.data(), nullptr, 0);
  uint16_t sub = pos;
  pos += MakeSubpathAtom(w.data() + pos, nullptr, 0, 0, 0, 0, 0);
  for (const Ellipse& e : shapes) {
    CoordPoint p[13];
    QuarterArcs(e, p);
    pos += MakeMoveToAtom(w.data() + pos, PackPoint(p[0].x, p[0].y), 0x80);
    for (int q = 0; q < 4; ++q)
      pos += MakeCurveToAtom(w.data() + pos, PackPoint(p[3 + 3 * q].x, p[3 + 3 * q].y),
                             PackPoint(p[1 + 3 * q].x, p[1 + 3 * q].y), PackPoint(p[2 + 3 * q].x, p[2 + 3 * q].y), 0,
                             0x80);
  }
  SetAtomLength(w.data() + sub, uint16_t(pos - sub));
  SetAtomLength(w.data(), pos);
  w.resize(pos);
  return w;
}

// The same ellipses for Clipper, each cubic flattened to 16 segments.
Polygons Flattened(const Ellipses& shapes) {
  Polygons out;
  for (const Ellipse& e : shapes) {
    CoordPoint p[13];
    QuarterArcs(e, p);
    Polygon poly;
    for (int q = 0; q < 4; ++q) {
      CoordPoint a = p[3 * q], b = p[1 + 3 * q], c = p[2 + 3 * q], d = p[3 + 3 * q];
      for (int k = 0; k < 16; ++k) {
        double t = k / 16.0, u = 1 - t;
        double x = u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x;
        double y = u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y;
        poly.push_back({RoundToShort(x), RoundToShort(y)});
      }
    }
    out.push_back(poly);
  }
  return out;
}

// count circles at random places, overlapping one another within the set.
Ellipses RandomCircles(int count, unsigned seed) {
  std::mt19937 rng(seed);
  double area = 56000.0 * 56000.0, r = std::sqrt(area / count / M_PI) * 0.9;
  std::uniform_real_distribution<double> at(-28000 + r, 28000 - r);
  Ellipses out;
  for (int i = 0; i < count; ++i) out.push_back(Ellipse{at(rng), at(rng), r, r});
  return out;
}

// count ellipses on a square grid, wider than tall; the second grid sits
// half a pitch aside.
Ellipses EllipseGrid(int count, bool second) {
  int side = int(std::ceil(std::sqrt(double(count))));
  double pitch = 56000.0 / side, shift = second ? pitch * 0.5 : 0.0;
  Ellipses out;
  for (int i = 0; i < count; ++i)
    out.push_back(Ellipse{-28000 + pitch * (i % side + 0.5) + shift * 0.6, -28000 + pitch * (i / side + 0.5) + shift,
                          pitch * 0.6, pitch * 0.35});
  return out;
}

void RunOursObjects(benchmark::State& state, const std::vector<uint16_t>& oa, const std::vector<uint16_t>& ob) {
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

void BM_UnionStars_Ours(benchmark::State& s) {
  RunOurs(s, RandomStars(int(s.range(0)), 1), RandomStars(int(s.range(0)), 2));
}
void BM_UnionStars_Clipper(benchmark::State& s) {
  RunClipper(s, RandomStars(int(s.range(0)), 1), RandomStars(int(s.range(0)), 2));
}
void BM_UnionCircles_Ours(benchmark::State& s) {
  RunOursObjects(s, MakeCurveObject(RandomCircles(int(s.range(0)), 1)), MakeCurveObject(RandomCircles(int(s.range(0)), 2)));
}
void BM_UnionCircles_Clipper(benchmark::State& s) {
  RunClipper(s, Flattened(RandomCircles(int(s.range(0)), 1)), Flattened(RandomCircles(int(s.range(0)), 2)));
}
void BM_UnionEllipseGrids_Ours(benchmark::State& s) {
  RunOursObjects(s, MakeCurveObject(EllipseGrid(int(s.range(0)), false)),
                 MakeCurveObject(EllipseGrid(int(s.range(0)), true)));
}
void BM_UnionEllipseGrids_Clipper(benchmark::State& s) {
  RunClipper(s, Flattened(EllipseGrid(int(s.range(0)), false)), Flattened(EllipseGrid(int(s.range(0)), true)));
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
// The rows: 1,000 + 1,000 random overlapping stars; 250 + 250
// overlapping circles and two offset grids of ellipses, Clipper taking each
// cubic as 16 segments.
BENCHMARK(BM_UnionStars_Ours)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionStars_Clipper)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCircles_Ours)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCircles_Clipper)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionEllipseGrids_Ours)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionEllipseGrids_Clipper)->Arg(100)->Unit(benchmark::kMillisecond);
