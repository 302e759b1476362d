/*
 * Acts as a loadable device driver that draws nothing and records how it is used. Written bytes
 * are gathered and cut into packets, while opens, closes and setup calls are counted and their
 * arguments noted. Everything lands in one static state, which a test reaches through the exported
 * RecDriverState; nothing here resets it.
 */
#include "recdriver.h"

#include <ddentry.h>
#include <win16/win16.h>

#include <cstring>

namespace {

RecDriverState g_state;
RecDriverState* State() { return &g_state; }
cgi::CgiCallbackBlock* g_callback = nullptr;

// One write may finish several packets or none; an incomplete tail waits for the next write.
void TakeCompletePackets() {
  std::vector<uint8_t>& p = g_state.pending;
  while (p.size() >= 4) {
    size_t total = size_t(p[2] | p[3] << 8) + 4;
    if (p.size() < total) return;
    g_state.packets.emplace_back(p.begin(), p.begin() + total);
    p.erase(p.begin(), p.begin() + total);
  }
}

int16_t Entry(int16_t type, void* buffer, uint16_t length) {
  switch (type) {
    case cgi::DD_VERSION: {
      uint32_t v = 0x01090002;
      std::memcpy(buffer, &v, 4);
      return 4;
    }
    case cgi::DD_OPEN: {
      auto* b = static_cast<cgi::DeviceOpenBlock*>(buffer);
      ++g_state.opens;
      // A std::string must not be built from a null pointer, so a null name is recorded as empty.
      g_state.outputName = b->outputName ? b->outputName : "";
      g_state.driverSpec = b->driverSpec ? b->driverSpec : "";
      g_state.setupOpened = b->setup;
      g_callback = b->callback;
      return g_state.openResult;
    }
    case cgi::DD_WRITE: {
      const auto* bytes = static_cast<const uint8_t*>(buffer);
      g_state.pending.insert(g_state.pending.end(), bytes, bytes + length);
      TakeCompletePackets();
      return int16_t(length);
    }
    case cgi::DD_READ: return 0;
    case cgi::DD_CLOSE:
      ++g_state.closes;
      // Only a device opened without an output name hands back memory, and this module does not
      // free it.
      if (g_callback && g_state.outputName.empty()) {
        HGLOBAL block = GlobalAlloc(GHND, 16);
        g_callback->memory = block.value;
        g_state.memoryGiven = block.value;
      }
      g_callback = nullptr;
      return 0;
  }
  return 0;
}

uint16_t CreateSetup(HINSTANCE, const char* iniPath, const char* mode, int16_t, int16_t) {
  ++g_state.creates;
  g_state.iniPath = iniPath ? iniPath : "";
  g_state.mode = mode ? mode : "";
  // Counted after the increment, so the first handle is 0x5001.
  g_state.setupMade = uint16_t(0x5000 + g_state.creates);
  return g_state.setupMade;
}
int16_t EditSetup(uint16_t, FARPROC, HWND) { return 0; }
int16_t DestroySetup(uint16_t) {
  ++g_state.destroys;
  return 0;
}

const KwzExport kExports[] = {
    {0, "dd_entry", KWZ_PROC(Entry)},
    {0, "CreateSetup", KWZ_PROC(CreateSetup)},
    {0, "EditSetup", KWZ_PROC(EditSetup)},
    {0, "DestroySetup", KWZ_PROC(DestroySetup)},
    {0, "RecDriverState", KWZ_PROC(State)},
};
const KwzExportTable kTable = {"RECDRV", kExports, sizeof kExports / sizeof kExports[0]};

}  // namespace

// C linkage and default visibility keep the symbol findable by its plain name.
extern "C" __attribute__((visibility("default"))) const KwzExportTable* KwzModuleExports() { return &kTable; }
