// Even-odd scan conversion with an active edge table in 64-bit fixed point
// (15 fraction bits, so a vertex far outside the 16-bit range keeps its true
// position and its edges their slope), and the Shell sort it uses for the vertex order and
// for the edges of each scan line (nearly sorted from one line to the next,
// which Shell sort handles cheaply).
#include "render/scanfill.h"

#include <cstring>

#include "base/busy.h"

namespace {

constexpr int kMaxSortElement = 256;

// The polygon and edge table of the scan fill in progress.
struct ScanState {
  const POINT* points;
  short n;
  ActiveEdge* edges;
  int edgeCount;
  int edgeCapacity;
};
ScanState scan;

int VertexX(int v) { return scan.points[v].x; }
int VertexY(int v) { return scan.points[v].y; }

int Successor(int v) { return v + 1 < scan.n ? v + 1 : 0; }
int Predecessor(int v) { return v > 0 ? v - 1 : scan.n - 1; }

// Ascending y of two vertex indices (16-bit words).
short CompareVertexY(const void* a, const void* b) {
  uint16_t ia, ib;
  std::memcpy(&ia, a, 2);
  std::memcpy(&ib, b, 2);
  return VertexY(ia) > VertexY(ib) ? 1 : -1;
}

// Appends the edge from vertex v to its successor, with its x at line y.
void InsertActiveEdge(short v, short y) {
  if (scan.edgeCount >= scan.edgeCapacity) return;
  int s = Successor(v);
  int px = VertexX(v), py = VertexY(v), qx = VertexX(s), qy = VertexY(s);
  if (qy < py) {
    std::swap(px, qx);
    std::swap(py, qy);
  }
  int64_t dx = qy != py ? (int64_t(qx) - px) * 32768 / (int64_t(qy) - py) : 0;
  int64_t x = int64_t(px) * 32768 + dx * (int64_t(y) - py);
  scan.edges[scan.edgeCount++] = ActiveEdge{x, dx, uint16_t(v)};
}

void RemoveActiveEdge(short v) {
  for (int i = 0; i < scan.edgeCount; ++i) {
    if (scan.edges[i].vertex != uint16_t(v)) continue;
    std::memmove(&scan.edges[i], &scan.edges[i + 1], (scan.edgeCount - i - 1) * sizeof(ActiveEdge));
    --scan.edgeCount;
    return;
  }
}

// Sorts the active edges by x and emits their pairs as spans of line y.
void EmitSpans(int y, int left, int right, SpanCallback span, bool advance) {
  ShellSort(scan.edges, short(scan.edgeCount), short(sizeof(ActiveEdge)), CompareEdgeX);
  for (int i = 0; i + 1 < scan.edgeCount; i += 2) {
    ActiveEdge& a = scan.edges[i];
    ActiveEdge& b = scan.edges[i + 1];
    int64_t xl = a.x >> 15;
    int64_t xr = b.x >> 15;
    if (xl < left) xl = left;
    if (xr > right) xr = right;
    if (xl < xr) span(short(y), short(xl), short(xr));
    if (advance) {
      a.x += a.dx;
      b.x += b.dx;
    }
  }
}

}  // namespace

short CompareEdgeX(const void* a, const void* b) {
  int64_t xa, xb;
  std::memcpy(&xa, static_cast<const char*>(a) + offsetof(ActiveEdge, x), sizeof xa);
  std::memcpy(&xb, static_cast<const char*>(b) + offsetof(ActiveEdge, x), sizeof xb);
  return xa <= xb ? -1 : 1;
}

void ShellSort(void* base, short count, short elementSize, SortComparator cmp) {
  if (count < 2 || elementSize <= 0 || elementSize > kMaxSortElement) return;
  auto* bytes = static_cast<unsigned char*>(base);
  auto at = [&](int i) { return bytes + size_t(i) * size_t(elementSize); };
  unsigned char taken[kMaxSortElement];
  int h = 1;
  while (h <= count / 9) h = 3 * h + 1;
  for (; h > 0; h /= 3) {
    for (int i = h; i < count; ++i) {
      std::memcpy(taken, at(i), elementSize);
      int j = i;
      while (j >= h && cmp(at(j - h), taken) > 0) {
        std::memcpy(at(j), at(j - h), elementSize);
        j -= h;
      }
      std::memcpy(at(j), taken, elementSize);
    }
  }
}

short ScanFillPolygon(short n, const POINT* points, const RECT* clip, SpanCallback span) {
  if (n < 1) return 0;
  HGLOBAL indexBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(n + 1) * 2);
  // One table entry per edge plus one spare; the entries are host records.
  HGLOBAL edgeBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(n + 1) * sizeof(ActiveEdge));
  auto* index = indexBlock ? static_cast<uint16_t*>(GlobalLock(indexBlock)) : nullptr;
  auto* edges = edgeBlock ? static_cast<ActiveEdge*>(GlobalLock(edgeBlock)) : nullptr;
  short stopped = 0;
  if (index && edges) {
    scan = ScanState{points, n, edges, 0, n + 1};
    for (int i = 0; i < n; ++i) index[i] = uint16_t(i);
    ShellSort(index, n, 2, CompareVertexY);

    int left = clip->left, right = clip->right, top = clip->top, bottom = clip->bottom;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    int ymin = VertexY(index[0]);
    int ymax = VertexY(index[n - 1]);

    int j = 0;
    int y = top > ymin ? top : ymin;
    int yEnd = bottom < ymax ? bottom : ymax;
    for (; y < yEnd && !stopped; ++y) {
      while (j < n && VertexY(index[j]) <= y) {
        int u = index[j];
        int p = Predecessor(u);
        int s = Successor(u);
        if (VertexY(p) < y)
          RemoveActiveEdge(short(p));
        else if (VertexY(p) > y)
          InsertActiveEdge(short(p), short(y));
        if (VertexY(s) < y)
          RemoveActiveEdge(short(u));
        else if (VertexY(s) > y)
          InsertActiveEdge(short(u), short(y));
        ++j;
      }
      EmitSpans(y, left, right, span, true);
      if (CheckUserAbort()) stopped = 1;
    }
    // The bottom row of the polygon: the edges as they stand at the line
    // where the walk stopped, without its vertex events.
    EmitSpans(y, left, right, span, false);
    scan = ScanState{};
  }
  if (index) GlobalUnlock(indexBlock);
  if (edges) GlobalUnlock(edgeBlock);
  if (indexBlock) GlobalFree(indexBlock);
  if (edgeBlock) GlobalFree(edgeBlock);
  return stopped;
}
