// Crossings: the orientation test, straight and curved segment intersection,
// the intersection of two graphs (or of one graph with itself) that splits
// every edge at every crossing, and the rings of coincident vertices.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/busy.h"
#include "effects/pathgraph.h"

namespace {

// Curve pieces whose control box fits this square, and whose control points
// lie within kFlatDistance of their chord, are taken as their chord; the
// recursion goes no deeper than kMaxPieceDepth.
constexpr int kFlatPieceSize = 30;
constexpr double kFlatDistance = 0.5;
constexpr int kMaxPieceDepth = 12;
// An edge pair is retested after each split that left the second edge
// ending inside; rounding can keep producing new hits near the split point,
// so the retests of one pair are bounded.
constexpr int kMaxPairRetests = 64;

// The pieces of the recursion are halved in doubles. Halving in whole units
// (each midpoint rounded down) lets the pieces drift from the curve by a
// unit or more per few levels, always the same way; a vertex of another
// edge a few units off the curve then lies on the wrong side of the chords
// and both crossings next to it are lost. Only the chords are rounded, each
// joint the same way for the two pieces that share it.
struct DPiece {
  int16_t kind;
  int16_t startFlag;
  double x[4], y[4];
  int16_t endFlag;
};

struct DBox {
  double xmin, xmax, ymin, ymax;
};

DPiece ToDPiece(const BezierPiece& p) {
  DPiece d{p.kind, p.startFlag, {}, {}, p.endFlag};
  for (int i = 0; i < 4; ++i) {
    const CoordPoint& q = p.kind || i == 0 || i == 3 ? p.p[i] : p.p[i == 1 ? 0 : 3];
    d.x[i] = q.x;
    d.y[i] = q.y;
  }
  return d;
}

DBox DBoxOf(const DPiece& p) {
  DBox b{p.x[0], p.x[0], p.y[0], p.y[0]};
  for (int i = 1; i < 4; ++i) {
    if (!p.kind && (i == 1 || i == 2)) continue;
    b.xmin = std::min(b.xmin, p.x[i]);
    b.xmax = std::max(b.xmax, p.x[i]);
    b.ymin = std::min(b.ymin, p.y[i]);
    b.ymax = std::max(b.ymax, p.y[i]);
  }
  return b;
}

bool DBoxesMeet(const DBox& b1, const DBox& b2) {
  return !(b1.xmax < b2.xmin || b2.xmax < b1.xmin || b1.ymax < b2.ymin || b2.ymax < b1.ymin);
}

// Pieces that differ mostly differ at their first point, where the test
// stops.
bool SameDPieces(const DPiece& a, const DPiece& b) {
  auto sameFrom = [&a, &b](bool reversed) {
    for (int i = 0; i < 4; ++i) {
      int j = reversed ? 3 - i : i;
      if (a.x[i] != b.x[j] || a.y[i] != b.y[j]) return false;
    }
    return true;
  };
  return sameFrom(false) || sameFrom(true);
}

// The control points within kFlatDistance of the chord (of the start point
// when the chord has no length).
bool NearlyStraight(const DPiece& p) {
  double dx = p.x[3] - p.x[0], dy = p.y[3] - p.y[0];
  double len2 = dx * dx + dy * dy;
  for (int i = 1; i <= 2; ++i) {
    double ex = p.x[i] - p.x[0], ey = p.y[i] - p.y[0];
    if (len2 == 0.0) {
      if (ex * ex + ey * ey > kFlatDistance * kFlatDistance) return false;
      continue;
    }
    double cross = dx * ey - dy * ex;
    if (cross * cross > kFlatDistance * kFlatDistance * len2) return false;
  }
  return true;
}

// Halves a cubic piece at its parameter midpoint by de Casteljau.
inline void HalveDPiece(const DPiece& p, DPiece* first, DPiece* second) {
  auto halve = [](const double q[4], double f[4], double s[4]) {
    double a = (q[0] + q[1]) * 0.5, b = (q[1] + q[2]) * 0.5, c = (q[2] + q[3]) * 0.5;
    double d = (a + b) * 0.5, e = (b + c) * 0.5;
    double m = (d + e) * 0.5;
    f[0] = q[0], f[1] = a, f[2] = d, f[3] = m;
    s[0] = m, s[1] = e, s[2] = c, s[3] = q[3];
  };
  first->kind = second->kind = 1;
  first->startFlag = p.startFlag;
  first->endFlag = second->startFlag = 0;
  second->endFlag = p.endFlag;
  halve(p.x, first->x, second->x);
  halve(p.y, first->y, second->y);
}

CoordPoint ChordEnd(const DPiece& p, int i) { return CoordPoint{RoundToShort(p.x[i]), RoundToShort(p.y[i])}; }

int16_t IntersectDPieces(const DPiece& piece1, const DPiece& piece2, SegmentHit* hit, int depth);

// Two curves that cross at a small angle run within a unit of each other
// for a long way on both sides of the crossing; their chords rounded to
// whole units then lie on one another and show no crossing. The chords in
// doubles still cross: such a crossing is taken when it lies inside both
// pieces (a joint of two pieces belongs to the second) and rounds to no end
// of a whole edge.
bool CrossUnrounded(const DPiece& a, const DPiece& b, SegmentHit* hit) {
  double ax = a.x[3] - a.x[0], ay = a.y[3] - a.y[0], bx = b.x[3] - b.x[0], by = b.y[3] - b.y[0];
  double denom = ax * by - ay * bx;
  if (denom == 0.0) return false;
  double cx = b.x[0] - a.x[0], cy = b.y[0] - a.y[0];
  double s = (cx * by - cy * bx) / denom, t = (cx * ay - cy * ax) / denom;
  if (!(s >= 0.0 && s < 1.0 && t >= 0.0 && t < 1.0)) return false;
  CoordPoint p{RoundToShort(a.x[0] + s * ax), RoundToShort(a.y[0] + s * ay)};
  auto atWholeEnd = [&p](const DPiece& q) {
    return (q.startFlag && SamePoint(p, ChordEnd(q, 0))) || (q.endFlag && SamePoint(p, ChordEnd(q, 3)));
  };
  if (atWholeEnd(a) || atWholeEnd(b)) return false;
  *hit = SegmentHit{s, t, p};
  return true;
}

bool AtWholeEnd(int16_t startFlag, int16_t endFlag, double t) {
  return (startFlag && t == 0.0) || (endFlag && t == 1.0);
}

// ---- Finding the edge pairs worth testing
//
// Two edges whose boxes (control boxes for curves) are apart never cross.
// The pairs whose boxes meet come from a grid of cells over all the edges
// of a round, each edge filed under the cells its box covers.

struct PieceBox {
  int xmin, xmax, ymin, ymax;
};

inline PieceBox EdgeBox(const GraphEdge* e) {
  PieceBox b{e->start->point.x, e->start->point.x, e->start->point.y, e->start->point.y};
  auto add = [&b](CoordPoint q) {
    b.xmin = std::min<int>(b.xmin, q.x);
    b.xmax = std::max<int>(b.xmax, q.x);
    b.ymin = std::min<int>(b.ymin, q.y);
    b.ymax = std::max<int>(b.ymax, q.y);
  };
  if (e->curve) {
    add(e->startControl);
    add(e->endControl);
  }
  add(e->end->point);
  return b;
}

// An edge as the search sees it: its box, and its end vertex when the
// search began: splits put the parts between the edge and that vertex, so
// the parts are walked from the edge along the outgoing links until it is
// reached again.
struct SweepItem {
  PieceBox box;
  GraphEdge* edge;
  GraphVertex* end;
};

struct EdgePair {
  int32_t first;
  int32_t second;
};

// The edges of a (and of b when it differs) as items.
void CollectItems(int a, int b, std::vector<SweepItem>* items) {
  items->clear();
  for (int side = 0; side < (a == b ? 1 : 2); ++side)
    for (GraphEdge* e = GraphOperands[side ? b : a].oldestEdge; e; e = e->newer) {
      if (!e->start || !e->end) continue;
      // A curve's parts may have their controls moved a unit beyond its
      // control box by rounded splits; a straight part stays inside.
      PieceBox box = EdgeBox(e);
      if (e->curve) box = PieceBox{box.xmin - 1, box.xmax + 1, box.ymin - 1, box.ymax + 1};
      items->push_back(SweepItem{box, e, e->end});
      e->moved = 0;
    }
}

// Cells of the grid: about as many as items, shaped to the items' mean box.
// An item spanning more cells than kMaxItemCells is paired by a plain pass
// over every item instead.
constexpr int kMaxItemCells = 16;

struct GridAxis {
  int lo;
  int64_t span;
  int count;
  double scale;  // cells per unit
};

int CellOf(const GridAxis& a, int v) {
  auto c = static_cast<int>((v - a.lo) * a.scale);
  return std::clamp(c, 0, a.count - 1);
}

bool BoxesMeet(const PieceBox& a, const PieceBox& b) {
  return !(a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin);
}

// The cells an item's box covers.
struct CellSpan {
  int c0, c1, r0, r1;
};

// Scratch arrays of the search, kept from run to run so that a run does not
// allocate them afresh.
struct SearchScratch {
  std::vector<SweepItem> items;
  std::vector<EdgePair> pairs;
  std::vector<EdgePair> stepwise;
  std::vector<CellSpan> spans;
  std::vector<int32_t> first;
  std::vector<int32_t> filed;
  std::vector<int32_t> fill;
  std::vector<int32_t> wide;
  std::vector<char> isWide;
  std::vector<char> touched;  // by item: a part moved in the round before
};
SearchScratch g_scratch;

// The pairs of items whose boxes meet. Each item is filed under the grid cells its
// box covers; a pair is found in every cell both cover, and kept only in
// the cell holding the lower left corner of the overlap of their boxes.
void GridPairs(const std::vector<SweepItem>& items, std::vector<EdgePair>* pairs) {
  pairs->clear();
  if (items.empty()) return;
  PieceBox all{32767, -32768, 32767, -32768};
  int64_t widths = 0, heights = 0;
  for (const SweepItem& it : items) {
    all = PieceBox{std::min(all.xmin, it.box.xmin), std::max(all.xmax, it.box.xmax), std::min(all.ymin, it.box.ymin),
                   std::max(all.ymax, it.box.ymax)};
    widths += it.box.xmax - it.box.xmin + 1;
    heights += it.box.ymax - it.box.ymin + 1;
  }
  auto n = int64_t(items.size());
  GridAxis gx{all.xmin, int64_t(all.xmax) - all.xmin + 1, 1, 0.0}, gy{all.ymin, int64_t(all.ymax) - all.ymin + 1, 1, 0.0};
  double cols = std::max(1.0, double(gx.span) / std::max<int64_t>(1, widths / n));
  double rows = std::max(1.0, double(gy.span) / std::max<int64_t>(1, heights / n));
  if (cols * rows > double(n)) {
    double shrink = std::sqrt(double(n) / (cols * rows));
    cols = std::max(1.0, cols * shrink);
    rows = std::max(1.0, rows * shrink);
  }
  gx.count = int(cols);
  gy.count = int(rows);
  gx.scale = double(gx.count) / double(gx.span);
  gy.scale = double(gy.count) / double(gy.span);
  size_t cells = size_t(gx.count) * size_t(gy.count);
  SearchScratch& g = g_scratch;
  g.spans.resize(items.size());
  g.first.assign(cells + 1, 0);
  g.wide.clear();
  g.isWide.assign(items.size(), 0);
  for (size_t i = 0; i < items.size(); ++i) {
    const PieceBox& b = items[i].box;
    CellSpan& s = g.spans[i];
    s = CellSpan{CellOf(gx, b.xmin), CellOf(gx, b.xmax), CellOf(gy, b.ymin), CellOf(gy, b.ymax)};
    if ((s.c1 - s.c0 + 1) * (s.r1 - s.r0 + 1) > kMaxItemCells) {
      g.wide.push_back(int32_t(i));
      g.isWide[i] = 1;
      continue;
    }
    for (int r = s.r0; r <= s.r1; ++r)
      for (int c = s.c0; c <= s.c1; ++c) ++g.first[size_t(r) * size_t(gx.count) + size_t(c) + 1];
  }
  for (size_t c = 0; c < cells; ++c) g.first[c + 1] += g.first[c];
  g.filed.resize(size_t(g.first[cells]));
  g.fill.assign(g.first.begin(), g.first.end() - 1);
  for (size_t i = 0; i < items.size(); ++i) {
    if (g.isWide[i]) continue;
    const CellSpan& s = g.spans[i];
    for (int r = s.r0; r <= s.r1; ++r)
      for (int c = s.c0; c <= s.c1; ++c) g.filed[size_t(g.fill[size_t(r) * size_t(gx.count) + size_t(c)]++)] = int32_t(i);
  }
  auto offer = [&](int32_t i, int32_t j) {
    const SweepItem& x = items[size_t(i)];
    const SweepItem& y = items[size_t(j)];
    if (!BoxesMeet(x.box, y.box)) return;
    pairs->push_back(EdgePair{std::min(i, j), std::max(i, j)});
  };
  // Cells grow with coordinates, so the corner of two boxes' overlap lies in
  // the cell of their larger first column and row.
  auto owned = [&](int32_t i, int32_t j, size_t cell) {
    const CellSpan& si = g.spans[size_t(i)];
    const CellSpan& sj = g.spans[size_t(j)];
    return size_t(std::max(si.r0, sj.r0)) * size_t(gx.count) + size_t(std::max(si.c0, sj.c0)) == cell;
  };
  for (size_t cell = 0; cell < cells; ++cell)
    for (int32_t p = g.first[cell]; p < g.first[cell + 1]; ++p)
      for (int32_t q = p + 1; q < g.first[cell + 1]; ++q)
        if (owned(g.filed[size_t(p)], g.filed[size_t(q)], cell)) offer(g.filed[size_t(p)], g.filed[size_t(q)]);
  // A wide item meets every other item, wide ones once.
  for (int32_t i : g.wide)
    for (size_t j = 0; j < items.size(); ++j)
      if (int32_t(j) != i && (!g.isWide[j] || int32_t(j) > i)) offer(i, int32_t(j));
}

// Whether a split has reshaped an edge since the present round began; the
// shortened edge and its new part are marked with the round (from 1).
bool g_movedAny = false;
int16_t g_round = 1;

uint16_t SplitAndNote(GraphEdge* e, CoordPoint point, double t) {
  if (t == 0.0 || t == 1.0) return 0;
  if (SplitEdge(e, point, t)) return 1;
  e->moved = e->end->outgoing->moved = g_round;
  g_movedAny = true;
  return 0;
}

// Tests e1 against e2, splitting both at a crossing, and again while the
// crossing leaves e2 ending inside (a further crossing along e1 may remain).
// *split tells whether e2 was split. 1 when a split failed.
uint16_t TestPair(GraphEdge* e1, GraphEdge* e2, bool* split) {
  for (int retests = 0;; ++retests) {
    SegmentHit hit;
    if (!IntersectEdges(e1, e2, &hit)) return 0;
    if (SplitAndNote(e1, hit.point, hit.t1)) return 1;
    if (SplitAndNote(e2, hit.point, hit.t2)) return 1;
    *split = true;
    // Both now end at the hit; what lies beyond it on e2 is its new part,
    // tested later.
    if (!(hit.t2 > 0.0 && hit.t2 < 1.0) || retests >= kMaxPairRetests) return 0;
  }
}

}  // namespace

int OrientationSign(CoordPoint p, CoordPoint s, CoordPoint e) {
  // Coordinate differences reach 65534, so the products need more than 32 bits.
  int64_t v = int64_t(e.x - s.x) * (p.y - s.y) - int64_t(e.y - s.y) * (p.x - s.x);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

double SegmentParameter(CoordPoint p, CoordPoint s, CoordPoint e) {
  int dx = e.x - s.x, dy = e.y - s.y;
  if (dx == 0 && dy == 0) return 0.0;
  if (std::abs(dx) > std::abs(dy)) return (static_cast<double>(p.x) - s.x) / dx;
  return (static_cast<double>(p.y) - s.y) / dy;
}

int16_t IntersectSegments(CoordPoint p1, CoordPoint p2, CoordPoint q1, CoordPoint q2, SegmentHit* hit) {
  if (std::max(p1.x, p2.x) < std::min(q1.x, q2.x) || std::max(q1.x, q2.x) < std::min(p1.x, p2.x) ||
      std::max(p1.y, p2.y) < std::min(q1.y, q2.y) || std::max(q1.y, q2.y) < std::min(p1.y, p2.y))
    return 0;
  int o1 = OrientationSign(p1, q1, q2), o2 = OrientationSign(p2, q1, q2);
  if (o1 == o2 && o1 != 0) return 0;
  int o3 = OrientationSign(q1, p1, p2), o4 = OrientationSign(q2, p1, p2);
  if (o3 == o4 && o3 != 0) return 0;
  if (o1 != 0 || o2 != 0 || o3 != 0 || o4 != 0) {
    if (SamePoint(p1, q1)) *hit = SegmentHit{0.0, 0.0, p1};
    else if (SamePoint(p1, q2)) *hit = SegmentHit{0.0, 1.0, p1};
    else if (SamePoint(p2, q1)) *hit = SegmentHit{1.0, 0.0, p2};
    else if (SamePoint(p2, q2)) *hit = SegmentHit{1.0, 1.0, p2};
    else {
      short pt[2];
      if (!LineIntersection(p1.x, p1.y, p2.x, p2.y, q1.x, q1.y, q2.x, q2.y, pt)) return 0;
      CoordPoint x{pt[0], pt[1]};
      *hit = SegmentHit{SegmentParameter(x, p1, p2), SegmentParameter(x, q1, q2), x};
    }
    return 1;
  }
  // Collinear: only an end point strictly inside the other segment counts.
  double t = SegmentParameter(p1, q1, q2);
  if (t > 0.0 && t < 1.0) {
    *hit = SegmentHit{0.0, t, p1};
    return 1;
  }
  t = SegmentParameter(p2, q1, q2);
  if (t > 0.0 && t < 1.0) {
    *hit = SegmentHit{1.0, t, p2};
    return 1;
  }
  t = SegmentParameter(q1, p1, p2);
  if (t > 0.0 && t < 1.0) {
    *hit = SegmentHit{t, 0.0, q1};
    return 1;
  }
  t = SegmentParameter(q2, p1, p2);
  if (t > 0.0 && t < 1.0) {
    *hit = SegmentHit{t, 1.0, q2};
    return 1;
  }
  return 0;
}

int16_t IntersectPieces(const BezierPiece* piece1, const BezierPiece* piece2, SegmentHit* hit, int depth) {
  return IntersectDPieces(ToDPiece(*piece1), ToDPiece(*piece2), hit, depth);
}

namespace {

// The box of a cubic piece: all four points count.
inline DBox CubicBox(const DPiece& p) {
  return DBox{std::min(std::min(p.x[0], p.x[1]), std::min(p.x[2], p.x[3])),
              std::max(std::max(p.x[0], p.x[1]), std::max(p.x[2], p.x[3])),
              std::min(std::min(p.y[0], p.y[1]), std::min(p.y[2], p.y[3])),
              std::max(std::max(p.y[0], p.y[1]), std::max(p.y[2], p.y[3]))};
}

// Two pieces that leave one whole-edge end P in directions a clear angle
// apart meet nowhere else. The search would follow both down to P, where
// the two chords from P report only P, and find nothing; the test below
// tells so at once. Each piece lies in the hull of its control points, and
// every chord of the search within the hull of its piece, rounded by less
// than a unit: when every control point other than P lies beyond
// kSharedEndReach of P and inside a wedge from P, the two wedges kSharedEndGap
// (a sine) on either side of a line through P, the rounded chords of the two
// pieces can only come together within a few units of P. There only the
// chords from P run (the search's pieces are longer than that), and those
// meet at P alone.
constexpr double kSharedEndReach = 8.0;
constexpr double kSharedEndGap = 0.2;

// Whether every control point of p other than P (at index at) lies beyond
// kSharedEndReach of P and within the wedge of directions v from P with
// side * (v . w) >= kSharedEndGap |v| |w|.
inline bool InWedge(const DPiece& p, int at, double wx, double wy, double side) {
  double w2 = wx * wx + wy * wy;
  for (int i = 0; i < 4; ++i) {
    if (i == at || (!p.kind && (i == 1 || i == 2))) continue;
    double dx = p.x[i] - p.x[at], dy = p.y[i] - p.y[at];
    double len2 = dx * dx + dy * dy;
    double along = side * (dx * wx + dy * wy);
    if (len2 < kSharedEndReach * kSharedEndReach || along <= 0.0 ||
        along * along < kSharedEndGap * kSharedEndGap * len2 * w2)
      return false;
  }
  return true;
}

bool ApartBeyondSharedEnd(const DPiece& a, const DPiece& b) {
  int ia = -1, ib = -1;
  for (int i : {0, 3}) {
    if (!(i ? a.endFlag : a.startFlag)) continue;
    for (int j : {0, 3})
      if ((j ? b.endFlag : b.startFlag) && a.x[i] == b.x[j] && a.y[i] == b.y[j]) {
        if (ia >= 0) return false;  // ends shared twice
        ia = i;
        ib = j;
      }
  }
  if (ia < 0) return false;
  // The line through P runs between the two chords from P: across the
  // difference of their directions.
  double ax = a.x[3 - ia] - a.x[ia], ay = a.y[3 - ia] - a.y[ia];
  double bx = b.x[3 - ib] - b.x[ib], by = b.y[3 - ib] - b.y[ib];
  double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  if (la == 0.0 || lb == 0.0) return false;
  double wx = ax * lb - bx * la, wy = ay * lb - by * la;
  return InWedge(a, ia, wx, wy, 1.0) && InWedge(b, ib, wx, wy, -1.0);
}

// The search on two pieces whose boxes b1 and b2 (given, as the caller has
// them) meet. Halves are only entered where their boxes meet.
int16_t IntersectBoxedPieces(const DPiece& piece1, const DBox& b1, const DPiece& piece2, const DBox& b2,
                             SegmentHit* hit, int depth) {
  // Coincident curves do not intersect.
  if (SameDPieces(piece1, piece2) || ApartBeyondSharedEnd(piece1, piece2)) return 0;
  auto wantsSplit = [depth](const DPiece& p, const DBox& b) {
    return depth < kMaxPieceDepth && p.kind == 1 &&
           (b.xmax - b.xmin > kFlatPieceSize || b.ymax - b.ymin > kFlatPieceSize || !NearlyStraight(p));
  };
  bool split1 = wantsSplit(piece1, b1), split2 = wantsSplit(piece2, b2);
  if (!split1 && !split2) {
    if (!IntersectSegments(ChordEnd(piece1, 0), ChordEnd(piece1, 3), ChordEnd(piece2, 0), ChordEnd(piece2, 3), hit) &&
        !CrossUnrounded(piece1, piece2, hit))
      return 0;
    // Adjacent edges of one contour must not report their shared vertex.
    if (AtWholeEnd(piece1.startFlag, piece1.endFlag, hit->t1) && AtWholeEnd(piece2.startFlag, piece2.endFlag, hit->t2))
      return 0;
    return 1;
  }
  DPiece a1, a2, c1, c2;
  if (split1 && !split2) {
    HalveDPiece(piece1, &a1, &a2);
    DBox h1 = CubicBox(a1);
    if (DBoxesMeet(h1, b2) && IntersectBoxedPieces(a1, h1, piece2, b2, hit, depth + 1)) {
      hit->t1 *= 0.5;
      return 1;
    }
    DBox h2 = CubicBox(a2);
    if (DBoxesMeet(h2, b2) && IntersectBoxedPieces(a2, h2, piece2, b2, hit, depth + 1)) {
      hit->t1 = (hit->t1 + 1) * 0.5;
      return 1;
    }
    return 0;
  }
  if (!split1 && split2) {
    HalveDPiece(piece2, &c1, &c2);
    DBox h1 = CubicBox(c1);
    if (DBoxesMeet(b1, h1) && IntersectBoxedPieces(piece1, b1, c1, h1, hit, depth + 1)) {
      hit->t2 *= 0.5;
      return 1;
    }
    DBox h2 = CubicBox(c2);
    if (DBoxesMeet(b1, h2) && IntersectBoxedPieces(piece1, b1, c2, h2, hit, depth + 1)) {
      hit->t2 = (hit->t2 + 1) * 0.5;
      return 1;
    }
    return 0;
  }
  HalveDPiece(piece1, &a1, &a2);
  HalveDPiece(piece2, &c1, &c2);
  const DPiece* halves1[2] = {&a1, &a2};
  const DPiece* halves2[2] = {&c1, &c2};
  // Each half meets two halves of the other piece: its box is taken once,
  // and pairs whose boxes are apart are not entered.
  const DBox boxes1[2] = {CubicBox(a1), CubicBox(a2)}, boxes2[2] = {CubicBox(c1), CubicBox(c2)};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (DBoxesMeet(boxes1[i], boxes2[j]) &&
          IntersectBoxedPieces(*halves1[i], boxes1[i], *halves2[j], boxes2[j], hit, depth + 1)) {
        hit->t1 = (hit->t1 + i) * 0.5;
        hit->t2 = (hit->t2 + j) * 0.5;
        return 1;
      }
  return 0;
}

int16_t IntersectDPieces(const DPiece& piece1, const DPiece& piece2, SegmentHit* hit, int depth) {
  DBox b1 = DBoxOf(piece1), b2 = DBoxOf(piece2);
  if (!DBoxesMeet(b1, b2)) return 0;
  return IntersectBoxedPieces(piece1, b1, piece2, b2, hit, depth);
}

}  // namespace

namespace {

// An edge as a piece in doubles, both ends whole-edge ends; a straight
// edge's controls are its ends.
DPiece EdgeDPiece(const GraphEdge* e) {
  CoordPoint s = e->start->point, t = e->end->point;
  CoordPoint c1 = e->curve ? e->startControl : s, c2 = e->curve ? e->endControl : t;
  return DPiece{int16_t(e->curve ? 1 : 0),
                1,
                {double(s.x), double(c1.x), double(c2.x), double(t.x)},
                {double(s.y), double(c1.y), double(c2.y), double(t.y)},
                1};
}

// A pair with a curve. Boxes apart (control boxes for curves) end the search
// before the pieces are made; it would end there at its first step.
int16_t IntersectCurveEdges(const GraphEdge* e1, const GraphEdge* e2, SegmentHit* hit) {
  PieceBox b1 = EdgeBox(e1), b2 = EdgeBox(e2);
  if (b1.xmax < b2.xmin || b2.xmax < b1.xmin || b1.ymax < b2.ymin || b2.ymax < b1.ymin) return 0;
  // An edge's box is that of its piece.
  auto box = [](const PieceBox& b) { return DBox{double(b.xmin), double(b.xmax), double(b.ymin), double(b.ymax)}; };
  return IntersectBoxedPieces(EdgeDPiece(e1), box(b1), EdgeDPiece(e2), box(b2), hit, 0);
}

}  // namespace

int16_t IntersectEdges(const GraphEdge* e1, const GraphEdge* e2, SegmentHit* hit) {
  if (!e1->start || !e1->end || !e2->start || !e2->end) return 0;
  if (!e1->curve && !e2->curve)
    return IntersectSegments(e1->start->point, e1->end->point, e2->start->point, e2->end->point, hit);
  return IntersectCurveEdges(e1, e2, hit);
}

namespace {

// Every point where two straight edges meet strictly inside one of them
// (a collinear overlap has up to two); returns their number.
int StraightHits(const GraphEdge* e1, const GraphEdge* e2, SegmentHit out[4]) {
  CoordPoint p1 = e1->start->point, p2 = e1->end->point, q1 = e2->start->point, q2 = e2->end->point;
  bool collinear = OrientationSign(p1, q1, q2) == 0 && OrientationSign(p2, q1, q2) == 0 &&
                   OrientationSign(q1, p1, p2) == 0 && OrientationSign(q2, p1, p2) == 0;
  if (!collinear) return IntersectSegments(p1, p2, q1, q2, &out[0]);
  int n = 0;
  auto inside = [](double t) { return t > 0.0 && t < 1.0; };
  for (CoordPoint p : {p1, p2}) {
    double t = SegmentParameter(p, q1, q2);
    if (inside(t)) out[n++] = SegmentHit{SamePoint(p, p1) ? 0.0 : 1.0, t, p};
  }
  for (CoordPoint q : {q1, q2}) {
    double t = SegmentParameter(q, p1, p2);
    if (inside(t)) out[n++] = SegmentHit{t, SamePoint(q, q1) ? 0.0 : 1.0, q};
  }
  return n;
}

// A crossing found on an edge before any was split there, with how far its
// rounded point lies along the edge.
// Points equally far along go by their coordinates, in the sense of the
// edge, so that an edge and its reverse pass the same points in turn.
struct EdgeHit {
  int32_t item;
  int64_t along;
  int32_t tie;
  CoordPoint point;
};

// The hits of a round, kept from run to run.
std::vector<EdgeHit> g_hits;

EdgeHit HitOn(int32_t item, const GraphEdge* e, CoordPoint p) {
  CoordPoint s = e->start->point, t = e->end->point;
  bool forward = t.x != s.x ? t.x > s.x : t.y > s.y;
  int32_t key = int32_t(p.x) * 65536 + p.y;
  return EdgeHit{item, int64_t(p.x - s.x) * (t.x - s.x) + int64_t(p.y - s.y) * (t.y - s.y), forward ? key : -key, p};
}

// Splits every straight edge at its hits, from its start on. The hits go in
// the order of their rounded points along the edge, so two crossings less
// than a unit apart never send a part back over the part before it; a hit
// on a point the edge already passes through adds nothing.
uint16_t SplitAtHits(const std::vector<SweepItem>& items, std::vector<EdgeHit>& hits) {
  std::sort(hits.begin(), hits.end(), [](const EdgeHit& x, const EdgeHit& y) {
    if (x.item != y.item) return x.item < y.item;
    return x.along != y.along ? x.along < y.along : x.tie < y.tie;
  });
  GraphEdge* piece = nullptr;
  int32_t item = -1;
  for (const EdgeHit& h : hits) {
    if (h.item != item) {
      item = h.item;
      piece = items[size_t(item)].edge;
    }
    if (SamePoint(h.point, piece->start->point) || SamePoint(h.point, piece->end->point)) continue;
    // A straight edge is split at the point; any parameter inside will do.
    if (SplitAndNote(piece, h.point, 0.5)) return 1;
    piece = piece->end->outgoing;
  }
  return 0;
}

// Tests every part of one item against every part of the other, splitting
// them at their crossings; parts made on the way are walked too.
// Parts whose boxes are apart are passed over without a test, which would
// find nothing; e1's box is taken again after every split.
uint16_t TestParts(const SweepItem& x, const SweepItem& y) {
  for (GraphEdge* e1 = x.edge;; e1 = e1->end->outgoing) {
    PieceBox b1 = EdgeBox(e1);
    for (GraphEdge* e2 = y.edge;; e2 = e2->end->outgoing) {
      if (BoxesMeet(b1, EdgeBox(e2))) {
        bool split = false;
        if (TestPair(e1, e2, &split)) return 1;
        if (split) b1 = EdgeBox(e1);
      }
      if (e2->end == y.end) break;
    }
    if (e1->end == x.end) break;
  }
  return 0;
}

// The first round of the crossing search over the edges of a and b (one
// operand when they are the same), within each and between them: the
// crossings of straight edges are all found first and each edge is split
// once at all of its own; pairs with a curve are split crossing by crossing.
// The items and pairs stay for the later rounds.
uint16_t FirstRound(int a, int b) {
  std::vector<SweepItem>& items = g_scratch.items;
  std::vector<EdgePair>& pairs = g_scratch.pairs;
  std::vector<EdgePair>& stepwise = g_scratch.stepwise;
  stepwise.clear();
  CollectItems(a, b, &items);
  if (CheckUserAbort()) return 1;
  GridPairs(items, &pairs);
  std::vector<EdgeHit>& hits = g_hits;
  hits.clear();
  for (const EdgePair& p : pairs) {
    const SweepItem& x = items[size_t(p.first)];
    const SweepItem& y = items[size_t(p.second)];
    if (x.edge->curve || y.edge->curve) {
      stepwise.push_back(p);
      continue;
    }
    SegmentHit found[4];
    int n = StraightHits(x.edge, y.edge, found);
    for (int i = 0; i < n; ++i) {
      if (found[i].t1 > 0.0 && found[i].t1 < 1.0) hits.push_back(HitOn(p.first, x.edge, found[i].point));
      if (found[i].t2 > 0.0 && found[i].t2 < 1.0) hits.push_back(HitOn(p.second, y.edge, found[i].point));
    }
  }
  if (CheckUserAbort()) return 1;
  if (SplitAtHits(items, hits)) return 1;
  for (size_t i = 0; i < stepwise.size(); ++i) {
    // Keeps the busy cursor moving; a stop asked for by the user ends the
    // run as a failure, with nothing written.
    if ((i & 255) == 0 && CheckUserAbort()) return 1;
    if (TestParts(items[size_t(stepwise[i].first)], items[size_t(stepwise[i].second)])) return 1;
  }
  return 0;
}

// ---- Edges moved by rounding
//
// A crossing is rounded to whole units, so the two edges split there move by
// up to half a unit near it. An edge so moved can cross an edge it was
// tested against before the split, typically where it passes within a unit
// of a vertex of the other operand: unsplit, the crossing would leave one
// side of that vertex inside and the other outside with no junction between
// them. So after the first round the parts of moved edges are tested again
// against the parts of the edges they were paired with, round after round,
// until a round moves none; each round's splits only move edges by less
// than a unit, and the rounds are bounded all the same.
constexpr int kMaxMovedRounds = 8;

// A later round: every pair of the first round with a part moved in the
// round before is tested again, part against part. A part lies within the
// box of the edge it came from (a rounded crossing stays inside it; a
// curve's box is taken a unit wider), so no other pair can have come to
// cross.
uint16_t RetestRound(int16_t round) {
  const std::vector<SweepItem>& items = g_scratch.items;
  std::vector<char>& touched = g_scratch.touched;
  touched.assign(items.size(), 0);
  for (size_t i = 0; i < items.size(); ++i)
    for (const GraphEdge* e = items[i].edge;; e = e->end->outgoing) {
      if (e->moved >= round) touched[i] = 1;
      if (e->end == items[i].end) break;
    }
  const std::vector<EdgePair>& pairs = g_scratch.pairs;
  for (size_t k = 0; k < pairs.size(); ++k) {
    if ((k & 1023) == 0 && CheckUserAbort()) return 1;
    const EdgePair& p = pairs[k];
    if ((touched[size_t(p.first)] || touched[size_t(p.second)]) &&
        TestParts(items[size_t(p.first)], items[size_t(p.second)]))
      return 1;
  }
  return 0;
}

}  // namespace

uint16_t IntersectGraphs(int a, int b) {
  g_movedAny = false;
  g_round = 1;
  if (FirstRound(a, b)) return 1;
  for (int16_t round = 1; round <= kMaxMovedRounds && g_movedAny; ++round) {
    g_movedAny = false;
    g_round = int16_t(round + 1);
    if (RetestRound(round)) return 1;
  }
  // Edges still marked after the last round keep no mark into the next run.
  for (int operand : {a, b})
    for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) e->moved = 0;
  MergeCoincidentVertices(a, b);
  return 0;
}

bool RingContains(const GraphVertex* ring, const GraphVertex* v) {
  const GraphVertex* w = ring;
  do {
    if (w == v) return true;
    w = w->ring;
  } while (w && w != ring);
  return false;
}

namespace {
// Digits of the radix sort of vertex keys: 32 bits in three passes.
constexpr int kKeyDigitBits = 11;

// A vertex by the key of its point; the sort's arrays are kept from run to
// run.
struct VertexEntry {
  int32_t key;
  GraphVertex* v;
};
std::vector<VertexEntry> g_vertexEntries;
std::vector<VertexEntry> g_vertexSpare;
std::vector<uint32_t> g_digitStarts;
}  // namespace

void MergeCoincidentVertices(int a, int b) {
  // Links all vertices of a and b (one operand when they are the same) on
  // one point into one ring, the same operand's among them: a round that
  // tests moved edges may split two edges of one operand at one point.
  // The vertices are grouped by point first; each group joins the ring of
  // its first vertex in list order.
  std::vector<VertexEntry>& all = g_vertexEntries;
  std::vector<VertexEntry>& spare = g_vertexSpare;
  all.clear();
  for (int operand : {a, b}) {
    for (GraphVertex* v = GraphOperands[operand].oldestVertex; v; v = v->newer)
      all.push_back(VertexEntry{int32_t(uint32_t(uint16_t(v->point.x)) << 16 | uint16_t(v->point.y)), v});
    if (a == b) break;
  }
  // By key, and in list order within a key: a stable sort by digits of the
  // key (sign bit flipped, so the order is that of the signed keys), the
  // lowest digit first.
  spare.resize(all.size());
  std::vector<uint32_t>& start = g_digitStarts;
  start.resize(size_t(1) << kKeyDigitBits);
  for (int shift = 0; shift < 32; shift += kKeyDigitBits) {
    std::fill(start.begin(), start.end(), 0u);
    auto digit = [shift](const VertexEntry& e) {
      return ((uint32_t(e.key) ^ 0x80000000u) >> shift) & ((1u << kKeyDigitBits) - 1);
    };
    for (const VertexEntry& e : all) ++start[digit(e)];
    uint32_t sum = 0;
    for (uint32_t& s : start) {
      uint32_t count = s;
      s = sum;
      sum += count;
    }
    for (const VertexEntry& e : all) spare[start[digit(e)]++] = e;
    all.swap(spare);
  }
  for (size_t i = 0; i < all.size();) {
    CheckUserAbort();
    size_t end = i + 1;
    for (; end < all.size() && all[end].key == all[i].key; ++end) {
      GraphVertex* v = all[i].v;
      GraphVertex* w = all[end].v;
      if (!RingContains(v, w)) std::swap(v->ring, w->ring);
    }
    i = end;
  }
}
