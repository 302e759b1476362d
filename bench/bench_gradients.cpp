// A Preview redraw of 1,000 paths, each filled with a linear gradient from
// blue to white, in a 1024 x 768 view at 100 %, beside cairo filling the
// same outlines with a linear gradient (antialiasing off) in one run (see
// bench_pair.h).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

#include "bench_outline.h"
#include "bench_pair.h"
#include "bench_view.h"
#include "empty_drawing.h"
#include "model/atoms.h"
#include "model/liststore.h"

namespace {

constexpr Coord kLeft = -14000, kTop = Coord(-14000 + BenchView::kH * 16);
constexpr int kPaths = 1000;
constexpr uint16_t kSteps = 64;

// The bench outline closed at (x, y), without a line, filled from blue to white.
std::vector<uint16_t> GradientPathAt(Coord x, Coord y, uint8_t, uint8_t) {
  std::vector<uint16_t> w(256);
  uint16_t *inst, *sub;
  uint16_t n = MakePathInstHeader(w.data(), &inst, 0);
  uint16_t* s = w.data() + n;
  n = uint16_t(n + MakeSubpathAtom(s, &sub, 0, Coord(x - 300), Coord(x + 900), y, Coord(y + 600)));
  uint16_t body = MakeLineStyleAtom(w.data() + n, FK_NONE);
  uint16_t* p = w.data() + n + body;
  SetAtomHeader(p, FK_GRADIENT, AT_FILL, kGradientWords);
  p[kGradColorCount] = 2;
  p[kGradSteps] = kSteps;
  p[kGradStartBlend] = 1;
  p[kGradEndBlend] = kSteps;
  body = uint16_t(body + kGradientWords);
  const uint8_t colours[2][4] = {{255, 0, 0, 0}, {255, 0, 255, 255}};
  for (const auto& colour : colours) {
    uint16_t* c = w.data() + n + body;
    SetAtomHeader(c, FK_COLOR, AT_FILL, kSolidFillWords);
    for (int b = 0; b < 4; ++b) SetAtomByte(c, kColorDisplayByte + b, colour[b]);
    body = uint16_t(body + kSolidFillWords);
  }
  body = uint16_t(body + AppendBenchOutline(w.data() + n + body, x, y, true));
  GrowAtomLength(sub, body);
  GrowAtomLength(inst, uint16_t(AtomLength(s)));
  w.resize(AtomLength(w.data()));
  return w;
}

struct Placed {
  double x, y;  // the outline's start in view pixels
};

// The same outlines for cairo, in view pixels (16 drawing units a pixel,
// y downwards), with a left-to-right gradient across each one's box.
void CairoOutline(cairo_t* cr, const Placed& p) {
  auto at = [&p](double dx, double dy) { return std::pair<double, double>{p.x + dx / 16, p.y - dy / 16}; };
  auto [x0, y0] = at(0, 0);
  cairo_move_to(cr, x0, y0);
  auto [x1, y1] = at(600, 0);
  cairo_line_to(cr, x1, y1);
  auto [a1, b1] = at(900, 200);
  auto [a2, b2] = at(900, 400);
  auto [x2, y2] = at(600, 600);
  cairo_curve_to(cr, a1, b1, a2, b2, x2, y2);
  auto [x3, y3] = at(0, 600);
  cairo_line_to(cr, x3, y3);
  auto [c1, d1] = at(-300, 400);
  auto [c2, d2] = at(-300, 200);
  cairo_curve_to(cr, c1, d1, c2, d2, x0, y0);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(p.x - 300.0 / 16, 0, p.x + 900.0 / 16, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgb(g, 1, 1, 1, 1);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void BM_PreviewGradientPaths1000(benchmark::State& state) {
  StartEmptyDrawing(1);
  std::vector<Placed> placed;
  AppendScatteredObjects(kPaths, -14000, 15800, -14000, 11700, [&placed](Coord x, Coord y, uint8_t a, uint8_t b) {
    placed.push_back(Placed{double(x - kLeft) / 16, double(kTop - y) / 16});
    return GradientPathAt(x, y, a, b);
  });
  BenchView view(kViewPreview, kLeft, kTop);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, BenchView::kW, BenchView::kH);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  PairedRounds rounds;
  for (auto _ : state)
    rounds.Round([&] { view.Redraw(); },
                 [&] {
                   cairo_set_source_rgb(cr, 1, 1, 1);
                   cairo_paint(cr);
                   for (const Placed& p : placed) CairoOutline(cr, p);
                   cairo_surface_flush(s);
                 });
  rounds.Report(state);
  state.SetItemsProcessed(state.iterations() * kPaths);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  ListRequest all{};
  ListMgr(LM_FREE_ALL, &all);
}
BENCHMARK(BM_PreviewGradientPaths1000)->Unit(benchmark::kMillisecond);

}  // namespace
