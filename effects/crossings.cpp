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

struct PieceBox {
  int xmin, xmax, ymin, ymax;
};

PieceBox BoxOf(const BezierPiece& p) {
  PieceBox b{p.p[0].x, p.p[0].x, p.p[0].y, p.p[0].y};
  auto add = [&b](CoordPoint q) {
    b.xmin = std::min<int>(b.xmin, q.x);
    b.xmax = std::max<int>(b.xmax, q.x);
    b.ymin = std::min<int>(b.ymin, q.y);
    b.ymax = std::max<int>(b.ymax, q.y);
  };
  if (p.kind) {
    add(p.p[1]);
    add(p.p[2]);
  }
  add(p.p[3]);
  return b;
}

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

bool SameDPieces(const DPiece& a, const DPiece& b) {
  bool same = true, reversed = true;
  for (int i = 0; i < 4; ++i) {
    if (a.x[i] != b.x[i] || a.y[i] != b.y[i]) same = false;
    if (a.x[i] != b.x[3 - i] || a.y[i] != b.y[3 - i]) reversed = false;
  }
  return same || reversed;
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
void HalveDPiece(const DPiece& p, DPiece* first, DPiece* second) {
  auto halve = [](const double q[4], double f[4], double s[4]) {
    double a = (q[0] + q[1]) * 0.5, b = (q[1] + q[2]) * 0.5, c = (q[2] + q[3]) * 0.5;
    double d = (a + b) * 0.5, e = (b + c) * 0.5;
    double m = (d + e) * 0.5;
    f[0] = q[0], f[1] = a, f[2] = d, f[3] = m;
    s[0] = m, s[1] = e, s[2] = c, s[3] = q[3];
  };
  *first = DPiece{1, p.startFlag, {}, {}, 0};
  *second = DPiece{1, 0, {}, {}, p.endFlag};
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

BezierPiece EdgePiece(const GraphEdge* e) {
  BezierPiece p;
  p.kind = e->curve ? 1 : 0;
  p.startFlag = 1;
  p.endFlag = 1;
  p.p[0] = e->start->point;
  p.p[3] = e->end->point;
  p.p[1] = e->curve ? e->startControl : p.p[0];
  p.p[2] = e->curve ? e->endControl : p.p[3];
  return p;
}

bool AtWholeEnd(int16_t startFlag, int16_t endFlag, double t) {
  return (startFlag && t == 0.0) || (endFlag && t == 1.0);
}

// ---- Finding the edge pairs worth testing
//
// Two edges whose boxes (control boxes for curves) are apart never cross:
// both segment tests reject such a pair at once. Rather than offering every
// pair, the edges of the second operand are kept in the cells of a grid by
// their boxes (cached per edge), and each edge of the first is offered only
// the edges of the cells it spans whose boxes meet its own. The offered edges are taken
// in list order, and the edges that splits make during the pass over one
// edge after them, so the pairs are tested in the very order of a pass over
// all pairs and the splits come out the same.

// Below this many edges a plain pass over all pairs is quicker.
constexpr int kIndexMinEdges = 48;
// An edge whose box spans more cells than this is kept in a list of wide
// edges that every query looks through.
constexpr int kMaxBucketSpan = 32;
// No more cells than this many per edge.
constexpr int64_t kCellsPerEdge = 4;

// One axis of the grid: cells about as long as an edge's box on average, so
// that an edge lies in one or two of them.
struct GridAxis {
  int lo;
  int64_t span;
  int count;
};

int CellOf(const GridAxis& a, int v) {
  int64_t b = (int64_t(v) - a.lo) * a.count / a.span;
  return static_cast<int>(std::clamp<int64_t>(b, 0, a.count - 1));
}

PieceBox EdgeBox(const GraphEdge* e) {
  BezierPiece p = EdgePiece(e);
  return BoxOf(p);
}

bool BoxesMeet(const PieceBox& a, const PieceBox& b) {
  return !(a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin);
}

// One filing of an edge under a cell; a cell's filings are chained from the
// newest, so filing needs no allocation per cell.
struct CellEntry {
  int32_t serial;
  int32_t next;  // the cell's next older entry, -1 after the oldest
};

struct EdgeIndex {
  int operand;
  GridAxis x, y;
  std::vector<int32_t> newestEntry;          // by cell (row-major): -1 when empty
  std::vector<CellEntry> entries;
  std::vector<int32_t> wide;
  std::vector<GraphEdge*> edges;             // by serial: list order
  std::vector<PieceBox> boxes;               // by serial: the box it was last filed under
  std::vector<uint32_t> seen;                // by serial: the last query that listed it
  uint32_t query;
};

// Calls f with every cell the box spans; false when it spans too many.
template <typename F>
bool ForCells(const EdgeIndex& ix, const PieceBox& box, F f) {
  int c0 = CellOf(ix.x, box.xmin), c1 = CellOf(ix.x, box.xmax);
  int r0 = CellOf(ix.y, box.ymin), r1 = CellOf(ix.y, box.ymax);
  if (int64_t(c1 - c0 + 1) * (r1 - r0 + 1) > kMaxBucketSpan) return false;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) f(size_t(r) * size_t(ix.x.count) + size_t(c));
  return true;
}

// Files an edge under the buckets of its present box. An edge filed again
// after a split keeps its old entries; the query skips repeats.
void FileEdge(EdgeIndex& ix, int32_t serial) {
  PieceBox box = EdgeBox(ix.edges[serial]);
  // A refiled edge keeps the union of its boxes: its old entries stay.
  PieceBox& kept = ix.boxes[serial];
  kept = PieceBox{std::min(kept.xmin, box.xmin), std::max(kept.xmax, box.xmax), std::min(kept.ymin, box.ymin),
                  std::max(kept.ymax, box.ymax)};
  if (!ForCells(ix, box, [&](size_t cell) {
        ix.entries.push_back(CellEntry{serial, ix.newestEntry[cell]});
        ix.newestEntry[cell] = int32_t(ix.entries.size() - 1);
      }))
    ix.wide.push_back(serial);
}

// Gives serials to the operand's edges not yet in the index (those made
// since, newest last) and files them.
void FileNewEdges(EdgeIndex& ix) {
  GraphEdge* e = ix.edges.empty() ? GraphOperands[ix.operand].oldestEdge : ix.edges.back()->newer;
  for (; e; e = e->newer) {
    ix.edges.push_back(e);
    ix.seen.push_back(0);
    ix.boxes.push_back(PieceBox{32767, -32768, 32767, -32768});
    FileEdge(ix, static_cast<int32_t>(ix.edges.size() - 1));
  }
}

void BuildIndex(int operand, EdgeIndex& ix) {
  ix.operand = operand;
  ix.query = 0;
  int n = 0;
  PieceBox all{32767, -32768, 32767, -32768};
  int64_t widths = 0, heights = 0;
  for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer, ++n) {
    PieceBox box = EdgeBox(e);
    all = PieceBox{std::min(all.xmin, box.xmin), std::max(all.xmax, box.xmax), std::min(all.ymin, box.ymin),
                   std::max(all.ymax, box.ymax)};
    widths += box.xmax - box.xmin + 1;
    heights += box.ymax - box.ymin + 1;
  }
  n = std::max(n, 1);
  ix.x = GridAxis{all.xmin, std::max<int64_t>(1, int64_t(all.xmax) - all.xmin + 1), 1};
  ix.y = GridAxis{all.ymin, std::max<int64_t>(1, int64_t(all.ymax) - all.ymin + 1), 1};
  double cols = std::max(1.0, double(ix.x.span) / std::max<int64_t>(1, widths / n));
  double rows = std::max(1.0, double(ix.y.span) / std::max<int64_t>(1, heights / n));
  double limit = double(kCellsPerEdge) * n;
  if (cols * rows > limit) {
    double shrink = std::sqrt(limit / (cols * rows));
    cols = std::max(1.0, cols * shrink);
    rows = std::max(1.0, rows * shrink);
  }
  ix.x.count = int(cols);
  ix.y.count = int(rows);
  ix.newestEntry.assign(size_t(ix.x.count) * size_t(ix.y.count), -1);
  ix.entries.reserve(size_t(n) * 2);
  FileNewEdges(ix);
}

// The serials from `from` on of the edges whose boxes meet `box`, in list order.
void QueryIndex(EdgeIndex& ix, const PieceBox& box, int32_t from, std::vector<int32_t>& out) {
  out.clear();
  ++ix.query;
  auto offer = [&](int32_t serial) {
    if (serial < from || ix.seen[serial] == ix.query) return;
    ix.seen[serial] = ix.query;
    if (BoxesMeet(box, ix.boxes[serial])) out.push_back(serial);
  };
  // A query box too large for the cells looks at every edge.
  if (!ForCells(ix, box, [&](size_t cell) {
        for (int32_t i = ix.newestEntry[cell]; i >= 0; i = ix.entries[size_t(i)].next) offer(ix.entries[size_t(i)].serial);
      }))
    for (int32_t serial = from; serial < int32_t(ix.edges.size()); ++serial) offer(serial);
  for (int32_t serial : ix.wide) offer(serial);
  std::sort(out.begin(), out.end());
}

int CountEdges(int operand) {
  int n = 0;
  for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) ++n;
  return n;
}

// The edges a split has reshaped during the present IntersectGraphs: the
// shortened edge and its new part, each time.
std::vector<GraphEdge*> g_moved;

uint16_t SplitAndNote(GraphEdge* e, CoordPoint point, double t) {
  if (t == 0.0 || t == 1.0) return 0;
  if (SplitEdge(e, point, t)) return 1;
  g_moved.push_back(e);
  g_moved.push_back(e->end->outgoing);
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

// ---- Edges moved by rounding
//
// A crossing is rounded to whole units, so the two edges split there move by
// up to half a unit near it. An edge so moved can cross an edge it was
// tested against before the split, typically where it passes within a unit
// of a vertex of the other operand: unsplit, the crossing would leave one
// side of that vertex inside and the other outside with no junction between
// them. So after the pass over all pairs, the moved edges are tested again
// against every edge of the operand they cross, round after round, until a
// round moves none; each round's splits only move edges by less than a unit,
// and the rounds are bounded all the same.
constexpr int kMaxMovedRounds = 8;
constexpr size_t kIndexMinMoved = 64;

// Tests each moved edge (once, in the order they moved) against the edges
// of the other operand (for one operand: of that operand) whose boxes meet
// its own.
uint16_t RetestMoved(int a, int b, std::vector<GraphEdge*>& moved) {
  std::vector<GraphEdge*> order;
  std::sort(moved.begin(), moved.end());
  moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
  // Back to the order of the edge lists, so the splits do not depend on
  // where the pool put the records.
  for (int operand : {a, b}) {
    for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer)
      if (std::binary_search(moved.begin(), moved.end(), e)) order.push_back(e);
    if (a == b) break;
  }
  // Few moved edges (the usual case) are quicker looked up by a plain pass
  // than through an index built for them.
  EdgeIndex ix[2];
  bool many = order.size() >= kIndexMinMoved;
  bool indexed[2] = {many && CountEdges(a) >= kIndexMinEdges, many && a != b && CountEdges(b) >= kIndexMinEdges};
  if (indexed[0]) BuildIndex(a, ix[0]);
  if (indexed[1]) BuildIndex(b, ix[1]);
  std::vector<int32_t> offered;
  for (GraphEdge* e1 : order) {
    if (CheckUserAbort()) return 1;
    int other = a == b ? a : (e1->operand == a ? b : a);
    int which = other == a ? 0 : 1;
    bool split = false;
    if (!indexed[which]) {
      for (GraphEdge* e2 = GraphOperands[other].oldestEdge; e2; e2 = e2->newer)
        if (e2 != e1 && BoxesMeet(EdgeBox(e1), EdgeBox(e2)) && TestPair(e1, e2, &split)) return 1;
      continue;
    }
    EdgeIndex& x = ix[which];
    QueryIndex(x, EdgeBox(e1), 0, offered);
    GraphEdge* newestBefore = GraphOperands[other].newestEdge;
    for (int32_t serial : offered)
      if (x.edges[serial] != e1 && TestPair(e1, x.edges[serial], &split)) return 1;
    for (GraphEdge* e2 = newestBefore->newer; e2; e2 = e2->newer)
      if (e2 != e1 && TestPair(e1, e2, &split)) return 1;
    // What the splits made or reshaped is tested again next round; the
    // index only has to know the new edges for the rest of this one.
    FileNewEdges(x);
  }
  return 0;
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

int16_t IntersectDPieces(const DPiece& piece1, const DPiece& piece2, SegmentHit* hit, int depth) {
  DBox b1 = DBoxOf(piece1), b2 = DBoxOf(piece2);
  if (b1.xmax < b2.xmin || b2.xmax < b1.xmin || b1.ymax < b2.ymin || b2.ymax < b1.ymin) return 0;
  // Coincident curves do not intersect.
  if (SameDPieces(piece1, piece2)) return 0;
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
  if (split1) HalveDPiece(piece1, &a1, &a2);
  if (split2) HalveDPiece(piece2, &c1, &c2);
  if (split1 && !split2) {
    if (IntersectDPieces(a1, piece2, hit, depth + 1)) {
      hit->t1 *= 0.5;
      return 1;
    }
    if (IntersectDPieces(a2, piece2, hit, depth + 1)) {
      hit->t1 = (hit->t1 + 1) * 0.5;
      return 1;
    }
    return 0;
  }
  if (!split1 && split2) {
    if (IntersectDPieces(piece1, c1, hit, depth + 1)) {
      hit->t2 *= 0.5;
      return 1;
    }
    if (IntersectDPieces(piece1, c2, hit, depth + 1)) {
      hit->t2 = (hit->t2 + 1) * 0.5;
      return 1;
    }
    return 0;
  }
  const DPiece* halves1[2] = {&a1, &a2};
  const DPiece* halves2[2] = {&c1, &c2};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (IntersectDPieces(*halves1[i], *halves2[j], hit, depth + 1)) {
        hit->t1 = (hit->t1 + i) * 0.5;
        hit->t2 = (hit->t2 + j) * 0.5;
        return 1;
      }
  return 0;
}

}  // namespace

int16_t IntersectEdges(const GraphEdge* e1, const GraphEdge* e2, SegmentHit* hit) {
  if (!e1->start || !e1->end || !e2->start || !e2->end) return 0;
  if (!e1->curve && !e2->curve)
    return IntersectSegments(e1->start->point, e1->end->point, e2->start->point, e2->end->point, hit);
  BezierPiece p1 = EdgePiece(e1), p2 = EdgePiece(e2);
  return IntersectPieces(&p1, &p2, hit, 0);
}

uint16_t IntersectGraphs(int a, int b) {
  g_moved.clear();
  bool indexed = CountEdges(b) >= kIndexMinEdges;
  EdgeIndex ix;
  if (indexed) BuildIndex(b, ix);
  std::vector<int32_t> offered;
  int32_t serial1 = 0;  // e1's serial in the index when a and b are one operand
  for (GraphEdge* e1 = GraphOperands[a].oldestEdge; e1; e1 = e1->newer, ++serial1) {
    // Keeps the busy cursor moving; a stop asked for by the user ends the
    // run as a failure, with nothing written.
    if (CheckUserAbort()) return 1;
    bool split = false;
    if (!indexed) {
      for (GraphEdge* e2 = a == b ? e1->newer : GraphOperands[b].oldestEdge; e2; e2 = e2->newer)
        if (TestPair(e1, e2, &split)) return 1;
      continue;
    }
    // For one operand only the edges newer than e1 are its partners.
    QueryIndex(ix, EdgeBox(e1), a == b ? serial1 + 1 : 0, offered);
    GraphEdge* newestBefore = GraphOperands[b].newestEdge;
    for (int32_t serial : offered) {
      bool hit = false;
      if (TestPair(e1, ix.edges[serial], &hit)) return 1;
      // A split moves the controls next to the split point, so the shorter
      // edge's box may reach beyond its old one.
      if (hit) FileEdge(ix, serial);
    }
    // Edges made by those splits, as a pass over the list would reach them.
    for (GraphEdge* e2 = newestBefore->newer; e2; e2 = e2->newer)
      if (TestPair(e1, e2, &split)) return 1;
    FileNewEdges(ix);
  }
  for (int round = 0; round < kMaxMovedRounds && !g_moved.empty(); ++round) {
    std::vector<GraphEdge*> moved;
    moved.swap(g_moved);
    if (RetestMoved(a, b, moved)) return 1;
  }
  g_moved.clear();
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
// Digits of the radix sort of vertex keys: 32 bits in four passes.
constexpr int kKeyDigitBits = 8;
}  // namespace

void MergeCoincidentVertices(int a, int b) {
  // Links every vertex of a with every vertex of b on the same point (for one
  // operand: with every later vertex). Only pairs on one point do anything,
  // so the vertices are grouped by point first; within a group the pairs are
  // taken in the same order as a walk over all pairs would take them, which
  // gives the same rings.
  struct Entry {
    int32_t key;
    int32_t order;
    GraphVertex* v;
  };
  auto collect = [](int operand, std::vector<Entry>* out) {
    int32_t order = 0;
    for (GraphVertex* v = GraphOperands[operand].oldestVertex; v; v = v->newer)
      out->push_back(Entry{int32_t(uint32_t(uint16_t(v->point.x)) << 16 | uint16_t(v->point.y)), order++, v});
    // By key, and in list order within a key: a stable sort by digits of
    // the key (sign bit flipped, so the order is that of the signed keys),
    // the lowest digit first.
    std::vector<Entry> spare(out->size());
    for (int shift = 0; shift < 32; shift += kKeyDigitBits) {
      std::vector<uint32_t> start(size_t(1) << kKeyDigitBits, 0);
      auto digit = [shift](const Entry& e) {
        return ((uint32_t(e.key) ^ 0x80000000u) >> shift) & ((1u << kKeyDigitBits) - 1);
      };
      for (const Entry& e : *out) ++start[digit(e)];
      uint32_t sum = 0;
      for (uint32_t& s : start) {
        uint32_t count = s;
        s = sum;
        sum += count;
      }
      for (const Entry& e : *out) spare[start[digit(e)]++] = e;
      out->swap(spare);
    }
  };
  std::vector<Entry> va, vb;
  collect(a, &va);
  if (a != b) collect(b, &vb);
  const std::vector<Entry>& other = a == b ? va : vb;
  size_t j = 0;
  for (size_t i = 0; i < va.size();) {
    CheckUserAbort();
    size_t iEnd = i;
    while (iEnd < va.size() && va[iEnd].key == va[i].key) ++iEnd;
    while (j < other.size() && other[j].key < va[i].key) ++j;
    size_t jEnd = j;
    while (jEnd < other.size() && other[jEnd].key == va[i].key) ++jEnd;
    for (size_t p = i; p < iEnd; ++p)
      for (size_t q = (a == b ? p + 1 : j); q < jEnd; ++q) {
        GraphVertex* v = va[p].v;
        GraphVertex* w = other[q].v;
        if (!RingContains(v, w)) std::swap(v->ring, w->ring);
      }
    i = iEnd;
    if (a == b) j = iEnd;
  }
}
