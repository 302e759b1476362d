// The built-in device's clipping: the clip rectangle and indicator
// elements, the effective rectangle the emulation clips against, the
// rectangle clip around each GDI drawing call, the clip levels that nest
// with their own attribute frames, and the polygon clip built from
// excluded rectangles row by row.
#include "cgi/gdiemulation.h"
#include "cgi/gdihandlers.h"
#include "cgi/utility.h"

#include <cgicurves.h>
#include <cgipacket.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace cgi {

namespace {

using cgicurves::RoundToCoord;
constexpr int16_t kPenUp = 0x7FFF;


void Order(int16_t& a, int16_t& b) {
  if (a > b) std::swap(a, b);
}

// The clip rectangle's corners in device units, ordered.
GdiBox DeviceClipRectangle(GdiDevice* d) {
  CgiPoint16 c[2] = {{d->clipRect[0], d->clipRect[1]}, {d->clipRect[2], d->clipRect[3]}};
  VdcToDevice(&d->transform, 2, c);
  GdiBox b{c[0].x, c[0].y, c[1].x, c[1].y};
  Order(b.x1, b.x2);
  Order(b.y1, b.y2);
  return b;
}

bool ClipIsVdcExtent(const GdiDevice* d) {
  auto same = [](int16_t a1, int16_t a2, int16_t b1, int16_t b2) {
    return std::min(a1, a2) == std::min(b1, b2) && std::max(a1, a2) == std::max(b1, b2);
  };
  return same(d->clipRect[0], d->clipRect[2], d->vdcExtent[0], d->vdcExtent[2]) &&
         same(d->clipRect[1], d->clipRect[3], d->vdcExtent[1], d->vdcExtent[3]);
}

struct Edge {
  double x0, y0, x1, y1;  // y0 < y1
};

// The edges of the rings (each closed back to its first point), horizontal
// ones left out.
std::vector<Edge> RingEdges(const CgiPoint16* points, const std::vector<int>& counts) {
  std::vector<Edge> edges;
  int at = 0;
  for (int c : counts) {
    for (int i = 0; i < c; ++i) {
      CgiPoint16 a = points[at + i], b = points[at + (i + 1) % c];
      if (a.x == kPenUp || b.x == kPenUp || a.y == b.y) continue;
      if (a.y < b.y) edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y)});
      else edges.push_back({double(b.x), double(b.y), double(a.x), double(a.y)});
    }
    at += c;
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
  return edges;
}

// Excludes the parts of the box's rows that lie outside the rings by the
// even-odd rule. Each row is sampled at its middle; the active edges are
// those that cross it, taken from the edge list sorted by top.
void ExcludeOutside(HDC dc, const GdiBox& box, const std::vector<Edge>& edges) {
  std::vector<const Edge*> active;
  std::vector<double> xs;
  size_t next = 0;
  for (int y = box.y1; y <= box.y2; ++y) {
    double yc = y + 0.5;
    while (next < edges.size() && edges[next].y0 <= yc) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= yc; }),
                 active.end());
    xs.clear();
    for (const Edge* e : active)
      if (e->y0 <= yc) xs.push_back(e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0));
    std::sort(xs.begin(), xs.end());
    // Outside: from the box's left to the first crossing, between the
    // second and third, ..., from the last to the box's right.
    int left = box.x1;
    for (size_t i = 0; i <= xs.size(); i += 2) {
      int right = i < xs.size() ? RoundToCoord(xs[i]) : box.x2 + 1;
      right = std::min(right, box.x2 + 1);
      if (right > left) ExcludeClipRect(dc, left, y, right, y + 1);
      if (i + 1 < xs.size()) left = std::max<int>(left, RoundToCoord(xs[i + 1]));
    }
  }
}

}  // namespace

GdiBox PointsBoundingBox(const CgiPoint16* points, int n) {
  GdiBox b{32767, 32767, -32767, -32767};
  for (int i = 0; i < n; ++i) {
    if (points[i].x == kPenUp) continue;
    b.x1 = std::min(b.x1, points[i].x);
    b.y1 = std::min(b.y1, points[i].y);
    b.x2 = std::max(b.x2, points[i].x);
    b.y2 = std::max(b.y2, points[i].y);
  }
  return b;
}

int ClipOutcode(int16_t x, int16_t y) {
  const int16_t* r = TheDevice()->effectiveClip;
  return (x < r[0] ? 1 : 0) | (x > r[2] ? 2 : 0) | (y < r[1] ? 4 : 0) | (y > r[3] ? 8 : 0);
}

int16_t ClipBoxOutcode(GdiBox& box) {
  GdiDevice* d = TheDevice();
  if (!(d->clipActive & 1)) return d->clipActive;
  int codes[4] = {ClipOutcode(box.x1, box.y1), ClipOutcode(box.x2, box.y1), ClipOutcode(box.x1, box.y2),
                  ClipOutcode(box.x2, box.y2)};
  int16_t result = d->clipActive;
  if (codes[0] & codes[1] & codes[2] & codes[3]) {
    result = -1;
  } else if (codes[0] | codes[1] | codes[2] | codes[3]) {
    const int16_t* r = d->effectiveClip;
    box = {std::clamp(box.x1, r[0], r[2]), std::clamp(box.y1, r[1], r[3]), std::clamp(box.x2, r[0], r[2]),
           std::clamp(box.y2, r[1], r[3])};
    result = 2;
  }
  d->clipActive = result;
  return result;
}

void UpdateEffectiveClip() {
  GdiDevice* d = TheDevice();
  if (!d) return;
  if (d->clipIndicator == 2) {
    std::copy(d->surfaceLimits, d->surfaceLimits + 4, d->effectiveClip);
    d->clipActive = 1;
  } else if (d->clipIndicator == 1) {
    GdiBox b = DeviceClipRectangle(d);
    int16_t v[4] = {d->deviceViewport[0], d->deviceViewport[1], d->deviceViewport[2], d->deviceViewport[3]};
    Order(v[0], v[2]);
    Order(v[1], v[3]);
    int16_t r[4] = {std::max(b.x1, v[0]), std::max(b.y1, v[1]), std::min(b.x2, v[2]), std::min(b.y2, v[3])};
    std::copy(r, r + 4, d->effectiveClip);
    d->clipActive = 1;
  } else {
    d->clipActive = 0;
  }
}

bool SaveClipState() {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s || !s->outputDc || d->clipIndicator != 1 || ClipIsVdcExtent(d)) return false;
  GdiBox b = DeviceClipRectangle(d);
  if (!SaveDC(s->outputDc)) return false;
  // The rectangle's far edges are inside it: the clip ends one unit beyond.
  IntersectClipRect(s->outputDc, b.x1, b.y1, b.x2 + 1, b.y2 + 1);
  return true;
}

ClipScope::ClipScope() : saved_(SaveClipState()) {}
ClipScope::~ClipScope() {
  if (saved_) RestoreDC(TheDrawState()->outputDc, -1);
}

bool PushClipLevel() {
  GdiDrawState* s = TheDrawState();
  if (!s || !s->frames || !s->outputDc) return false;
  uint16_t capacity = std::max<uint16_t>(s->frameCapacity, 1);
  int level = s->clipLevel + 1;
  if (level >= capacity) {
    if (level >= 0x7FFF) {
      _PUSH_ER(CGI_ERR_MEMORY);
      return false;
    }
    GlobalUnlock(s->framesHandle);
    HGLOBAL grown = GlobalReAlloc(s->framesHandle, DWORD((level + 1) * sizeof(GdiAttributeFrame)), GMEM_MOVEABLE);
    if (grown) s->framesHandle = grown;
    s->frames = static_cast<GdiAttributeFrame*>(GlobalLock(s->framesHandle));
    if (!grown || !s->frames) {
      _PUSH_ER(CGI_ERR_MEMORY);
      return false;
    }
    s->frameCapacity = uint16_t(level + 1);
  }
  SaveDC(s->outputDc);
  s->frames[level] = s->frames[level - 1];
  s->frames[level].pen = HPEN();
  s->frames[level].brush = HBRUSH();
  s->frames[level].patternBitmap = HBITMAP();
  s->frames[level].font = HFONT();
  s->clipLevel = int16_t(level);
  return true;
}

void PopClipLevel() {
  GdiDrawState* s = TheDrawState();
  if (!s || !s->frames || s->clipLevel <= 0) return;
  GdiAttributeFrame& popped = s->frames[s->clipLevel];
  GdiAttributeFrame& lower = s->frames[s->clipLevel - 1];
  HDC dc = s->outputDc;
  SelectObject(dc, lower.pen ? HGDIOBJ(lower.pen) : GetStockObject(NULL_PEN));
  SelectObject(dc, lower.brush ? HGDIOBJ(lower.brush) : GetStockObject(LTGRAY_BRUSH));
  if (popped.pen) DeleteObject(popped.pen);
  if (popped.brush) DeleteObject(popped.brush);
  if (popped.patternBitmap) DeleteObject(popped.patternBitmap);
  popped.pen = HPEN();
  popped.brush = HBRUSH();
  popped.patternBitmap = HBITMAP();
  RestoreDC(dc, -1);
  // The restored DC has the lower level's font selected again.
  if (popped.font) DeleteObject(popped.font);
  popped.font = HFONT();
  s->clipLevel = int16_t(s->clipLevel - 1);
  // The caches described the popped level's objects.
  s->penCache = {-1, -1, -1};
  s->brushCache = {-1, -1, -1};
}

void ClipToPolygon(int16_t n, const CgiPoint16* points) {
  GdiDrawState* s = TheDrawState();
  if (!s || n < 1 || !points || !PushClipLevel()) return;
  std::vector<CgiPoint16> ring(points, points + n);
  std::vector<int> counts;
  int total = 0;
  for (uint16_t i = 0; i < s->polygonSetCount && i < s->polygonSetCapacity; ++i) {
    counts.push_back(s->polygonSetCounts[i]);
    total += s->polygonSetCounts[i];
  }
  if (counts.empty() || total != n) counts = {n};
  GdiBox box = PointsBoundingBox(ring.data(), n);
  if (box.x1 > box.x2) return;
  if (IntersectClipRect(s->outputDc, box.x1, box.y1, box.x2 + 1, box.y2 + 1) == ERROR) {
    _PUSH_ER(CGI_ERR_GDI);
    return;
  }
  ExcludeOutside(s->outputDc, box, RingEdges(ring.data(), counts));
}

// ---- Elements ---------------------------------------------------------------------
void SetClipRectangle(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  if (!d || PacketLength(packet) < 8) return;
  const uint8_t* p = PacketPayload(packet);
  for (int i = 0; i < 4; ++i) d->clipRect[i] = PayloadWord(p, i);
  Order(d->clipRect[0], d->clipRect[2]);
  Order(d->clipRect[1], d->clipRect[3]);
  UpdateEffectiveClip();
}

void SetClipIndicator(const uint8_t* packet) {
  GdiDevice* d = TheDevice();
  if (!d || PacketLength(packet) < 2) return;
  int16_t v = PayloadWord(PacketPayload(packet), 0);
  if (v < 0 || v > 2 || v == d->clipIndicator) return;
  d->clipIndicator = v;
  UpdateEffectiveClip();
}

}  // namespace cgi
