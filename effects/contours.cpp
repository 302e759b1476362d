// Contours: the choice of the way on at a junction, the tracing of result
// contours, the combination of two operands by a boolean mode, and the
// output as a path object in the atom buffer or as a point polygon.
#include <cstdlib>
#include <cstring>

#include "base/busy.h"
#include "base/globalblock.h"
#include "effects/pathgraph.h"
#include "model/atoms.h"
#include "model/bounds.h"

namespace {

// Output atoms may start no later than this many bytes before the end of the
// buffer.
constexpr DWORD kBufferReserveBytes = 200;
constexpr int kNoDirection = 999999;

int WalkDirection(const GraphEdge* e, int mask) { return ((e->operand & mask) ^ e->orientation) & 1; }

// What a walk does with each edge it passes.
struct WalkSink {
  uint16_t (*step)(void* context, const GraphEdge* edge, int direction, const GraphVertex* reached);
  void* context;
};

// Walks one contour from startEdge; every edge passed is marked used.
uint16_t WalkContour(GraphEdge* startEdge, int turnFlag, int mask, const WalkSink& sink) {
  int d = WalkDirection(startEdge, mask);
  const GraphVertex* startVertex = d == 0 ? startEdge->start : startEdge->end;
  if (!startVertex) return 0;
  GraphEdge* current = startEdge;
  for (;;) {
    d = WalkDirection(current, mask);
    const GraphVertex* reached = d == 0 ? current->end : current->start;
    if (!reached) return 0;
    if (uint16_t st = sink.step(sink.context, current, d, reached)) return st;
    current->used = 1;
    if (RingContains(reached, startVertex)) return 0;
    GraphEdge* next;
    if (reached->ring == reached)
      next = d == 0 ? reached->outgoing : reached->incoming;
    else
      next = ChooseNextEdge(reached, current, turnFlag, mask);
    // A used edge ahead means the walk has joined a contour already traced
    // (possible where rounding upset the orientation); going on would never
    // come back to the start, so the contour ends here.
    if (!next || next->used) return 0;
    current = next;
  }
}

// ---- path output
struct PathWriter {
  uint16_t* base;
  DWORD bufferBytes;
  uint32_t pos;            // next word to write
  bool failed;
};

// Room for an atom of the given words at the write position: it must start
// within the buffer less its reserve and end inside the buffer.
bool Room(PathWriter& w, uint32_t words) {
  if (w.pos * 2 > w.bufferBytes - kBufferReserveBytes || (w.pos + words) * 2 > w.bufferBytes) {
    w.failed = true;
    return false;
  }
  return true;
}

uint16_t PathStep(void* context, const GraphEdge* edge, int direction, const GraphVertex* reached) {
  auto* w = static_cast<PathWriter*>(context);
  if (!edge->curve) {
    if (!Room(*w, kPointWords)) return 1;
    w->pos += MakeLineToAtom(w->base + w->pos, PackPoint(reached->point.x, reached->point.y), 0x80);
    return 0;
  }
  const GraphVertex* from = direction == 0 ? edge->start : edge->end;
  CoordPoint c1 = direction == 0 ? edge->startControl : edge->endControl;
  CoordPoint c2 = direction == 0 ? edge->endControl : edge->startControl;
  if (!Room(*w, kCurveWords)) return 1;
  short level = BezierLevel(from->point, c1, c2, reached->point);
  w->pos += MakeCurveToAtom(w->base + w->pos, PackPoint(reached->point.x, reached->point.y), PackPoint(c1.x, c1.y),
                            PackPoint(c2.x, c2.y), level, reached->mark ? 0x90 : 0x80);
  return 0;
}

// A straight edge without length starts no contour of its own; it would only
// give a subpath of one point.
bool ZeroLengthLine(const GraphEdge* e) {
  return !e->curve && e->start && e->end && SamePoint(e->start->point, e->end->point);
}

void ClearUsed(int operand) {
  for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) e->used = 0;
}

// The vertex a contour of the output starts from at edge e; null for an edge
// already walked, one without ends, or a straight edge without length
// (marked used, so no walk passes it either).
const GraphVertex* ContourStart(GraphEdge* e) {
  if (e->used) return nullptr;
  if (ZeroLengthLine(e)) {
    e->used = 1;
    return nullptr;
  }
  return (e->orientation & 1) == 0 ? e->start : e->end;
}

uint16_t WriteContours(int operand, PathWriter& w) {
  ClearUsed(operand);
  for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) {
    const GraphVertex* from = ContourStart(e);
    if (!from) continue;
    if (!Room(w, kPointWords)) return 1;
    w.pos += MakeMoveToAtom(w.base + w.pos, PackPoint(from->point.x, from->point.y), 0x80);
    if (uint16_t st = WalkContour(e, 1, 0, WalkSink{PathStep, &w})) return st;
  }
  return 0;
}

uint16_t WriteObject(int operand, const uint16_t* templateObject, PathWriter& w) {
  uint32_t objectAt = w.pos;
  if (!Room(w, kInstHeaderWords)) return 1;
  w.pos += MakePathInstHeader(w.base + w.pos, nullptr, AtomShort(templateObject, kInstGroupId));
  SetAtomFlagByte(w.base + objectAt, AtomFlagByte(templateObject));
  uint16_t len = AtomLength(templateObject);
  uint16_t pos = kInstHeaderWords;
  bool rebuilt = false;
  while (pos < len) {
    const uint16_t* atom = templateObject + pos;
    uint16_t alen = AtomLength(atom);
    if (alen == 0 || pos + alen > len) break;
    if (AtomTypeByte(atom) == AT_SUBPATH && !rebuilt) {
      // The first container is rebuilt: its style, fill and other non-point
      // children, then the contours.
      rebuilt = true;
      uint32_t containerAt = w.pos;
      if (!Room(w, kSubpathHeaderWords)) return 1;
      w.pos += MakeSubpathAtom(w.base + w.pos, nullptr, AtomShort(atom, kSubpathFlags), -32670, 32670, -32670, 32670);
      uint16_t cpos = kSubpathHeaderWords;
      while (cpos < alen) {
        const uint16_t* child = atom + cpos;
        uint16_t clen = AtomLength(child);
        if (clen == 0 || cpos + clen > alen) break;
        uint8_t type = AtomTypeByte(child);
        if (type < AT_START_POINT || type > AT_CURVE_TO) {
          if (!Room(w, clen)) return 1;
          std::memcpy(w.base + w.pos, child, clen * 2u);
          w.pos += clen;
        }
        cpos = static_cast<uint16_t>(cpos + clen);
      }
      if (uint16_t st = WriteContours(operand, w)) return st;
      if (w.pos - containerAt > kMaxAtomWords) return 1;
      SetAtomLength(w.base + containerAt, static_cast<uint16_t>(w.pos - containerAt));
    } else {
      if (!Room(w, alen)) return 1;
      std::memcpy(w.base + w.pos, atom, alen * 2u);
      w.pos += alen;
    }
    pos = static_cast<uint16_t>(pos + alen);
  }
  if (!rebuilt) {
    // A template without a container still gets the contours.
    uint32_t containerAt = w.pos;
    if (!Room(w, kSubpathHeaderWords)) return 1;
    w.pos += MakeSubpathAtom(w.base + w.pos, nullptr, 0, -32670, 32670, -32670, 32670);
    if (uint16_t st = WriteContours(operand, w)) return st;
    if (w.pos - containerAt > kMaxAtomWords) return 1;
    SetAtomLength(w.base + containerAt, static_cast<uint16_t>(w.pos - containerAt));
  }
  // The store keeps no record longer than one of its blocks can hold.
  if (w.pos - objectAt > kMaxAtomWords) return 1;
  SetAtomLength(w.base + objectAt, static_cast<uint16_t>(w.pos - objectAt));
  return 0;
}

// ---- polygon output
CoordPoint g_polygon[kClipMaxPoints];

struct PolygonWriter {
  int count;
};

uint16_t PutPoint(PolygonWriter& w, CoordPoint p) {
  if (w.count + 1 > kClipMaxPoints) return 1;
  g_polygon[w.count++] = p;
  return 0;
}

uint16_t PolygonStep(void* context, const GraphEdge* edge, int direction, const GraphVertex* reached) {
  auto* w = static_cast<PolygonWriter*>(context);
  if (!edge->curve) return PutPoint(*w, reached->point);
  const GraphVertex* from = direction == 0 ? edge->start : edge->end;
  CoordPoint c1 = direction == 0 ? edge->startControl : edge->endControl;
  CoordPoint c2 = direction == 0 ? edge->endControl : edge->startControl;
  short level = static_cast<short>(BezierLevel(from->point, c1, c2, reached->point) + 4);
  int n = (1 << level) + 1;
  if (w->count + n > kClipMaxPoints) return 1;
  w->count += FlattenBezierScaled(from->point, c1, c2, reached->point, level, g_polygon + w->count, 1.0);
  return 0;
}

}  // namespace

// The directions of an edge leaving point v at one of its ends: the primary
// towards the nearest control point that is not v (else the far end), the
// secondary one step further along. False when the edge has no direction.
bool LeavingDirections(const GraphEdge* e, bool atStart, CoordPoint v, int turnFlag, int* primary,
                       int* secondary) {
  CoordPoint farEnd = atStart ? e->end->point : e->start->point;
  CoordPoint p = farEnd, s = farEnd;
  if (e->curve) {
    CoordPoint nearControl = atStart ? e->startControl : e->endControl;
    CoordPoint otherControl = atStart ? e->endControl : e->startControl;
    if (!SamePoint(nearControl, v)) {
      p = nearControl;
      s = otherControl;
    } else if (!SamePoint(otherControl, v)) {
      p = otherControl;
    }
  }
  if (SamePoint(p, v)) return false;
  *primary = PseudoAngle(v, p);
  *secondary = PseudoAngle(v, s);
  if (turnFlag) {
    *primary = -*primary;
    *secondary = -*secondary;
  }
  return true;
}

// The candidate that turns least from the arrival edge (pseudo-angles of the
// first control points, then of the second on a tie).
GraphEdge* ChooseNextEdge(const GraphVertex* vertex, const GraphEdge* arrival, int turnFlag, int mask) {
  CoordPoint v = vertex->point;
  int r = 0, unused;
  // The arrival edge seen from the junction, pointing back along it.
  bool arrivedAtEnd = WalkDirection(arrival, mask) == 0;
  if (!LeavingDirections(arrival, !arrivedAtEnd, v, turnFlag, &r, &unused)) r = 0;
  GraphEdge* best = nullptr;
  int best1 = kNoDirection, best2 = kNoDirection;
  const GraphVertex* w = vertex;
  do {
    GraphEdge* edges[2] = {w->outgoing, w->incoming};
    for (GraphEdge* e : edges) {
      if (!e || e == arrival || e->used || !e->start || !e->end) continue;
      int d = WalkDirection(e, mask);
      const GraphVertex* farEnd = d == 0 ? e->end : e->start;
      if (SamePoint(farEnd->point, v)) continue;
      int primary, secondary;
      if (!LeavingDirections(e, d == 0, v, turnFlag, &primary, &secondary)) continue;
      int rel1 = primary - r + (primary < r ? kFullTurn : 0);
      int rel2 = secondary - r + (secondary <= r ? kFullTurn : 0);
      if (rel1 < best1 || (rel1 == best1 && rel2 < best2)) {
        best = e;
        best1 = rel1;
        best2 = rel2;
      }
    }
    w = w->ring;
  } while (w && w != vertex);
  return best;
}

uint16_t CombineGraphs(int first, int second, int16_t mode) {
  if (mode < BOOL_INTERSECTION || mode > BOOL_DIFFERENCE) return 1;
  if (uint16_t st = IntersectGraphs(first, second)) return st;
  return ResolveRegions(first, second, mode);
}

uint16_t EmitPathObject(int operand, const uint16_t* templateObject, HGLOBAL bufferHandle) {
  if (!GraphOperands[operand].oldestEdge) return 0;
  DWORD bytes = GlobalSize(bufferHandle);
  GlobalLockRef lock(bufferHandle);
  auto* base = lock.As<uint16_t>();
  if (!base || bytes < kBufferReserveBytes + 2) return 1;
  uint16_t count = AtomWord(base, 0);
  PathWriter w{base, bytes, count ? count : 1u, false};
  uint32_t objectAt = w.pos;
  uint16_t st = WriteObject(operand, templateObject, w);
  if (st == 0) {
    // The count is only set once the object is whole, so a failed run leaves
    // the buffer as it was.
    SetAtomWord(base, 0, w.pos == 1 ? 0 : static_cast<uint16_t>(w.pos));
    RecalcObjectBounds(base + objectAt);
  }
  return st;
}

uint16_t EmitPolygon(int operand, CoordPoint* points, int* count) {
  ClearUsed(operand);
  PolygonWriter w{0};
  int contours = 0;
  for (GraphEdge* e = GraphOperands[operand].oldestEdge; e; e = e->newer) {
    const GraphVertex* from = ContourStart(e);
    if (!from) continue;
    if (PutPoint(w, from->point)) return 1;
    if (uint16_t st = WalkContour(e, 1, 0, WalkSink{PolygonStep, &w})) return st;
    // Later contours are joined back to the very first point, so the whole
    // result fills as one alternate-mode polygon.
    if (contours++ > 0 && PutPoint(w, g_polygon[0])) return 1;
  }
  // The caller's points are replaced only by a complete result.
  std::memcpy(points, g_polygon, sizeof(CoordPoint) * w.count);
  *count = w.count;
  return 0;
}
