// The walk over the children of a subpath or glyph outline that the stroke
// routines share: each point, line and curve child read with the offsets
// added, bounded by the container's length.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "model/atoms.h"

// One child of the container, with the offsets added.
struct PathChild {
  int type = 0;
  CoordPoint p{}, c1{}, c2{};
  short level = 0;
};

// Walks the children from first to the container's end; a child with a zero
// length or one reaching past the container ends the walk.
struct PathChildWalk {
  const uint16_t* at;
  const uint16_t* end;
  int16_t dx, dy;

  bool Read(PathChild* c) const {
    if (!at || end - at < 2) return false;
    uint16_t len = AtomLength(at);
    if (len < 2 || len > end - at) return false;
    c->type = AtomTypeByte(at);
    if ((c->type >= AT_START_POINT && c->type <= AT_LINE_TO && len < kPointWords) ||
        (c->type == AT_CURVE_TO && len < kCurveWords))
      c->type = 0;
    auto pt = [&](int i) { return CoordPoint{Coord(AtomWord(at, i) + dx), Coord(AtomWord(at, i + 1) + dy)}; };
    if (c->type >= AT_START_POINT && c->type <= AT_CURVE_TO) c->p = pt(kPointX);
    if (c->type == AT_CURVE_TO) {
      c->c1 = pt(kCurveC1X);
      c->c2 = pt(kCurveC2X);
      c->level = short(AtomWord(at, kCurveLevel));
    }
    return true;
  }
  void Next() { at += AtomLength(at); }
};
