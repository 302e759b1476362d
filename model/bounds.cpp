// Object boxes and their recomputation. The stored boxes are what every
// redraw, hit test and save reads, so the routines that compute them from
// the points (RecalcSubpathBounds, RecalcObjectBounds) run after each build
// or edit, and the routines that read them (ObjectBounds and its line-width
// twin) never look at points.
#include "model/bounds.h"

#include <algorithm>

#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/envelopeservices.h"
#include "model/geometry.h"
#include "model/textservices.h"

namespace {

void MergePoint(Box* box, Coord x, Coord y) {
  Box point{x, x, y, y};
  UnionBox(box, &point);
}

Coord Clamp(int32_t v) { return Coord(std::clamp<int32_t>(v, -32767, 32767)); }

// A box grown by margin on every side, held within the coordinate range so
// that a wide line near the edge of the page cannot wrap the box around. An
// empty box stays empty.
Box Grow(Box b, int margin) {
  if (BoxIsEmpty(b) || margin <= 0) return b;
  return Box{Clamp(b.xmin - margin), Clamp(b.xmax + margin), Clamp(b.ymin - margin), Clamp(b.ymax + margin)};
}

// Half the width of the container's line; for a subpath with a line end at
// either end ten times that, so that arrowheads fall inside.
int LineMargin(const uint16_t* container, const uint16_t* end, bool lineEnds) {
  const uint16_t* style = FindLineStyleAtom(container, end);
  if (!style || AtomFlagByte(style) == FK_NONE) return 0;
  int margin = AtomShort(style, kLineWidth) / 2;
  if (lineEnds && (AtomByte(style, kLineStartEndByte) || AtomByte(style, kLineEndEndByte))) margin *= 10;
  return margin;
}

bool IsPathContainer(uint8_t type) { return type == AT_SUBPATH || type == AT_WARP || type == AT_PERSPECTIVE; }

// The stored boxes of the containers, each passed through shape; after an
// envelope the walk ends, its box standing for the bent subpaths behind it.
// An object the caller has already checked is not checked again.
template <typename Shape>
void GatherBounds(const uint16_t* object, Box* out, Shape shape, bool checked = false) {
  *out = kEmptyBox;
  if (AtomTypeByte(object) == AT_LINK_FRAME) {
    if (AtomLength(object) >= kFrameBox + 4) *out = AtomBox(object, kFrameBox);
    return;
  }
  if (!checked && !ObjectIsWellFormed(object)) return;
  const uint16_t* end = object + AtomLength(object);
  for (const uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    uint8_t type = AtomTypeByte(a);
    if (!IsPathContainer(type) && type != AT_TEXT_LINE) continue;
    Box b = shape(a, end);
    UnionBox(out, &b);
    if (type == AT_WARP || type == AT_PERSPECTIVE) return;
  }
}

int LevelForSize(int size) {
  if (size > 6400) return 3;
  if (size > 1600) return 2;
  if (size > 400) return 1;
  return 0;
}

void PushGrid(uint16_t* envelope) {
  WarpRequest rq{0, envelope, {}};
  EnvelopeServices.warpCommand(AtomTypeByte(envelope) == AT_WARP ? WC_BUILD_WARP : WC_BUILD_PERSPECTIVE, &rq);
  EnvelopeServices.warpCommand(WC_ACTIVATE, &rq);
}

void PopGrid() {
  WarpRequest none{0, nullptr, {}};
  EnvelopeServices.warpCommand(WC_POP, &none);
}

}  // namespace

Box AtomBox(const uint16_t* atom, int index) {
  return Box{AtomShort(atom, index + kBoxXMin), AtomShort(atom, index + kBoxXMax), AtomShort(atom, index + kBoxYMin),
             AtomShort(atom, index + kBoxYMax)};
}

void SetAtomBox(uint16_t* atom, int index, const Box& box) {
  SetAtomWord(atom, index + kBoxXMin, uint16_t(box.xmin));
  SetAtomWord(atom, index + kBoxXMax, uint16_t(box.xmax));
  SetAtomWord(atom, index + kBoxYMin, uint16_t(box.ymin));
  SetAtomWord(atom, index + kBoxYMax, uint16_t(box.ymax));
}

void UnionBox(Box* box, const Box* other) {
  box->xmin = std::min(box->xmin, other->xmin);
  box->ymin = std::min(box->ymin, other->ymin);
  box->xmax = std::max(box->xmax, other->xmax);
  box->ymax = std::max(box->ymax, other->ymax);
}

void JoinObjectBounds(const uint16_t* object, Box* box) {
  Box b;
  ObjectBoundsWithLine(object, &b);
  UnionBox(box, &b);
}

Box StoredBox(const uint16_t* a, const uint16_t*) {
  return AtomBox(a, AtomTypeByte(a) == AT_TEXT_LINE ? kLineBox : kSubpathBox);
}

void ObjectBounds(const uint16_t* object, Box* out) { GatherBounds(object, out, StoredBox); }

void WellFormedObjectBounds(const uint16_t* object, Box* out) { GatherBounds(object, out, StoredBox, true); }

void ObjectBoundsWithLine(const uint16_t* object, Box* out) {
  GatherBounds(object, out, [](const uint16_t* a, const uint16_t* end) {
    if (AtomTypeByte(a) != AT_TEXT_LINE) return Grow(AtomBox(a, kSubpathBox), LineMargin(a, end, true));
    // A slanted or rotated line reaches out to its corner points.
    Box b = Grow(AtomBox(a, kLineBox), LineMargin(a, end, false));
    for (int corner = 0; corner < 4; ++corner)
      MergePoint(&b, AtomShort(a, kLineCorners + 2 * corner), AtomShort(a, kLineCorners + 2 * corner + 1));
    return b;
  });
}

void ObjectBoundsWithWidestLine(const uint16_t* object, Box* out, Box* first) {
  *first = kEmptyBox;
  int widest = 0;
  bool seen = false;
  GatherBounds(object, out, [&](const uint16_t* a, const uint16_t* end) {
    Box b = StoredBox(a, end);
    if (!seen) *first = b;
    seen = true;
    const uint16_t* style = FindLineStyleAtom(a, end);
    if (style && AtomFlagByte(style) != FK_NONE) widest = std::max<int>(widest, AtomShort(style, kLineWidth));
    return b;
  });
  if (widest > 1) *out = Grow(*out, widest / 2);
}

void RecalcSubpathBounds(uint16_t* container) {
  if (ContainerHeaderWords(AtomTypeByte(container)) != kSubpathHeaderWords || !ContainerIsWellFormed(container))
    return;
  Box running = kEmptyBox;
  CoordPoint previous{0, 0};
  bool havePrevious = false;
  uint16_t* end = container + AtomLength(container);
  for (uint16_t* c : ChildAtoms(container, kSubpathHeaderWords)) {
    switch (AtomTypeByte(c)) {
      case AT_START_POINT:
      case AT_MOVE_TO:
      case AT_LINE_TO:
        previous = CoordPoint{AtomShort(c, kPointX), AtomShort(c, kPointY)};
        havePrevious = true;
        MergePoint(&running, previous.x, previous.y);
        break;
      case AT_CURVE_TO: {
        CoordPoint p3{AtomShort(c, kCurveEndX), AtomShort(c, kCurveEndY)};
        CoordPoint p1{AtomShort(c, kCurveC1X), AtomShort(c, kCurveC1Y)};
        CoordPoint p2{AtomShort(c, kCurveC2X), AtomShort(c, kCurveC2Y)};
        // A curve with no point in front of it starts at its own end.
        CoordPoint p0 = havePrevious ? previous : p3;
        Box curve;
        if (AtomFlagByte(c) & (PF_CONTROL2_ACTIVE | PF_CONTROL1_ACTIVE)) {
          // While a control point is being dragged the control box is enough.
          curve = Box{std::min({p0.x, p1.x, p2.x, p3.x}), std::max({p0.x, p1.x, p2.x, p3.x}),
                      std::min({p0.y, p1.y, p2.y, p3.y}), std::max({p0.y, p1.y, p2.y, p3.y})};
        } else {
          Coord b[4];
          BezierBounds(p0, p1, p2, p3, b);
          curve = Box{b[kBoxXMin], b[kBoxXMax], b[kBoxYMin], b[kBoxYMax]};
        }
        int size = std::max(int{curve.xmax} - curve.xmin, int{curve.ymax} - curve.ymin);
        SetAtomWord(c, kCurveLevel, uint16_t(LevelForSize(size)));
        UnionBox(&running, &curve);
        previous = p3;
        havePrevious = true;
        break;
      }
      case AT_BITMAP: {
        // The image covers the subpath; its frame points are not its extent.
        Coord x1 = AtomShort(c, kBitmapPlacement), x2 = AtomShort(c, kBitmapPlacement + 1);
        Coord y1 = AtomShort(c, kBitmapPlacement + 2), y2 = AtomShort(c, kBitmapPlacement + 3);
        running = Box{std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
        break;
      }
    }
  }
  SetAtomBox(container, kSubpathBox, running);
}

void RecalcObjectBounds(uint16_t* object) {
  if (!ObjectIsWellFormed(object)) return;
  if (AtomTypeByte(object) == AT_INSTTEXT) {
    TextServices.recalcTextInkBounds(object);
    return;
  }
  bool warped = false;
  Box envelopeBox = kEmptyBox;
  for (uint16_t* a : ChildAtoms(object, kInstHeaderWords)) {
    uint8_t type = AtomTypeByte(a);
    if (type == AT_WARP || type == AT_PERSPECTIVE) {
      if (warped) PopGrid();
      PushGrid(a);
      warped = true;
      RecalcSubpathBounds(a);
      envelopeBox = AtomBox(a, kSubpathBox);
    } else if (type == AT_SUBPATH) {
      // Behind an envelope the subpaths are bent into its box.
      if (warped)
        SetAtomBox(a, kSubpathBox, envelopeBox);
      else
        RecalcSubpathBounds(a);
    }
  }
  if (warped) PopGrid();
}
