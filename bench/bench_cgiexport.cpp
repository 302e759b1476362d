// Exporting a drawing of filled and stroked paths through the graphics
// interface library to a metafile, the library named as the driver, at
// 1,000 and 10,000 objects: the time per object stays the same. And the
// drawing rendered as a 24-bit picture of a Letter page (its red, green and
// blue planes, as a true-colour export renders them) at 75, 150 and 300
// dpi: the time per pixel stays the same.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <win16/win16.h>

#include "base/settingsaccess.h"
#include "exchange/cgiexport.h"
#include "exchange/renderexport.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "bench_outline.h"
#include "empty_drawing.h"

namespace {

void SetDisplayForm(uint16_t* atom, int displayByte, uint8_t red, uint8_t green) {
  const uint8_t display[4] = {0, 0, red, green};
  for (int i = 0; i < 4; ++i) SetAtomByte(atom, displayByte + i, display[i]);
}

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

// A filter directory of its own with the library in it under its driver
// name, and a Windows directory of its own for the settings.
struct FilterDirectory {
  std::string path;
  FilterDirectory() {
    char pattern[] = "/tmp/kwzbenchXXXXXX";
    path = mkdtemp(pattern) ? pattern : "/tmp";
    setenv("KWZ_WINDIR", path.c_str(), 1);
    symlink(KWZ_CGI_LIBRARY, (path + "/ZMGDSF_2.DLL").c_str());
    WritePrivateProfileString("ZMC Filters", "DIR", path.c_str(), kSettingsFile);
  }
};

void BM_ExportThroughTheLibrary(benchmark::State& state) {
  static FilterDirectory directory;
  const int objects = int(state.range(0));
  StartEmptyDrawingWithEngine(1);
  AppendScatteredObjects(objects, -13500, 9000, -13500, 12000, PathAt);
  const std::string path = directory.path + "/bench.wmf";
  for (auto _ : state)
    if (CgiExport("MOCGM.6", "ZMGDSF_2", path.c_str(), 0, nullptr, HWND()) != kExportDone)
      state.SkipWithError("the export failed");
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
BENCHMARK(BM_ExportThroughTheLibrary)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RenderLetterPageToDib(benchmark::State& state) {
  const int16_t dpi = int16_t(state.range(0));
  StartEmptyDrawingWithEngine(1);
  AppendScatteredObjects(1000, -13500, -13500 + 9792, -13500, -13500 + 12672, PathAt);
  const Box letter{-13824, Coord(-13824 + 9792), -13824, Coord(-13824 + 12672)};
  for (auto _ : state) {
    for (int16_t plane : {kDibRedPlane, kDibGreenPlane, kDibBluePlane}) {
      HGLOBAL dib = RenderToDib(dpi, plane, &letter);
      if (!dib) {
        state.SkipWithError("no DIB");
        return;
      }
      GlobalFree(dib);
    }
  }
  const double pixels = (8.5 * dpi) * (11.0 * dpi);
  state.SetItemsProcessed(int64_t(state.iterations() * pixels));
  ListRequest all{};
  ListMgr(LM_FREE_ALL, &all);
}
BENCHMARK(BM_RenderLetterPageToDib)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
