// The PostScript page of a drawing of 10,000 filled and stroked paths
// (lines and curves) on one layer, the lines counted rather than sent.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <win16/win16.h>

#include "base/settings.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "render/psdriver.h"
#include "render/psoperators.h"
#include "bench_outline.h"
#include "empty_drawing.h"

namespace {

int64_t g_lines = 0, g_bytes = 0;
void CountLine(HDC, const char*, int length) {
  ++g_lines;
  g_bytes += length + 2;
}

void SetColourBytes(uint16_t* atom, int displayByte, int valueByte, uint8_t a, uint8_t b) {
  const uint8_t display[4] = {0, 0, a, b}, value[6] = {a, b, 0, 0, 200, 128};
  for (int i = 0; i < 4; ++i) SetAtomByte(atom, displayByte + i, display[i]);
  for (int i = 0; i < 6; ++i) SetAtomByte(atom, valueByte + i, value[i]);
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
  SetColourBytes(line, kLineColorDisplayByte, kLineColorValueByte, b, a);
  line[kLineWidth] = 8;
  uint16_t* fill = w.data() + n + body;
  body = uint16_t(body + MakeFillAtom(fill, FK_COLOR));
  SetColourBytes(fill, kColorDisplayByte, kColorValueByte, a, b);
  body = uint16_t(body + AppendBenchOutline(w.data() + n + body, x, y, true));
  GrowAtomLength(sub, body);
  GrowAtomLength(inst, uint16_t(AtomLength(s)));
  w.resize(AtomLength(w.data()));
  return w;
}

void BM_PostScriptPage10000Paths(benchmark::State& state) {
  StartEmptyDrawing(1);
  PrintSettings print = CurrentPrintSettings;
  print.pageWidth = 9792;
  print.pageHeight = 12672;
  print.resolution = 300;
  SetPrintSettings(print);
  AppendScatteredObjects(10000, -13500, 9000, -13500, 12000, PathAt);
  HDC dc = CreateDC("PSCRIPT", "PostScript Printer", "FILE:", nullptr);
  PSLineWriterFn saved = PSLineWriter;
  PSLineWriter = CountLine;
  for (auto _ : state) {
    g_lines = g_bytes = 0;
    PSPrintPage(dc, 1.0, "PSCRIPT", 0, 0, 2550, 3300);
  }
  PSLineWriter = saved;
  DeleteDC(dc);
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["lines"] = double(g_lines);
  state.counters["bytes"] = double(g_bytes);
  ListRequest all{};
  ListMgr(LM_FREE_ALL, &all);
}
BENCHMARK(BM_PostScriptPage10000Paths)->Unit(benchmark::kMillisecond);

}  // namespace
