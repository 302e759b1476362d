// Blended fills over a whole 1024 x 768 view at 100 %: a radial fill of 256
// circle bands, the same as a five-point star, and a linear gradient of 256
// bands, each drawn on the screen path.
#include <benchmark/benchmark.h>

#include <vector>

#include <win16/win16.h>

#include "base/viewtable.h"
#include "model/atoms.h"
#include "render/blendfills.h"
#include "render/fills.h"
#include "render/renderstate.h"
#include "render/viewmapping.h"

namespace {

constexpr int kW = 1024, kH = 768;
// At 16 units a pixel the view spans 16384 by 12288 units, so its right edge lies at 2384 and its
// top at -1712.
constexpr Coord kLeft = -14000, kBottom = -14000;
constexpr uint16_t kSteps = 256;

// A subpath over the whole view holding a blended fill from red to white.
std::vector<uint16_t> FillContainer(uint8_t kind, uint8_t shape) {
  int words = kind == FK_GRADIENT ? kGradientWords : kRadialWords;
  // Zeroed, so the fill fields not set below stay 0; the room is for the header, the fill and its
  // two colour atoms.
  std::vector<uint16_t> w(kSubpathHeaderWords + words + 2 * kSolidFillWords, 0);
  MakeSubpathAtom(w.data(), nullptr, 0, kLeft, Coord(kLeft + kW * 16), kBottom, Coord(kBottom + kH * 16));
  // The length has to cover the fill and colours as well as the header, so it replaces what
  // MakeSubpathAtom wrote.
  SetAtomLength(w.data(), uint16_t(w.size()));
  uint16_t* p = w.data() + kSubpathHeaderWords;
  SetAtomHeader(p, kind, AT_FILL, uint16_t(words));
  p[kGradColorCount] = 2;
  p[kGradSteps] = kSteps;
  p[kGradStartBlend] = 1;
  p[kGradEndBlend] = kSteps;
  if (kind == FK_RADIAL) SetAtomByte(p, kRadShapeByte, shape);
  // The colour atoms follow the fill directly, as many as kGradColorCount says.
  uint16_t* c = p + words;
  // Display bytes two and three hold red and green, as byte 0 holds blue; byte 1 stays 0 in both
  // colours.
  const uint8_t colours[2][4] = {{0, 0, 255, 0}, {255, 0, 255, 255}};
  for (const auto& colour : colours) {
    SetAtomHeader(c, FK_COLOR, AT_FILL, kSolidFillWords);
    for (int b = 0; b < 4; ++b) SetAtomByte(c, kColorDisplayByte + b, colour[b]);
    c += kSolidFillWords;
  }
  return w;
}

void RunFill(benchmark::State& state, uint8_t kind, uint8_t shape) {
  ResetViewTable();
  HDC screen = GdiTestScreenDC();
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, kW, kH);
  HGDIOBJ old = SelectObject(dc, bm);
  ViewSlot& v = ViewSlots[0];
  v.inUse = 1;
  v.zoomIndex = 3;
  v.originX = kLeft;
  // The origin is the top left corner of the subpath's box, y growing upwards, so the fill covers
  // the bitmap exactly.
  v.originY = Coord(kBottom + kH * 16);
  // Comes after the slot is filled in, since the transform is set up from view 0's placement.
  SetupViewTransformAt(PlacementOfView(0));
  Render.colorMode = kColorModeDirect;
  // A new DC has a black pen, which would outline shapes drawn with it.
  SelectObject(dc, GetStockObject(NULL_PEN));
  std::vector<uint16_t> w = FillContainer(kind, shape);
  const uint16_t* params = w.data() + kSubpathHeaderWords;
  for (auto _ : state) {
    uint16_t stopped = kind == FK_GRADIENT ? RenderGradientFill(dc, w.data(), params, nullptr, 0, 0.0, FRM_SCREEN, 0, -1)
                                           : RenderRadialFill(dc, w.data(), params, nullptr, 0, 0.0, FRM_SCREEN, 0, -1);
    benchmark::DoNotOptimize(stopped);
  }
  // An item is one band, so the rate reads as bands a second.
  state.SetItemsProcessed(state.iterations() * kSteps);
  // The bitmap must leave the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

void BM_RadialCircle256FullView(benchmark::State& state) { RunFill(state, FK_RADIAL, RS_CIRCLE); }
void BM_RadialStar256FullView(benchmark::State& state) { RunFill(state, FK_RADIAL, RS_STAR5); }
// The shape is ignored here: FillContainer stores it for radial fills only.
void BM_LinearGradient256FullView(benchmark::State& state) { RunFill(state, FK_GRADIENT, 0); }
BENCHMARK(BM_RadialCircle256FullView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadialStar256FullView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearGradient256FullView)->Unit(benchmark::kMillisecond);

}  // namespace
