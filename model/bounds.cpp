#include "model/bounds.h"

#include "model/atoms.h"
#include "model/geometry.h"

namespace {

void Merge(Coord box[4], Coord x, Coord y) {
  if (x < box[kBoxXMin]) box[kBoxXMin] = x;
  if (x > box[kBoxXMax]) box[kBoxXMax] = x;
  if (y < box[kBoxYMin]) box[kBoxYMin] = y;
  if (y > box[kBoxYMax]) box[kBoxYMax] = y;
}

}  // namespace

void RecalcSubpathBounds(uint16_t* container) {
  Coord box[4] = {32767, -32767, 32767, -32767};
  CoordPoint previous{0, 0};
  uint16_t len = AtomLength(container);
  uint16_t pos = kSubpathHeaderWords;
  while (pos < len) {
    uint16_t* child = container + pos;
    uint16_t clen = AtomLength(child);
    if (clen == 0 || pos + clen > len) break;
    switch (AtomTypeByte(child)) {
      case AT_START_POINT:
      case AT_MOVE_TO:
      case AT_LINE_TO:
        if (clen >= kPointWords) {
          previous = CoordPoint{AtomShort(child, kPointX), AtomShort(child, kPointY)};
          Merge(box, previous.x, previous.y);
        }
        break;
      case AT_CURVE_TO: {
        if (clen < kCurveWords) break;
        CoordPoint c1{AtomShort(child, kCurveC1X), AtomShort(child, kCurveC1Y)};
        CoordPoint c2{AtomShort(child, kCurveC2X), AtomShort(child, kCurveC2Y)};
        CoordPoint end{AtomShort(child, kCurveEndX), AtomShort(child, kCurveEndY)};
        Coord cb[4];
        if (AtomFlagByte(child) & (PF_CONTROL2_ACTIVE | PF_CONTROL1_ACTIVE)) {
          // Handles being dragged: the control points themselves count.
          cb[kBoxXMin] = cb[kBoxYMin] = 32767;
          cb[kBoxXMax] = cb[kBoxYMax] = -32767;
          for (CoordPoint p : {previous, c1, c2, end}) Merge(cb, p.x, p.y);
        } else {
          BezierBounds(previous, c1, c2, end, cb);
        }
        int m = cb[kBoxXMax] - cb[kBoxXMin];
        if (cb[kBoxYMax] - cb[kBoxYMin] > m) m = cb[kBoxYMax] - cb[kBoxYMin];
        SetAtomWord(child, kCurveLevel, m > 6400 ? 3 : m > 1600 ? 2 : m > 400 ? 1 : 0);
        Merge(box, cb[kBoxXMin], cb[kBoxYMin]);
        Merge(box, cb[kBoxXMax], cb[kBoxYMax]);
        previous = end;
        break;
      }
      case AT_BITMAP:
        if (clen >= kBitmapPlacement + 4) {
          Coord x1 = AtomShort(child, kBitmapPlacement + kBoxXMin), x2 = AtomShort(child, kBitmapPlacement + kBoxXMax);
          Coord y1 = AtomShort(child, kBitmapPlacement + kBoxYMin), y2 = AtomShort(child, kBitmapPlacement + kBoxYMax);
          box[kBoxXMin] = x1 < x2 ? x1 : x2;
          box[kBoxXMax] = x1 < x2 ? x2 : x1;
          box[kBoxYMin] = y1 < y2 ? y1 : y2;
          box[kBoxYMax] = y1 < y2 ? y2 : y1;
        }
        break;
      default:
        break;
    }
    pos = static_cast<uint16_t>(pos + clen);
  }
  for (int i = 0; i < 4; ++i) SetAtomWord(container, kSubpathBox + i, uint16_t(box[i]));
}

void RecalcObjectBounds(uint16_t* object) {
  if ((AtomTypeByte(object) & 0x7F) != AT_INST) return;
  uint16_t len = AtomLength(object);
  uint16_t pos = kInstHeaderWords;
  while (pos < len) {
    uint16_t* atom = object + pos;
    uint16_t alen = AtomLength(atom);
    if (alen == 0 || pos + alen > len) break;
    uint8_t type = AtomTypeByte(atom);
    // Behind an envelope the subpaths take the envelope's box, which needs
    // the envelope mapper; this form leaves them alone.
    if (type == AT_WARP || type == AT_PERSPECTIVE) return;
    if (type == AT_SUBPATH) RecalcSubpathBounds(atom);
    pos = static_cast<uint16_t>(pos + alen);
  }
}
