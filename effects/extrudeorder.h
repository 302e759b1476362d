// The depth order of an extrusion's side faces: the faces of one object or
// character are compared pairwise by where their front edges lie as seen
// from a reference point on the far side of the extrusion (the vanishing
// point, or a point far along a parallel extrusion), and an exchange sort
// puts the ones farther away first, so that each face is drawn in front of
// those behind it. The faces stay where they are; only the sort index moves.
//
// Sums and differences of coordinates are taken in 32 bits, so that a far
// vanishing point or a face near the edge of the coordinate space does not
// wrap.
#pragma once

#include <cstdint>

#include "base/coord.h"

struct ExtrudeWork;

// A point that may lie outside the 16-bit coordinate space.
struct FarPoint {
  int32_t x;
  int32_t y;
};

// Sets entry i of the sort index to face i and orders the index; on a stop
// by the user the abort flag of the work block is set. Answers 0.
uint16_t SortFaces(ExtrudeWork& work);

// 1 when face q should be drawn before face p (q lies farther from the
// reference point), -1 when after, 0 when undecided. p and q are face
// numbers.
using FaceCompare = int16_t (*)(const ExtrudeWork& work, uint16_t p, uint16_t q);

// Exchange sort of the entries: for each entry j every later entry k that
// compares above it changes places with it. One pass in a shaded extrusion,
// up to two otherwise (a second only when the first exchanged anything).
// Polls for a stop once per entry j; the first pass moves a progress gauge
// (level 3 while a text's characters are extruded, else 2).
void ExchangeSort(ExtrudeWork& work, uint16_t* entries, int count, FaceCompare compare);

// Compares the faces edge by edge: a curved face's edges count as their
// chords; with several edge pairs the answers vote, ties giving 0.
int16_t CompareFaces(const ExtrudeWork& work, uint16_t p, uint16_t q);

// 1 when edge b lies farther from v than edge a, -1 when nearer, 0 when
// undecided. Edges seen in separate directions from v are ordered by their
// distances (exact in a parallel extrusion, the integer root in a
// perspective one); otherwise by the sides of each other's lines on which
// the other edge and v lie.
int16_t CompareEdges(CoordPoint a1, CoordPoint a2, CoordPoint b1, CoordPoint b2, FarPoint v, bool perspective);

// The reference point of a pair of edges: the vanishing point, or in a
// parallel extrusion the far point along the extrusion from the pair's
// centre.
FarPoint PairReference(const ExtrudeWork& work, CoordPoint a1, CoordPoint a2, CoordPoint b1, CoordPoint b2);
// The point where the ray from centre along (cos, sin) leaves the square of
// the coordinate space. An axis the direction does not move along (a
// nearly zero component) sets no limit.
FarPoint FarPointAlong(FarPoint centre, double cos, double sin);
// The mean of the two edges' midpoints, each halved by arithmetic shifts.
FarPoint EdgePairCentre(CoordPoint a1, CoordPoint a2, CoordPoint b1, CoordPoint b2);
// The length of (dx, dy).
double LongHypot(int32_t dx, int32_t dy);
