// The planar graph of one run: the record pool, the vertex and edge
// constructors, the builders from path objects, subpaths, polygons and
// ellipses, and the splitting of an edge at a crossing.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "effects/pathgraph.h"
#include "model/atoms.h"

GraphLists GraphOperands[kOperandCount];

namespace {

// Records are carved from 1024-byte blocks of global memory rather than one
// allocation each; the blocks are chained so that the whole pool goes at once.
constexpr size_t kPoolSpace = 1024;
struct PoolBlock {
  HGLOBAL handle;
  PoolBlock* previous;
  uint16_t used;
  alignas(std::max_align_t) unsigned char space[kPoolSpace];
};

PoolBlock* g_pool = nullptr;

PoolBlock* NewPoolBlock() {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(PoolBlock));
  if (!h) return nullptr;
  auto* block = static_cast<PoolBlock*>(GlobalLock(h));
  if (!block) {
    GlobalFree(h);
    return nullptr;
  }
  block->handle = h;
  block->previous = g_pool;
  block->used = 0;
  g_pool = block;
  return block;
}

void* PoolAlloc(size_t bytes) {
  bytes = (bytes + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  if (!g_pool) return nullptr;
  if (g_pool->used + bytes > kPoolSpace && !NewPoolBlock()) return nullptr;
  void* p = g_pool->space + g_pool->used;
  g_pool->used = static_cast<uint16_t>(g_pool->used + bytes);
  return p;
}

// Builds the contours of a run of point atoms. A subpath runs from a start
// atom (3 or 4) to the next start atom or the end of the input.
struct ContourBuilder {
  int operand;
  double factor;
  bool scaled;
  bool active;
  bool openStart;          // type 3: closed by a straight edge back to the first vertex
  GraphVertex* first;
  GraphVertex* last;
  GraphEdge* firstEdge;
  bool failed;
};

CoordPoint AtomPoint(const uint16_t* atom, int xWord, const ContourBuilder& b) {
  CoordPoint p{AtomShort(atom, xWord), AtomShort(atom, xWord + 1)};
  if (b.scaled) {
    p.x = RoundToShort(p.x * b.factor);
    p.y = RoundToShort(p.y * b.factor);
  }
  return p;
}

void FinishContour(ContourBuilder& b) {
  if (!b.active || b.failed) {
    b.active = false;
    return;
  }
  b.active = false;
  if (b.openStart) {
    // A lone start point has no outline; anything longer is closed back.
    if (b.last && b.last != b.first) {
      GraphEdge* e = NewGraphEdge(b.operand, 0, b.last, b.first);
      if (!e) b.failed = true;
    }
  } else if (b.firstEdge) {
    // A closed subpath is taken to end on its own start point, as the
    // drawing tools write it: the first edge starts at the last vertex.
    b.firstEdge->start = b.last;
    b.last->outgoing = b.firstEdge;
  }
}

void AddPointAtom(ContourBuilder& b, const uint16_t* atom) {
  if (b.failed) return;
  uint8_t type = AtomTypeByte(atom);
  switch (type) {
    case AT_START_POINT:
    case AT_MOVE_TO: {
      FinishContour(b);
      b.active = true;
      b.openStart = type == AT_START_POINT;
      b.first = b.last = nullptr;
      b.firstEdge = nullptr;
      if (b.openStart) {
        b.first = b.last = NewGraphVertex(b.operand, AtomPoint(atom, kPointX, b), 0);
        if (!b.first) b.failed = true;
      }
      return;
    }
    case AT_LINE_TO:
    case AT_CURVE_TO: {
      // A point atom before any start atom begins nothing.
      if (!b.active) return;
      bool curve = type == AT_CURVE_TO;
      CoordPoint to = AtomPoint(atom, curve ? kCurveEndX : kPointX, b);
      int16_t mark = curve && (AtomFlagByte(atom) & PF_CORNER) ? 1 : 0;
      GraphVertex* v = NewGraphVertex(b.operand, to, mark);
      GraphEdge* e = v ? NewGraphEdge(b.operand, curve ? 1 : 0, b.last, v) : nullptr;
      if (!e) {
        b.failed = true;
        return;
      }
      if (curve) {
        e->startControl = AtomPoint(atom, kCurveC1X, b);
        e->endControl = AtomPoint(atom, kCurveC2X, b);
      }
      if (!b.firstEdge) b.firstEdge = e;
      if (!b.first) b.first = v;
      b.last = v;
      return;
    }
    default:
      return;
  }
}

// Feeds the children of one container, bounded by its length.
void AddContainer(ContourBuilder& b, const uint16_t* container) {
  uint16_t len = AtomLength(container);
  uint16_t pos = kSubpathHeaderWords;
  while (pos < len && !b.failed) {
    const uint16_t* child = container + pos;
    uint16_t clen = AtomLength(child);
    if (clen == 0 || pos + clen > len) break;
    AddPointAtom(b, child);
    pos = static_cast<uint16_t>(pos + clen);
  }
}

uint16_t RectangleGraph(const Coord box[4], int operand) {
  CoordPoint corners[4] = {{box[kBoxXMin], box[kBoxYMin]},
                           {box[kBoxXMax], box[kBoxYMin]},
                           {box[kBoxXMax], box[kBoxYMax]},
                           {box[kBoxXMin], box[kBoxYMax]}};
  return GraphFromPolygon(corners, 4, operand);
}

CoordPoint RoundedLerp(double ax, double ay, double bx, double by, double t) {
  return CoordPoint{RoundToShort(ax + (bx - ax) * t), RoundToShort(ay + (by - ay) * t)};
}

Coord ClampShift(int v) { return static_cast<Coord>(v > 32767 ? 32767 : (v < -32767 ? -32767 : v)); }

}  // namespace

uint16_t OpenGraphPool() {
  CloseGraphPool();
  for (GraphLists& l : GraphOperands) l = GraphLists{};
  return NewPoolBlock() ? 0 : 1;
}

void CloseGraphPool() {
  while (g_pool) {
    PoolBlock* previous = g_pool->previous;
    HGLOBAL h = g_pool->handle;
    GlobalUnlock(h);
    GlobalFree(h);
    g_pool = previous;
  }
  for (GraphLists& l : GraphOperands) l = GraphLists{};
}

namespace {

// A fresh record at the newest end of its list.
template <typename Record>
void LinkNewest(Record* r, Record*& newest, Record*& oldest) {
  r->older = newest;
  if (newest) newest->newer = r;
  newest = r;
  if (!oldest) oldest = r;
}

}  // namespace

GraphVertex* NewGraphVertex(int operand, CoordPoint point, int16_t mark) {
  void* p = PoolAlloc(sizeof(GraphVertex));
  if (!p) return nullptr;
  auto* v = new (p) GraphVertex{};
  GraphLists& l = GraphOperands[operand];
  LinkNewest(v, l.newestVertex, l.oldestVertex);
  v->point = point;
  v->ring = v;
  v->mark = mark;
  return v;
}

GraphEdge* NewGraphEdge(int operand, int16_t curve, GraphVertex* start, GraphVertex* end) {
  void* p = PoolAlloc(sizeof(GraphEdge));
  if (!p) return nullptr;
  auto* e = new (p) GraphEdge{};
  GraphLists& l = GraphOperands[operand];
  LinkNewest(e, l.newestEdge, l.oldestEdge);
  e->orientation = 2;
  e->operand = static_cast<int16_t>(operand);
  e->curve = curve;
  e->start = start;
  e->end = end;
  if (start) start->outgoing = e;
  if (end) end->incoming = e;
  return e;
}

uint16_t FindBitmapBox(const uint16_t* object, Coord box[4]) {
  if (!object) return 0;
  uint16_t len = AtomLength(object);
  uint16_t pos = kInstHeaderWords;
  while (pos < len) {
    const uint16_t* atom = object + pos;
    uint16_t alen = AtomLength(atom);
    if (alen == 0 || pos + alen > len) break;
    if (AtomTypeByte(atom) == AT_SUBPATH) {
      uint16_t cpos = kSubpathHeaderWords;
      while (cpos < alen) {
        const uint16_t* child = atom + cpos;
        uint16_t clen = AtomLength(child);
        if (clen == 0 || cpos + clen > alen) break;
        if (AtomTypeByte(child) == AT_BITMAP && clen >= kBitmapPlacement + 4) {
          Coord x1 = AtomShort(child, kBitmapPlacement + kBoxXMin), x2 = AtomShort(child, kBitmapPlacement + kBoxXMax);
          Coord y1 = AtomShort(child, kBitmapPlacement + kBoxYMin), y2 = AtomShort(child, kBitmapPlacement + kBoxYMax);
          box[kBoxXMin] = x1 < x2 ? x1 : x2;
          box[kBoxXMax] = x1 < x2 ? x2 : x1;
          box[kBoxYMin] = y1 < y2 ? y1 : y2;
          box[kBoxYMax] = y1 < y2 ? y2 : y1;
          return 1;
        }
        cpos = static_cast<uint16_t>(cpos + clen);
      }
    }
    pos = static_cast<uint16_t>(pos + alen);
  }
  return 0;
}

uint16_t GraphFromPath(const uint16_t* object, int operand) {
  Coord box[4];
  if (FindBitmapBox(object, box)) {
    return RectangleGraph(box, operand);
  }
  ContourBuilder b{operand, 1.0, false, false, false, nullptr, nullptr, nullptr, false};
  uint16_t len = AtomLength(object);
  uint16_t pos = kInstHeaderWords;
  while (pos < len && !b.failed) {
    const uint16_t* atom = object + pos;
    uint16_t alen = AtomLength(atom);
    if (alen == 0 || pos + alen > len) break;
    if (AtomTypeByte(atom) == AT_SUBPATH) AddContainer(b, atom);
    pos = static_cast<uint16_t>(pos + alen);
  }
  FinishContour(b);
  return b.failed ? 1 : 0;
}

uint16_t GraphFromSubpath(const uint16_t* subpath, double factor, int operand) {
  ContourBuilder b{operand, factor, true, false, false, nullptr, nullptr, nullptr, false};
  AddContainer(b, subpath);
  FinishContour(b);
  return b.failed ? 1 : 0;
}

uint16_t GraphFromPolygon(const CoordPoint* points, int n, int operand) {
  if (n <= 0) return 0;
  GraphVertex* first = nullptr;
  GraphVertex* previous = nullptr;
  for (int i = 0; i < n; ++i) {
    GraphVertex* v = NewGraphVertex(operand, points[i], 0);
    if (!v) return 1;
    if (previous && !NewGraphEdge(operand, 0, previous, v)) return 1;
    if (!first) first = v;
    previous = v;
  }
  return NewGraphEdge(operand, 0, previous, first) ? 0 : 1;
}

uint16_t GraphFromEllipse(const CoordPoint corners[2], int operand) {
  // The box corners in order, then the side midpoints between them; edge i
  // bends around corner i from midpoint i-1 to midpoint i.
  const double k = 0.552284749830794;
  Coord x0 = corners[0].x, y0 = corners[0].y, x1 = corners[1].x, y1 = corners[1].y;
  CoordPoint c[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  CoordPoint m[4];
  for (int i = 0; i < 4; ++i) {
    const CoordPoint& a = c[i];
    const CoordPoint& b = c[(i + 1) % 4];
    m[i] = CoordPoint{static_cast<Coord>((a.x + b.x) >> 1), static_cast<Coord>((a.y + b.y) >> 1)};
  }
  GraphVertex* v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = NewGraphVertex(operand, m[i], 0);
    if (!v[i]) return 1;
  }
  for (int i = 0; i < 4; ++i) {
    const CoordPoint& from = m[(i + 3) % 4];
    const CoordPoint& to = m[i];
    GraphEdge* e = NewGraphEdge(operand, 1, v[(i + 3) % 4], v[i]);
    if (!e) return 1;
    e->startControl = RoundedLerp(from.x, from.y, c[i].x, c[i].y, k);
    e->endControl = RoundedLerp(to.x, to.y, c[i].x, c[i].y, k);
  }
  return 0;
}

uint16_t PrepareGraph(int operand) { return IntersectGraphs(operand, operand); }

uint16_t SplitEdge(GraphEdge* edge, CoordPoint point, double t) {
  if (t == 0.0 || t == 1.0) return 0;
  int operand = edge->operand;
  GraphVertex* v = NewGraphVertex(operand, point, 1);
  if (!v) return 1;
  GraphVertex* oldEnd = edge->end;
  GraphEdge* e = NewGraphEdge(operand, edge->curve, v, oldEnd);
  if (!e) return 1;
  e->orientation = edge->orientation;
  e->used = edge->used;
  edge->end = v;
  v->incoming = edge;
  v->outgoing = e;
  if (edge->curve) {
    // De Casteljau at t in doubles; the split point so computed may round
    // differently from the hit point, so the two controls next to the split
    // move by the difference and the halves meet exactly at the hit.
    double p0x = edge->start ? edge->start->point.x : point.x, p0y = edge->start ? edge->start->point.y : point.y;
    double c1x = edge->startControl.x, c1y = edge->startControl.y;
    double c2x = edge->endControl.x, c2y = edge->endControl.y;
    double p3x = oldEnd->point.x, p3y = oldEnd->point.y;
    double ax = p0x + (c1x - p0x) * t, ay = p0y + (c1y - p0y) * t;
    double bx = c1x + (c2x - c1x) * t, by = c1y + (c2y - c1y) * t;
    double cx = c2x + (p3x - c2x) * t, cy = c2y + (p3y - c2y) * t;
    double dx = ax + (bx - ax) * t, dy = ay + (by - ay) * t;
    double ex = bx + (cx - bx) * t, ey = by + (cy - by) * t;
    double sx = dx + (ex - dx) * t, sy = dy + (ey - dy) * t;
    int shiftX = point.x - RoundToShort(sx), shiftY = point.y - RoundToShort(sy);
    edge->startControl = CoordPoint{RoundToShort(ax), RoundToShort(ay)};
    edge->endControl = CoordPoint{ClampShift(RoundToShort(dx) + shiftX), ClampShift(RoundToShort(dy) + shiftY)};
    e->startControl = CoordPoint{ClampShift(RoundToShort(ex) + shiftX), ClampShift(RoundToShort(ey) + shiftY)};
    e->endControl = CoordPoint{RoundToShort(cx), RoundToShort(cy)};
  }
  return 0;
}
