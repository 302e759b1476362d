// Arbitrary bytes as a drawing file on the disk, read by the list manager's
// file operations: opened and kept open as the document, read and closed,
// and read into a list. None may crash, hang, read outside its buffers or
// leave the store broken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <win16/win16.h>

#include "base/atombuffer.h"
#include "fuzz_support.h"
#include "model/bitmaps.h"
#include "model/drawfile.h"
#include "model/drawfileparts.h"
#include "model/liststore.h"

namespace {

void ResetStore() {
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  for (uint16_t i = 1; BitmapEntry* e = GetBitmapEntry(i); ++i) {
    if (e->header) GlobalFree(e->header);
    if (e->bits) GlobalFree(e->bits);
  }
  ResetBitmapTable();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = !fuzzsupport::WindowsDir().empty() && AllocAtomBuffer() == 0 && std::atexit(FreeAtomBuffer) == 0;
  if (!ready || size > (1u << 20)) return 0;
  std::string path = fuzzsupport::WriteInput("FUZZ.KWZ", data, size);
  for (uint16_t op : {uint16_t(LM_OPEN_KEEP_OPEN), uint16_t(LM_READ_FILE)}) {
    ResetStore();
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.fileName = path.c_str();
    ListFileOperation(op, &rq);
    drawfile::ReleaseDocumentFile();
  }
  ResetStore();
  ListRequest create{};
  create.list = LIST_COLOR_SET_258;
  ListMgr(LM_CREATE, &create);
  ListRequest append{};
  append.owner = ListDocumentId;
  append.fileName = path.c_str();
  append.list = LIST_COLOR_SET_258;
  append.firstList = 0;
  append.lastList = LIST_COUNT - 1;
  ListFileOperation(LM_READ_LISTS_FILE, &append);
  ResetStore();
  return 0;
}
