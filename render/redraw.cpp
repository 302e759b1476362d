// Drawing in several views at once, and the per-view set-up every screen
// drawer relies on: the integer mapping from drawing units to the pixels of
// the view's zoom, the curve-flattening routine and the curve subdivision
// level.
#include "base/preferences.h"
#include "base/viewtable.h"
#include "model/geometry.h"
#include "render/renderer.h"

namespace {

// Per zoom index: device = (v + addend) >> shift, or for the zooms with a
// factor of three, (v >> shift) * 3 + (((v & mask) * 3 + addend) >> shift).
// The addend is half of 2^shift, so the shift rounds half up.
struct MappingRow {
  short timesThree, shift, addend, mask;
};
constexpr MappingRow kMapping[kZoomLevels] = {
    {0, 6, 32, 0}, {0, 5, 16, 0}, {1, 6, 32, 63}, {0, 4, 8, 0}, {1, 5, 16, 31}, {0, 3, 4, 0},
    {1, 4, 8, 15}, {0, 2, 2, 0},  {1, 3, 4, 7},   {0, 1, 1, 0}, {0, 0, 0, 0},   {0, 7, 64, 0},
};

// The largest subdivision level by zoom index and "Bezier on screen"
// (Fast, Normal, Slow): finer curves where a drawing unit is larger.
constexpr short kMaxLevel[kZoomLevels][3] = {{1, 1, 1}, {1, 2, 2}, {1, 2, 2}, {2, 2, 3},
                                             {2, 2, 3}, {2, 3, 3}, {2, 3, 3}, {3, 3, 4},
                                             {3, 3, 4}, {3, 4, 4}, {4, 4, 4}, {1, 1, 1}};

// From 300 % on the 16-bit midpoints lose a visible bit; the fixed-point
// routine keeps those curves smooth.
constexpr short kFineFromZoom = 6;

// 100 %, what a zoom index outside the tables reads as.
constexpr short kUnzoomed = 3;

short TableZoom(short zoomIndex) { return zoomIndex >= 0 && zoomIndex < kZoomLevels ? zoomIndex : kUnzoomed; }
short TableChoice(short choice) { return choice >= 0 && choice <= 2 ? choice : 1; }

// ---- 16-bit midpoint subdivision

struct ShortPoint {
  int16_t x, y;
};

// Halves first, so that no sum can overflow 16 bits.
int16_t HalfMean(int16_t a, int16_t b) { return int16_t((a >> 1) + (b >> 1)); }
ShortPoint HalfMean(ShortPoint a, ShortPoint b) { return ShortPoint{HalfMean(a.x, b.x), HalfMean(a.y, b.y)}; }

// Appends the end of every piece, first half first, at out[++*count].
void SubdivideShort(ShortPoint p0, ShortPoint p1, ShortPoint p2, ShortPoint p3, short level, short depth,
                    int* count, POINT* out) {
  if (++depth > level) {
    out[++*count] = MapViewPoint(p3.x, p3.y);
    return;
  }
  ShortPoint p01 = HalfMean(p0, p1), p12 = HalfMean(p1, p2), p23 = HalfMean(p2, p3);
  ShortPoint p012 = HalfMean(p01, p12), p123 = HalfMean(p12, p23);
  ShortPoint m = HalfMean(p012, p123);
  SubdivideShort(p0, p01, p012, m, level, depth, count, out);
  SubdivideShort(m, p123, p23, p3, level, depth, count, out);
}

short ClampLevel(short level) { return level < 0 ? 0 : level > kMaxBezierLevel ? kMaxBezierLevel : level; }

bool SlotUsed(int slot) { return ViewSlots[slot].inUse != 0; }

// The request of modes 1 and 4 for one slot: its own DC and its whole
// drawing area.
void FillForSlot(RenderRequest* rq, short slot) {
  const ViewSlot& v = ViewSlots[slot];
  rq->viewSlot = slot;
  rq->dc = HDC();
  rq->rect[0] = v.drawing.left;
  rq->rect[1] = v.drawing.top;
  rq->rect[2] = v.drawing.right;
  rq->rect[3] = v.drawing.bottom;
}

bool FeedbackMode(short mode) { return mode == RM_RECORDS || mode == RM_MARKS; }
bool WholeViewMode(short mode) { return mode == RM_DOCUMENT || mode == RM_SELECTED; }

// RenderView with a Preview view drawn as an Outline one.
void RenderSlotAsOutline(short mode, RenderRequest* rq) {
  short slot = rq->viewSlot;
  if (!IsViewSlotIndex(slot)) return;
  short kind = ViewSlots[slot].viewKind;
  RenderViewOfKind(mode, rq, kind == kViewPreview ? kViewOutline : kind);
}

bool SymbolOrPatternSlot(short slot) { return slot == kSymbolSlot || slot == kPatternSlot; }

}  // namespace

// ------------------------------------------------------------ the mapping

const double ZoomFactorTable[kZoomLevels] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 16.0, 0.125};
const short CurveLevelPoints[8] = {2, 3, 5, 9, 17, 33, 65, 129};

ViewMapping CurrentViewMapping{0.0625, 0, 0, 0, 4, 8, 0, 2, FlattenCurveFast};

short CurveLevelForZoom(short zoomIndex, short bezierChoice) {
  return kMaxLevel[TableZoom(zoomIndex)][TableChoice(bezierChoice)];
}

void SetupViewMappingForZoom(short zoomIndex, Coord originX, Coord originY, short bezierChoice) {
  zoomIndex = TableZoom(zoomIndex);
  ViewMapping& m = CurrentViewMapping;
  m.scale = ZoomFactorTable[zoomIndex] * 0.0625;
  m.originX = RoundToShort(originX * m.scale);
  m.originY = RoundToShort(originY * m.scale);
  m.timesThree = kMapping[zoomIndex].timesThree;
  m.shift = kMapping[zoomIndex].shift;
  m.addend = kMapping[zoomIndex].addend;
  m.mask = kMapping[zoomIndex].mask;
  m.maxLevel = CurveLevelForZoom(zoomIndex, bezierChoice);
  m.flattenRoutine = zoomIndex >= kFineFromZoom ? FlattenCurveFine : FlattenCurveFast;
}

int MapViewLength(int v) {
  const ViewMapping& m = CurrentViewMapping;
  if (!m.timesThree) return (v + m.addend) >> m.shift;
  return (v >> m.shift) * 3 + (((v & m.mask) * 3 + m.addend) >> m.shift);
}

void StraightSegmentControls(CoordPoint from, CoordPoint to, CoordPoint* c1, CoordPoint* c2) {
  int32_t dx = int32_t(to.x) - from.x, dy = int32_t(to.y) - from.y;
  *c1 = CoordPoint{Coord(from.x + dx / 3), Coord(from.y + dy / 3)};
  *c2 = CoordPoint{Coord(to.x - dx / 3), Coord(to.y - dy / 3)};
}

POINT MapViewPoint(Coord x, Coord y) {
  return POINT{MapViewLength(x) - CurrentViewMapping.originX, CurrentViewMapping.originY - MapViewLength(y)};
}

void ScalePoint(Coord x, Coord y, POINT* out, double factor) {
  out->x = RoundToShort(x * factor);
  out->y = RoundToShort(y * factor);
}

short ScaleCoord(double factor, Coord value) { return RoundToShort(value * factor); }

void FlattenCurveFast(Coord x0, Coord y0, Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3, short level,
                      POINT* out) {
  level = ClampLevel(level);
  out[0] = MapViewPoint(x0, y0);
  int count = 0;
  SubdivideShort(ShortPoint{x0, y0}, ShortPoint{x1, y1}, ShortPoint{x2, y2}, ShortPoint{x3, y3}, level, 0, &count,
                 out);
}

// The model's fixed-point subdivision, each point then mapped to the view.
void FlattenCurveFine(Coord x0, Coord y0, Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3, short level,
                      POINT* out) {
  level = ClampLevel(level);
  CoordPoint points[kMaxFlattenPoints];
  FlattenBezier(CoordPoint{x0, y0}, CoordPoint{x1, y1}, CoordPoint{x2, y2}, CoordPoint{x3, y3}, level, points);
  int count = CurveLevelPoints[level];
  for (int i = 0; i < count; ++i) out[i] = MapViewPoint(points[i].x, points[i].y);
}

ViewPlacement PlacementOfView(short viewSlot) {
  if (!IsViewSlotIndex(viewSlot)) return ViewPlacement{kUnzoomed, 0, 0};
  const ViewSlot& v = ViewSlots[viewSlot];
  return ViewPlacement{v.zoomIndex, v.originX, v.originY};
}

void SetupViewTransformAt(const ViewPlacement& placement) {
  SetupViewMappingForZoom(placement.zoomIndex, placement.originX, placement.originY, FramePreferences.bezierOnScreen);
}

void SetupViewTransform(short viewSlot) {
  if (!IsViewSlotIndex(viewSlot)) return;
  SetupViewTransformAt(PlacementOfView(viewSlot));
}

short ViewCurveLevel(short viewSlot) {
  if (!IsViewSlotIndex(viewSlot)) return CurveLevelForZoom(kUnzoomed, FramePreferences.bezierOnScreen);
  return CurveLevelForZoom(ViewSlots[viewSlot].zoomIndex, FramePreferences.bezierOnScreen);
}

// ------------------------------------------------------ several views

void RenderAllViews(short mode, RenderRequest* request) {
  if (!request) return;
  if (mode == RM_THUMBNAIL) {
    RenderView(mode, request);
    return;
  }
  if (WholeViewMode(mode)) {
    for (short slot = 0; slot < kViewSlotCount; ++slot) {
      if (!SlotUsed(slot)) continue;
      FillForSlot(request, slot);
      RenderView(mode, request);
    }
    return;
  }
  if (!FeedbackMode(mode)) return;
  // Feedback goes to the symbol or pattern window when that is active, and
  // otherwise only to the drawing views.
  if (SymbolOrPatternSlot(CurrentViewSlot)) {
    if (!SlotUsed(CurrentViewSlot)) return;
    request->viewSlot = CurrentViewSlot;
    RenderView(mode, request);
    return;
  }
  for (short slot = 0; slot < kViewSlotCount; ++slot) {
    if (!SlotUsed(slot)) continue;
    if (slot > kLastDrawingSlot) break;
    request->viewSlot = slot;
    RenderView(mode, request);
  }
}

void RenderViewAsOutline(short mode, RenderRequest* request) {
  if (request) RenderSlotAsOutline(mode, request);
}

void RenderViewsAsOutline(short mode, RenderRequest* request) {
  if (!request) return;
  if (FeedbackMode(mode) && SymbolOrPatternSlot(CurrentViewSlot)) return;
  for (short slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot) {
    if (!SlotUsed(slot)) continue;
    if (WholeViewMode(mode))
      FillForSlot(request, slot);
    else
      request->viewSlot = slot;
    RenderSlotAsOutline(mode, request);
  }
}

void InvalidateOtherViews() {
  for (short slot = 0; slot < kViewSlotCount; ++slot) {
    if (!SlotUsed(slot) || slot == CurrentViewSlot) continue;
    ViewWindows.invalidateRect(ViewSlots[slot].window, nullptr, TRUE);
  }
}
