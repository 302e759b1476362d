// ICONBARWNDPROC: mouse and keys of a bar window become engine operations.
// A press is tracked from button-down to button-up with the mouse captured;
// releasing over the pressed button clicks it, anywhere else puts the
// button back as it was.
#include <win16/win16.h>

#include "app/bars/iconbar.h"
#include "app/frame/helppick.h"
#include "app/bars/iconbarengine.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"

namespace {

constexpr char kIconBarClass[] = "ICONBAR";
// Commands up to and including this one get a help context offset by kToolHelpContextBase; higher
// ones are their own context.
constexpr uint16_t kLastToolCommand = 16;

// A null window means that no press is running. The other fields have a meaning only while window
// is set.
struct Press {
  HWND window;
  uint16_t barId;
  uint8_t button;
  uint8_t remembered;  // the state before the press
};
// One press serves all bars, because the mouse is captured by one window at a time.
Press g_press{};

IconBarRequest RequestFor(const IconBar& bar) {
  IconBarRequest rq{};
  rq.barId = bar.id;
  return rq;
}

// Takes client coordinates. The engine answers in the same request, and the callers read hitCode,
// button, kind, state and command from it.
IconBarRequest HitAt(const IconBar& bar, int x, int y) {
  IconBarRequest rq = RequestFor(bar);
  rq.hitX = int16_t(x);
  rq.hitY = int16_t(y);
  IconBarEngine(IB_HIT_TEST, &rq);
  return rq;
}

POINT CursorInClient(HWND window) {
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(window, &p);
  return p;
}

void SetState(uint16_t barId, uint8_t button, uint8_t state) {
  IconBarRequest rq{};
  rq.barId = barId;
  rq.button = button;
  rq.state = state;
  IconBarEngine(IB_SET_STATE, &rq);
}

uint8_t StateOf(uint16_t barId, uint8_t button) {
  IconBarRequest rq{};
  rq.barId = barId;
  rq.button = button;
  IconBarEngine(IB_GET_STATE, &rq);
  return rq.state;
}

// Releases the capture only when a press is tracked, so a capture taken for another purpose is
// left alone.
void EndPress() {
  if (g_press.window) ReleaseCapture();
  g_press = Press{};
}

// The look of a held button: pressed, or kept latched for a latched radio.
uint8_t HeldState(uint8_t kind, uint8_t remembered) {
  if (kind == IBK_PUSH) return IBS_PRESSED;
  if (kind == IBK_RADIO && remembered == IBS_LATCHED) return IBS_LATCHED;
  // Reached by a radio button that was not latched before the press, and by any kind other than
  // push and radio, whatever its earlier state.
  return IBS_PRESSED_LATCHED;
}

// A click on a button in help-pick mode: the mode ends and the button's
// command shows its help.
void ShowButtonHelp(uint16_t command) {
  RefreshCommandState();
  // Command 16 gives kToolHelpContextBase + 16, while command 17 gives context 17.
  int16_t context = command <= kLastToolCommand ? int16_t(kToolHelpContextBase + command) : int16_t(command);
  ShowHelp(kHelpContext, context);
}

LRESULT OnButtonDown(HWND window, IconBar& bar, LPARAM lParam) {
  IconBarRequest hit = HitAt(bar, LOWORD(lParam), HIWORD(lParam));
  // The close box acts at button-down; no press is tracked and the mouse is not captured.
  if (hit.hitCode == IBH_CLOSE_BOX) {
    IconBarRequest rq = RequestFor(bar);
    IconBarEngine(IB_CLOSE_MENU, &rq);
    return 0;
  }
  if (hit.hitCode != IBH_BUTTONS || !hit.button) return 0;
  // Comes before the test for a disabled button, so help can be picked for disabled buttons too.
  if (HelpPickMode) {
    ShowButtonHelp(hit.command);
    return 0;
  }
  if (hit.state == IBS_DISABLED) return 0;
  // With the capture the button-up arrives here even when the mouse is released outside the
  // window.
  SetCapture(window);
  // The state comes from the hit test made before IB_PRESS, so it is the one to go back to when
  // the press is given up.
  g_press = Press{window, bar.id, hit.button, hit.state};
  IconBarRequest rq = RequestFor(bar);
  rq.button = hit.button;
  IconBarEngine(IB_PRESS, &rq);
  return 0;
}

LRESULT OnMouseMove(HWND window, IconBar& bar, LPARAM lParam) {
  if (g_press.window != window) return 0;
  // While captured, the mouse can be left of or above the window, so the words are read as signed:
  // 0xFFFB is -5.
  IconBarRequest hit = HitAt(bar, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
  bool over = hit.hitCode == IBH_BUTTONS && hit.button == g_press.button;
  IconButton* b = FindButton(bar, g_press.button);
  if (!b) return 0;
  uint8_t wanted = over ? HeldState(b->kind, g_press.remembered) : g_press.remembered;
  // Sends a request only when the look changes, not for each move within the button.
  if (b->state != wanted) SetState(bar.id, g_press.button, wanted);
  return 0;
}

LRESULT OnButtonUp(HWND window, IconBar& bar, LPARAM lParam) {
  if (g_press.window != window) return 0;
  // EndPress clears g_press, so the copy is needed below. Ending the press before IB_RELEASE means
  // that whatever the click sets off finds no press pending.
  Press press = g_press;
  EndPress();
  MSG queued;
  // A waiting double click takes the place of this click: the button goes back to its old state,
  // and the message stays queued for OnDoubleClick.
  bool doubleClickQueued = PeekMessage(&queued, window, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, PM_NOREMOVE);
  IconBarRequest hit = HitAt(bar, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
  if (!doubleClickQueued && hit.hitCode == IBH_BUTTONS && hit.button == press.button) {
    IconBarRequest rq = RequestFor(bar);
    rq.button = press.button;
    IconBarEngine(IB_RELEASE, &rq);
    return 0;
  }
  // A mouse move may already have put the button back, in which case nothing is sent.
  if (StateOf(press.barId, press.button) != press.remembered) SetState(press.barId, press.button, press.remembered);
  return 0;
}

LRESULT OnDoubleClick(HWND window, IconBar& bar, LPARAM lParam) {
  IconBarRequest hit = HitAt(bar, LOWORD(lParam), HIWORD(lParam));
  if (hit.hitCode == IBH_CLOSE_BOX) {
    // Posted, so docking happens through Dispatch after this handler has returned.
    PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
  }
  // Only a radio button outside help-pick mode has a double-click action. Other hits go to
  // OnButtonDown, so the second press of a fast pair is tracked like a first one.
  if (hit.hitCode == IBH_BUTTONS && hit.button && hit.kind == IBK_RADIO && !HelpPickMode) {
    if (hit.state == IBS_DISABLED) return 0;
    IconBarRequest rq = RequestFor(bar);
    rq.button = hit.button;
    IconBarEngine(IB_DOUBLE_CLICK, &rq);
    return 0;
  }
  return OnButtonDown(window, bar, lParam);
}

// Closing a floating bar docks it; the frame then lays its client area out
// again around the bar.
LRESULT Dock(IconBar& bar) {
  HWND frame = bar.parent;
  IconBarRequest rq = RequestFor(bar);
  rq.mode = IBM_ATTACHED;
  IconBarEngine(IB_SET_MODE, &rq);
  if (frame) {
    RECT client;
    GetClientRect(frame, &client);
    // The client rectangle starts at 0,0, so right and bottom are the width and height that
    // WM_SIZE carries.
    SendMessage(frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  }
  return 0;
}

// The position arrives in screen coordinates. Returning caption and border codes leaves moving and
// sizing the bar to Windows.
LRESULT OnHitTestNonClient(HWND window, IconBar& bar, LPARAM lParam) {
  POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  ScreenToClient(window, &p);
  switch (HitAt(bar, p.x, p.y).hitCode) {
    case IBH_CAPTION: return HTCAPTION;
    case IBH_TOP: return HTTOP;
    case IBH_LEFT: return HTLEFT;
    case IBH_RIGHT: return HTRIGHT;
    case IBH_BOTTOM: return HTBOTTOM;
  }
  // The buttons and the close box count as client area; otherwise their clicks would not arrive as
  // WM_LBUTTONDOWN.
  return HTCLIENT;
}

LRESULT OnSetCursor(HWND window, IconBar& bar) {
  // WM_SETCURSOR carries no position, so the cursor is asked for it.
  POINT p = CursorInClient(window);
  IconBarRequest hit = HitAt(bar, p.x, p.y);
  LPCSTR cursor = IDC_ARROW;
  switch (hit.hitCode) {
    case IBH_TOP:
    case IBH_BOTTOM: cursor = IDC_SIZENS; break;
    case IBH_LEFT:
    case IBH_RIGHT: cursor = IDC_SIZEWE; break;
    case IBH_BUTTONS: {
      IconBarRequest rq = RequestFor(bar);
      rq.hitX = int16_t(p.x);
      rq.hitY = int16_t(p.y);
      IconBarEngine(IB_HOVER, &rq);
      break;
    }
  }
  SetCursor(HelpPickMode && hit.hitCode == IBH_BUTTONS ? HelpPickCursor() : LoadCursor(HINSTANCE(), cursor));
  // TRUE ends the cursor handling, so the cursor set here stays.
  return TRUE;
}

LRESULT OnSize(HWND window, IconBar& bar, LPARAM lParam) {
  IconBarRequest rq = RequestFor(bar);
  rq.attachedWidth = rq.floatWidth = int16_t(LOWORD(lParam));
  rq.attachedHeight = rq.floatHeight = int16_t(HIWORD(lParam));
  IconBarEngine(IB_SET_SIZE, &rq);
  // The engine may write back another size than the one asked for. A floating window is then
  // resized to it, which brings a further WM_SIZE; this ends when the engine returns the size
  // unchanged.
  if (bar.mode == IBM_FLOATING && (rq.floatWidth != LOWORD(lParam) || rq.floatHeight != HIWORD(lParam)))
    SetWindowPos(window, HWND(), 0, 0, rq.floatWidth, rq.floatHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window, nullptr, TRUE);
  return 0;
}

LRESULT OnMove(HWND window, IconBar& bar) {
  RECT r;
  GetWindowRect(window, &r);
  POINT at{r.left, r.top};
  // An attached bar keeps its position relative to the parent's client area, a floating one in
  // screen coordinates.
  if (bar.mode == IBM_ATTACHED && bar.parent) ScreenToClient(bar.parent, &at);
  IconBarRequest rq = RequestFor(bar);
  rq.attachedX = rq.floatX = int16_t(at.x);
  rq.attachedY = rq.floatY = int16_t(at.y);
  IconBarEngine(IB_SET_POSITION, &rq);
  return 0;
}

LRESULT OnPaint(HWND window, IconBar& bar) {
  PAINTSTRUCT ps;
  // BeginPaint validates the update region; without it Windows would go on sending WM_PAINT.
  BeginPaint(window, &ps);
  IconBarRequest rq = RequestFor(bar);
  rq.flag = bar.active;
  IconBarEngine(IB_PAINT, &rq);
  EndPaint(window, &ps);
  return 0;
}

LRESULT OnKeyDown(WPARAM key) {
  // A negative key state means that Shift is down. The mode does not start while a button is held.
  if (key == VK_F1 && GetKeyState(VK_SHIFT) < 0 && !g_press.window) {
    EnterHelpPickMode();
    return 0;
  }
  if (key != VK_ESCAPE) return 0;
  // Escape ends the tool's action, but in help-pick mode it only leaves the mode.
  if (!HelpPickMode) {
    FinishToolAction();
    return 0;
  }
  CancelHelpPickMode();
  return 0;
}

LRESULT Dispatch(HWND window, IconBar& bar, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST: return OnHitTestNonClient(window, bar, lParam);
    case WM_SETCURSOR: return OnSetCursor(window, bar);
    case WM_SIZE: return OnSize(window, bar, lParam);
    case WM_MOVE: return OnMove(window, bar);
    case WM_GETMINMAXINFO: {
      MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // Lets the bar shrink to no less than its two frame edges in each direction.
      info->ptMinTrackSize.x = int16_t(2 * GetSystemMetrics(SM_CXFRAME));
      info->ptMinTrackSize.y = int16_t(2 * GetSystemMetrics(SM_CYFRAME));
      return 0;
    }
    case WM_LBUTTONDOWN: return OnButtonDown(window, bar, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(window, bar, lParam);
    case WM_LBUTTONUP: return OnButtonUp(window, bar, lParam);
    case WM_LBUTTONDBLCLK: return OnDoubleClick(window, bar, lParam);
    case WM_COMMAND:
      if (wParam == SC_CLOSE) return Dock(bar);
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off: 0xF063 still
      // matches SC_CLOSE, 0xF060. Returning here keeps the default handling from destroying the
      // window.
      if ((wParam & 0xFFF0) == SC_CLOSE) return Dock(bar);
      break;
    case WM_ACTIVATE: {
      IconBarRequest rq = RequestFor(bar);
      rq.flag = LOWORD(wParam) != WA_INACTIVE;
      IconBarEngine(IB_SET_ACTIVE, &rq);
      return 0;
    }
    case WM_PAINT: return OnPaint(window, bar);
    case WM_SYSCOLORCHANGE: {
      IconBarRequest rq = RequestFor(bar);
      IconBarEngine(IB_FREE_SHARED, &rq);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case WM_CHAR: {
      IconBarRequest rq = RequestFor(bar);
      rq.command = uint16_t(wParam);
      IconBarEngine(IB_PASS_CHAR, &rq);
      return 0;
    }
    case WM_KEYDOWN: return OnKeyDown(wParam);
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

LRESULT ICONBARWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  IconBar* bar = BarOfWindow(window);
  // Messages of a window that is not (or no longer) a bar's, among them those
  // of its creation, get the default handling.
  if (!bar) return DefWindowProc(window, message, wParam, lParam);
  return Dispatch(window, *bar, message, wParam, lParam);
}

BOOL RegisterIconBarClass(HINSTANCE instance) {
  WNDCLASS wc{};
  if (GetClassInfo(instance, kIconBarClass, &wc)) return TRUE;
  // CS_DBLCLKS is required for WM_LBUTTONDBLCLK to be sent at all.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = ICONBARWNDPROC;
  wc.hInstance = instance;
  // A class background given as a system colour is the colour index plus one.
  wc.hbrBackground = HBRUSH(COLOR_BTNSHADOW + 1);
  wc.lpszClassName = kIconBarClass;
  return RegisterClass(&wc) != 0;
}

// Drops the press without restoring the button's state. With no press running, an id of 0 also
// matches, but EndPress then releases nothing.
void ForgetPressOnBar(uint16_t barId) {
  if (g_press.barId == barId) EndPress();
}
