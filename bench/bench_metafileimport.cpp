// Importing a standard metafile file of polygons and texts recorded with the
// platform's GDI: 10,000 polygons and 1,000 texts, and a tenth of that, so
// that the time per record shows it stays linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <win16/win16.h>

#include "base/preferences.h"
#include "empty_drawing.h"
#include "exchange/metafileimport.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "model/textservices.h"
#include "text/catalog.h"
#include "text/fonts.h"

namespace {

// Pentagons in rows, each with its own brush, and a short text after every
// tenth.
std::string RecordMetafile(int polygons) {
  const std::string path = "/tmp/bench_metafileimport_" + std::to_string(polygons) + ".wmf";
  HDC dc = CreateMetaFile(path.c_str());
  SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  for (int i = 0; i < polygons; ++i) {
    const int x = (i % 100) * 60, y = (i / 100) * 60;
    HBRUSH brush = CreateSolidBrush(RGB(i & 255, (i >> 8) & 255, 128));
    HGDIOBJ old = SelectObject(dc, brush);
    const POINT p[5] = {{x, y}, {x + 50, y}, {x + 55, y + 30}, {x + 25, y + 50}, {x - 5, y + 30}};
    Polygon(dc, p, 5);
    SelectObject(dc, old);
    DeleteObject(brush);
    if (i % 10 == 9) TextOut(dc, x, y + 55, "Label", 5);
  }
  DeleteMetaFile(CloseMetaFile(dc));
  return path;
}

int ObjectsOfType(uint8_t type) {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
  rq.firstList = rq.lastList = 1;
  rq.filter = LF_ALL;
  int n = 0;
  for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq))
    if (AtomTypeByte(rq.atom) == type) ++n;
  ListMgr(LM_CLOSE_CURSOR, &rq);
  return n;
}

void BM_ImportMetafile(benchmark::State& state) {
  const int polygons = int(state.range(0));
  const std::string path = RecordMetafile(polygons);
  BuildFontCatalog();
  FontRequest none{};
  FontEngine(FE_PROBE, &none);
  FindFontByName("Arial", &CurrentFont);
  FramePreferences.removeExcessPoints = 1;
  for (auto _ : state) {
    state.PauseTiming();
    StartEmptyDrawingWithEngine(1);
    ListRequest rq{};
    rq.list = LIST_GLYPH_CACHE;
    ListMgr(LM_CREATE, &rq);
    FontEngine(FE_RESET_CACHE, &none);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ImportMetafile(HGLOBAL(), path.c_str()));
  }
  // What the last import made: every polygon and every text an object.
  state.counters["paths"] = double(ObjectsOfType(AT_INST));
  state.counters["texts"] = double(ObjectsOfType(AT_INSTTEXT));
  const int records = polygons * 4 + polygons / 10;
  state.counters["records"] = records;
  state.counters["seconds_per_record"] =
      benchmark::Counter(double(records) * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                          benchmark::Counter::kInvert);
  state.SetComplexityN(records);
  std::remove(path.c_str());
}
BENCHMARK(BM_ImportMetafile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
