// Loads arbitrary bytes as a binary colour set file and asks for its title,
// then reads every entry, adds one and searches the set; nothing may crash
// or read outside the file's data or the set's atoms.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <win16/win16.h>

#include "base/atombuffer.h"
#include "color/namedcolors.h"
#include "fuzz_support.h"
#include "model/liststore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = AllocAtomBuffer() == 0 && std::atexit(FreeAtomBuffer) == 0;
  if (!ready || size > fuzzsupport::kMaxInput) return 0;
  std::string path = fuzzsupport::WriteInput("input.qwc", data, size);
  ListRequest lr{};
  ListMgr(LM_FREE_ALL, &lr);
  ListMgr(LM_INIT, &lr);
  char fileName[kSetFileNameChars];
  int16_t textFlag = 0;
  ColorSetRequest rq{};
  rq.fileName = fileName;
  rq.textFlag = &textFlag;
  rq.list = LIST_COLOR_SET_259;
  std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
  NamedColorSetCommand(CSO_FILE_INFO, &rq);
  std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
  if (NamedColorSetCommand(CSO_LOAD_BINARY, &rq)) {
    NamedColorSetCommand(CSO_READ_HEADER, &rq);
    int16_t count = rq.index;
    for (int16_t i = 0; i <= count; ++i) {
      rq.index = i;
      NamedColorSetCommand(CSO_GET_ENTRY, &rq);
    }
    NamedColorSetCommand(CSO_ADD_ENTRY, &rq);
    NamedColorSetCommand(CSO_FIND_NEAREST, &rq);
  }
  ListMgr(LM_FREE_ALL, &lr);
  return 0;
}
