// The path boolean engine: turns path objects, point polygons and ellipses
// into planar graphs of vertices and edges, splits every edge where edges
// cross, decides by ray-crossing parity (even-odd) which edges lie inside the
// other operand, traces the wanted edges into closed contours and writes them
// back as a path object in the shared atom buffer or as a point polygon.
//
// Curves stay curves: cubic edges are intersected by recursive subdivision
// and split exactly (de Casteljau) at the crossings; only the polygon output
// flattens them.
//
// Every operation opens a private pool of 1024-byte global memory blocks,
// builds its operands in it, combines them, writes the result and frees the
// pool again; nothing of a run survives it, and runs never nest. The engine
// never changes its input objects and only appends to the output buffer.
//
// Files: pathgraph.cpp (pool, records, graph builders, edge splitting),
// crossings.cpp (segment and curve intersection, the crossing search, vertex
// rings), classify.cpp (probe crossings and their tallies), resolve.cpp (the
// sides of every edge and the tracing of the result's boundary),
// contours.cpp (junctions, combining, path and polygon output) and
// booleans.cpp (the four operations).
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "base/coord.h"
#include "model/geometry.h"

// ---- Records ------------------------------------------------------------------

struct GraphEdge;

// A vertex of one operand's graph. A new vertex is a ring of one (ring points
// to itself); after the intersection step every vertex on one point of the
// operands taking part belongs to one ring, so a longer ring is a junction.
struct GraphVertex {
  GraphVertex* newer;     // next newer vertex of the same operand
  GraphVertex* older;     // next older vertex of the same operand
  CoordPoint point;
  GraphEdge* outgoing;    // the edge that starts here
  GraphEdge* incoming;    // the edge that ends here
  GraphVertex* ring;      // next vertex on the same point
  int16_t mark;           // 1 when the point carries the point-atom flag 0x10
  int16_t passed;         // 1 once the classification has passed the junction
};

// An edge, straight or cubic. To walk it in direction d means start to end
// (d = 0) or end to start (d = 1).
struct GraphEdge {
  GraphEdge* newer;
  GraphEdge* older;
  int16_t orientation;    // 0 start to end, 1 end to start, 2 undecided
  int16_t operand;        // 0 first, 1 second, 2 result
  int16_t curve;          // 0 straight, 1 cubic
  CoordPoint endControl;  // control point next to the end vertex
  CoordPoint startControl;// control point next to the start vertex
  GraphVertex* end;
  GraphVertex* start;
  int16_t used;           // 1 once traced into a contour
  // Set while the crossing search tests again the edges rounding moved.
  int16_t moved;
  int32_t serial;         // position in its operand's list, for ties
};

// The result of an intersection test: parameters on the first and the second
// segment (0 at the start, 1 at the end) and the point.
struct SegmentHit {
  double t1;
  double t2;
  CoordPoint point;
};

// A piece of an edge in the recursive curve intersection. A straight piece
// uses p[0] and p[3] only. The flags tell whether the piece's ends are the
// ends of the whole edge.
struct BezierPiece {
  int16_t kind;           // 0 straight, 1 cubic
  int16_t startFlag;
  CoordPoint p[4];
  int16_t endFlag;
};

enum BoolMode : int16_t {
  BOOL_INTERSECTION = 0,
  BOOL_UNION = 1,
  BOOL_DIFFERENCE = 2,    // first operand minus second
};

// The polygon output never holds more points than this; the caller's array
// must have room for that many.
constexpr int kClipMaxPoints = 8000;

// ---- Operations -----------------------------------------------------------------
// Each returns 0 when its output is complete and 1 when it is not (pool
// exhausted, output buffer full, polygon point limit). On 1 the output buffer's
// word count and the caller's points and count are as they were.

// Re-traces one path object so that it no longer crosses itself and its
// contours run consistently; the result is appended to the atom buffer with
// the object as template. An object that holds a bitmap is left alone: 0 and
// nothing written.
uint16_t SimplifyPath(const uint16_t* object, HGLOBAL bufferHandle);

// Intersection, union or difference of two path objects, appended to the atom
// buffer with the first object's flags, group id and attributes. A missing
// object, or one that is not a path object, fails with 1. A bitmap object acts
// as its placement rectangle. An empty result writes nothing and gives 0.
uint16_t BooleanPaths(const uint16_t* first, const uint16_t* second, int16_t mode, HGLOBAL bufferHandle);

// Intersects a subpath container's outline (each point first scaled by the
// factor) with the polygon of *count points; on success the points and count
// are replaced by the clipped polygon, whose contours are joined back to its
// first point into one polygon for an alternate-fill Polygon call.
uint16_t ClipPolygonToPath(const uint16_t* subpath, double factor, CoordPoint* points, int16_t* count);

// The same with the ellipse inscribed in the rectangle whose opposite corners
// are boxAndPoints[0] and boxAndPoints[1]; the clipped polygon is written over
// the same array.
uint16_t ClipEllipseToPath(const uint16_t* subpath, double factor, CoordPoint* boxAndPoints, int16_t* count);

// 1 when a subpath container of the object holds a bitmap atom; box receives
// its placement rectangle (xmin, xmax, ymin, ymax).
uint16_t FindBitmapBox(const uint16_t* object, Coord box[4]);
