// Classification by the even-odd rule: the crossing of an edge with an axis
// line, the inside or outside test of an edge against the other operand, and
// the orientation of an operand's own edges so that the filled side lies on
// the same hand of every contour.
#include <cstdlib>

#include "app/busy.h"
#include "effects/pathgraph.h"

namespace {

// Edges this short in both axes have no reliable probe; they take the
// orientation of their neighbours.
constexpr int kShortEdge = 3;
// Undecided edges left after this many passes without help from a previous
// edge are given orientation 0.
constexpr int kIdlePasses = 3;

// The probe of an edge runs across its longer axis, so it never runs along
// the edge itself.
bool ProbeIsVertical(const GraphEdge* e) {
  int dx = e->end->point.x - e->start->point.x;
  int dy = e->end->point.y - e->start->point.y;
  return std::abs(dy) < std::abs(dx);
}

}  // namespace

int16_t AxisCrossing(const GraphEdge* edge, int vertical, int c, int* out) {
  if (!edge->start || !edge->end) return 0;
  CoordPoint s = edge->start->point, e = edge->end->point;
  if (!edge->curve) {
    int us = vertical ? s.x : s.y, ue = vertical ? e.x : e.y;
    int ws = vertical ? s.y : s.x, we = vertical ? e.y : e.x;
    int lo = us < ue ? us : ue, hi = us < ue ? ue : us;
    // Half-open, so a probe through a vertex counts one of its two edges.
    if (c < lo || c >= hi) return 0;
    double f = (static_cast<double>(c) - ue) / (static_cast<double>(us) - ue);
    *out = we + static_cast<int>(f * (static_cast<double>(ws) - we));
    return 1;
  }
  BezierPiece curve{1, 1, {s, edge->startControl, edge->endControl, e}, 1};
  BezierPiece probe;
  probe.kind = 0;
  probe.startFlag = probe.endFlag = 0;
  probe.p[0] = vertical ? CoordPoint{Coord(c), -32767} : CoordPoint{-32767, Coord(c)};
  probe.p[3] = vertical ? CoordPoint{Coord(c), 32767} : CoordPoint{32767, Coord(c)};
  probe.p[1] = probe.p[0];
  probe.p[2] = probe.p[3];
  SegmentHit hit;
  if (!IntersectPieces(&curve, &probe, &hit, 0)) return 0;
  *out = vertical ? hit.point.y : hit.point.x;
  return 1;
}

int16_t ClassifyEdge(const GraphEdge* edge, int other) {
  if (!edge->start || !edge->end) return 0;
  bool vertical = ProbeIsVertical(edge);
  CoordPoint s = edge->start->point, e = edge->end->point;
  int c = vertical ? (s.x + e.x) >> 1 : (s.y + e.y) >> 1;
  int own;
  // An edge that does not meet its own probe (a degenerate curve, or no
  // length at all) has no reference; it is taken as lying on the boundary,
  // so it never starts a contour but can still be walked through.
  if (!AxisCrossing(edge, vertical, c, &own)) return 0;
  int count = 0;
  for (const GraphEdge* g = GraphOperands[other].oldestEdge; g; g = g->newer) {
    int at;
    if (!AxisCrossing(g, vertical, c, &at)) continue;
    if (at == own) return 0;
    if (at > own) ++count;
  }
  return count & 1 ? 1 : -1;
}

void OrientGraph(int operand) {
  for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) {
    CheckUserAbort();
    e->orientation = 2;
    if (!e->start || !e->end) continue;
    CoordPoint s = e->start->point, t = e->end->point;
    if (std::abs(t.x - s.x) <= kShortEdge && std::abs(t.y - s.y) <= kShortEdge) continue;
    bool vertical = ProbeIsVertical(e);
    int c = vertical ? (s.x >> 1) + (t.x >> 1) : (s.y >> 1) + (t.y >> 1);
    int own;
    if (!AxisCrossing(e, vertical, c, &own)) continue;
    int count = 0;
    bool tie = false;
    for (const GraphEdge* g = GraphOperands[operand].oldestEdge; g && !tie; g = g->newer) {
      int at;
      if (g == e || !AxisCrossing(g, vertical, c, &at)) continue;
      if (at == own) tie = true;
      else if (at > own) ++count;
    }
    if (tie) continue;
    int direction = vertical ? (s.x < t.x) : (t.y < s.y);
    e->orientation = static_cast<int16_t>((count + direction) % 2);
  }
  // Undecided edges follow their contour: the next edge when it is decided,
  // else the previous one.
  int idle = 0;
  for (;;) {
    bool undecided = false, fromPrevious = false;
    for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) {
      if (e->orientation != 2) continue;
      GraphEdge* next = e->end ? e->end->outgoing : nullptr;
      GraphEdge* previous = e->start ? e->start->incoming : nullptr;
      if (next && next->orientation != 2) {
        e->orientation = next->orientation;
      } else if (previous && previous->orientation != 2) {
        e->orientation = previous->orientation;
        fromPrevious = true;
      } else {
        undecided = true;
      }
    }
    if (!undecided) break;
    CheckUserAbort();
    if (fromPrevious) {
      idle = 0;
    } else if (++idle >= kIdlePasses) {
      for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer)
        if (e->orientation == 2) e->orientation = 0;
      break;
    }
  }
}
