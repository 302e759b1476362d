// Exporting a drawing of filled and stroked paths (lines and curves) on one
// layer as an Illustrator file, at 1,000 and 10,000 objects: the time per
// object stays the same.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <win16/win16.h>

#include "exchange/aiwriter.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "bench_outline.h"
#include "empty_drawing.h"

namespace {

void SetDisplayForm(uint16_t* atom, int displayByte, uint8_t red, uint8_t green) {
  const uint8_t display[4] = {0, 0, red, green};
  for (int i = 0; i < 4; ++i) SetAtomByte(atom, displayByte + i, display[i]);
}

// A filled and stroked path of two line-tos and two curves inside a
// 600-unit square at (x, y).
std::vector<uint16_t> PathAt(Coord x, Coord y, uint8_t a, uint8_t b) {
  std::vector<uint16_t> w(128);
  uint16_t *inst, *sub;
  uint16_t n = MakePathInstHeader(w.data(), &inst, 0);
  uint16_t* s = w.data() + n;
  n = uint16_t(n + MakeSubpathAtom(s, &sub, 0, x, Coord(x + 600), y, Coord(y + 600)));
  uint16_t* line = w.data() + n;
  uint16_t body = MakeLineStyleAtom(line, FK_COLOR);
  SetDisplayForm(line, kLineColorDisplayByte, b, a);
  line[kLineWidth] = 8;
  uint16_t* fill = w.data() + n + body;
  body = uint16_t(body + MakeFillAtom(fill, FK_COLOR));
  SetDisplayForm(fill, kColorDisplayByte, a, b);
  body = uint16_t(body + AppendBenchOutline(w.data() + n + body, x, y, true));
  GrowAtomLength(sub, body);
  GrowAtomLength(inst, uint16_t(AtomLength(s)));
  w.resize(AtomLength(w.data()));
  return w;
}

void BM_ExportIllustratorPaths(benchmark::State& state) {
  const int objects = int(state.range(0));
  StartEmptyDrawingWithEngine(1);
  AppendScatteredObjects(objects, -13500, 9000, -13500, 12000, PathAt);
  const std::string path = "/tmp/bench_aiwriter.ai";
  for (auto _ : state) benchmark::DoNotOptimize(ExportIllustratorFile(path.c_str(), 0));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) {
    std::fseek(f, 0, SEEK_END);
    state.counters["bytes"] = double(std::ftell(f));
    std::fclose(f);
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * objects);
  ListRequest all{};
  ListMgr(LM_FREE_ALL, &all);
}
BENCHMARK(BM_ExportIllustratorPaths)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
