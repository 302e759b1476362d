// The background of a drawing view, painted before the drawing itself: the
// light grey desk, the pasteboard (the page grown by 8 inches on every side)
// in the view's background colour, the page as a white sheet with a red
// outline and a drop shadow (or the slide's rounded frame), the dotted
// margins and the grid of black dots.
//
// The page's lower-left corner lies at (-13824, -13824) in drawing units;
// the pasteboard runs from (-23040, -23040) to (W - 4608, H - 4608).
#include <cmath>

#include "base/coord.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/settings.h"
#include "base/viewtable.h"
#include "render/hooks.h"
#include "render/renderer.h"
#include "render/views.h"

namespace {

constexpr int kPasteboardLow = -23040;
constexpr int kPasteboardHighOffset = 4608;
// Grid dots never stand closer than this many pixels.
constexpr short kGridMinPixels = 5;

POINT Device(short slot, int x, int y) {
  short out[2];
  PageToDevicePoint(slot, Coord(x), Coord(y), out);
  return POINT{out[0], out[1]};
}

// Floor division in full ints, for grid positions that lie beyond 16 bits
// before the area limits bring them back.
int FloorDiv(int a, int b) {
  int q = a / b;
  if (a - q * b < 0) --q;
  return q;
}

void SelectPenOr(HDC dc, HPEN pen, int stock) {
  SelectObject(dc, pen ? HGDIOBJ(pen) : GetStockObject(stock));
}

void FillWithStock(HDC dc, int left, int top, int right, int bottom, int stock) {
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, HBRUSH(GetStockObject(stock)));
}

// Fills with a solid brush of the colour, the stock white brush when none
// can be made.
void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush ? brush : HBRUSH(GetStockObject(WHITE_BRUSH)));
  if (brush) DeleteObject(brush);
}

void DrawSlideFrame(HDC dc, short slot, bool preview) {
  const PrintSettings& ps = CurrentPrintSettings;
  int cx = ps.pageWidth / 2 + kPageCorner, cy = ps.pageHeight / 2 + kPageCorner;
  int x1 = cx - ps.slideWidth / 2, x2 = x1 + ps.slideWidth;
  int y1 = cy - ps.slideHeight / 2, y2 = y1 + ps.slideHeight;
  POINT p = Device(slot, x1, y1), q = Device(slot, x2, y2);
  SelectObject(dc, GetStockObject(preview ? BLACK_BRUSH : BLACK_PEN));
  RoundRect(dc, p.x - 1, p.y + 2, q.x + 2, q.y - 1, 20, 20);
}

void DrawPage(HDC dc, short slot, bool slide, short kind) {
  const PrintSettings& ps = CurrentPrintSettings;
  int w = ps.pageWidth, h = kind == kViewTop ? ps.pageWidth : ps.pageHeight;
  double zoom = ZoomFactorTable[ViewSlots[slot].zoomIndex >= 0 && ViewSlots[slot].zoomIndex < kZoomLevels
                                    ? ViewSlots[slot].zoomIndex
                                    : 3];
  int dw = RoundToShort(w * zoom / 16), dh = RoundToShort(-h * zoom / 16);
  POINT o = Device(slot, kPageCorner, kPageCorner);
  SelectObject(dc, GetStockObject(slide && kind == kViewPreview ? BLACK_BRUSH : WHITE_BRUSH));
  SelectPenOr(dc, FramePens.page, BLACK_PEN);
  POINT frame[5] = {o, {o.x, o.y + dh}, {o.x + dw, o.y + dh}, {o.x + dw, o.y}, o};
  Polygon(dc, frame, 5);
  if (slide) return;
  // The drop shadow below and to the right of the sheet.
  int left = o.x, bottom = o.y, right = o.x + dw, top = o.y + dh;
  RECT below{left + 3, bottom + 1, right + 6, bottom + 6};
  RECT beside{right + 1, top + 3, right + 6, bottom + 1};
  HBRUSH shadow = CreateSolidBrush(RenderServices.systemColor(kColorButtonShadow));
  HBRUSH use = shadow ? shadow : HBRUSH(GetStockObject(WHITE_BRUSH));
  FillRect(dc, &below, use);
  FillRect(dc, &beside, use);
  if (shadow) DeleteObject(shadow);
}

void DrawMargins(HDC dc, short slot) {
  const PrintSettings& ps = CurrentPrintSettings;
  POINT a = Device(slot, ps.margins[PM_LEFT] + kPageCorner, ps.margins[PM_BOTTOM] + kPageCorner);
  POINT b = Device(slot, ps.pageWidth - ps.margins[PM_RIGHT] + kPageCorner,
                   ps.pageHeight - ps.margins[PM_TOP] + kPageCorner);
  SelectPenOr(dc, FramePens.margin, BLACK_PEN);
  POINT line[5] = {a, {a.x, b.y}, b, {b.x, a.y}, a};
  Polyline(dc, line, 5);
}

// One axis of the grid: the spacing of its major lines (one unit), of the
// dots along them, the number of dots per unit, and the first and last
// positions to visit.
struct GridAxis {
  int major;
  int minor;
  short sub;
  int first;
  int last;
};

// The grid of a drawing measured in points is laid out per inch.
double GridUnit() {
  double unit = DrawingUnitsPerUnit();
  return unit == kUnitsPerPoint ? kUnitsPerInch : unit;
}

// False when the axis has no grid to draw.
bool LayOutAxis(double step, double unit, short slot, int origin, int pageExtent, int areaLow, int areaHigh,
                GridAxis* axis) {
  double stepsPerUnit = std::trunc(100.0 / step * unit) * 0.01;
  short count, divs, sub;
  GridSubdivision(stepsPerUnit, step, slot, &count, &divs, &sub);
  double major = std::trunc(count * step + 0.5), minor = std::trunc(divs * step + 0.5);
  // A step that rounds to nothing, or spans beyond the drawing range, has
  // no dots to show.
  if (major < 1.0 || minor < 1.0 || major > 65535.0 || minor > 65535.0) return false;
  axis->major = int(major);
  axis->minor = int(minor);
  axis->sub = sub;
  // The first line at or beyond the pasteboard's low edge.
  int start = origin - FloorDiv(origin - kPasteboardLow, axis->major) * axis->major;
  // Whole major steps before the area are skipped while the next line is
  // still outside it.
  while (start + axis->major < areaLow) start += axis->major;
  axis->first = start;
  int end = pageExtent - kPasteboardHighOffset - (sub - 1) * axis->minor;
  axis->last = end < areaHigh ? end : areaHigh;
  return true;
}

void GridDot(const ViewContext& view, int x, int y) {
  const POINT p = view.mapping.Map(Coord(x), Coord(y));
  SetPixel(view.dc, p.x, p.y, RGB(0, 0, 0));
}

void DrawGrid(HDC dc, short slot) {
  const ViewContext view = ViewContextOf(slot, dc);
  double unit = GridUnit(), stepX = GridSpacing[0], stepY = GridSpacing[1];
  if (!(unit > 0.0 && stepX > 0.0 && stepY > 0.0)) return;
  const ViewSlot& v = ViewSlots[slot];
  short topLeft[2], bottomRight[2];
  DeviceToPagePoint2(slot, v.drawing.left, v.drawing.top, topLeft);
  DeviceToPagePoint2(slot, v.drawing.right, v.drawing.bottom, bottomRight);
  CoordPoint origin{0, 0};
  GetViewOrigin(slot, &origin);
  const PrintSettings& ps = CurrentPrintSettings;
  GridAxis ax, ay;
  if (!LayOutAxis(stepX, unit, slot, origin.x, ps.pageWidth, topLeft[0], bottomRight[0], &ax)) return;
  if (!LayOutAxis(stepY, unit, slot, origin.y, ps.pageHeight, bottomRight[1], topLeft[1], &ay)) return;
  // Rows: the dots along each major row.
  for (int y = ay.first; y <= ay.last; y += ay.major)
    for (int x = ax.first; x <= ax.last; x += ax.major)
      for (int i = 0; i < ax.sub; ++i) GridDot(view, x + i * ax.minor, y);
  // Columns: the dots between the rows along each major column.
  if (ay.sub > 1)
    for (int x = ax.first; x <= ax.last; x += ax.major)
      for (int y = ay.first; y <= ay.last; y += ay.major)
        for (int i = 1; i < ay.sub; ++i) GridDot(view, x, y + i * ay.minor);
}

}  // namespace

short RoundUpToInt(double v) {
  double t = std::trunc(v);
  return short(t) + (t != v ? 1 : 0);
}

void FloorDivMod(short a, short b, short* q, short* r) {
  if (b == 0) {
    *q = 0;
    *r = a;
    return;
  }
  int qq = a / b, rr = a - qq * b;
  if (rr < 0) {
    --qq;
    rr = a - qq * b;
  }
  *q = short(qq);
  *r = short(rr);
}

short GridStepMultiple(double step, short minPixels, short viewSlot) {
  if (step == 0.0) return 0;
  for (int p = 1; p <= 10000; p *= 10) {
    for (int m : {p, 2 * p, 5 * p}) {
      double length = std::trunc(m * step + 0.5);
      // Beyond the drawing range a multiple is long enough at every zoom.
      if (length > 32767.0) return short(m);
      if (WorldToDeviceLength(viewSlot, Coord(length)) >= minPixels) return short(m);
    }
  }
  return 0;
}

void GridSubdivision(double stepsPerUnit, double step, short viewSlot, short* count, short* divs, short* sub) {
  if (!(stepsPerUnit >= 1.0)) {
    *count = *divs = *sub = 1;
    return;
  }
  short c = stepsPerUnit > 32767.0 ? 32767 : RoundUpToInt(stepsPerUnit);
  short m = GridStepMultiple(step, kGridMinPixels, viewSlot);
  short d;
  if (c < 4 || m == 1)
    d = 1;
  else if (m > 0 && c % m == 0)
    d = m;
  else if (c % 2 == 0)
    d = short(c / 2);
  else
    d = c;
  *count = c;
  *divs = d;
  *sub = c == 1 || d > c ? 1 : short(c / d);
}

void DrawPasteboard(HDC hdc, short viewSlot, short pageHeight, short pageWidth) {
  POINT l = Device(viewSlot, kPasteboardLow, kPasteboardLow);
  POINT r = Device(viewSlot, pageWidth - kPasteboardHighOffset, pageHeight - kPasteboardHighOffset);
  int cx = RenderServices.systemMetric(kMetricScreenWidth), cy = RenderServices.systemMetric(kMetricScreenHeight);
  int big = cx > cy ? cx : cy;
  FillWithStock(hdc, 0, 0, big, r.y, LTGRAY_BRUSH);
  FillWithStock(hdc, 0, 0, l.x, big, LTGRAY_BRUSH);
  FillWithStock(hdc, r.x, 0, big, big, LTGRAY_BRUSH);
  FillWithStock(hdc, 0, l.y, big, big, LTGRAY_BRUSH);
  // The background colour is a display form: blue, black, red, green.
  const uint8_t* bg = ViewSlots[viewSlot].background;
  FillSolid(hdc, RECT{l.x, r.y, r.x, l.y}, RGB(bg[2], bg[3], bg[0]));
}

void DrawPageArea(short viewSlot, HDC hdc) {
  if (!IsViewSlotIndex(viewSlot) || !ViewSlots[viewSlot].inUse || viewSlot == kSymbolSlot || viewSlot == kPatternSlot) return;
  const ViewSlot& v = ViewSlots[viewSlot];
  HDC dc = hdc ? hdc : ViewWindows.getDC(v.window);
  if (!dc) {
    ErrorBox(3013, 4033, nullptr, 2401, MB_ICONEXCLAMATION);
    return;
  }
  ClipToViewArea(viewSlot, dc);
  const PrintSettings& ps = CurrentPrintSettings;
  DrawPasteboard(dc, viewSlot, ps.pageHeight, ps.pageWidth);
  bool slide = ps.slideBorder != 0;
  if (slide) DrawSlideFrame(dc, viewSlot, v.viewKind == kViewPreview);
  DrawPage(dc, viewSlot, slide, v.viewKind);
  if (v.viewKind == kViewOutline || v.viewKind == kViewPreview) DrawMargins(dc, viewSlot);
  if (FramePreferences.grid) DrawGrid(dc, viewSlot);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  if (!hdc) ViewWindows.releaseDC(v.window, dc);
}
