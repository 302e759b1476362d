// Classification by the even-odd rule: the crossing of an edge with an axis
// line, the inside or outside test of an edge against the other operand, and
// the orientation of an operand's own edges so that the filled side lies on
// the same hand of every contour.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/busy.h"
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

namespace {

// A curve is cut into pieces by midpoint subdivision in doubles (so that the
// same curve walked the other way gives the same pieces) until a piece fits
// this square; each piece then counts as its chord.
constexpr double kProbePieceSize = 2.0;
constexpr int kMaxProbeDepth = 12;

struct DPoint {
  double x, y;
};

void CurveCrossingsOf(const DPoint q[4], int vertical, double c, int depth, double* out, int* rising, int* n,
                      int max) {
  double umin = 1e300, umax = -1e300, wmin = 1e300, wmax = -1e300;
  for (int i = 0; i < 4; ++i) {
    double u = vertical ? q[i].x : q[i].y, w = vertical ? q[i].y : q[i].x;
    umin = std::min(umin, u), umax = std::max(umax, u);
    wmin = std::min(wmin, w), wmax = std::max(wmax, w);
  }
  if (c < umin || c > umax || *n >= max) return;
  if (depth >= kMaxProbeDepth || (umax - umin <= kProbePieceSize && wmax - wmin <= kProbePieceSize)) {
    double u0 = vertical ? q[0].x : q[0].y, u3 = vertical ? q[3].x : q[3].y;
    double w0 = vertical ? q[0].y : q[0].x, w3 = vertical ? q[3].y : q[3].x;
    bool up = u3 > u0;
    if (u3 < u0) std::swap(u0, u3), std::swap(w0, w3);
    // Half-open, as for straight edges, so a joint between pieces or edges
    // is counted once where the outline passes through it.
    if (c < u0 || c >= u3) return;
    if (rising) rising[*n] = up ? 1 : 0;
    out[(*n)++] = w0 + (c - u0) / (u3 - u0) * (w3 - w0);
    return;
  }
  auto mid = [](DPoint a, DPoint b) { return DPoint{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; };
  DPoint a = mid(q[0], q[1]), b = mid(q[1], q[2]), e = mid(q[2], q[3]);
  DPoint d = mid(a, b), f = mid(b, e), m = mid(d, f);
  DPoint first[4] = {q[0], a, d, m}, second[4] = {m, f, e, q[3]};
  CurveCrossingsOf(first, vertical, c, depth + 1, out, rising, n, max);
  CurveCrossingsOf(second, vertical, c, depth + 1, out, rising, n, max);
}

// A cubic meets a line at most three times.
constexpr int kMaxCrossings = 8;

}  // namespace

int AxisCrossings(const GraphEdge* edge, int vertical, double c, double* out, int* rising) {
  if (!edge->start || !edge->end) return 0;
  CoordPoint s = edge->start->point, e = edge->end->point;
  if (!edge->curve) {
    int us = vertical ? s.x : s.y, ue = vertical ? e.x : e.y;
    int ws = vertical ? s.y : s.x, we = vertical ? e.y : e.x;
    // Half-open, so a probe through a vertex counts one of its two edges.
    if (c < std::min(us, ue) || c >= std::max(us, ue)) return 0;
    // The crossing is kept unrounded: edges that pass within a unit of each
    // other (nearly tangent, or meeting at a split point) must still compare
    // in the order in which they lie. It is reckoned from the end with the
    // smaller coordinate, so an edge and its reverse (two operands sharing a
    // stretch) give the very same value and are seen as one boundary.
    int ulo = us, wlo = ws, uhi = ue, whi = we;
    if (ue < us) ulo = ue, wlo = we, uhi = us, whi = ws;
    out[0] = wlo + (c - ulo) * (whi - wlo) / (uhi - ulo);
    if (rising) rising[0] = ue > us ? 1 : 0;
    return 1;
  }
  DPoint q[4] = {{double(s.x), double(s.y)},
                 {double(edge->startControl.x), double(edge->startControl.y)},
                 {double(edge->endControl.x), double(edge->endControl.y)},
                 {double(e.x), double(e.y)}};
  int n = 0;
  CurveCrossingsOf(q, vertical, c, 0, out, rising, &n, kMaxCrossings);
  return n;
}

int16_t AxisCrossing(const GraphEdge* edge, int vertical, double c, double* out) {
  double all[kMaxCrossings];
  if (!AxisCrossings(edge, vertical, c, all)) return 0;
  *out = all[0];
  return 1;
}

namespace {

// ---- Edges by the range their boxes cover across each probe direction
//
// A probe line x = c (or y = c) meets only edges whose box (control box for
// a curve) spans c. While an operand's graph stands still (orienting it,
// classifying against it) its edges are kept in buckets by that range, so a
// probe looks at the edges of one bucket and the wide ones instead of every
// edge. The count does not depend on the order in which edges are looked at.

constexpr int kProbeIndexMinEdges = 48;
constexpr int kMaxBucketSpan = 32;

struct ProbeIndex {
  bool built;
  int lo;
  int64_t span;
  int count;
  std::vector<std::vector<const GraphEdge*>> buckets;
  std::vector<const GraphEdge*> wide;
};
ProbeIndex g_probeIndex[kOperandCount][2];  // [operand][vertical probe]

void EdgeRange(const GraphEdge* e, int vertical, int* lo, int* hi) {
  auto u = [vertical](CoordPoint p) -> int { return vertical ? p.x : p.y; };
  *lo = std::min(u(e->start->point), u(e->end->point));
  *hi = std::max(u(e->start->point), u(e->end->point));
  if (e->curve) {
    *lo = std::min({*lo, u(e->startControl), u(e->endControl)});
    *hi = std::max({*hi, u(e->startControl), u(e->endControl)});
  }
}

int ProbeBucket(const ProbeIndex& ix, int u) {
  int64_t b = (int64_t(u) - ix.lo) * ix.count / ix.span;
  return static_cast<int>(std::clamp<int64_t>(b, 0, ix.count - 1));
}

void BuildOneProbeIndex(int operand, int vertical) {
  ProbeIndex& ix = g_probeIndex[operand][vertical];
  ix = ProbeIndex{};
  int n = 0, lo = 32767, hi = -32768;
  for (const GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) {
    if (!e->start || !e->end) continue;
    int elo, ehi;
    EdgeRange(e, vertical, &elo, &ehi);
    lo = std::min(lo, elo);
    hi = std::max(hi, ehi);
    ++n;
  }
  if (n < kProbeIndexMinEdges) return;
  ix.built = true;
  ix.lo = lo;
  ix.span = int64_t(hi) - lo + 1;
  ix.count = n;
  ix.buckets.resize(n);
  for (const GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) {
    if (!e->start || !e->end) continue;
    int elo, ehi;
    EdgeRange(e, vertical, &elo, &ehi);
    int first = ProbeBucket(ix, elo), last = ProbeBucket(ix, ehi);
    if (last - first >= kMaxBucketSpan) {
      ix.wide.push_back(e);
      continue;
    }
    for (int i = first; i <= last; ++i) ix.buckets[i].push_back(e);
  }
}

// Adds the crossings of one edge beyond own; false when one lies at own.
bool CountEdge(const GraphEdge* g, const GraphEdge* self, int vertical, double c, double own, int* count) {
  double at[kMaxCrossings];
  int n = AxisCrossings(g, vertical, c, at);
  // The edge's own reference crossing is the first of its own.
  for (int i = g == self ? 1 : 0; i < n; ++i) {
    if (at[i] == own) return false;
    if (at[i] > own) ++*count;
  }
  return true;
}

// Counts the crossings of the probe beyond `own` over the operand's edges,
// the edge's own further crossings included; false when one lies exactly at
// own (the edge is then on the boundary or undecided).
bool CountBeyond(int operand, const GraphEdge* self, int vertical, double c, double own, int* count) {
  *count = 0;
  const ProbeIndex& ix = g_probeIndex[operand][vertical];
  if (ix.built) {
    // An edge whose range spans c spans the whole unit below it.
    for (const GraphEdge* g : ix.buckets[ProbeBucket(ix, static_cast<int>(std::floor(c)))])
      if (!CountEdge(g, self, vertical, c, own, count)) return false;
    for (const GraphEdge* g : ix.wide)
      if (!CountEdge(g, self, vertical, c, own, count)) return false;
    return true;
  }
  for (const GraphEdge* g = GraphOperands[operand].oldestEdge; g; g = g->newer)
    if (!CountEdge(g, self, vertical, c, own, count)) return false;
  return true;
}

}  // namespace

void BuildProbeIndex(int operand) {
  BuildOneProbeIndex(operand, 0);
  BuildOneProbeIndex(operand, 1);
}

void DropProbeIndex(int operand) {
  for (ProbeIndex& ix : g_probeIndex[operand]) ix = ProbeIndex{};
}

namespace {

void TallyEdge(const GraphEdge* g, const GraphEdge* self, int vertical, double c, double own, ProbeTally* t) {
  double at[kMaxCrossings];
  int n = AxisCrossings(g, vertical, c, at);
  for (int i = 0; i < n; ++i) {
    if (at[i] > own) {
      ++t->beyond;
    } else if (at[i] == own) {
      ++t->at;
      if (g != self && (g->operand < self->operand || (g->operand == self->operand && g->serial < self->serial)))
        t->olderAt = true;
    }
  }
}

}  // namespace

ProbeTally TallyProbe(int operand, const GraphEdge* self, int vertical, double c, double own) {
  ProbeTally t{0, 0, false};
  if (!GraphOperands[operand].oldestEdge) return t;
  const ProbeIndex& ix = g_probeIndex[operand][vertical];
  if (ix.built) {
    for (const GraphEdge* g : ix.buckets[ProbeBucket(ix, static_cast<int>(std::floor(c)))])
      TallyEdge(g, self, vertical, c, own, &t);
    for (const GraphEdge* g : ix.wide) TallyEdge(g, self, vertical, c, own, &t);
    return t;
  }
  for (const GraphEdge* g = GraphOperands[operand].oldestEdge; g; g = g->newer) TallyEdge(g, self, vertical, c, own, &t);
  return t;
}

bool ProbeOfEdge(const GraphEdge* edge, EdgeProbe* probe) {
  if (!edge->start || !edge->end) return false;
  probe->vertical = ProbeIsVertical(edge) ? 1 : 0;
  CoordPoint s = edge->start->point, e = edge->end->point;
  probe->c = probe->vertical ? (s.x + e.x) * 0.5 : (s.y + e.y) * 0.5;
  double at[kMaxCrossings];
  int rising[kMaxCrossings];
  if (!AxisCrossings(edge, probe->vertical, probe->c, at, rising)) return false;
  probe->own = at[0];
  probe->rising = rising[0];
  return true;
}

int16_t ClassifyEdge(const GraphEdge* edge, int other) {
  if (!edge->start || !edge->end) return 0;
  bool vertical = ProbeIsVertical(edge);
  CoordPoint s = edge->start->point, e = edge->end->point;
  // The probe runs through the exact midpoint. Rounded down to a whole unit
  // it would, on an edge one unit long, pass through the edge's own start
  // vertex; where that vertex is a crossing the other operand's edges pass
  // it within rounding, so the count would say nothing about the edge.
  double c = vertical ? (s.x + e.x) * 0.5 : (s.y + e.y) * 0.5;
  double own;
  // An edge that does not meet its own probe (a degenerate curve, or no
  // length at all) has no reference; it is taken as lying on the boundary,
  // so it never starts a contour but can still be walked through.
  if (!AxisCrossing(edge, vertical, c, &own)) return 0;
  int count;
  if (!CountBeyond(other, nullptr, vertical, c, own, &count)) return 0;
  return count & 1 ? 1 : -1;
}

void OrientGraph(int operand) {
  BuildProbeIndex(operand);
  for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) {
    CheckUserAbort();
    e->orientation = 2;
    if (!e->start || !e->end) continue;
    CoordPoint s = e->start->point, t = e->end->point;
    if (std::abs(t.x - s.x) <= kShortEdge && std::abs(t.y - s.y) <= kShortEdge) continue;
    bool vertical = ProbeIsVertical(e);
    int c = vertical ? (s.x >> 1) + (t.x >> 1) : (s.y >> 1) + (t.y >> 1);
    double own;
    if (!AxisCrossing(e, vertical, c, &own)) continue;
    int count;
    if (!CountBeyond(operand, e, vertical, c, own, &count)) continue;
    int direction = vertical ? (s.x < t.x) : (t.y < s.y);
    e->orientation = static_cast<int16_t>((count + direction) % 2);
  }
  DropProbeIndex(operand);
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
