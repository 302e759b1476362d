// The shape converters of the imports: the primitives of the Windows
// metafile vocabulary (lines, polylines, polygons, Bezier polylines,
// ellipses, rectangles, rounded rectangles, arcs, pies and chords), already
// in drawing units, become point and curve atoms of the path object the
// import object sink (exchange/importsink.h) holds open. The metafile import
// and the import device of the element-stream receiver call them.
//
// Without a merge each shape is one object: the converter opens it, writes
// it and closes it. While ImportMergeFlag is set the shapes go into the
// object that is open (the first of them opens it when ImportBeginPending
// is set), and a shape starts a contour of its own only when
// ImportNewContour is set; otherwise it continues the contour with its line
// and curve atoms.
//
// Every point and curve atom carries the flags byte kImportPointFlags. An
// object stops growing at kImportObjectLimit words: the atom that would
// reach it is refused with a message, and the shape ends with status
// kShapePointLimit.
#pragma once

#include <cstdint>

#include "base/coord.h"

// Shape codes: the metafile function numbers of the shapes, and 0 for a
// Bezier polyline (1 + 3k points: a start, then control, control and end of
// each curve).
enum ImportShape : uint16_t {
  kShapeBezier = 0,
  kShapeLine = 0x0213,       // 2 points
  kShapePolygon = 0x0324,    // PolyToPath
  kShapePolyline = 0x0325,   // PolyToPath
  kShapeEllipse = 0x0418,    // 2 corners
  kShapeRectangle = 0x041B,  // 2 corners
  kShapeRoundRect = 0x061C,  // 2 corners; the corner radius is RectangleCornerRadius
  kShapeArc = 0x0817,        // box corners, radial start point, radial end point
  kShapePie = 0x081A,
  kShapeChord = 0x0830,
};

// The flags byte of every atom the converters write.
constexpr uint8_t kImportPointFlags = 0x80;
// The status of a shape the point limit stopped while its object stays open
// (a merge); a converter that closed the object answers the sink's status.
constexpr uint16_t kShapePointLimit = 16;
// Polygons and polylines of more points than this are refitted into curves
// when "Import: Remove excess points" is on and no merge is active.
constexpr int32_t kFitAbovePoints = 16;

// The point at which the contour written last begins (set with every start
// atom), and the point at which the shape written last ends. The import
// device closes its figures' contours from them.
extern CoordPoint ContourStartPoint;
extern CoordPoint ImportCurrentPoint;

// Polygons (kShapePolygon, closed and filled) and polylines (kShapePolyline,
// open and unfilled) of count points. 0, kShapePointLimit, or the sink's
// status of the open or the close.
uint16_t PolyToPath(uint16_t shape, int32_t count, const CoordPoint* points);
// The other shapes; count matters for the Bezier polyline only, the others
// need their 2 or 4 points. An arc, pie or chord whose box has no width or
// no height, or whose radial point lies at the centre, has no start or end
// on the ellipse: it draws nothing and opens no object. 0 for a shape code
// that is none of these.
uint16_t ShapeToPath(uint16_t shape, int32_t count, const CoordPoint* points);

// Appends a line-to atom to the open object, without the limit check.
void AppendLineTo(CoordPoint point);

// ---- The geometry of the arcs ------------------------------------------------------
struct PointD {
  double x;
  double y;
};
constexpr double kGeometryEpsilon = 1e-10;

PointD MidpointD(PointD p, PointD q);
PointD AddPointD(PointD p, PointD q);
double DistanceD(PointD p, PointD q);
bool NearlyZero(double value, double eps);
bool PointsNearlyEqual(PointD p, PointD q, double eps);
// Either coordinate difference nearly zero: the pair spans no box.
bool PairAxisAligned(PointD p, PointD q, double eps);
// The line through p and q as a x + b y = r.
struct LineD {
  double a;
  double b;
  double r;
};
LineD LineCoefficients(PointD p, PointD q);
// The real roots of a x^2 + b x + c: 2, 1 (into r1), 0 when a and b both
// vanish, -1 when the roots are complex.
int SolveQuadratic(double a, double b, double c, double* r1, double* r2);
// Where the line p-q crosses the ellipse inscribed in the box b0-b1: the
// number of points (0, 1 or 2). With coincident p and q, or a box without
// width or height, 0 and the outputs are not written; otherwise both
// outputs are written, a coordinate not computed left at the centre's.
int IntersectLineEllipse(PointD p, PointD q, PointD b0, PointD b1, PointD* out1, PointD* out2);
// p1 when the reference lies nearer to it than to p2, else p2.
PointD PickNearerPoint(PointD reference, PointD p1, PointD p2);
