// Editing single objects in place. An object is one contiguous run of words:
// every edit moves the words behind the edited place with one forward or
// backward copy and fixes the lengths of the object and of the container
// that holds the place. Nothing here allocates.
#include "model/atomedit.h"

#include <algorithm>

#include <win16/win16.h>

#include "base/atombuffer.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/trace.h"
#include "model/currentattributes.h"
#include "model/envelopeservices.h"
#include "model/geometry.h"
#include "model/linestyle.h"

int16_t CurrentGroupId;

namespace {

// ---- Shape of an object ----------------------------------------------------------

// The children from header to length lie end to end and fill the container
// exactly, each at least as long as its fields.
bool ChildrenNest(const uint16_t* c, int header, int length) {
  int at = header;
  while (at < length) {
    if (length - at < 2) return false;
    const uint16_t* child = c + at;
    int n = AtomLength(child);
    if (n < AtomMinimumWords(child) || n > length - at) return false;
    at += n;
  }
  return true;
}

// Walks the top-level atoms of a well-formed object while visit answers true.
template <typename Atom, typename Visit>
void ForEachTopAtom(Atom* object, Visit visit) {
  EachChildAtom(object, kInstHeaderWords, [&](Atom* a, uint16_t) { return visit(a); });
}

// Walks the children of a well-formed container while visit answers true.
template <typename Atom, typename Visit>
void ForEachChild(Atom* container, Visit visit) {
  EachChildAtom(container, ContainerHeaderWords(AtomTypeByte(container)), [&](Atom* c, uint16_t) { return visit(c); });
}

// The containers that InsertAtom and DeleteAtom place children in.
bool IsEditableContainer(uint8_t type) {
  return type == AT_SUBPATH || type == AT_WARP || type == AT_PERSPECTIVE || type == AT_TEXT_LINE;
}

bool IsInstType(uint8_t type) { return type == AT_INST || type == AT_INSTTEXT; }

// The first container of the object in which point is a child boundary; the
// container's end counts when withEnd is set. Null when none.
uint16_t* ContainerWithBoundary(uint16_t* object, const uint16_t* point, bool withEnd) {
  uint16_t* found = nullptr;
  ForEachTopAtom(object, [&](uint16_t* a) {
    if (!IsEditableContainer(AtomTypeByte(a))) return true;
    int length = AtomLength(a);
    for (int at = ContainerHeaderWords(AtomTypeByte(a));; at += AtomLength(a + at)) {
      if (a + at == point && (at < length || withEnd)) {
        found = a;
        return false;
      }
      if (at >= length) break;
    }
    return true;
  });
  return found;
}

void SetDone(uint16_t* done, uint16_t value) {
  if (done) *done = value;
}

void TooManyPointsBox() {
  MessageBoxById(IDS_CAP_EDIT_POINT, IDS_TOO_MANY_POINTS, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

bool WouldExceedBlock(const uint16_t* object, uint32_t growth) {
  return uint32_t(AtomLength(object)) + growth > kMaxAtomWords;
}

// Opens a gap of words at place and copies atom into it; the words from
// place to the object's end move up, last word first.
void OpenAndCopy(uint16_t* object, uint16_t* place, const uint16_t* atom, uint16_t words) {
  uint16_t* end = object + AtomLength(object);
  CopyWordsBackward(place + words, place, uint16_t(end - place));
  CopyWords(place, atom, words);
  SetAtomLength(object, uint16_t(AtomLength(object) + words));
}

// Closes the gap of words at place; the rest of the object moves down.
void CloseGap(uint16_t* object, uint16_t* place, uint16_t words) {
  uint16_t* end = object + AtomLength(object);
  CopyWords(place, place + words, uint16_t(end - (place + words)));
  SetAtomLength(object, uint16_t(AtomLength(object) - words));
}

// ---- Fills -------------------------------------------------------------------------

// Kinds written as one solid atom.
bool IsSolidFillKind(uint16_t kind) {
  return kind == FK_NONE || kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258;
}

// The solid colour atoms that stand behind a blended fill's parameter atom.
bool IsColourAtom(const uint16_t* a) {
  uint8_t kind = AtomFlagByte(a);
  return AtomTypeByte(a) == AT_FILL && (kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258);
}

// The atom behind a, when a whole atom of at least words lies before end.
const uint16_t* NextAtom(const uint16_t* a, const uint16_t* end, int words) {
  const uint16_t* next = a + AtomLength(a);
  if (AtomLength(a) < 2 || end - next < 2) return nullptr;
  int n = AtomLength(next);
  if (n < words || n > end - next) return nullptr;
  return next;
}

bool SameDisplay(const uint16_t* atom, const uint16_t* colour) {
  for (int i = 0; i < 4; ++i)
    if (AtomByte(atom, kColorDisplayByte + i) != AtomByte(colour, kColorDisplayByte + i)) return false;
  return true;
}

bool SameWords(const uint16_t* a, const uint16_t* b, std::initializer_list<int> words) {
  for (int w : words)
    if (AtomWord(a, w) != AtomWord(b, w)) return false;
  return true;
}

bool SameBytes(const uint16_t* a, const uint16_t* b, int firstByte, int count) {
  for (int i = 0; i < count; ++i)
    if (AtomByte(a, firstByte + i) != AtomByte(b, firstByte + i)) return false;
  return true;
}

// The start and end colours behind a gradient or radial parameter atom, or
// as many of them as a texture's colour count asks for, match the record's.
bool ColoursMatch(const uint16_t* params, const uint16_t* end, const ColorRecord* record, int count) {
  const uint16_t* colour = params;
  const uint16_t* wanted[2] = {record->start, record->end};
  for (int i = 0; i < count && i < 2; ++i) {
    colour = NextAtom(colour, end, kSolidFillWords);
    if (!colour || !SameDisplay(colour, wanted[i])) return false;
  }
  return true;
}

// The current fill's parameter atom for a blended kind, or null.
const uint16_t* CurrentParameters(uint16_t kind, uint16_t* words, int* countWord) {
  const AttributeState& s = CurrentAttributes;
  switch (kind) {
    case FK_GRADIENT:
      *words = kGradientWords;
      *countWord = kGradColorCount;
      return s.gradient;
    case FK_RADIAL:
      *words = kRadialWords;
      *countWord = kRadColorCount;
      return s.radial;
    case FK_TEXTURE:
      *words = kTextureWords;
      *countWord = kTexColorCount;
      return s.texture;
  }
  return nullptr;
}

// The words InstInsertAtomFill would insert for the current fill; 0 for a
// kind it cannot write.
uint32_t CurrentFillWords() {
  uint16_t kind = CurrentAttributes.fillKind;
  if (IsSolidFillKind(kind)) return kSolidFillWords;
  if (kind == FK_PATTERN) return AtomLength(CurrentPatternFill);
  uint16_t words;
  int countWord;
  if (const uint16_t* params = CurrentParameters(kind, &words, &countWord))
    return words + uint32_t(std::min<uint16_t>(AtomWord(params, countWord), 4)) * kSolidFillWords;
  return 0;
}

// The colour count word of a parameter atom of a blended fill.
uint16_t ColourCountOf(const uint16_t* params) {
  return AtomWord(params, AtomFlagByte(params) == FK_TEXTURE ? kTexColorCount : kGradColorCount);
}

// The words InstDeleteFillAtoms will remove: the parameter atom and the
// colour atoms standing behind it in its container, up to count.
uint32_t FillWordsToDelete(const uint16_t* container, const uint16_t* params, uint16_t count) {
  const uint16_t* end = container + AtomLength(container);
  uint32_t words = AtomLength(params);
  const uint16_t* at = params + AtomLength(params);
  for (uint16_t i = 0; i < count && at < end && IsColourAtom(at); ++i) {
    words += AtomLength(at);
    at += AtomLength(at);
  }
  return words;
}

// ---- Points ----------------------------------------------------------------------

CoordPoint ReadPoint(const uint16_t* a, int index) { return CoordPoint{AtomShort(a, index), AtomShort(a, index + 1)}; }

void MovePoint(uint16_t* a, int index, int16_t dx, int16_t dy) {
  SetAtomWord(a, index, uint16_t(AtomWord(a, index) + uint16_t(dx)));
  SetAtomWord(a, index + 1, uint16_t(AtomWord(a, index + 1) + uint16_t(dy)));
}

// Moves a stored box and merges the moved box into the accumulator.
void MoveBox(uint16_t* a, int index, int16_t dx, int16_t dy, Box* accumulator) {
  MovePoint(a, index + kBoxXMin, dx, dx);
  MovePoint(a, index + kBoxYMin, dy, dy);
  if (!accumulator) return;
  Box moved{AtomShort(a, index + kBoxXMin), AtomShort(a, index + kBoxXMax), AtomShort(a, index + kBoxYMin),
            AtomShort(a, index + kBoxYMax)};
  accumulator->xmin = std::min(accumulator->xmin, moved.xmin);
  accumulator->ymin = std::min(accumulator->ymin, moved.ymin);
  accumulator->xmax = std::max(accumulator->xmax, moved.xmax);
  accumulator->ymax = std::max(accumulator->ymax, moved.ymax);
}

// The children of a subpath or envelope: points, curves, bitmap rectangles
// and the mesh box.
void MovePathChildren(uint16_t* container, int16_t dx, int16_t dy) {
  ForEachChild(container, [&](uint16_t* c) {
    switch (AtomTypeByte(c)) {
      case AT_START_POINT:
      case AT_MOVE_TO:
      case AT_LINE_TO:
        MovePoint(c, kPointX, dx, dy);
        break;
      case AT_CURVE_TO:
        MovePoint(c, kCurveEndX, dx, dy);
        MovePoint(c, kCurveC1X, dx, dy);
        MovePoint(c, kCurveC2X, dx, dy);
        break;
      case AT_BITMAP:
        MovePoint(c, kBitmapPlacement, dx, dx);
        MovePoint(c, kBitmapPlacement + 2, dy, dy);
        break;
      case AT_WARP_MESH:
        MovePoint(c, kMeshBox + kBoxXMin, dx, dx);
        MovePoint(c, kMeshBox + kBoxYMin, dy, dy);
        break;
    }
    return true;
  });
}

void MoveTextLine(uint16_t* line, int16_t dx, int16_t dy, Box* accumulator) {
  MoveBox(line, kLineBox, dx, dy, accumulator);
  for (int corner = 0; corner < 4; ++corner) MovePoint(line, kLineCorners + 2 * corner, dx, dy);
  MovePoint(line, kLineRefX, dx, dy);
  ForEachChild(line, [&](uint16_t* c) {
    if (AtomTypeByte(c) == AT_TEXT_CHAR) MovePoint(c, kCharX, dx, dy);
    return true;
  });
}

// ---- Inside test ----------------------------------------------------------------------

// The even-odd ray test of one subpath: a ray from (x, y) to (-32767, y),
// crossings counted segment by segment.
struct InsideTest {
  Coord x;
  Coord y;
  bool warped;
  int crossings;

  CoordPoint Map(CoordPoint p) const {
    if (!warped) return p;
    int16_t xy[2] = {p.x, p.y};
    WarpRequest rq{1, xy, {}};
    EnvelopeServices.warpCommand(WC_MAP_POINTS, &rq);
    return CoordPoint{xy[0], xy[1]};
  }

  // A segment crosses when the ray meets it at or left of (x, y); the lower
  // end of an edge counts and the upper end does not, so a ray through a
  // vertex where the outline goes on upward or downward counts it once, and
  // horizontal edges never cross.
  void Segment(CoordPoint a, CoordPoint b) {
    int minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    int minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    if (minX > x || minY > y || y >= maxY) return;
    short at[2];
    if (!LineIntersection(a.x, a.y, b.x, b.y, x, y, -32767, y, at)) return;
    if (at[0] < minX || at[0] > maxX || at[1] < minY || at[1] >= maxY) return;
    if (at[0] > x || at[1] != y) return;
    ++crossings;
  }

  // A curve whose control box cannot meet the ray is passed over unflattened.
  void Curve(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3) {
    int minX = std::min({p0.x, p1.x, p2.x, p3.x});
    int minY = std::min({p0.y, p1.y, p2.y, p3.y});
    int maxY = std::max({p0.y, p1.y, p2.y, p3.y});
    if (minX > x || y < minY || y >= maxY) return;
    CoordPoint pts[33];
    FlattenBezier(p0, p1, p2, p3, 5, pts);
    CoordPoint kept = pts[0];
    for (int i = 1; i < 33; ++i) {
      CoordPoint p = pts[i];
      if (p.x == kept.x && p.y == kept.y) continue;
      if (i < 32 && p.y == kept.y && p.y == pts[i + 1].y) continue;
      Segment(kept, p);
      kept = p;
    }
  }

  // 1 inside, 0 outside or unfilled.
  uint16_t Run(const uint16_t* subpath) {
    bool filled = true;
    bool contour = false, open = false;
    CoordPoint current{0, 0}, source{0, 0}, start{0, 0};
    ForEachChild(subpath, [&](const uint16_t* c) {
      switch (AtomTypeByte(c)) {
        case AT_FILL:
          if (AtomFlagByte(c) == FK_NONE) filled = false;
          return filled;
        case AT_START_POINT:
        case AT_MOVE_TO:
          if (contour && open) Segment(current, start);
          source = ReadPoint(c, kPointX);
          current = start = Map(source);
          contour = true;
          open = AtomTypeByte(c) == AT_START_POINT;
          return true;
        case AT_LINE_TO: {
          CoordPoint to = ReadPoint(c, kPointX);
          CoordPoint mapped = Map(to);
          if (contour && warped) {
            // A straight segment bends with the grid: it is taken as the
            // cubic with its control points at one and two thirds.
            int dx = to.x - source.x, dy = to.y - source.y;
            CoordPoint c1{Coord(source.x + dx / 3), Coord(source.y + dy / 3)};
            CoordPoint c2{Coord(source.x + 2 * dx / 3), Coord(source.y + 2 * dy / 3)};
            Curve(current, Map(c1), Map(c2), mapped);
          } else if (contour) {
            Segment(current, mapped);
          }
          current = mapped;
          source = to;
          return true;
        }
        case AT_CURVE_TO: {
          CoordPoint to = ReadPoint(c, kCurveEndX);
          CoordPoint mapped = Map(to);
          if (contour) Curve(current, Map(ReadPoint(c, kCurveC1X)), Map(ReadPoint(c, kCurveC2X)), mapped);
          current = mapped;
          source = to;
          return true;
        }
      }
      return true;
    });
    if (!filled) return 0;
    if (contour && open) Segment(current, start);
    return uint16_t(crossings & 1);
  }
};

void PopGrid() {
  WarpRequest none{0, nullptr, {}};
  EnvelopeServices.warpCommand(WC_POP, &none);
}

// Builds, pushes and activates the grid of an envelope.
void PushGrid(const uint16_t* envelope) {
  WarpRequest rq{0, const_cast<uint16_t*>(envelope), {}};
  EnvelopeServices.warpCommand(AtomTypeByte(envelope) == AT_WARP ? WC_BUILD_WARP : WC_BUILD_PERSPECTIVE, &rq);
  EnvelopeServices.warpCommand(WC_ACTIVATE, &rq);
}

// ---- Grouping ----------------------------------------------------------------------

uint16_t CopyWithGroupId(const uint16_t* oldVersion, int16_t groupId) {
  if (!AtomBuffer) return 0;
  auto* buffer = static_cast<uint16_t*>(GlobalLock(AtomBuffer));
  if (!buffer) return 0;
  uint16_t length = AtomLength(oldVersion);
  if (length < kInstHeaderWords || length > kMaxAtomWords) {
    SetAtomWord(buffer, 0, 0);
  } else {
    CopyWords(buffer + 1, oldVersion, length);
    SetAtomWord(buffer, 0, uint16_t(length + 1));
    SetAtomTypeByte(buffer + 1, AtomTypeByte(buffer + 1) & 0x7F);
    SetGroupId(buffer + 1, groupId);
  }
  GlobalUnlock(AtomBuffer);
  return 0;
}

template <typename Atom>
Atom* FindChildOfType(Atom* position, const uint16_t* end, uint8_t wanted) {
  Atom* p = position;
  while (p && end - p >= 2) {
    int length = AtomLength(p);
    if (length < 2 || length > end - p) return nullptr;
    uint8_t type = AtomTypeByte(p);
    if (type == AT_SUBPATH || type == AT_TEXT_LINE) {
      for (int at = ContainerHeaderWords(type); length - at >= 2;) {
        Atom* child = p + at;
        int n = AtomLength(child);
        if (n < 2 || n > length - at) return nullptr;
        if (AtomTypeByte(child) == wanted) return n >= AtomMinimumWords(child) ? child : nullptr;
        at += n;
      }
      return nullptr;
    }
    p += length;
  }
  return nullptr;
}

}  // namespace

// ---- Shape checks ----------------------------------------------------------------

bool ContainerIsWellFormed(const uint16_t* container) {
  int header = ContainerHeaderWords(AtomTypeByte(container));
  int length = AtomLength(container);
  if (header == 0 || length < header || length > kMaxAtomWords) return false;
  return ChildrenNest(container, header, length);
}

namespace {

// The object's top-level atoms nest; with deep set, every container's
// children too.
bool ObjectNests(const uint16_t* object, bool deep) {
  if (!IsInstType(AtomTypeByte(object))) return false;
  int length = AtomLength(object);
  if (length < kInstHeaderWords || length > kMaxAtomWords) return false;
  for (int at = kInstHeaderWords; at < length;) {
    if (length - at < 2) return false;
    const uint16_t* a = object + at;
    int n = AtomLength(a);
    if (n < AtomMinimumWords(a) || n > length - at) return false;
    int header = ContainerHeaderWords(AtomTypeByte(a));
    if (header && deep && !ChildrenNest(a, header, n)) return false;
    at += n;
  }
  return true;
}

}  // namespace

bool ObjectIsWellFormed(const uint16_t* object) { return ObjectNests(object, true); }

bool TopLevelIsWellFormed(const uint16_t* object) { return ObjectNests(object, false); }

// ---- Inserting and deleting atoms -------------------------------------------------

uint16_t InsertAtom(uint16_t* object, uint16_t* point, const uint16_t* atom, uint16_t* done) {
  SetDone(done, 0);
  uint16_t words = AtomLength(atom);
  if (words == 0) return 0;
  if (WouldExceedBlock(object, words)) {
    TooManyPointsBox();
    return 0;
  }
  uint8_t type = AtomTypeByte(object);
  if (!IsInstType(type)) {
    Trace("Geez, unknown INST type %d for InsertAtom", type);
    return 0;
  }
  if (words < 2 || !ObjectIsWellFormed(object)) return 0;
  uint16_t* container = ContainerWithBoundary(object, point, true);
  if (!container) return 0;
  OpenAndCopy(object, point, atom, words);
  SetAtomLength(container, uint16_t(AtomLength(container) + words));
  SetDone(done, 1);
  return words;
}

uint16_t DeleteAtom(uint16_t* object, uint16_t* atom, uint16_t* done) {
  SetDone(done, 0);
  uint8_t type = AtomTypeByte(object);
  if (!IsInstType(type)) {
    Trace("Geez, unknown INST type %d for DeleteAtom", type);
    return 0;
  }
  if (!ObjectIsWellFormed(object)) return 0;
  uint16_t* container = ContainerWithBoundary(object, atom, false);
  if (!container) return 0;
  uint16_t words = AtomLength(atom);
  // The point in front of a curve goes: the curve's first control point no
  // longer hangs on a point of its own.
  uint16_t* next = atom + words;
  if (AtomTypeByte(container) == AT_SUBPATH && next < container + AtomLength(container) &&
      AtomTypeByte(next) == AT_CURVE_TO)
    SetAtomFlagByte(next, AtomFlagByte(next) & ~PF_CONTROL1_ACTIVE);
  CloseGap(object, atom, words);
  SetAtomLength(container, uint16_t(AtomLength(container) - words));
  SetDone(done, 1);
  return words;
}

uint16_t InsertTopAtom(uint16_t* object, uint16_t* point, const uint16_t* atom, uint16_t* done) {
  SetDone(done, 0);
  uint16_t words = AtomLength(atom);
  if (words == 0) return 0;
  if (WouldExceedBlock(object, words)) {
    TooManyPointsBox();
    return 0;
  }
  if (words < 2 || !ObjectIsWellFormed(object)) return words;
  bool boundary = false;
  ForEachTopAtom(object, [&](uint16_t* a) {
    boundary = a == point;
    return !boundary;
  });
  if (!boundary) return words;
  OpenAndCopy(object, point, atom, words);
  SetDone(done, 1);
  return words;
}

uint16_t DeleteTopAtom(uint16_t* object, uint16_t* atom, uint16_t* done) {
  SetDone(done, 0);
  if (!ObjectIsWellFormed(object)) return 0;
  bool found = false;
  ForEachTopAtom(object, [&](uint16_t* a) {
    found = a == atom;
    return !found;
  });
  if (!found) return 0;
  uint16_t words = AtomLength(atom);
  CloseGap(object, atom, words);
  SetDone(done, 1);
  return words;
}

// ---- Finding style and fill atoms ---------------------------------------------------

const uint16_t* FindLineStyleAtom(const uint16_t* position, const uint16_t* end) {
  return FindChildOfType(position, end, AT_LINE_STYLE);
}
const uint16_t* FindFillAtom(const uint16_t* position, const uint16_t* end) {
  return FindChildOfType(position, end, AT_FILL);
}
uint16_t* FindLineStyleAtom(uint16_t* position, const uint16_t* end) {
  return FindChildOfType(position, end, AT_LINE_STYLE);
}
uint16_t* FindFillAtom(uint16_t* position, const uint16_t* end) { return FindChildOfType(position, end, AT_FILL); }

// ---- Current attributes from atoms ----------------------------------------------------

void SetLineAttributesFromAtom(const uint16_t* style) {
  if (!style || AtomLength(style) < kLineStyleWords) return;
  AttributeState& s = CurrentAttributes;
  uint8_t kind = AtomFlagByte(style);
  s.lineKind = kind;
  // A textured stroke still has a plain colour underneath.
  SetAtomHeader(s.lineColour, kind == FK_TEXTURE ? uint8_t(FK_COLOR) : kind, AT_FILL, kSolidFillWords);
  for (int i = 0; i < 10; ++i) SetAtomByte(s.lineColour, kColorDisplayByte + i, AtomByte(style, kLineColorDisplayByte + i));
  s.lineWidth = AtomWord(style, kLineWidth);
  uint8_t capJoin = AtomByte(style, kLineCapJoinByte);
  s.cap = capJoin & 3;
  s.join = (capJoin >> 2) & 3;
  s.startEnd = AtomByte(style, kLineStartEndByte);
  s.endEnd = AtomByte(style, kLineEndEndByte);
  for (int i = 0; i < 8; ++i) s.dash[i] = AtomByte(style, kLineDashByte + i);
  if (kind == FK_TEXTURE && AtomLength(style) >= kLineEffectWords) {
    SetAtomWord(s.lineEffect, kLineEffectCode, AtomWord(style, kLineEffectCode));
    for (int i = 0; i < 8; ++i)
      SetAtomByte(s.lineEffect, kLineEffectParamsByte + i, AtomByte(style, kLineEffectParamsByte + i));
  }
  CurrentLineStyleCommand = DashPatternToCommand(s.dash);
  RefreshReadout();
}

void SetFillAttributesFromAtom(const uint16_t* atom, const uint16_t* end) {
  if (!atom || end - atom < 2) return;
  int length = AtomLength(atom);
  if (length < 2 || length > end - atom) return;
  AttributeState& s = CurrentAttributes;
  uint8_t kind = AtomFlagByte(atom);
  s.fillKind = kind;
  auto takeColour = [&](const uint16_t* after, uint16_t* colour) -> const uint16_t* {
    const uint16_t* c = after ? NextAtom(after, end, kSolidFillWords) : nullptr;
    if (c) CopyWords(colour, c, kSolidFillWords);
    return c;
  };
  switch (kind) {
    case FK_NONE:
    case FK_COLOR:
    case FK_NAMED_259:
    case FK_NAMED_258:
      if (length >= kSolidFillWords) CopyWords(s.startColour, atom, kSolidFillWords);
      break;
    case FK_PATTERN:
      // A pattern longer than the tile buffer is refused; the tile stays.
      if (length >= kPatternHeaderWords + 3 && length <= kPatternTileWords)
        CopyWords(CurrentPatternFill, atom, uint16_t(length));
      break;
    case FK_GRADIENT:
    case FK_RADIAL: {
      uint16_t* params = kind == FK_GRADIENT ? s.gradient : s.radial;
      uint16_t words = kind == FK_GRADIENT ? kGradientWords : kRadialWords;
      if (length < words) break;
      CopyWords(params, atom, words);
      takeColour(takeColour(atom, s.startColour), s.endColour);
      break;
    }
    case FK_TEXTURE: {
      if (length < kTextureWords) break;
      CopyWords(s.texture, atom, kTextureWords);
      uint16_t count = AtomWord(atom, kTexColorCount);
      const uint16_t* start = count >= 1 ? takeColour(atom, s.startColour) : nullptr;
      if (count >= 2) takeColour(start, s.endColour);
      break;
    }
  }
}

// ---- Replacing fills -------------------------------------------------------------------

uint16_t InstInsertAtomFill(uint16_t* object, uint16_t* point) {
  const AttributeState& s = CurrentAttributes;
  uint16_t kind = s.fillKind;
  uint16_t done = 0;
  if (IsSolidFillKind(kind)) {
    // The colour atom says the fill's kind, whatever kind it last had.
    uint16_t solid[kSolidFillWords];
    CopyWords(solid, s.startColour, kSolidFillWords);
    SetAtomHeader(solid, uint8_t(kind), AT_FILL, kSolidFillWords);
    InsertAtom(object, point, solid, &done);
    return done;
  }
  if (kind == FK_PATTERN) {
    InsertAtom(object, point, CurrentPatternFill, &done);
    return done;
  }
  uint16_t words;
  int countWord;
  const uint16_t* current = CurrentParameters(kind, &words, &countWord);
  if (!current) {
    Trace("Geez, INSTUTIL can't replace ATOMFILL of this type %d", kind);
    return 0;
  }
  uint16_t params[kRadialWords];
  CopyWords(params, current, words);
  SetAtomLength(params, words);
  InsertAtom(object, point, params, &done);
  if (!done) return 0;
  return InstInsertFillColours(object, point, AtomWord(params, countWord));
}

uint16_t InstInsertFillColours(uint16_t* object, uint16_t* parameterAtom, uint16_t count) {
  const AttributeState& s = CurrentAttributes;
  const uint16_t* colours[4] = {s.startColour, s.endColour, s.thirdColour, s.fourthColour};
  uint16_t* behind = parameterAtom;
  for (int i = 0; i < count && i < 4; ++i) {
    uint16_t* point = behind + AtomLength(behind);
    uint16_t solid[kSolidFillWords];
    CopyWords(solid, colours[i], kSolidFillWords);
    SetAtomLength(solid, kSolidFillWords);
    uint16_t done = 0;
    InsertAtom(object, point, solid, &done);
    if (!done) return 0;
    behind = point;
  }
  return 1;
}

uint16_t InstDeleteFillAtoms(uint16_t* object, uint16_t* parameterAtom, uint16_t count) {
  uint16_t* container = ObjectIsWellFormed(object) ? ContainerWithBoundary(object, parameterAtom, false) : nullptr;
  uint16_t done = 0;
  DeleteAtom(object, parameterAtom, &done);
  // The colour atoms move up one by one into the parameter atom's place;
  // whatever else stands there (a colour of kind 0 among them) stays.
  for (uint16_t i = 0; done && i < count; ++i) {
    if (parameterAtom >= container + AtomLength(container) || !IsColourAtom(parameterAtom)) break;
    DeleteAtom(object, parameterAtom, &done);
  }
  return done;
}

uint16_t InstReplaceAtomFill(uint16_t* object, uint16_t* fillAtom) {
  if (!ObjectIsWellFormed(object) || !ContainerWithBoundary(object, fillAtom, false) ||
      AtomTypeByte(fillAtom) != AT_FILL) {
    Trace("Couldn't delete ATOMFILL from routine in INSTUTIL");
    return 0;
  }
  uint8_t kind = AtomFlagByte(fillAtom);
  bool blended = kind == FK_GRADIENT || kind == FK_RADIAL || kind == FK_TEXTURE;
  if (!blended && kind != FK_PATTERN && !IsSolidFillKind(kind)) {
    Trace("Geez, INSTUTIL can't delete ATOMFILL of this type");
    Trace("Couldn't delete ATOMFILL from routine in INSTUTIL");
    return 0;
  }
  // The old fill goes only when the new one can take its place: a kind the
  // current fill cannot be written in, or an object that would outgrow its
  // block, keeps its fill.
  uint32_t insert = CurrentFillWords();
  if (insert == 0) {
    Trace("Geez, INSTUTIL can't replace ATOMFILL of this type %d", CurrentAttributes.fillKind);
    return 0;
  }
  uint16_t count = blended ? ColourCountOf(fillAtom) : 0;
  const uint16_t* container = ContainerWithBoundary(object, fillAtom, false);
  uint32_t removed = blended ? FillWordsToDelete(container, fillAtom, count) : AtomLength(fillAtom);
  if (AtomLength(object) - removed + insert > kMaxAtomWords) {
    TooManyPointsBox();
    return 0;
  }
  uint16_t done = 0;
  if (blended)
    done = InstDeleteFillAtoms(object, fillAtom, count);
  else
    DeleteAtom(object, fillAtom, &done);
  if (!done) {
    Trace("Couldn't delete ATOMFILL from routine in INSTUTIL");
    return 0;
  }
  return InstInsertAtomFill(object, fillAtom);
}

uint16_t FillAtomMatchesColor(const uint16_t* atom, const uint16_t* end, const ColorRecord* record) {
  if (!atom || !record || end - atom < 2) return 0;
  int length = AtomLength(atom);
  if (length < 2 || length > end - atom) return 0;
  uint16_t kind = record->kind;
  uint8_t atomKind = AtomFlagByte(atom);
  bool match = false;
  switch (kind) {
    case FK_NONE:
      match = atomKind == FK_NONE;
      break;
    case FK_COLOR:
    case FK_NAMED_259:
    case FK_NAMED_258:
      match = atomKind == kind && length >= kSolidFillWords && SameDisplay(atom, record->start);
      break;
    case FK_PATTERN:
      // The tile's box and its offsets and alignment.
      match = atomKind == kind && length >= kPatternHeaderWords &&
              SameWords(atom, record->pattern, {2, 3, 4, 5, 6, 7, 8});
      break;
    case FK_GRADIENT:
      // The blend words are left out: they do not change what the palette shows.
      match = atomKind == kind && length >= kGradientWords &&
              SameWords(atom, record->gradient, {kGradColorCount, kGradSteps, kGradAngle, kGradFlags}) &&
              ColoursMatch(atom, end, record, 2);
      break;
    case FK_RADIAL:
      match = atomKind == kind && length >= kRadialWords &&
              SameWords(atom, record->radial, {kRadColorCount, kRadSteps, kRadFlags}) &&
              AtomByte(atom, kRadShapeByte) == AtomByte(record->radial, kRadShapeByte) &&
              ColoursMatch(atom, end, record, 2);
      break;
    case FK_TEXTURE:
      match = atomKind == kind && length >= kTextureWords &&
              SameWords(atom, record->texture, {kTexStyle, kTexColorCount, kTexFlags}) &&
              SameBytes(atom, record->texture, kTexParamsByte, 8) &&
              ColoursMatch(atom, end, record, AtomWord(atom, kTexColorCount));
      break;
    case FK_LINE_EFFECT:
      match = atomKind == FK_TEXTURE && length >= kLineEffectWords &&
              SameBytes(atom, record->texturedLine, kLineColorDisplayByte, 4) &&
              AtomWord(atom, kLineEffectCode) == AtomWord(record->texturedLine, kLineEffectCode);
      break;
  }
  return match ? 1 : 0;
}

// ---- Object utilities -------------------------------------------------------------------

uint16_t PointInsidePathFill(const uint16_t* object, Coord x, Coord y) {
  if (AtomTypeByte(object) != AT_INST) {
    Trace("errant call to PointInsidePathFill() with INSTTEXT");
    return 0;
  }
  if (!ObjectIsWellFormed(object)) return 0;
  bool warped = false;
  const uint16_t* subpath = nullptr;
  ForEachTopAtom(object, [&](const uint16_t* a) {
    uint8_t type = AtomTypeByte(a);
    if (type == AT_WARP || type == AT_PERSPECTIVE) {
      if (warped) PopGrid();
      PushGrid(a);
      warped = true;
    } else if (type == AT_SUBPATH) {
      subpath = a;
      return false;
    }
    return true;
  });
  uint16_t inside = 0;
  if (subpath) {
    InsideTest test{x, y, warped, 0};
    inside = test.Run(subpath);
  }
  if (warped) PopGrid();
  return inside;
}

uint16_t RefersToBitmap(const uint16_t* object) {
  if (AtomTypeByte(object) != AT_INST || !ObjectIsWellFormed(object)) return 0;
  return WellFormedRefersToBitmap(object);
}

uint16_t WellFormedRefersToBitmap(const uint16_t* object) {
  if (AtomTypeByte(object) != AT_INST) return 0;
  uint16_t refers = 0;
  ForEachTopAtom(object, [&](const uint16_t* a) {
    if (AtomTypeByte(a) == AT_SUBPATH && (AtomWord(a, kSubpathFlags) & SF_COLOR_REFERENCE)) refers = 1;
    return !refers;
  });
  return refers;
}

void OffsetObject(uint16_t* object, uint32_t delta, Box* accumulator) {
  if (!ObjectIsWellFormed(object)) return;
  int16_t dx = PointX(delta), dy = PointY(delta);
  bool text = AtomTypeByte(object) == AT_INSTTEXT;
  ForEachTopAtom(object, [&](uint16_t* a) {
    uint8_t type = AtomTypeByte(a);
    if (type == AT_WARP || type == AT_PERSPECTIVE || (type == AT_SUBPATH && !text)) {
      MoveBox(a, kSubpathBox, dx, dy, accumulator);
      MovePathChildren(a, dx, dy);
    } else if (type == AT_TEXT_LINE && text) {
      MoveTextLine(a, dx, dy, accumulator);
    }
    return true;
  });
}

int16_t SetGroupId(uint16_t* object, int16_t groupId) {
  if (!IsInstType(AtomTypeByte(object)) || AtomLength(object) < kInstHeaderWords) return 0;
  SetAtomWord(object, kInstGroupId, uint16_t(groupId));
  return groupId;
}

uint16_t GroupEditCallback(const uint16_t* oldVersion, ModifyRequest*) {
  return CopyWithGroupId(oldVersion, CurrentGroupId);
}

uint16_t UngroupEditCallback(const uint16_t* oldVersion, ModifyRequest*) { return CopyWithGroupId(oldVersion, 0); }
