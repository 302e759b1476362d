// Simplify, Meld, Intersect, Subtract and Punch over the selected paths,
// through one edit by callback.
#include "effects/pathcommands.h"

#include <cstring>
#include <optional>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "effects/booleans.h"
#include "model/atoms.h"
#include "model/liststore.h"

namespace {

// Locations of the object-store errors of the walk.
enum : int { kLocFirstAtom = 1301, kLocNextAtom = 1302, kLocReference = 1303 };

// The punched copy must hold any object the engine can write into the atom
// buffer.
constexpr DWORD kPunchedCopyBytes = 32768;

// The copies one run keeps beside the drawing, from the counting walk to the
// end of the edit.
struct RunCopies {
  HGLOBAL reference;        // the reference path, Meld's union, or the other path of Punch of two
  HGLOBAL punched;          // Punch: the reference path less the other paths so far
  bool punchedEmpty;        // the other paths covered the whole reference
  bool referenceIsOther;    // Punch of two: the reference copy holds the other path
  bool failed;              // an object was kept because its engine call failed
};
RunCopies g_run;

// Clears the run's state when made and frees its copies on every way out.
struct RunScope {
  RunScope() { g_run = RunCopies{}; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  ~RunScope() {
    if (g_run.punched) GlobalFree(g_run.punched);
    if (g_run.reference) GlobalFree(g_run.reference);
    g_run = RunCopies{};
  }
};

bool IsPath(const uint16_t* object) { return (AtomTypeByte(object) & 0x7F) == AT_INST; }

bool HoldsBitmap(const uint16_t* object) {
  Coord box[4];
  return FindBitmapBox(object, box) != 0;
}

void ClearFlag(uint16_t* object, uint8_t bit) { SetAtomFlagByte(object, uint8_t(AtomFlagByte(object) & ~bit)); }

// ---- The atom buffer

uint16_t OutputCount() {
  GlobalLockRef lock(AtomBuffer);
  return lock.data ? AtomWord(lock.As<uint16_t>(), 0) : 0;
}

void ClearOutput() {
  GlobalLockRef lock(AtomBuffer);
  if (lock.data) SetAtomWord(lock.As<uint16_t>(), 0, 0);
}

// A new zero-initialised block of the given size holding a copy of the
// object with its old-version bit cleared; 0 when it cannot be had.
HGLOBAL CopyToBlock(const uint16_t* object, DWORD bytes) {
  uint16_t length = AtomLength(object);
  if (bytes < DWORD(length) * 2) return HGLOBAL();
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
  if (!block.handle) return HGLOBAL();
  GlobalLockRef lock(block.handle);
  if (!lock.data) return HGLOBAL();
  auto* words = lock.As<uint16_t>();
  std::memcpy(words, object, size_t(length) * 2);
  SetAtomTypeByte(words, uint8_t(AtomTypeByte(words) & 0x7F));
  lock.Release();
  return block.Release();
}

// The buffer's one object in a block of its size; 0 when it cannot be had.
HGLOBAL BlockOfOutput() {
  GlobalLockRef lock(AtomBuffer);
  if (!lock.data || AtomWord(lock.As<uint16_t>(), 0) < 2) return HGLOBAL();
  const uint16_t* object = lock.As<uint16_t>() + 1;
  return CopyToBlock(object, DWORD(AtomLength(object)) * 2);
}

// The object output as it was: nothing of what was written for it stays.
void Unchanged(const uint16_t* object) {
  ClearOutput();
  OutputObjectCopy(object);
}

// An object kept because the engine could not combine it.
void KeptOnFailure(const uint16_t* object) {
  g_run.failed = true;
  Unchanged(object);
}

// Replaces a run copy by another block.
void ReplaceCopy(HGLOBAL* copy, HGLOBAL with) {
  if (*copy) GlobalFree(*copy);
  *copy = with;
}

// ---- The commands, each for one of the other paths (X) and for the
// reference path. R is the reference copy, P the punched copy.

void SimplifyOne(const uint16_t* x) {
  if (HoldsBitmap(x)) return Unchanged(x);
  if (SimplifyPath(x, AtomBuffer)) KeptOnFailure(x);
}

// X with R by the mode, X the first operand: the result keeps X's attributes.
void CombineWithReference(const uint16_t* x, int16_t mode) {
  if (HoldsBitmap(x)) return Unchanged(x);
  GlobalLockRef r(g_run.reference);
  if (!r.data) return KeptOnFailure(x);
  if (BooleanPaths(x, r.As<uint16_t>(), mode, AtomBuffer)) KeptOnFailure(x);
}

// The union grows by X, which goes. An empty union (two paths without area)
// keeps X and the union so far.
void MeldOther(const uint16_t* x) {
  if (HoldsBitmap(x)) return Unchanged(x);
  GlobalLockRef r(g_run.reference);
  if (!r.data) return KeptOnFailure(x);
  if (BooleanPaths(r.As<uint16_t>(), x, BOOL_UNION, AtomBuffer)) return KeptOnFailure(x);
  HGLOBAL grown = BlockOfOutput();
  if (!grown) return KeptOnFailure(x);
  r.Release();
  ReplaceCopy(&g_run.reference, grown);
  ClearOutput();
}

void MeldReference(const uint16_t* reference) {
  GlobalLockRef r(g_run.reference);
  if (!r.data) return Unchanged(reference);
  ClearFlag(r.As<uint16_t>(), AF_MARK_40);
  OutputObjectCopy(r.As<uint16_t>());
}

// Intersect takes the reference away, unless an object it should have cut
// was kept whole: then it stays so that nothing is lost.
void IntersectReference(const uint16_t* reference) {
  if (!g_run.reference || g_run.failed) Unchanged(reference);
}

// X minus R (outside, deselected) and X within R (selected).
void SplitByReference(const uint16_t* x) {
  GlobalLockRef r(g_run.reference);
  const uint16_t* ref = r.As<uint16_t>();
  ClearOutput();
  if (BooleanPaths(x, ref, BOOL_DIFFERENCE, AtomBuffer)) return KeptOnFailure(x);
  DeselectOutput();
  if (BooleanPaths(x, ref, BOOL_INTERSECTION, AtomBuffer)) KeptOnFailure(x);
}

// P loses X; X is split by R. Nothing is combined while R is missing, so the
// reference then stays whole too.
void PunchOther(const uint16_t* x) {
  if (!g_run.reference) return KeptOnFailure(x);
  if (g_run.punched && !g_run.punchedEmpty) {
    GlobalLockRef p(g_run.punched);
    ClearOutput();
    if (!p.data || BooleanPaths(p.As<uint16_t>(), x, BOOL_DIFFERENCE, AtomBuffer)) return KeptOnFailure(x);
    p.Release();
    if (OutputCount() == 0)
      g_run.punchedEmpty = true;
    else
      TakeBackOutput(g_run.punched);
  }
  if (HoldsBitmap(x)) return Unchanged(x);
  SplitByReference(x);
}

void PunchReference(const uint16_t* reference) {
  GlobalLockRef p(g_run.punched);
  if (HoldsBitmap(reference) || !p.data || !g_run.reference) {
    Unchanged(reference);
  } else if (!g_run.punchedEmpty) {
    ClearFlag(p.As<uint16_t>(), AF_MARK_40);
    OutputObjectCopy(p.As<uint16_t>());
  }
  DeselectOutput();
}

// Punch of two: X loses R, and R becomes a copy of X as it was, for the
// reference to be punched by. When X cannot be done, R goes, so that the
// reference stays whole as well.
void PunchTwoOther(const uint16_t* x) {
  if (!g_run.reference) return KeptOnFailure(x);
  HGLOBAL other = CopyToBlock(x, DWORD(AtomLength(x)) * 2);
  if (!other) {
    ReplaceCopy(&g_run.reference, HGLOBAL());
    return KeptOnFailure(x);
  }
  if (HoldsBitmap(x)) {
    Unchanged(x);
  } else {
    GlobalLockRef r(g_run.reference);
    if (BooleanPaths(x, r.As<uint16_t>(), BOOL_DIFFERENCE, AtomBuffer)) {
      GlobalFree(other);
      r.Release();
      ReplaceCopy(&g_run.reference, HGLOBAL());
      return KeptOnFailure(x);
    }
    DeselectOutput();
  }
  ReplaceCopy(&g_run.reference, other);
  g_run.referenceIsOther = true;
}

// The reference less the other path (deselected), then their common part
// in the reference's attributes (selected).
void PunchTwoReference(const uint16_t* reference) {
  if (HoldsBitmap(reference) || !g_run.referenceIsOther) return Unchanged(reference);
  GlobalLockRef r(g_run.reference);
  if (!r.data) return Unchanged(reference);
  if (BooleanPaths(reference, r.As<uint16_t>(), BOOL_DIFFERENCE, AtomBuffer)) return KeptOnFailure(reference);
  DeselectOutput();
  if (BooleanPaths(reference, r.As<uint16_t>(), BOOL_INTERSECTION, AtomBuffer)) KeptOnFailure(reference);
}

void TreatOther(uint16_t command, const uint16_t* x) {
  switch (command) {
    case PC_SIMPLIFY: return SimplifyOne(x);
    case PC_MELD: return MeldOther(x);
    case PC_INTERSECT: return CombineWithReference(x, BOOL_INTERSECTION);
    case PC_SUBTRACT: return CombineWithReference(x, BOOL_DIFFERENCE);
    case PC_PUNCH: return PunchOther(x);
    case PC_PUNCH_TWO: return PunchTwoOther(x);
  }
  Unchanged(x);
}

void TreatReference(uint16_t command, const uint16_t* reference) {
  switch (command) {
    case PC_SIMPLIFY: return SimplifyOne(reference);
    case PC_MELD: return MeldReference(reference);
    case PC_INTERSECT: return IntersectReference(reference);
    case PC_SUBTRACT: return Unchanged(reference);
    case PC_PUNCH: return PunchReference(reference);
    case PC_PUNCH_TWO: return PunchTwoReference(reference);
  }
  Unchanged(reference);
}

// ---- The counting walk

struct Selection {
  uint32_t count = 0;
  std::optional<StoreCursor> last;  // the last path counted: the reference path
  bool failed = false;      // a store error ended the walk (reported)
};

bool TakesPart(uint16_t command, const uint16_t* atom) {
  if (AtomTypeByte(atom) != AT_INST || !(AtomFlagByte(atom) & AF_SELECTED)) return false;
  return command != PC_MELD || !HoldsBitmap(atom);
}

bool WalkFailed(uint16_t status, int location) {
  if (!IsStatusError(status)) return false;
  ReportFileStatus(IDS_CAP_PATH_EFFECT, nullptr, location, MB_ICONEXCLAMATION, status);
  return true;
}

// Counts the selected paths of the layers that can be changed, clears their
// reference mark and remembers where the last one is.
void CountSelectedPaths(uint16_t command, Selection* found) {
  StoreCursor walk;
  walk.rq.firstList = LIST_FIRST_LAYER;
  walk.rq.lastList = LIST_LAST_LAYER;
  walk.rq.filter = LF_SKIP_HIDDEN_LOCKED;
  int location = kLocFirstAtom;
  uint16_t st = walk.rq.cursor ? ListMgr(LM_FIRST, &walk.rq) : uint16_t(LS_BAD_CURSOR);
  while (st == LS_OK) {
    CheckUserAbort();
    if (TakesPart(command, walk.rq.atom)) {
      ++found->count;
      ClearFlag(walk.rq.atom, AF_MARK_40);
      found->last.emplace(walk.rq.cursor);
      // Without its cursor the reference would be an earlier path.
      if (!found->last->rq.cursor) {
        st = LS_BAD_CURSOR;
        break;
      }
    }
    location = kLocNextAtom;
    st = ListMgr(ListNext, &walk.rq);
  }
  found->failed = WalkFailed(st, location);
}

// Marks the reference path in the store and copies it (and, for Punch, once
// more as the punched copy); a copy that cannot be had is told and the
// command goes on without it. False after a store error.
bool CopyReference(uint16_t command, StoreCursor& last) {
  ListRequest& rq = last.rq;
  if (WalkFailed(ListMgr(LM_CURRENT, &rq), kLocReference)) return false;
  uint16_t* reference = rq.atom;
  SetAtomFlagByte(reference, uint8_t(AtomFlagByte(reference) | AF_MARK_40));
  g_run.reference = CopyToBlock(reference, DWORD(AtomLength(reference)) * 2);
  if (!g_run.reference) MessageBoxById(IDS_CAP_PATH_EFFECT, IDS_OUT_OF_MEMORY, nullptr, MB_ICONEXCLAMATION);
  if (command == PC_PUNCH && !HoldsBitmap(reference)) {
    g_run.punched = CopyToBlock(reference, kPunchedCopyBytes);
    if (!g_run.punched) MessageBoxById(IDS_CAP_PATH_EFFECT, IDS_OUT_OF_MEMORY, nullptr, MB_ICONEXCLAMATION);
  }
  return true;
}

// The gauge is closed however the edit ends.
struct GaugeScope {
  const PathCommandRecord& record;
  explicit GaugeScope(const PathCommandRecord& r) : record(r) { ShowReadoutProgress(0, 0, int32_t(r.total)); }
  GaugeScope(const GaugeScope&) = delete;
  GaugeScope& operator=(const GaugeScope&) = delete;
  ~GaugeScope() {
    if (record.done < record.total) ShowReadoutProgress(0, int32_t(record.total), int32_t(record.total));
  }
};

}  // namespace

void OutputObjectCopy(const uint16_t* object) {
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  uint16_t length = AtomLength(object);
  if (!buffer || length == 0 || DWORD(length) + 1 > kAtomBufferBytes / 2) return;
  std::memcpy(buffer + 1, object, size_t(length) * 2);
  SetAtomTypeByte(buffer + 1, uint8_t(AtomTypeByte(buffer + 1) & 0x7F));
  SetAtomWord(buffer, 0, uint16_t(length + 1));
}

void TakeBackOutput(HGLOBAL block) {
  GlobalLockRef from(AtomBuffer);
  GlobalLockRef to(block);
  if (!from.data || !to.data) return;
  const uint16_t* buffer = from.As<uint16_t>();
  uint16_t count = AtomWord(buffer, 0);
  if (count < 2 || DWORD(count - 1) * 2 > GlobalSize(block)) return;
  auto* words = to.As<uint16_t>();
  std::memcpy(words, buffer + 1, size_t(count - 1) * 2);
  SetAtomTypeByte(words, uint8_t(AtomTypeByte(words) & 0x7F));
}

void DeselectOutput() {
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  if (!buffer) return;
  uint16_t count = AtomWord(buffer, 0);
  for (uint16_t at = 1; at < count;) {
    uint16_t length = AtomLength(buffer + at);
    if (length == 0 || at + length > count) break;
    ClearFlag(buffer + at, AF_SELECTED);
    at = uint16_t(at + length);
  }
}

uint16_t PathCommandCallback(const uint16_t* oldObject, ModifyRequest* request) {
  PathCommandRecord& record = reinterpret_cast<PathCommandRequest*>(request)->record;
  ClearOutput();
  // A path open only for point editing was not counted: it stays as it is.
  if (!IsPath(oldObject) || !(AtomFlagByte(oldObject) & AF_SELECTED)) {
    OutputObjectCopy(oldObject);
  } else {
    // A bitmap path is never Meld's reference, whatever its marks say.
    bool reference = (AtomFlagByte(oldObject) & AF_MARK_40) && !(record.command == PC_MELD && HoldsBitmap(oldObject));
    if (reference) {
      // The mark lives only while the edit runs; the old version the engine
      // keeps for undo must not keep it, nor what is built from it.
      ClearFlag(const_cast<uint16_t*>(oldObject), AF_MARK_40);
      TreatReference(record.command, oldObject);
    } else {
      TreatOther(record.command, oldObject);
    }
  }
  ++record.done;
  ShowReadoutProgress(0, int32_t(record.done), int32_t(record.total));
  return 0;
}

void PathCommand(uint16_t command) {
  if (command < PC_SIMPLIFY || command > PC_PUNCH) return;
  WaitCursor busy;
  RunScope run;
  Selection found;
  CountSelectedPaths(command, &found);
  // An effect over part of the selection would pick the wrong reference.
  if (found.failed) return;
  if (command == PC_PUNCH && found.count == 2) command = PC_PUNCH_TWO;
  if (found.count < 2 && command != PC_SIMPLIFY) {
    MessageBoxById(IDS_CAP_PATH_EFFECT, IDS_SELECT_TWO_PATHS, nullptr, MB_ICONEXCLAMATION);
    return;
  }
  if (!found.last || !found.last->rq.cursor) return;
  bool copied = CopyReference(command, *found.last);
  found.last.reset();
  if (!copied) return;

  PathCommandRequest request{};
  request.modify.editCallback = PathCommandCallback;
  request.record = PathCommandRecord{command, 0, found.count};
  GaugeScope gauge(request.record);
  Modify(MK_EDIT, &request.modify);
}
