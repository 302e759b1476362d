// Reads arbitrary bytes as a text colour set file, then reads every entry,
// the file's title and saves the set again; nothing may crash or read
// outside a line or the set's atoms.
#include <cstddef>
#include <cstdint>
#include <string>

#include <win16/win16.h>

#include "colorset_support.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzzsupport::kMaxInput) return 0;
  std::string path = fuzzsupport::WriteInput("input.clr", data, size);
  ListRequest lr{};
  ListMgr(LM_FREE_ALL, &lr);
  ListMgr(LM_INIT, &lr);
  colorsetfuzz::Call call;
  call.Run(CSO_FILE_INFO, path);
  if (call.Run(CSO_LOAD_TEXT, path)) {
    colorsetfuzz::ReadWholeSet(&call.rq);
    call.Run(CSO_SAVE_TEXT, fuzzsupport::WindowsDir() + "/copy.clr");
  }
  ListMgr(LM_FREE_ALL, &lr);
  return 0;
}
