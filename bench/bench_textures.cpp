// A full-view textured fill: one rectangle covering a 1024 x 768 Preview
// view at 100 %, redrawn with each procedural texture (24-bit display, one
// row of texels per scan line) and with the Spatter shapes.
#include <benchmark/benchmark.h>
#include <win16/win16.h>

#include <vector>

#include "base/preferences.h"
#include "base/viewtable.h"
#include "bench_view.h"
#include "empty_drawing.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "render/renderer.h"
#include "render/textures.h"

namespace {

constexpr int kW = BenchView::kW, kH = BenchView::kH;
// At 16 units to a pixel the view is 16384 units wide and 12288 high, so starting at -14000 puts
// its far edges at 2384 and -1712, inside a signed 16-bit word.
constexpr Coord kLeft = -14000, kBottom = -14000;

void Append(std::vector<uint16_t>& w, const std::vector<uint16_t>& atom) {
  w.insert(w.end(), atom.begin(), atom.end());
}

std::vector<uint16_t> Point(uint8_t type, Coord x, Coord y) {
  std::vector<uint16_t> a(kPointWords, 0);
  SetAtomHeader(a.data(), 0x80, type, kPointWords);
  a[kPointX] = uint16_t(x);
  a[kPointY] = uint16_t(y);
  return a;
}

// The display bytes are stored blue first, then a byte left zero, then red and green; the argument
// order follows the atom and not the usual red, green, blue.
std::vector<uint16_t> Colour(uint8_t blue, uint8_t red, uint8_t green) {
  std::vector<uint16_t> a(kSolidFillWords, 0);
  SetAtomHeader(a.data(), FK_COLOR, AT_FILL, kSolidFillWords);
  SetAtomByte(a.data(), kColorDisplayByte, blue);
  SetAtomByte(a.data(), kColorDisplayByte + 2, red);
  SetAtomByte(a.data(), kColorDisplayByte + 3, green);
  return a;
}

// A rectangle over the whole view (and a little beyond) with a textured fill.
std::vector<uint16_t> TexturedView(short style) {
  // The 160-unit margin is ten pixels, which puts the outline outside the view: x runs from -14160
  // to 2544 and y from -14160 to -1552.
  const Coord x0 = Coord(kLeft - 160), x1 = Coord(kLeft + kW * 16 + 160);
  const Coord y0 = Coord(kBottom - 160), y1 = Coord(kBottom + kH * 16 + 160);
  std::vector<uint16_t> w(kInstHeaderWords + kSubpathHeaderWords, 0);
  // The length is 0 for now and is filled in by index at the end, because a pointer into the
  // vector would dangle once Append makes it grow.
  SetAtomHeader(w.data(), AF_BUILT, AT_INST, 0);
  MakeSubpathAtom(w.data() + kInstHeaderWords, nullptr, 0, x0, x1, y0, y1);
  std::vector<uint16_t> line(kLineStyleWords, 0);
  MakeLineStyleAtom(line.data(), FK_NONE);
  Append(w, line);
  std::vector<uint16_t> params(kTextureWords, 0);
  SetAtomHeader(params.data(), FK_TEXTURE, AT_FILL, kTextureWords);
  params[kTexStyle] = uint16_t(style);
  // Must agree with the number of colour atoms appended right after the parameters, here two.
  params[kTexColorCount] = 2;
  const uint8_t bytes[8] = {40, 40, 128, 64, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) SetAtomByte(params.data(), kTexParamsByte + i, bytes[i]);
  Append(w, params);
  Append(w, Colour(20, 240, 200));
  Append(w, Colour(160, 10, 40));
  Append(w, Point(AT_MOVE_TO, x0, y0));
  Append(w, Point(AT_LINE_TO, x1, y0));
  Append(w, Point(AT_LINE_TO, x1, y1));
  Append(w, Point(AT_LINE_TO, x0, y1));
  Append(w, Point(AT_LINE_TO, x0, y0));
  // Both lengths have to wait for the last Append: the subpath's leaves out the object header in
  // front of it, the object's covers all the words.
  w[kInstHeaderWords + 1] = uint16_t(w.size() - kInstHeaderWords);
  w[1] = uint16_t(w.size());
  return w;
}

void BM_FullViewTexturedFill(benchmark::State& state) {
  StartEmptyDrawing(1);
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = 1;
  std::vector<uint16_t> object = TexturedView(short(state.range(0)));
  rq.data = object.data();
  rq.count = uint16_t(object.size());
  ListMgr(LM_APPEND, &rq);
  AllocTextureBuffers();
  BenchView view(kViewPreview, kLeft, Coord(kBottom + kH * 16));
  for (auto _ : state) view.Redraw();
  // Items are pixels, 786432 to a redraw.
  state.SetItemsProcessed(state.iterations() * kW * kH);
  ListMgr(LM_FREE_ALL, &rq);
}
BENCHMARK(BM_FullViewTexturedFill)
    ->ArgName("style")
    ->Arg(TS_NOISE)
    ->Arg(TS_ROUGH)
    ->Arg(TS_ROCKY)
    ->Arg(TS_GASEOUS)
    ->Arg(TS_MARBLE)
    ->Arg(TS_WOOD)
    ->Arg(TS_SPATTER)
    ->Unit(benchmark::kMillisecond);

}  // namespace
