// The import device fed as a filter feeds it, through the program's device
// entry: polygons of 30 points, each one object of the drawing, and the
// bands of one cell array gathered into one bitmap. Both should grow
// linearly with the number of elements.
#include <benchmark/benchmark.h>

#include <cgipacket.h>

#include <vector>

#include "base/settings.h"
#include "empty_drawing.h"
#include "exchange/drawstate.h"
#include "exchange/importdevice.h"
#include "exchange/importreceiver.h"
#include "model/bitmaps.h"

namespace {

constexpr int16_t kLayer = 10;

std::vector<uint8_t> Packet(uint16_t opcode, const std::vector<int16_t>& words) {
  std::vector<uint8_t> p = {uint8_t(opcode), uint8_t(opcode >> 8), uint8_t(words.size() * 2),
                            uint8_t(words.size() * 2 >> 8)};
  for (int16_t w : words) {
    p.push_back(uint8_t(w));
    p.push_back(uint8_t(uint16_t(w) >> 8));
  }
  return p;
}

void Write(std::vector<uint8_t>& bytes) { ImportDdEntry(cgi::DD_WRITE, bytes.data(), uint16_t(bytes.size())); }

// An import of one picture: the drawing state saved, the device open and in
// the picture body; the stream is written by the caller.
class Import {
 public:
  Import() {
    StartEmptyDrawingWithEngine(kLayer);
    SaveDrawingState();
    InstallImportDevice();
    block_.packetSize = 8192;
    block_.overflowSize = 16384;
    block_.driverSpec = spec_;
    block_.callback = &callback_;
    ImportDdEntry(cgi::DD_OPEN, &block_, sizeof block_);
    for (uint16_t op : {cgi::OP_BEGINMF, cgi::OP_BEGINPIC, cgi::OP_BEGINPICBODY}) {
      std::vector<uint8_t> p = Packet(op, {});
      Write(p);
    }
  }
  ~Import() {
    ImportDdEntry(cgi::DD_CLOSE, nullptr, 0);
    RestoreDrawingState();
    FreeBitmapTable();
  }
  Import(const Import&) = delete;
  Import& operator=(const Import&) = delete;

 private:
  cgi::DeviceOpenBlock block_{};
  cgi::CgiCallbackBlock callback_{};
  char spec_[8] = "FILTER";
};

void BM_Polygons(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<int16_t> ring;
  for (int i = 0; i < 30; ++i) {
    ring.push_back(int16_t(1000 + (i % 2 ? 300 : 900) * (i % 4 < 2 ? 1 : -1) / 2 + i * 20));
    ring.push_back(int16_t(1000 + i * 37));
  }
  std::vector<uint8_t> polygon = Packet(cgi::OP_POLYGON, ring);
  for (auto _ : state) {
    Import import;
    for (int i = 0; i < n; ++i) Write(polygon);
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Polygons)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_CellArrayBands(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<uint8_t> begin = Packet(cgi::OP_GDP, {cgi::GDP_BEGINCELLARRAY, 3, 0, int16_t(n), 256, 0, 0, 0, 14,
                                                    256, int16_t(n), 8, 0, 0, 0, 0});
  std::vector<uint8_t> end = Packet(cgi::OP_GDP, {cgi::GDP_ENDCELLARRAY, 0, 0});
  std::vector<std::vector<uint8_t>> bands;
  for (int i = 0; i < n; ++i) {
    std::vector<int16_t> w = {0, int16_t(n - i), 256, int16_t(n - i - 1), 0, int16_t(n - i - 1), 256, 1, 8, 0};
    w.resize(w.size() + 128, int16_t(i * 0x0101));
    bands.push_back(Packet(cgi::OP_CELLARRAY, w));
  }
  for (auto _ : state) {
    Import import;
    Write(begin);
    for (auto& band : bands) Write(band);
    Write(end);
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CellArrayBands)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
