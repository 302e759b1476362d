// The region a boolean operation (or a simplify) leaves, taken from the
// even-odd fills of its operands as the renderers draw them, whatever their
// structure: sub-paths that cross or nest, contours overlapping within one
// operand, shared and repeated edges.
//
// Once every crossing is a vertex, each edge separates two faces of the
// arrangement. A probe across the edge's midpoint tells, for each operand,
// whether the points just beyond the edge and just before it are filled
// (the parity of the crossings beyond, and of those at the edge itself). The
// edge belongs to the result's boundary when the result differs on its two
// sides; it is then walked with the result on its left. Edges lying on one
// another count once: only the first of them carries the boundary, and a
// pair within one operand (a spur) cancels. The boundary edges are joined
// into closed contours at their shared points, each time taking the edge
// that turns furthest to the left, which keeps touching contours apart.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/busy.h"
#include "effects/pathgraph.h"

namespace {

struct HalfEdge {
  GraphEdge* edge;
  int direction;  // 0 start to end, 1 end to start
  int32_t fromKey;
  int32_t toKey;
  bool used;
};

int32_t PointKey(CoordPoint p) { return int32_t(uint32_t(uint16_t(p.x)) << 16 | uint16_t(p.y)); }

bool Combined(int16_t mode, bool inFirst, bool inSecond) {
  switch (mode) {
    case BOOL_INTERSECTION: return inFirst && inSecond;
    case BOOL_UNION: return inFirst || inSecond;
    default: return inFirst && !inSecond;
  }
}

void NumberEdges(int operand) {
  int32_t serial = 0;
  for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) e->serial = serial++;
}

// What the probe across an edge found: for each operand the parity of its
// crossings beyond the edge and of those at the edge itself.
struct EdgeSides {
  bool valid;
  bool olderAt;       // an edge on this very spot comes first
  bool leftIsBeyond;  // the edge's left is the side beyond it
  int beyond[2];
  int at[2];
};

int EdgeLength(const GraphEdge* e) {
  return std::max(std::abs(e->end->point.x - e->start->point.x), std::abs(e->end->point.y - e->start->point.y));
}

bool Degenerate(const GraphEdge* e) {
  return !e->start || !e->end || (!e->curve && SamePoint(e->start->point, e->end->point));
}

// Edges joined at vertices where no other contour meets form a chain: no
// edge crosses it, so all its edges lie on the same sides of both operands
// and are walked the same way along it. One probe, across the chain's
// longest edge, serves them all: it runs furthest from the chain's ends,
// where another outline may pass closer than rounding can tell (two curves
// nearly tangent, whose crossing the search cannot place).
class Classifier {
 public:
  Classifier(int first, int second, int16_t mode) : mode_(mode) {
    operands_[0] = first;
    operands_[1] = second;
    for (int k = 0; k < 2; ++k)
      if (operands_[k] >= 0) {
        FindChains(k);
        Probe(k);
      }
  }

  // The user asked to stop while the edges were probed.
  bool stopped() const { return stopped_; }

  // Whether e carries the result's boundary, and which way (the result on
  // its left).
  bool Boundary(GraphEdge* e, int* direction) const {
    int k = IndexOf(e->operand);
    const EdgeSides& s = sides_[k][size_t(representative_[k][size_t(e->serial)])];
    if (Degenerate(e) || !s.valid || s.olderAt) return false;
    bool beyond[2], before[2];
    for (int j = 0; j < 2; ++j) {
      beyond[j] = s.beyond[j] & 1;
      before[j] = beyond[j] ^ (s.at[j] & 1);
    }
    bool resultBeyond = Result(beyond), resultBefore = Result(before);
    if (resultBeyond == resultBefore) return false;
    *direction = (s.leftIsBeyond ? resultBeyond : resultBefore) ? 0 : 1;
    return true;
  }

 private:
  bool Result(const bool in[2]) const { return operands_[1] < 0 ? in[0] : Combined(mode_, in[0], in[1]); }
  int IndexOf(int operand) const { return operand == operands_[0] ? 0 : 1; }

  static bool Plain(const GraphVertex* v) { return v && v->ring == v; }

  void FindChains(int k) {
    std::vector<int32_t>& rep = representative_[k];
    for (GraphEdge* e = GraphOperands[operands_[k]].oldestEdge; e; e = e->newer) rep.push_back(-1);
    std::vector<GraphEdge*> chain;
    for (GraphEdge* e = GraphOperands[operands_[k]].oldestEdge; e; e = e->newer) {
      if (rep[size_t(e->serial)] >= 0) continue;
      GraphEdge* head = e;
      while (Plain(head->start) && head->start->incoming && head->start->incoming != e) head = head->start->incoming;
      chain.clear();
      GraphEdge* best = nullptr;
      for (GraphEdge* g = head; g && rep[size_t(g->serial)] < 0;) {
        chain.push_back(g);
        rep[size_t(g->serial)] = g->serial;
        if (!Degenerate(g) && (!best || EdgeLength(g) > EdgeLength(best))) best = g;
        if (!Plain(g->end)) break;
        g = g->end->outgoing;
      }
      if (best)
        for (GraphEdge* g : chain) rep[size_t(g->serial)] = best->serial;
    }
  }

  void Probe(int k) {
    sides_[k].resize(representative_[k].size());
    for (GraphEdge* e = GraphOperands[operands_[k]].oldestEdge; e; e = e->newer) {
      if (representative_[k][size_t(e->serial)] != e->serial) continue;
      if (CheckUserAbort()) stopped_ = true;
      if (stopped_) return;
      EdgeSides& s = sides_[k][size_t(e->serial)];
      EdgeProbe probe;
      if (Degenerate(e) || !ProbeOfEdge(e, &probe)) continue;
      s.valid = true;
      // Along a vertical probe (an edge running along x) "beyond" is above
      // the edge, its left when it runs towards +x; along a horizontal
      // probe it is to the right, the left of an edge running towards -y.
      s.leftIsBeyond = probe.vertical ? probe.rising != 0 : probe.rising == 0;
      for (int j = 0; j < 2; ++j) {
        if (operands_[j] < 0) continue;
        ProbeTally t = TallyProbe(operands_[j], e, probe.vertical, probe.c, probe.own);
        s.beyond[j] = t.beyond;
        s.at[j] = t.at;
        s.olderAt = s.olderAt || t.olderAt;
      }
    }
  }

  int operands_[2];
  int16_t mode_;
  bool stopped_ = false;
  std::vector<int32_t> representative_[2];  // by serial: the chain's probed edge
  std::vector<EdgeSides> sides_[2];          // by serial, for representatives
};

void CollectBoundary(const Classifier& classifier, int operand, std::vector<HalfEdge>* out) {
  for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) {
    int d;
    if (!classifier.Boundary(e, &d)) continue;
    CoordPoint from = d == 0 ? e->start->point : e->end->point;
    CoordPoint to = d == 0 ? e->end->point : e->start->point;
    out->push_back(HalfEdge{e, d, PointKey(from), PointKey(to), false});
  }
}

// The directions of a half-edge at its start and (reversed) at its end,
// towards the control point next to that end, the other one, or the far
// end; primary and secondary for ties.
struct Heading {
  int primary;
  int secondary;
};

Heading LeavingHeading(const GraphEdge* e, bool atStart) {
  Heading h{0, 0};
  if (!LeavingDirections(e, atStart, atStart ? e->start->point : e->end->point, 0, &h.primary, &h.secondary))
    return Heading{0, 0};
  return h;
}

// The clockwise turn from direction `back` to `a`, in (0, kFullTurn].
int ClockwiseFrom(int back, int a) {
  int d = (back - a) % kFullTurn;
  if (d <= 0) d += kFullTurn;
  return d;
}

class Tracer {
 public:
  explicit Tracer(std::vector<HalfEdge>& halves) : halves_(halves) {
    order_.resize(halves_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = int32_t(i);
    std::sort(order_.begin(), order_.end(), [this](int32_t a, int32_t b) {
      return halves_[a].fromKey != halves_[b].fromKey ? halves_[a].fromKey < halves_[b].fromKey : a < b;
    });
  }

  // The unused half-edge leaving the end of `arrival` that turns furthest
  // left; -1 when none is left.
  int32_t Next(const HalfEdge& arrival) {
    auto range = std::equal_range(order_.begin(), order_.end(), -1, KeyLess{this, arrival.toKey});
    Heading back = LeavingHeading(arrival.edge, arrival.direction != 0);
    int32_t best = -1;
    int best1 = kFullTurn + 1, best2 = kFullTurn + 1;
    for (auto it = range.first; it != range.second; ++it) {
      const HalfEdge& h = halves_[*it];
      if (h.used) continue;
      Heading out = LeavingHeading(h.edge, h.direction == 0);
      int t1 = ClockwiseFrom(back.primary, out.primary), t2 = ClockwiseFrom(back.secondary, out.secondary);
      if (t1 < best1 || (t1 == best1 && t2 < best2)) {
        best = *it;
        best1 = t1;
        best2 = t2;
      }
    }
    return best;
  }

 private:
  // Compares the keys of sorted entries with one key; -1 stands for it.
  struct KeyLess {
    Tracer* t;
    int32_t key;
    int32_t Of(int32_t i) const { return i < 0 ? key : t->halves_[i].fromKey; }
    bool operator()(int32_t a, int32_t b) const { return Of(a) < Of(b); }
  };
  std::vector<HalfEdge>& halves_;
  std::vector<int32_t> order_;
};

// Builds one result contour (operand 2) from the half-edges given in order.
uint16_t BuildContour(const std::vector<HalfEdge*>& steps) {
  GraphVertex* first = nullptr;
  GraphVertex* previous = nullptr;
  GraphEdge* firstEdge = nullptr;
  for (const HalfEdge* h : steps) {
    const GraphEdge* e = h->edge;
    const GraphVertex* from = h->direction == 0 ? e->start : e->end;
    const GraphVertex* to = h->direction == 0 ? e->end : e->start;
    if (!previous) {
      previous = first = NewGraphVertex(kResultOperand, from->point, from->mark);
      if (!first) return 1;
    }
    GraphVertex* v = NewGraphVertex(kResultOperand, to->point, to->mark);
    if (!v) return 1;
    GraphEdge* r = NewGraphEdge(kResultOperand, e->curve, previous, v);
    if (!r) return 1;
    r->orientation = 0;
    r->startControl = h->direction == 0 ? e->startControl : e->endControl;
    r->endControl = h->direction == 0 ? e->endControl : e->startControl;
    if (!firstEdge) firstEdge = r;
    previous = v;
  }
  if (!firstEdge) return 0;
  // A walk that could not come back to its start (a crossing lost to
  // rounding) is closed by a straight edge, so no edge of it is moved.
  if (!SamePoint(previous->point, first->point)) {
    GraphEdge* closing = NewGraphEdge(kResultOperand, 0, previous, first);
    if (!closing) return 1;
    closing->orientation = 0;
    previous = first;
  }
  // The contour ends on its first point: the first edge starts at the last
  // vertex, as a closed subpath of the drawing tools does.
  firstEdge->start = previous;
  previous->outgoing = firstEdge;
  return 0;
}

uint16_t TraceBoundary(std::vector<HalfEdge>& halves) {
  Tracer tracer(halves);
  std::vector<HalfEdge*> steps;
  for (size_t i = 0; i < halves.size(); ++i) {
    if (halves[i].used) continue;
    steps.clear();
    int32_t startKey = halves[i].fromKey;
    int32_t at = int32_t(i);
    while (at >= 0) {
      HalfEdge& h = halves[at];
      h.used = true;
      steps.push_back(&h);
      if (h.toKey == startKey) break;
      at = tracer.Next(h);
    }
    if (uint16_t st = BuildContour(steps)) return st;
    if (CheckUserAbort()) return 1;
  }
  return 0;
}

}  // namespace

uint16_t ResolveRegions(int first, int second, int16_t mode) {
  NumberEdges(first);
  if (second >= 0) NumberEdges(second);
  BuildProbeIndex(first);
  if (second >= 0) BuildProbeIndex(second);
  std::vector<HalfEdge> halves;
  bool stopped;
  {
    Classifier classifier(first, second, mode);
    stopped = classifier.stopped();
    if (!stopped) {
      CollectBoundary(classifier, first, &halves);
      if (second >= 0) CollectBoundary(classifier, second, &halves);
    }
  }
  DropProbeIndex(first);
  if (second >= 0) DropProbeIndex(second);
  if (stopped) return 1;
  return TraceBoundary(halves);
}
