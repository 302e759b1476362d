// A true-colour image drawn by the graphics interface library's built-in
// device into a memory metafile: one cell array of n x n 24-bit cells
// (counted into the colour histogram, turned into DIB order, written as a
// StretchDIBits record) and the end of the picture, which reduces the
// picture's colours to 255 by median cut. The time should grow with the
// pixels: 500, 1000 and 2000 cells a side.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <cgipacket.h>
#include <win16/win16.h>

#include "cgi/gdihandlers.h"
#include "cgi/instance.h"

namespace {

using namespace cgi;

const KwzExport kExports[1] = {{0, "dd_entry", KWZ_PROC(DD_ENTRY)}};
const bool kRegistered = (KernelRegisterBuiltinModule("CGIBENCH", kExports, 1, FALSE), true);

std::vector<uint8_t> Packet(uint16_t opcode, std::vector<int16_t> words, const void* tail = nullptr,
                            size_t tailBytes = 0) {
  std::vector<uint8_t> b;
  auto put = [&b](int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(unsigned(v) >> 8));
  };
  put(opcode);
  put(0);
  for (int16_t w : words) put(w);
  const auto* t = static_cast<const uint8_t*>(tail);
  b.insert(b.end(), t, t + tailBytes);
  uint16_t n = uint16_t(b.size() - 4);
  b[2] = uint8_t(n);
  b[3] = uint8_t(n >> 8);
  return b;
}

void Send(const std::vector<uint8_t>& p) { DirectElementHandler(PacketOpcode(p.data()))(p.data()); }

// Cells of many colours: a smooth field with a little noise.
std::vector<uint8_t> Image(int n) {
  uint32_t stride = (uint32_t(n) * 3 + 3) & ~3u;
  std::vector<uint8_t> cells(size_t(stride) * n);
  uint32_t seed = 1;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      seed = seed * 1103515245u + 12345u;
      uint8_t* c = cells.data() + size_t(y) * stride + 3 * x;
      c[0] = uint8_t(x * 255 / n);
      c[1] = uint8_t(y * 255 / n);
      c[2] = uint8_t((seed >> 16) & 0xFF);
    }
  return cells;
}

void CellArrayIntoMetafile(benchmark::State& state) {
  (void)kRegistered;
  int n = int(state.range(0));
  std::vector<uint8_t> cells = Image(n);
  const uint8_t* pointer = cells.data();
  int16_t pqr[6] = {0, 32000, 32000, 0, 32000, 32000};
  std::vector<uint8_t> cellArray = Packet(OP_CELLARRAY, {pqr[0], pqr[1], pqr[2], pqr[3], pqr[4], pqr[5], int16_t(n),
                                                         int16_t(n), -24, 1},
                                          &pointer, sizeof pointer);
  for (auto _ : state) {
    HGLOBAL setup = CreateDefaultSetup();
    HGLOBAL h = _C_OPENCGI();
    CgiCallbackBlock callback{};
    char deviceName[] = "CGIBENCH";
    if (_C_INIT(h, "", deviceName, 0, setup.value, &callback) != 0) {
      state.SkipWithError("the device did not open");
      break;
    }
    FindElementHandler(OP_BEGINMF)(Packet(OP_BEGINMF, {}).data());
    Send(Packet(OP_BEGINPIC, {}));
    Send(Packet(OP_VDCEXTENT, {0, 0, 32000, 32000}));
    Send(Packet(OP_DEVICEVIEWPORT, {0, 0, int16_t(n - 1), int16_t(n - 1)}));
    Send(Packet(OP_BEGINPICBODY, {}));
    Send(cellArray);
    Send(Packet(OP_ENDPIC, {}));
    _C_TERM(h);
    _C_CLOSECGI(h);
    DestroySetup(setup);
    if (callback.memory) DeleteMetaFile(HMETAFILE(callback.memory));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
}
BENCHMARK(CellArrayIntoMetafile)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
