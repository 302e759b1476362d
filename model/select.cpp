#include "model/select.h"

#include "model/atoms.h"
#include "model/liststore.h"

int16_t ObjectsSelected = 0;
int16_t PointsSelected = 0;

namespace {

constexpr uint8_t kSelectionBits = AF_SELECTED | AF_OPEN;

// Kind 0: every object of the layers and link frames that the walk visits
// (locked and hidden layers are passed over) loses its selection bits.
uint16_t DeselectAll(SelectionQuery* q) {
  q->count = 0;
  ObjectsSelected = PointsSelected = 0;
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
  if (!rq.cursor) return LS_BAD_CURSOR;
  rq.firstList = LIST_FIRST_LAYER;
  rq.lastList = LIST_LINK_FRAMES;
  rq.filter = LF_SKIP_HIDDEN_LOCKED;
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
    case SK_DESELECT_ALL: return DeselectAll(query);
    case SK_DESELECT_LISTS: return DeselectLists(query);
  }
  return 0;
}
