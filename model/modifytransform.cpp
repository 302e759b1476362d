// The engine's transform kinds: scale 7, skew 8, rotate 9, move 10, mirror
// at a handle 14 and reflection in an axis 18, on the selected objects or
// on copies of them.
//
// Paths are transformed in place and undone by the inverse transform; only
// where the inverse cannot restore an object does it keep an old version:
// every skew, the scale of a text object, and a scale that caps the size of
// a bitmap (the factor that was cut cannot be scaled back), and, inside a
// compound step, the first change of a record the compound has not kept.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/busy.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/status.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/upcalls.h"
#include "model/transform.h"

namespace {

enum : int {
  kLocCreateScratch = 3019,
  kLocWalkStart = 3020,
  kLocInsert = 3022,
  kLocAppendCopy = 3025,
  kLocScratchWalk = 3027,
  kLocLayerAppend = 3028,
  kLocScratchNext = 3029,
  kLocNext = 3026,
};

// The kinds each object type takes part in; Duplicate and the copies of
// kind 15 take path and text objects.
bool TakesPart(uint8_t type, int16_t kind) {
  switch (type) {
    case AT_INST: return true;
    case AT_INSTTEXT:
      return kind == MK_SCALE || kind == MK_ROTATE || kind == MK_MOVE || kind == MK_DUPLICATE || kind == MK_ARRANGE;
    case AT_LINK_FRAME: return kind == MK_SCALE || kind == MK_MOVE;
  }
  return false;
}

// Sets up the point transform from the request; false for a scale by 0.
bool SetupFromRequest(int16_t kind, const ModifyRequest* rq) {
  switch (kind) {
    case MK_SCALE: return SetupScale(rq->centreX, rq->centreY, rq->scaleX, rq->scaleY, rq->scaleLineWidths ? 1 : 0);
    case MK_SKEW:
      SetupSkew(Box{rq->skewBox[0], rq->skewBox[1], rq->skewBox[2], rq->skewBox[3]}, rq->skewMode, rq->skewAmount);
      return true;
    case MK_ROTATE: SetupRotate(rq->centreX, rq->centreY, rq->sine, rq->cosine, rq->angle); return true;
    case MK_MOVE: SetupMove(rq->centreX, rq->centreY); return true;
    case MK_MIRROR:
      SetupMirror(Box{rq->mirrorBox[0], rq->mirrorBox[1], rq->mirrorBox[2], rq->mirrorBox[3]}, rq->mirrorHandle);
      return true;
    case MK_REFLECT:
      SetupReflect(rq->centreX, rq->centreY, rq->cosine1, rq->sine1, rq->cosine, rq->sine);
      return true;
  }
  return false;
}

void MergePoint(SelectionScan* s, Coord x, Coord y) {
  s->xmin = std::min<int32_t>(s->xmin, x);
  s->xmax = std::max<int32_t>(s->xmax, x);
  s->ymin = std::min<int32_t>(s->ymin, y);
  s->ymax = std::max<int32_t>(s->ymax, y);
}

void MergeObjectPoints(SelectionScan* s, const uint16_t* object) {
  if (AtomTypeByte(object) == AT_LINK_FRAME) {
    Box b = AtomBox(object, kFrameBox);
    MergePoint(s, b.xmin, b.ymin);
    MergePoint(s, b.xmax, b.ymax);
    return;
  }
  if (!ObjectIsWellFormed(object)) return;
  Box b;
  ObjectBounds(object, &b);
  if (!BoxIsEmpty(b)) {
    MergePoint(s, b.xmin, b.ymin);
    MergePoint(s, b.xmax, b.ymax);
  }
  for (const uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    uint8_t t = AtomTypeByte(a);
    if (t != AT_SUBPATH && t != AT_WARP && t != AT_PERSPECTIVE) continue;
    for (const uint16_t* c : ChildAtoms(a, kSubpathHeaderWords)) {
      if (AtomTypeByte(c) != AT_CURVE_TO) continue;
      MergePoint(s, AtomShort(c, kCurveC1X), AtomShort(c, kCurveC1Y));
      MergePoint(s, AtomShort(c, kCurveC2X), AtomShort(c, kCurveC2Y));
    }
  }
}

// The transforms take objects selected as a whole or open for point
// editing; Duplicate and the copies take whole objects only.
bool Moving(const uint16_t* r, int16_t kind, int16_t list) {
  const uint8_t bits = kind == MK_DUPLICATE || kind == MK_ARRANGE ? AF_SELECTED : AF_SELECTION;
  return TakesPart(AtomTypeByte(r), kind) && (AtomFlagByte(r) & bits) && EditableLayer(list);
}

// Kinds that add an offset to every point.
bool Offsets(int16_t kind) { return kind == MK_MOVE || kind == MK_DUPLICATE || kind == MK_ARRANGE; }

// The box the transformed selection would take. A move is added in 32 bits
// so that a far point shows as far instead of wrapping round.
bool StaysOnPasteboard(const int16_t selBox[4], const SelectionScan& scan, int16_t kind) {
  int32_t xmin, xmax, ymin, ymax;
  // Objects without a measured extent (text whose glyphs are not known yet)
  // give an empty box, which says nothing about where they go.
  if (selBox[kSelXMin] > selBox[kSelXMax] || selBox[kSelYMin] > selBox[kSelYMax]) {
    if (kind != MK_MOVE || scan.xmin > scan.xmax) return true;
    xmin = scan.xmin + CurrentTransform.dx;
    xmax = scan.xmax + CurrentTransform.dx;
    ymin = scan.ymin + CurrentTransform.dy;
    ymax = scan.ymax + CurrentTransform.dy;
  } else if (kind == MK_MOVE) {
    int32_t x0 = std::min<int32_t>(selBox[kSelXMin], scan.xmin), x1 = std::max<int32_t>(selBox[kSelXMax], scan.xmax);
    int32_t y0 = std::min<int32_t>(selBox[kSelYMin], scan.ymin), y1 = std::max<int32_t>(selBox[kSelYMax], scan.ymax);
    xmin = x0 + CurrentTransform.dx;
    xmax = x1 + CurrentTransform.dx;
    ymin = y0 + CurrentTransform.dy;
    ymax = y1 + CurrentTransform.dy;
  } else {
    xmin = ymin = INT32_MAX;
    xmax = ymax = INT32_MIN;
    const int xs[2] = {kSelXMin, kSelXMax}, ys[2] = {kSelYMin, kSelYMax};
    for (int i : xs)
      for (int j : ys) {
        Coord x = selBox[i], y = selBox[j];
        TransformCoords(&x, &y);
        xmin = std::min<int32_t>(xmin, x);
        xmax = std::max<int32_t>(xmax, x);
        ymin = std::min<int32_t>(ymin, y);
        ymax = std::max<int32_t>(ymax, y);
      }
  }
  return OnPasteboard(xmin, xmax, ymin, ymax);
}

void CopyToBuffer(ModifyFrame* f, const uint16_t* r) {
  uint16_t length = AtomLength(r);
  std::memcpy(f->buffer + 1, r, size_t(length) * 2);
  SetAtomWord(f->buffer, 0, uint16_t(length + 1));
}

// Undoing a compound step exchanges versions; it applies no inverse
// transform. A record the compound has not kept yet (it was not selected
// when the compound began and nothing inside it has changed it so far) has
// to keep its version before it is transformed, or undoing the compound
// would only hide it.
bool NotKeptByCompound(const uint16_t* r) {
  return ModifyEngine.compoundOpen && !(UndoMask(r) & ModifyEngine.levelBit);
}

// The record stays behind as the old version; its transformed copy goes in
// front of it.
uint16_t TransformKeepingVersion(ModifyFrame* f, int16_t kind, uint16_t widthFlag) {
  uint16_t* r = f->walk.rq.atom;
  uint16_t maskBefore = UndoMask(r);
  CopyToBuffer(f, r);
  uint16_t* copy = f->buffer + 1;
  SetUndoMask(copy, ModifyEngine.levelBit);
  TransformObject(kind, copy, &ModifyEngine.beforeBox, &ModifyEngine.afterBox, widthFlag);
  f->walk.rq.data = copy;
  f->walk.rq.count = AtomLength(copy);
  if (uint16_t st = ListMgr(LM_INSERT_BALANCED, &f->walk.rq); IsStatusError(st)) {
    ReportModifyStatus(kLocInsert, st);
    return st;
  }
  MakeOldVersion(f->walk.rq.atom, maskBefore);  // the insert may have moved the record
  return LS_OK;
}

// A copy of the record, transformed, goes to the scratch list; the record
// itself stays as it was and loses its selection.
uint16_t TransformCopy(ModifyFrame* f, int16_t kind, uint16_t widthFlag, int16_t nextGroup) {
  uint16_t* r = f->walk.rq.atom;
  CopyToBuffer(f, r);
  SetAtomFlagByte(r, uint8_t(AtomFlagByte(r) & ~AF_SELECTION));
  uint16_t* copy = f->buffer + 1;
  SetUndoMask(copy, ModifyEngine.levelBit);
  if (AtomTypeByte(copy) != AT_LINK_FRAME) {
    int16_t group = AtomShort(copy, kInstGroupId);
    if (group != 0) SetAtomWord(copy, kInstGroupId, uint16_t(group + nextGroup - 1000));
  }
  TransformObject(kind, copy, &ModifyEngine.beforeBox, &ModifyEngine.afterBox, widthFlag);
  ListRequest add{};
  add.owner = ListDocumentId;
  add.list = LIST_SCRATCH;
  add.data = copy;
  add.count = AtomLength(copy);
  uint16_t st = ListMgr(LM_APPEND, &add);
  if (IsStatusError(st)) ReportModifyStatus(kLocAppendCopy, st);
  return st;
}

// The copies go from the scratch list to the current layer (link frames to
// their own list), and the scratch list is deleted.
uint16_t PlaceCopies() {
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  uint16_t st = rq.cursor ? uint16_t(LS_OK) : uint16_t(LS_BAD_CURSOR);
  if (st == LS_OK) {
    rq.firstList = rq.lastList = LIST_SCRATCH;
    rq.filter = LF_ALL;
    st = ListMgr(LM_FIRST, &rq);
    if (IsStatusError(st)) ReportModifyStatus(kLocScratchWalk, st);
  }
  while (st == LS_OK) {
    const uint16_t* r = rq.atom;
    uint8_t type = AtomTypeByte(r);
    if (type == AT_INST || type == AT_INSTTEXT || type == AT_LINK_FRAME) {
      ListRequest add{};
      add.owner = ListDocumentId;
      add.list = type == AT_LINK_FRAME ? int16_t(LIST_LINK_FRAMES) : ListCurrentLayer;
      add.data = r;
      add.count = AtomLength(r);
      if (uint16_t a = ListMgr(LM_APPEND, &add); IsStatusError(a)) {
        ReportModifyStatus(kLocLayerAppend, a);
        st = a;
        break;
      }
    }
    st = ListMgr(LM_NEXT, &rq);
    if (IsStatusError(st)) ReportModifyStatus(kLocScratchNext, st);
  }
  walk.Close();  // the scratch list is deleted with no cursor on it
  ListRequest del{};
  del.owner = ListDocumentId;
  del.list = LIST_SCRATCH;
  ListMgr(LM_DELETE_LIST, &del);
  return st;
}

uint16_t CreateScratchList() {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = LIST_SCRATCH;
  uint16_t st = ListMgr(LM_CREATE, &rq);
  if (IsStatusError(st)) {
    ReportModifyStatus(kLocCreateScratch, st);
    return st;
  }
  if (ListDescriptor* d = ListDescriptorOf(LIST_SCRATCH)) d->hidden = 1;
  return LS_OK;
}

}  // namespace

uint16_t ScanSelection(ModifyFrame* f, int16_t kind, SelectionScan* s) {
  *s = SelectionScan{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, false};
  ListRequest& rq = f->scratch.rq;
  rq.firstList = LIST_FIRST_LAYER;
  rq.lastList = LIST_LINK_FRAMES;
  rq.filter = kWalkFilter;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  while (st == LS_OK) {
    const uint16_t* r = rq.atom;
    if (Moving(r, kind, rq.currentList)) {
      if (Offsets(kind)) MergeObjectPoints(s, r);
      if (kind == MK_SCALE && ScaleCapsBitmap(r, CurrentTransform.sx, CurrentTransform.sy)) s->capsBitmap = true;
    }
    st = ListMgr(LM_NEXT, &rq);
  }
  return st;
}

bool OnPasteboard(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  return xmin >= kEditPasteboardLow && ymin >= kEditPasteboardLow &&
         xmax <= int32_t(CurrentPrintSettings.pageWidth) - kEditFarEdgeMargin &&
         ymax <= int32_t(CurrentPrintSettings.pageHeight) - kEditFarEdgeMargin;
}

bool OffsetsStayOnPasteboard(const SelectionScan& s, int32_t dxLow, int32_t dxHigh, int32_t dyLow, int32_t dyHigh) {
  if (s.xmin > s.xmax || s.ymin > s.ymax) return true;
  return OnPasteboard(s.xmin + dxLow, s.xmax + dxHigh, s.ymin + dyLow, s.ymax + dyHigh);
}

uint16_t TransformSelection(ModifyFrame* f, int16_t kind, ModifyRequest* rq) {
  if (!rq) return LS_OK;
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  if (uint16_t st = SelectObjects(SK_STATISTICS, &q); IsStatusError(st)) return st;
  if (stats.selected <= 0) return LS_OK;
  // A scale by 0 would flatten the selection beyond any undo: refused.
  if (!SetupFromRequest(kind, rq)) return LS_OK;
  const bool copies = rq->copyMode == 4;
  const uint16_t widthFlag = kind == MK_SCALE ? CurrentTransform.widthFlag : 0;

  SelectionScan scan{};
  if (kind == MK_MOVE || kind == MK_SCALE) {
    if (uint16_t st = ScanSelection(f, kind, &scan); IsStatusError(st)) return st;
  }
  if (!StaysOnPasteboard(q.box, scan, kind)) {
    MessageBoxById(IDS_CAP_MODIFYING, IDS_TOO_FAR_OFF_PAGE, nullptr, MB_OK);
    return LS_OK;
  }
  if (kind == MK_MOVE) {
    if (copies) SetDuplicateOffset(rq->centreX, rq->centreY);
    else SetDuplicateOffset(Coord(DuplicateOffset[0] + rq->centreX), Coord(DuplicateOffset[1] + rq->centreY));
  }
  if (copies) {
    if (uint16_t st = CreateScratchList(); IsStatusError(st)) return st;
  }
  // A copy-mode step undoes and redoes as an edit: its copies are new
  // records, the originals were not changed.
  const bool keepAll = kind == MK_SCALE && scan.capsBitmap && !copies;
  if (!ModifyEngine.compoundOpen) {
    StartUndoStep(f, copies ? uint16_t(UC_EDIT) : uint16_t(kind));
    if (!copies) {
      uint16_t* entry = f->ring + ModifyEngine.level * kUndoEntryWords;
      RecordTransformInEntry(entry);
      if (keepAll) SetAtomWord(entry, kEntryKeptVersions, 1);
    }
  }

  const bool marks = FramePreferences.selectionMarks;
  uint16_t st = WalkFirst(f, kLocWalkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    CheckUserAbort();
    ReleaseUndoLevel(r);
    const uint8_t type = AtomTypeByte(r);
    if (copies && type == AT_LINK_FRAME && (AtomFlagByte(r) & AF_SELECTED) && EditableLayer(f->walk.rq.currentList)) {
      if (marks && SelectServices.renderAllViews) SelectServices.renderAllViews(r);
      SetAtomFlagByte(r, uint8_t(AtomFlagByte(r) & ~AF_SELECTION));
    } else if (Moving(r, kind, f->walk.rq.currentList)) {
      f->changed = true;
      uint16_t done;
      if (copies) {
        done = TransformCopy(f, kind, widthFlag, stats.nextGroup);
      } else if (kind == MK_SKEW || keepAll || (kind == MK_SCALE && type == AT_INSTTEXT) ||
                 NotKeptByCompound(r)) {
        done = TransformKeepingVersion(f, kind, widthFlag);
      } else {
        SetUndoMask(r, uint16_t(UndoMask(r) | ModifyEngine.levelBit));
        TransformObject(kind, r, &ModifyEngine.beforeBox, &ModifyEngine.afterBox, widthFlag);
        done = LS_OK;
      }
      if (IsStatusError(done)) {
        st = done;
        break;
      }
    }
    st = WalkNext(f, kLocNext);
  }
  if (copies) {
    uint16_t placed = PlaceCopies();
    if (!IsStatusError(st) && IsStatusError(placed)) st = placed;
  }
  return st;
}
