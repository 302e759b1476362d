// Probes for the even-odd rule: the crossings of an edge with an axis line,
// and the tally of an operand's crossings along a probe across an edge.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/busy.h"
#include "effects/pathgraph.h"

namespace {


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

// An indexed edge with its box's range across the probes and its largest
// coordinate along them: a probe line x = c (or y = c) skips every edge whose
// range does not hold c, and a probe from `own` on every edge whose box ends
// before it, without reaching the edge's vertices.
// A straight edge also keeps its ends (ulo, wlo) and (uhi, whi), so its
// crossing is reckoned from the entry alone, as AxisCrossings does.
struct ProbeEntry {
  int wmax;
  int ulo;
  int uhi;
  int wlo;
  int whi;
  bool curve;
  const GraphEdge* edge;
};

// The entries of bucket i are entries[first[i]] to entries[first[i + 1] - 1],
// each bucket's (and the wide list's) by wmax from the largest, so a probe
// stops at the first entry that ends before it.
struct ProbeIndex {
  bool built;
  int lo;
  int64_t span;
  int count;
  std::vector<int32_t> first;
  std::vector<ProbeEntry> entries;
  std::vector<ProbeEntry> wide;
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

bool LaterEnd(const ProbeEntry& a, const ProbeEntry& b) { return a.wmax > b.wmax; }

// The entry of an edge with ends.
ProbeEntry EntryOf(const GraphEdge* e, int vertical) {
  auto u = [vertical](CoordPoint p) -> int { return vertical ? p.x : p.y; };
  auto w = [vertical](CoordPoint p) -> int { return vertical ? p.y : p.x; };
  ProbeEntry entry{std::max(w(e->start->point), w(e->end->point)), 0, 0, 0, 0, e->curve != 0, e};
  if (e->curve) entry.wmax = std::max({entry.wmax, w(e->startControl), w(e->endControl)});
  EdgeRange(e, vertical, &entry.ulo, &entry.uhi);
  if (!e->curve) {
    CoordPoint lo = e->start->point, hi = e->end->point;
    if (u(hi) < u(lo)) std::swap(lo, hi);
    entry.wlo = w(lo);
    entry.whi = w(hi);
  }
  return entry;
}

void BuildOneProbeIndex(int operand, int vertical) {
  ProbeIndex& ix = g_probeIndex[operand][vertical];
  ix = ProbeIndex{};
  std::vector<ProbeEntry> all;
  int lo = 32767, hi = -32768;
  int64_t widths = 0;
  for (const GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) {
    if (!e->start || !e->end) continue;
    all.push_back(EntryOf(e, vertical));
    lo = std::min(lo, all.back().ulo);
    hi = std::max(hi, all.back().uhi);
    widths += all.back().uhi - all.back().ulo + 1;
  }
  int64_t n = int64_t(all.size());
  if (n < kProbeIndexMinEdges) return;
  ix.built = true;
  ix.lo = lo;
  ix.span = int64_t(hi) - lo + 1;
  // Buckets about as wide as an edge's range on average, so that an edge
  // lies in one or two and few are wide.
  int64_t mean = std::max<int64_t>(1, widths / n);
  ix.count = static_cast<int>(std::clamp<int64_t>(ix.span / mean, 1, n * 4));
  // Counted first, then placed, so the entries take one array.
  ix.first.assign(size_t(ix.count) + 1, 0);
  std::vector<int32_t> firstBucket(all.size()), lastBucket(all.size());
  for (size_t k = 0; k < all.size(); ++k) {
    firstBucket[k] = ProbeBucket(ix, all[k].ulo);
    lastBucket[k] = ProbeBucket(ix, all[k].uhi);
    if (lastBucket[k] - firstBucket[k] >= kMaxBucketSpan) {
      ix.wide.push_back(all[k]);
      lastBucket[k] = firstBucket[k] - 1;
    }
    for (int i = firstBucket[k]; i <= lastBucket[k]; ++i) ++ix.first[size_t(i) + 1];
  }
  for (int i = 0; i < ix.count; ++i) ix.first[size_t(i) + 1] += ix.first[size_t(i)];
  ix.entries.resize(size_t(ix.first[size_t(ix.count)]));
  std::vector<int32_t> fill(ix.first.begin(), ix.first.end() - 1);
  for (size_t k = 0; k < all.size(); ++k)
    for (int i = firstBucket[k]; i <= lastBucket[k]; ++i) ix.entries[size_t(fill[size_t(i)]++)] = all[k];
  for (int i = 0; i < ix.count; ++i)
    if (ix.first[size_t(i) + 1] - ix.first[size_t(i)] > 1)
      std::sort(ix.entries.begin() + ix.first[size_t(i)], ix.entries.begin() + ix.first[size_t(i) + 1], LaterEnd);
  std::sort(ix.wide.begin(), ix.wide.end(), LaterEnd);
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

// The crossings of g with the probe, for an edge g that does not lie wholly
// before `own`.
void TallyCrossing(double at, const GraphEdge* g, const GraphEdge* self, double own, ProbeTally* t) {
  if (at > own) {
    ++t->beyond;
  } else if (at == own) {
    ++t->at;
    if (g != self && (g->operand < self->operand || (g->operand == self->operand && g->serial < self->serial)))
      t->olderAt = true;
  }
}

void TallyEdge(const GraphEdge* g, const GraphEdge* self, int vertical, double c, double own, ProbeTally* t) {
  if (!g->start || !g->end) return;
  double at[kMaxCrossings];
  int n = AxisCrossings(g, vertical, c, at);
  for (int i = 0; i < n; ++i) TallyCrossing(at[i], g, self, own, t);
}

}  // namespace

ProbeTally TallyProbe(int operand, const GraphEdge* self, int vertical, double c, double own) {
  ProbeTally t{0, 0, false};
  if (!GraphOperands[operand].oldestEdge) return t;
  const ProbeIndex& ix = g_probeIndex[operand][vertical];
  // An edge lying wholly before `own` along the probe adds nothing.
  if (ix.built) {
    int bucket = ProbeBucket(ix, static_cast<int>(std::floor(c)));
    auto from = ix.entries.begin() + ix.first[size_t(bucket)], to = ix.entries.begin() + ix.first[size_t(bucket) + 1];
    auto tally = [&](const ProbeEntry& entry) {
      if (c < entry.ulo || c > entry.uhi) return;
      if (entry.curve) {
        TallyEdge(entry.edge, self, vertical, c, own, &t);
      } else if (c < entry.uhi) {
        // Half-open and unrounded, exactly as AxisCrossings reckons it.
        TallyCrossing(entry.wlo + (c - entry.ulo) * (entry.whi - entry.wlo) / (entry.uhi - entry.ulo), entry.edge,
                      self, own, &t);
      }
    };
    for (auto it = from; it != to && it->wmax >= own; ++it) tally(*it);
    for (auto it = ix.wide.begin(); it != ix.wide.end() && it->wmax >= own; ++it) tally(*it);
    return t;
  }
  auto w = [vertical](CoordPoint p) -> int { return vertical ? p.y : p.x; };
  for (const GraphEdge* g = GraphOperands[operand].oldestEdge; g; g = g->newer) {
    if (!g->start || !g->end) continue;
    int wmax = std::max(w(g->start->point), w(g->end->point));
    if (g->curve) wmax = std::max({wmax, w(g->startControl), w(g->endControl)});
    if (wmax >= own) TallyEdge(g, self, vertical, c, own, &t);
  }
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
