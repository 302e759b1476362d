// A full outline redraw of a 1024 x 768 view at 100 % showing a drawing of
// 10,000 paths (lines and curves) on one layer.
#include <benchmark/benchmark.h>

#include <vector>

#include <win16/win16.h>

#include "base/preferences.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "render/renderer.h"
#include "bench_view.h"
#include "bench_outline.h"
#include "empty_drawing.h"

namespace {

// A path of two line-tos and two curves inside a 600-unit square at (x, y).
std::vector<uint16_t> PathAt(Coord x, Coord y, uint8_t red, uint8_t green) {
  std::vector<uint16_t> w(128);
  uint16_t *inst, *sub;
  uint16_t n = MakePathInstHeader(w.data(), &inst, 0);
  uint16_t* s = w.data() + n;
  n = uint16_t(n + MakeSubpathAtom(s, &sub, 0, x, Coord(x + 600), y, Coord(y + 600)));
  uint16_t* line = w.data() + n;
  uint16_t body = MakeLineStyleAtom(line, FK_COLOR);
  SetAtomByte(line, kLineColorDisplayByte, 0);
  SetAtomByte(line, kLineColorDisplayByte + 1, 0);
  SetAtomByte(line, kLineColorDisplayByte + 2, red);
  SetAtomByte(line, kLineColorDisplayByte + 3, green);
  body = uint16_t(body + AppendBenchOutline(w.data() + n + body, x, y, false));
  GrowAtomLength(sub, body);
  GrowAtomLength(inst, uint16_t(AtomLength(s)));
  w.resize(AtomLength(w.data()));
  return w;
}

void BM_OutlineRedraw10000Paths(benchmark::State& state) {
  StartEmptyDrawing(1);
  // Anywhere in the view: 16384 x 12288 units from (-14000, -14000).
  AppendScatteredObjects(10000, -14000, 15800, -14000, 11700, PathAt);
  BenchView view(kViewOutline, -14000, Coord(-14000 + BenchView::kH * 16));
  for (auto _ : state) view.Redraw();
  state.SetItemsProcessed(state.iterations() * 10000);
  ListRequest all{};
  ListMgr(LM_FREE_ALL, &all);
}
BENCHMARK(BM_OutlineRedraw10000Paths)->Unit(benchmark::kMillisecond);

}  // namespace
