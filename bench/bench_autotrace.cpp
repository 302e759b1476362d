// Autotrace: a marquee over the whole of a 1000 x 1000 8-bit picture of many
// colour areas (ImageMagick's plasma reduced to 8 colours) and a click
// beside one large circle on a 1000 x 1000 picture, both shown at two
// drawing units a pixel. The marquee's cost grows with the pixels (the scan
// and the flood marking) plus the contours followed and fitted; the click's
// with the rings searched to the edge plus the one contour.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/settings.h"
#include "effects/autotrace.h"
#include "empty_drawing.h"
#include "model/atoms.h"
#include "model/bitmaps.h"

namespace {

constexpr int16_t kLayer = 10;
constexpr int kSide = 1000;
constexpr int kScale = 2;

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

// ImageMagick's picture, widened to 8 bits a pixel: the header block
// (header and table) and the bits block of a bitmap table entry.
uint16_t MakePicture(const std::string& drawing) {
  std::string path = "/tmp/bench_autotrace.bmp";
  std::string cmd = "convert -size 1000x1000 " + drawing + " -type Palette -compress none BMP3:" + path + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return 0;
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), {});
  if (d.size() < 54) return 0;
  uint32_t offset = Le32(d, 10), size = Le32(d, 14), colours = Le32(d, 46);
  int bits = d[28], width = int(Le32(d, 18)), height = int(Le32(d, 22));
  if (!colours) colours = 1u << bits;
  HGLOBAL header = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 4 * 256);
  auto* h = static_cast<uint8_t*>(GlobalLock(header));
  std::copy(d.begin() + 14, d.begin() + 54, h);
  h[14] = 8;
  h[32] = h[33] = h[34] = h[35] = 0;  // 256 entries
  std::copy(d.begin() + 14 + size, d.begin() + 14 + size + 4 * colours, h + 40);
  GlobalUnlock(header);
  size_t in = (size_t(width) * bits + 31) / 32 * 4, out = (size_t(width) + 3) / 4 * 4;
  HGLOBAL rows = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(out * height));
  auto* b = static_cast<uint8_t*>(GlobalLock(rows));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t byte = d[offset + y * in + x * bits / 8];
      b[y * out + x] = uint8_t(byte >> (8 - bits - (x * bits) % 8) & ((1 << bits) - 1));
    }
  GlobalUnlock(rows);
  return AddBitmapEntry(header, rows);
}

std::vector<uint16_t> AtomFor(uint16_t entry) {
  std::vector<uint16_t> a(kBitmapWords, 0);
  SetAtomHeader(a.data(), 0x80, AT_BITMAP, kBitmapWords);
  int16_t placement[8] = {0, kScale * kSide, 0, kScale * kSide, 0, 0, kScale * kSide, kScale * kSide};
  for (int i = 0; i < 8; ++i) SetAtomWord(a.data(), kBitmapPlacement + i, uint16_t(placement[i]));
  SetAtomWord(a.data(), kBitmapRef, entry);
  return a;
}

void Run(benchmark::State& state, const std::string& drawing, CoordPoint start, CoordPoint end) {
  StartEmptyDrawingWithEngine(kLayer);
  uint16_t entry = MakePicture(drawing);
  if (!entry) {
    state.SkipWithError("ImageMagick missing");
    return;
  }
  std::vector<uint16_t> atom = AtomFor(entry);
  SetTracePoints(5);
  SetTraceCorners(5);
  TraceFilter = 8;
  for (auto _ : state) {
    state.PauseTiming();
    StartEmptyDrawingWithEngine(kLayer);
    state.ResumeTiming();
    TraceBitmap(start, end, atom.data(), 1);
  }
  FreeBitmapTable();
}

void BM_MarqueeOverPlasma(benchmark::State& state) {
  Run(state, "plasma:fractal -seed 7 -colors 8", CoordPoint{-10, kScale * kSide + 10},
      CoordPoint{kScale * kSide + 10, -10});
}
BENCHMARK(BM_MarqueeOverPlasma)->Unit(benchmark::kMillisecond);

void BM_ClickBesideALargeCircle(benchmark::State& state) {
  CoordPoint beside{Coord(kScale * 60), Coord(kScale * 500)};
  Run(state, "xc:white +antialias -fill 'rgb(200,0,0)' -draw 'circle 500,500 900,500'", beside, beside);
}
BENCHMARK(BM_ClickBesideALargeCircle)->Unit(benchmark::kMillisecond);

}  // namespace
