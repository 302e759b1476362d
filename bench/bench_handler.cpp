// The object handler drawing a textured drawing on the raster printer at
// 300 dots per inch: a letter page (8.5 x 11 inches) whose metafile holds
// one textured rectangle as wide as the argument's percentage of the page
// and as high as the page, so the time is to be read per textured pixel.
#include <benchmark/benchmark.h>
#include <win16/win16.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "olehandler/nativedraw.h"

namespace {

constexpr int kDpi = 300;
// The page in metafile units (288 an inch) and in drawing units.
constexpr int kPageWidth = 2448, kPageHeight = 3168;

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b, uint16_t(v >> 16));
}
void PutChunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body) {
  b.insert(b.end(), id, id + 4);
  Put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}

// The drawing's Native data: its extent and a metafile of one textured
// rectangle of the given width (metafile units) over the page's height.
HGLOBAL TexturedPage(int width, uint16_t style) {
  HDC dc = CreateMetaFile(nullptr);
  std::vector<uint8_t> comment = {'Z', 'M', 'C', ' ', 't', 'd', 'a', 't'};
  Put16(comment, style);
  Put16(comment, 0);
  for (uint8_t p : {40, 60, 100, 30, 0, 0, 0, 0, 2}) comment.push_back(p);
  Put32(comment, RGB(200, 30, 40));
  Put32(comment, RGB(20, 40, 220));
  Escape(dc, MFCOMMENT, int(comment.size()), comment.data(), nullptr);
  const POINT r[5] = {{0, 0}, {width, 0}, {width, kPageHeight}, {0, kPageHeight}, {0, 0}};
  Polygon(dc, r, 5);
  HMETAFILE mf = CloseMetaFile(dc);
  HGLOBAL bits = GetMetaFileBits(mf);
  const auto* p = static_cast<const uint8_t*>(GlobalLock(bits));
  std::vector<uint8_t> metafile(p, p + GlobalSize(bits));
  GlobalUnlock(bits);
  DeleteMetaFile(mf);
  std::vector<uint8_t> header(40, 0);
  const int16_t extent[4] = {0, int16_t(kPageWidth * 4 - 1), 0, int16_t(kPageHeight * 4 - 1)};
  std::memcpy(header.data() + 6, extent, sizeof extent);
  std::vector<uint8_t> body = {'Q', 'W', 'R', 'W'};
  PutChunk(body, "DRHD", header);
  PutChunk(body, "OWMF", metafile);
  std::vector<uint8_t> form;
  PutChunk(form, "RIFF", body);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(form.size()));
  std::memcpy(GlobalLock(h), form.data(), form.size());
  GlobalUnlock(h);
  return h;
}

HDC RasterPrinter() {
  HINSTANCE lib = LoadLibrary("RASTER.DRV");
  auto edm = reinterpret_cast<LPFNDEVMODE>(GetProcAddress(lib, "ExtDeviceMode"));
  std::vector<uint8_t> bytes(size_t(edm(HWND(), lib, nullptr, "Raster Printer", "FILE:", nullptr, nullptr, 0)));
  auto* dm = reinterpret_cast<DEVMODE*>(bytes.data());
  edm(HWND(), lib, dm, "Raster Printer", "FILE:", nullptr, nullptr, DM_OUT_BUFFER);
  dm->dmPrintQuality = kDpi;
  FreeLibrary(lib);
  return CreateDC("RASTER", "Raster Printer", "FILE:", dm);
}

void DrawTexturedPage(benchmark::State& state) {
  const int percent = int(state.range(0));
  const uint16_t style = uint16_t(state.range(1));
  const int width = kPageWidth * percent / 100;
  HGLOBAL native = TexturedPage(width, style);
  HDC printer = RasterPrinter();
  const std::string out = std::string(std::getenv("KWZ_WINDIR")) + "/bench_handler.ppm";
  DOCINFO di{sizeof(DOCINFO), "bench", out.c_str()};
  StartDoc(printer, &di);
  StartPage(printer);
  // The whole page at 300 dpi: 2550 x 3300 device pixels.
  const RECT bounds{0, 0, kPageWidth * kDpi / 288, kPageHeight * kDpi / 288};
  for (auto _ : state) benchmark::DoNotOptimize(DrawNative(printer, HDC(), &bounds, "", native));
  AbortDoc(printer);
  DeleteDC(printer);
  GlobalFree(native);
  const int64_t pixels = int64_t(bounds.right) * percent / 100 * bounds.bottom;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["textured pixels"] = double(pixels);
}
// Widths of a quarter, half and the whole page: Noise, Rocky and Marble.
BENCHMARK(DrawTexturedPage)
    ->ArgsProduct({{25, 50, 100}, {1, 3, 5}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The Windows directory is a scratch folder of the run's own.
struct ScratchWindowsDirectory {
  ScratchWindowsDirectory() {
    if (std::getenv("KWZ_WINDIR")) return;
    static std::string dir = "/tmp/kwz_bench_handler";
    mkdir(dir.c_str(), 0755);
    setenv("KWZ_WINDIR", dir.c_str(), 1);
  }
} scratch;

}  // namespace
