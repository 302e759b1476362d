/*
 * Builds and edits the one current pattern tile, CurrentPatternFill, a fill atom made of a header,
 * a run of path objects and an end-of-list atom. A tile comes from BuildDefaultTile or from the
 * selection through CopySelectionToTile; both gather objects in a TileBuilder, close it with
 * FinishTile and copy the whole buffer over the current tile. PlaceTileObjects goes the other way
 * and inserts the tile's objects into the drawing around a point. Rescaling works from a snapshot
 * held in g_workingCopy, taken at the first RescaleTile or MakeTileWorkingCopy and kept until
 * FreeTileWorkingCopy. Free it once a rescaling session is over, because a later RescaleTile would
 * otherwise overwrite a newer tile with the old snapshot.
 */
#include "color/patterntile.h"

#include <cmath>
#include <vector>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "base/status.h"
#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/bounds.h"
#include "model/colormodel.h"
#include "model/geometry.h"
#include "model/invalidatebox.h"
#include "model/liststore.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/transform.h"

PatternSettings CurrentPatternSettings{0, 0, 0};

namespace {

// The default tile: six lines of one point, each rising 192 units across a
// one-inch square centred on the origin.
constexpr int kDefaultLines = 6;
// The full inch is 1152 units, so a point is 1152 / 72 = 16 units.
constexpr Coord kHalfInch = 576;
constexpr Coord kLineSpacing = 192;
constexpr Coord kLineRise = 192;
constexpr uint16_t kOnePoint = 16;

// Where the tile's failures are reported from, and their captions.
constexpr UINT kCaptionClipboard = 3031;
constexpr int kLocWorkingCopy = 7200;
constexpr int kLocPlaceBuffer = 7201;
constexpr UINT kRefusalBox = MB_SYSTEMMODAL | MB_ICONWARNING;


// The working copy the Pattern Fill dialog rescales from: the whole buffer.
HGLOBAL g_workingCopy;

void SetHeaderSettings(uint16_t* tile, const PatternSettings& s) {
  SetAtomWord(tile, kPatternOffsetX, uint16_t(s.offsetX));
  SetAtomWord(tile, kPatternOffsetY, uint16_t(s.offsetY));
  SetAtomWord(tile, kPatternAlign, uint16_t(s.alignment));
}

// Writes the header (length, box, settings) and the end-of-list atom of a
// tile whose objects take objectWords words; the words after stay as they
// are (zero in a fresh buffer).
void FinishTile(uint16_t* tile, uint16_t objectWords, const Box& box) {
  // The length covers header, objects and trailer. The end-of-list atom goes straight after the
  // last object, and the final word of the trailer is cleared explicitly.
  uint16_t length = uint16_t(kPatternHeaderWords + objectWords + kTileTrailerWords);
  SetAtomHeader(tile, FK_PATTERN, AT_FILL, length);
  SetAtomBox(tile, kPatternBox, box);
  SetHeaderSettings(tile, CurrentPatternSettings);
  MakeEndListAtom(tile + kPatternObjects + objectWords);
  SetAtomWord(tile, length - 1, 0);
}

// One line of the default tile, written at dst with the current attributes.
uint16_t DefaultLine(uint16_t* dst, int i) {
  // These point at the length words inside dst, which are raised once the contents have been
  // written.
  uint16_t* instLength = nullptr;
  uint16_t* subpathLength = nullptr;
  uint16_t n = MakePathInstHeader(dst, &instLength, 0);
  uint16_t* subpath = dst + n;
  n = uint16_t(n + MakeSubpathAtom(subpath, &subpathLength, 0, 0, 0, 0, 0));
  // Counts only the words after the subpath header. The subpath therefore grows by inner, while
  // the instance around it grows by the subpath header as well.
  uint16_t inner = 0;
  inner = uint16_t(inner + MakeLineStyleAtom(dst + n + inner, FK_COLOR));
  inner = uint16_t(inner + MakeFillAtom(dst + n + inner, FK_NONE));
  Coord y = Coord(kLineSpacing * i - kHalfInch);
  inner = uint16_t(inner + MakeMoveToAtom(dst + n + inner, PackPoint(-kHalfInch, y), 0));
  inner = uint16_t(inner + MakeLineToAtom(dst + n + inner, PackPoint(kHalfInch, Coord(y + kLineRise)), 0));
  GrowAtomLength(subpathLength, inner);
  GrowAtomLength(instLength, uint16_t(kSubpathHeaderWords + inner));
  // Must follow the two length updates, since the bounds are worked out from the finished object.
  RecalcObjectBounds(dst);
  return AtomLength(dst);
}

// The objects of a tile built so far, and the room they may take.
struct TileBuilder {
  std::vector<uint16_t> words = std::vector<uint16_t>(kPatternTileWords, 0);
  uint16_t used = 0;
  Box box = kEmptyBox;

  uint16_t* Objects() { return words.data() + kPatternObjects; }
  // False when the object does not fit beside those taken.
  bool Add(const uint16_t* object) {
    uint16_t length = AtomLength(object);
    // The sum is taken in 32 bits so that a large object cannot wrap past the limit. A refused
    // object leaves words, used and box as they were.
    if (uint32_t(used) + length > kTileObjectWords) return false;
    uint16_t* copy = Objects() + used;
    CopyWords(copy, object, length);
    // The source object is selected in the drawing; its copy in the tile must not carry that flag.
    SetAtomFlagByte(copy, uint8_t(AtomFlagByte(copy) & ~AF_SELECTION));
    Box b;
    ObjectBounds(copy, &b);
    if (!BoxIsEmpty(b)) UnionBox(&box, &b);
    used = uint16_t(used + length);
    return true;
  }
};

// Calls visit(object) for each path object of a pattern fill atom, up to
// its end-of-list atom and never past the atom's length; false when visit
// refused one.
template <typename Visit>
bool ForEachPatternObject(const uint16_t* fill, Visit visit) {
  uint16_t length = AtomLength(fill);
  const uint16_t* end = fill + length;
  for (const uint16_t* o = fill + kPatternObjects; end - o >= 2;) {
    uint16_t objectLength = AtomLength(o);
    // A length below 2 would stall the loop or step inside an atom header, and one beyond end
    // would read outside the fill, so either ends the walk as if the list were finished.
    if (AtomTypeByte(o) == AT_END_LIST || objectLength < 2 || objectLength > end - o) break;
    if (AtomTypeByte(o) == AT_INST && ObjectIsWellFormed(o) && !visit(o)) return false;
    o += objectLength;
  }
  return true;
}

// What the walk of the selection decided.
enum class Copy { kGoOn, kTextMet, kTooComplex };

// Decides, object by object, what the selection adds to the tile. If the first selected path
// object has a pattern fill, that pattern's own objects become the tile and later paths are
// ignored; otherwise the paths themselves are collected, leaving out those with a pattern,
// gradient or radial fill.
struct SelectionCopy {
  TileBuilder tile;
  bool pathSeen = false;
  bool patternTaken = false;
  bool anyTaken = false;

  Copy Take(const uint16_t* object) {
    uint8_t type = AtomTypeByte(object);
    if (!(AtomFlagByte(object) & AF_SELECTION)) return Copy::kGoOn;
    // Tested before patternTaken, so selected text refuses the whole selection even when a pattern
    // has already been taken.
    if (type == AT_INSTTEXT) return Copy::kTextMet;
    if (type != AT_INST || !ObjectIsWellFormed(object)) return Copy::kGoOn;
    bool first = !pathSeen;
    // Set before the fill is examined, so only the first path can supply its pattern. With a plain
    // path first and a pattern-filled one second, the second is dropped by HasSpecialFill.
    pathSeen = true;
    if (patternTaken) return Copy::kGoOn;
    if (const uint16_t* fill = first ? FindPatternFill(object) : nullptr) {
      patternTaken = true;
      // The assignment inside the return is intended: it records that something was taken and also
      // passes Add's refusal on to stop the walk.
      bool fits = ForEachPatternObject(fill, [&](const uint16_t* o) { return anyTaken = tile.Add(o); });
      return fits ? Copy::kGoOn : Copy::kTooComplex;
    }
    if (HasSpecialFill(object)) return Copy::kGoOn;
    if (!tile.Add(object)) return Copy::kTooComplex;
    anyTaken = true;
    return Copy::kGoOn;
  }
};

// Walks the selection into copy; the outcome and the store's status.
Copy WalkSelection(int16_t viewSlot, SelectionCopy* copy, uint16_t* status) {
  StoreCursor cursor;
  ListRequest& rq = cursor.rq;
  *status = LS_OK;
  if (!rq.cursor) {
    *status = LS_BAD_CURSOR;
    return Copy::kGoOn;
  }
  bool patternWindow = viewSlot == kPatternSlot;
  rq.firstList = patternWindow ? int16_t(LIST_PATTERN) : int16_t(LIST_FIRST_LAYER);
  rq.lastList = patternWindow ? int16_t(LIST_PATTERN) : int16_t(LIST_LAST_LAYER);
  rq.filter = patternWindow ? LF_ALL : LF_SKIP_HIDDEN_LOCKED;
  uint16_t st = ListMgr(LM_FIRST, &rq);
  while (st == LS_OK) {
    Copy outcome = copy->Take(rq.atom);
    if (outcome != Copy::kGoOn) return outcome;
    st = ListMgr(LM_NEXT, &rq);
  }
  *status = st;
  return Copy::kGoOn;
}

bool PositiveNumber(double x) { return std::isfinite(x) && x > 0; }

// The tile's path objects: calls visit(object, offset) with each object's
// word offset from the start of the buffer.
template <typename Visit>
void ForEachTileObject(const uint16_t* tile, Visit visit) {
  uint16_t length = AtomLength(tile);
  if (length > kPatternTileWords) return;
  ForEachPatternObject(tile, [&](const uint16_t* o) {
    visit(o, o - tile);
    return true;
  });
}

}  // namespace

// ---- The default tile -------------------------------------------------------------

void BuildDefaultTile() {
  AttributeSet saved;
  SaveAttributes(&saved);
  AttributeState& s = CurrentAttributes;
  ColorValue black;
  InitBlackColor(&black);
  SetAtomHeader(s.lineColour, FK_COLOR, AT_FILL, kSolidFillWords);
  SetAtomColor(s.lineColour, kColorDisplayByte, kColorValueByte, black);
  s.lineKind = FK_COLOR;
  s.lineWidth = kOnePoint;
  s.cap = 0;
  s.startEnd = s.endEnd = 0;
  for (uint8_t& d : s.dash) d = 0;
  s.fillKind = FK_NONE;

  TileBuilder tile;
  uint16_t line[64];
  for (int i = 0; i < kDefaultLines; ++i) {
    DefaultLine(line, i);
    tile.Add(line);
  }
  // Replaces the union of the lines' bounds with the exact inch, so the tile repeats at -576..576
  // on both axes.
  tile.box = Box{Coord(-kHalfInch), kHalfInch, Coord(-kHalfInch), kHalfInch};
  FinishTile(tile.words.data(), tile.used, tile.box);
  // Copies the whole buffer, not just the used length, so that zeros overwrite the tail of a
  // longer earlier tile.
  CopyWords(CurrentPatternFill, tile.words.data(), kPatternTileWords);
  RestoreAttributes(&saved);
}

// ---- Taking the selection -------------------------------------------------------------

uint16_t CopySelectionToTile(int16_t viewSlot) {
  SelectionCopy copy;
  uint16_t status = LS_OK;
  Copy outcome = WalkSelection(viewSlot, &copy, &status);
  uint16_t result = TC_DONE;
  if (outcome != Copy::kGoOn) {
    UINT text = outcome == Copy::kTextMet ? IDS_PATTERN_OBJECT_NOT_VALID : IDS_PATTERN_TOO_COMPLEX;
    MessageBoxById(IDS_CAP_GET_PATTERNS, text, nullptr, kRefusalBox);
    BuildDefaultTile();
    result = TC_REFUSED;
  } else if (IsStatusError(status)) {
    ReportFileStatus(IDS_CAP_MEMORY_MANAGER, nullptr, 0, MB_ICONEXCLAMATION, status);
    result = TC_STORE_ERROR;
  } else if (!copy.anyTaken) {
    result = TC_NOTHING;
  } else {
    FinishTile(copy.tile.words.data(), copy.tile.used, copy.tile.box);
    CopyWords(CurrentPatternFill, copy.tile.words.data(), kPatternTileWords);
  }
  RefreshReadout();
  return result;
}

// ---- Placing the tile's objects ------------------------------------------------------------

int16_t PlaceTileObjects(CoordPoint target) {
  WaitCursor busy;
  const uint16_t* tile = CurrentPatternFill;
  if (AtomLength(tile) > kPatternTileWords) return 0;
  Coord dx = 0, dy = 0;
  if (!CentreOffset(tile + kPatternObjects, tile + AtomLength(tile), target.x, target.y, &dx, &dy)) return 0;
  SelectionStats stats{};
  SelectionQuery query{};
  query.data = &stats;
  SelectObjects(SK_STATISTICS, &query);
  // One group id for all the objects, so the placed tile behaves as a single group.
  int16_t group = stats.nextGroup;

  Box placed = kEmptyBox;
  bool first = true;
  bool failed = false;
  ForEachTileObject(tile, [&](const uint16_t* object, ptrdiff_t) {
    // The walk cannot be stopped from this callback, so after a failure the remaining objects are
    // passed over here.
    if (failed) return;
    GlobalLockRef lock;
    if (!lock.Lock(AtomBuffer)) {
      ErrorBox(kCaptionClipboard, IDS_OUT_OF_MEMORY, nullptr, kLocPlaceBuffer, MB_ICONEXCLAMATION);
      failed = true;
      return;
    }
    uint16_t* buffer = lock.As<uint16_t>();
    uint16_t length = AtomLength(object);
    // The first word of the buffer counts itself as well as the object: a 40-word object is stored
    // behind the value 41.
    SetAtomWord(buffer, 0, uint16_t(length + 1));
    CopyWords(buffer + 1, object, length);
    OffsetObject(buffer + 1, PackPoint(dx, dy), &placed);
    SetGroupId(buffer + 1, group);
    lock.Release();
    ModifyRequest modify{};
    uint16_t st = Modify(first ? MK_INSERT_FIRST : MK_INSERT_NEXT, &modify);
    first = false;
    if (IsStatusError(st)) failed = true;
  });
  InvalidateBox(&placed, HandleHalfSize);
  return failed || first ? 0 : 1;
}

// ---- The working copy ------------------------------------------------------------------------

int16_t MakeTileWorkingCopy() {
  // An existing snapshot is kept and not refreshed, which lets repeated rescales start from the
  // same original.
  if (g_workingCopy) return 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(kPatternTileWords) * 2);
  GlobalLockRef lock;
  if (!block || !lock.Lock(block)) {
    if (block) GlobalFree(block);
    ErrorBox(IDS_CAP_COLOR, IDS_OUT_OF_MEMORY, nullptr, kLocWorkingCopy, MB_ICONEXCLAMATION);
    return 0;
  }
  CopyWords(lock.As<uint16_t>(), CurrentPatternFill, kPatternTileWords);
  // Stored only after the copy has succeeded, so a set handle means a filled snapshot.
  g_workingCopy = block;
  return 1;
}

void RestoreTileFromWorkingCopy() {
  GlobalLockRef lock;
  if (!g_workingCopy || !lock.Lock(g_workingCopy)) return;
  CopyWords(CurrentPatternFill, lock.As<uint16_t>(), kPatternTileWords);
}

void FreeTileWorkingCopy() {
  if (g_workingCopy) GlobalFree(g_workingCopy);
  g_workingCopy = HGLOBAL();
}

bool HasTileWorkingCopy() { return g_workingCopy != HGLOBAL(); }

// ---- Rescaling ------------------------------------------------------------------------------------

int16_t RescaleTile(double scaleX, double scaleY, bool scaleLineWidths) {
  if (!PositiveNumber(scaleX) || !PositiveNumber(scaleY)) return 0;
  if (!MakeTileWorkingCopy()) return 0;
  GlobalLockRef lock;
  if (!lock.Lock(g_workingCopy)) return 0;
  const uint16_t* source = lock.As<uint16_t>();
  uint16_t* tile = CurrentPatternFill;
  CopyWords(tile, source, kPatternTileWords);
  Box box = AtomBox(source, kPatternBox);
  box = Box{RoundToShort(box.xmin * scaleX), RoundToShort(box.xmax * scaleX), RoundToShort(box.ymin * scaleY),
            RoundToShort(box.ymax * scaleY)};
  SetAtomBox(tile, kPatternBox, box);
  // A line width is a single number, so it can follow the scale only when both axes share one
  // factor.
  bool widths = scaleLineWidths && scaleX == scaleY;
  ForEachTileObject(source, [&](const uint16_t* object, ptrdiff_t at) {
    // Scaling changes no lengths, so an object's word offset in the snapshot is also its offset in
    // the tile.
    uint16_t* copy = tile + at;
    ScaleTileObject(object, copy, scaleX, scaleY);
    if (!widths) return;
    for (uint16_t* c : ChildAtoms(copy, kInstHeaderWords))
      if (AtomTypeByte(c) == AT_SUBPATH) ScaleLineWidths(c, scaleX);
  });
  return 1;
}

// Updates both the global, which FinishTile writes into the next tile built, and the header of the
// present tile.
void SetTileSettings(const PatternSettings& settings) {
  CurrentPatternSettings = settings;
  SetHeaderSettings(CurrentPatternFill, settings);
}

// ---- Object helpers ----------------------------------------------------------------------------------

bool CentreOffset(const uint16_t* objects, const uint16_t* end, Coord x, Coord y, Coord* dx, Coord* dy) {
  Box box = kEmptyBox;
  for (const uint16_t* o = objects; end - o >= 2;) {
    uint8_t type = AtomTypeByte(o);
    uint16_t length = AtomLength(o);
    if ((type != AT_INST && type != AT_INSTTEXT) || length < kInstHeaderWords || length > end - o) break;
    Box b;
    ObjectBounds(o, &b);
    if (!BoxIsEmpty(b)) UnionBox(&box, &b);
    o += length;
  }
  if (BoxIsEmpty(box)) return false;
  // 32-bit sums: a wide box's corners would overflow a 16-bit centre.
  *dx = RoundToShort(double(x) - (int32_t(box.xmin) + box.xmax) / 2.0);
  *dy = RoundToShort(double(y) - (int32_t(box.ymin) + box.ymax) / 2.0);
  return true;
}

bool HasSpecialFill(const uint16_t* object) {
  if (AtomTypeByte(object) != AT_INST || !ObjectIsWellFormed(object)) return false;
  for (const uint16_t* c : ChildAtoms(object, kInstHeaderWords)) {
    if (AtomTypeByte(c) != AT_SUBPATH) continue;
    const uint16_t* fill = FindFillAtom(c, c + AtomLength(c));
    if (!fill) continue;
    uint8_t kind = AtomFlagByte(fill);
    if (kind == FK_PATTERN || kind == FK_GRADIENT || kind == FK_RADIAL) return true;
  }
  return false;
}

// The destination must already hold a copy of the source, since only coordinates are written.
// Values are read from the source and stored at the same word offsets; objects of differing length
// are left alone.
void ScaleTileObject(const uint16_t* source, uint16_t* destination, double scaleX, double scaleY) {
  if (!ObjectIsWellFormed(source) || AtomLength(destination) != AtomLength(source)) return;
  auto scaleWord = [](const uint16_t* from, uint16_t* to, int index, double factor) {
    SetAtomWord(to, index, uint16_t(RoundToShort(AtomShort(from, index) * factor)));
  };
  auto scalePoint = [&](const uint16_t* from, uint16_t* to, int xIndex) {
    scaleWord(from, to, xIndex, scaleX);
    scaleWord(from, to, xIndex + 1, scaleY);
  };
  for (const uint16_t* c : ChildAtoms(source, kInstHeaderWords)) {
    if (AtomTypeByte(c) != AT_SUBPATH) continue;
    uint16_t* target = destination + (c - source);
    scaleWord(c, target, kSubpathBox + kBoxXMin, scaleX);
    scaleWord(c, target, kSubpathBox + kBoxXMax, scaleX);
    scaleWord(c, target, kSubpathBox + kBoxYMin, scaleY);
    scaleWord(c, target, kSubpathBox + kBoxYMax, scaleY);
    for (const uint16_t* p : ChildAtoms(c, kSubpathHeaderWords)) {
      uint16_t* q = destination + (p - source);
      switch (AtomTypeByte(p)) {
        case AT_START_POINT:
        case AT_MOVE_TO:
        case AT_LINE_TO: scalePoint(p, q, kPointX); break;
        case AT_CURVE_TO:
          scalePoint(p, q, kCurveEndX);
          scalePoint(p, q, kCurveC1X);
          scalePoint(p, q, kCurveC2X);
          break;
        default: break;
      }
    }
  }
}

uint16_t* FindPatternFill(uint16_t* object) {
  // The static_cast selects the const overload; without it this function would call itself
  // endlessly.
  return const_cast<uint16_t*>(FindPatternFill(static_cast<const uint16_t*>(object)));
}

// The fill that FindFillAtom returns decides: if it is of another kind the result is null, as it
// is for a null object or one with nothing after its header.
const uint16_t* FindPatternFill(const uint16_t* object) {
  if (!object) return nullptr;
  uint16_t length = AtomLength(object);
  if (length <= kInstHeaderWords) return nullptr;
  const uint16_t* fill = FindFillAtom(object + kInstHeaderWords, object + length);
  return fill && AtomFlagByte(fill) == FK_PATTERN ? fill : nullptr;
}
