// Geometry shared by the tools, the builders, the effects and the renderer:
// rounding of reals to drawing coordinates, word copies, an integer
// hypotenuse, the direction measure on a circle of 32000 units, constraint
// snapping, line intersection, points along segments, arc handles
// (geometry.cpp) and the cubic Bezier arithmetic: subdivision levels,
// fixed-point flattening, bounds, splitting, nearest points and the circle
// of four curves (bezier.cpp).
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// A drawing-unit coordinate in 32-bit fixed point with 15 fraction bits.
struct FixedPoint {
  int32_t x;
  int32_t y;
};

// Directions: a full turn is 32000 units, 0 along +x, 8000 along +y.
constexpr int16_t kQuarterTurn = 8000;
constexpr int16_t kHalfTurn = 16000;
constexpr int16_t kFullTurn = 32000;

// The constraint direction table holds at most 13 ascending directions from
// 0 to 32000 (five when the constrain angle is zero).
constexpr int kConstraintTableSize = 13;

// Subdivision levels run from 0 to 7; level n flattens into 2^n + 1 points.
constexpr int16_t kMaxBezierLevel = 7;
constexpr int kMaxFlattenPoints = 129;

// The selection limits that curve bounds start from.
constexpr Coord kBoundsLimit = 32670;


// ---------------------------------------------------------------- rounding

// RoundToShort (base/coord.h) rounds half away from zero and clamps; this is
// the same, and *clamped is 1 when the value was clamped (or not a number), else 0.
Coord RoundToShortChecked(double x, short* clamped);

// Copies count 16-bit words first to last (safe when dest lies below src).
void CopyWords(void* dest, const void* src, uint16_t count);
// Copies count 16-bit words last to first (safe when dest lies above src).
void CopyWordsBackward(void* dest, const void* src, uint16_t count);

// ---------------------------------------------------- lengths, directions

// Integer square root of dx*dx + dy*dy by Newton's iteration (may lie up to
// about 2 above the true root).
double IntHypot(short dx, short dy);
// The same for differences that need more than 16 bits.
double IntHypotWide(int32_t dx, int32_t dy);
// Direction of p1 -> p2 on the 32000-unit circle; equal points give 0.
short PseudoAngle(CoordPoint p1, CoordPoint p2);
// A vector along direction a on the square of half side 4000.
void PseudoAngleToDirection(short a, short out[2]);
short AngleDistance(short a, short b);
short IsWithinHalfTurn(short a, short b);
short AngleMean(short a, short b);
short IsNearZero(double x);
// Cosine of the angle p1-centre-p2; 2.0 (direction unwritten) when p1 or p2
// is the centre. *direction is 1 when p2 lies counter-clockwise of p1 within
// a half turn, else 0.
double CosineBetween(CoordPoint centre, CoordPoint p1, CoordPoint p2, short* direction);

// ------------------------------------------------------------------ points

void SegmentOffsetVector(CoordPoint p1, CoordPoint p2, double width, short out[2]);
void ReflectPoint(CoordPoint a, CoordPoint b, short out[2]);
void PerpendicularPoint(short x1, short y1, short x2, short y2, short side, short out[2]);
void PointAtDistance(CoordPoint p1, CoordPoint p2, double d, short out[2]);
short StepAlongSegment(CoordPoint p1, CoordPoint p2, short dist, short out[2]);
void RotatePointAbout(double point[2], short cx, short cy, double sine, double cosine);
// Returns 0 (out untouched) for parallel lines, else 1 with the point.
short LineIntersection(short x1, short y1, short x2, short y2, short x3, short y3, short x4,
                       short y4, short out[2]);

// Moves point onto the nearest constraint direction as seen from anchor.
void ConstrainPoint(CoordPoint anchor, short point[2]);
// Refills the constraint direction table from a constrain angle in degrees.
void SetConstrainAngle(double degrees);
// The table as the drawing settings record keeps it: 13 words, unused ones 0.
void GetConstraintTable(int16_t out[kConstraintTableSize]);
void SetConstraintTable(const int16_t table[kConstraintTableSize]);

// Inner control points of one cubic from p1 to p2 along the circular arc
// about centre; 0 for a degenerate arc (nothing written), else 1.
short ArcControlPoints(CoordPoint centre, CoordPoint p1, CoordPoint p2, short c1[2], short c2[2]);

// ----------------------------------------------------------- Bezier curves

void PointToHalfFixed(short x, short y, int32_t* fx, int32_t* fy);
void HalfFixedToPoint(CoordPoint* out, int32_t fx, int32_t fy);

// One step of midpoint subdivision; appends the end of every piece to
// out[++*count]. The caller sets *depth and *count to 0 first.
void SubdivideBezier(FixedPoint p0, FixedPoint p1, FixedPoint p2, FixedPoint p3, short level,
                     short* depth, short* count, FixedPoint* out);

// Level 0 to 3 from the size of the curve's bounds.
short BezierLevel(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3);

// Each flattening writes 2^level + 1 points (level limited to 0..7).
void FlattenBezier(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3, short level,
                   CoordPoint* out);
void FlattenBezierTo(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3, short level,
                     POINT* out);
short FlattenBezierScaled(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3, short level,
                          CoordPoint* out, double scale);

// The point mapper FlattenBezierTo delivers its points through: it maps a
// drawing-unit point into the active view's device coordinates. The view
// code installs the mapper of the view it selects; without one, points pass
// unchanged.
using PointMapper = void (*)(Coord x, Coord y, POINT* out);
void SetActivePointMapper(PointMapper mapper);
PointMapper ActivePointMapper();

// Box (xmin, xmax, ymin, ymax) of the level-5 flattening, started from the
// limits 32670 and -32670.
void BezierBounds(CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3, Coord box[4]);

// Splits at t (limited to 0..1) into (q[0..3]) and (q[3..6]).
void SplitBezier(double t, CoordPoint p0, CoordPoint p1, CoordPoint p2, CoordPoint p3,
                 CoordPoint q[7]);

double PointDistance(CoordPoint p1, CoordPoint p2);
double BezierNearestParameter(CoordPoint p, CoordPoint p0, CoordPoint p1, CoordPoint p2,
                              CoordPoint p3);
short PointNearSegment(short x1, short y1, short x2, short y2, short px, short py,
                       short tolerance);
// The curve in the storage order of a curve-to: start, end, control 1, control 2.
short BezierNearPoint(CoordPoint start, CoordPoint end, CoordPoint c1, CoordPoint c2, short x,
                      short y, short tolerance);

// The circle about (cx, cy) through (px, py): 13 points from the top,
// counter-clockwise, four curves sharing their ends.
void CircleBezierPoints(short cx, short cy, short px, short py, CoordPoint out[13]);

// The ellipse inscribed in the box of the two corners as four quarter curves
// of four points each (start, control, control, end), from the middle of the
// low y edge through the low x, high y and high x ones; each quarter starts where the one before
// ended and the last ends at the first point. The handles are
// 0.552284749830794 x the half axes.
void EllipseToBeziers(CoordPoint corner1, CoordPoint corner2, CoordPoint out[16]);

// The closed rounded rectangle between the corners with the corner radius
// (at most half the shorter side): four corner curves of four points
// (start, control, control, end), each followed by the straight side to
// the next one; the side 15 -> 0 closes it.
constexpr int kRoundRectPoints = 16;
void RoundRectOutline(CoordPoint corner1, CoordPoint corner2, Coord radius, CoordPoint out[kRoundRectPoints]);
