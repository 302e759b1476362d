// The undo ring: levels, stamping, release and discarding of old versions,
// compaction, undo, redo, reset and compound steps, and the texts of the
// Undo and Redo items.
#include <cstring>

#include "base/busy.h"
#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "base/menuitems.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/trace.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/upcalls.h"
#include "model/transform.h"

ModifyState ModifyEngine = {HGLOBAL(), 8, 0, 1, 0, 0, 0, 0, kEmptySelectionBox, kEmptySelectionBox};

namespace {

constexpr DWORD kRingBytes = kUndoRingEntries * kUndoEntryWords * 2;

enum : int {
  kLocRingMissing = 3001,
  kLocCompoundWalkStart = 3003,
  kLocCompoundNext = 3004,
  kLocCompoundInsert = 3022,
  kLocUndoWalkStart = 3067,
  kLocUndoNext = 3068,
  kLocRedoWalkStart = 3070,
  kLocRedoNext = 3071,
  kLocResetWalkStart = 3072,
  kLocResetNext = 3073,
};

// The preference, read afresh at every step; anything but the four values
// the Preferences dialog offers counts as the default.
uint16_t PreferredDepth() {
  switch (FramePreferences.undoSteps) {
    case 2:
    case 4:
    case 8:
    case 16: return uint16_t(FramePreferences.undoSteps);
  }
  return 8;
}

void SetLevel(uint16_t level) {
  ModifyEngine.level = level;
  ModifyEngine.levelBit = uint16_t(1u << level);
}

// Levels move down with a new step and with Redo, up with Undo, modulo the
// depth. A level left above a lowered depth comes back into the ring.
uint16_t LevelBelow(uint16_t level, uint16_t depth) {
  return level == 0 || level >= depth ? uint16_t(depth - 1) : uint16_t(level - 1);
}
uint16_t LevelAbove(uint16_t level, uint16_t depth) { return level + 1 >= depth ? 0 : uint16_t(level + 1); }

uint16_t EntryCode(const uint16_t* ring, uint16_t level) { return AtomWord(ring, level * kUndoEntryWords); }

// Both items' texts, by code: the Undo item's id, the Redo item's is one more.
UINT UndoTextId(uint16_t code) {
  switch (code) {
    case UC_DRAW: return IDS_UNDO_DRAW;
    case UC_EDIT: return IDS_UNDO_EDIT;
    case UC_CUT: return IDS_UNDO_CUT;
    case UC_SCALE: return IDS_UNDO_SCALE;
    case UC_SKEW: return IDS_UNDO_SKEW;
    case UC_ROTATE: return IDS_UNDO_ROTATE;
    case UC_MOVE: return IDS_UNDO_MOVE;
    case UC_MIRROR: return IDS_UNDO_MIRROR;
    case UC_EFFECT: return IDS_UNDO_EFFECT;
  }
  return IDS_UNDO;
}

bool IsObject(uint8_t type) { return type == AT_INST || type == AT_INSTTEXT || type == AT_LINK_FRAME; }

// The steps whose records are restored by exchanging versions; the others
// (the transforms of paths) apply the inverse transform in place.
bool SwapsVersions(uint16_t code, const uint16_t* entry, const uint16_t* record) {
  switch (code) {
    case UC_SCALE: return (AtomTypeByte(record) & 0x7F) == AT_INSTTEXT || AtomWord(entry, kEntryKeptVersions) == 1;
    case UC_ROTATE:
    case UC_MOVE:
    case UC_MIRROR:
    case UC_REFLECT: return false;
  }
  return true;
}


// Undo and Redo: every record stamped with the level, on every layer,
// hidden and locked ones included, so that no step is ever half taken back.
// The records of the step end up selected, except where they cannot be
// edited: a locked or hidden layer, a locked record, one open for points.
uint16_t SwapLevel(ModifyFrame* f, bool undo, int walkStart, int nextLocation) {
  const uint16_t code = EntryCode(f->ring, ModifyEngine.level);
  const uint16_t* entry = f->ring + ModifyEngine.level * kUndoEntryWords;
  const uint16_t bit = ModifyEngine.levelBit;
  // The step's transform, applied in place to the records that do not swap
  // versions: the inverse for Undo, the stored one for Redo.
  const int16_t transform = SetupTransformFromEntry(entry, undo);
  const uint16_t widthFlag = transform == TK_SCALE ? AtomWord(entry, 11) : 0;
  ObjectsSelected = PointsSelected = 0;
  uint16_t st = WalkFirst(f, walkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    CheckUserAbort();
    if (TakesPartInUndo(r) && (UndoMask(r) & bit)) {
      const ListDescriptor* layer = ListDescriptorOf(f->walk.rq.currentList);
      uint8_t flags = AtomFlagByte(r);
      if ((layer && (layer->locked || layer->hidden)) || (flags & (AF_LOCKED | AF_OPEN)))
        flags = uint8_t(flags & ~AF_SELECTED);
      else
        flags = uint8_t(flags | AF_SELECTED);
      SetAtomFlagByte(r, flags);
      if (SwapsVersions(code, entry, r)) {
        if (IsOldVersion(r)) {
          SetAtomTypeByte(r, uint8_t(AtomTypeByte(r) & 0x7F));
          if (undo) SetAtomFlagByte(r, uint8_t(AtomFlagByte(r) | AF_BUILT));
          JoinObjectBounds(r, &ModifyEngine.afterBox);
        } else {
          JoinObjectBounds(r, &ModifyEngine.beforeBox);
          SetAtomTypeByte(r, uint8_t(AtomTypeByte(r) | 0x80));
        }
      } else if (!IsOldVersion(r) && transform != TK_NONE) {
        TransformForUndo(transform, r, widthFlag, &ModifyEngine.beforeBox, &ModifyEngine.afterBox);
      }
      f->changed = true;
      if (!IsOldVersion(r) && (AtomFlagByte(r) & AF_BUILT)) {
        if (AtomFlagByte(r) & AF_SELECTED)
          ObjectsSelected = 1;
        else if (AtomFlagByte(r) & AF_OPEN)
          PointsSelected = 1;
      }
    }
    st = WalkNext(f, nextLocation);
  }
  return st;
}

void DeselectEverything() {
  SelectionQuery q{};
  SelectObjects(SK_DESELECT_ALL, &q);
}

}  // namespace

uint16_t UndoEntryCode(uint16_t level) {
  if (!ModifyEngine.ringHandle || level >= kUndoRingEntries) return 0;
  auto* ring = static_cast<uint16_t*>(GlobalLock(ModifyEngine.ringHandle));
  if (!ring) return 0;
  uint16_t code = EntryCode(ring, level);
  GlobalUnlock(ModifyEngine.ringHandle);
  return code;
}

void SetUndoMenuText(HMENU menu, UINT item, uint16_t code) {
  UINT id = UndoTextId(code) + (item == CMD_REDO ? 1 : 0);
  char text[65];
  LoadStringInto(id, text, sizeof text);
  if (menu) ChangeFrameMenuItem(menu, item, text, kMenuChange | (code == UC_NOTHING ? kMenuGrayed : kMenuEnabled));
  if (CommandIconBar && (item == CMD_UNDO || item == CMD_REDO)) {
    IconBarRequest rq{};
    rq.barId = CommandIconBar;
    rq.command = uint16_t(item);
    if (IconBarCommand(IB_FIND_COMMAND, &rq) == 0) {
      rq.state = code == UC_NOTHING ? kIconDisabled : kIconNormal;
      IconBarCommand(IB_SET_STATE, &rq);
    }
  }
}

void StartUndoStep(ModifyFrame* f, uint16_t code) {
  if (ModifyEngine.compoundOpen) return;
  ModifyEngine.depth = PreferredDepth();
  ModifyEngine.redoCount = 0;
  if (ModifyEngine.undoCount < 0xFFFF) ++ModifyEngine.undoCount;
  SetLevel(LevelBelow(ModifyEngine.level, ModifyEngine.depth));
  uint16_t* entry = f->ring + ModifyEngine.level * kUndoEntryWords;
  SetAtomWord(entry, 0, code);
  for (int i = 1; i < kUndoEntryWords; ++i) SetAtomWord(entry, i, 0);
  SetUndoMenuText(f->menu, CMD_REDO, UC_NOTHING);
  SetUndoMenuText(f->menu, CMD_UNDO, code);
}

void ReleaseUndoLevel(uint16_t* record) {
  if (ModifyEngine.compoundOpen || !TakesPartInUndo(record)) return;
  uint16_t mask = UndoMask(record);
  if (!(mask & ModifyEngine.levelBit)) return;
  mask = uint16_t(mask & ~ModifyEngine.levelBit);
  SetUndoMask(record, mask);
  if (mask == 0 && IsOldVersion(record)) DiscardOldVersion(record);
}

void DiscardOldVersion(uint16_t* record) {
  uint16_t length = AtomLength(record);
  if (length > kInstUndoMask) SetUndoMask(record, 0);
  SetAtomTypeByte(record, AT_DELETED);
  SetAtomFlagByte(record, uint8_t(AtomFlagByte(record) & ~AF_SELECTION));
  // The count stops at its top rather than wrapping, so that one call that
  // discards very much still ends in a compaction.
  uint32_t dropped = uint32_t(ModifyEngine.droppedWords) + length;
  ModifyEngine.droppedWords = uint16_t(dropped > 0xFFFF ? 0xFFFF : dropped);
}

void CompactDroppedObjects() {
  if (ModifyEngine.droppedWords < kCompactionThreshold) return;
  ModifyEngine.droppedWords = 0;
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.firstList = LIST_FIRST_LAYER;
  rq.lastList = LIST_LINK_FRAMES;
  rq.filter = 0;
  if (uint16_t st = ListMgr(LM_COMPACT, &rq); IsStatusError(st)) Trace("Modify: compaction of the layers failed (%04X)", st);
}

uint16_t InitialiseUndo() {
  if (!ModifyEngine.ringHandle) ModifyEngine.ringHandle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kRingBytes);
  if (!ModifyEngine.ringHandle) {
    ErrorBox(IDS_CAP_MODIFYING, IDS_OUT_OF_MEMORY, nullptr, kLocRingMissing, MB_ICONEXCLAMATION);
    return MS_NO_RING;
  }
  ModifyEngine.depth = PreferredDepth();
  SetLevel(0);
  ModifyEngine.undoCount = ModifyEngine.redoCount = 0;
  ModifyEngine.droppedWords = 0;
  ModifyEngine.compoundOpen = 0;
  ModifyEngine.beforeBox = ModifyEngine.afterBox = kEmptySelectionBox;
  ObjectsSelected = PointsSelected = 0;  // a fresh ring goes with a drawing where nothing is selected
  if (HMENU menu = FrameMenu()) {
    SetUndoMenuText(menu, CMD_UNDO, UC_NOTHING);
    SetUndoMenuText(menu, CMD_REDO, UC_NOTHING);
    RefreshEditMenus();
  }
  return 0;
}

uint16_t FreeUndo() {
  if (ModifyEngine.ringHandle) GlobalFree(ModifyEngine.ringHandle);
  ModifyEngine.ringHandle = HGLOBAL();
  return 0;
}

uint16_t UndoStep(ModifyFrame* f) {
  // Inside a compound step the ring holds no level to go back to yet.
  if (ModifyEngine.undoCount == 0 || ModifyEngine.compoundOpen) return LS_OK;
  uint16_t depth = PreferredDepth();
  ModifyEngine.depth = depth;
  if (depth < ModifyEngine.undoCount) ModifyEngine.undoCount = depth;
  --ModifyEngine.undoCount;
  DeselectEverything();
  SetUndoMenuText(f->menu, CMD_REDO, EntryCode(f->ring, ModifyEngine.level));
  uint16_t st = SwapLevel(f, true, kLocUndoWalkStart, kLocUndoNext);
  if (IsStatusError(st)) return st;
  SetLevel(LevelAbove(ModifyEngine.level, depth));
  ++ModifyEngine.redoCount;
  SetUndoMenuText(f->menu, CMD_UNDO,
                  ModifyEngine.undoCount > 0 ? EntryCode(f->ring, ModifyEngine.level) : uint16_t(UC_NOTHING));
  return st;
}

uint16_t RedoStep(ModifyFrame* f) {
  if (ModifyEngine.redoCount == 0 || ModifyEngine.compoundOpen) return LS_OK;
  uint16_t depth = PreferredDepth();
  ModifyEngine.depth = depth;
  --ModifyEngine.redoCount;
  ++ModifyEngine.undoCount;
  SetLevel(LevelBelow(ModifyEngine.level, depth));
  SetUndoMenuText(f->menu, CMD_REDO,
                  ModifyEngine.redoCount > 0 ? EntryCode(f->ring, LevelBelow(ModifyEngine.level, depth))
                                             : uint16_t(UC_NOTHING));
  DeselectEverything();
  SetUndoMenuText(f->menu, CMD_UNDO, EntryCode(f->ring, ModifyEngine.level));
  return SwapLevel(f, false, kLocRedoWalkStart, kLocRedoNext);
}

void DropRedoSteps() {
  ModifyEngine.redoCount = 0;
  if (HMENU menu = FrameMenu()) {
    SetUndoMenuText(menu, CMD_REDO, UC_NOTHING);
    RefreshEditMenus();
  }
}

uint16_t ResetUndo(ModifyFrame* f) {
  ModifyEngine.depth = PreferredDepth();
  SetLevel(0);
  ModifyEngine.undoCount = ModifyEngine.redoCount = 0;
  uint16_t st = WalkFirst(f, kLocResetWalkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    CheckUserAbort();
    if (TakesPartInUndo(r)) {
      if (IsOldVersion(r))
        DiscardOldVersion(r);
      else
        SetUndoMask(r, 0);
    }
    st = WalkNext(f, kLocResetNext);
  }
  if (IsStatusError(st)) return st;
  SetUndoMenuText(f->menu, CMD_UNDO, UC_NOTHING);
  SetUndoMenuText(f->menu, CMD_REDO, UC_NOTHING);
  return st;
}

// Kind 24: one step that the following kinds share. Each selected object
// keeps its version from before the compound; the records the compound
// changes later that were not selected here keep theirs as they change.
uint16_t BeginCompound(ModifyFrame* f) {
  if (ModifyEngine.compoundOpen) return LS_OK;
  StartUndoStep(f, UC_EFFECT);
  const uint16_t bit = ModifyEngine.levelBit;
  uint16_t st = WalkFirst(f, kLocCompoundWalkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    CheckUserAbort();
    ReleaseUndoLevel(r);
    uint8_t flags = AtomFlagByte(r);
    if (IsObject(AtomTypeByte(r)) && (flags & AF_SELECTION) && EditableLayer(f->walk.rq.currentList)) {
      uint16_t length = AtomLength(r);
      std::memcpy(f->buffer + 1, r, size_t(length) * 2);
      SetAtomWord(f->buffer, 0, uint16_t(length + 1));
      SetUndoMask(f->buffer + 1, bit);
      f->walk.rq.data = f->buffer + 1;
      f->walk.rq.count = length;
      if (uint16_t ins = ListMgr(LM_INSERT_BALANCED, &f->walk.rq); IsStatusError(ins)) {
        ReportModifyStatus(kLocCompoundInsert, ins);
        st = ins;
        break;
      }
      r = f->walk.rq.atom;  // the insert may have moved the record
      SetAtomFlagByte(r, uint8_t(AtomFlagByte(r) & ~AF_SELECTION));
      SetAtomTypeByte(r, uint8_t(AtomTypeByte(r) | 0x80));
      SetUndoMask(r, uint16_t(UndoMask(r) | bit));
    }
    st = WalkNext(f, kLocCompoundNext);
  }
  // Opened whatever happened, so that the caller's kind 25 closes it.
  ModifyEngine.compoundOpen = 1;
  return st;
}

uint16_t EndCompound(ModifyFrame*) {
  ModifyEngine.compoundOpen = 0;
  return LS_OK;
}
