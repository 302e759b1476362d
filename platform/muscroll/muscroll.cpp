// The "MicroScroll" spin control of the built-in MUSCROLL library: two
// arrow buttons that report presses to the parent as scroll messages and
// repeat them while held, as the arrows of a scroll bar do.
#include <win16/muscroll.h>
#include <win16/win16.h>

#include "kernel/builtins.h"
#include "user/user_internal.h"

#include <map>

namespace {

enum Arrow { kNone = 0, kFirst = 1, kSecond = 2 };  // first: up or left

constexpr UINT kRepeatTimer = 1;
constexpr UINT kFirstDelay = 400;  // ms before the first repeat
constexpr UINT kRepeat = 50;       // ms between repeats

struct Spin {
  int armed = kNone;    // the arrow the button went down on
  bool pressed = false;  // the pointer is over the armed arrow
};
std::map<uint16_t, Spin> g_spins;

bool Horizontal(HWND h) { return (GetWindowLong(h, GWL_STYLE) & MSS_HORIZONTAL) != 0; }

// The two arrow boxes share their middle line.
RECT ArrowRect(HWND h, int arrow) {
  RECT r;
  GetClientRect(h, &r);
  if (Horizontal(h)) {
    int mid = (r.left + r.right) / 2;
    if (arrow == kFirst) r.right = mid + 1;
    else r.left = mid;
  } else {
    int mid = (r.top + r.bottom) / 2;
    if (arrow == kFirst) r.bottom = mid + 1;
    else r.top = mid;
  }
  return r;
}

int ArrowAt(HWND h, POINT p) {
  for (int a : {kFirst, kSecond}) {
    RECT r = ArrowRect(h, a);
    if (PtInRect(&r, p)) return a;
  }
  return kNone;
}

// A solid triangle pointing away from the other arrow, shifted by one pixel
// down and right while pushed.
void DrawTriangle(HDC dc, const RECT& r, bool horizontal, bool first, bool pressed, bool disabled) {
  int shift = pressed ? 1 : 0;
  int cx = (r.left + r.right) / 2 + shift, cy = (r.top + r.bottom) / 2 + shift;
  int extent = horizontal ? r.bottom - r.top : r.right - r.left;
  int half = extent >= 12 ? 3 : extent >= 8 ? 2 : 1;  // half the base
  // The triangle spans `half` + 1 pixels along the arrow's direction.
  int near = (horizontal ? cx : cy) - half / 2, far = near + half;
  int tip = first ? near : far, base = first ? far : near;
  POINT p[3];
  if (horizontal) {
    p[0] = POINT{base, cy - half};
    p[1] = POINT{base, cy + half};
    p[2] = POINT{tip, cy};
  } else {
    p[0] = POINT{cx - half, base};
    p[1] = POINT{cx + half, base};
    p[2] = POINT{cx, tip};
  }
  int color = disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
  HBRUSH brush = user::SysColorBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(color));
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  Polygon(dc, p, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void Paint(HWND h, HDC dc) {
  const Spin& s = g_spins[h.value];
  bool horizontal = Horizontal(h);
  bool disabled = !IsWindowEnabled(h);
  for (int a : {kFirst, kSecond}) {
    RECT r = ArrowRect(h, a);
    bool pressed = s.pressed && s.armed == a;
    user::DrawRaisedBox(dc, r, pressed);
    DrawTriangle(dc, r, horizontal, a == kFirst, pressed, disabled);
  }
}

void Notify(HWND h, WPARAM code) {
  HWND parent = GetParent(h);
  if (!parent) return;
  SendMessage(parent, Horizontal(h) ? WM_HSCROLL : WM_VSCROLL, code, MAKELPARAM(0, h.value));
}

// The code of one step of the armed arrow: a line, or a page while Shift is
// held (checked at every step, so Shift may come and go during a press).
WPARAM StepCode(const Spin& s) {
  bool page = GetKeyState(VK_SHIFT) < 0;
  if (s.armed == kFirst) return page ? SB_PAGEUP : SB_LINEUP;
  return page ? SB_PAGEDOWN : SB_LINEDOWN;
}

void Redraw(HWND h) {
  InvalidateRect(h, nullptr, FALSE);
  UpdateWindow(h);
}

void Press(HWND h, POINT p) {
  int a = ArrowAt(h, p);
  if (a == kNone) return;
  Spin& s = g_spins[h.value];
  s.armed = a;
  s.pressed = true;
  SetCapture(h);
  Redraw(h);
  SetTimer(h, kRepeatTimer, kFirstDelay, nullptr);
  Notify(h, StepCode(s));
}

void Release(HWND h) {
  Spin& s = g_spins[h.value];
  if (s.armed == kNone) return;
  s.armed = kNone;
  s.pressed = false;
  KillTimer(h, kRepeatTimer);
  if (GetCapture() == h) ReleaseCapture();
  Redraw(h);
  Notify(h, SB_ENDSCROLL);
}

LRESULT SpinProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      Press(hwnd, POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
      return 0;
    case WM_MOUSEMOVE: {
      Spin& s = g_spins[hwnd.value];
      if (s.armed == kNone) return 0;
      POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      bool over = ArrowAt(hwnd, p) == s.armed;
      if (over != s.pressed) {
        s.pressed = over;
        Redraw(hwnd);
      }
      return 0;
    }
    case WM_TIMER: {
      if (wParam != kRepeatTimer) return 0;
      Spin& s = g_spins[hwnd.value];
      if (s.armed == kNone) {
        KillTimer(hwnd, kRepeatTimer);
        return 0;
      }
      // Another window took the mouse (a message box the owner raised, say):
      // the press is over.
      if (GetCapture() != hwnd) {
        Release(hwnd);
        return 0;
      }
      // The first repeat waits longer; then the steps come quickly.
      SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
      if (s.pressed) Notify(hwnd, StepCode(s));
      return 0;
    }
    case WM_LBUTTONUP: Release(hwnd); return 0;
    case WM_CANCELMODE: Release(hwnd); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_NCDESTROY: g_spins.erase(hwnd.value); break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterSpinClass(HINSTANCE module) {
  WNDCLASS existing;
  if (GetClassInfo(module, MUSCROLL_CLASS, &existing)) return;
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = SpinProc;
  wc.hInstance = module;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.lpszClassName = MUSCROLL_CLASS;
  RegisterClass(&wc);
}

}  // namespace

// The library exports no entries of its own: what its users rely on is the
// window class it registers when loaded.
kernel::BuiltinLibrary muscroll::Library() { return {"MUSCROLL", nullptr, 0, RegisterSpinClass}; }
