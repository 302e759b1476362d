// The Autotrace tool: a click beside a colour edge of a bitmap object
// traces the area beyond it; a drag draws a marquee whose box is traced.
// A release within three device pixels of the press is a click.
#include <cstdlib>

#include "base/toolevent.h"
#include "base/viewtable.h"
#include "effects/autotrace.h"
#include "render/views.h"
#include "tools/handlers.h"
#include "tools/tools.h"

namespace {

constexpr short kClickPixels = 3;
constexpr COLORREF kMarqueeGrey = 0x7F7F7F;

// start and corner hold the two ends of the marquee in page coordinates; corner is the one now on
// screen, so it can trail the pointer.
struct AutotraceState {
  bool dragging;
  CoordPoint start, corner, last;
  int16_t threshold;
  int16_t view;
};
AutotraceState g_trace{};

// The axes are tested separately and strictly: with a threshold of 5, a move of 5 across and 5
// down is still within, while 6 across alone is beyond.
bool Beyond(CoordPoint a, CoordPoint b) {
  return std::abs(a.x - b.x) > g_trace.threshold || std::abs(a.y - b.y) > g_trace.threshold;
}

// The marquee outline in not-exclusive-or with a dotted grey pen: drawing
// it again erases it.
void DrawMarquee() {
  short view = g_trace.view;
  if (!IsViewSlotIndex(view) || !ViewSlots[view].window) return;
  HWND window = ViewSlots[view].window;
  HDC dc = ViewWindows.getDC(window);
  if (!dc) return;
  SelectViewMapping(view);
  short a[2], b[2];
  PageToDevicePoint(view, g_trace.start.x, g_trace.start.y, a);
  PageToDevicePoint(view, g_trace.corner.x, g_trace.corner.y, b);
  HPEN pen = CreatePen(PS_DOT, 1, kMarqueeGrey);
  HGDIOBJ old = pen ? SelectObject(dc, pen) : HGDIOBJ();
  int rop = SetROP2(dc, R2_NOTXORPEN);
  MoveTo(dc, a[0], a[1]);
  LineTo(dc, b[0], a[1]);
  LineTo(dc, b[0], b[1]);
  LineTo(dc, a[0], b[1]);
  LineTo(dc, a[0], a[1]);
  SetROP2(dc, rop);
  // GDI does not delete a pen that is still selected, so the old one goes back first. If CreatePen
  // failed, the context's own pen drew the outline and there is nothing to undo.
  if (old) SelectObject(dc, old);
  if (pen) DeleteObject(pen);
  ViewWindows.releaseDC(window, dc);
}

void Press(CoordPoint p) {
  if (g_trace.dragging) return;
  g_trace.dragging = true;
  if (IsViewSlotIndex(g_trace.view)) ViewWindows.setCapture(ViewSlots[g_trace.view].window);
  g_trace.start = g_trace.corner = p;
  // Puts the first outline up, because Move and Release begin by drawing it again to erase it.
  DrawMarquee();
  SetLastPoint(g_trace.view, p);
}

void Move(CoordPoint p) {
  // Compares with the drawn corner, not the previous event, so small slow moves add up until they
  // pass the threshold.
  if (!g_trace.dragging || !Beyond(p, g_trace.corner)) return;
  DrawMarquee();
  g_trace.corner = p;
  DrawMarquee();
}

void Release(CoordPoint p) {
  if (!g_trace.dragging) return;
  ViewWindows.releaseCapture();
  g_trace.dragging = false;
  // Must run before start and corner change, since erasing needs the points last drawn.
  DrawMarquee();
  // A click traces at the release point; a drag keeps the corner last drawn.
  if (!Beyond(p, g_trace.start)) g_trace.start = g_trace.corner = p;
  CoordPoint start = g_trace.start, corner = g_trace.corner;
  g_trace.start = g_trace.corner = CoordPoint{0, 0};
  TraceAt(start, corner);
}

void EndDrag() {
  if (g_trace.dragging) {
    ViewWindows.releaseCapture();
    DrawMarquee();
  }
  g_trace.dragging = false;
  g_trace.start = g_trace.corner = CoordPoint{0, 0};
}

void AutoScroll(int16_t direction) {
  if (!g_trace.dragging) return;
  // The same page points fall on other pixels after the scroll, so the outline is erased first.
  DrawMarquee();
  AutoScrollView(direction);
  DrawMarquee();
}

}  // namespace

void AutotraceTool(int16_t kind, MouseEvent* event) {
  if (!event) return;
  if (kind != TE_LEFT_DOWN && kind != TE_MOVE && kind != TE_LEFT_UP && kind != TE_FINISH && kind != TE_OUTSIDE) return;
  g_trace.view = ToolView(kind, *event);
  g_trace.threshold = DeviceToPageLength(g_trace.view, kClickPixels);
  CoordPoint p{event->x, event->y};
  switch (kind) {
    case TE_LEFT_DOWN: Press(p); break;
    case TE_MOVE: Move(p); break;
    case TE_LEFT_UP: Release(p); break;
    case TE_FINISH: EndDrag(); break;
    case TE_OUTSIDE: AutoScroll(event->keys); break;
  }
  if (kind != TE_FINISH && kind != TE_OUTSIDE) g_trace.last = p;
}
