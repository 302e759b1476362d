// The four operations of the path boolean engine. Each opens the pool,
// builds its operands, combines them and writes the result; the pool's
// guard frees it on every way out.
#include "effects/booleans.h"

#include "effects/pathgraph.h"
#include "model/atoms.h"

namespace {

bool IsPathObject(const uint16_t* object) {
  // An old version kept for undo has bit 7 of its type byte set.
  return object && (AtomTypeByte(object) & 0x7F) == AT_INST && AtomLength(object) >= kInstHeaderWords;
}

// Runs one clip: operand 0 the scaled subpath, operand 1 already built by
// the caller's builder, intersection, then the polygon over the caller's array.
uint16_t FinishClip(CoordPoint* points, int16_t* count) {
  if (uint16_t st = CombineGraphs(0, 1, BOOL_INTERSECTION)) return st;
  int n = 0;
  if (uint16_t st = EmitPolygon(kResultOperand, points, &n)) return st;
  *count = static_cast<int16_t>(n);
  return 0;
}

}  // namespace

uint16_t SimplifyPath(const uint16_t* object, HGLOBAL bufferHandle) {
  if (!IsPathObject(object)) return 1;
  Coord box[4];
  if (FindBitmapBox(object, box)) return 0;
  GraphPoolScope pool;
  if (!pool.open) return 1;
  if (uint16_t st = GraphFromPath(object, 0)) return st;
  if (uint16_t st = PrepareGraph(0)) return st;
  if (uint16_t st = ResolveRegions(0, -1, BOOL_UNION)) return st;
  return EmitPathObject(kResultOperand, object, bufferHandle);
}

uint16_t BooleanPaths(const uint16_t* first, const uint16_t* second, int16_t mode, HGLOBAL bufferHandle) {
  if (!IsPathObject(first) || !IsPathObject(second)) return 1;
  if (mode < BOOL_INTERSECTION || mode > BOOL_DIFFERENCE) return 1;
  GraphPoolScope pool;
  if (!pool.open) return 1;
  if (uint16_t st = GraphFromPath(first, 0)) return st;
  if (uint16_t st = GraphFromPath(second, 1)) return st;
  if (uint16_t st = CombineGraphs(0, 1, mode)) return st;
  return EmitPathObject(kResultOperand, first, bufferHandle);
}

uint16_t ClipPolygonToPath(const uint16_t* subpath, double factor, CoordPoint* points, int16_t* count) {
  if (!subpath || !points || !count || *count < 0) return 1;
  GraphPoolScope pool;
  if (!pool.open) return 1;
  if (uint16_t st = GraphFromSubpath(subpath, factor, 0)) return st;
  if (uint16_t st = GraphFromPolygon(points, *count, 1)) return st;
  return FinishClip(points, count);
}

uint16_t ClipEllipseToPath(const uint16_t* subpath, double factor, CoordPoint* boxAndPoints, int16_t* count) {
  if (!subpath || !boxAndPoints || !count) return 1;
  GraphPoolScope pool;
  if (!pool.open) return 1;
  if (uint16_t st = GraphFromSubpath(subpath, factor, 0)) return st;
  if (uint16_t st = GraphFromEllipse(boxAndPoints, 1)) return st;
  return FinishClip(boxAndPoints, count);
}
