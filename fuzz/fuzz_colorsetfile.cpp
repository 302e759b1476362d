// Loads arbitrary bytes as a binary colour set file and asks for its title,
// then reads every entry, adds one and searches the set; nothing may crash
// or read outside the file's data or the set's atoms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <win16/win16.h>

#include "base/atombuffer.h"
#include "colorset_support.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = AllocAtomBuffer() == 0 && std::atexit(FreeAtomBuffer) == 0;
  if (!ready || size > fuzzsupport::kMaxInput) return 0;
  std::string path = fuzzsupport::WriteInput("input.qwc", data, size);
  ListRequest lr{};
  ListMgr(LM_FREE_ALL, &lr);
  ListMgr(LM_INIT, &lr);
  colorsetfuzz::Call call;
  call.Run(CSO_FILE_INFO, path);
  if (call.Run(CSO_LOAD_BINARY, path)) {
    colorsetfuzz::ReadWholeSet(&call.rq);
    NamedColorSetCommand(CSO_ADD_ENTRY, &call.rq);
  }
  ListMgr(LM_FREE_ALL, &lr);
  return 0;
}
