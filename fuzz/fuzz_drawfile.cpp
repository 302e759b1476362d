// Loads arbitrary bytes as a drawing from memory, then appends them to a
// list as a named colour set file would be; neither may crash, read outside
// the data or leave the store broken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <win16/win16.h>

#include "base/atombuffer.h"
#include "model/bitmaps.h"
#include "model/drawfile.h"
#include "model/liststore.h"

namespace {

void FreeBitmaps() {
  for (uint16_t i = 1; BitmapEntry* e = GetBitmapEntry(i); ++i) {
    if (e->header) GlobalFree(e->header);
    if (e->bits) GlobalFree(e->bits);
  }
  ResetBitmapTable();
}

void ResetStore() {
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  FreeBitmaps();
}

// Every list in use can be walked from head to end.
void WalkAll() {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
  rq.firstList = 0;
  rq.lastList = LIST_COUNT - 1;
  rq.filter = LF_ALL;
  for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq)) {
  }
  ListMgr(LM_CLOSE_CURSOR, &rq);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The atom buffer lives for the run, as in the program; it is freed at
  // exit so that the leak check at the end sees nothing of it.
  static bool ready = AllocAtomBuffer() == 0 && std::atexit(FreeAtomBuffer) == 0;
  if (!ready || size > (1u << 20)) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(size ? size : 1));
  if (!block) return 0;
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);

  ResetStore();
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.memory = block;
  ListMgr(LM_READ_MEMORY, &rq);
  WalkAll();

  ResetStore();
  ListRequest create{};
  create.list = LIST_COLOR_SET_258;
  ListMgr(LM_CREATE, &create);
  ListRequest append{};
  append.owner = ListDocumentId;
  append.memory = block;
  append.list = LIST_COLOR_SET_258;
  append.firstList = 0;
  append.lastList = LIST_COUNT - 1;
  ListMgr(LM_READ_LISTS_MEMORY, &append);
  WalkAll();

  ResetStore();
  GlobalFree(block);
  return 0;
}
