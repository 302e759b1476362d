// The engine's working parts, shared by its source files (booleans.h names
// the operations). One run's graphs live in module state: three operands
// (0 first, 1 second, 2 result), each with a list of vertices and a list of
// edges. New records go to the newest end; every walk runs oldest to newest,
// so records made during a walk (by splitting) are visited later in it.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/booleans.h"

constexpr int kOperandCount = 3;
constexpr int kResultOperand = 2;

struct GraphLists {
  GraphVertex* newestVertex;
  GraphVertex* oldestVertex;
  GraphEdge* newestEdge;
  GraphEdge* oldestEdge;
};
extern GraphLists GraphOperands[kOperandCount];

// ---- pathgraph.cpp: pool, records, builders, splitting
// 0 when the first pool block was had and the lists are empty, else 1.
uint16_t OpenGraphPool();
void CloseGraphPool();
// The pool held for the length of one operation: opened when made, closed
// (every record freed) on every way out once it was had.
struct GraphPoolScope {
  bool open = OpenGraphPool() == 0;
  GraphPoolScope() = default;
  GraphPoolScope(const GraphPoolScope&) = delete;
  GraphPoolScope& operator=(const GraphPoolScope&) = delete;
  ~GraphPoolScope() {
    if (open) CloseGraphPool();
  }
};
// Null when the pool cannot grow (the run then fails).
GraphVertex* NewGraphVertex(int operand, CoordPoint point, int16_t mark);
GraphEdge* NewGraphEdge(int operand, int16_t curve, GraphVertex* start, GraphVertex* end);

// The builders only build: an operand's edges are split at their crossings
// by PrepareGraph (one operand alone) or by IntersectGraphs (two at once,
// the crossings within each included).
uint16_t GraphFromPath(const uint16_t* object, int operand);
uint16_t GraphFromSubpath(const uint16_t* subpath, double factor, int operand);
uint16_t GraphFromPolygon(const CoordPoint* points, int n, int operand);
uint16_t GraphFromEllipse(const CoordPoint corners[2], int operand);
uint16_t PrepareGraph(int operand);
uint16_t SplitEdge(GraphEdge* edge, CoordPoint point, double t);

inline bool SamePoint(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

// ---- crossings.cpp
int OrientationSign(CoordPoint p, CoordPoint s, CoordPoint e);
double SegmentParameter(CoordPoint p, CoordPoint s, CoordPoint e);
int16_t IntersectSegments(CoordPoint p1, CoordPoint p2, CoordPoint q1, CoordPoint q2, SegmentHit* hit);
int16_t IntersectPieces(const BezierPiece* piece1, const BezierPiece* piece2, SegmentHit* hit, int depth);
int16_t IntersectEdges(const GraphEdge* e1, const GraphEdge* e2, SegmentHit* hit);
uint16_t IntersectGraphs(int a, int b);
void MergeCoincidentVertices(int a, int b);
bool RingContains(const GraphVertex* ring, const GraphVertex* v);

// ---- classify.cpp
// Every crossing of the edge with the line x = c (vertical) or y = c, as the
// other coordinate (unrounded); returns their number (at most 8). The line
// may lie between whole units (a probe through an edge's exact midpoint).
// rising, when given, receives for each crossing 1 when the edge runs
// towards larger coordinates along the line's normal axis there.
int AxisCrossings(const GraphEdge* edge, int vertical, double c, double* out, int* rising = nullptr);
// The first of them.
int16_t AxisCrossing(const GraphEdge* edge, int vertical, double c, double* out);
// A probe line across an edge (x = c when vertical, else y = c) and the
// crossing `own` of the edge self with it.
struct ProbeRequest {
  const GraphEdge* self;
  int vertical;
  double c;
  double own;
};
// The crossings of a probe line with an operand's edges, measured from the
// probe's own crossing: beyond it, exactly at it, and whether an edge that
// comes before self (by operand, then serial) crosses at it.
struct ProbeTally {
  int beyond;
  int at;
  bool olderAt;
};
// The tallies of many probes against one operand, in one pass over its edges.
void TallyProbes(int operand, const std::vector<ProbeRequest>& probes, std::vector<ProbeTally>* tallies);
// A probe line across the edge through the exact midpoint of its ends: its
// kind (vertical: x = c), c, and the edge's first crossing with it and the
// edge's direction there. False when the edge does not meet it.
struct EdgeProbe {
  int vertical;
  double c;
  double own;
  int rising;
};
bool ProbeOfEdge(const GraphEdge* edge, EdgeProbe* probe);

// ---- resolve.cpp
// The region result of the operands' even-odd fills: for two operands the
// boolean mode, for one (second -1) the operand's own fill. Its boundary,
// each edge once and with the region on its left, becomes closed contours
// of the result operand.
uint16_t ResolveRegions(int first, int second, int16_t mode);

// ---- contours.cpp
// The directions (pseudo-angles, negated with turnFlag) of an edge leaving
// point v at its start or end: the primary towards the nearest control point
// that is not v (else the far end), the secondary one step further along.
// False when the edge has no direction.
bool LeavingDirections(const GraphEdge* e, bool atStart, CoordPoint v, int turnFlag, int* primary,
                       int* secondary);
GraphEdge* ChooseNextEdge(const GraphVertex* vertex, const GraphEdge* arrival, int turnFlag, int mask);
uint16_t CombineGraphs(int first, int second, int16_t mode);
uint16_t EmitPathObject(int operand, const uint16_t* templateObject, HGLOBAL bufferHandle);
// count receives the points written (at most kClipMaxPoints).
uint16_t EmitPolygon(int operand, CoordPoint* points, int* count);
