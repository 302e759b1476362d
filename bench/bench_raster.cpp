// Writing and reading back a photograph-sized picture (4000 x 3000, and a
// quarter and a sixteenth of it, to show the cost is linear in pixels) as a
// 24-bit LZW TIFF, an 8-bit GIF and an 8-bit PCX. A 24-bit picture of
// 4000 x 3000 (36 MB of rows) is more than one memory block holds, so the
// 24-bit TIFF is read back at 4000 x 1300, the largest that fits.
#include <benchmark/benchmark.h>

#include <win16/win16.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "base/bytes.h"
#include "base/res/strings.h"
#include "exchange/rasterread.h"
#include "exchange/rasterwrite.h"

namespace {

// A moveable 8-bit DIB with a grey table: smooth shading with texture, so
// the encoders meet both runs and detail.
HGLOBAL MakePlane(int width, int height, int seed) {
  // Rows of a DIB start on four-byte boundaries, so the width is rounded up: 1001 pixels would
  // take 1004 bytes, while the widths used here, 1000, 2000 and 4000, need no padding.
  uint32_t stride = (uint32_t(width) + 3) / 4 * 4;
  // One block holds the 40-byte header, the grey table of 256 four-byte entries (1024 bytes) and
  // then the rows.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 40 + 1024 + stride * uint32_t(height));
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  std::memset(p, 0, 40 + 1024);
  PutLe32(p, 40);
  PutLe32(p + 4, uint32_t(width));
  // A positive height means the rows are stored bottom up, so y = 0 below is the lowest row of the
  // picture.
  PutLe32(p + 8, uint32_t(height));
  PutLe16(p + 12, 1);
  PutLe16(p + 14, 8);
  for (int i = 0; i < 256; ++i) p[40 + 4 * i] = p[41 + 4 * i] = p[42 + 4 * i] = uint8_t(i);
  uint8_t* rows = p + 40 + 1024;
  // The seed makes the planes of one picture differ, yet every run gets the same pixels and so the
  // same work for the encoders.
  uint32_t noise = uint32_t(seed) * 2654435761u + 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      // The shade rises by one every 16 columns and every 12 rows, plus 0 to 7 of noise, and wraps
      // at 256. At x = 160, y = 120, seed 1 it is 10 + 10 + 40, so 60 to 67.
      rows[size_t(y) * stride + x] = uint8_t((x / 16 + y / 12 + seed * 40) + ((noise >> 16) & 7));
    }
  GlobalUnlock(h);
  return h;
}

// Owns its planes and frees them when it goes out of scope, so it must not be copied and has to
// outlive the write that uses it. Without three, the last two handles stay null and are skipped on
// release.
struct Picture {
  HGLOBAL planes[3];
  Picture(int width, int height, bool three) {
    for (int c = 0; c < 3; ++c) planes[c] = c == 0 || three ? MakePlane(width, height, c) : HGLOBAL();
  }
  ~Picture() {
    for (HGLOBAL h : planes)
      if (h) GlobalFree(h);
  }
};

struct Form {
  int16_t fileType, colourType, compression;
};
const Form kTiff24 = {RF_TIFF, RT_TRUE_COLOUR, kTiffLzw};
const Form kGif8 = {RF_GIF, RT_COLOURS256, 0};
const Form kPcx8 = {RF_PCX, RT_COLOURS256, 0};

// The process id keeps runs started side by side from overwriting each other's files.
std::string PathFor(const Form& f) {
  return "/tmp/kwz-bench-raster-" + std::to_string(getpid()) + "-" + std::to_string(f.fileType);
}

void Write(benchmark::State& state, const Form& f) {
  const int width = int(state.range(0)), height = int(state.range(1));
  Picture picture(width, height, f.colourType == RT_TRUE_COLOUR);
  std::string path = PathFor(f);
  for (auto _ : state) {
    uint16_t result = WriteRasterFile(f.fileType, path.c_str(), f.colourType, 300, f.compression, kTiffIntel,
                                      picture.planes[0], picture.planes[1], picture.planes[2]);
    if (result) state.SkipWithError("the write failed");
  }
  // The size is taken once, after the timed loop, from the file the last iteration left.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file) {
    std::fseek(file, 0, SEEK_END);
    state.counters["file MB"] = double(std::ftell(file)) / 1e6;
    std::fclose(file);
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void Read(benchmark::State& state, const Form& f) {
  const int width = int(state.range(0)), height = int(state.range(1));
  std::string path = PathFor(f);
  {
    Picture picture(width, height, f.colourType == RT_TRUE_COLOUR);
    if (WriteRasterFile(f.fileType, path.c_str(), f.colourType, 300, f.compression, kTiffIntel, picture.planes[0],
                        picture.planes[1], picture.planes[2])) {
      state.SkipWithError("the write failed");
      return;
    }
  }
  for (auto _ : state) {
    HFILE file = _lopen(path.c_str(), OF_READ);
    HGLOBAL header{}, bits{};
    uint16_t result = ReadRasterFile(AppInstance, file, &header, &bits);
    // Closed before the result is looked at, so a failed read does not leave the file open.
    _lclose(file);
    if (result) {
      state.SkipWithError("the read failed");
      break;
    }
    // The reader leaves both blocks to its caller; unless freed here they would pile up with every
    // iteration.
    GlobalFree(header);
    GlobalFree(bits);
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void BM_WriteTiffLzw24(benchmark::State& state) { Write(state, kTiff24); }
void BM_ReadTiffLzw24(benchmark::State& state) { Read(state, kTiff24); }
void BM_WriteGif8(benchmark::State& state) { Write(state, kGif8); }
void BM_ReadGif8(benchmark::State& state) { Read(state, kGif8); }
void BM_WritePcx8(benchmark::State& state) { Write(state, kPcx8); }
void BM_ReadPcx8(benchmark::State& state) { Read(state, kPcx8); }

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({1000, 750})->Args({2000, 1500})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
}
// At three bytes a pixel, 4000 x 1300 makes 15.6 MB of rows; the smaller sizes are again a quarter
// and a sixteenth of it.
void ReadableTrueColourSizes(benchmark::internal::Benchmark* b) {
  b->Args({1000, 325})->Args({2000, 650})->Args({4000, 1300})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_WriteTiffLzw24)->Apply(Sizes);
BENCHMARK(BM_ReadTiffLzw24)->Apply(ReadableTrueColourSizes);
BENCHMARK(BM_WriteGif8)->Apply(Sizes);
BENCHMARK(BM_ReadGif8)->Apply(Sizes);
BENCHMARK(BM_WritePcx8)->Apply(Sizes);
BENCHMARK(BM_ReadPcx8)->Apply(Sizes);
