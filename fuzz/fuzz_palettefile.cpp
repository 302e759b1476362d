// Loads arbitrary bytes as a palette file into the drawing's palette, then
// reads every entry and refreshes their colours; nothing may crash, read
// outside the data or copy a tile past the tile buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <win16/win16.h>

#include "base/atombuffer.h"
#include "color/drawingpalette.h"
#include "fuzz_support.h"
#include "model/liststore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = AllocAtomBuffer() == 0 && std::atexit(FreeAtomBuffer) == 0;
  if (!ready || size > fuzzsupport::kMaxInput) return 0;
  std::string path = fuzzsupport::WriteInput("input.qwp", data, size);
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  ClearPaletteList();
  PaletteRequest load{};
  std::snprintf(load.fileName, sizeof load.fileName, "%s", path.c_str());
  PaletteCommand(PO_LOAD_FILE, &load);
  int16_t count = CountPaletteColors();
  for (int16_t i = 0; i <= count; ++i) {
    PaletteRequest get{};
    get.index = i;
    PaletteCommand(PO_GET_ENTRY, &get);
  }
  RefreshPaletteColors();
  ListMgr(LM_FREE_ALL, &rq);
  return 0;
}
