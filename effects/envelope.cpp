// The envelope record, its grid and the point mapping; the dispatcher that
// every renderer, bounds routine, hit test and editor reaches them through.
#include "effects/envelope.h"

#include <win16/win16.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/globalblock.h"
#include "effects/envelopecommands.h"
#include "model/atoms.h"
#include "model/geometry.h"

namespace {

// Callers pair every build with one pop around one object, so one entry is
// in use in practice; four leave room for an object drawn while another is.
constexpr int kGridStackEntries = 4;
// A grid larger than this (a mesh read from a damaged file) is not built:
// the warp's 17 x 17 and the perspective's 9 x 9 are far below it.
constexpr int32_t kMaxGridPoints = 16384;

struct MeshInfo {
  Box box;
  EnvelopeMesh mesh;
};

struct GridEntry {
  HGLOBAL grid;  // 0 when the grid could not be built: nothing then maps
  MeshInfo mesh;
};

// The grid points are mapped through, locked while it is active.
struct ActiveGrid {
  HGLOBAL handle;
  const CoordPoint* points;  // null while no grid is active
  MeshInfo mesh;
  int nx, ny;
  int32_t cellW, cellH;

  const CoordPoint& At(int row, int column) const { return points[row * nx + column]; }
};

GridEntry gridStack[kGridStackEntries];
int stackTop = -1;     // index of the top grid, -1 when empty
int overflowDepth = 0;  // builds beyond the stack's room, each popped in turn
ActiveGrid active{};

// A record for the tests, bounded so that the repaints of a long session do
// not grow it.
constexpr size_t kJournalLimit = 4096;
std::vector<uint16_t> journal;

// ---- Reading the outline -------------------------------------------------------------

struct Cubic {
  CoordPoint p0, p1, p2, p3;
};

struct Outline {
  MeshInfo mesh{};
  std::vector<Cubic> curves;  // in outline order, each starting where the last ended
};

int Columns(const EnvelopeMesh& m) { return int{m.columns} * m.columnSubdivisions + 1; }
int Rows(const EnvelopeMesh& m) { return int{m.rows} * m.rowSubdivisions + 1; }
int CurveCount(const EnvelopeMesh& m) { return 2 * (int{m.columns} + m.rows); }

// The mesh atom, the start point and the curves of an envelope record. A
// record whose mesh is empty or whose outline lacks curves gives none: its
// grid would have holes.
bool ReadOutline(const uint16_t* envelope, Outline* out) {
  if (!envelope || AtomLength(envelope) < kSubpathHeaderWords) return false;
  bool haveMesh = false, haveStart = false;
  CoordPoint current{0, 0};
  for (const uint16_t* c : ChildAtoms(envelope, kSubpathHeaderWords)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if (type == AT_WARP_MESH && length >= kMeshWords && !haveMesh) {
      out->mesh.box = Box{AtomShort(c, kMeshBox + kBoxXMin), AtomShort(c, kMeshBox + kBoxXMax),
                          AtomShort(c, kMeshBox + kBoxYMin), AtomShort(c, kMeshBox + kBoxYMax)};
      out->mesh.mesh = EnvelopeMesh{AtomByte(c, kMeshBytesByte), AtomByte(c, kMeshBytesByte + 1),
                                    AtomByte(c, kMeshBytesByte + 2), AtomByte(c, kMeshBytesByte + 3)};
      haveMesh = true;
    } else if ((type == AT_MOVE_TO || type == AT_START_POINT) && length >= kPointWords && !haveStart) {
      current = AtomPoint(c, kPointX);
      haveStart = true;
    } else if (type == AT_CURVE_TO && length >= kCurveWords && haveStart) {
      Cubic k{current, AtomPoint(c, kCurveC1X), AtomPoint(c, kCurveC2X), AtomPoint(c, kCurveEndX)};
      out->curves.push_back(k);
      current = k.p3;
    }
  }
  const EnvelopeMesh& m = out->mesh.mesh;
  if (!haveMesh || !m.columns || !m.rows || !m.columnSubdivisions || !m.rowSubdivisions) return false;
  if (int32_t{Columns(m)} * Rows(m) > kMaxGridPoints) return false;
  return int(out->curves.size()) >= CurveCount(m);
}

// ---- Building the grid ---------------------------------------------------------------

Cubic Reversed(const Cubic& k) { return Cubic{k.p3, k.p2, k.p1, k.p0}; }

CoordPoint BezierPoint(const Cubic& k, double t) {
  double s = 1.0 - t;
  double a = s * s * s, b = 3.0 * s * s * t, c = 3.0 * s * t * t, d = t * t * t;
  return CoordPoint{RoundToShort(a * k.p0.x + b * k.p1.x + c * k.p2.x + d * k.p3.x),
                    RoundToShort(a * k.p0.y + b * k.p1.y + c * k.p2.y + d * k.p3.y)};
}

// Samples the curve at t = 0, 1/n, 2/n, ... while t stays at most 1, t
// accumulated step by step; place(s, point) receives sample s. For some n
// the accumulated steps pass 1 just before the last one: the end point then
// takes the last place, so no grid point is left unset.
template <typename Place>
void SampleCurve(const Cubic& k, int n, Place place) {
  const double step = 1.0 / n;
  int s = 0;
  for (double t = 0.0; t <= 1.0 && s <= n; t += step) place(s++, BezierPoint(k, t));
  if (s <= n) place(n, k.p3);
}

struct Grid {
  int nx, ny;
  CoordPoint* p;
  CoordPoint& At(int row, int column) { return p[row * nx + column]; }
};

// Row 0 from the top side, the last row from the bottom side, column 0 from
// the left side and the last column from the right side, each left to right
// or top to bottom; adjacent curves write their shared point twice.
void SampleBoundary(const Outline& o, Grid g) {
  const EnvelopeMesh& m = o.mesh.mesh;
  const int cs = m.columnSubdivisions, rs = m.rowSubdivisions;
  const Cubic* top = o.curves.data();
  const Cubic* right = top + m.columns;
  const Cubic* bottom = right + m.rows;
  const Cubic* left = bottom + m.columns;
  for (int k = 0; k < m.columns; ++k)
    SampleCurve(top[k], cs, [&](int s, CoordPoint p) { g.At(0, k * cs + s) = p; });
  for (int k = m.columns - 1; k >= 0; --k)
    SampleCurve(Reversed(bottom[k]), cs, [&](int s, CoordPoint p) { g.At(g.ny - 1, (m.columns - 1 - k) * cs + s) = p; });
  for (int k = m.rows - 1; k >= 0; --k)
    SampleCurve(Reversed(left[k]), rs, [&](int s, CoordPoint p) { g.At((m.rows - 1 - k) * rs + s, 0) = p; });
  for (int k = 0; k < m.rows; ++k)
    SampleCurve(right[k], rs, [&](int s, CoordPoint p) { g.At(k * rs + s, g.nx - 1) = p; });
}

// The sampled sides, kept apart from the grid that is filled over them.
struct Boundary {
  std::vector<CoordPoint> top, bottom, left, right;
  CoordPoint topLeft, topRight, bottomLeft, bottomRight;

  explicit Boundary(Grid g) : top(size_t(g.nx)), bottom(size_t(g.nx)), left(size_t(g.ny)), right(size_t(g.ny)) {
    for (int j = 0; j < g.nx; ++j) {
      top[size_t(j)] = g.At(0, j);
      bottom[size_t(j)] = g.At(g.ny - 1, j);
    }
    for (int i = 0; i < g.ny; ++i) {
      left[size_t(i)] = g.At(i, 0);
      right[size_t(i)] = g.At(i, g.nx - 1);
    }
    topLeft = g.At(0, 0);
    topRight = g.At(0, g.nx - 1);
    bottomLeft = g.At(g.ny - 1, 0);
    bottomRight = g.At(g.ny - 1, g.nx - 1);
  }
};

Coord TruncateToCoord(float v) {
  if (!(v == v)) return 0;
  return Coord(std::clamp(v, -32768.0f, 32767.0f));
}

// One coordinate of the bilinearly blended patch at row i, column j, in
// single precision and in the order that fixes its rounding.
float CoonsCoordinate(float u, float v, float top, float bottom, float left, float right, float tl, float tr,
                      float bl, float br) {
  float mu = 1.0f - u, mv = 1.0f - v;
  float s = u * ((bottom - mv * bl) - v * br) + v * (right - mu * tr);
  return (mu * (top - mv * tl) + s) + mv * left;
}

CoordPoint CoonsPoint(const Boundary& b, Grid g, int i, int j) {
  float u = float(i) / float(g.ny - 1);
  float v = float(j) / float(g.nx - 1);
  const CoordPoint &t = b.top[size_t(j)], &bo = b.bottom[size_t(j)], &l = b.left[size_t(i)], &r = b.right[size_t(i)];
  float x = CoonsCoordinate(u, v, t.x, bo.x, l.x, r.x, b.topLeft.x, b.topRight.x, b.bottomLeft.x, b.bottomRight.x);
  float y = CoonsCoordinate(u, v, t.y, bo.y, l.y, r.y, b.topLeft.y, b.topRight.y, b.bottomLeft.y, b.bottomRight.y);
  return CoordPoint{TruncateToCoord(x), TruncateToCoord(y)};
}

// A warp: every point below the top row and right of the left column, the
// last row and column included, blended from the four sides.
void FillWarp(Grid g) {
  Boundary b(g);
  for (int i = 1; i < g.ny; ++i)
    for (int j = 1; j < g.nx; ++j) g.At(i, j) = CoonsPoint(b, g, i, j);
}

// A perspective: every point but those of the last row and column where the
// line between the top and bottom samples of its column crosses the line
// between the left and right samples of its row. Where those lines are
// parallel (an outline folded flat) the point is taken from the blended
// patch instead, which lies on the same sides and keeps the grid whole.
void FillPerspective(Grid g) {
  Boundary b(g);
  for (int j = 0; j < g.ny - 1; ++j) {
    for (int i = 0; i < g.nx - 1; ++i) {
      const CoordPoint &t = b.top[size_t(i)], &bo = b.bottom[size_t(i)];
      const CoordPoint &l = b.left[size_t(j)], &r = b.right[size_t(j)];
      short at[2];
      if (LineIntersection(t.x, t.y, bo.x, bo.y, l.x, l.y, r.x, r.y, at))
        g.At(j, i) = CoordPoint{at[0], at[1]};
      else
        g.At(j, i) = CoonsPoint(b, g, j, i);
    }
  }
}

// Builds the grid of an envelope record into a new block; 0 when the record
// gives no outline or the block cannot be had.
HGLOBAL BuildGrid(const uint16_t* envelope, bool warp, MeshInfo* mesh) {
  Outline o;
  if (!ReadOutline(envelope, &o)) return HGLOBAL();
  *mesh = o.mesh;
  const int nx = Columns(o.mesh.mesh), ny = Rows(o.mesh.mesh);
  OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(nx) * DWORD(ny) * sizeof(CoordPoint)));
  if (!block.handle) return HGLOBAL();
  {
    GlobalLockRef lock(block.handle);
    if (!lock.data) return HGLOBAL();
    Grid g{nx, ny, lock.As<CoordPoint>()};
    SampleBoundary(o, g);
    if (warp)
      FillWarp(g);
    else
      FillPerspective(g);
  }
  return block.Release();
}

// ---- The stack ----------------------------------------------------------------------

void Deactivate() {
  if (active.points) GlobalUnlock(active.handle);
  active = ActiveGrid{};
}

int32_t CellSize(Coord a, Coord b, int points) {
  int32_t extent = std::abs(int32_t{b} - a);
  int32_t cell = points > 1 ? extent / (points - 1) : extent;
  return cell < 1 ? 1 : cell;
}

int16_t ActivateTopGrid() {
  Deactivate();
  if (overflowDepth > 0 || stackTop < 0) return 0;
  const GridEntry& e = gridStack[stackTop];
  const auto* points = e.grid ? static_cast<const CoordPoint*>(GlobalLock(e.grid)) : nullptr;
  if (!points) return 0;
  active.handle = e.grid;
  active.points = points;
  active.mesh = e.mesh;
  active.nx = Columns(e.mesh.mesh);
  active.ny = Rows(e.mesh.mesh);
  active.cellW = CellSize(e.mesh.box.xmin, e.mesh.box.xmax, active.nx);
  active.cellH = CellSize(e.mesh.box.ymin, e.mesh.box.ymax, active.ny);
  return 0;
}

// An envelope whose grid cannot be built still takes its place on the
// stack, so that the pop that ends its object does not take another's grid;
// while it is on top nothing maps.
int16_t PushGrid(const WarpRequest* request, bool warp) {
  if (stackTop + 1 >= kGridStackEntries) {
    ++overflowDepth;
    Deactivate();
    return 0;
  }
  GridEntry e{};
  const auto* envelope = request ? static_cast<const uint16_t*>(request->data) : nullptr;
  e.grid = BuildGrid(envelope, warp, &e.mesh);
  gridStack[++stackTop] = e;
  return 0;
}

int16_t PopGrid() {
  if (overflowDepth > 0) {
    --overflowDepth;
  } else if (stackTop >= 0) {
    Deactivate();
    if (gridStack[stackTop].grid) GlobalFree(gridStack[stackTop].grid);
    gridStack[stackTop--] = GridEntry{};
  } else {
    return 0;
  }
  if (stackTop >= 0) return ActivateTopGrid();
  Deactivate();
  return 0;
}

void FreeBlock(HGLOBAL* handle) {
  if (*handle) GlobalFree(*handle);
  *handle = HGLOBAL();
}

int16_t FreeAll() {
  Deactivate();
  for (int i = 0; i <= stackTop; ++i) FreeBlock(&gridStack[i].grid);
  stackTop = -1;
  overflowDepth = 0;
  FreeCopiedEnvelopes();
  return 0;
}

// ---- Mapping ------------------------------------------------------------------------

// Interpolates between the corners of the grid cell over the point, in
// integers with truncating divisions.
CoordPoint MapPoint(CoordPoint p) {
  const ActiveGrid& g = active;
  const Box& box = g.mesh.box;
  int32_t x = p.x, y = p.y;
  if (x < box.xmin) x = box.xmin;
  if (x > box.xmax) x = box.xmax;
  if (y < box.ymin) y = box.ymin;
  if (y > box.ymax) y = box.ymax;
  const int32_t dx = std::abs(x - box.xmin), dy = std::abs(y - box.ymin);
  // When the extent is no multiple of the cell, the points past the last
  // whole cell take the last column or row rather than staying unmapped.
  const int32_t col = std::min<int32_t>(dx / g.cellW, g.nx - 1);
  const int32_t col1 = std::min<int32_t>(col + 1, g.nx - 1);
  const int32_t rb = std::min<int32_t>(dy / g.cellH, g.ny - 1);
  const int32_t lower = g.ny - rb - 1;
  const int32_t upper = g.ny - std::min<int32_t>(rb + 1, g.ny - 1) - 1;
  const CoordPoint &ul = g.At(upper, col), &ur = g.At(upper, col1);
  const CoordPoint &ll = g.At(lower, col), &lr = g.At(lower, col1);
  const int64_t w = g.cellW, h = g.cellH;
  const int64_t offX = dx - col * w;
  const int64_t offY = (g.ny - 1 - upper) * h - dy;
  auto blend = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
    int64_t leftSide = ((h - offY) * a + offY * c) / h;
    int64_t rightSide = ((h - offY) * b + offY * d) / h;
    return Coord(std::clamp<int64_t>(((w - offX) * leftSide + offX * rightSide) / w, -32768, 32767));
  };
  return CoordPoint{blend(ul.x, ur.x, ll.x, lr.x), blend(ul.y, ur.y, ll.y, lr.y)};
}

int16_t MapPoints(WarpRequest* request) {
  if (!request || !request->data || !active.points) return 0;
  auto* xy = static_cast<int16_t*>(request->data);
  for (uint16_t i = 0; i < request->count; ++i) {
    CoordPoint p = MapPoint(CoordPoint{xy[2 * i], xy[2 * i + 1]});
    xy[2 * i] = p.x;
    xy[2 * i + 1] = p.y;
  }
  return 0;
}

// ---- Perspective sides --------------------------------------------------------------

double SideLength(CoordPoint a, CoordPoint b) {
  int32_t dx = int32_t{b.x} - a.x, dy = int32_t{b.y} - a.y;
  return IntHypotWide(dx, dy);
}

// from + d x (thirds x r / 3), the offset truncated towards zero; dividing
// last keeps whole thirds of a side exact.
Coord Offset(Coord from, int32_t d, double r, int thirds) {
  return Coord(std::clamp<int64_t>(from + int64_t(std::trunc(d * (thirds * r) / 3.0)), -32768, 32767));
}

// The two control points of the side s -> e, on the side, at r/3 and 2r/3
// of it from the end given.
void PlaceControls(uint16_t* curve, CoordPoint s, CoordPoint e, double r, bool fromEnd) {
  int32_t dx = int32_t{e.x} - s.x, dy = int32_t{e.y} - s.y;
  CoordPoint c1, c2;
  if (fromEnd) {
    c1 = CoordPoint{Offset(e.x, -dx, r, 2), Offset(e.y, -dy, r, 2)};
    c2 = CoordPoint{Offset(e.x, -dx, r, 1), Offset(e.y, -dy, r, 1)};
  } else {
    c1 = CoordPoint{Offset(s.x, dx, r, 1), Offset(s.y, dy, r, 1)};
    c2 = CoordPoint{Offset(s.x, dx, r, 2), Offset(s.y, dy, r, 2)};
  }
  SetAtomWord(curve, kCurveC1X, uint16_t(c1.x));
  SetAtomWord(curve, kCurveC1Y, uint16_t(c1.y));
  SetAtomWord(curve, kCurveC2X, uint16_t(c2.x));
  SetAtomWord(curve, kCurveC2Y, uint16_t(c2.y));
}

double Ratio(double a, double b) {
  double longer = std::max(a, b);
  return longer == 0.0 ? 0.0 : std::min(a, b) / longer;
}

// Straightens the four sides of a perspective and spaces their control
// points so that the grid lines bunch where the crossing sides are short,
// as lines drawn in perspective do.
int16_t RecalcPerspective(WarpRequest* request) {
  auto* envelope = request ? static_cast<uint16_t*>(request->data) : nullptr;
  Outline o;
  if (!ReadOutline(envelope, &o)) return 0;
  if (o.mesh.mesh.columns != 1 || o.mesh.mesh.rows != 1) return 0;
  uint16_t* curves[4];
  int found = 0;
  for (uint16_t* c : ChildAtoms(envelope, kSubpathHeaderWords)) {
    if (AtomTypeByte(c) == AT_CURVE_TO && AtomLength(c) >= kCurveWords) curves[found++] = c;
    if (found == 4) break;
  }
  if (found < 4) return 0;
  const CoordPoint tl = o.curves[0].p0, tr = o.curves[0].p3, br = o.curves[1].p3, bl = o.curves[2].p3;
  const double top = SideLength(tl, tr), right = SideLength(tr, br);
  const double bottom = SideLength(br, bl), left = SideLength(bl, tl);
  const double ratioH = Ratio(top, bottom), ratioV = Ratio(left, right);
  PlaceControls(curves[0], tl, tr, ratioV, left > right);
  PlaceControls(curves[1], tr, br, ratioH, !(bottom > top));
  PlaceControls(curves[2], br, bl, ratioV, !(left > right));
  PlaceControls(curves[3], bl, o.curves[3].p3, ratioH, bottom > top);
  return 0;
}

}  // namespace

// ---- The record ---------------------------------------------------------------------

uint16_t EnvelopeRecordWords(const EnvelopeMesh& mesh) {
  return uint16_t(kSubpathHeaderWords + kMeshWords + kPointWords + CurveCount(mesh) * kCurveWords);
}

uint16_t MakeEnvelopeRecord(uint16_t* dst, uint8_t type, const Box& box, const EnvelopeMesh& mesh) {
  const int m = mesh.columns, n = mesh.rows;
  if (!m || !n) return 0;
  uint16_t* lengthWord = nullptr;
  uint16_t at = MakeSubpathAtom(dst, &lengthWord, 0, box.xmin, box.xmax, box.ymin, box.ymax);
  SetAtomFlagByte(dst, 0x80);
  SetAtomTypeByte(dst, type);
  const Coord meshBox[4] = {box.xmin, box.xmax, box.ymin, box.ymax};
  at = uint16_t(at + MakeWarpMeshAtom(dst + at, meshBox, mesh.columns, mesh.rows, mesh.columnSubdivisions,
                                      mesh.rowSubdivisions, 0));
  at = uint16_t(at + MakeMoveToAtom(dst + at, PackPoint(box.xmin, box.ymax), 0x80));
  const int xmin = box.xmin, xmax = box.xmax, ymin = box.ymin, ymax = box.ymax;
  const int cw = (xmax - xmin + 1) / m, ch = (ymax - ymin + 1) / n, tw = cw / 3, th = ch / 3;
  auto c = [](int v) { return Coord(std::clamp(v, -32768, 32767)); };
  auto curve = [&](int ex, int ey, int c1x, int c1y, int c2x, int c2y, bool corner) {
    at = uint16_t(at + MakeCurveToAtom(dst + at, PackPoint(c(ex), c(ey)), PackPoint(c(c1x), c(c1y)),
                                       PackPoint(c(c2x), c(c2y)), 0, corner ? 0x90 : 0x80));
  };
  for (int k = 0; k < m; ++k) {
    if (k < m - 1) {
      int e = xmin + (k + 1) * cw;
      curve(e, ymax, xmin + k * cw + tw, ymax, e - tw, ymax, false);
    } else {
      curve(xmax, ymax, xmax - cw + tw, ymax, xmax - tw, ymax, true);
    }
  }
  for (int k = 0; k < n; ++k) {
    if (k < n - 1) {
      int e = ymax - (k + 1) * ch;
      curve(xmax, e, xmax, ymax - k * ch - th, xmax, e + th, false);
    } else {
      curve(xmax, ymin, xmax, ymin + ch - th, xmax, ymin + th, true);
    }
  }
  for (int k = 0; k < m; ++k) {
    int e = xmin + (m - 1 - k) * cw;
    curve(e, ymin, xmin + (m - k) * cw - tw, ymin, e + tw, ymin, k == m - 1);
  }
  for (int k = 0; k < n; ++k) {
    int e = ymax - (n - 1 - k) * ch;
    curve(xmin, e, xmin, ymax - (n - k) * ch + th, xmin, e - th, k == n - 1);
  }
  *lengthWord = at;
  return at;
}

// ---- The dispatcher -----------------------------------------------------------------

int16_t WarpCommand(uint16_t code, WarpRequest* request) {
  if (journal.size() < kJournalLimit) journal.push_back(code);
  switch (code) {
    case WC_BUILD_WARP:
      return PushGrid(request, true);
    case WC_BUILD_PERSPECTIVE:
      return PushGrid(request, false);
    case WC_FREE_ALL:
      return FreeAll();
    case WC_ACTIVATE:
    case WC_ACTIVATE_2:
      return ActivateTopGrid();
    case WC_MAP_POINTS:
    case WC_MAP_POINTS_2:
      return MapPoints(request);
    case WC_POP:
    case WC_POP_2:
      return PopGrid();
    case WC_RECALC_PERSPECTIVE:
      return RecalcPerspective(request);
    case WC_ADD_WARP:
    case WC_REMOVE_WARP:
    case WC_COPY_WARP:
    case WC_PASTE_WARP:
    case WC_ADD_PERSPECTIVE:
    case WC_REMOVE_PERSPECTIVE:
    case WC_COPY_PERSPECTIVE:
    case WC_PASTE_PERSPECTIVE:
      return EnvelopeCommand(code, request);
  }
  return 0;
}

const std::vector<uint16_t>& WarpCommandJournal() { return journal; }
void WarpCommandJournalClear() { journal.clear(); }
int WarpStackDepth() { return stackTop + 1 + overflowDepth; }

void InstallEnvelopeServices() {
  EnvelopeServices.warpCommand = WarpCommand;
  EnvelopeServices.pointInWarpedText = [](const uint16_t* text, Coord x, Coord y) -> uint16_t {
    int16_t index;
    return PointInWarpedText(text, CoordPoint{x, y}, &index);
  };
  EnvelopeServices.pointNearWarpedText = [](const uint16_t* text, Coord x, Coord y, int16_t tolerance) -> uint16_t {
    int16_t index;
    return PointNearWarpedText(text, x, y, tolerance, &index);
  };
  EnvelopeServices.pointNearWarpedPath = PointNearWarpedPath;
}
