/*
 * Answers a driver's device entry and records what it is given. Entry switches on the call type: a
 * write appends to pending, from which TakeCompletePackets cuts whole packets, and a read is
 * served from reply. All of it lives in the one g_state, whose address the export table hands out
 * through RecorderState, so a test can set the answers and inspect the calls there.
 */
#include "recorder.h"

#include <ddentry.h>
#include <win16/win16.h>

#include <algorithm>
#include <cstring>

namespace {

RecorderState g_state;

RecorderState* State() { return &g_state; }

void TakeCompletePackets() {
  std::vector<uint8_t>& p = g_state.pending;
  while (p.size() >= 4) {
    // Bytes 2 and 3 hold the payload length, low byte first, without the 4 header bytes: 0x05 and
    // 0x01 give 261 + 4 = 265.
    size_t total = size_t(p[2] | p[3] << 8) + 4;
    if (p.size() < total) return;
    g_state.packets.emplace_back(p.begin(), p.begin() + total);
    p.erase(p.begin(), p.begin() + total);
  }
}

int16_t Entry(int16_t type, void* buffer, uint16_t length) {
  switch (type) {
    case cgi::DD_VERSION:
      std::memcpy(buffer, &g_state.version, 4);
      return 4;
    case cgi::DD_OPEN: {
      auto* b = static_cast<cgi::DeviceOpenBlock*>(buffer);
      ++g_state.opens;
      g_state.outputName = b->outputName ? b->outputName : "";
      g_state.driverSpec = b->driverSpec ? b->driverSpec : "";
      g_state.driverPath = b->driverPath ? b->driverPath : "";
      g_state.filterDirectory = b->filterDirectory ? b->filterDirectory : "";
      g_state.packetSize = b->packetSize;
      g_state.overflowSize = b->overflowSize;
      g_state.cgiInstance = b->cgiInstance;
      return g_state.openResult;
    }
    case cgi::DD_WRITE: {
      g_state.writes.push_back(length);
      const auto* bytes = static_cast<const uint8_t*>(buffer);
      g_state.pending.insert(g_state.pending.end(), bytes, bytes + length);
      TakeCompletePackets();
      // shortBy lowers just the reported count; the bytes were all stored above.
      return int16_t(length - g_state.shortBy);
    }
    case cgi::DD_READ: {
      // A reply longer than length keeps its tail for the next read.
      uint16_t n = uint16_t(std::min<size_t>(length, g_state.reply.size()));
      std::memcpy(buffer, g_state.reply.data(), n);
      g_state.reply.erase(g_state.reply.begin(), g_state.reply.begin() + n);
      return int16_t(n);
    }
    case cgi::DD_CLOSE: ++g_state.closes; return 0;
  }
  return 0;
}

const KwzExport kExports[] = {
    {0, "dd_entry", KWZ_PROC(Entry)},
    {0, "RecorderState", KWZ_PROC(State)},
};
const KwzExportTable kTable = {"CGIRECORDER", kExports, 2};

}  // namespace

extern "C" __attribute__((visibility("default"))) const KwzExportTable* KwzModuleExports() { return &kTable; }
