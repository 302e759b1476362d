// The kinds that read the selection or the drawing and give records back:
// the copy of the selection into the atom buffer (7), statistics (15), the
// bitmap for autotrace (16), select by colour (19), the bounds of all
// objects and of the selection (21) and the link frame finder (25).
#include <algorithm>
#include <cstring>
#include <cctype>

#include "base/busy.h"
#include "model/selectwalk.h"

namespace selectwalk {

namespace {

Coord ClampCoord(int v) { return Coord(std::clamp(v, -32767, 32767)); }

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a || *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return true;
}

}  // namespace

// ---- Kind 7: box and copy of the selection ------------------------------------------------

namespace {

// The box a dragged copy is placed by: a path's first subpath, a text's
// envelope or the corner points of its first line (which may describe a
// rotated line), a link frame's box.
Box FirstContainerBox(uint16_t* r) {
  if (IsFrame(r)) return AtomBox(r, kFrameBox);
  Box box = kEmptyBox;
  ForEachContainer(r, [&](uint16_t* c) {
    uint8_t type = AtomTypeByte(c);
    if (IsText(r)) {
      if (IsEnvelope(type)) {
        box = ContainerBox(c);
      } else if (type == AT_TEXT_LINE) {
        for (int i = 0; i < 4; ++i) {
          Coord x = AtomShort(c, kLineCorners + 2 * i), y = AtomShort(c, kLineCorners + 2 * i + 1);
          Box p{x, x, y, y};
          UnionBox(&box, &p);
        }
      } else {
        return false;
      }
      return true;
    }
    if (type != AT_SUBPATH) return false;
    box = ContainerBox(c);
    return true;
  });
  return box;
}

}  // namespace

uint16_t CopySelection(Walk& w) {
  uint16_t used = 1;
  bool tooLarge = false;
  uint16_t st = WalkRange(w, 5229, 5230, [&](uint16_t* r, int16_t) {
    if (!(IsObject(r) || IsFrame(r)) || !(Flags(r) & kEither)) return false;
    AddToResult(w, FirstContainerBox(r));
    if (tooLarge) return false;
    uint16_t length = AtomLength(r);
    if (uint32_t(used) + length >= kSelectionCopyLimit) {
      tooLarge = true;
      return false;
    }
    CopyWords(w.buffer + used, r, length);
    ClearBits(w.buffer + used, kWhole);
    used = uint16_t(used + length);
    return false;
  });
  SetAtomWord(w.buffer, 0, tooLarge ? kSelectionTooLarge : used);
  w.q->count = used;
  return st;
}

// ---- Kind 15: statistics -------------------------------------------------------------------

namespace {

bool HoldsBitmap(uint16_t* r) {
  bool bitmap = false;
  ForEachContainer(r, [&](uint16_t* c) {
    bitmap = AtomTypeByte(c) == AT_SUBPATH && (AtomWord(c, kSubpathFlags) & SF_BITMAP);
    return bitmap;
  });
  return bitmap;
}

}  // namespace

uint16_t Statistics(Walk& w) {
  auto* s = static_cast<SelectionStats*>(w.q->data);
  if (!s) return 0;
  s->selected = s->paths = s->bitmapPaths = s->texts = 0;
  s->spare[0] = s->spare[1] = s->spare[2] = 0;
  s->firstList = LIST_LINK_FRAMES;
  s->highestGroup = 0;
  s->nextGroup = kFirstGroupId;
  SelectedBitmapCount = SelectedWarpCount = SelectedPerspectiveCount = 0;
  // Group ids of old versions kept for undo are taken too: undoing must not
  // bring back a group that shares its id with a new one.
  constexpr uint8_t kOldPath = AT_INST | 0x80, kOldText = AT_INSTTEXT | 0x80;
  uint16_t st = WalkRange(w, 5245, 5246, [&](uint16_t* r, int16_t list) {
    // A selected link frame counts as a selected object, so that a frame
    // selected on its own can be moved and scaled; it has no group.
    if (IsFrame(r)) {
      if (Flags(r) & kEither) {
        ++s->selected;
        ++w.q->count;
        s->firstList = std::min(s->firstList, list);
        AddContainerBoxes(w, r);
      }
      return false;
    }
    uint8_t type = AtomTypeByte(r);
    bool current = IsObject(r);
    if (!current && type != kOldPath && type != kOldText) return false;
    if (AtomLength(r) < kInstHeaderWords) return false;
    int16_t group = AtomShort(r, kInstGroupId);
    if (group > s->highestGroup) {
      s->highestGroup = group;
      s->nextGroup = std::max<int16_t>(int16_t(group + 1), kFirstGroupId);
    }
    if (!current || !(Flags(r) & kEither)) return false;
    ++s->selected;
    ++w.q->count;
    s->firstList = std::min(s->firstList, list);
    if (IsPath(r)) {
      ++s->paths;
      if (HoldsBitmap(r)) {
        ++s->bitmapPaths;
        ++SelectedBitmapCount;
      }
    } else {
      ++s->texts;
    }
    ForEachContainer(r, [&](uint16_t* c) {
      uint8_t t = AtomTypeByte(c);
      if (t == AT_WARP) ++SelectedWarpCount;
      if (t == AT_PERSPECTIVE) ++SelectedPerspectiveCount;
      Box b = ContainerBox(c);
      AddToResult(w, b);
      if (s->collectGroupBoxes && s->groupBoxes && group >= kFirstGroupId) AddBox(s->groupBoxes[group - kFirstGroupId], b);
      return false;
    });
    return false;
  });
  return st;
}

// ---- Kind 16: the bitmap under the autotrace click -----------------------------------------

uint16_t FindBitmap(Walk& w) {
  const auto* d = static_cast<const int16_t*>(w.q->data);
  if (!d) return 0;
  Box span{std::min(d[0], d[2]), std::max(d[0], d[2]), std::min(d[1], d[3]), std::max(d[1], d[3])};
  return WalkRange(w, 5223, 5224, [&](uint16_t* r, int16_t) {
    if (!IsObject(r) || !IsPath(r)) return false;
    bool found = false;
    ForEachContainer(r, [&](uint16_t* c) {
      if (AtomTypeByte(c) != AT_SUBPATH || !(AtomWord(c, kSubpathFlags) & SF_BITMAP)) return false;
      Box b = ContainerBox(c);
      bool inside = b.xmin >= span.xmin && b.xmax <= span.xmax && b.ymin >= span.ymin && b.ymax <= span.ymax;
      if (!Holds(b, d[0], d[1], 0) && !Holds(b, d[2], d[3], 0) && !inside) return false;
      ForEachChild(c, [&](uint16_t* a) {
        if (AtomTypeByte(a) != AT_BITMAP || AtomLength(a) < kBitmapWords) return false;
        found = true;
        AddToResult(w, b);
        if (w.q->buffer) CopyWords(w.q->buffer, a, kBitmapWords);
        w.q->count = 1;
        return true;
      });
      return found;
    });
    return found;
  });
}

// ---- Kind 19: select by colour -------------------------------------------------------------

namespace {

// Calls f(atom) for each fill (type 20) or line style (type 21) child of a
// container; the colour atoms behind a gradient, radial or texture fill are
// passed over.
template <typename F>
void ForEachColourAtom(uint16_t* container, uint8_t wanted, F f) {
  int skip = 0;
  ForEachChild(container, [&](uint16_t* a) {
    if (skip > 0) {
      --skip;
      return false;
    }
    uint8_t type = AtomTypeByte(a);
    if (type == AT_FILL) {
      uint8_t kind = AtomFlagByte(a);
      if (kind == FK_GRADIENT || kind == FK_RADIAL || kind == FK_TEXTURE) skip = 2;
    }
    if (type == wanted) f(a, container + AtomLength(container));
    return false;
  });
}

bool ContainerMatches(uint16_t* c, uint8_t wanted) {
  uint8_t type = AtomTypeByte(c);
  int seen = 0, matched = 0;
  ForEachColourAtom(c, wanted, [&](uint16_t* a, const uint16_t* end) {
    ++seen;
    if (FillAtomMatchesColor(a, end, &SelectByColorRecord)) ++matched;
  });
  // A subpath shows a colour when any of its fills does; a text line only
  // when all of them do.
  if (type == AT_SUBPATH) return matched > 0;
  return seen > 0 && matched == seen;
}

}  // namespace

uint16_t SelectByColour(Walk& w) {
  uint8_t wanted = w.q->colourChoice == 1 ? AT_LINE_STYLE : AT_FILL;
  WaitCursor busy;
  return WalkRange(w, 5210, 5211, [&](uint16_t* r, int16_t) {
    CheckUserAbort();
    if (!IsObject(r) || (Flags(r) & AF_LOCKED)) return false;
    ForEachContainer(r, [&](uint16_t* c) {
      uint8_t type = AtomTypeByte(c);
      if (type != AT_SUBPATH && type != AT_TEXT_LINE) return false;
      if (type == AT_SUBPATH && (AtomWord(c, kSubpathFlags) & SF_BITMAP)) return false;
      DeselectObject(r);
      if (ContainerMatches(c, wanted)) {
        SelectWhole(r);
        ++w.q->count;
        AddToResult(w, ContainerBox(c));
        ObjectsSelected = 1;
      }
      return false;
    });
    return false;
  });
}

// ---- Kind 21: bounds -------------------------------------------------------------------------

namespace {

// The widest line the object draws: its line styles with a kind, on every
// subpath or, for text, among its characters' lines.
int WidestLine(uint16_t* r) {
  int widest = 0;
  ForEachContainer(r, [&](uint16_t* c) {
    ForEachChild(c, [&](uint16_t* a) {
      if (AtomTypeByte(a) == AT_LINE_STYLE && AtomFlagByte(a) != FK_NONE && AtomLength(a) > kLineWidth)
        widest = std::max<int>(widest, AtomShort(a, kLineWidth));
      return false;
    });
    return false;
  });
  return widest;
}

}  // namespace

// Each object gives one box: its envelope's when it has one, otherwise the
// union of its subpaths or lines. (Taking only the last subpath would leave
// the other parts of a combined path outside the drawing's extent.)
uint16_t Bounds(Walk& w) {
  auto* b = static_cast<SelectionBounds*>(w.q->data);
  if (!b) return 0;
  SetEmpty(b->all);
  SetEmpty(b->selected);
  return WalkRange(w, 5247, 5248, [&](uint16_t* r, int16_t) {
    Box box = kEmptyBox;
    if (IsFrame(r)) {
      box = AtomBox(r, kFrameBox);
    } else if (IsObject(r)) {
      ForEachContainer(r, [&](uint16_t* c) {
        Box cb = ContainerBox(c);
        if (IsEnvelope(AtomTypeByte(c))) {
          box = cb;
          return true;
        }
        UnionBox(&box, &cb);
        return false;
      });
      int width = (b->options & BO_LINE_WIDTHS) ? WidestLine(r) : 0;
      if (width > 1 && !BoxIsEmpty(box)) {
        int half = width / 2;
        box = Box{ClampCoord(box.xmin - half), ClampCoord(box.xmax + half), ClampCoord(box.ymin - half),
                  ClampCoord(box.ymax + half)};
      }
    } else {
      return false;
    }
    if (b->options & BO_ALL) AddBox(b->all, box);
    if ((b->options & BO_SELECTED) && (Flags(r) & kEither)) AddBox(b->selected, box);
    return false;
  });
}

// ---- Kind 25: link frames ---------------------------------------------------------------------

uint16_t FindLinkFrame(Walk& w) {
  auto* wanted = static_cast<uint16_t*>(w.q->buffer);
  if (!wanted) return 0;
  uint8_t options = w.q->options;
  char name[kFrameNameBytes + 1];
  std::memcpy(name, reinterpret_cast<const uint8_t*>(wanted) + kFrameNameByte, kFrameNameBytes);
  name[kFrameNameBytes] = 0;
  return WalkRange(w, 5239, 5240, [&](uint16_t* r, int16_t) {
    if (!IsFrame(r)) return false;
    bool match;
    if (options & SO_FRAME_BY_BOX) {
      match = std::memcmp(r + kFrameBox, wanted + kFrameBox, 4 * sizeof(uint16_t)) == 0;
    } else if (!(options & SO_FIRST_SELECTED)) {
      char own[kFrameNameBytes + 1];
      std::memcpy(own, reinterpret_cast<const uint8_t*>(r) + kFrameNameByte, kFrameNameBytes);
      own[kFrameNameBytes] = 0;
      match = SameNameIgnoringCase(own, name);
    } else {
      match = Flags(r) & kEither;
    }
    if (!match) return false;
    CopyWords(wanted, r, kLinkFrameWords);
    w.q->count = 1;
    return true;
  });
}

}  // namespace selectwalk

void StrokedBounds(bool selectedOnly, int16_t out[4]) {
  SelectionBounds bounds{};
  bounds.options = uint8_t((selectedOnly ? BO_SELECTED : BO_ALL) | BO_LINE_WIDTHS);
  SelectionQuery q{};
  q.data = &bounds;
  SelectObjects(SK_BOUNDS, &q);
  const int16_t* b = selectedOnly ? bounds.selected : bounds.all;
  for (int i = 0; i < 4; ++i) out[i] = b[i];
}

Box StrokedDrawingBox() {
  int16_t b[4];
  StrokedBounds(false, b);
  return Box{b[kSelXMin], b[kSelXMax], b[kSelYMin], b[kSelYMax]};
}

short SelectionDrawingExtent(Coord* xmin, Coord* ymin, Coord* xmax, Coord* ymax) {
  SelectionBounds bounds{};
  bounds.options = BO_ALL;
  SelectionQuery q{};
  q.data = &bounds;
  SelectObjects(SK_BOUNDS, &q);
  if (bounds.all[kSelXMin] > bounds.all[kSelXMax]) return 0;
  *xmin = bounds.all[kSelXMin];
  *ymin = bounds.all[kSelYMin];
  *xmax = bounds.all[kSelXMax];
  *ymax = bounds.all[kSelYMax];
  return 1;
}
