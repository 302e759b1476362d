// The PostScript page of a drawing of 10,000 filled and stroked paths
// (lines and curves) on one layer, the lines counted rather than sent,
// beside cairo's PostScript surface writing the same paths in the same
// colours and widths; the bytes of both and their ratio are reported.
// KWZ_PS_LINES=file also writes the program's page lines there.
#include <benchmark/benchmark.h>

#include <cairo-ps.h>
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
std::FILE* g_dump = nullptr;
void CountLine(HDC, const char* line, int length) {
  ++g_lines;
  g_bytes += length + 2;
  if (g_dump) std::fprintf(g_dump, "%.*s\n", length, line);
}

void SetColourBytes(uint16_t* atom, int displayByte, int valueByte, uint8_t a, uint8_t b) {
  const uint8_t display[4] = {0, 0, a, b}, value[6] = {a, b, 0, 0, 200, 128};
  for (int i = 0; i < 4; ++i) SetAtomByte(atom, displayByte + i, display[i]);
  for (int i = 0; i < 6; ++i) SetAtomByte(atom, valueByte + i, value[i]);
}

// The colour of a path's fill (a, b) or line (b, a) as the program's inks
// give it: magenta and yellow from the two bytes, no cyan or black.
void CairoColour(cairo_t* cr, uint8_t magenta, uint8_t yellow) {
  cairo_set_source_rgb(cr, 1.0, 1.0 - magenta / 200.0, 1.0 - yellow / 200.0);
}

int64_t g_cairoBytes = 0;
cairo_status_t CountCairo(void*, const unsigned char*, unsigned int length) {
  g_cairoBytes += length;
  return CAIRO_STATUS_SUCCESS;
}

// The bench outline in drawing units, y up from the page's lower corner.
void CairoPath(cairo_t* cr, double x, double y) {
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + 600, y);
  cairo_curve_to(cr, x + 900, y + 200, x + 900, y + 400, x + 600, y + 600);
  cairo_line_to(cr, x, y + 600);
  cairo_curve_to(cr, x - 300, y + 400, x - 300, y + 200, x, y);
  cairo_close_path(cr);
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
  if (const char* path = std::getenv("KWZ_PS_LINES")) g_dump = std::fopen(path, "w");
  for (auto _ : state) {
    g_lines = g_bytes = 0;
    PSPrintPage(dc, 1.0, "PSCRIPT", 0, 0, 2550, 3300);
    if (g_dump) {
      std::fclose(g_dump);
      g_dump = nullptr;
    }
  }
  PSLineWriter = saved;
  DeleteDC(dc);

  // The same paths through cairo: a Letter page in points, drawing units
  // mapped as the program maps them (1152 a inch, the page's lower left
  // corner at -13824).
  g_cairoBytes = 0;
  cairo_surface_t* surface = cairo_ps_surface_create_for_stream(CountCairo, nullptr, 612, 792);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, 0, 792);
  cairo_scale(cr, 72.0 / 1152, -72.0 / 1152);
  cairo_translate(cr, 13824, 13824);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_width(cr, 8);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  uint32_t seed = 1;
  auto next = [&seed] { return (seed = seed * 214013 + 2531011) >> 16 & 0x7FFF; };
  for (int i = 0; i < 10000; ++i) {
    double x = -13500 + int(next() % 9000u), y = -13500 + int(next() % 12000u);
    uint8_t a = uint8_t(next() % 200), b = uint8_t(next() % 200);
    CairoPath(cr, x, y);
    CairoColour(cr, a, b);
    cairo_fill_preserve(cr);
    CairoColour(cr, b, a);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);

  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["lines"] = double(g_lines);
  state.counters["bytes"] = double(g_bytes);
  state.counters["cairo_bytes"] = double(g_cairoBytes);
  state.counters["ratio"] = double(g_bytes) / double(g_cairoBytes);
  ListRequest all{};
  ListMgr(LM_FREE_ALL, &all);
}
BENCHMARK(BM_PostScriptPage10000Paths)->Unit(benchmark::kMillisecond);

}  // namespace
