// Imports arbitrary bytes as a metafile into an empty drawing: as a file
// (placeable or standard, whatever the bytes hold) or as a clipboard picture
// whose METAFILEPICT the first bytes make. Nothing may read outside a record,
// the import must end with the atom buffer free and the drawing state put
// back, and every object it made must stay within the object limit.
//
// Input: byte 0 picks the road (even: a file, odd: a picture); for a picture
// bytes 1 and 2 are the mapping mode and bytes 3 to 6 the extents (16-bit
// each); the rest is the metafile.
#include "fuzz_support.h"

#include <cstdlib>
#include <vector>

#include "base/atombuffer.h"
#include "exchange/importsink.h"
#include "exchange/metafileimport.h"
#include "model/atoms.h"
#include "model/liststore.h"
#include "model/modify.h"

namespace {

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
}

void CheckObjects() {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
  rq.firstList = rq.lastList = LIST_FIRST_LAYER;
  rq.filter = LF_ALL;
  for (uint16_t st = ListMgr(LM_FIRST, &rq); st == LS_OK; st = ListMgr(LM_NEXT, &rq)) {
    uint8_t t = AtomTypeByte(rq.atom);
    if ((t == AT_INST || t == AT_INSTTEXT) && AtomLength(rq.atom) >= kImportObjectLimit + kTextCharWords) std::abort();
  }
  ListMgr(LM_CLOSE_CURSOR, &rq);
}

uint16_t ImportAsPicture(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  HGLOBAL bits = fuzzsupport::BlockOf(data + 7, size - 7);
  HGLOBAL picture = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(METAFILEPICT));
  uint16_t st = 0;
  if (bits && picture) {
    auto* p = static_cast<METAFILEPICT*>(GlobalLock(picture));
    p->mm = int16_t(data[1] | data[2] << 8);
    p->xExt = int16_t(data[3] | data[4] << 8);
    p->yExt = int16_t(data[5] | data[6] << 8);
    p->hMF = SetMetaFileBits(bits);
    GlobalUnlock(picture);
    st = ImportMetafile(picture, nullptr);
  }
  // The picture and its metafile stay the caller's.
  if (bits) GlobalFree(bits);
  if (picture) GlobalFree(picture);
  return st;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > fuzzsupport::kMaxInput) return 0;
  FreshDrawing();
  if (data[0] & 1) {
    ImportAsPicture(data, size);
  } else {
    std::string path = fuzzsupport::WriteInput("FUZZ.WMF", data + 1, size - 1);
    ImportMetafile(HGLOBAL(), path.c_str());
  }
  if (OpenImportObject.buffer || ImportGroupId != 0 || ImportMergeFlag) std::abort();
  if (GlobalFlags(AtomBuffer) & GMEM_LOCKCOUNT) std::abort();
  CheckObjects();
  // Every input leaves nothing behind, so that leaks show.
  Modify(MK_FREE, nullptr);
  FreeAtomBuffer();
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  return 0;
}
