// Probes for the even-odd rule: the crossings of an edge with an axis line,
// and the tallies of an operand's crossings along probes across edges.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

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

// The crossings of g with a probe, counted from the probe's own crossing.
void TallyCrossing(double at, const GraphEdge* g, const ProbeRequest& probe, ProbeTally* t) {
  const GraphEdge* self = probe.self;
  if (at > probe.own) {
    ++t->beyond;
  } else if (at == probe.own) {
    ++t->at;
    if (g != self && (g->operand < self->operand || (g->operand == self->operand && g->serial < self->serial)))
      t->olderAt = true;
  }
}

// The range an edge's box (control box for a curve) covers across the probes
// of one direction.
void EdgeRange(const GraphEdge* e, int vertical, int* lo, int* hi) {
  auto u = [vertical](CoordPoint p) -> int { return vertical ? p.x : p.y; };
  *lo = std::min(u(e->start->point), u(e->end->point));
  *hi = std::max(u(e->start->point), u(e->end->point));
  if (e->curve) {
    *lo = std::min({*lo, u(e->startControl), u(e->endControl)});
    *hi = std::max({*hi, u(e->startControl), u(e->endControl)});
  }
}

// What a curve's control points tell about its crossings with probe lines
// of one direction without cutting it: its extent across the lines, and
// whether it runs one way along their normal axis (its control points in
// order there), when it meets each line between its ends exactly once.
struct CurveSpan {
  int wlo, whi;
  bool monotone;
  int ulo, uhi;  // its ends along the normal axis
};

CurveSpan SpanOfCurve(const GraphEdge* e, int vertical) {
  auto u = [vertical](CoordPoint p) -> int { return vertical ? p.x : p.y; };
  auto w = [vertical](CoordPoint p) -> int { return vertical ? p.y : p.x; };
  const CoordPoint q[4] = {e->start->point, e->startControl, e->endControl, e->end->point};
  CurveSpan s{w(q[0]), w(q[0]), true, std::min(u(q[0]), u(q[3])), std::max(u(q[0]), u(q[3]))};
  bool up = true, down = true;
  for (int i = 1; i < 4; ++i) {
    s.wlo = std::min(s.wlo, w(q[i]));
    s.whi = std::max(s.whi, w(q[i]));
    up = up && u(q[i]) >= u(q[i - 1]);
    down = down && u(q[i]) <= u(q[i - 1]);
  }
  s.monotone = up || down;
  return s;
}

// Cutting a curve only takes midpoints, so every crossing lies within its
// control box (to rounding far below a unit). A curve wholly before a
// probe's own crossing adds nothing to its tally; one wholly beyond it that
// runs one way along the probe's normal axis adds one crossing when the
// line passes between its ends, counted half-open as the pieces are.
// Returns false when the curve must be cut.
bool TallyCurveAtOnce(const CurveSpan& s, const ProbeRequest& probe, ProbeTally* t) {
  if (s.whi < probe.own - 1.0) return true;
  if (s.wlo > probe.own + 1.0 && s.monotone) {
    if (probe.c >= s.ulo && probe.c < s.uhi) ++t->beyond;
    return true;
  }
  return false;
}

}  // namespace

void TallyProbes(int operand, const std::vector<ProbeRequest>& probes, std::vector<ProbeTally>* tallies) {
  tallies->assign(probes.size(), ProbeTally{0, 0, false});
  // The probes of each direction by their line; each edge then meets the
  // probes whose lines cross its range, found by a binary search, so the
  // edges are passed once whatever the number of probes.
  for (int vertical = 0; vertical < 2; ++vertical) {
    std::vector<std::pair<double, int32_t>> lines;
    for (size_t i = 0; i < probes.size(); ++i)
      if (probes[i].vertical == vertical) lines.push_back({probes[i].c, int32_t(i)});
    if (lines.empty()) continue;
    std::sort(lines.begin(), lines.end());
    double at[kMaxCrossings];
    for (const GraphEdge* g = GraphOperands[operand].oldestEdge; g; g = g->newer) {
      if (!g->start || !g->end) continue;
      int lo, hi;
      EdgeRange(g, vertical, &lo, &hi);
      auto it = std::lower_bound(lines.begin(), lines.end(), std::pair<double, int32_t>{double(lo), -1});
      CurveSpan span{};
      if (g->curve && it != lines.end() && it->first <= hi) span = SpanOfCurve(g, vertical);
      for (; it != lines.end() && it->first <= hi; ++it) {
        const ProbeRequest& probe = probes[size_t(it->second)];
        if (g->curve && TallyCurveAtOnce(span, probe, &(*tallies)[size_t(it->second)])) continue;
        int n = AxisCrossings(g, vertical, probe.c, at);
        for (int k = 0; k < n; ++k) TallyCrossing(at[k], g, probe, &(*tallies)[size_t(it->second)]);
      }
    }
  }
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
