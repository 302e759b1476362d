// The built-in device's figures: the subpaths collected between begin and
// end figure (and by the region escapes and the outline text code), filled
// together as one polygon set.
//
// The points live in a block of their own that grows in 1024-byte steps
// while it stays below 32767 bytes; a figure that needs more drops its
// further points and pushes 300 once.
#include "cgi/gdiemulation.h"
#include "cgi/gdihandlers.h"

#include <cgipacket.h>

#include <algorithm>
#include <vector>

namespace cgi {

namespace {

constexpr uint16_t kFirstFigureBytes = 1024;
constexpr uint16_t kSubpathGrowth = 40;

CgiPoint16* FigureData() { return reinterpret_cast<CgiPoint16*>(TheDevice()->figurePoints.data); }

bool Collecting() {
  GdiDevice* d = TheDevice();
  return (d->frame.state & (kStateFigureOpen | kStateRegion)) != 0 || d->outlineCollection;
}

// Grows the figure's block to the capacity; false when out of memory.
bool GrowFigure(GdiBuffer& b, uint32_t capacity) {
  HGLOBAL h = b.handle ? (GlobalUnlock(b.handle), GlobalReAlloc(b.handle, capacity, GMEM_MOVEABLE))
                       : GlobalAlloc(GHND, capacity);
  if (h) b.handle = h;
  b.data = b.handle ? static_cast<uint8_t*>(GlobalLock(b.handle)) : nullptr;
  if (!h || !b.data) return false;
  b.capacity = uint16_t(capacity);
  return true;
}

bool GrowSubpathCounts(GdiDrawState* s) {
  uint32_t wanted = uint32_t(s->polygonSetCapacity) + kSubpathGrowth;
  if (wanted > 0x7FFF) return false;
  GlobalUnlock(s->polygonSetHandle);
  HGLOBAL grown = GlobalReAlloc(s->polygonSetHandle, DWORD(wanted * sizeof(uint16_t)), GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (grown) s->polygonSetHandle = grown;
  s->polygonSetCounts = static_cast<uint16_t*>(GlobalLock(s->polygonSetHandle));
  if (!grown || !s->polygonSetCounts) return false;
  s->polygonSetCapacity = uint16_t(wanted);
  return true;
}

}  // namespace

void ResetFigure() {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s) return;
  d->figureCount = 0;
  d->subpathStart = 0;
  d->figureOverflow = 0;
  s->polygonSetCount = 0;
}

void ReleaseFigure() {
  GdiDevice* d = TheDevice();
  if (!d || !d->figurePoints.handle) return;
  GlobalUnlock(d->figurePoints.handle);
  GlobalFree(d->figurePoints.handle);
  d->figurePoints = {};
}

void AddFigurePoints(int16_t n, const CgiPoint16* points) {
  GdiDevice* d = TheDevice();
  if (!d || d->figureOverflow || n <= 0 || !points) return;
  GdiBuffer& b = d->figurePoints;
  uint32_t needed = uint32_t(d->figureCount) + uint32_t(n);
  if (needed >= b.capacity / 4u) {
    d->figureOverflow = 1;
    if (!d->outlineCollection) {
      uint32_t capacity = b.capacity ? b.capacity : 0;
      while (needed >= capacity / 4u && capacity + kFigureGrowth < kFigureByteLimit) capacity += kFigureGrowth;
      if (needed < capacity / 4u && GrowFigure(b, capacity)) d->figureOverflow = 0;
    }
    if (d->figureOverflow) {
      _PUSH_ER(CGI_ERR_MEMORY);
      return;
    }
  }
  std::copy(points, points + n, FigureData() + d->figureCount);
  d->figureCount = uint16_t(needed);
}

void AddClosedFigurePoints(int16_t n, const CgiPoint16* points) {
  AddFigurePoints(n, points);
  CloseSubpath();
}

void BeginFigure() {
  GdiDevice* d = TheDevice();
  if (!d || !TheDrawState()) return;
  if (d->frame.state != kStateBody && !d->outlineCollection) return;
  if (!d->figurePoints.handle && !GrowFigure(d->figurePoints, kFirstFigureBytes)) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return;
  }
  ResetFigure();
  if (d->frame.state == kStateBody) d->frame.state = kStateFigureOpen;
}

void CloseSubpath() {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s || !Collecting() || d->figureOverflow || d->figureCount <= d->subpathStart) return;
  if (s->polygonSetCount >= s->polygonSetCapacity && !GrowSubpathCounts(s)) {
    _PUSH_ER(CGI_ERR_MEMORY);
    return;
  }
  CgiPoint16* first = FigureData() + d->subpathStart;
  CgiPoint16* end = std::unique(first, FigureData() + d->figureCount,
                                [](CgiPoint16 a, CgiPoint16 b) { return a.x == b.x && a.y == b.y; });
  d->figureCount = uint16_t(end - FigureData());
  CgiPoint16 last = end[-1];
  if (last.x != first->x || last.y != first->y) {
    CgiPoint16 closing = *first;
    AddFigurePoints(1, &closing);
    if (d->figureOverflow) return;
  }
  s->polygonSetCounts[s->polygonSetCount++] = uint16_t(d->figureCount - d->subpathStart);
  d->subpathStart = d->figureCount;
}

void EndFigure() {
  GdiDevice* d = TheDevice();
  GdiDrawState* s = TheDrawState();
  if (!d || !s) return;
  bool outline = d->outlineCollection != 0;
  if (d->frame.state != kStateFigureOpen && !outline) return;
  if (d->figureCount == 0 || d->figureOverflow) {
    if (d->frame.state == kStateFigureOpen) d->frame.state = kStateBody;
    ResetFigure();
    return;
  }
  CloseSubpath();
  if (!outline) {
    ResolveFillAttributes();
    ResolveEdgeAttributes();
  }
  if (d->frame.state == kStateFigureOpen) d->frame.state = kStateBody;
  // The outline text code resolved the glyph's attributes itself; its
  // figure is drawn, not collected again.
  d->outlineCollection = 0;
  if (!d->figureOverflow) d->procs.polygon(int16_t(d->figureCount), FigureData());
  d->outlineCollection = outline ? 1 : 0;
  ResetFigure();
}

bool ReserveFigure(uint32_t bytes) {
  GdiDevice* d = TheDevice();
  if (!d) return false;
  bytes = std::min<uint32_t>(std::max<uint32_t>(bytes, kFirstFigureBytes), kFigureByteLimit - 1);
  return d->figurePoints.handle && d->figurePoints.capacity >= bytes ? true : GrowFigure(d->figurePoints, bytes);
}

// ---- Regions of the region escapes -------------------------------------------------

void ResetFigureBuffer() { ResetFigure(); }

// The region collected since it began becomes a clip level (filled first
// with fill); the figure buffer is emptied for the next region.
void ClipToCollectedRegion(bool fill) {
  GdiDevice* d = TheDevice();
  if (!d || !TheDrawState() || d->figureCount == 0 || d->figureOverflow) {
    ResetFigure();
    return;
  }
  CloseSubpath();
  if (!d->figureOverflow) {
    std::vector<CgiPoint16> region(FigureData(), FigureData() + d->figureCount);
    if (fill) {
      ResolveFillAttributes();
      ResolveEdgeAttributes();
      d->procs.polygon(int16_t(region.size()), region.data());
    }
    ClipToPolygon(int16_t(region.size()), region.data());
  }
  ResetFigure();
}

// ---- Elements ---------------------------------------------------------------------
void BeginFigureElement(const uint8_t*) { BeginFigure(); }
void EndFigureElement(const uint8_t*) { EndFigure(); }
void NewRegionElement(const uint8_t*) { CloseSubpath(); }

}  // namespace cgi
