// The editing engine's call frame and the kinds that insert, delete and
// edit objects. The undo kinds and the ring are in undo.cpp.
#include "model/documentrecord.h"
#include "model/modify.h"

#include <cmath>
#include <vector>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/frameservices.h"
#include "base/menuitems.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "base/status.h"
#include "model/arrange.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/geometry.h"
#include "model/select.h"
#include "model/upcalls.h"
#include "model/viewservices.h"

ModifyHooks ModifyServices;

void RefreshEditMenus() {
  if (SelectServices.updateEditMenus) SelectServices.updateEditMenus();
}

namespace {

void NoLinkClients() {}


// Location codes of the failure reports.
enum : int {
  kLocLockFailed = 3002,
  kLocNewWalkStart = 3003,
  kLocNewNext = 3004,
  kLocNewAppend = 3005,
  kLocEditWalkStart = 3006,
  kLocEditReleaseNext = 3010,
  kLocEditInsert = 3011,
  kLocEditNext = 3013,
  kLocGroupWalkStart = 3014,
  kLocGroupInsert = 3016,
  kLocGroupNext = 3018,
  kLocCutWalkStart = 3030,
  kLocCutNext = 3031,
  kLocNextAppend = 3069,
};

bool IsObject(uint8_t type) { return type == AT_INST || type == AT_INSTTEXT || type == AT_LINK_FRAME; }
bool IsPathOrText(uint8_t type) { return type == AT_INST || type == AT_INSTTEXT; }

void Deselect(uint16_t* record, bool redrawMarks) {
  if (redrawMarks && SelectServices.renderAllViews) SelectServices.renderAllViews(record);
  SetAtomFlagByte(record, uint8_t(AtomFlagByte(record) & ~AF_SELECTION));
}

// The record the atom buffer holds for kinds 2, 19, 20 and 23: its count word
// must cover it, and it must be an object of the kind's type.
uint16_t* BufferedObject(ModifyFrame* f, int16_t kind) {
  uint16_t count = AtomWord(f->buffer, 0);
  if (count < 1 + kInstHeaderWords || count > 1 + kMaxAtomWords) return nullptr;
  uint16_t* record = f->buffer + 1;
  uint16_t length = AtomLength(record);
  if (length < kInstHeaderWords || length > count - 1) return nullptr;
  uint8_t type = AtomTypeByte(record);
  if (kind == MK_LINK_FRAME) return type == AT_LINK_FRAME && length >= kFrameBox + 4 ? record : nullptr;
  return IsPathOrText(type) ? record : nullptr;
}

bool Inside(const Box& inner, const Box& outer) {
  return inner.xmin >= outer.xmin && inner.xmax <= outer.xmax && inner.ymin >= outer.ymin && inner.ymax <= outer.ymax;
}

// The new record of kinds 2, 19, 20 and 23 is stamped, selected, measured and
// appended to its list.
uint16_t AppendNewObject(ModifyFrame* f, int16_t kind, uint16_t* record, int location) {
  SetUndoMask(record, ModifyEngine.levelBit);
  SetAtomFlagByte(record, uint8_t(AtomFlagByte(record) | AF_SELECTED));
  RecalcObjectBounds(record);
  ObjectsSelected = 1;
  PointsSelected = 0;
  if (kind != MK_INSERT_FIRST && kind != MK_INSERT_NEXT) JoinObjectBounds(record, &ModifyEngine.afterBox);
  ListRequest add{};
  add.owner = ListDocumentId;
  add.list = kind == MK_LINK_FRAME ? int16_t(LIST_LINK_FRAMES) : ListCurrentLayer;
  add.data = record;
  add.count = AtomLength(record);
  uint16_t st = ListMgr(LM_APPEND, &add);
  if (IsStatusError(st)) {
    ReportModifyStatus(location, st);
    return st;
  }
  f->changed = true;
  return st;
}

// Kinds 2, 19 and 23: a new object (a link frame for 23). The walk
// deselects the others; a link frame instead selects what it covers.
uint16_t NewObject(ModifyFrame* f, int16_t kind) {
  uint16_t* record = BufferedObject(f, kind);
  if (!record) return LS_NOTHING_TO_ADD;
  SetDuplicateOffset(Coord(std::trunc(GridSpacing[0])), Coord(std::trunc(GridSpacing[1])));
  StartUndoStep(f, UC_DRAW);
  Box frameBox = kEmptyBox;
  if (kind == MK_LINK_FRAME) ObjectBoundsWithLine(record, &frameBox);
  bool marks = kind == MK_LINK_FRAME || FramePreferences.selectionMarks;

  uint16_t st = WalkFirst(f, kLocNewWalkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    CheckUserAbort();
    ReleaseUndoLevel(r);
    uint8_t flags = AtomFlagByte(r);
    if (IsObject(AtomTypeByte(r)) && EditableLayer(f->walk.rq.currentList)) {
      if (kind != MK_LINK_FRAME) {
        if (flags & AF_SELECTION) Deselect(r, marks);
      } else {
        Box b;
        ObjectBounds(r, &b);
        if (!BoxIsEmpty(b) && Inside(b, frameBox)) {
          if (!(flags & (AF_SELECTED | AF_LOCKED))) {
            SetAtomFlagByte(r, uint8_t(flags | AF_SELECTED));
            JoinObjectBounds(r, &ModifyEngine.afterBox);
          }
        } else if ((flags & AF_SELECTED) && !(flags & AF_LOCKED)) {
          Deselect(r, true);
        }
      }
    }
    st = WalkNext(f, kLocNewNext);
  }
  if (IsStatusError(st)) return st;
  return AppendNewObject(f, kind, record, kLocNewAppend);
}

// Kind 20: a further object of a series started by kind 19.
uint16_t NextObjectOfSeries(ModifyFrame* f) {
  uint16_t* record = BufferedObject(f, MK_INSERT_NEXT);
  if (!record) return LS_NOTHING_TO_ADD;
  return AppendNewObject(f, MK_INSERT_NEXT, record, kLocNextAppend);
}

// Kind 4: every selected object becomes an old version of the cut step.
uint16_t CutSelection(ModifyFrame* f) {
  StartUndoStep(f, UC_CUT);
  uint16_t st = WalkFirst(f, kLocCutWalkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    CheckUserAbort();
    ReleaseUndoLevel(r);
    if (IsObject(AtomTypeByte(r)) && (AtomFlagByte(r) & AF_SELECTED) && EditableLayer(f->walk.rq.currentList)) {
      // Inside a compound step the area is gathered as well: the views are
      // redrawn once, at its end, and must lose the removed object too.
      JoinObjectBounds(r, &ModifyEngine.beforeBox);
      MakeOldVersion(r, UndoMask(r));
      f->changed = true;
    }
    st = WalkNext(f, kLocCutNext);
  }
  ObjectsSelected = PointsSelected = 0;
  return st;
}

// The callback's output: records one after another from word 1, word 0
// minus one words in all. False when their lengths do not add up.
bool OutputNests(const uint16_t* buffer, uint16_t words) {
  for (uint16_t at = 0; at < words;) {
    if (words - at < 2) return false;
    uint16_t length = AtomLength(buffer + 1 + at);
    if (length < 2 || length > words - at) return false;
    at = uint16_t(at + length);
  }
  return true;
}

// Puts the buffer's records in front of the walk cursor's record: in one
// insert when they fit in a block, else record by record (the order is the
// same either way).
uint16_t InsertOutput(ModifyFrame* f, uint16_t words) {
  f->walk.rq.data = f->buffer + 1;
  f->walk.rq.count = words;
  if (words <= kBlockAtomWords) return ListMgr(LM_INSERT_BALANCED, &f->walk.rq);
  for (uint16_t at = 0; at < words;) {
    uint16_t length = AtomLength(f->buffer + 1 + at);
    f->walk.rq.data = f->buffer + 1 + at;
    f->walk.rq.count = length;
    if (uint16_t st = ListMgr(LM_INSERT_BALANCED, &f->walk.rq); IsStatusError(st)) return st;
    at = uint16_t(at + length);
  }
  return LS_OK;
}

// After an out-of-space stop the rest of the layers is still walked, so
// that the level this step reuses is released everywhere.
uint16_t ReleaseRest(ModifyFrame* f) {
  uint16_t st = WalkNext(f, kLocEditReleaseNext);
  while (st == LS_OK) {
    CheckUserAbort();
    ReleaseUndoLevel(f->walk.rq.atom);
    st = WalkNext(f, kLocEditReleaseNext);
  }
  return st;
}

// Kinds 11 and 21: each selected path or text object becomes an old version
// and the callback writes its replacements, which go in front of it.
uint16_t EditThroughCallback(ModifyFrame* f, int16_t kind, ModifyRequest* rq) {
  if (!rq || !rq->editCallback) return LS_OK;
  const bool edit = kind == MK_EDIT;
  const int walkStart = edit ? kLocEditWalkStart : kLocGroupWalkStart;
  const int nextLocation = edit ? kLocEditNext : kLocGroupNext;
  EditCallback callback = rq->editCallback;
  StartUndoStep(f, UC_EDIT);

  uint16_t st = WalkFirst(f, walkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    CheckUserAbort();
    ReleaseUndoLevel(r);
    if (IsPathOrText(AtomTypeByte(r)) && (AtomFlagByte(r) & AF_SELECTION) &&
        EditableLayer(f->walk.rq.currentList)) {
      if (edit) {
        RecalcObjectBounds(r);
        JoinObjectBounds(r, &ModifyEngine.beforeBox);
      }
      uint16_t maskBefore = UndoMask(r);
      SetAtomTypeByte(r, uint8_t(AtomTypeByte(r) | 0x80));
      SetUndoMask(r, uint16_t(maskBefore | ModifyEngine.levelBit));
      f->changed = true;
      rq->editCallback = callback;
      uint16_t again;
      do {
        again = rq->editCallback ? rq->editCallback(f->walk.rq.atom, rq) : 0;
        uint16_t count = AtomWord(f->buffer, 0);
        if (count == 0) continue;
        uint16_t words = uint16_t(count - 1);
        if (count > kAtomBufferBytes / 2 || !OutputNests(f->buffer, words)) {
          st = LS_BAD_LIST;
        } else {
          for (uint16_t* out : AtomsBetween(f->buffer + 1, f->buffer + 1 + words)) {
            SetUndoMask(out, ModifyEngine.levelBit);
            if (edit) {
              RecalcObjectBounds(out);
              JoinObjectBounds(out, &ModifyEngine.afterBox);
            }
          }
          st = InsertOutput(f, words);
        }
        if (st == MS_OUT_OF_SPACE) {
          // The object stays as it was, live; its earlier outputs stay too.
          r = f->walk.rq.atom;
          SetAtomTypeByte(r, uint8_t(AtomTypeByte(r) & 0x7F));
          SetUndoMask(r, maskBefore);
          uint16_t rest = ReleaseRest(f);
          MessageBoxById(IDS_TEMP_DRIVE_FULL, IDS_SAVE_AND_EXIT, nullptr, MB_ICONSTOP);
          return IsStatusError(rest) ? rest : uint16_t(MS_OUT_OF_SPACE);
        }
        if (IsStatusError(st)) {
          if (edit)
            ErrorBox(IDS_CAP_MODIFYING, IDS_INTERNAL_MEMORY_ERROR, nullptr, kLocEditInsert, MB_ICONSTOP);
          else
            ReportModifyStatus(kLocGroupInsert, st);
          return st;
        }
      } while (again);
      // Inside a compound step the version kept by its start (or the
      // record's creation inside it) already restores the object.
      r = f->walk.rq.atom;
      if (ModifyEngine.compoundOpen && (maskBefore & ModifyEngine.levelBit)) DiscardOldVersion(r);
    }
    st = WalkNext(f, nextLocation);
  }
  return st;
}

// ---- Invalidating the changed area ---------------------------------------------

bool BoxHasArea(const Box& b) { return b.xmin <= b.xmax && b.ymin <= b.ymax; }

bool Overlap(const Box& a, const Box& b) {
  return !(a.xmax < b.xmin || a.xmin > b.xmax || a.ymax < b.ymin || a.ymin > b.ymax);
}

void InvalidateInView(short slot, const Box& box) {
  const ViewSlot& v = ViewSlots[slot];
  short topLeft[2], bottomRight[2];
  ViewServices.pageToDevicePoint(slot, box.xmin, box.ymax, topLeft);
  ViewServices.pageToDevicePoint(slot, box.xmax, box.ymin, bottomRight);
  int h = HandleHalfSize;
  RECT r{topLeft[0] - h, topLeft[1] - h, bottomRight[0] + h, bottomRight[1] + h};
  if (r.left < v.drawing.left) r.left = v.drawing.left;
  if (r.top < v.drawing.top) r.top = v.drawing.top;
  if (r.right > v.drawing.right) r.right = v.drawing.right;
  if (r.bottom > v.drawing.bottom) r.bottom = v.drawing.bottom;
  if (r.left >= r.right || r.top >= r.bottom) return;
  ViewWindows.invalidateRect(v.window, &r, TRUE);
  ViewWindows.updateWindow(v.window);
}

// A Preview view redraws the two areas apart when they lie apart (each
// costs a full render of what it covers); every other view takes their
// union, which stays widened for the views after it.
void InvalidateChangedArea(Box* before, Box* after) {
  for (short slot = 0; slot <= 5; ++slot) {
    const ViewSlot& v = ViewSlots[slot];
    if (!v.inUse) continue;
    if (v.viewKind != kViewPreview || Overlap(*before, *after)) {
      UnionBox(after, before);
      if (BoxHasArea(*after)) InvalidateInView(slot, *after);
    } else {
      if (BoxHasArea(*before)) InvalidateInView(slot, *before);
      if (BoxHasArea(*after)) InvalidateInView(slot, *after);
    }
  }
}

// ---- Dispatch ----------------------------------------------------------------------

uint16_t RunKind(int16_t kind, ModifyRequest* rq, ModifyFrame* f) {
  switch (kind) {
    case MK_DRAW:
    case MK_INSERT_FIRST:
    case MK_LINK_FRAME: return NewObject(f, kind);
    case MK_INSERT_NEXT: return NextObjectOfSeries(f);
    case MK_CUT: return CutSelection(f);
    case MK_UNDO: return UndoStep(f);
    case MK_REDO: return RedoStep(f);
    case MK_EDIT:
    case MK_REGROUP: return EditThroughCallback(f, kind, rq);
    case MK_RESET_UNDO: return ResetUndo(f);
    case MK_BEGIN_COMPOUND: return BeginCompound(f);
    case MK_END_COMPOUND: return EndCompound(f);
    case MK_DUPLICATE: return DuplicateSelection(f);
    case MK_ARRANGE: return ArrangeSelection(f, rq);
    case MK_FORWARD_ONE: return ForwardByOne(f);
    case MK_BACKWARD_ONE: return BackwardByOne(f);
    case MK_SCALE:
    case MK_SKEW:
    case MK_ROTATE:
    case MK_MOVE:
    case MK_MIRROR:
    case MK_REFLECT: return TransformSelection(f, kind, rq);
  }
  // Any other kind only brings the edit menus up to date.
  return LS_OK;
}

}  // namespace

uint16_t ReportModifyStatus(int location, uint16_t status) {
  ReportFileStatus(IDS_CAP_MODIFYING, nullptr, location, MB_ICONEXCLAMATION, status);
  return status;
}

// Walks that run to their end return 1; an error is reported at its location.
uint16_t WalkFirst(ModifyFrame* f, int location) {
  f->walk.rq.firstList = LIST_FIRST_LAYER;
  f->walk.rq.lastList = LIST_LINK_FRAMES;
  f->walk.rq.filter = kWalkFilter;
  uint16_t st = ListMgr(LM_FIRST, &f->walk.rq);
  if (IsStatusError(st)) ReportModifyStatus(location, st);
  return st;
}

uint16_t WalkNext(ModifyFrame* f, int location) {
  uint16_t st = ListMgr(LM_NEXT, &f->walk.rq);
  if (IsStatusError(st)) ReportModifyStatus(location, st);
  return st;
}

void ResetModifyHooks() {
  ModifyServices.notifyLinkClients = NoLinkClients;
}

bool EditableLayer(int16_t list) {
  if (list == ListCurrentLayer) return true;
  const ListDescriptor* d = ListDescriptorOf(list);
  return d && !d->hidden && !d->locked;
}

bool TakesPartInUndo(const uint16_t* record) {
  return (AtomTypeByte(record) & 0x60) == 0 && AtomLength(record) > kInstUndoMask;
}

uint16_t UndoMask(const uint16_t* record) { return AtomWord(record, kInstUndoMask); }
void SetUndoMask(uint16_t* record, uint16_t mask) { SetAtomWord(record, kInstUndoMask, mask); }

bool MakeOldVersion(uint16_t* record, uint16_t maskBefore) {
  if (ModifyEngine.compoundOpen && (maskBefore & ModifyEngine.levelBit)) {
    DiscardOldVersion(record);
    return false;
  }
  SetAtomTypeByte(record, uint8_t(AtomTypeByte(record) | 0x80));
  SetUndoMask(record, uint16_t(maskBefore | ModifyEngine.levelBit));
  return true;
}

uint16_t* CopyOldVersionForEdit(const uint16_t* oldVersion, uint16_t* buffer) {
  uint16_t length = AtomLength(oldVersion);
  if (length < kInstHeaderWords || length > kMaxAtomWords) {
    SetAtomWord(buffer, 0, 0);
    return nullptr;
  }
  uint16_t* copy = buffer + 1;
  CopyWords(copy, oldVersion, length);
  SetAtomTypeByte(copy, uint8_t(AtomTypeByte(copy) & 0x7F));
  return copy;
}

uint16_t Modify(int16_t kind, ModifyRequest* request) {
  if (!ModifyServices.notifyLinkClients) ResetModifyHooks();
  if (kind == MK_INITIALISE) return InitialiseUndo();
  if (kind == MK_FREE) return FreeUndo();

  ModifyFrame f{};
  f.menu = FrameMenu();
  uint16_t status = LS_OK;
  if (ModifyEngine.ringHandle) f.ring = static_cast<uint16_t*>(GlobalLock(ModifyEngine.ringHandle));
  if (AtomBuffer) f.buffer = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  if (!f.ring || !f.buffer) {
    ErrorBox(IDS_CAP_MODIFYING, IDS_WINDOWS_RESOURCE_ERROR, nullptr, kLocLockFailed, MB_ICONEXCLAMATION);
    status = MS_LOCK_FAILED;
  } else {
    if (!ModifyEngine.compoundOpen) ModifyEngine.beforeBox = ModifyEngine.afterBox = kEmptySelectionBox;
    f.walk.rq.firstList = f.scratch.rq.firstList = LIST_FIRST_LAYER;
    f.walk.rq.lastList = f.scratch.rq.lastList = LIST_LINK_FRAMES;
    f.walk.rq.filter = f.scratch.rq.filter = kWalkFilter;
    if (!f.walk.rq.cursor || !f.scratch.rq.cursor) {
      status = LS_BAD_CURSOR;
    } else {
      status = RunKind(kind, request, &f);
      RefreshEditMenus();
    }
  }

  // Every path ends here.
  // The cursors close before the layers are compacted under them.
  f.walk.Close();
  f.scratch.Close();
  if (f.buffer) GlobalUnlock(AtomBuffer);
  if (f.ring) GlobalUnlock(ModifyEngine.ringHandle);
  CompactDroppedObjects();
  // Only a change makes the drawing differ from its saved file; a link
  // frame is not part of what the drawing shows.
  if (f.changed && kind != MK_LINK_FRAME) SetDrawingSaved(0);
  if (!ModifyEngine.compoundOpen) {
    InvalidateChangedArea(&ModifyEngine.beforeBox, &ModifyEngine.afterBox);
    if (kind < MK_RESET_UNDO || kind > MK_END_COMPOUND) ModifyServices.notifyLinkClients();
  }
  return status;
}
