#include "model/modify.h"

#include <vector>

#include "model/atoms.h"
#include "model/liststore.h"

namespace {

bool IsSelectedObject(const uint16_t* atom) {
  uint8_t type = AtomTypeByte(atom);
  return (type == AT_INST || type == AT_INSTTEXT) && (AtomFlagByte(atom) & AF_SELECTED);
}

// Walks layers 1 to 251, hidden and locked ones included. With 'remove'
// clear it gathers copies of the selected objects (and counts those of the
// current layer); with 'remove' set it deletes the selected objects, in the
// current layer only the first 'keepAfter' of them, so that the copies
// appended behind them stay.
uint16_t WalkSelection(bool remove, std::vector<uint16_t>* gathered, uint32_t* inCurrent, uint32_t keepAfter) {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.cursor = ListMgr(LM_OPEN_CURSOR, &rq);
  if (!rq.cursor) return LS_BAD_CURSOR;
  rq.firstList = LIST_FIRST_LAYER;
  rq.lastList = LIST_LINK_FRAMES;
  rq.filter = LF_ALL;
  uint32_t seenInCurrent = 0;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  while (st == LS_OK) {
    const uint16_t* atom = rq.atom;
    if (IsSelectedObject(atom)) {
      bool current = rq.currentList == ListCurrentLayer;
      if (!remove) {
        gathered->insert(gathered->end(), atom, atom + AtomLength(atom));
        if (current) ++*inCurrent;
      } else if (!current || seenInCurrent++ < keepAfter) {
        st = ListMgr(LM_DELETE, &rq);  // the cursor now stands on the next atom
        continue;
      }
    }
    st = ListMgr(LM_NEXT, &rq);
  }
  ListMgr(LM_CLOSE_CURSOR, &rq);
  return st == LS_END ? uint16_t(LS_OK) : st;
}

// Kind 15, subOperation 3: the selected path and text objects of every
// layer go, in walk order, to the end of the current layer. The copies are
// appended before the originals are removed, so a failed append loses
// nothing.
uint16_t MoveSelectionToCurrentLayer() {
  std::vector<uint16_t> gathered;
  uint32_t inCurrent = 0;
  if (uint16_t st = WalkSelection(false, &gathered, &inCurrent, 0); st > 0x4000) return st;
  for (size_t i = 0; i < gathered.size();) {
    uint16_t length = AtomLength(gathered.data() + i);
    ListRequest add{};
    add.owner = ListDocumentId;
    add.list = ListCurrentLayer;
    add.data = gathered.data() + i;
    add.count = length;
    if (uint16_t st = ListMgr(LM_APPEND, &add); st > 0x4000) return st;
    i += length;
  }
  return WalkSelection(true, nullptr, nullptr, inCurrent);
}

}  // namespace

uint16_t Modify(int16_t kind, ModifyRequest* request) {
  if (kind == MK_ARRANGE && request && request->subOperation == AO_TO_CURRENT_LAYER)
    return MoveSelectionToCurrentLayer();
  return 0;
}
