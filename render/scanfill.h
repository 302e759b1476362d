// Two polygon primitives on device coordinates: clipping a closed polygon to
// an axis-aligned rectangle (so a fill can be limited to one tile or print
// band), and scan conversion with the even-odd rule that hands each
// horizontal span to a callback (the textured fill computes its texels span
// by span). The Shell sort serves the scan converter.
//
// Points are device coordinates, y growing downward, in the full int range:
// a point far outside the window keeps its position, so the edges towards
// it keep their slope.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The most points ClipPolygonToRect can produce for a polygon of n + 1
// points: an entry, an exit and a corner for each edge.
constexpr int ClipOutputCapacity(int n) { return 3 * (n + 1); }

// Clips the closed polygon points[0..n] (n is the index of the last point;
// the edge from point n back to point 0 is implied) to the rectangle, with
// the Liang-Barsky method and turning vertices at the corners, then removes
// repeated points and collinear points along the sides. The input points are
// only read. out holds outCapacity points; when the clipped polygon would
// not fit, nothing more is written and the result is "no polygon".
// *outLast receives the index of the last output point, or 0 when fewer than
// 3 points remain (or on overflow). Returns that index plus 1 before the
// zeroing (0 on overflow).
short ClipPolygonToRect(short n, const POINT* points, POINT* out, int outCapacity, short left,
                        short top, short right, short bottom, short* outLast);

// One span of a scan line, xLeft < xRight, both inside the clip rectangle.
using SpanCallback = void (*)(short y, short xLeft, short xRight);

// Fills the polygon of n points by the even-odd rule, calling span for every
// horizontal run clipped to clip (normalised first). Rows run from the
// polygon's top vertex to its bottom vertex inclusive. Returns 1 when the
// user stopped the drawing, else 0; with n below 1, or without memory for
// its working blocks, nothing is drawn and 0 is returned.
short ScanFillPolygon(short n, const POINT* points, const RECT* clip, SpanCallback span);

// One active edge of the scan converter: x at the current scan line and its
// change per line, both with 15 fraction bits in 64 bits, and the vertex the edge
// starts at (the edge runs to the next vertex, or to vertex 0 after the last).
struct ActiveEdge {
  int64_t x;
  int64_t dx;
  uint16_t vertex;
};

// Positive when a must come after b.
using SortComparator = short (*)(const void* a, const void* b);

// Shell sort in place with the gaps 1, 4, 13, 40, ... Elements are at most
// 256 bytes; larger ones (or a count below 2) leave the array as it is.
void ShellSort(void* base, short count, short elementSize, SortComparator cmp);

// Ascending x of two ActiveEdge records: -1 when a's x is not greater than
// b's, else 1.
short CompareEdgeX(const void* a, const void* b);
