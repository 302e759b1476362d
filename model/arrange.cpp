// Duplicate, the arrange and copies kind with its sub-operations, and the
// moves forward and backward by one.
#include "model/arrange.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/status.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/modify.h"
#include "model/select.h"

ArrangeHooks ArrangeServices;

void RenumberCopyGroup(uint16_t* record, int16_t base, int16_t* highest) {
  int16_t g = AtomShort(record, kInstGroupId);
  if (g == 0) return;
  int16_t id = int16_t(g + base - 1000);
  SetAtomWord(record, kInstGroupId, uint16_t(id));
  if (id > *highest) *highest = id;
}

namespace {

void NoBlend(const uint16_t*, const uint16_t*) {}

// Marks, during a move forward by one, a record this call has already
// moved; no record carries it between calls.
constexpr uint8_t kMovedFlag = 0x08;

enum : int {
  kLocDupCreate = 3032,
  kLocDupWalkStart = 3033,
  kLocDupGather = 3034,
  kLocDupNext = 3036,
  kLocDupScratchStart = 3037,
  kLocDupAppendText = 3038,
  kLocDupAppendPath = 3039,
  kLocDupScratchNext = 3040,
  kLocArrCreate = 3041,
  kLocArrWalkStart = 3042,
  kLocArrGather = 3043,
  kLocArrPlaceStart = 3045,
  kLocArrScratchStart = 3046,
  kLocArrInsert = 3048,
  kLocArrScratchNext = 3049,
  kLocArrNext = 3051,
  kLocArrMoveStart = 3052,
  kLocArrAppend = 3053,
  kLocArrMoveNext = 3054,
  kLocBackWalkStart = 3055,
  kLocBackInsert = 3057,
  kLocBackNext = 3060,
  kLocFwdWalkStart = 3061,
  kLocFwdInsert = 3063,
  kLocFwdCursor = 3064,
  kLocFwdNext = 3065,
  kLocFwdSkip = 3066,
  kLocLinWalkStart = 387,
  kLocLinAppend = 389,
  kLocLinNext = 390,
  kLocRectWalkStart = 393,
  kLocRectAppend = 395,
  kLocRectNext = 396,
};

bool IsPathOrText(uint8_t type) { return type == AT_INST || type == AT_INSTTEXT; }
bool IsHeadOrEnd(uint8_t type) { return type == AT_HEAD || type == AT_HEAD_OLD || type == AT_END; }
// A live path or text object selected as a whole.
bool IsSelectedObject(const uint16_t* r) {
  return IsPathOrText(AtomTypeByte(r)) && (AtomFlagByte(r) & AF_SELECTED);
}

SelectionStats Statistics(SelectionQuery* q) {
  SelectionStats stats{};
  q->data = &stats;
  SelectObjects(SK_STATISTICS, q);
  q->data = nullptr;
  return stats;
}

uint16_t Append(int16_t list, const uint16_t* data, int location) {
  ListRequest add{};
  add.owner = ListDocumentId;
  add.list = list;
  add.data = data;
  add.count = AtomLength(data);
  uint16_t st = ListMgr(LM_APPEND, &add);
  return IsStatusError(st) ? ReportModifyStatus(location, st) : uint16_t(LS_OK);
}

// ---- The scratch list --------------------------------------------------------------

uint16_t CreateScratch(int location) {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = LIST_SCRATCH;
  uint16_t st = ListMgr(LM_CREATE, &rq);
  if (IsStatusError(st)) return ReportModifyStatus(location, st);
  ListDescriptorOf(LIST_SCRATCH)->hidden = 1;
  return LS_OK;
}

// The list may only be deleted once no cursor names it: the frame's second
// cursor, which walks it, is opened afresh.
void DeleteScratch(ModifyFrame* f) {
  f->scratch.Close();
  f->scratch.rq.cursor = ListMgr(LM_OPEN_CURSOR, &f->scratch.rq);
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = LIST_SCRATCH;
  ListMgr(LM_DELETE_LIST, &rq);
}

// Walks the records of list 256 in order with the given cursor; visit
// returns a status, and one above 0x4000 ends the walk.
template <typename Visit>
uint16_t WalkScratch(ListRequest* c, int locStart, int locNext, Visit visit) {
  c->firstList = c->lastList = LIST_SCRATCH;
  c->filter = LF_ALL;  // the list is hidden
  uint16_t st = ListMgr(LM_FIRST, c);
  int location = locStart;
  while (st == LS_OK) {
    if (!IsHeadOrEnd(AtomTypeByte(c->atom))) {
      if (uint16_t v = visit(c->atom); IsStatusError(v)) return v;
    }
    st = ListMgr(LM_NEXT, c);
    location = locNext;
  }
  if (IsStatusError(st)) ReportModifyStatus(location, st);
  return st;
}

// ---- Kind 15 ------------------------------------------------------------------------

// The record goes, as a copy stamped with this step, to list 256 and stays
// behind as the old version.
uint16_t Gather(ModifyFrame* f, uint16_t* r) {
  uint16_t maskBefore = UndoMask(r);
  uint16_t length = AtomLength(r);
  std::memcpy(f->buffer + 1, r, size_t(length) * 2);
  SetUndoMask(f->buffer + 1, ModifyEngine.levelBit);
  if (uint16_t st = Append(LIST_SCRATCH, f->buffer + 1, kLocArrGather)) return st;
  JoinObjectBounds(r, &ModifyEngine.beforeBox);
  MakeOldVersion(r, maskBefore);
  f->changed = true;
  return LS_OK;
}

// To front and to back: the copies gathered from one layer go in, in their
// order, before its end record or right after its head record. The walk
// cursor stands on the layer's end record and, for to back, is left on the
// last inserted copy.
uint16_t PlaceInLayer(ModifyFrame* f, uint16_t sub, int16_t list) {
  if (sub == AS_TO_BACK) {
    f->walk.rq.firstList = f->walk.rq.lastList = list;
    uint16_t st = ListMgr(LM_FIRST, &f->walk.rq);
    f->walk.rq.firstList = LIST_FIRST_LAYER;
    f->walk.rq.lastList = LIST_LINK_FRAMES;
    if (IsStatusError(st)) return ReportModifyStatus(kLocArrPlaceStart, st);
  }
  const uint16_t op = sub == AS_TO_FRONT ? LM_INSERT_BEFORE : LM_INSERT_AFTER;
  uint16_t st = WalkScratch(&f->scratch.rq, kLocArrScratchStart, kLocArrScratchNext, [&](uint16_t* copy) {
    f->walk.rq.data = copy;
    f->walk.rq.count = AtomLength(copy);
    uint16_t ins = ListMgr(op, &f->walk.rq);
    return IsStatusError(ins) ? ReportModifyStatus(kLocArrInsert, ins) : uint16_t(LS_OK);
  });
  return IsStatusError(st) ? st : uint16_t(LS_OK);
}

// Blend: the first gathered path (a copy of it, to be precise) and the
// second go to the blend builder; both end up, deselected, at the end of
// the current layer, with the blend's objects between them.
uint16_t HandOverBlend(ModifyFrame* f) {
  HGLOBAL first{};
  const uint16_t* firstCopy = nullptr;
  uint16_t st = WalkScratch(&f->scratch.rq, kLocArrMoveStart, kLocArrMoveNext, [&](uint16_t* r) -> uint16_t {
    if (AtomTypeByte(r) != AT_INST) return LS_OK;
    SetAtomFlagByte(r, uint8_t(AtomFlagByte(r) & ~AF_SELECTED));
    if (!firstCopy) {
      first = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(AtomLength(r)) * 2 + 4);
      auto* block = first ? static_cast<uint16_t*>(GlobalLock(first)) : nullptr;
      if (block) {
        std::memcpy(block, r, size_t(AtomLength(r)) * 2);
        firstCopy = block;
      }
      return Append(ListCurrentLayer, r, kLocArrAppend);
    }
    if (firstCopy) ArrangeServices.blendPaths(firstCopy, r);
    if (uint16_t a = Append(ListCurrentLayer, r, kLocArrAppend)) return a;
    return 0xFFFF;  // the walk stops after the second path
  });
  if (first) {
    GlobalUnlock(first);
    GlobalFree(first);
  }
  return st == 0xFFFF ? uint16_t(LS_END) : st;
}

uint16_t MoveGatheredToCurrentLayer(ModifyFrame* f) {
  return WalkScratch(&f->scratch.rq, kLocArrMoveStart, kLocArrMoveNext,
                     [&](uint16_t* r) { return Append(ListCurrentLayer, r, kLocArrAppend); });
}

// ---- Copy builders ----------------------------------------------------------------------

struct CopyLocations {
  int walkStart, append, next;
};

// One copy of every record of list 256, moved by the offset, grouped apart
// with the base, appended to the current layer.
uint16_t CopyScratch(ListRequest* c, uint16_t* buffer, Coord dx, Coord dy, int16_t base, int16_t* highest,
                     Box* afterBox, const CopyLocations& loc) {
  c->firstList = c->lastList = LIST_SCRATCH;
  c->filter = LF_ALL;
  uint16_t st = ListMgr(LM_FIRST, c);
  int location = loc.walkStart;
  while (st == LS_OK) {
    const uint16_t* r = c->atom;
    if (!IsHeadOrEnd(AtomTypeByte(r))) {
      uint16_t length = AtomLength(r);
      std::memcpy(buffer + 1, r, size_t(length) * 2);
      uint16_t* copy = buffer + 1;
      if (IsPathOrText(AtomTypeByte(copy))) {
        OffsetObject(copy, PackPoint(dx, dy), afterBox);
        RenumberCopyGroup(copy, base, highest);
        ListRequest add{};
        add.owner = ListDocumentId;
        add.list = ListCurrentLayer;
        add.data = copy;
        add.count = length;
        if (uint16_t a = ListMgr(LM_APPEND, &add); IsStatusError(a)) {
          ReportFileStatus(IDS_CAP_COPY_SELECTED, nullptr, loc.append, MB_ICONEXCLAMATION, a);
          return a;
        }
      }
    }
    st = ListMgr(LM_NEXT, c);
    location = loc.next;
  }
  if (IsStatusError(st)) ReportFileStatus(IDS_CAP_COPY_SELECTED, nullptr, location, MB_ICONEXCLAMATION, st);
  return st;
}

// The frame shared by the two builders: offsets(k) gives copy k's offset
// for k = 0 .. count - 1.
template <typename Offsets>
void BuildCopies(Box* afterBox, int count, const CopyLocations& loc, Offsets offsets) {
  WaitCursor busy;
  SelectionQuery q{};
  int16_t base = Statistics(&q).nextGroup;
  *afterBox = kEmptySelectionBox;
  auto* buffer = AtomBuffer ? static_cast<uint16_t*>(GlobalLock(AtomBuffer)) : nullptr;
  StoreCursor cursor;
  ListRequest& c = cursor.rq;
  if (buffer && c.cursor) {
    int16_t highest = 0;
    for (int k = 0; k < count; ++k) {
      Coord dx, dy;
      offsets(k, &dx, &dy);
      if (IsStatusError(CopyScratch(&c, buffer, dx, dy, base, &highest, afterBox, loc))) break;
      // The next copy's groups start above every id given out so far.
      if (highest) base = highest;
    }
  }
  cursor.Close();
  if (buffer) GlobalUnlock(AtomBuffer);
}

// The offsets a copy builder adds, lowest and highest in each direction:
// copy k of n is moved by k times the spacing.
struct OffsetRange {
  int32_t dxLow, dxHigh, dyLow, dyHigh;
};
OffsetRange Spread(int count, int32_t xSpacing, int32_t ySpacing) {
  int32_t x = int32_t(count - 1) * xSpacing, y = int32_t(count - 1) * ySpacing;
  return {std::min(0, x), std::max(0, x), std::min(0, y), std::max(0, y)};
}

// ---- Forward and backward by one --------------------------------------------------------

// Places the gathered run (u - 1 words from word 1) in front of the walk
// cursor's record; the run is emptied.
uint16_t InsertRun(ModifyFrame* f, uint16_t* u) {
  f->walk.rq.data = f->buffer + 1;
  f->walk.rq.count = uint16_t(*u - 1);
  uint16_t st = ListMgr(LM_INSERT_BALANCED, &f->walk.rq);
  *u = 1;
  SetAtomWord(f->buffer, 0, 1);
  return IsStatusError(st) ? ReportModifyStatus(kLocFwdInsert, st) : uint16_t(LS_OK);
}

// A record that belongs behind the one before it: its old versions and
// deleted records, and copies this call has already moved there.
bool Trailing(const uint16_t* r) {
  uint8_t type = AtomTypeByte(r);
  if (IsHeadOrEnd(type)) return false;
  return IsOldVersion(r) || type == AT_DELETED || (AtomFlagByte(r) & kMovedFlag);
}

// Steps over the trailing records. The walk passes them only here, so the
// level this step reuses is released on them here: an old version of that
// level left stamped would come back as a live object when the step is
// undone.
uint16_t SkipTrailing(ModifyFrame* f) {
  uint16_t st = LS_OK;
  while (st == LS_OK && Trailing(f->walk.rq.atom)) {
    if (!(AtomFlagByte(f->walk.rq.atom) & kMovedFlag)) ReleaseUndoLevel(f->walk.rq.atom);
    st = WalkNext(f, kLocFwdSkip);
  }
  return st;
}

void ClearMovedFlags(ModifyFrame* f) {
  for (uint16_t st = ListMgr(LM_FIRST, &f->walk.rq); st == LS_OK; st = ListMgr(LM_NEXT, &f->walk.rq)) {
    uint16_t* r = f->walk.rq.atom;
    if (!IsHeadOrEnd(AtomTypeByte(r))) SetAtomFlagByte(r, uint8_t(AtomFlagByte(r) & ~kMovedFlag));
  }
}

uint16_t ForwardWalk(ModifyFrame* f) {
  uint16_t u = 1;
  SetAtomWord(f->buffer, 0, 1);
  uint16_t st = WalkFirst(f, kLocFwdWalkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    CheckUserAbort();
    uint8_t type = AtomTypeByte(r);
    if (Trailing(r)) {
      if (!(AtomFlagByte(r) & kMovedFlag)) ReleaseUndoLevel(r);
      st = WalkNext(f, kLocFwdNext);
      continue;
    }
    ReleaseUndoLevel(r);
    if (IsSelectedObject(r) && EditableLayer(f->walk.rq.currentList)) {
      uint16_t length = AtomLength(r);
      if (u > 1 && uint32_t(u - 1) + length > kMaxAtomWords) {
        // The run so far does not leave room for this object: it is placed
        // now, above the rest of the run and the object after it, and the
        // walk comes back here to gather anew.
        StoreCursor back(f->walk.rq.cursor);
        if (!back.rq.cursor) return ReportModifyStatus(kLocFwdCursor, LS_BAD_CURSOR);
        while (st == LS_OK && (IsSelectedObject(f->walk.rq.atom) || Trailing(f->walk.rq.atom)) &&
               AtomTypeByte(f->walk.rq.atom) != AT_END)
          st = WalkNext(f, kLocFwdSkip);
        if (st == LS_OK && AtomTypeByte(f->walk.rq.atom) != AT_END) {
          st = WalkNext(f, kLocFwdSkip);
          if (st == LS_OK) st = SkipTrailing(f);
        }
        if (st == LS_OK) st = InsertRun(f, &u);
        // The walk goes on from where it came from; its old cursor is
        // closed with `back`.
        std::swap(f->walk.rq.cursor, back.rq.cursor);
        if (IsStatusError(st)) return st;
        if (uint16_t cur = ListMgr(LM_CURRENT, &f->walk.rq); IsStatusError(cur)) return ReportModifyStatus(kLocFwdCursor, cur);
        r = f->walk.rq.atom;
      }
      uint16_t* copy = f->buffer + u;
      std::memcpy(copy, r, size_t(length) * 2);
      SetUndoMask(copy, ModifyEngine.levelBit);
      SetAtomFlagByte(copy, uint8_t(AtomFlagByte(copy) | kMovedFlag));
      u = uint16_t(u + length);
      SetAtomWord(f->buffer, 0, u);
      uint16_t maskBefore = UndoMask(r);
      JoinObjectBounds(r, &ModifyEngine.beforeBox);
      MakeOldVersion(r, maskBefore);
      f->changed = true;
    } else if (u > 1 && (IsPathOrText(type) || type == AT_END)) {
      // The run changes places with this unselected object: it goes in
      // behind the object and the records that belong to it. At a layer's
      // end the run stays last.
      if (type != AT_END) {
        st = WalkNext(f, kLocFwdNext);
        if (st == LS_OK) st = SkipTrailing(f);
        if (st != LS_OK) return st;
      }
      if (uint16_t ins = InsertRun(f, &u)) return ins;
      continue;  // the record the walk now stands on has not been looked at
    }
    st = WalkNext(f, kLocFwdNext);
  }
  return st;
}

// Duplicate and the copy builders add their offsets to every point in 16
// bits: before anything changes, every point of the objects they copy,
// moved by every offset, must stay on the pasteboard (where no sum can
// wrap). Otherwise the user is told, as for a move, and the kind ends.
// kGoAhead when they fit, else the status the kind ends with.
constexpr uint16_t kGoAhead = 0xFFFF;
uint16_t CopiesFit(ModifyFrame* f, int16_t kind, int32_t dxLow, int32_t dxHigh, int32_t dyLow, int32_t dyHigh) {
  SelectionScan scan{};
  if (uint16_t st = ScanSelection(f, kind, &scan); IsStatusError(st)) return st;
  if (OffsetsStayOnPasteboard(scan, dxLow, dxHigh, dyLow, dyHigh)) return kGoAhead;
  MessageBoxById(IDS_CAP_MODIFYING, IDS_TOO_FAR_OFF_PAGE, nullptr, MB_OK);
  return LS_OK;
}

// Whether kind 15 may go ahead with the sub-operation: the copies must fit
// on the pasteboard, a copy builder needs a copy to make, and circular copies
// need their effect, or the gathered objects would only disappear.
uint16_t ArrangeMayRun(ModifyFrame* f, uint16_t sub) {
  switch (sub) {
    case AS_LINEAR_COPIES: {
      const int count = LinearCopySettings[0];
      if (count <= 0) return LS_OK;
      OffsetRange r = Spread(count, LinearCopySettings[2], LinearCopySettings[3]);
      return CopiesFit(f, MK_ARRANGE, r.dxLow, r.dxHigh, r.dyLow, r.dyHigh);
    }
    case AS_RECTANGULAR_COPIES: {
      const int rows = RectangularCopySettings[0], columns = RectangularCopySettings[1];
      if (rows <= 0 || columns <= 0) return LS_OK;
      OffsetRange across = Spread(columns, RectangularCopySettings[3], 0);
      OffsetRange down = Spread(rows, 0, RectangularCopySettings[2]);
      return CopiesFit(f, MK_ARRANGE, across.dxLow, across.dxHigh, down.dyLow, down.dyHigh);
    }
    case AS_CIRCULAR_COPIES: return ArrangeServices.circularCopy ? kGoAhead : uint16_t(LS_OK);
  }
  return kGoAhead;
}

}  // namespace

void ResetArrangeHooks() {
  ArrangeServices.blendPaths = NoBlend;
  // No effect until the circular copies are linked: the command then
  // leaves the drawing alone.
  ArrangeServices.circularCopy = nullptr;
}

// ---- Duplicate ---------------------------------------------------------------------------

uint16_t DuplicateSelection(ModifyFrame* f) {
  SelectionQuery q{};
  SelectionStats stats = Statistics(&q);
  if (stats.paths + stats.texts == 0) return LS_OK;
  const Coord dx = DuplicateOffset[0], dy = DuplicateOffset[1];
  if (uint16_t fit = CopiesFit(f, MK_DUPLICATE, dx, dx, dy, dy); fit != kGoAhead) return fit;
  StartUndoStep(f, UC_EDIT);
  if (uint16_t st = CreateScratch(kLocDupCreate)) return st;

  // The originals stay where they are, unchanged but deselected.
  uint16_t st = WalkFirst(f, kLocDupWalkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    CheckUserAbort();
    ReleaseUndoLevel(r);
    if (IsSelectedObject(r) && EditableLayer(f->walk.rq.currentList)) {
      if (uint16_t a = Append(LIST_SCRATCH, r, kLocDupGather)) {
        st = a;
        break;
      }
      SetAtomFlagByte(r, uint8_t(AtomFlagByte(r) & ~AF_SELECTED));
      f->changed = true;
    }
    st = WalkNext(f, kLocDupNext);
  }
  if (!IsStatusError(st)) {
    int16_t highest = 0;
    st = WalkScratch(&f->scratch.rq, kLocDupScratchStart, kLocDupScratchNext, [&](uint16_t* r) {
      uint16_t* copy = f->buffer + 1;
      std::memcpy(copy, r, size_t(AtomLength(r)) * 2);
      RenumberCopyGroup(copy, stats.nextGroup, &highest);
      SetUndoMask(copy, ModifyEngine.levelBit);
      JoinObjectBounds(copy, &ModifyEngine.beforeBox);
      OffsetObject(copy, PackPoint(dx, dy), &ModifyEngine.afterBox);
      JoinObjectBounds(copy, &ModifyEngine.afterBox);
      return Append(ListCurrentLayer, copy, AtomTypeByte(copy) == AT_INST ? kLocDupAppendPath : kLocDupAppendText);
    });
  }
  DeleteScratch(f);
  return st;
}

// ---- Arrange and copies --------------------------------------------------------------------

uint16_t ArrangeSelection(ModifyFrame* f, const ModifyRequest* rq) {
  const uint16_t sub = rq ? rq->subOperation : 0;
  if (sub < AS_TO_FRONT || sub > AS_CIRCULAR_COPIES) return LS_OK;
  if (!ArrangeServices.blendPaths) ResetArrangeHooks();
  // Moving to the current layer takes the selection of every layer, hidden
  // and locked ones too; the others only what can be edited.
  const bool everyLayer = sub == AS_TO_CURRENT_LAYER;
  const bool perLayer = sub == AS_TO_FRONT || sub == AS_TO_BACK;
  if (uint16_t may = ArrangeMayRun(f, sub); may != kGoAhead) return may;
  StartUndoStep(f, UC_EDIT);
  if (uint16_t st = CreateScratch(kLocArrCreate)) return st;

  uint32_t inLayer = 0, total = 0;
  int16_t finished = -1;  // a layer already placed, walked again to its end
  uint16_t st = WalkFirst(f, kLocArrWalkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    const int16_t list = f->walk.rq.currentList;
    CheckUserAbort();
    if (list == finished) {
      st = WalkNext(f, kLocArrNext);
      continue;
    }
    ReleaseUndoLevel(r);
    const uint8_t type = AtomTypeByte(r);
    if (type == AT_END && perLayer && inLayer) {
      if (uint16_t p = PlaceInLayer(f, sub, list)) {
        st = p;
        break;
      }
      DeleteScratch(f);
      if (uint16_t c = CreateScratch(kLocArrCreate)) return c;
      finished = list;
      inLayer = 0;
    } else if (IsSelectedObject(r) && (type == AT_INST || sub != AS_BLEND) &&
               (everyLayer || EditableLayer(list)) && !(sub == AS_BLEND && total >= 2)) {
      if (uint16_t g = Gather(f, r)) {
        st = g;
        break;
      }
      ++inLayer;
      ++total;
    }
    st = WalkNext(f, kLocArrNext);
  }

  if (!IsStatusError(st) && total > 0) {
    switch (sub) {
      case AS_RECTANGULAR_COPIES: RectangularCopies(&ModifyEngine.afterBox); break;
      case AS_LINEAR_COPIES: LinearCopies(&ModifyEngine.afterBox); break;
      case AS_CIRCULAR_COPIES:
        if (ArrangeServices.circularCopy) ArrangeServices.circularCopy(&ModifyEngine.afterBox);
        break;
      case AS_TO_CURRENT_LAYER: st = MoveGatheredToCurrentLayer(f); break;
      case AS_BLEND: st = HandOverBlend(f); break;
    }
  }
  DeleteScratch(f);
  return st;
}

void LinearCopies(Box* afterBox) {
  const int count = LinearCopySettings[0];
  const Coord xs = LinearCopySettings[2], ys = LinearCopySettings[3];
  BuildCopies(afterBox, count, {kLocLinWalkStart, kLocLinAppend, kLocLinNext}, [&](int k, Coord* dx, Coord* dy) {
    // The kind has checked that every offset keeps the copies on the
    // pasteboard, so that none wraps round.
    *dx = Coord(k * xs);
    *dy = Coord(k * ys);
  });
}

void RectangularCopies(Box* afterBox) {
  const int rows = RectangularCopySettings[0], columns = RectangularCopySettings[1];
  const Coord rowSpacing = RectangularCopySettings[2], columnSpacing = RectangularCopySettings[3];
  if (rows <= 0 || columns <= 0) return;
  BuildCopies(afterBox, rows * columns, {kLocRectWalkStart, kLocRectAppend, kLocRectNext},
              [&](int k, Coord* dx, Coord* dy) {
                *dx = Coord((k % columns) * columnSpacing);
                *dy = Coord((k / columns) * rowSpacing);
              });
}

// ---- Forward and backward by one ------------------------------------------------------------

uint16_t ForwardByOne(ModifyFrame* f) {
  StartUndoStep(f, UC_EDIT);
  uint16_t st = ForwardWalk(f);
  SetAtomWord(f->buffer, 0, 1);
  ClearMovedFlags(f);
  return st;
}

uint16_t BackwardByOne(ModifyFrame* f) {
  StartUndoStep(f, UC_EDIT);
  // The last live object passed in this layer that is not selected: the
  // selected objects after it go in front of it.
  std::optional<StoreCursor> below;
  uint16_t st = WalkFirst(f, kLocBackWalkStart);
  while (st == LS_OK) {
    uint16_t* r = f->walk.rq.atom;
    CheckUserAbort();
    ReleaseUndoLevel(r);
    const uint8_t type = AtomTypeByte(r);
    if (IsHeadOrEnd(type)) {
      below.reset();
    } else if (IsSelectedObject(r) && EditableLayer(f->walk.rq.currentList)) {
      if (below && below->rq.cursor) {
        uint16_t length = AtomLength(r);
        uint16_t* copy = f->buffer + 1;
        std::memcpy(copy, r, size_t(length) * 2);
        SetUndoMask(copy, ModifyEngine.levelBit);
        uint16_t maskBefore = UndoMask(r);
        JoinObjectBounds(r, &ModifyEngine.beforeBox);
        below->rq.data = copy;
        below->rq.count = length;
        if (uint16_t ins = ListMgr(LM_INSERT_BALANCED, &below->rq); IsStatusError(ins)) {
          st = ReportModifyStatus(kLocBackInsert, ins);
          break;
        }
        // The insert may have moved the record the walk stands on.
        if (uint16_t cur = ListMgr(LM_CURRENT, &f->walk.rq); IsStatusError(cur)) {
          st = ReportModifyStatus(kLocBackNext, cur);
          break;
        }
        MakeOldVersion(f->walk.rq.atom, maskBefore);
        f->changed = true;
      }
    } else if (type < 32 && !(AtomFlagByte(r) & AF_SELECTED)) {
      below.emplace(f->walk.rq.cursor);
    }
    st = WalkNext(f, kLocBackNext);
  }
  return st;
}
