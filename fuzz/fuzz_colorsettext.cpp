// Reads arbitrary bytes as a text colour set file, then reads every entry,
// the file's title and saves the set again; nothing may crash or read
// outside a line or the set's atoms.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <win16/win16.h>

#include "color/namedcolors.h"
#include "fuzz_support.h"
#include "model/liststore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzsupport::kMaxInput) return 0;
  std::string path = fuzzsupport::WriteInput("input.clr", data, size);
  std::string copy = fuzzsupport::WindowsDir() + "/copy.clr";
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
  if (NamedColorSetCommand(CSO_LOAD_TEXT, &rq)) {
    NamedColorSetCommand(CSO_READ_HEADER, &rq);
    int16_t count = rq.index;
    for (int16_t i = 0; i <= count; ++i) {
      rq.index = i;
      NamedColorSetCommand(CSO_GET_ENTRY, &rq);
    }
    NamedColorSetCommand(CSO_FIND_NEAREST, &rq);
    std::snprintf(fileName, sizeof fileName, "%s", copy.c_str());
    NamedColorSetCommand(CSO_SAVE_TEXT, &rq);
  }
  ListMgr(LM_FREE_ALL, &lr);
  return 0;
}
