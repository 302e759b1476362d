// The side faces of one extruded path, or of one character's outline, built
// in the work block on the simplified copy in the atom buffer.
//
// BuildSideCurves cuts curves so that no curved face folds over itself: in
// an unshaded extrusion at the points where the outline runs parallel to the
// extrusion (the silhouette), in a shaded one into small pieces that each
// get a shade of their own. BuildFaces then gives every line segment a
// straight face and runs of up to five curve pieces a curved face, drops the
// faces that look away when hidden sides are removed, and captures the
// object's fill and line colours for the face output.
//
// Turn angles are unsigned 16-bit: 65536 units a full turn, 0 along +x,
// growing toward +y. The measure is linear in the tangent within each
// eighth of a turn; it only needs to be monotonic.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "model/geometry.h"

struct ExtrudeWork;

// Direction of the vector from the first point to the second; differences
// are taken in 32 bits so that far points do not wrap.
uint16_t TurnAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The same for half-unit fixed-point points.
uint16_t TurnAngleFixed(FixedPoint a, FixedPoint b);

// Atom flags of the outline copy: a curve that ends a curved face (band
// end), and the curve a split works on.
constexpr uint8_t kBandEnd = 0x10;
constexpr uint8_t kSplitMark = 0x01;
constexpr uint8_t kPointSelected = 0x20;

// Cuts the object's curves in place (see above); sets the abort flag.
void BuildSideCurves(ExtrudeWork& work, uint16_t* object);
// Fills the faces and the face count; state picks the progress level.
void BuildFaces(ExtrudeWork& work, uint16_t* object, uint16_t state);

// Cuts the curve marked kSplitMark at its point nearest (x, y); the new first
// half takes the band flags. Answers t; *ok is 0 only when the new atom could
// not be inserted.
double SplitCurveAt(uint16_t* object, Coord x, Coord y, uint8_t bandFlags, uint16_t* ok);
// Inserts newAtom at place (a child boundary of one of the object's
// containers); the words inserted, 0 on failure. Past the largest object the
// user is told (too many points) and nothing changes.
uint16_t InsertAtomWords(uint16_t* object, uint16_t* place, const uint16_t* newAtom, uint16_t* inserted);
// 2^level + 1 half-unit fixed points along the curve, out[0] its start.
void FlattenToHalfFixed(CoordPoint start, CoordPoint control1, CoordPoint control2, CoordPoint end, short level,
                        FixedPoint* out);
// Sets kBandEnd on every curve from first to last inclusive; nothing when
// first is null.
void MarkBandEnds(uint16_t* first, const uint16_t* last);
bool IsLastSegment(const uint16_t* atom, const uint16_t* subpathEnd);
bool NextIsLineTo(const uint16_t* atom, const uint16_t* subpathEnd);
bool IsBandEnd(const uint16_t* atom);
// Adds the curve as the next edge of face *index; 1 while the face stays
// open, 0 once it was closed (kept, *index + 1, or dropped).
int16_t AddCurveEdge(ExtrudeWork& work, int* index, const uint16_t* curve, CoordPoint start,
                     const uint16_t* subpathEnd);
// Whether the side swept by the segment from a to b faces the viewer: the
// extrusion direction lies strictly within the half turn before the
// segment's direction.
bool IsSideVisible(const ExtrudeWork& work, CoordPoint a, CoordPoint b);
