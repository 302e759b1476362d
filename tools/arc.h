// The Arc tool's geometry: the cubic pieces of a circular arc.
#pragma once

#include <cstdint>

#include "base/coord.h"

// At most: a part of a quarter, three whole quarters and a part again.
constexpr int kMaxArcPieces = 5;

// The arc about centre c from a to the direction of b: counter-clockwise
// (y up) for side 1, clockwise for side 0. The pieces run between the
// points of the circle on its axes; a whole quarter has its control points
// 0.552284749830794 r from its ends along the axes, a partial piece gets
// them from ArcControlPoints, and the last piece ends at b. out holds three
// points per piece (two controls and the end). 0 when no arc can be built:
// b in the direction of a, a radius or an axis point beyond 16 bits.
int16_t ArcBeziers(CoordPoint c, CoordPoint a, CoordPoint b, int16_t side, int16_t* count,
                   CoordPoint out[3 * kMaxArcPieces]);

// The side a drag from the end point R toward the pointer chooses, about
// the centre Q: 1 (counter-clockwise) or 0.
int16_t ArcSideOfDrag(CoordPoint q, CoordPoint r, CoordPoint pointer);
