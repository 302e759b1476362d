// The Warp and Perspective commands, baking envelopes into path points, and
// the hit tests of warped objects.
#include "effects/envelopecommands.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/status.h"
#include "base/viewtable.h"
#include "effects/envelope.h"
#include "effects/textlinestate.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/combine.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "model/invalidatebox.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/textservices.h"
#include "model/upcalls.h"
#include "model/viewservices.h"

uint16_t InsertSeriesFlag;

namespace {

constexpr uint8_t kMarkOriginal = 0x40;
constexpr uint8_t kMarkBaked = 0x04;
constexpr uint8_t kAllMarks = 0x46;
constexpr uint8_t kMadeFlag = 0x80;
constexpr uint8_t kBakedCurveFlags = 0x16;
constexpr int16_t kFirstLayer = 1, kLastLayer = 250;
constexpr int kLocCopyFirst = 10414, kLocCopyNext = 10418;
constexpr int kLocPermanentFirst = 4401, kLocPermanentNext = 4400;
// The block a glyph outline is written into.
constexpr uint16_t kCarriageReturn = 13, kLineFeed = 10, kSpace = 32;

HGLOBAL copiedWarp;
HGLOBAL copiedPerspective;

HGLOBAL& CopiedOf(uint8_t type) { return type == AT_WARP ? copiedWarp : copiedPerspective; }

bool IsEnvelope(uint8_t type) { return type == AT_WARP || type == AT_PERSPECTIVE; }
bool IsStart(uint8_t type) { return type == AT_START_POINT || type == AT_MOVE_TO; }
bool Invisible(uint16_t code) { return code == kCarriageReturn || code == kLineFeed || code == kSpace; }

// Walks the top-level atoms of an object, each whole within it.
template <typename Visit>
void EachTopAtom(const uint16_t* object, Visit visit) {
  EachChildAtom(object, kInstHeaderWords, visit);
}

// ---- The grid of the object in hand -----------------------------------------------------

// Builds and activates an envelope's grid for the points that follow it and
// pops it when the object is done.
struct GridScope {
  bool active = false;
  bool warp = false;
  GridScope() = default;
  GridScope(const GridScope&) = delete;
  GridScope& operator=(const GridScope&) = delete;
  ~GridScope() { End(); }

  void Begin(const uint16_t* envelope) {
    End();
    warp = AtomTypeByte(envelope) == AT_WARP;
    WarpRequest rq{0, const_cast<uint16_t*>(envelope), {}};
    WarpCommand(warp ? WC_BUILD_WARP : WC_BUILD_PERSPECTIVE, &rq);
    WarpCommand(WC_ACTIVATE, &rq);
    active = true;
  }
  void End() {
    if (!active) return;
    WarpRequest rq{};
    WarpCommand(WC_POP, &rq);
    active = false;
    warp = false;
  }
  CoordPoint Map(CoordPoint p) const {
    if (!active) return p;
    int16_t xy[2] = {p.x, p.y};
    WarpRequest rq{1, xy, {}};
    WarpCommand(WC_MAP_POINTS, &rq);
    return CoordPoint{xy[0], xy[1]};
  }
};

// The controls of a straight segment taken as a curve: one and two thirds
// along it, the offsets truncated.
void Thirds(CoordPoint from, CoordPoint to, CoordPoint* c1, CoordPoint* c2) {
  int dx = to.x - from.x, dy = to.y - from.y;
  *c1 = CoordPoint{Coord(from.x + dx / 3), Coord(from.y + dy / 3)};
  *c2 = CoordPoint{Coord(from.x + 2 * dx / 3), Coord(from.y + 2 * dy / 3)};
}

// One mapped segment of an outline: from, two controls, to.
struct Segment {
  CoordPoint p0, p1, p2, p3;
  bool straight;
};

// Walks the point atoms of a sequence, mapped through the grid, moved by
// (dx, dy) first; a line-to under an envelope becomes the curve through its
// mapped thirds. start(p) opens a contour, segment(s) takes each piece.
template <typename Start, typename Take>
struct MappedOutline {
  const GridScope& grid;
  Coord dx, dy;
  Start start;
  Take take;
  CoordPoint source{}, current{};
  bool open = false;

  CoordPoint At(const uint16_t* a, int index) const {
    CoordPoint p = AtomPoint(a, index);
    return CoordPoint{Coord(p.x + dx), Coord(p.y + dy)};
  }
  void Point(const uint16_t* a) {
    uint8_t type = AtomTypeByte(a);
    if (IsStart(type) && AtomLength(a) >= kPointWords) {
      source = At(a, kPointX);
      current = grid.Map(source);
      open = true;
      start(current, type);
    } else if (type == AT_LINE_TO && AtomLength(a) >= kPointWords && open) {
      CoordPoint to = At(a, kPointX);
      CoordPoint mapped = grid.Map(to);
      if (grid.active) {
        CoordPoint c1, c2;
        Thirds(source, to, &c1, &c2);
        take(Segment{current, grid.Map(c1), grid.Map(c2), mapped, false});
      } else {
        take(Segment{current, current, mapped, mapped, true});
      }
      source = to;
      current = mapped;
    } else if (type == AT_CURVE_TO && AtomLength(a) >= kCurveWords && open) {
      CoordPoint to = At(a, kCurveEndX);
      CoordPoint mapped = grid.Map(to);
      take(Segment{current, grid.Map(At(a, kCurveC1X)), grid.Map(At(a, kCurveC2X)), mapped, false});
      source = to;
      current = mapped;
    }
  }
};
template <typename Start, typename Take>
MappedOutline<Start, Take> MakeMappedOutline(const GridScope& g, Coord dx, Coord dy, Start s, Take t) {
  return MappedOutline<Start, Take>{g, dx, dy, s, t};
}

// ---- Baking --------------------------------------------------------------------------

void Append(std::vector<uint16_t>& out, const uint16_t* atom, uint16_t words) {
  out.insert(out.end(), atom, atom + words);
}

// Appends one point child baked through the grid: start points mapped; a
// line-to mapped, and under a warp turned into the curve through its mapped
// thirds; a curve-to with its three points mapped, under a warp flagged as
// a baked curve.
struct PointBaker {
  const GridScope& grid;
  std::vector<uint16_t>& out;
  Coord dx = 0, dy = 0;
  CoordPoint source{};

  CoordPoint At(const uint16_t* a, int index) const {
    CoordPoint p = AtomPoint(a, index);
    return CoordPoint{Coord(p.x + dx), Coord(p.y + dy)};
  }
  // False when the atom is no point child.
  bool Take(const uint16_t* a, uint16_t length) {
    uint8_t type = AtomTypeByte(a);
    uint8_t flags = uint8_t(AtomFlagByte(a) | kMadeFlag);
    uint16_t w[kCurveWords];
    if (IsStart(type) && length >= kPointWords) {
      source = At(a, kPointX);
      CoordPoint p = grid.Map(source);
      std::copy(a, a + kPointWords, w);
      SetAtomFlagByte(w, flags);
      SetAtomWord(w, kPointX, uint16_t(p.x));
      SetAtomWord(w, kPointY, uint16_t(p.y));
      Append(out, w, kPointWords);
    } else if (type == AT_LINE_TO && length >= kPointWords) {
      CoordPoint to = At(a, kPointX);
      CoordPoint p = grid.Map(to);
      if (grid.warp) {
        CoordPoint c1, c2;
        Thirds(source, to, &c1, &c2);
        c1 = grid.Map(c1);
        c2 = grid.Map(c2);
        Append(out, w, MakeCurveToAtom(w, PackPoint(p.x, p.y), PackPoint(c1.x, c1.y), PackPoint(c2.x, c2.y), 0,
                                       uint8_t(flags | kBakedCurveFlags)));
      } else {
        std::copy(a, a + kPointWords, w);
        SetAtomFlagByte(w, flags);
        SetAtomWord(w, kPointX, uint16_t(p.x));
        SetAtomWord(w, kPointY, uint16_t(p.y));
        Append(out, w, kPointWords);
      }
      source = to;
    } else if (type == AT_CURVE_TO && length >= kCurveWords) {
      CoordPoint to = At(a, kCurveEndX);
      CoordPoint p = grid.Map(to), c1 = grid.Map(At(a, kCurveC1X)), c2 = grid.Map(At(a, kCurveC2X));
      if (grid.warp) flags = uint8_t(flags | kBakedCurveFlags);
      Append(out, w, MakeCurveToAtom(w, PackPoint(p.x, p.y), PackPoint(c1.x, c1.y), PackPoint(c2.x, c2.y),
                                     AtomShort(a, kCurveLevel), flags));
      source = to;
    } else {
      return false;
    }
    return true;
  }
};

// Starts an object of the baked copies: a path header with the group id and
// the baked mark.
std::vector<uint16_t> BakedHeader(const uint16_t* original) {
  std::vector<uint16_t> o(kInstHeaderWords);
  MakePathInstHeader(o.data(), nullptr, AtomShort(original, kInstGroupId));
  SetAtomFlagByte(o.data(), uint8_t(AtomFlagByte(o.data()) | kMarkBaked));
  return o;
}

uint16_t BakePath(const uint16_t* object, std::vector<uint16_t>* out) {
  if (AtomTypeByte(object) != AT_INST || AtomLength(object) < kInstHeaderWords) return kBakeWrongKind;
  std::vector<uint16_t> o = BakedHeader(object);
  GridScope grid;
  std::vector<size_t> containers;
  bool tooLarge = false;
  EachTopAtom(object, [&](const uint16_t* a, uint16_t length) {
    uint8_t type = AtomTypeByte(a);
    if (IsEnvelope(type)) {
      grid.Begin(a);
    } else if (type == AT_SUBPATH && length >= kSubpathHeaderWords) {
      size_t at = o.size();
      Append(o, a, kSubpathHeaderWords);
      PointBaker baker{grid, o};
      EachChildAtom(a, kSubpathHeaderWords, [&](const uint16_t* c, uint16_t n) {
        if (baker.Take(c, n)) return true;
        size_t child = o.size();
        Append(o, c, n);
        uint8_t t = AtomTypeByte(c);
        if (t != AT_FILL && t != AT_LINE_STYLE) SetAtomFlagByte(&o[child], uint8_t(AtomFlagByte(c) | kMadeFlag));
        return true;
      });
      SetAtomLength(&o[at], uint16_t(o.size() - at));
      containers.push_back(at);
    } else {
      Append(o, a, length);
    }
    tooLarge = o.size() + 1 > kMaxAtomWords;
    return !tooLarge;
  });
  if (tooLarge) return kBakeTooLarge;
  SetAtomLength(o.data(), uint16_t(o.size()));
  for (size_t at : containers) RecalcSubpathBounds(&o[at]);
  *out = std::move(o);
  return 0;
}

// One path object for a character: its line's style and fill, then the
// glyph's outline moved to the character and mapped.
uint16_t BakeCharacter(const uint16_t* text, const TextLineState& s, const uint16_t* glyph, const uint16_t* ch,
                       const GridScope& grid, std::vector<uint16_t>* out) {
  std::vector<uint16_t> o = BakedHeader(text);
  size_t at = o.size();
  o.resize(at + kSubpathHeaderWords);
  MakeSubpathAtom(&o[at], nullptr, 0, 0, 0, 0, 0);
  o.insert(o.end(), s.style.begin(), s.style.end());
  o.insert(o.end(), s.fill.begin(), s.fill.end());
  PointBaker baker{grid, o, AtomShort(ch, kCharX), AtomShort(ch, kCharY)};
  EachChildAtom(glyph, kGlyphHeaderWords, [&](const uint16_t* c, uint16_t n) {
    baker.Take(c, n);
    return o.size() + 1 <= kMaxAtomWords;
  });
  if (o.size() + 1 > kMaxAtomWords) return kBakeTooLarge;
  SetAtomLength(&o[at], uint16_t(o.size() - at));
  SetAtomLength(o.data(), uint16_t(o.size()));
  RecalcSubpathBounds(&o[at]);
  *out = std::move(o);
  return 0;
}

// Every visible character of a text object as a path of its own. A glyph
// the engine refuses ends the bake with no copies, so the text stays whole.
uint16_t BakeText(const uint16_t* object, std::vector<std::vector<uint16_t>>* out) {
  if (AtomTypeByte(object) != AT_INSTTEXT || AtomLength(object) < kInstHeaderWords) return kBakeNoBuffer;
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, kGlyphBlockBytes));
  GlobalLockRef glyphs(block.handle);
  if (!glyphs.data) return kBakeNoGlyphs;
  GridScope grid;
  std::vector<std::vector<uint16_t>> copies;
  uint16_t result = 0;
  EachTopAtom(object, [&](const uint16_t* a, uint16_t length) {
    uint8_t type = AtomTypeByte(a);
    if (IsEnvelope(type)) grid.Begin(a);
    if (type != AT_TEXT_LINE || length < kTextLineHeaderWords) return true;
    TextLineState s;
    EachChildAtom(a, kTextLineHeaderWords, [&](const uint16_t* c, uint16_t n) {
      if (TakeTextLineChild(s, a, c, n) && !Invisible(AtomWord(c, kCharCode))) {
        const uint16_t* glyph = RequestTextGlyph(s, AtomWord(c, kCharCode), glyphs.As<uint16_t>());
        if (!glyph) {
          result = kBakeGlyphRefused;
          return false;
        }
        std::vector<uint16_t> copy;
        if ((result = BakeCharacter(object, s, glyph, c, grid, &copy)) != 0) return false;
        copies.push_back(std::move(copy));
      }
      return true;
    });
    return result == 0;
  });
  if (result) return result;
  out->insert(out->end(), copies.begin(), copies.end());
  return 0;
}

// ---- Selections ----------------------------------------------------------------------

uint16_t Select(int16_t kind, uint8_t marks, uint8_t options) {
  SelectionQuery q{};
  q.marks = marks;
  q.options = options;
  return SelectObjects(kind, &q);
}

SelectionStats Statistics(Box* box = nullptr) {
  SelectionStats stats{};
  SelectionQuery q{};
  q.data = &stats;
  SelectObjects(SK_STATISTICS, &q);
  if (box) *box = Box{q.box[0], q.box[2], q.box[3], q.box[1]};
  return stats;
}

uint16_t EditSelection(EditCallback callback) {
  ModifyRequest rq{};
  rq.editCallback = callback;
  return Modify(MK_EDIT, &rq);
}

// ---- The commands --------------------------------------------------------------------

int16_t AddEnvelope(uint16_t code, const WarpRequest* request) {
  const UINT caption = code == WC_ADD_WARP ? IDS_CAP_WARP : IDS_CAP_PERSPECTIVE;
  Box box;
  SelectionStats stats = Statistics(&box);
  if (stats.paths + stats.texts != 1) {
    MessageBoxById(caption, IDS_SELECT_ONE_PATH_OR_TEXT, nullptr, MB_ICONEXCLAMATION);
    return -1;
  }
  if (stats.bitmapPaths || SelectedBitmapCount) {
    MessageBoxById(caption, IDS_NOT_FOR_BITMAPS, nullptr, MB_ICONEXCLAMATION);
    return -1;
  }
  WarpRequest none{};
  WarpCommand(WC_REMOVE_WARP, &none);
  // The request's mesh bytes: columns, column subdivisions, rows, row
  // subdivisions.
  const EnvelopeMesh mesh = request ? EnvelopeMesh{request->mesh[0], request->mesh[2], request->mesh[1],
                                                   request->mesh[3]}
                                    : EnvelopeMesh{};
  if (!mesh.columns || !mesh.rows) return 0;
  const uint8_t type = code == WC_ADD_WARP ? AT_WARP : AT_PERSPECTIVE;
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, DWORD(EnvelopeRecordWords(mesh)) * 2));
  GlobalLockRef record(block.handle);
  if (!record.data) return 0;
  MakeEnvelopeRecord(record.As<uint16_t>(), type, box, mesh);
  EnvelopeRecord = record.As<const uint16_t>();
  EditSelection(AddEnvelopeCallback);
  EnvelopeRecord = nullptr;
  return 0;
}

int16_t PasteEnvelope(uint8_t type) {
  HGLOBAL copied = CopiedOf(type);
  GlobalLockRef record(copied);
  if (!record.data) return 0;
  Box box;
  Statistics(&box);
  EnvelopePasteBox = box;
  EnvelopeRecord = record.As<const uint16_t>();
  EditSelection(PasteEnvelopeCallback);
  EnvelopeRecord = nullptr;
  return 0;
}

int16_t CopyEnvelope(uint8_t type) {
  if (HGLOBAL copy = CopySelectedEnvelope(type)) {
    HGLOBAL& kept = CopiedOf(type);
    if (kept) GlobalFree(kept);
    kept = copy;
  }
  return 0;
}

// The object's envelope of that type, standing in front of its contents.
const uint16_t* EnvelopeOfType(const uint16_t* object, uint8_t type) {
  const uint16_t* found = nullptr;
  EachTopAtom(object, [&](const uint16_t* a, uint16_t) {
    if (AtomTypeByte(a) == type) found = a;
    return !found && !IsEnvelope(AtomTypeByte(a));
  });
  return found;
}

}  // namespace

HGLOBAL CopySelectedEnvelope(uint8_t type) {
  StoreCursor walk;
  if (!walk.rq.cursor) return HGLOBAL();
  walk.rq.firstList = kFirstLayer;
  walk.rq.lastList = kLastLayer;
  walk.rq.filter = LF_SKIP_HIDDEN_LOCKED;
  int location = kLocCopyFirst;
  for (uint16_t st = ListMgr(LM_FIRST, &walk.rq);; st = ListMgr(LM_NEXT, &walk.rq), location = kLocCopyNext) {
    if (IsStatusError(st)) {
      ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, location, MB_ICONEXCLAMATION, st);
      return HGLOBAL();
    }
    if (st != LS_OK) return HGLOBAL();
    const uint16_t* object = walk.rq.atom;
    uint8_t objectType = AtomTypeByte(object);
    if ((objectType != AT_INST && objectType != AT_INSTTEXT) || !(AtomFlagByte(object) & (AF_SELECTED | AF_OPEN)))
      continue;
    const uint16_t* envelope = EnvelopeOfType(object, type);
    if (!envelope) continue;
    uint16_t words = AtomLength(envelope);
    OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, DWORD(words) * 2));
    GlobalLockRef copy(block.handle);
    if (!copy.data) return HGLOBAL();
    std::copy(envelope, envelope + words, copy.As<uint16_t>());
    SetAtomTypeByte(copy.As<uint16_t>(), uint8_t(AtomTypeByte(envelope) & 0x7F));
    copy.Release();
    return block.Release();
  }
}

void FreeCopiedEnvelopes() {
  for (HGLOBAL* h : {&copiedWarp, &copiedPerspective}) {
    if (*h) GlobalFree(*h);
    *h = HGLOBAL();
  }
}

int16_t EnvelopeCommand(uint16_t code, WarpRequest* request) {
  switch (code) {
    case WC_ADD_WARP:
    case WC_ADD_PERSPECTIVE:
      return AddEnvelope(code, request);
    case WC_REMOVE_WARP:
      EditSelection(RemoveWarpCallback);
      return 0;
    case WC_REMOVE_PERSPECTIVE:
      EditSelection(RemovePerspectiveCallback);
      return 0;
    case WC_COPY_WARP:
      return CopyEnvelope(AT_WARP);
    case WC_COPY_PERSPECTIVE:
      return CopyEnvelope(AT_PERSPECTIVE);
    case WC_PASTE_WARP:
      return PasteEnvelope(AT_WARP);
    case WC_PASTE_PERSPECTIVE:
      return PasteEnvelope(AT_PERSPECTIVE);
  }
  return 0;
}

// ---- Permanent ----------------------------------------------------------------------

uint16_t MakePathMeshPermanent(const uint16_t* object, uint16_t* buffer) {
  if (!buffer) return kBakeNoBuffer;
  std::vector<uint16_t> o;
  if (uint16_t st = BakePath(object, &o)) return st;
  std::copy(o.begin(), o.end(), buffer + 1);
  SetAtomWord(buffer, 0, uint16_t(o.size() + 1));
  return 0;
}

namespace {

// The baked copies of every marked object, gathered before anything is
// inserted so that an object whose bake fails can stay whole. An original
// that cannot be baked loses its mark and is not cut.
uint16_t GatherBakedCopies(int16_t flags, std::vector<std::vector<uint16_t>>* copies, Box* area) {
  StoreCursor walk;
  if (!walk.rq.cursor) return MS_LOCK_FAILED;
  walk.rq.firstList = kFirstLayer;
  walk.rq.lastList = kLastLayer;
  walk.rq.filter = LF_SKIP_HIDDEN_LOCKED;
  int location = kLocPermanentFirst;
  for (uint16_t st = ListMgr(LM_FIRST, &walk.rq);; st = ListMgr(LM_NEXT, &walk.rq), location = kLocPermanentNext) {
    if (IsStatusError(st)) {
      ReportFileStatus(IDS_CAP_TEXT_EFFECTS, nullptr, location, MB_ICONEXCLAMATION, st);
      return st;
    }
    if (st != LS_OK) return 0;
    const uint16_t* stored = walk.rq.atom;
    if (!(AtomFlagByte(stored) & kMarkOriginal)) continue;
    uint8_t type = AtomTypeByte(stored);
    bool path = type == AT_INST && (flags & kPermanentPaths);
    bool text = type == AT_INSTTEXT && (flags & kPermanentText);
    if (!path && !text) continue;
    // The font engine keeps its glyphs in the store, so a text is read from
    // a copy that no store operation can move.
    std::vector<uint16_t> object(stored, stored + AtomLength(stored));
    RecalcObjectBounds(object.data());
    Box box;
    ObjectBounds(object.data(), &box);
    UnionBox(area, &box);
    uint16_t result;
    if (path) {
      std::vector<uint16_t> o;
      result = BakePath(object.data(), &o);
      if (!result) copies->push_back(std::move(o));
    } else {
      result = BakeText(object.data(), copies);
    }
    if (result && ListMgr(LM_CURRENT, &walk.rq) == LS_OK)
      SetAtomFlagByte(walk.rq.atom, uint8_t(AtomFlagByte(walk.rq.atom) & ~kMarkOriginal));
  }
}

uint16_t InsertBaked(uint16_t* buffer, const std::vector<uint16_t>& o) {
  std::copy(o.begin(), o.end(), buffer + 1);
  SetAtomWord(buffer, 0, uint16_t(o.size() + 1));
  int16_t kind = InsertSeriesFlag ? MK_INSERT_FIRST : MK_INSERT_NEXT;
  InsertSeriesFlag = 0;
  ModifyRequest rq{};
  return Modify(kind, &rq);
}

}  // namespace

uint16_t MakeEnvelopesPermanent(uint16_t* buffer, int16_t flags) {
  if (!buffer) return 1;
  Select(SK_CLEAR_MARKS, kAllMarks, 0);
  Select(SK_SET_MARKS, kMarkOriginal, SO_EXACT_MARKS);
  std::vector<std::vector<uint16_t>> copies;
  Box area = kEmptySelectionBox;
  uint16_t st = GatherBakedCopies(flags, &copies, &area);
  if (IsStatusError(st)) {
    Select(SK_SELECT_BY_MARKS, kMarkOriginal, SO_EXACT_MARKS);
    return 1;
  }
  // The insertions and the cut of the originals are one change, so one
  // Undo brings the originals back and takes the copies away. Inside a
  // change a caller has opened (a quick effect's), that change stays open
  // and takes them in.
  ModifyRequest compound{};
  const bool ownChange = !ModifyEngine.compoundOpen;
  if (ownChange) Modify(MK_BEGIN_COMPOUND, &compound);
  bool failed = false;
  for (const std::vector<uint16_t>& o : copies) {
    if (IsStatusError(InsertBaked(buffer, o))) {
      failed = true;
      break;
    }
  }
  ModifyRequest cut{};
  // The ones to go are selected and cut, then the ones to stay selected.
  const uint8_t go = failed ? kMarkBaked : kMarkOriginal, stay = failed ? kMarkOriginal : kMarkBaked;
  if (!IsStatusError(Select(SK_SELECT_BY_MARKS, go, SO_EXACT_MARKS)) && ObjectsSelected) Modify(MK_CUT, &cut);
  Select(SK_SELECT_BY_MARKS, stay, SO_EXACT_MARKS);
  if (ownChange) Modify(MK_END_COMPOUND, &compound);
  if (failed) return 1;
  InvalidateBoxInViews(area);
  return 0;
}

// ---- Hit tests ------------------------------------------------------------------------

namespace {

bool InBox(const Box& b, Coord x, Coord y) { return x >= b.xmin && x <= b.xmax && y >= b.ymin && y <= b.ymax; }

// Starts the walk of a warped object: its envelope's box must hold the
// point, and its grid is built for what follows.
bool EnterEnvelope(const uint16_t* a, Coord x, Coord y, GridScope& grid) {
  if (!InBox(AtomBox(a, kSubpathBox), x, y)) return false;
  grid.Begin(a);
  return true;
}

bool NearSegment(const Segment& s, Coord x, Coord y, int16_t tolerance) {
  if (s.straight) return PointNearSegment(s.p0.x, s.p0.y, s.p3.x, s.p3.y, x, y, tolerance) != 0;
  return BezierNearPoint(s.p0, s.p3, s.p1, s.p2, x, y, tolerance) != 0;
}

// Counts the crossings of the ray from (x, y) to the left with one piece
// between kept points of a flattened segment.
struct ParityTest {
  Coord x, y;
  int crossings = 0;

  void Piece(CoordPoint a, CoordPoint b) {
    int minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    int minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    if (minX > x || y < minY || y >= maxY) return;
    short at[2];
    if (!LineIntersection(a.x, a.y, b.x, b.y, x, y, -32767, y, at)) return;
    if (at[0] < minX || at[0] > maxX || at[1] < minY || at[1] > maxY) return;
    if (at[0] > x || at[1] != y) return;
    ++crossings;
  }
  // A segment flattened into 17 points, of which the first, the last and
  // those whose height differs from the point before are kept.
  void Segment(const ::Segment& s) {
    CoordPoint pts[17];
    FlattenBezier(s.p0, s.p1, s.p2, s.p3, 4, pts);
    CoordPoint kept = pts[0];
    for (int i = 1; i < 17; ++i) {
      if (i < 16 && pts[i].y == pts[i - 1].y) continue;
      Piece(kept, pts[i]);
      kept = pts[i];
    }
  }
};

// The square about a character whose half side is its run's size, mapped:
// its box.
Box MappedCharacterBox(const GridScope& grid, CoordPoint c, int half) {
  Box b = kEmptySelectionBox;
  for (int sx : {-1, 1})
    for (int sy : {-1, 1}) {
      CoordPoint p = grid.Map(CoordPoint{Coord(std::clamp(c.x + sx * half, -32767, 32767)),
                                         Coord(std::clamp(c.y + sy * half, -32767, 32767))});
      b.xmin = std::min(b.xmin, p.x);
      b.xmax = std::max(b.xmax, p.x);
      b.ymin = std::min(b.ymin, p.y);
      b.ymax = std::max(b.ymax, p.y);
    }
  return b;
}

// Walks the visible characters of a warped text whose mapped squares hold
// the point, with their glyphs; test(glyph, character, filled) answers a hit.
template <typename Test>
uint16_t WalkWarpedText(const uint16_t* object, Coord x, Coord y, int16_t* index, Test test) {
  if (index) *index = -1;
  if (AtomTypeByte(object) != AT_INSTTEXT) return 0;
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, kGlyphBlockBytes));
  GlobalLockRef glyphs(block.handle);
  if (!glyphs.data) return 0;
  GridScope grid;
  int16_t count = -1;
  bool hit = false, miss = false;
  EachTopAtom(object, [&](const uint16_t* a, uint16_t length) {
    uint8_t type = AtomTypeByte(a);
    if (IsEnvelope(type) && !EnterEnvelope(a, x, y, grid)) {
      miss = true;
      return false;
    }
    if (type != AT_TEXT_LINE || length < kTextLineHeaderWords) return true;
    TextLineState s;
    bool filled = true;
    EachChildAtom(a, kTextLineHeaderWords, [&](const uint16_t* c, uint16_t n) {
      uint8_t t = AtomTypeByte(c);
      if (t == AT_TEXT_RUN && n >= kTextRunWords) TakeTextRun(s, a, c);
      if (t == AT_FILL) filled = AtomFlagByte(c) != FK_NONE;
      if (t != AT_TEXT_CHAR || n < kTextCharWords) return true;
      ++count;
      if (Invisible(AtomWord(c, kCharCode)) || !s.haveRun) return true;
      CoordPoint at = AtomPoint(c, kCharX);
      if (!InBox(MappedCharacterBox(grid, at, std::abs(int(s.request.word1))), x, y)) return true;
      const uint16_t* glyph = RequestTextGlyph(s, AtomWord(c, kCharCode), glyphs.As<uint16_t>());
      if (glyph && test(glyph, at, grid, filled)) hit = true;
      return !hit;
    });
    return !hit;
  });
  if (miss || !hit) return 0;
  if (index) *index = count;
  return 1;
}

}  // namespace

uint16_t PointNearWarpedPath(const uint16_t* object, Coord x, Coord y, int16_t tolerance) {
  if (AtomTypeByte(object) != AT_INST) return 0;
  GridScope grid;
  bool hit = false;
  EachTopAtom(object, [&](const uint16_t* a, uint16_t length) {
    uint8_t type = AtomTypeByte(a);
    if (IsEnvelope(type)) return EnterEnvelope(a, x, y, grid);
    if (type != AT_SUBPATH || length < kSubpathHeaderWords) return true;
    auto outline = MakeMappedOutline(grid, 0, 0, [](CoordPoint, uint8_t) {},
                                     [&](const Segment& s) { hit = hit || NearSegment(s, x, y, tolerance); });
    EachChildAtom(a, kSubpathHeaderWords, [&](const uint16_t* c, uint16_t) {
      outline.Point(c);
      return !hit;
    });
    return !hit;
  });
  return hit ? 1 : 0;
}

uint16_t PointInWarpedText(const uint16_t* object, CoordPoint point, int16_t* index) {
  const Coord x = point.x, y = point.y;
  return WalkWarpedText(object, x, y, index, [&](const uint16_t* glyph, CoordPoint at, const GridScope& grid,
                                                 bool filled) {
    if (!filled) return false;
    ParityTest parity{x, y};
    CoordPoint start{}, last{};
    bool openStart = false;
    auto outline = MakeMappedOutline(
        grid, at.x, at.y,
        [&](CoordPoint p, uint8_t type) {
          // A contour that began with an open start is closed by the chord
          // from its last point back to its start.
          if (openStart) parity.Piece(last, start);
          start = last = p;
          openStart = type == AT_START_POINT;
        },
        [&](const Segment& s) {
          parity.Segment(s);
          last = s.p3;
        });
    EachChildAtom(glyph, kGlyphHeaderWords, [&](const uint16_t* c, uint16_t) {
      outline.Point(c);
      return true;
    });
    if (openStart) parity.Piece(last, start);
    return (parity.crossings & 1) != 0;
  });
}

uint16_t PointNearWarpedText(const uint16_t* object, Coord x, Coord y, int16_t tolerance, int16_t* index) {
  return WalkWarpedText(object, x, y, index, [&](const uint16_t* glyph, CoordPoint at, const GridScope& grid,
                                                 bool filled) {
    if (!filled) return false;
    bool hit = false;
    auto outline = MakeMappedOutline(grid, at.x, at.y, [](CoordPoint, uint8_t) {},
                                     [&](const Segment& s) { hit = hit || NearSegment(s, x, y, tolerance); });
    EachChildAtom(glyph, kGlyphHeaderWords, [&](const uint16_t* c, uint16_t) {
      outline.Point(c);
      return !hit;
    });
    return hit;
  });
}

void InvalidateBoxInViews(const Box& box) {
  if (box.xmax < box.xmin || box.ymax < box.ymin) return;
  const int lineMargin = 6 * int(CurrentAttributes.lineWidth);
  for (int slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot) {
    const ViewSlot& view = ViewSlots[slot];
    if (!view.inUse || !view.window) continue;
    Box grown = box;
    if (view.viewKind == kViewPreview) {
      auto clamp = [](int v) { return Coord(std::clamp(v, -32767, 32767)); };
      grown = Box{clamp(box.xmin - lineMargin), clamp(box.xmax + lineMargin), clamp(box.ymin - lineMargin),
                  clamp(box.ymax + lineMargin)};
    }
    short topLeft[2], bottomRight[2];
    ViewServices.pageToDevicePoint(short(slot), grown.xmin, grown.ymax, topLeft);
    ViewServices.pageToDevicePoint(short(slot), grown.xmax, grown.ymin, bottomRight);
    RECT r{topLeft[0], topLeft[1], bottomRight[0], bottomRight[1]};
    InflateRect(&r, HandleHalfSize * 2, HandleHalfSize * 2);
    ViewWindows.invalidateRect(view.window, &r, TRUE);
  }
}
