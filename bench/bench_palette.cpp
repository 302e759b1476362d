// The fill brush cache on the 8-bit palette screen: a redraw of 10,000
// objects in 200 distinct colours, each filled with a brush of its colour
// (modes 7 and 8); and dithering a 1024 x 768 24-bit picture to the
// 16-colour and 256-colour layouts.
#include <benchmark/benchmark.h>

#include <vector>

#include <win16/win16.h>

#include "base/preferences.h"
#include "render/dither.h"
#include "render/outputpalette.h"
#include "render/renderstate.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kObjects = 10000, kColours = 200;

struct Object {
  RECT box;
  COLORREF colour;
};

// Objects anywhere on the screen, in colours picked at random from 200.
std::vector<Object> MakeObjects() {
  uint32_t seed = 1;
  auto next = [&seed] { return (seed = seed * 214013 + 2531011) >> 16 & 0x7FFF; };
  std::vector<COLORREF> palette;
  for (int i = 0; i < kColours; ++i) palette.push_back(RGB(next() & 0xFF, next() & 0xFF, next() & 0xFF));
  std::vector<Object> objects;
  for (int i = 0; i < kObjects; ++i) {
    int x = int(next() % (kW - 40)), y = int(next() % (kH - 40));
    objects.push_back(Object{RECT{x, y, x + 40, y + 40}, palette[next() % kColours]});
  }
  return objects;
}

void BrushCacheRedraw(benchmark::State& state, short mode) {
  GdiCreateScreen(kW, kH, 8);
  FramePreferences.dither = mode == kColorModeCube ? 1 : 0;
  ChooseOutputMode();
  HDC dc = GdiTestScreenDC();
  const std::vector<Object> objects = MakeObjects();
  SelectRealizePalette(dc);
  Render.colorMode = mode;
  for (auto _ : state) {
    ResetBrushCache();
    for (const Object& o : objects) {
      SelectCachedBrush(dc, o.colour);
      PatBlt(dc, o.box.left, o.box.top, 40, 40, PATCOPY);
    }
    ReleaseCachedBrush(dc);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  RestoreOldPalette(dc);
  DeleteAppPalette(dc);
  FramePreferences.dither = 0;
  GdiCreateScreen(640, 480, 24);
}

void BM_BrushCacheRedrawPaletteMode(benchmark::State& state) { BrushCacheRedraw(state, kColorModePalette); }
void BM_BrushCacheRedrawColourCube(benchmark::State& state) { BrushCacheRedraw(state, kColorModeCube); }
BENCHMARK(BM_BrushCacheRedrawPaletteMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrushCacheRedrawColourCube)->Unit(benchmark::kMillisecond);

// A 24-bit picture of smooth colour ramps with some noise.
std::vector<uint8_t> MakePicture() {
  std::vector<uint8_t> bits(size_t(kW) * 3 * kH);
  uint32_t seed = 7;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      seed = seed * 214013 + 2531011;
      uint8_t* p = &bits[(size_t(y) * kW + x) * 3];
      p[0] = uint8_t(x * 255 / kW);
      p[1] = uint8_t(y * 255 / kH);
      p[2] = uint8_t(((x + y) / 7 + (seed >> 28)) & 0xFF);
    }
  return bits;
}

void Dither(benchmark::State& state, int targetBits, short mode) {
  const std::vector<uint8_t> picture = MakePicture();
  const int32_t targetRowBytes = ((kW * targetBits + 31) / 32) * 4;
  std::vector<uint8_t> target(size_t(targetRowBytes) * kH);
  Render.colorMode = mode;
  for (auto _ : state) {
    int16_t ok = DitherBitmap(picture.data(), nullptr, 24, kW * 3, 0, 0, kW, kH, target.data(), int16_t(targetBits),
                              targetRowBytes, kW, kH);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
  Render.colorMode = kColorModeDirect;
}

// The 16-colour layout: Floyd-Steinberg to the standard order.
void BM_Dither1024x768To16Colours(benchmark::State& state) { Dither(state, 4, kColorModeSixteen); }
// The 256-colour layout: ordered dither to the colour cube, 4x4 cells.
void BM_Dither1024x768ToColourCube(benchmark::State& state) { Dither(state, 8, kColorModeCubeFine); }
BENCHMARK(BM_Dither1024x768To16Colours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dither1024x768ToColourCube)->Unit(benchmark::kMillisecond);

}  // namespace
