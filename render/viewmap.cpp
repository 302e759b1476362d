// Conversions between drawing units and the pixels of a view, measurement
// units, the reference points and their marker, grid snapping, origin
// alignment, the exclusive-or feedback DC, the zoom readout and the thin
// wrappers over GDI and DOS calls.
#include <cstdio>
#include <cstring>

#include "render/views.h"

const int16_t ZoomPercentTable[kLargestZoom + 1] = {25, 50, 75, 100, 150, 200, 300, 400, 600, 800, 1600};

int16_t LastPointState = 0;

int16_t MarkerView = -1;
POINT MarkerPosition{0, 0};

HPEN FeedbackPen;
HPEN CrossPen;

namespace {

constexpr double kMetricGrid = 226.7716535;  // 0.5 cm
constexpr double kInchGrid = 144.0;          // 1/8 inch

// A zoom index that can index the tables: anything outside them reads as 100 %.
short TableZoom(short zoomIndex) { return zoomIndex >= 0 && zoomIndex < kZoomLevels ? zoomIndex : 3; }

// The scale and origin of a view; a slot index outside the table reads as
// an unzoomed view at (0, 0), so no caller can index past it.
struct ViewGeometry {
  double s;
  int ox;
  int oy;
};

ViewGeometry GeometryAt(const ViewPlacement& p) {
  return ViewGeometry{ZoomFactorTable[TableZoom(p.zoomIndex)] * 0.0625, p.originX, p.originY};
}

ViewGeometry GeometryOf(short view) { return GeometryAt(PlacementOfView(view)); }

// Device positions keep to the 16-bit range of RoundToShort; beyond it they
// stop at the limit instead of wrapping round into the window.
short Clamp16(int v) { return static_cast<short>(v > 32767 ? 32767 : v < -32767 ? -32767 : v); }

bool SlotInUse(short view) { return IsViewSlotIndex(view) && ViewSlots[view].inUse; }

// The marker: four diagonal strokes 2 to 5 pixels off the point; the end
// pixel of a line is not drawn, so each stroke is three pixels.
void DrawMarkerStrokes(HDC dc, int x, int y) {
  MoveTo(dc, x + 2, y + 2);
  LineTo(dc, x + 5, y + 5);
  MoveTo(dc, x + 2, y - 2);
  LineTo(dc, x + 5, y - 5);
  MoveTo(dc, x - 2, y + 2);
  LineTo(dc, x - 5, y + 5);
  MoveTo(dc, x - 2, y - 2);
  LineTo(dc, x - 5, y - 5);
}

// XORs the marker at pos in the view's window.
void XorMarkerIn(short view, POINT pos) {
  if (!IsViewSlotIndex(view)) return;
  HWND window = ViewSlots[view].window;
  HDC dc = ViewWindows.getDC(window);
  if (!dc) return;
  HGDIOBJ oldPen = FeedbackPen ? SelectObject(dc, FeedbackPen) : HGDIOBJ();
  ClipToViewArea(view, dc);
  SetROP2(dc, R2_NOTXORPEN);
  DrawMarkerStrokes(dc, pos.x, pos.y);
  if (oldPen) SelectObject(dc, oldPen);
  ViewWindows.releaseDC(window, dc);
}

}  // namespace

uint16_t InitViewMapping(int16_t metric) {
  SetRulerOrigin(CoordPoint{kPageCorner, kPageCorner});
  SetSecondOrigin(RulerOrigin);
  StoreLastPoint(CoordPoint{static_cast<Coord>(CurrentPrintSettings.pageWidth / 2 - kPageBias),
                            static_cast<Coord>(CurrentPrintSettings.pageHeight / 2 - kPageBias)});
  LastPointState = 0;
  SetLastPointLock(0);
  MarkerView = -1;
  SetMeasurementUnits(metric ? 2 : 0);
  SetMeasurementScale(1.0);
  SetGridSpacing(0, metric ? kMetricGrid : kInchGrid);
  SetGridSpacing(1, metric ? kMetricGrid : kInchGrid);
  FreeViewPens();
  FeedbackPen = CreatePen(PS_SOLID, 1, RGB(127, 127, 127));
  CrossPen = CreatePen(PS_SOLID, 1, RGB(191, 0, 0));
  return FeedbackPen && CrossPen ? 0 : 1;
}

void FreeViewPens() {
  if (FeedbackPen) DeleteObject(FeedbackPen);
  if (CrossPen) DeleteObject(CrossPen);
  FeedbackPen = HPEN();
  CrossPen = HPEN();
}

// ------------------------------------------------------------- view lookup

short ViewFromHwnd(HWND window) {
  if (!DrawingOpen) return -1;
  for (short i = kViewSlotCount - 1; i >= 0; --i)
    if (ViewSlots[i].inUse && ViewSlots[i].window == window) return i;
  return -1;
}

bool ViewHasOrigin(short view) {
  if (!IsViewSlotIndex(view)) return false;
  switch (ViewSlots[view].viewKind) {
    case kViewOutline:
    case kViewProjection:
    case kViewProjection2D:
    case kViewPreview:
      return true;
  }
  return false;
}

double ViewScale(short view) { return GeometryOf(view).s; }

// ------------------------------------------------ points, vectors, lengths

void PageToDevicePoint(short view, Coord x, Coord y, short out[2]) {
  ViewGeometry g = GeometryOf(view);
  out[0] = Clamp16(RoundToShort(x * g.s + 0.0001) - RoundToShort(g.ox * g.s + 0.0001));
  out[1] = Clamp16(RoundToShort(g.oy * g.s + 0.0001) - RoundToShort(y * g.s + 0.0001));
}

void PageToDevicePointDirect(short view, Coord x, Coord y, short out[2]) {
  ViewGeometry g = GeometryOf(view);
  out[0] = RoundToShort((x - g.ox) * g.s);
  out[1] = RoundToShort((g.oy - y) * g.s);
}

void DeviceToPagePointAt(const ViewPlacement& placement, short x, short y, short out[2]) {
  ViewGeometry g = GeometryAt(placement);
  out[0] = RoundToShort(g.ox + x / g.s);
  out[1] = RoundToShort(g.oy - y / g.s);
}

void DeviceToPagePoint(short view, short x, short y, short out[2]) {
  DeviceToPagePointAt(PlacementOfView(view), x, y, out);
}

void DeviceToPagePoint2(short view, short x, short y, short out[2]) { DeviceToPagePoint(view, x, y, out); }

short DeviceToPageLength(short view, short pixels) { return RoundToShort(pixels / GeometryOf(view).s); }

short WorldToDeviceLength(short view, Coord length) { return RoundToShort(length * GeometryOf(view).s); }

void PageToDeviceVector(short view, Coord dx, Coord dy, short out[2]) {
  double s = GeometryOf(view).s;
  out[0] = RoundToShort(dx * s);
  out[1] = RoundToShort(-dy * s);
}

void UnscalePoint(Coord x, Coord y, POINT* out, double divisor) {
  out->x = RoundToShort(x / divisor);
  out->y = RoundToShort(y / divisor);
}

// ------------------------------------------------------- measurement units

void WorldPointToUnits(short view, Coord x, Coord y, double out[2]) {
  CoordPoint o{0, 0};
  GetViewOrigin(view, &o);
  out[0] = WorldToUnitsD(static_cast<double>(x - o.x));
  out[1] = WorldToUnitsD(static_cast<double>(y - o.y));
}

// -------------------------------------------------------- reference points

void GetViewOrigin(short view, CoordPoint* out) {
  if (ViewHasOrigin(view)) *out = RulerOrigin;
}

void AbsoluteFromOrigin(short view, Coord x, Coord y, CoordPoint* out) {
  if (ViewHasOrigin(view)) {
    out->x = RoundToShort(static_cast<double>(x + RulerOrigin.x));
    out->y = RoundToShort(static_cast<double>(y + RulerOrigin.y));
  } else {
    *out = CoordPoint{x, y};
  }
}

void GetLastPointAndOrigin(short view, CoordPoint* lastPoint, CoordPoint* origin) {
  if (!ViewHasOrigin(view)) return;
  *origin = RulerOrigin;
  *lastPoint = LastPointState == 2 ? LastPoint : RulerOrigin;
}

void StorePagePoint(short view, CoordPoint point, void (*store)(CoordPoint)) {
  if (ViewHasOrigin(view)) store(point);
}

void SetLastPoint(short view, CoordPoint point) {
  if (LastPointLock) return;
  if (ViewHasOrigin(view)) {
    StoreLastPoint(point);
    LastPointState = 2;
  }
  DrawPointMarker(view);
}

void DrawPointMarker(short view) {
  // A marker left standing in a view that is not the active one is erased
  // (also in view itself when it has stopped being active): once the record
  // says no view shows it, nothing could erase it later.
  bool viewActive = view == CurrentViewSlot;
  if (MarkerView != -1 && (MarkerView != view || !viewActive || !SlotInUse(view))) {
    XorMarkerIn(MarkerView, MarkerPosition);
    MarkerView = -1;
  }
  if (!viewActive || !SlotInUse(view)) {
    MarkerView = -1;
    return;
  }
  short pos[2];
  PageToDevicePointDirect(view, LastPoint.x, LastPoint.y, pos);
  HWND window = ViewSlots[view].window;
  HDC dc = ViewWindows.getDC(window);
  if (!dc) return;
  HGDIOBJ oldPen = FeedbackPen ? SelectObject(dc, FeedbackPen) : HGDIOBJ();
  ClipToViewArea(view, dc);
  SetROP2(dc, R2_NOTXORPEN);
  if (MarkerView == view) DrawMarkerStrokes(dc, MarkerPosition.x, MarkerPosition.y);
  DrawMarkerStrokes(dc, pos[0], pos[1]);
  MarkerView = view;
  MarkerPosition = POINT{pos[0], pos[1]};
  if (oldPen) SelectObject(dc, oldPen);
  ViewWindows.releaseDC(window, dc);
}

// ------------------------------------------------------ grid and alignment

void SnapPointToGrid(short view, CoordPoint* point) {
  CoordPoint o{0, 0};
  GetViewOrigin(view, &o);
  if (GridSpacing[0] > 0) {
    double g = GridSpacing[0];
    point->x = RoundToShort(o.x + RoundToShort(RoundToShort((point->x - o.x) / g) * g));
  }
  if (GridSpacing[1] > 0) {
    double g = GridSpacing[1];
    point->y = RoundToShort(o.y + RoundToShort(RoundToShort((point->y - o.y) / g) * g));
  }
}

void AlignViewOrigin(short view) {
  if (!IsViewSlotIndex(view)) return;
  ViewSlot& v = ViewSlots[view];
  // Three device pixels at every zoom, so the origin falls on whole pixels.
  double step = RoundToShort(48.0 / ZoomFactorTable[TableZoom(v.zoomIndex)]);
  v.originX = RoundToShort(RoundToShort(v.originX / step) * step);
  v.originY = RoundToShort(RoundToShort(v.originY / step) * step);
}

// ---------------------------------------------------- exclusive-or feedback

void ClipToViewArea(short view, HDC dc) {
  if (!IsViewSlotIndex(view)) return;
  const ViewSlot& v = ViewSlots[view];
  HDC own = dc;
  if (!own) own = ViewWindows.getDC(v.window);
  if (!own) return;
  IntersectClipRect(own, v.drawing.left, v.drawing.top, v.drawing.right, v.drawing.bottom);
  if (!dc) ViewWindows.releaseDC(v.window, own);
}

HDC GetXorDC() {
  HDC dc = ViewWindows.getDC(ActiveViewWindow);
  if (!dc) return HDC();
  SetROP2(dc, R2_NOTXORPEN);
  if (FeedbackPen) SelectObject(dc, FeedbackPen);
  ClipToViewArea(CurrentViewSlot, dc);
  return dc;
}

void ReleaseXorDC(HDC dc) {
  if (dc) ViewWindows.releaseDC(ActiveViewWindow, dc);
}

void XorCrossMark(CoordPoint point) {
  HDC dc = ViewWindows.getDC(ActiveViewWindow);
  if (!dc) return;
  ClipToViewArea(CurrentViewSlot, dc);
  SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ oldPen = CrossPen ? SelectObject(dc, CrossPen) : HGDIOBJ();
  const POINT p = MappingOfView(CurrentViewSlot).Map(point.x, point.y);
  // The vertical bar skips the centre pixel, which the horizontal one drew.
  MoveTo(dc, p.x - 3, p.y);
  LineTo(dc, p.x + 4, p.y);
  MoveTo(dc, p.x, p.y - 3);
  LineTo(dc, p.x, p.y);
  MoveTo(dc, p.x, p.y + 1);
  LineTo(dc, p.x, p.y + 4);
  if (oldPen) SelectObject(dc, oldPen);
  ViewWindows.releaseDC(ActiveViewWindow, dc);
}

// ----------------------------------------------------------------- readout

void FormatZoomPercent(short zoomIndex, char out[8]) {
  out[0] = 0;
  if (zoomIndex < 0 || zoomIndex > kLargestZoom) return;
  std::snprintf(out, 8, "%4d%%", ZoomPercentTable[zoomIndex]);
}

void DrawZoomReadout() {
  if (StartingUp) return;
  // Without a readout bar there is no field to paint (a DC of window 0
  // would be the whole screen's).
  if (!IsViewSlotIndex(CurrentViewSlot) || !ReadoutWindow) return;
  HDC dc = ViewWindows.getDC(ReadoutWindow);
  if (!dc) return;
  auto w = [](int offset) { return static_cast<int>(ViewWindows.readoutWord(offset)); };
  RECT field;
  field.left = 4 * (w(0) + w(14)) + w(2) + w(4) + w(6) + w(8) + w(16) + w(18) + w(20);
  field.right = field.left + w(10);
  field.top = 3;
  field.bottom = ViewWindows.menuBarHeight() + 1;
  RECT text = field;
  text.left += w(14) / 2;
  text.right -= w(14) / 2;
  char percent[8];
  FormatZoomPercent(ViewSlots[CurrentViewSlot].zoomIndex, percent);
  ViewWindows.paintReadoutField(dc, &field, &text, percent);
  ViewWindows.releaseDC(ReadoutWindow, dc);
}

// ----------------------------------------------------------- thin wrappers

BOOL DoGetViewportOrg(HDC dc, LONG* out) {
  DWORD org = GetViewportOrg(dc);
  if (out) *out = static_cast<LONG>(org);
  return TRUE;
}

BOOL DoSetViewportExt(HDC dc, int x, int y, LONG* out) {
  DWORD old = SetViewportExt(dc, x, y);
  if (old == 0) return FALSE;
  if (out) *out = static_cast<LONG>(old);
  return TRUE;
}

BOOL DoSetViewportOrg(HDC dc, int x, int y, LONG* out) {
  DWORD old = SetViewportOrg(dc, x, y);
  if (out) *out = static_cast<LONG>(old);
  return TRUE;
}

BOOL DoSetWindowExt(HDC dc, int x, int y, LONG* out) {
  DWORD old = SetWindowExt(dc, x, y);
  if (out) *out = static_cast<LONG>(old);
  return TRUE;
}

BOOL DoSetWindowOrg(HDC dc, int x, int y, LONG* out) {
  DWORD old = SetWindowOrg(dc, x, y);
  if (out) *out = static_cast<LONG>(old);
  return TRUE;
}

BOOL DoGetTextExtent(HDC dc, LPCSTR text, int count, LONG* out) {
  DWORD extent = GetTextExtent(dc, text, count);
  if (out) *out = static_cast<LONG>(extent);
  return TRUE;
}

namespace {
void CopyFound(FindRecord* record) {
  // The find block's name is 13 bytes; a full one carries no terminator.
  char name[14];
  std::memcpy(name, record->find.name, 13);
  name[13] = 0;
  CopyStringN(record->name, name, static_cast<int>(sizeof record->name));
  record->size = record->find.size;
}
}  // namespace

BOOL DoFindFirst(LPCSTR pattern, unsigned attributes, FindRecord* record) {
  if (_dos_findfirst(pattern, attributes, &record->find) != 0) return FALSE;
  CopyFound(record);
  return TRUE;
}

BOOL DoFindNext(WORD, FindRecord* record) {
  if (_dos_findnext(&record->find) != 0) return FALSE;
  CopyFound(record);
  return TRUE;
}

unsigned DoGetFileAttributes(LPCSTR path, WORD* attributes) {
  unsigned attrib = 0;
  unsigned result = _dos_getfileattr(path, &attrib);
  if (result == 0 && attributes) *attributes = static_cast<WORD>(attrib);
  return result;
}

void CopyStringN(char* destination, const char* source, int n) {
  int i = 0;
  for (; i < n && source[i]; ++i) destination[i] = source[i];
  for (; i < n; ++i) destination[i] = 0;
}

void CharToString(char character, char out[2]) {
  out[0] = character;
  out[1] = 0;
}
