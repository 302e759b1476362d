// The full-screen preview: a popup over the whole screen showing the
// drawing fitted in view slot 9; any key or button closes it and the view
// that was current before is current again.
#include <win16/win16.h>

#include "app/document/docwindow.h"
#include "app/document/document.h"
#include "app/document/viewhelpers.h"
#include "base/viewtable.h"
#include "render/renderer.h"
#include "render/views.h"
#include "tools/tools.h"

namespace {

// Offset in the window's extra bytes, so the class has to reserve at least one word there.
constexpr int kPreviousSlotWord = 0;
HWND g_fullScreen;

// Sends the tool an event without a position, naming the preview slot, so that it can act before
// and after the drawing is painted.
void ToolFeedback(int16_t kind) {
  MouseEvent e{0, 0, 0, kFullScreenPreviewSlot};
  DispatchToolEvent(kind, &e);
}

void PaintFullScreen(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  // BeginPaint and EndPaint still run, because the update region must be validated or WM_PAINT
  // would keep coming; RepaintDue records that a repaint is owed.
  if (RepaintSuppressed) {
    RepaintDue = 1;
    EndPaint(window, &ps);
    return;
  }
  DrawPointMarker(-1);
  ToolFeedback(TE_BEFORE_PAINT);
  const ViewSlot& v = ViewSlots[kFullScreenPreviewSlot];
  // WM_ERASEBKGND answers 0, so fErase stays set and the background is filled here.
  if (ps.fErase) {
    HBRUSH brush = CreateSolidBrush(RGB(v.background[2], v.background[3], v.background[0]));
    FillRect(dc, &ps.rcPaint, brush ? brush : HBRUSH(GetStockObject(WHITE_BRUSH)));
    if (brush) DeleteObject(brush);
  }
  RenderRequest rq{};
  rq.viewSlot = kFullScreenPreviewSlot;
  rq.dc = dc;
  rq.rect[0] = v.client.left;
  rq.rect[1] = v.client.top;
  rq.rect[2] = v.client.right;
  rq.rect[3] = v.client.bottom;
  RenderView(1, &rq);
  EndPaint(window, &ps);
  ToolFeedback(TE_AFTER_PAINT);
}

// Undoes what WM_CREATE and OpenFullScreenPreview set up. The cursor count has to be raised once
// for the one time it was lowered.
void Closed(HWND window) {
  ReleaseCapture();
  ShowCursor(TRUE);
  g_fullScreen = HWND();
  // The cast back to a signed value restores a stored -1, which then fails the slot test below.
  int16_t previous = static_cast<int16_t>(GetWindowWord(window, kPreviousSlotWord));
  ViewSlots[kFullScreenPreviewSlot] = ViewSlot{};
  CurrentViewSlot = previous;
  ActiveViewWindow = IsViewSlotIndex(previous) ? ViewSlots[previous].window : HWND();
}

}  // namespace

LRESULT CALLBACK FULLSCRWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SetFocus(window);
      SetCapture(window);
      ShowCursor(FALSE);
      return 0;
    case WM_DESTROY: Closed(window); return 0;
    case WM_PAINT: PaintFullScreen(window); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: DestroyWindow(window); return 0;
    case WM_ERASEBKGND:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_CHAR: return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// Returns 0 once the preview is shown and 1 when the window could not be made, in which case the
// view state is untouched.
uint16_t OpenFullScreenPreview() {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  // WM_CREATE runs inside this call, before the slot is filled, so its handler must not use the
  // slot.
  HWND window = CreateWindow(kFullScreenClass, "", WS_POPUP, 0, 0, width, height, HWND(), HMENU(), HINSTANCE(),
                             nullptr);
  if (!window) return 1;
  g_fullScreen = window;
  int16_t previous = CurrentViewSlot;
  ViewSlot& v = ViewSlots[kFullScreenPreviewSlot];
  v = ViewSlot{};
  v.inUse = 1;
  v.window = window;
  v.viewKind = kViewPreview;
  v.zoomIndex = 3;
  if (IsViewSlotIndex(previous)) {
    v.originX = ViewSlots[previous].originX;
    v.originY = ViewSlots[previous].originY;
  }
  SetWindowColourBackground(v);
  v.client = WordRect{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
  v.drawing = v.client;
  SetWindowWord(window, kPreviousSlotWord, static_cast<WORD>(previous));
  CurrentViewSlot = kFullScreenPreviewSlot;
  ActiveViewWindow = window;
  // Needs the slot's client rectangle, so it comes after that is set and before the first paint.
  ZoomToFit(kFullScreenPreviewSlot);
  ShowWindow(window, SW_SHOW);
  // Forces the first paint now, with the slot complete.
  UpdateWindow(window);
  return 0;
}
