// Zoom levels and the scroll origin of a view: setting the zoom, zooming in
// and out about a point, zoom to fit, panning by a drag, automatic scrolling
// while a tool drags outside the window, the integer point mappers of each
// zoom level and the handle sizes from the preferences.
//
// The centre of a view may travel, per axis, from h - 23040 to P - h - 4608
// (P the page extent, h half the visible extent, in drawing units), so the
// view's edges stay within 8 inches (9216 units) beyond the page edges at
// -13824 and P - 13824. A window wider than page and pasteboard together is
// centred on them.
#include <cstdlib>

#include "base/busy.h"
#include "model/select.h"
#include "render/views.h"


short (*DrawingExtentSource)(Coord* xmin, Coord* ymin, Coord* xmax, Coord* ymax) = SelectionDrawingExtent;

SelectedMapping CurrentPointMapping{0.0625, 0, 0, nullptr, 3};

namespace {

constexpr int kPasteboardLow = -23040;  // the lowest page coordinate
constexpr int kPasteboardHigh = 4608;   // beyond the page extent at the top and right
constexpr int kPasteboardSpan = 18432;  // both pasteboards, 16 inches
constexpr int kScrollRange = 10000;
constexpr DWORD kAutoScrollInterval = 250;
constexpr int16_t kZoomTool = 15;
constexpr int kRulerInset = 17;

short TableZoom(short zoomIndex) { return zoomIndex >= 0 && zoomIndex < kZoomLevels ? zoomIndex : 3; }

struct AxisRange {
  int min;
  int max;
};

AxisRange RangeFor(int extent, int half) { return AxisRange{half + kPasteboardLow, extent - half - kPasteboardHigh}; }

// Keeps a centre in range: first to the top, then to the bottom; a window
// larger than page and pasteboard is centred on them.
int KeepCentre(int centre, AxisRange r, int half, int extent) {
  if (centre > r.max) centre = r.max;
  if (centre < r.min) centre = r.min;
  if (2 * half - extent > kPasteboardSpan) centre = r.min / 2 + r.max / 2;
  return centre;
}

// The scroll position of a centre: 0 at the left and at the top. A window
// that shows the whole travel (max equal to min) sits in the middle instead
// of dividing by zero.
int ScrollPosition(int centre, AxisRange r, bool vertical) {
  if (r.max == r.min) return kScrollRange / 2;
  double t = static_cast<double>(centre - r.min) / (r.max - r.min);
  int pos = RoundToShort((vertical ? 1.0 - t : t) * kScrollRange);
  return pos < 0 ? 0 : pos > kScrollRange ? kScrollRange : pos;
}

int VerticalExtent(const ViewSlot& v) { return v.viewKind == kViewTop ? CurrentPrintSettings.pageWidth : CurrentPrintSettings.pageHeight; }

// The drawing area's offsets and half extents in drawing units at the
// slot's current zoom.
struct ViewAxes {
  int a;   // left offset
  int hx;  // half width
  int b;   // top offset
  int hy;  // half height
};

ViewAxes AxesOf(short slot) {
  const ViewSlot& v = ViewSlots[slot];
  int w = v.drawing.right - v.drawing.left;
  int h = v.drawing.bottom - v.drawing.top;
  return ViewAxes{DeviceToPageLength(slot, v.drawing.left), DeviceToPageLength(slot, static_cast<short>(w / 2)),
                  DeviceToPageLength(slot, v.drawing.top), DeviceToPageLength(slot, static_cast<short>(h / 2))};
}

RECT DrawingRect(const ViewSlot& v, int grow) {
  return RECT{v.drawing.left, v.drawing.top, v.drawing.right + grow, v.drawing.bottom + grow};
}

// What an area of w x h pixels shows at a zoom index, in drawing units.
struct AreaUnits {
  int across;
  int down;
};
AreaUnits UnitsShown(int w, int h, short zoom) {
  double factor = ZoomFactorTable[zoom];
  return AreaUnits{RoundToShort(w / factor * 16), RoundToShort(h / factor * 16)};
}

// Fitting the page or a rectangle keeps this many pixels of the drawing
// area free, so that the edges stay clear of the window's border.
constexpr int kMarqueeMargin = 6;

bool UsableSlot(short slot) { return IsViewSlotIndex(slot) && ViewSlots[slot].inUse; }

// ----------------------------------------------------------- point mappers

// device = floor(v x num / 2^shift + 1/2), formed in 32 bits so that neither
// the product nor the rounding addend can overflow; y is taken negated, as
// drawing y grows upward.
struct MapperScale {
  int num;
  int shift;
};
constexpr int ScaleAxis(int v, MapperScale s) { return (v * s.num + (s.shift ? 1 << (s.shift - 1) : 0)) >> s.shift; }

template <int kNum, int kShift>
void MapPoint(Coord x, Coord y, POINT* out) {
  constexpr MapperScale s{kNum, kShift};
  const SelectedMapping& m = CurrentPointMapping;
  out->x = ScaleAxis(x, s) - m.originXDev;
  out->y = m.originYDev + ScaleAxis(-y, s);
}

// The scales of the point mappers, by zoom index (ViewPointMappers below
// instantiates MapPoint with the same pairs).
constexpr MapperScale kMapperScales[kZoomLevels] = {{1, 6}, {1, 5}, {3, 6}, {1, 4}, {3, 5}, {1, 3},
                                                    {3, 4}, {1, 2}, {3, 3}, {1, 1}, {1, 0}, {1, 7}};

// ------------------------------------------------------------ pan and auto

struct PanState {
  bool active;
  bool drawn;
  CoordPoint press;
  CoordPoint end;
};
PanState g_pan{};

struct AutoScrollState {
  bool running;
  bool stepped;
  DWORD next;
};
AutoScrollState g_auto{};

HCURSOR g_zoomCursor;

// Scrolls the drawing area (one pixel larger to the right and bottom) by
// the distances, with the window brought up to date before and after.
void ScrollDrawingArea(short slot, int dx, int dy) {
  const ViewSlot& v = ViewSlots[slot];
  ViewWindows.updateWindow(v.window);
  RECT r = DrawingRect(v, 1);
  ViewWindows.scrollWindow(v.window, dx, dy, &r);
  ViewWindows.updateWindow(v.window);
}

void PostMousePosition(short slot) {
  const ViewSlot& v = ViewSlots[slot];
  POINT p{0, 0};
  ViewWindows.cursorClientPos(v.window, &p);
  int left = v.client.left, top = v.client.top;
  if (v.rulersShown) {
    left += kRulerInset;
    top += kRulerInset;
  }
  // The right and bottom edges are kept as they are: a point there lies
  // outside the drawing area, so the tool calls again.
  int x = p.x < left ? left : p.x > v.client.right ? v.client.right : p.x;
  int y = p.y < top ? top : p.y > v.client.bottom ? v.client.bottom : p.y;
  ViewWindows.postMessage(v.window, kMouseMoveMessage, static_cast<WPARAM>(ViewWindows.mouseKeyState()),
                          MAKELPARAM(x, y));
}

void AutoScrollVertical(short slot, short direction) {
  ViewSlot& v = ViewSlots[slot];
  ViewAxes ax = AxesOf(slot);
  int extent = VerticalExtent(v);
  AxisRange r = RangeFor(extent, ax.hy);
  int span = WorldToDeviceLength(slot, RoundToShort(extent / 2 - ax.hy + 9216));
  // A window that shows all of page and pasteboard has nothing to scroll.
  if (span <= 0) return;
  int pos = ViewWindows.getScrollPos(v.window, kScrollBarVert);
  int step = RoundToShort(12.0 / span * 10000.0);
  pos += direction == 1 ? -step : step;
  pos = pos < 0 ? 0 : pos > kScrollRange ? kScrollRange : pos;
  ViewWindows.setScrollPos(v.window, kScrollBarVert, pos, TRUE);
  int centre = RoundToShort(r.min + (r.max - r.min) * (kScrollRange - pos) * 0.0001);
  centre = KeepCentre(centre, r, ax.hy, extent);
  Coord old = v.originY;
  v.originY = RoundToShort(static_cast<double>(ax.b + centre + ax.hy));
  DrawPointMarker(-1);
  AlignViewOrigin(slot);
  int dist = WorldToDeviceLength(slot, v.originY) - WorldToDeviceLength(slot, old);
  if (std::abs(dist) >= MovementThreshold) {
    ScrollDrawingArea(slot, 0, dist);
    ViewWindows.manageRulers(3, slot, 4);
  } else {
    // Too small to scroll: the origin stays with the pixels on the screen.
    v.originY = old;
  }
  DrawPointMarker(slot);
}

void AutoScrollHorizontal(short slot, short direction) {
  ViewSlot& v = ViewSlots[slot];
  ViewAxes ax = AxesOf(slot);
  int extent = CurrentPrintSettings.pageWidth;
  AxisRange r = RangeFor(extent, ax.hx);
  int span = WorldToDeviceLength(slot, RoundToShort(extent / 2 - ax.hx + 9216));
  if (span <= 0) return;
  int pos = ViewWindows.getScrollPos(v.window, kScrollBarHorz);
  int step = RoundToShort(12.0 / span * 10000.0);
  pos += direction == 3 ? step : -step;
  pos = pos < 0 ? 0 : pos > kScrollRange ? kScrollRange : pos;
  ViewWindows.setScrollPos(v.window, kScrollBarHorz, pos, TRUE);
  int centre = RoundToShort(r.min + (r.max - r.min) * pos * 0.0001);
  centre = KeepCentre(centre, r, ax.hx, extent);
  Coord old = v.originX;
  v.originX = RoundToShort(static_cast<double>(centre - ax.a - ax.hx));
  DrawPointMarker(-1);
  AlignViewOrigin(slot);
  int dist = WorldToDeviceLength(slot, old) - WorldToDeviceLength(slot, v.originX);
  if (std::abs(dist) >= MovementThreshold) {
    ScrollDrawingArea(slot, dist, 0);
    ViewWindows.manageRulers(3, slot, 2);
  } else {
    v.originX = old;
  }
  DrawPointMarker(slot);
}

}  // namespace

const ViewPointMapper ViewPointMappers[kZoomLevels] = {
    MapPoint<1, 6>, MapPoint<1, 5>, MapPoint<3, 6>, MapPoint<1, 4>, MapPoint<3, 5>, MapPoint<1, 3>,
    MapPoint<3, 4>, MapPoint<1, 2>, MapPoint<3, 3>, MapPoint<1, 1>, MapPoint<1, 0>, MapPoint<1, 7>,
};

SelectedMapping MappingOfView(short slot) {
  short zoom = 3;
  Coord ox = 0, oy = 0;
  if (IsViewSlotIndex(slot)) {
    zoom = TableZoom(ViewSlots[slot].zoomIndex);
    ox = ViewSlots[slot].originX;
    oy = ViewSlots[slot].originY;
  }
  SelectedMapping m{};
  m.f = ZoomFactorTable[zoom] * 0.0625;
  m.originXDev = RoundToShort(ox * m.f);
  m.originYDev = RoundToShort(oy * m.f);
  m.mapper = ViewPointMappers[zoom];
  m.zoom = zoom;
  return m;
}

POINT SelectedMapping::Map(Coord x, Coord y) const {
  const MapperScale s = kMapperScales[TableZoom(zoom)];
  return POINT{ScaleAxis(x, s) - originXDev, originYDev + ScaleAxis(-y, s)};
}

void SelectViewMapping(short slot) {
  CurrentPointMapping = MappingOfView(slot);
  SetActivePointMapper(CurrentPointMapping.mapper);
}

void UpdateHandleSizes() {
  constexpr int16_t kThreshold[3] = {6, 4, 2};
  constexpr int16_t kPick[3] = {4, 3, 2};
  constexpr int16_t kHandle[3] = {4, 5, 6};
  int s = SensitivityChoice >= 0 && SensitivityChoice <= 2 ? SensitivityChoice : 1;
  int h = HandleSizeChoice >= 0 && HandleSizeChoice <= 2 ? HandleSizeChoice : 1;
  MovementThreshold = kThreshold[s];
  PickTolerance = kPick[s];
  HandleHalfSize = kHandle[h];
}

// ------------------------------------------------------------------ zoom

void SetViewZoom(short zoomIndex, Coord cx, Coord cy, short slot) {
  if (!IsViewSlotIndex(slot)) return;
  ClearUserAbort();
  ViewSlot& v = ViewSlots[slot];
  // Shown views keep to 25 % to 1600 %.
  short zoom = zoomIndex < 0 ? 0 : zoomIndex > kLargestZoom ? kLargestZoom : zoomIndex;
  int w = v.drawing.right - v.drawing.left;
  int h = v.drawing.bottom - v.drawing.top;
  if (zoom == 0 && (w > 1000 || h > 1000)) zoom = 1;
  if (zoom == 1 && (w > 2000 || h > 2000)) zoom = 2;
  v.zoomIndex = zoom;

  ViewAxes ax = AxesOf(slot);
  AxisRange rx = RangeFor(CurrentPrintSettings.pageWidth, ax.hx);
  int centreX = KeepCentre(cx, rx, ax.hx, CurrentPrintSettings.pageWidth);
  v.originX = RoundToShort(static_cast<double>(centreX - ax.a - ax.hx));
  AlignViewOrigin(slot);

  int extent = VerticalExtent(v);
  AxisRange ry = RangeFor(extent, ax.hy);
  int centreY = KeepCentre(cy, ry, ax.hy, extent);
  v.originY = RoundToShort(static_cast<double>(centreY + ax.b + ax.hy));
  AlignViewOrigin(slot);
  // Aligning the origin again leaves an aligned one as it is, so both
  // positions come from the aligned centres.
  UpdateScrollBars(slot);

  RECT r = DrawingRect(v, 0);
  ViewWindows.invalidateRect(v.window, &r, TRUE);
  ViewWindows.manageRulers(3, slot, 6);
  DrawZoomReadout();
}

void UpdateScrollBars(short slot) {
  if (!IsViewSlotIndex(slot)) return;
  const ViewSlot& v = ViewSlots[slot];
  ViewAxes ax = AxesOf(slot);
  AxisRange rx = RangeFor(CurrentPrintSettings.pageWidth, ax.hx);
  AxisRange ry = RangeFor(VerticalExtent(v), ax.hy);
  ViewWindows.setScrollPos(v.window, kScrollBarHorz, ScrollPosition(v.originX + ax.a + ax.hx, rx, false), TRUE);
  ViewWindows.setScrollPos(v.window, kScrollBarVert, ScrollPosition(v.originY - ax.b - ax.hy, ry, true), TRUE);
}

void CenterPageInView(short slot) {
  if (!IsViewSlotIndex(slot)) return;
  ViewSlot& v = ViewSlots[slot];
  ViewWindows.setScrollPos(v.window, kScrollBarHorz, kScrollRange / 2, TRUE);
  ViewWindows.setScrollPos(v.window, kScrollBarVert, kScrollRange / 2, TRUE);
  ViewAxes ax = AxesOf(slot);
  v.originX = RoundToShort((5000 * 0.0001 * CurrentPrintSettings.pageWidth - kPageBias) - ax.hx - ax.a);
  v.originY = RoundToShort((5000 * 0.0001 * VerticalExtent(v) - kPageBias) + ax.hy + ax.b);
  AlignViewOrigin(slot);
}

void UpdateDrawingRect(short slot) {
  if (!IsViewSlotIndex(slot)) return;
  ViewSlot& v = ViewSlots[slot];
  v.drawing = v.client;
  v.drawing.left = static_cast<int16_t>(v.rulersShown ? v.rulerVWidth + 1 : 0);
  v.drawing.top = static_cast<int16_t>(v.rulersShown ? v.rulerHHeight + 1 : 0);
}

void ViewWindowResized(short slot, int width, int height) {
  if (!IsViewSlotIndex(slot)) return;
  ViewSlot& v = ViewSlots[slot];
  v.client = WordRect{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
  UpdateDrawingRect(slot);
  // The origin stays where it was, unless the window now shows more than
  // page and pasteboard together in a direction: then that direction is
  // centred on them.
  ViewAxes ax = AxesOf(slot);
  int extentX = CurrentPrintSettings.pageWidth, extentY = VerticalExtent(v);
  if (2 * ax.hx - extentX > kPasteboardSpan) {
    AxisRange r = RangeFor(extentX, ax.hx);
    v.originX = RoundToShort((r.min + r.max) / 2.0 - ax.a - ax.hx);
  }
  if (2 * ax.hy - extentY > kPasteboardSpan) {
    AxisRange r = RangeFor(extentY, ax.hy);
    v.originY = RoundToShort((r.min + r.max) / 2.0 + ax.b + ax.hy);
  }
  AlignViewOrigin(slot);
  UpdateScrollBars(slot);
}

void CenterViewAt(CoordPoint point, short slot) {
  if (!IsViewSlotIndex(slot)) return;
  SetViewZoom(ViewSlots[slot].zoomIndex, point.x, point.y, slot);
}

void QuickZoomAt(short zoomIndex, CoordPoint point, short slot) {
  if (!IsViewSlotIndex(slot)) return;
  // The presets come from the drawing's settings: an index outside the
  // shown zooms is brought into them before the mapping reads it.
  if (zoomIndex < 0) zoomIndex = 0;
  if (zoomIndex > kLargestZoom) zoomIndex = kLargestZoom;
  ViewSlot& v = ViewSlots[slot];
  short p[2];
  PageToDevicePoint(slot, point.x, point.y, p);
  v.zoomIndex = zoomIndex;
  int centreX = (v.drawing.left + v.drawing.right) / 2;
  int centreY = (v.drawing.top + v.drawing.bottom) / 2;
  int x = point.x + DeviceToPageLength(slot, static_cast<short>(centreX - p[0]));
  int y = point.y + DeviceToPageLength(slot, static_cast<short>(p[1] - centreY));
  SetViewZoom(zoomIndex, RoundToShort(static_cast<double>(x)), RoundToShort(static_cast<double>(y)), slot);
}

void ZoomInAt(CoordPoint point, short slot) {
  if (!IsViewSlotIndex(slot)) return;
  short zoom = ViewSlots[slot].zoomIndex;
  if (zoom >= kLargestZoom) return;
  QuickZoomAt(static_cast<short>(zoom < 0 ? 0 : zoom + 1), point, slot);
}

void ZoomOutAt(CoordPoint point, short slot) {
  if (!IsViewSlotIndex(slot)) return;
  short zoom = ViewSlots[slot].zoomIndex;
  if (zoom <= 0) return;
  QuickZoomAt(static_cast<short>(zoom > kLargestZoom ? kLargestZoom : zoom - 1), point, slot);
}

void ZoomToFit(short slot) {
  if (!IsViewSlotIndex(slot)) return;
  const ViewSlot& v = ViewSlots[slot];
  int w = v.drawing.right - v.drawing.left;
  int h = v.drawing.bottom - v.drawing.top;
  int targetW = CurrentPrintSettings.pageWidth, targetH = CurrentPrintSettings.pageHeight;
  int cx = CurrentPrintSettings.pageWidth / 2 - kPageBias, cy = CurrentPrintSettings.pageHeight / 2 - kPageBias;
  Coord xmin, ymin, xmax, ymax;
  if (slot == kFullScreenPreviewSlot && DrawingExtentSource && DrawingExtentSource(&xmin, &ymin, &xmax, &ymax)) {
    targetW = xmax - xmin;
    targetH = ymax - ymin;
    cx = xmin / 2 + xmax / 2;
    cy = ymin / 2 + ymax / 2;
  } else if (slot != kFullScreenPreviewSlot) {
    w -= kMarqueeMargin;
    h -= kMarqueeMargin;
  }
  short zoom = 9;
  while (zoom > 0) {
    AreaUnits shown = UnitsShown(w, h, zoom);
    if (shown.across >= targetW && shown.down >= targetH) break;
    --zoom;
  }
  SetViewZoom(zoom, static_cast<Coord>(cx), static_cast<Coord>(cy), slot);
}

void ZoomToMarquee(Coord x1, Coord y1, Coord x2, Coord y2, short slot) {
  if (!IsViewSlotIndex(slot)) return;
  const ViewSlot& v = ViewSlots[slot];
  Coord cx = RoundToShort((x1 + x2) * 0.5);
  Coord cy = RoundToShort((y1 + y2) * 0.5);
  int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
  int areaW = v.drawing.right - v.drawing.left - kMarqueeMargin;
  int areaH = v.drawing.bottom - v.drawing.top - kMarqueeMargin;
  // The largest zoom at which the rectangle fits inside the area; 25 % when
  // none does.
  short zoom = kLargestZoom;
  while (zoom > 0) {
    AreaUnits shown = UnitsShown(areaW, areaH, zoom);
    if (w < shown.across && h < shown.down) break;
    --zoom;
  }
  SetViewZoom(zoom, cx, cy, slot);
}

// ------------------------------------------------------------------- pan

void DrawPanSegment(HDC dc, CoordPoint start, CoordPoint end) {
  short a[2], b[2];
  PageToDevicePoint(CurrentViewSlot, start.x, start.y, a);
  PageToDevicePoint(CurrentViewSlot, end.x, end.y, b);
  MoveTo(dc, a[0], a[1]);
  LineTo(dc, b[0], b[1]);
}

void DrawPanLine(short op, CoordPoint point) {
  if (op == 0 && !g_pan.drawn) return;
  HDC dc = GetXorDC();
  if (!dc) return;
  if (op == 1) {
    DrawPanSegment(dc, g_pan.press, point);
    g_pan.end = point;
    g_pan.drawn = true;
  } else {
    DrawPanSegment(dc, g_pan.press, g_pan.end);
    g_pan.drawn = false;
  }
  ReleaseXorDC(dc);
}

short PanDragEvent(short kind, MouseEvent* event) {
  CoordPoint point{event->x, event->y};
  switch (kind) {
    case 1:
      g_pan.press = point;
      g_pan.drawn = false;
      g_pan.active = true;
      DrawPanLine(1, point);
      ViewWindows.setCapture(ActiveViewWindow);
      return 0;
    case 2:
      if (g_pan.active) {
        DrawPanLine(0, point);
        DrawPanLine(1, point);
      }
      return 0;
    case 3:
      if (g_pan.active) {
        DrawPanLine(0, point);
        ViewWindows.releaseCapture();
        g_pan.active = false;
        PanViewByDrag(g_pan.press.x, g_pan.press.y, point.x, point.y);
        SetLastPoint(CurrentViewSlot, g_pan.press);
      }
      return 0;
    case 9:
      if (g_pan.active) {
        DrawPanLine(0, point);
        ViewWindows.releaseCapture();
        g_pan.active = false;
      }
      return 0;
  }
  return kind;
}

void PanViewByDrag(Coord x0, Coord y0, Coord x1, Coord y1) {
  short slot = CurrentViewSlot;
  if (!UsableSlot(slot)) return;
  ViewSlot& v = ViewSlots[slot];
  int t = DeviceToPageLength(slot, MovementThreshold);
  int dx = x1 - x0, dy = y1 - y0;
  bool moveX = std::abs(dx) >= t, moveY = std::abs(dy) >= t;
  if (!moveX && !moveY) return;
  ViewWindows.updateWindow(v.window);
  ViewAxes ax = AxesOf(slot);

  if (UserAbortRequested()) {
    // The last redraw was cut short: a full repaint at the moved centre.
    int cx = v.originX + ax.a + ax.hx + (x0 - x1);
    int cy = v.originY - ax.b - ax.hy + (y0 - y1);
    SetViewZoom(v.zoomIndex, RoundToShort(static_cast<double>(cx)), RoundToShort(static_cast<double>(cy)), slot);
    return;
  }

  Coord oldX = v.originX, oldY = v.originY;
  int extent = VerticalExtent(v);
  AxisRange rx = RangeFor(CurrentPrintSettings.pageWidth, ax.hx);
  AxisRange ry = RangeFor(extent, ax.hy);
  if (moveX) {
    int centre = KeepCentre(v.originX - dx + ax.a + ax.hx, rx, ax.hx, CurrentPrintSettings.pageWidth);
    v.originX = RoundToShort(static_cast<double>(centre - ax.a - ax.hx));
  }
  if (moveY) {
    int centre = KeepCentre(v.originY - dy - ax.b - ax.hy, ry, ax.hy, extent);
    v.originY = RoundToShort(static_cast<double>(centre + ax.b + ax.hy));
  }
  AlignViewOrigin(slot);
  int distX = WorldToDeviceLength(slot, oldX) - WorldToDeviceLength(slot, v.originX);
  int distY = WorldToDeviceLength(slot, v.originY) - WorldToDeviceLength(slot, oldY);
  // A move too small to scroll leaves that axis where it was, so the origin
  // keeps describing the pixels on the screen.
  if (std::abs(distX) < MovementThreshold) {
    distX = 0;
    v.originX = oldX;
  }
  if (std::abs(distY) < MovementThreshold) {
    distY = 0;
    v.originY = oldY;
  }
  if (distX == 0 && distY == 0) return;
  if (distX) ViewWindows.setScrollPos(v.window, kScrollBarHorz, ScrollPosition(v.originX + ax.a + ax.hx, rx, false), TRUE);
  if (distY) ViewWindows.setScrollPos(v.window, kScrollBarVert, ScrollPosition(v.originY - ax.b - ax.hy, ry, true), TRUE);
  ViewWindows.manageRulers(3, slot, static_cast<int16_t>((distX ? 2 : 0) | (distY ? 4 : 0)));
  DrawPointMarker(-1);
  ScrollDrawingArea(slot, distX, distY);
  DrawPointMarker(slot);
}

void AutoScrollView(short direction) {
  DWORD now = GetTickCount();
  if (g_auto.running || (g_auto.stepped && static_cast<int32_t>(now - g_auto.next) < 0)) return;
  g_auto.next = now + kAutoScrollInterval;
  g_auto.stepped = true;
  g_auto.running = true;
  short slot = CurrentViewSlot;
  if (UsableSlot(slot)) {
    if (direction == 1 || direction == 2) AutoScrollVertical(slot, direction);
    if (direction == 3 || direction == 4) AutoScrollHorizontal(slot, direction);
  }
  g_auto.running = false;
  if (UsableSlot(slot)) PostMousePosition(slot);
}

void SetZoomToolCursor(HCURSOR cursor) {
  g_zoomCursor = cursor;
  ViewWindows.setToolCursor(kZoomTool, cursor);
  // Putting the pointer where it already is makes the window under it set
  // its cursor again, so the new shape shows without waiting for a move.
  POINT p{0, 0};
  GetCursorPos(&p);
  SetCursorPos(p.x, p.y);
}

HCURSOR ZoomToolCursor() { return g_zoomCursor; }

// ------------------------------------------------------------ scroll bars

namespace {

// The centre a scroll bar code asks for on one axis, in drawing units
// along the scroll bar (growing to the right and downward); false for a
// code that does not scroll.
bool ScrollTarget(int code, int thumb, int centre, AxisRange r, int linePage, int areaPage, int* out) {
  switch (code) {
    case SB_LINEUP: *out = centre - linePage; return true;
    case SB_LINEDOWN: *out = centre + linePage; return true;
    case SB_PAGEUP: *out = centre - areaPage; return true;
    case SB_PAGEDOWN: *out = centre + areaPage; return true;
    case SB_TOP: *out = r.min; return true;
    case SB_BOTTOM: *out = r.max; return true;
    case SB_THUMBPOSITION: {
      int pos = thumb < 0 ? 0 : thumb > kScrollRange ? kScrollRange : thumb;
      *out = RoundToShort(r.min + (r.max - r.min) * pos * 0.0001);
      return true;
    }
  }
  return false;
}

}  // namespace

void ScrollViewWindow(short slot, int bar, int code, int thumb) {
  if (!UsableSlot(slot)) return;
  ViewSlot& v = ViewSlots[slot];
  ViewAxes ax = AxesOf(slot);
  bool vertical = bar == kScrollBarVert;
  int extent = vertical ? VerticalExtent(v) : CurrentPrintSettings.pageWidth;
  int half = vertical ? ax.hy : ax.hx;
  AxisRange r = RangeFor(extent, half);
  int areaPixels = vertical ? v.drawing.bottom - v.drawing.top : v.drawing.right - v.drawing.left;
  int line = DeviceToPageLength(slot, kScrollLinePixels);
  int page = DeviceToPageLength(slot, static_cast<short>(areaPixels > 2 * kScrollLinePixels ? areaPixels - kScrollLinePixels
                                                                                            : kScrollLinePixels));
  // Along the vertical bar the drawing's y grows the other way: the bar's
  // top is the page's top, so its positions run over the negated centre.
  int centre = vertical ? v.originY - ax.b - ax.hy : v.originX + ax.a + ax.hx;
  AxisRange along = vertical ? AxisRange{-r.max, -r.min} : r;
  int target = 0;
  if (!ScrollTarget(code, thumb, vertical ? -centre : centre, along, line, page, &target)) return;
  if (vertical) target = -target;
  target = KeepCentre(target, r, half, extent);

  Coord oldX = v.originX, oldY = v.originY;
  if (vertical) v.originY = RoundToShort(static_cast<double>(target + ax.b + ax.hy));
  else v.originX = RoundToShort(static_cast<double>(target - ax.a - ax.hx));
  AlignViewOrigin(slot);
  int dist = vertical ? WorldToDeviceLength(slot, v.originY) - WorldToDeviceLength(slot, oldY)
                      : WorldToDeviceLength(slot, oldX) - WorldToDeviceLength(slot, v.originX);
  UpdateScrollBars(slot);
  if (dist == 0) return;
  DrawPointMarker(-1);
  ScrollDrawingArea(slot, vertical ? 0 : dist, vertical ? dist : 0);
  ViewWindows.manageRulers(3, slot, vertical ? 4 : 2);
  DrawPointMarker(slot);
}
