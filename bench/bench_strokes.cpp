// Stroking curved paths wide with round joins, scan-filling a large
// polygon, and textured strokes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <win16/win16.h>

#include "render/scanfill.h"
#include "render/strokes.h"
#include "render/viewmapping.h"

namespace {

// Times stroking of in-memory paths and filling of a polygon, the strokes drawn into memory
// bitmaps and the fill passed to a callback that only counts. CurvedPath builds a path as 16-bit
// words: a 7-word header, a 4-word start point and four 9-word curves, 47 words in all, a total
// that goes into word 1. Both stroke benchmarks hand over the path, the address 7 words in where
// the start point lies, and one scratch point buffer shared by all calls. Shapes depend on the
// seed modulo 200, so they repeat after 200 paths.
std::vector<uint16_t> CurvedPath(int seed) {
  std::vector<uint16_t> w{0x0700, 7, 0, 0, 0, 0, 0};
  int x = 40 + seed % 200, y = 40 + (seed * 7) % 200;
  w.insert(w.end(), {uint16_t(3 << 8), 4, uint16_t(x), uint16_t(y)});
  for (int i = 0; i < 4; ++i) {
    int ex = x + 60, ey = y + ((i % 2) ? -40 : 40);
    w.insert(w.end(), {uint16_t(6 << 8), 9, uint16_t(ex), uint16_t(ey), uint16_t(x + 20), uint16_t(y + 60),
                       uint16_t(ex - 20), uint16_t(ey - 60), 1});
    x = ex;
    y = ey;
  }
  w[1] = uint16_t(w.size());
  return w;
}

void BM_StrokeCurvedPaths(benchmark::State& state) {
  HDC screen = GdiTestScreenDC();
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 600, 600);
  HGDIOBJ old = SelectObject(dc, bm);
  uint16_t line[14]{};
  reinterpret_cast<uint8_t*>(line)[0] = 10;
  reinterpret_cast<uint8_t*>(line)[1] = 21;
  // Word 1 holds the record's own length of 14 words, and word 7 the same width of 16 that the
  // request passes.
  line[1] = 14;
  line[7] = 16;
  reinterpret_cast<uint8_t*>(line)[24] = 1 | 1 << 2;  // round cap, round join
  std::vector<std::vector<uint16_t>> paths;
  for (int i = 0; i < 10000; ++i) paths.push_back(CurvedPath(i));
  std::vector<POINT> points(kDeviceStrokePoints);
  // The mapping is global, so each stroke benchmark sets the level itself and does not depend on
  // which one ran before.
  CurrentViewMapping.maxLevel = 3;
  for (auto _ : state) {
    for (const auto& p : paths) {
      // 16 drawing units at half scale: 8 device pixels, drawn as polygons.
      StrokeRequest rq{dc, p.data(), points.data(), p.data() + 7, RGB(200, 0, 0), 16, line, 0, 0, 0.5, 0};
      StrokePathAtoms(&rq);
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}
BENCHMARK(BM_StrokeCurvedPaths)->Unit(benchmark::kMillisecond);

// Kept at file level because the span callback has no parameter through which a running total
// could be passed.
long spanPixels;
void CountSpan(short, short xl, short xr) { spanPixels += xr - xl; }

void BM_ScanFillLargePolygon(benchmark::State& state) {
  std::vector<POINT> poly(10000);
  for (int i = 0; i < 10000; ++i) {
    double a = i * 2 * M_PI / 10000, r = (i % 2) ? 1500 : 2000;
    // Radii alternate between 2000 and 1500 around (2048, 2048), so coordinates run from 48 to
    // 4048 and the clip rectangle cuts nothing off.
    poly[i] = POINT{int(2048 + r * std::cos(a)), int(2048 + r * std::sin(a))};
  }
  RECT clip{0, 0, 4096, 4096};
  for (auto _ : state) {
    spanPixels = 0;
    ScanFillPolygon(short(poly.size()), poly.data(), &clip, CountSpan);
    benchmark::DoNotOptimize(spanPixels);
  }
}
BENCHMARK(BM_ScanFillLargePolygon)->Unit(benchmark::kMillisecond);

// Textured strokes on the device: the curved paths at 24 drawing units,
// one benchmark per effect (code given as the argument).
void BM_TexturedStrokes(benchmark::State& state) {
  HDC screen = GdiTestScreenDC();
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 600, 600);
  HGDIOBJ old = SelectObject(dc, bm);
  uint16_t effect[19]{};
  auto* bytes = reinterpret_cast<uint8_t*>(effect);
  bytes[0] = 15;
  bytes[1] = 21;
  effect[1] = 19;
  bytes[6] = 200;  // red
  effect[7] = 24;
  effect[14] = uint16_t(state.range(0));
  const uint8_t params[4] = {128, 128, 30, 30};  // density or number, size, hue and value scatter
  // Bytes 30 to 33 are words 15 and 16, right behind the effect code in word 14.
  for (int i = 0; i < 4; ++i) bytes[30 + i] = params[i];
  std::vector<std::vector<uint16_t>> paths;
  for (int i = 0; i < 1000; ++i) paths.push_back(CurvedPath(i));
  std::vector<POINT> points(kDeviceStrokePoints);
  CurrentViewMapping.maxLevel = 3;
  for (auto _ : state) {
    for (const auto& p : paths) {
      StrokeRequest rq{dc, p.data(), points.data(), p.data() + 7, RGB(200, 0, 0), 24, effect, 0, 0, 1.0, 0};
      DrawPathWithEffect(&rq);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}
// Neon, Oil Paint, Spray, Confetti, Spatter, Scratches.
BENCHMARK(BM_TexturedStrokes)->Arg(250)->Arg(110)->Arg(100)->Arg(101)->Arg(103)->Arg(108)->Unit(benchmark::kMillisecond);

}  // namespace
