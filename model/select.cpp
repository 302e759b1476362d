#include "model/select.h"

#include "model/atoms.h"
#include "model/liststore.h"

namespace {

constexpr uint8_t kSelectionBits = AF_SELECTED | AF_OPEN;

// Kind 22: every top-level record of the lists firstList to lastList loses
// its selection bits; the walk skips no layer (filter 0x8000).
uint16_t DeselectLists(SelectionQuery* q) {
  q->count = 0;
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
  if (!rq.cursor) return LS_BAD_CURSOR;
  rq.firstList = q->firstList;
  rq.lastList = q->lastList;
  rq.filter = LF_ALL;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  while (st == LS_OK) {
    uint8_t type = AtomTypeByte(rq.atom);
    if ((type == AT_INST || type == AT_INSTTEXT || type == AT_LINK_FRAME) &&
        (AtomFlagByte(rq.atom) & kSelectionBits)) {
      SetAtomFlagByte(rq.atom, uint8_t(AtomFlagByte(rq.atom) & ~kSelectionBits));
      ++q->count;
    }
    st = ListMgr(LM_NEXT, &rq);
  }
  ListMgr(LM_CLOSE_CURSOR, &rq);
  return st;
}

}  // namespace

uint16_t SelectObjects(int16_t kind, SelectionQuery* query) {
  switch (kind) {
    case SK_DESELECT_LISTS: return DeselectLists(query);
  }
  return 0;
}
