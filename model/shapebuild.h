// The shape builder: turns what the rectangle, oval and polygon tools (and
// their dialogs) computed into one closed path object with the current line
// and fill attributes, and hands it to the editing engine as a drawing step
// (Modify kind 2), which selects it alone and records it for undo.
//
// The tools compute the points; the builder fixes only their layout:
// - rounded rectangle: 17 points: the start point, then per corner the two
//   control points and the end of its curve followed by the end of the
//   straight side after it;
// - oval: 16 points: four quarter arcs of four points (start, control,
//   control, end), each quarter starting where the one before ended;
// - polygon or star: n + 2 points: the centre, the n vertices, the first
//   vertex again.
// A polygon's corners are rounded here, from the corner radius of the
// Polygon dialog, by turning one rounded corner about the centre.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "model/geometry.h"

enum ShapeKind : uint16_t {
  SK_RECTANGLE = 0,
  SK_OVAL = 1,
  SK_POLYGON = 2,
};

// The one event that builds; any other changes nothing.
constexpr uint16_t kShapeBuildEvent = 101;

// Filled by the shape tools (memory only).
struct ShapeRequest {
  uint16_t shapeKind;
  uint8_t unused[3];
  const uint32_t* points;  // packed points: x in the low word, y in the high word
  Coord x1, x2, y1, y2;    // box of a rectangle or an oval: xmin, xmax, ymin, ymax
};

// Event 101 builds the shape and returns the status of Modify kind 2 (0 or 1
// success, above 0x4000 failure). Other events, a request without the
// points its kind needs, an object that would not fit in one record, and an
// atom buffer that cannot be locked build nothing and return 0.
//
// A rectangle is rounded when the rectangle tool's corner radius is set and
// the request carries its 17 points; the polygon takes the vertex count,
// step sine and cosine and the corner radius of the polygon settings.
uint16_t ShapeBuild(uint16_t event, const ShapeRequest* request);

// Codes of RoundCorner.
enum RoundCornerCode : int16_t {
  RC_NOT_ROUNDED = 0,  // the corner meets a neighbour, no radius, or the edges are in line
  RC_ROUNDED = 1,
  RC_TOO_SHORT = 3,    // the tangent points would lie beyond an edge
  RC_NO_ARC = 4,       // the arc's control points cannot be computed
};

// The cubic that rounds the corner between the edges to previous and to
// next with an arc of the radius: the tangent point on the edge to the
// previous vertex, the two control points and the tangent point on the edge
// to the next vertex. The out points are written only for RC_ROUNDED.
int16_t RoundCorner(CoordPoint previous, CoordPoint corner, CoordPoint next, int16_t radius, double t0[2],
                    double c1[2], double c2[2], double t1[2]);

// The point at the distance from a towards b; a itself when the two coincide.
void PointTowards(const double a[2], const double b[2], double distance, double out[2]);
// q plus the vector p -> q turned a quarter turn: counter-clockwise for
// side 1, clockwise otherwise.
void PerpendicularOffset(const double p[2], const double q[2], int16_t side, double out[2]);
