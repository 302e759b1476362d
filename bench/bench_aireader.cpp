// Importing an Illustrator file of filled and stroked paths of 20 curves
// each, at 1,000 and 10,000 paths, into an empty drawing: the time per byte
// stays the same.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <win16/win16.h>

#include "exchange/aireader.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "empty_drawing.h"

namespace {

// Writes the test file with paths placed by a fixed rule, so equal counts give identical bytes. If
// the file can't be opened the name is still returned, and the import's result check then reports
// the failure.
std::string WriteFile(int paths) {
  const std::string name = "/tmp/bench_aireader_" + std::to_string(paths) + ".ai";
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return name;
  std::fputs("%!PS-Adobe-2.0\r\n%%DocumentProcSets: Adobe_Illustrator_1.1 0 0\r\n"
             "%%BoundingBox:0.000 0.000 612.000 792.000\r\n%%EndProlog\r\n%%EndSetup\r\n", f);
  for (int p = 0; p < paths; ++p) {
    // The remainders keep every start on the page: path 100 starts at x = 20 + 3700 % 560 = 360, y
    // = 20 + 5300 % 740 = 140.
    const double x = 20 + (p * 37) % 560, y = 20 + (p * 53) % 740;
    std::fprintf(f, "0.000 1.000 1.000 0.000 k\r\n1.000 1.000 0.000 0.000 K\r\n0 J\r\n0 j\r\n1.000 w\r\n");
    std::fprintf(f, "%.3f %.3f m\r\n", x, y);
    // Each curve starts where the last one ended, one unit further right, so the outline ends at x
    // + 20, level with its start.
    for (int c = 0; c < 20; ++c)
      std::fprintf(f, "%.3f %.3f %.3f %.3f %.3f %.3f c\r\n", x + c, y + 5, x + c + 0.5, y + 10, x + c + 1, y);
    // Closes the path, then fills and strokes it with the colours set above.
    std::fputs("b\r\n", f);
  }
  std::fputs("%%Trailer\r\n", f);
  std::fclose(f);
  return name;
}

int PathObjects() {
  StoreCursor cursor;
  ListRequest& lr = cursor.rq;
  lr.firstList = lr.lastList = 1;
  lr.filter = LF_ALL;
  int n = 0;
  // LM_NEXT goes on from the position the previous call left in the same request.
  for (uint16_t st = ListMgr(LM_FIRST, &lr); st == LS_OK; st = ListMgr(LM_NEXT, &lr))
    n += AtomTypeByte(lr.atom) == AT_INST;
  return n;
}

void BM_ImportIllustratorPaths(benchmark::State& state) {
  const int paths = int(state.range(0));
  const std::string name = WriteFile(paths);
  for (auto _ : state) {
    // Emptying the drawing stays untimed, and it keeps objects from piling up, so the count after
    // the loop covers one import.
    state.PauseTiming();
    StartEmptyDrawingWithEngine(1);
    state.ResumeTiming();
    if (ImportIllustratorFile(name.c_str()) != kAiImported) state.SkipWithError("the file was not imported");
  }
  // Every path became an object of the layer.
  state.counters["objects"] = double(PathObjects());
  if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    const long bytes = std::ftell(f);
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
    std::fclose(f);
  }
  std::remove(name.c_str());
  state.SetItemsProcessed(state.iterations() * paths);
  ListRequest all{};
  ListMgr(LM_FREE_ALL, &all);
}
BENCHMARK(BM_ImportIllustratorPaths)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
