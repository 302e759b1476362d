// The Zoom tool. A click zooms in (left) or out (right) about the pointer;
// with Shift alone it jumps to the drawing's quick presets instead. A drag
// past the move threshold pans the view; with Shift alone it draws a
// rectangle the view zooms to. A click in another view centres the active
// view on that point.
#include <cstdlib>

#include "base/busy.h"
#include "base/res/cursors.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "base/viewtable.h"
#include "render/views.h"
#include "tools/handlers.h"
#include "tools/tools.h"
#include "tools/zoomtools.h"

namespace {

struct ZoomToolState {
  bool pressed;
  bool dragging;
  bool panning;  // the running drag pans rather than draws a rectangle
  CoordPoint press;
  MouseEvent pressEvent;
  int16_t seenView;  // the view of the last event, -1 for none yet
  int16_t view;      // the view of this event (ToolView)
};
ZoomToolState g_zoom{false, false, false, {0, 0}, {0, 0, 0, 0}, -1, 0};

struct MarqueeState {
  HDC dc;
  CoordPoint start;
  CoordPoint corner;
};
MarqueeState g_marquee{};

// Of the key word's Shift and Ctrl bits, Shift alone is set.
bool ShiftAlone(int16_t keys) { return (keys & kModifierBits) == kKeyShiftBit; }

bool AtLargestZoom(short slot) { return IsViewSlotIndex(slot) && ViewSlots[slot].zoomIndex >= kLargestZoom; }

bool AtZoom(short slot, int16_t zoom) { return IsViewSlotIndex(slot) && ViewSlots[slot].zoomIndex == zoom; }

// The document windows show ToolCursor; the zoom cursor in force is the one
// the view code keeps. A passing shape (the hand, the arrow) is shown
// without becoming the one in force.
void ShowZoomCursor(HCURSOR cursor) {
  ToolCursor = cursor;
  ViewWindows.setToolCursor(kToolZoom, cursor);
  SetAppCursor(cursor);
}

void ShowPassingCursor(UINT id) { ShowZoomCursor(LoadToolCursor(id)); }

void SetCursorInForce(UINT id) {
  SetZoomToolCursor(LoadToolCursor(id));
  ShowZoomCursor(ZoomToolCursor());
}

void ShowCursorInForce() {
  HCURSOR cursor = ZoomToolCursor();
  if (cursor) ShowZoomCursor(cursor);
}

// The zoom-in cursor, or the plain magnifier when the view cannot zoom in.
void SetZoomCursorForView(short slot) { SetCursorInForce(AtLargestZoom(slot) ? IDC_ZOOM_LIMIT : IDC_ZOOM_IN); }

// A change of the event's view shows its cursor; the plain magnifier gives
// way once the view can zoom in again.
void FollowCurrentView() {
  short slot = g_zoom.view;
  if (slot != g_zoom.seenView) {
    SetZoomCursorForView(slot);
    g_zoom.seenView = slot;
  } else if (ZoomToolCursor() == LoadToolCursor(IDC_ZOOM_LIMIT) && !AtLargestZoom(slot)) {
    SetCursorInForce(IDC_ZOOM_IN);
  }
}

bool WithinMoveThreshold(CoordPoint a, CoordPoint b) {
  int t = DeviceToPageLength(g_zoom.view, MovementThreshold);
  return std::abs(a.x - b.x) <= t && std::abs(a.y - b.y) <= t;
}

void Press(MouseEvent* event) {
  g_zoom.press = CoordPoint{event->x, event->y};
  g_zoom.pressEvent = *event;
  g_zoom.pressed = true;
}

void StartDrag(MouseEvent* event, CoordPoint point) {
  g_zoom.dragging = true;
  ViewWindows.setCapture(ActiveViewWindow);
  g_zoom.panning = !ShiftAlone(event->keys);
  if (g_zoom.panning) {
    ShowPassingCursor(IDC_ZOOM_PAN);
    PanDragEvent(TE_LEFT_DOWN, &g_zoom.pressEvent);
  } else {
    ZoomMarqueeFeedback(kMarqueeStart, g_zoom.press, point);
  }
}

void Move(MouseEvent* event) {
  CoordPoint point{event->x, event->y};
  if (!g_zoom.dragging) {
    if (!g_zoom.pressed || WithinMoveThreshold(point, g_zoom.press)) return;
    StartDrag(event, point);
  }
  if (g_zoom.panning) PanDragEvent(TE_MOVE, event);
  else ZoomMarqueeFeedback(kMarqueeMove, g_zoom.press, point);
}

void EndDrag(MouseEvent* event) {
  if (g_zoom.panning) {
    PanDragEvent(TE_LEFT_UP, event);
    g_zoom.panning = false;
  } else {
    ZoomMarqueeFeedback(kMarqueeEnd, g_zoom.press, CoordPoint{event->x, event->y});
    ZoomToMarquee(g_zoom.press.x, g_zoom.press.y, event->x, event->y, g_zoom.view);
  }
  g_zoom.dragging = false;
  ViewWindows.releaseCapture();
  ShowCursorInForce();
}

// A quick preset, unless the view is there already.
void JumpToPreset(int16_t preset, CoordPoint point) {
  short slot = g_zoom.view;
  if (!AtZoom(slot, preset)) QuickZoomAt(preset, point, slot);
}

// A release after a press: true for a click; a drag it ends instead.
bool ReleaseIsClick(MouseEvent* event) {
  if (!g_zoom.pressed) return false;
  g_zoom.pressed = false;
  if (!g_zoom.dragging) return true;
  EndDrag(event);
  return false;
}

void LeftRelease(MouseEvent* event) {
  if (!ReleaseIsClick(event)) return;
  CoordPoint point{event->x, event->y};
  if (ShiftAlone(event->keys)) {
    JumpToPreset(QuickZoom[0], point);
    return;
  }
  ZoomInAt(point, g_zoom.view);
  SetZoomCursorForView(g_zoom.view);
}

void RightRelease(MouseEvent* event) {
  if (!ReleaseIsClick(event)) return;
  CoordPoint point{event->x, event->y};
  if (ShiftAlone(event->keys)) {
    JumpToPreset(QuickZoom[1], point);
  } else {
    ZoomOutAt(point, g_zoom.view);
    SetCursorInForce(IDC_ZOOM_IN);
  }
  SetLastPoint(g_zoom.view, point);
}

void ModifiersChanged(MouseEvent* event) {
  if (ShiftAlone(event->keys)) {
    if (!(g_zoom.dragging && g_zoom.panning)) ShowPassingCursor(IDC_ZOOM_ARROW);
  } else if (!g_zoom.dragging) {
    SetZoomCursorForView(g_zoom.view);
  }
}

void Finish(MouseEvent* event) {
  if (g_zoom.dragging) {
    if (g_zoom.panning) PanDragEvent(TE_FINISH, event);
    else ZoomMarqueeFeedback(kMarqueeEnd, g_zoom.press, g_marquee.corner);
    ShowCursorInForce();
    g_zoom.dragging = false;
    g_zoom.panning = false;
    ViewWindows.releaseCapture();
  }
  g_zoom.pressed = false;
  // A zoom click cut the last redraw short: the view is painted whole.
  short slot = g_zoom.view;
  if (UserAbortRequested() && IsViewSlotIndex(slot)) {
    const WordRect& d = ViewSlots[slot].drawing;
    RECT area{d.left, d.top, d.right, d.bottom};
    ViewWindows.invalidateRect(ViewSlots[slot].window, &area, TRUE);
    ClearUserAbort();
  }
}

// Outside the drawing area during a rectangle drag: the view scrolls and
// the rectangle starts afresh in the scrolled view.
void Outside(MouseEvent* event) {
  if (!g_zoom.dragging || g_zoom.panning) return;
  ZoomMarqueeFeedback(kMarqueeEnd, g_zoom.press, g_marquee.corner);
  ViewWindows.releaseCapture();
  AutoScrollView(event->keys);
  ViewWindows.setCapture(ActiveViewWindow);
  ZoomMarqueeFeedback(kMarqueeStart, g_zoom.press, CoordPoint{event->x, event->y});
}

}  // namespace

void ZoomTool(int16_t kind, MouseEvent* event) {
  // A click in another view centres the current one: for that kind ToolView
  // answers the current view.
  g_zoom.view = ToolView(kind, *event);
  FollowCurrentView();
  switch (kind) {
    case TE_LEFT_DOWN:
    case TE_RIGHT_DOWN:
    case TE_LEFT_DOUBLE: Press(event); break;
    case TE_MOVE: Move(event); break;
    case TE_LEFT_UP: LeftRelease(event); break;
    case TE_RIGHT_UP: RightRelease(event); break;
    case TE_MODIFIERS: ModifiersChanged(event); break;
    case TE_FINISH: Finish(event); break;
    case TE_OTHER_VIEW_CLICK: CenterViewAt(CoordPoint{event->x, event->y}, g_zoom.view); break;
    case TE_OUTSIDE: Outside(event); break;
    default: break;
  }
}

int16_t DrawZoomMarquee(HDC dc, CoordPoint start, CoordPoint point) {
  if (start.x == point.x || start.y == point.y) return 0;
  short a[2], b[2];
  PageToDevicePoint(g_zoom.view, start.x, start.y, a);
  PageToDevicePoint(g_zoom.view, point.x, point.y, b);
  int left = a[0] < b[0] ? a[0] : b[0], right = a[0] < b[0] ? b[0] : a[0];
  int top = a[1] < b[1] ? a[1] : b[1], bottom = a[1] < b[1] ? b[1] : a[1];
  MoveTo(dc, left, top);
  LineTo(dc, left, bottom);
  LineTo(dc, right, bottom);
  LineTo(dc, right, top);
  LineTo(dc, left, top);
  return 1;
}

void ZoomMarqueeFeedback(int16_t phase, CoordPoint start, CoordPoint point) {
  MarqueeState& m = g_marquee;
  switch (phase) {
    case kMarqueeStart:
      if (m.dc) ZoomMarqueeFeedback(kMarqueeEnd, m.start, m.corner);
      SelectViewMapping(g_zoom.view);
      m.dc = GetXorDC();
      if (!m.dc) return;
      m.start = start;
      m.corner = point;
      DrawZoomMarquee(m.dc, m.start, m.corner);
      return;
    case kMarqueeMove:
      if (!m.dc || (m.start.x == start.x && m.start.y == start.y && m.corner.x == point.x && m.corner.y == point.y))
        return;
      DrawZoomMarquee(m.dc, m.start, m.corner);
      m.start = start;
      m.corner = point;
      DrawZoomMarquee(m.dc, m.start, m.corner);
      return;
    case kMarqueeEnd:
      if (!m.dc) return;
      DrawZoomMarquee(m.dc, m.start, m.corner);
      ReleaseXorDC(m.dc);
      m = MarqueeState{};
      return;
  }
}

void ResetZoomTool() {
  if (g_marquee.dc) ReleaseXorDC(g_marquee.dc);
  g_marquee = MarqueeState{};
  g_zoom = ZoomToolState{false, false, false, {0, 0}, {0, 0, 0, 0}, -1, 0};
}
