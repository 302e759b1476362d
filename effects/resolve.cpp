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

bool Degenerate(const GraphEdge* e) {
  return !e->start || !e->end || (!e->curve && SamePoint(e->start->point, e->end->point));
}

int EdgeLength(const GraphEdge* e) {
  return std::max(std::abs(e->end->point.x - e->start->point.x), std::abs(e->end->point.y - e->start->point.y));
}

// The fills on both sides of a chain's edges (walked start to end), one
// bit per operand.
struct Chain {
  GraphEdge* head;
  GraphEdge* tail;
  GraphEdge* probe;   // the longest edge; null when every edge is degenerate
  int32_t component;  // -1 until reached
  uint8_t flip;       // the bit of its operand
  bool valid;
  bool olderAt;       // an edge on this very spot comes first
  uint8_t left;
  uint8_t right;
};

// The per-edge arrays of a run, kept from run to run.
struct ResolveStore {
  std::vector<int32_t> chainOf[2];  // by operand (first, second), by serial
  std::vector<Chain> chains;
  std::vector<HalfEdge> halves;
  std::vector<int32_t> halfOf[2];   // by operand, by serial: -1 or the half-edge
};
ResolveStore g_store;

// Edges joined at vertices where no other contour meets form a chain: no
// edge crosses it, so all its edges lie on the same sides of both operands
// and are walked the same way along it. One probe, across the chain's
// longest edge, serves them all: it runs furthest from the chain's ends,
// where another outline may pass closer than rounding can tell (two curves
// nearly tangent, whose crossing the search cannot place).
//
// Where chains meet at a junction of edges leaving in clearly distinct
// directions (a curve by its tangent there), the fills of the sectors
// between them follow from any one of them: crossing an edge of an operand flips that operand's fill. So the
// sides found for one chain spread to every chain it reaches through such
// junctions, and only chains that none reaches are probed. Each junction
// is passed once; a chain it gives sides to that already has them (reached
// through its other end) is checked against them, and should they ever
// disagree (an outline crossing another where rounding left no junction),
// every chain is probed on its own instead.
class Classifier {
 public:
  Classifier(int first, int second, int16_t mode) : mode_(mode) {
    for (auto& of : chainOf_) of.clear();
    chains_.clear();
    operands_[0] = first;
    operands_[1] = second;
    for (int k = 0; k < 2; ++k)
      if (operands_[k] >= 0) FindChains(k);
    Classify();
  }
  Classifier(const Classifier&) = delete;
  Classifier& operator=(const Classifier&) = delete;

  // The user asked to stop while the edges were probed.
  bool stopped() const { return stopped_; }

  // Whether e carries the result's boundary, and which way (the result on
  // its left).
  bool Boundary(GraphEdge* e, int* direction) const {
    const Chain& c = chains_[size_t(chainOf_[IndexOf(e->operand)][size_t(e->serial)])];
    if (Degenerate(e) || !c.valid || c.olderAt) return false;
    bool left[2], right[2];
    for (int j = 0; j < 2; ++j) {
      left[j] = (c.left >> j) & 1;
      right[j] = (c.right >> j) & 1;
    }
    bool resultLeft = Result(left), resultRight = Result(right);
    if (resultLeft == resultRight) return false;
    *direction = resultLeft ? 0 : 1;
    return true;
  }

 private:


  bool Result(const bool in[2]) const { return operands_[1] < 0 ? in[0] : Combined(mode_, in[0], in[1]); }
  int IndexOf(int operand) const { return operand == operands_[0] ? 0 : 1; }
  bool Ours(int operand) const { return operand == operands_[0] || (operands_[1] >= 0 && operand == operands_[1]); }

  static bool Plain(const GraphVertex* v) { return v && v->ring == v; }

  void FindChains(int k) {
    std::vector<int32_t>& of = chainOf_[k];
    for (GraphEdge* e = GraphOperands[operands_[k]].oldestEdge; e; e = e->newer) of.push_back(-1);
    for (GraphEdge* e = GraphOperands[operands_[k]].oldestEdge; e; e = e->newer) {
      if (of[size_t(e->serial)] >= 0) continue;
      GraphEdge* head = e;
      while (Plain(head->start) && head->start->incoming && head->start->incoming != e) head = head->start->incoming;
      auto id = int32_t(chains_.size());
      Chain c{head, head, nullptr, -1, uint8_t(1 << k), false, false, 0, 0};
      for (GraphEdge* g = head; g && of[size_t(g->serial)] < 0;) {
        of[size_t(g->serial)] = id;
        c.tail = g;
        if (!Degenerate(g) && (!c.probe || EdgeLength(g) > EdgeLength(c.probe))) c.probe = g;
        if (!Plain(g->end)) break;
        g = g->end->outgoing;
      }
      chains_.push_back(c);
    }
  }

  // Chains reached from one another through junctions form a component;
  // the sides spread from its first chain are known up to one flip per
  // operand, which a probe of that chain settles. The probes of all
  // components are counted in one pass over each operand's edges.
  void Classify() {
    for (size_t i = 0; i < chains_.size() && !stopped_; ++i) {
      if (chains_[i].component >= 0) continue;
      Chain& root = chains_[i];
      root.component = int32_t(roots_.size());
      roots_.push_back(int32_t(i));
      sizes_.push_back(1);
      // Taken as an edge of its own operand alone on its spot; the probe
      // checks that for every component that spread.
      root.left = 0;
      root.right = root.flip;
      Spread(int32_t(i));
      if (CheckUserAbort()) stopped_ = true;
    }
    if (stopped_) return;
    if (!conflict_) {
      std::vector<Chain*> probed;
      for (int32_t r : roots_) probed.push_back(&chains_[size_t(r)]);
      std::vector<Sides> found = ProbeChains(probed);
      for (size_t k = 0; k < roots_.size() && !conflict_; ++k) {
        const Sides& f = found[k];
        const Chain& root = chains_[size_t(roots_[k])];
        if (sizes_[k] > 1 && (!f.valid || f.olderAt || (f.left ^ f.right) != root.flip)) conflict_ = true;
      }
      if (!conflict_) {
        std::vector<uint8_t> offsets(roots_.size());
        for (size_t k = 0; k < roots_.size(); ++k) offsets[k] = uint8_t(found[k].left ^ chains_[size_t(roots_[k])].left);
        for (Chain& c : chains_) {
          const Sides& f = found[size_t(c.component)];
          uint8_t offset = offsets[size_t(c.component)];
          c.valid = f.valid;
          c.olderAt = f.olderAt;
          // A lone chain takes the probe's sides as they are.
          c.left = sizes_[size_t(c.component)] > 1 ? uint8_t(c.left ^ offset) : f.left;
          c.right = sizes_[size_t(c.component)] > 1 ? uint8_t(c.right ^ offset) : f.right;
        }
        return;
      }
    }
    std::vector<Chain*> all;
    for (Chain& c : chains_) all.push_back(&c);
    std::vector<Sides> found = ProbeChains(all);
    for (size_t i = 0; i < chains_.size(); ++i) {
      chains_[i].valid = found[i].valid;
      chains_[i].olderAt = found[i].olderAt;
      chains_[i].left = found[i].left;
      chains_[i].right = found[i].right;
    }
  }

  // The fills on both sides of a chain as its probe finds them.
  struct Sides {
    bool valid;
    bool olderAt;  // an edge on this very spot comes first
    uint8_t left;
    uint8_t right;
  };

  std::vector<Sides> ProbeChains(const std::vector<Chain*>& chains) {
    std::vector<Sides> found(chains.size(), Sides{false, false, 0, 0});
    std::vector<ProbeRequest> requests;
    std::vector<int32_t> of;      // the chain of each request
    std::vector<int> rising;
    for (size_t i = 0; i < chains.size(); ++i) {
      EdgeProbe probe;
      if (!chains[i]->probe || !ProbeOfEdge(chains[i]->probe, &probe)) continue;
      requests.push_back(ProbeRequest{chains[i]->probe, probe.vertical, probe.c, probe.own});
      of.push_back(int32_t(i));
      rising.push_back(probe.rising);
    }
    std::vector<ProbeTally> tallies;
    for (int j = 0; j < 2; ++j) {
      if (operands_[j] < 0) continue;
      TallyProbes(operands_[j], requests, &tallies);
      for (size_t r = 0; r < requests.size(); ++r) {
        Sides& f = found[size_t(of[r])];
        f.valid = true;
        // Along a vertical probe (an edge running along x) "beyond" is
        // above the edge, its left when it runs towards +x; along a
        // horizontal probe it is to the right, the left of an edge running
        // towards -y.
        bool leftIsBeyond = requests[r].vertical ? rising[r] != 0 : rising[r] == 0;
        int beyond = tallies[r].beyond & 1, before = beyond ^ (tallies[r].at & 1);
        f.left = uint8_t(f.left | (leftIsBeyond ? beyond : before) << j);
        f.right = uint8_t(f.right | (leftIsBeyond ? before : beyond) << j);
        f.olderAt = f.olderAt || tallies[r].olderAt;
      }
    }
    return found;
  }

  void Spread(int32_t from) {
    queue_.clear();
    queue_.push_back(from);
    while (!queue_.empty() && !conflict_) {
      const Chain c = chains_[size_t(queue_.back())];
      queue_.pop_back();
      if (!Plain(c.head->start)) PassJunction(c.head->start, c.head, true, c);
      if (!Plain(c.tail->end)) PassJunction(c.tail->end, c.tail, false, c);
    }
  }

  // One edge leaving a junction: the edge, whether it starts there, its
  // direction and the operand bit it flips.
  struct EdgeEnd {
    GraphEdge* edge;
    bool atStart;
    int dx, dy;
    uint8_t flip;
  };

  // Counter-clockwise order from the +x axis, exact on whole coordinates.
  static bool TurnsBefore(const EdgeEnd& a, const EdgeEnd& b) {
    int ha = a.dy < 0 || (a.dy == 0 && a.dx < 0), hb = b.dy < 0 || (b.dy == 0 && b.dx < 0);
    if (ha != hb) return ha < hb;
    return int64_t(a.dx) * b.dy - int64_t(a.dy) * b.dx > 0;
  }

  // Where a curve leaves v: towards the control point next to v, which must
  // lie at least kMinTangent units away (a curve whose control sits on or
  // next to its end turns within rounding of v, where the order of the
  // edges around v cannot be told).
  static constexpr int kMinTangent = 8;

  static bool CurveTangent(const GraphEdge* e, bool atStart, CoordPoint v, int* dx, int* dy) {
    CoordPoint near = atStart ? e->startControl : e->endControl;
    *dx = near.x - v.x;
    *dy = near.y - v.y;
    return std::max(std::abs(*dx), std::abs(*dy)) >= kMinTangent;
  }

  // Two neighbouring ends around a junction with a curve among them leave
  // at least about 14 degrees apart (the sine of their angle a quarter or
  // more, or they turn away from each other). Curves leaving closer than
  // that run within a unit of each other for a stretch, where a crossing of
  // theirs can be lost to rounding and the sectors at v need not be those
  // further along.
  static bool ClearlyApart(const EdgeEnd& a, const EdgeEnd& b) {
    int64_t dot = int64_t(a.dx) * b.dx + int64_t(a.dy) * b.dy;
    if (dot <= 0) return true;
    double cross = double(a.dx) * b.dy - double(a.dy) * b.dx;
    double la = double(a.dx) * a.dx + double(a.dy) * a.dy, lb = double(b.dx) * b.dx + double(b.dy) * b.dy;
    return 16.0 * cross * cross >= la * lb;
  }

  // The edges leaving the junction v in counter-clockwise order (a curve by
  // its tangent there); false when one of them is without length or a
  // curve without a clear tangent, two leave the same way, a curve leaves
  // too close to a neighbour, or the junction is not made of whole contours
  // of the operands.
  bool JunctionEnds(const GraphVertex* v) {
    ends_.clear();
    uint8_t parity = 0;
    bool curved = false;
    const GraphVertex* w = v;
    do {
      GraphEdge* edges[2] = {w->outgoing, w->incoming};
      for (int i = 0; i < 2; ++i) {
        GraphEdge* e = edges[i];
        if (!e || Degenerate(e) || !Ours(e->operand) || (i == 0 ? e->start : e->end) != w) return false;
        auto flip = uint8_t(1 << IndexOf(e->operand));
        int dx, dy;
        if (e->curve) {
          if (!CurveTangent(e, i == 0, v->point, &dx, &dy)) return false;
          curved = true;
        } else {
          CoordPoint farEnd = i == 0 ? e->end->point : e->start->point;
          dx = farEnd.x - v->point.x;
          dy = farEnd.y - v->point.y;
        }
        ends_.push_back(EdgeEnd{e, i == 0, dx, dy, flip});
        parity ^= flip;
      }
      w = w->ring;
    } while (w && w != v);
    if (parity != 0) return false;
    for (size_t i = 1; i < ends_.size(); ++i)
      for (size_t j = i; j > 0 && TurnsBefore(ends_[j], ends_[j - 1]); --j) std::swap(ends_[j], ends_[j - 1]);
    for (size_t i = 1; i < ends_.size(); ++i)
      if (!TurnsBefore(ends_[i - 1], ends_[i])) return false;
    if (curved)
      for (size_t i = 0; i < ends_.size(); ++i) {
        const EdgeEnd& a = ends_[i];
        const EdgeEnd& b = ends_[i + 1 == ends_.size() ? 0 : i + 1];
        if ((a.edge->curve || b.edge->curve) && !ClearlyApart(a, b)) return false;
      }
    return ends_.size() >= 2;
  }

  // Takes the sectors around junction v from chain c, whose edge `edge`
  // leaves it (atStart) or arrives at it, and gives every chain ending there
  // its sides.
  void PassJunction(GraphVertex* v, const GraphEdge* edge, bool atStart, const Chain& c) {
    // Passed once: every chain ending there is then reached or checked.
    if (v->passed) return;
    GraphVertex* w = v;
    do {
      w->passed = 1;
      w = w->ring;
    } while (w && w != v);
    if (!JunctionEnds(v)) return;
    size_t m = ends_.size(), known = m;
    for (size_t i = 0; i < m; ++i)
      if (ends_[i].edge == edge && ends_[i].atStart == atStart) known = i;
    if (known == m) return;
    // sector[i] lies counter-clockwise after ends_[i]; an edge's left is the
    // sector after it when it leaves v, before it when it arrives.
    sectors_.assign(m, 0);
    size_t before = known == 0 ? m - 1 : known - 1;
    sectors_[known] = atStart ? c.left : c.right;
    sectors_[before] = atStart ? c.right : c.left;
    if ((sectors_[known] ^ sectors_[before]) != ends_[known].flip) {
      conflict_ = true;
      return;
    }
    for (size_t step = 1, i = known + 1; step + 1 < m; ++step, ++i) {
      if (i == m) i = 0;
      sectors_[i] = sectors_[i == 0 ? m - 1 : i - 1] ^ ends_[i].flip;
    }
    for (size_t i = 0; i < m; ++i) {
      uint8_t after = sectors_[i], prior = sectors_[i == 0 ? m - 1 : i - 1];
      uint8_t left = ends_[i].atStart ? after : prior, right = ends_[i].atStart ? prior : after;
      const GraphEdge* e = ends_[i].edge;
      int32_t id = chainOf_[IndexOf(e->operand)][size_t(e->serial)];
      Chain& other = chains_[size_t(id)];
      if (other.component >= 0) {
        if (other.left != left || other.right != right) conflict_ = true;
        continue;
      }
      other.component = c.component;
      ++sizes_[size_t(c.component)];
      other.left = left;
      other.right = right;
      queue_.push_back(id);
    }
  }

  int operands_[2];
  int16_t mode_;
  bool stopped_ = false;
  bool conflict_ = false;

  std::vector<int32_t> (&chainOf_)[2] = g_store.chainOf;  // by serial
  std::vector<Chain>& chains_ = g_store.chains;
  std::vector<int32_t> roots_;  // by component: its first chain
  std::vector<int32_t> sizes_;  // by component: its chains
  std::vector<int32_t> queue_;
  std::vector<EdgeEnd> ends_;
  std::vector<uint8_t> sectors_;
};

// The boundary half-edges of one operand; halfOf receives, by serial, the
// index of each edge's half-edge (-1 for none).
void CollectBoundary(const Classifier& classifier, int operand, std::vector<HalfEdge>* out,
                     std::vector<int32_t>* halfOf) {
  for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) {
    halfOf->push_back(-1);
    int d;
    if (!classifier.Boundary(e, &d)) continue;
    halfOf->back() = int32_t(out->size());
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

// The half-edges leaving a point are found through the ring of vertices on
// it: each vertex's outgoing edge walked forwards, its incoming edge walked
// backwards.
class Tracer {
 public:
  Tracer(std::vector<HalfEdge>& halves, const std::vector<int32_t> halfOf[2], int first)
      : halves_(halves), halfOf_(halfOf), first_(first) {}

  // The unused half-edge leaving the end of `arrival` that turns furthest
  // left; -1 when none is left.
  int32_t Next(const HalfEdge& arrival) {
    const GraphVertex* v = arrival.direction == 0 ? arrival.edge->end : arrival.edge->start;
    Heading back = LeavingHeading(arrival.edge, arrival.direction != 0);
    int32_t best = -1;
    int best1 = kFullTurn + 1, best2 = kFullTurn + 1;
    const GraphVertex* w = v;
    do {
      for (int direction = 0; direction < 2; ++direction) {
        const GraphEdge* e = direction == 0 ? w->outgoing : w->incoming;
        int32_t i = e ? halfOf_[e->operand == first_ ? 0 : 1][size_t(e->serial)] : -1;
        if (i < 0 || halves_[size_t(i)].direction != direction || halves_[size_t(i)].used) continue;
        Heading out = LeavingHeading(e, direction == 0);
        int t1 = ClockwiseFrom(back.primary, out.primary), t2 = ClockwiseFrom(back.secondary, out.secondary);
        // A full tie goes to the half-edge found first in edge order.
        if (t1 < best1 || (t1 == best1 && (t2 < best2 || (t2 == best2 && i < best)))) {
          best = i;
          best1 = t1;
          best2 = t2;
        }
      }
      w = w->ring;
    } while (w && w != v);
    return best;
  }

 private:
  std::vector<HalfEdge>& halves_;
  const std::vector<int32_t>* halfOf_;  // by operand (first, second), by serial
  int first_;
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

uint16_t TraceBoundary(std::vector<HalfEdge>& halves, const std::vector<int32_t> halfOf[2], int first) {
  Tracer tracer(halves, halfOf, first);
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
  std::vector<HalfEdge>& halves = g_store.halves;
  std::vector<int32_t> (&halfOf)[2] = g_store.halfOf;
  halves.clear();
  for (auto& of : halfOf) of.clear();
  bool stopped;
  {
    Classifier classifier(first, second, mode);
    stopped = classifier.stopped();
    if (!stopped) {
      CollectBoundary(classifier, first, &halves, &halfOf[0]);
      if (second >= 0) CollectBoundary(classifier, second, &halves, &halfOf[1]);
    }
  }
  if (stopped) return 1;
  return TraceBoundary(halves, halfOf, first);
}
