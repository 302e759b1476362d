// Combine, break apart, group and ungroup, and the envelope callbacks.
#include "model/combine.h"

#include <cstring>
#include <vector>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"

const uint16_t* EnvelopeRecord;
Box EnvelopePasteBox;
uint16_t CombineFirstObject;
uint16_t BreakApartPiece;

namespace {

enum : int { kLocCombineWalkStart = 8805, kLocCombineNext = 8806 };

// The most words one piece of a break apart may take (count plus one).
constexpr uint32_t kPieceLimit = 16255;


bool IsPointAtom(uint8_t type) {
  return type == AT_START_POINT || type == AT_MOVE_TO || type == AT_LINE_TO || type == AT_CURVE_TO;
}
bool IsStart(uint8_t type) { return type == AT_START_POINT || type == AT_MOVE_TO; }

// The flags word of the object's first atom says whether it holds a bitmap.
bool FirstAtomHoldsBitmap(const uint16_t* object) {
  if (AtomLength(object) < kInstHeaderWords + kSubpathHeaderWords) return false;
  return AtomWord(object + kInstHeaderWords, kSubpathFlags) & SF_BITMAP;
}

// The selected path and text objects (link frames are not combined or
// grouped).
int SelectedCount() {
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  return stats.paths + stats.texts;
}

int16_t NextFreeGroup() {
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  return stats.paths + stats.texts ? stats.nextGroup : 0;
}

uint16_t* LockBuffer() { return AtomBuffer ? static_cast<uint16_t*>(GlobalLock(AtomBuffer)) : nullptr; }
void UnlockBuffer() { GlobalUnlock(AtomBuffer); }

// Copies the old version into the buffer from word 1 as a live record.
void CopyBack(uint16_t* buffer, const uint16_t* oldVersion) {
  uint16_t length = AtomLength(oldVersion);
  std::memcpy(buffer + 1, oldVersion, size_t(length) * 2);
  SetAtomTypeByte(buffer + 1, uint8_t(AtomTypeByte(buffer + 1) & 0x7F));
  SetAtomWord(buffer, 0, uint16_t(length + 1));
}

// ---- Combine -----------------------------------------------------------------------

enum class Gathering { kGoOn, kBeep, kTooManyPoints, kFailed };

// The combined path at word 1 of the buffer: the offset of its last
// subpath, where the points of the later paths go; 0 when it has none.
uint16_t LastSubpath(const uint16_t* buffer) {
  const uint16_t* object = buffer + 1;
  uint16_t last = 0;
  for (const uint16_t* a : ChildAtoms(object, kInstHeaderWords))
    if (AtomTypeByte(a) == AT_SUBPATH) last = uint16_t(a - buffer);
  return last;
}

// Appends a point atom at the end of the combined path's last subpath,
// moving any top-level atoms behind it, and grows both lengths.
Gathering AppendPoint(uint16_t* buffer, uint16_t target, const uint16_t* atom) {
  uint16_t length = AtomLength(atom);
  uint16_t count = AtomWord(buffer, 0);
  if (uint32_t(count) + length > kCombineLimit) return Gathering::kTooManyPoints;
  uint16_t at = uint16_t(target + AtomLength(buffer + target));
  std::memmove(buffer + at + length, buffer + at, size_t(count - at) * 2);
  std::memcpy(buffer + at, atom, size_t(length) * 2);
  SetAtomLength(buffer + target, uint16_t(AtomLength(buffer + target) + length));
  SetAtomLength(buffer + 1, uint16_t(AtomLength(buffer + 1) + length));
  SetAtomWord(buffer, 0, uint16_t(count + length));
  return Gathering::kGoOn;
}

Gathering TakePath(uint16_t* buffer, const uint16_t* r, bool first, uint16_t* target) {
  if (!ObjectIsWellFormed(r) || FirstAtomHoldsBitmap(r)) return Gathering::kBeep;
  if (first) {
    CopyBack(buffer, r);
    *target = LastSubpath(buffer);
    // A path without a subpath has nowhere to take the others' points.
    return *target ? Gathering::kGoOn : Gathering::kBeep;
  }
  for (const uint16_t* sub : ChildAtoms(r, kInstHeaderWords)) {
    if (AtomTypeByte(sub) != AT_SUBPATH) continue;
    for (const uint16_t* point : ChildAtoms(sub, kSubpathHeaderWords)) {
      uint8_t type = AtomTypeByte(point);
      if (type == AT_BITMAP) return Gathering::kBeep;
      if (!IsPointAtom(type)) continue;
      if (Gathering g = AppendPoint(buffer, *target, point); g != Gathering::kGoOn) return g;
    }
  }
  return Gathering::kGoOn;
}

// Builds the combined path in the buffer from the selected paths of the
// editable layers, in the order the engine will hand them over.
Gathering BuildCombinedPath(uint16_t* buffer) {
  SetAtomWord(buffer, 0, 1);
  StoreCursor walk;
  ListRequest& rq = walk.rq;
  if (!rq.cursor) return Gathering::kFailed;
  rq.firstList = LIST_FIRST_LAYER;
  rq.lastList = LIST_LAST_LAYER;
  rq.filter = LF_SKIP_HIDDEN_LOCKED;
  bool first = true;
  uint16_t target = 0;
  Gathering result = Gathering::kGoOn;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  int location = kLocCombineWalkStart;
  while (st == LS_OK && result == Gathering::kGoOn) {
    const uint16_t* r = rq.atom;
    uint8_t type = AtomTypeByte(r);
    if ((AtomFlagByte(r) & AF_SELECTION) && type == AT_INSTTEXT) {
      result = Gathering::kBeep;
    } else if ((AtomFlagByte(r) & AF_SELECTION) && type == AT_INST) {
      result = TakePath(buffer, r, first, &target);
      first = false;
    }
    if (result == Gathering::kGoOn) {
      st = ListMgr(LM_NEXT, &rq);
      location = kLocCombineNext;
    }
  }
  walk.Close();
  if (IsStatusError(st)) {
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, location, MB_ICONEXCLAMATION, st);
    return Gathering::kFailed;
  }
  return result;
}

// ---- Break apart --------------------------------------------------------------------

// Writes piece number BreakApartPiece of the path into the buffer. Returns
// 1 when a further piece follows, 0 when this was the last; the whole
// object is written back when it has no pieces or a piece does not fit.
uint16_t WritePiece(uint16_t* buffer, const uint16_t* old) {
  // The object's words up to its first piece: the header, any envelope and
  // the first subpath's header with its line style and fill.
  uint16_t prefix = 0, headSub = 0;
  for (const uint16_t* sub : ChildAtoms(old, kInstHeaderWords)) {
    if (prefix) break;
    if (AtomTypeByte(sub) != AT_SUBPATH) continue;
    for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) {
      uint8_t type = AtomTypeByte(a);
      if (IsStart(type) || type == AT_BITMAP) {
        prefix = uint16_t(a - old);
        headSub = uint16_t(sub - old);
        break;
      }
    }
  }
  if (!prefix) {
    CopyBack(buffer, old);
    return 0;
  }
  std::memcpy(buffer + 1, old, size_t(prefix) * 2);
  uint16_t* object = buffer + 1;
  SetAtomTypeByte(object, uint8_t(AtomTypeByte(object) & 0x7F));
  SetAtomLength(object, prefix);
  SetAtomLength(object + headSub, uint16_t(prefix - headSub));
  uint32_t count = 1u + prefix;

  int piece = -1;
  bool more = false;
  for (const uint16_t* sub : ChildAtoms(old, kInstHeaderWords)) {
    if (more) break;
    if (AtomTypeByte(sub) != AT_SUBPATH) continue;
    for (const uint16_t* a : ChildAtoms(sub, kSubpathHeaderWords)) {
      uint8_t type = AtomTypeByte(a);
      if (IsStart(type) || type == AT_BITMAP) {
        if (type == AT_BITMAP) MessageBeep(0);
        if (++piece > BreakApartPiece) {
          more = true;
          break;
        }
      }
      if (piece != BreakApartPiece || !(IsPointAtom(type) || type == AT_BITMAP)) continue;
      uint16_t length = AtomLength(a);
      if (count + length > kPieceLimit) {
        MessageBoxById(IDS_CAP_MODIFYING, IDS_TOO_MANY_POINTS, nullptr, MB_ICONEXCLAMATION);
        CopyBack(buffer, old);
        return 0;
      }
      std::memcpy(buffer + count, a, size_t(length) * 2);
      count += length;
      SetAtomLength(object, uint16_t(AtomLength(object) + length));
      SetAtomLength(object + headSub, uint16_t(AtomLength(object + headSub) + length));
    }
  }
  SetAtomWord(buffer, 0, uint16_t(count));
  return more ? 1 : 0;
}

// ---- Envelopes ---------------------------------------------------------------------------

// Each envelope callback starts from a live copy of the object in the
// buffer; null when the buffer cannot be locked.
uint16_t* CopyForEnvelope(const uint16_t* oldVersion) {
  CheckUserAbort();
  uint16_t* buffer = LockBuffer();
  if (buffer) CopyBack(buffer, oldVersion);
  return buffer;
}

bool IsEnvelope(uint8_t type) { return type == AT_WARP || type == AT_PERSPECTIVE; }

void RemoveFirstEnvelope(uint16_t* object, uint8_t type) {
  if (AtomLength(object) <= kInstHeaderWords) return;
  uint16_t* first = object + kInstHeaderWords;
  uint8_t t = AtomTypeByte(first);
  if (type ? t == type : IsEnvelope(t)) {
    uint16_t done = 0;
    DeleteTopAtom(object, first, &done);
  }
}

void InsertEnvelope(uint16_t* object, const uint16_t* envelope) {
  uint16_t done = 0;
  if (AtomLength(object) > kInstHeaderWords) InsertTopAtom(object, object + kInstHeaderWords, envelope, &done);
}

void Finish(uint16_t* buffer) {
  RecalcObjectBounds(buffer + 1);
  SetAtomWord(buffer, 0, uint16_t(AtomLength(buffer + 1) + 1));
  UnlockBuffer();
}

}  // namespace

// ---- Commands ---------------------------------------------------------------------------

uint16_t CombinePaths() {
  if (SelectedCount() < 2) return 0;
  uint16_t* buffer = LockBuffer();
  if (!buffer) return MS_LOCK_FAILED;
  WaitCursor busy;
  Gathering g = BuildCombinedPath(buffer);
  uint16_t count = AtomWord(buffer, 0);
  UnlockBuffer();
  uint16_t st = 0;
  if (g == Gathering::kBeep) {
    MessageBeep(0);
  } else if (g == Gathering::kTooManyPoints || (g == Gathering::kGoOn && count >= kCombineLimit)) {
    MessageBoxById(IDS_CAP_MODIFYING, IDS_TOO_MANY_POINTS, nullptr, MB_ICONEXCLAMATION);
  } else if (g == Gathering::kGoOn) {
    CombineFirstObject = 1;
    ModifyRequest rq{};
    rq.editCallback = CombineCallback;
    st = Modify(MK_EDIT, &rq);
    CombineFirstObject = 0;
  }
  return st;
}

uint16_t BreakApart() {
  WaitCursor busy;
  BreakApartPiece = 0;
  ModifyRequest rq{};
  rq.editCallback = BreakApartCallback;
  uint16_t st = Modify(MK_EDIT, &rq);
  BreakApartPiece = 0;
  return st;
}

uint16_t GroupSelection() {
  int16_t id = NextFreeGroup();
  if (!id) return 0;
  CurrentGroupId = id;
  ModifyRequest rq{};
  rq.editCallback = GroupEditCallback;
  return Modify(MK_REGROUP, &rq);
}

uint16_t UngroupSelection() {
  if (SelectedCount() == 0) return 0;
  ModifyRequest rq{};
  rq.editCallback = UngroupEditCallback;
  return Modify(MK_REGROUP, &rq);
}

// ---- Callbacks ----------------------------------------------------------------------------

uint16_t CombineCallback(const uint16_t* oldVersion, ModifyRequest*) {
  CheckUserAbort();
  uint16_t* buffer = LockBuffer();
  if (!buffer) return 0;
  const bool path = (AtomTypeByte(oldVersion) & 0x7F) == AT_INST;
  if (CombineFirstObject) {
    CombineFirstObject = 0;
    // The combined path takes the first path's place; anything else goes
    // behind it unchanged.
    if (!path) {
      uint16_t at = AtomWord(buffer, 0), length = AtomLength(oldVersion);
      std::memcpy(buffer + at, oldVersion, size_t(length) * 2);
      SetAtomTypeByte(buffer + at, uint8_t(AtomTypeByte(buffer + at) & 0x7F));
      SetAtomWord(buffer, 0, uint16_t(at + length));
    }
  } else if (path) {
    SetAtomWord(buffer, 0, 0);  // its points are in the combined path
  } else {
    CopyBack(buffer, oldVersion);
  }
  UnlockBuffer();
  return 0;
}

uint16_t BreakApartCallback(const uint16_t* oldVersion, ModifyRequest*) {
  uint16_t* buffer = LockBuffer();
  if (!buffer) return 0;
  // The live copy shows whether the lengths nest; only then are pieces cut.
  uint16_t again = 0;
  CopyBack(buffer, oldVersion);
  if (AtomTypeByte(buffer + 1) == AT_INST && ObjectIsWellFormed(buffer + 1)) again = WritePiece(buffer, oldVersion);
  BreakApartPiece = again ? uint16_t(BreakApartPiece + 1) : 0;
  CheckUserAbort();
  UnlockBuffer();
  return again;
}

uint16_t AddEnvelopeCallback(const uint16_t* oldVersion, ModifyRequest*) {
  uint16_t* buffer = CopyForEnvelope(oldVersion);
  if (!buffer) return 0;
  uint16_t* object = buffer + 1;
  if (EnvelopeRecord && AtomLength(object) > kInstHeaderWords) {
    RemoveFirstEnvelope(object, 0);
    InsertEnvelope(object, EnvelopeRecord);
  }
  Finish(buffer);
  return 0;
}

uint16_t PasteEnvelopeCallback(const uint16_t* oldVersion, ModifyRequest*) {
  uint16_t* buffer = CopyForEnvelope(oldVersion);
  if (!buffer) return 0;
  uint16_t* object = buffer + 1;
  if (EnvelopeRecord && AtomLength(object) > kInstHeaderWords && AtomLength(EnvelopeRecord) >= kSubpathHeaderWords) {
    RemoveFirstEnvelope(object, 0);
    RecalcObjectBounds(object);
    // The pasted mesh is fitted to the selection it is pasted on.
    std::vector<uint16_t> envelope(EnvelopeRecord, EnvelopeRecord + AtomLength(EnvelopeRecord));
    for (size_t at = kSubpathHeaderWords; at + 2 <= envelope.size();) {
      uint16_t* child = envelope.data() + at;
      uint16_t length = AtomLength(child);
      if (length < 2 || at + length > envelope.size()) break;
      if (AtomTypeByte(child) == AT_WARP_MESH && length >= kMeshBox + 4) SetAtomBox(child, kMeshBox, EnvelopePasteBox);
      at += length;
    }
    InsertEnvelope(object, envelope.data());
  }
  Finish(buffer);
  return 0;
}

uint16_t RemoveEnvelopeCallback(uint8_t type, const uint16_t* oldVersion) {
  uint16_t* buffer = CopyForEnvelope(oldVersion);
  if (!buffer) return 0;
  RemoveFirstEnvelope(buffer + 1, type);
  Finish(buffer);
  return 0;
}

uint16_t RemoveWarpCallback(const uint16_t* oldVersion, ModifyRequest*) {
  return RemoveEnvelopeCallback(AT_WARP, oldVersion);
}
uint16_t RemovePerspectiveCallback(const uint16_t* oldVersion, ModifyRequest*) {
  return RemoveEnvelopeCallback(AT_PERSPECTIVE, oldVersion);
}
