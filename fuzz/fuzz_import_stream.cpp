// Feeds arbitrary bytes to the program's element-stream receiver through its
// device entry, as an import filter's packets arrive, over an empty drawing
// inside one import: the stream is cut into writes at points the input
// chooses, with a read after each, so packets split anywhere, overflow and
// replies are taken as they come. Whatever handlers the import device has
// installed run under it (the import device builds its objects, bitmaps
// among them). Nothing may read outside a packet, and the drawing and the
// import state must be whole afterwards.
//
// Input: byte 0 picks the packet buffer's size and byte 1 the overflow
// buffer's; bytes 2 and 3 seed the cut points; the rest is the stream.
#include "fuzz_support.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/atombuffer.h"
#include "exchange/drawstate.h"
#include "exchange/importdevice.h"
#include "exchange/importreceiver.h"
#include "exchange/importsink.h"
#include "model/bitmaps.h"
#include "model/liststore.h"
#include "model/modify.h"

namespace {

// Sizes small enough that packets overflow often, and the library's own.
constexpr uint16_t kPacketSizes[4] = {64, 256, 1024, 8196};
constexpr uint16_t kOverflowSizes[4] = {0, 512, 4096, 65532};

void FreshDrawing() {
  fuzzsupport::WindowsDir();
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  rq.list = LIST_FIRST_LAYER;
  ListMgr(LM_CREATE, &rq);
  ListCurrentLayer = LIST_FIRST_LAYER;
  AllocAtomBuffer();
  Modify(MK_FREE, nullptr);
  Modify(MK_INITIALISE, nullptr);
  MessageBoxJournalClear();
  ClearImportColorTable();
  ResetChartPictures();
}

// The stream, copied into blocks of exactly the write's length, so that a
// read past what the filter handed over is caught.
int16_t WriteExactly(const uint8_t* bytes, size_t n) {
  std::vector<uint8_t> copy(bytes, bytes + n);
  return ImportDdEntry(cgi::DD_WRITE, copy.data(), uint16_t(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > fuzzsupport::kMaxInput) return 0;
  FreshDrawing();
  SaveDrawingState();
  cgi::CgiCallbackBlock callback{};
  char spec[] = "FILTER";
  cgi::DeviceOpenBlock block{};
  block.outputName = "";
  block.driverSpec = spec;
  block.packetSize = kPacketSizes[data[0] & 3];
  block.overflowSize = kOverflowSizes[data[1] & 3];
  block.callback = &callback;
  if (ImportDdEntry(cgi::DD_OPEN, &block, sizeof block) == cgi::CGI_OK) {
    uint32_t seed = uint32_t(data[2] | data[3] << 8) | 1;
    const uint8_t* stream = data + 4;
    size_t left = size - 4;
    uint8_t reply[512];
    while (left > 0) {
      // A cut between 1 and 300 bytes on, from a small generator.
      seed = seed * 1103515245u + 12345u;
      size_t n = std::min<size_t>(left, 1 + (seed >> 16) % 300);
      WriteExactly(stream, n);
      ImportDdEntry(cgi::DD_READ, reply, sizeof reply);
      stream += n;
      left -= n;
    }
    ImportDdEntry(cgi::DD_CLOSE, nullptr, 0);
  }
  RestoreDrawingState();
  if (ImportDevice() || OpenImportObject.buffer || ImportGroupId != 0) std::abort();
  if (GlobalFlags(AtomBuffer) & GMEM_LOCKCOUNT) std::abort();
  // Every input leaves nothing behind, so that leaks show.
  Modify(MK_FREE, nullptr);
  FreeBitmapTable();
  FreeAtomBuffer();
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  return 0;
}
