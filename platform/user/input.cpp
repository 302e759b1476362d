// Input: the system queue of raw pointer and key events, their turning
// into window messages (hit testing, capture, double clicks, WM_SETCURSOR,
// mouse activation), the key state, focus and activation.
//
// Raw events stay raw until a GetMessage or PeekMessage reaches them, so
// that the capture and focus in force when the program reads an event
// decide where it goes, as on Windows. The asynchronous key state and the
// cursor position change when the event arrives; the message-time key
// state (GetKeyState) when its message is taken from the queue.
#include "user/user_internal.h"

#include <cstdlib>
#include <deque>

namespace user {
namespace {

std::deque<RawEvent> g_raw;
HWND g_capture, g_focus, g_active;
BYTE g_keys[256];       // message-time state: 0x80 down, 0x01 toggled
bool g_altAlone = false;  // Alt went down and nothing else has been pressed since
BYTE g_async[256];      // 0x80 down now, 0x01 pressed since the last query
POINT g_cursor{0, 0};
bool g_swap = false;
UINT g_dblTime = 500;

struct LastClick {
  UINT message = 0;  // the button-down message of the last click
  HWND hwnd;
  DWORD time = 0;
  POINT pt{0, 0};
} g_last;

// What a raw event becomes, before it is committed.
struct Cooked {
  MSG msg{};
  int hit = HTCLIENT;
  HWND target;
  bool disabled = false;  // a click on a disabled window: eaten
  bool dblclk = false;
  UINT button = 0;  // the client form of a button message, for double clicks
};

int ButtonIndex(int vk) { return vk == VK_LBUTTON ? 0 : vk == VK_RBUTTON ? 1 : 2; }

UINT MkState(const BYTE* keys) {
  UINT mk = 0;
  if (keys[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

bool CookMouse(const RawEvent& e, Cooked* c) {
  POINT pt{e.x, e.y};
  c->msg.pt = pt;
  c->msg.time = e.time;
  HWND target = g_capture;
  int hit = HTCLIENT;
  if (!target || !IsWindow(target)) {
    target = WindowFromPoint(pt);
    if (!target) return false;
    Wnd* w = W(target);
    if (w->style & WS_DISABLED) {
      c->disabled = true;
      hit = HTERROR;
    } else {
      hit = static_cast<int16_t>(Send(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)));
    }
  }
  if (!IsWindow(target)) return false;
  c->target = target;
  c->hit = hit;
  UINT msg = WM_MOUSEMOVE;
  if (e.kind == RawEvent::BUTTON) {
    int b = ButtonIndex(e.vk);
    static const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    msg = e.down ? downs[b] : ups[b];
  }
  BYTE keys[256];
  std::copy(g_keys, g_keys + 256, keys);
  if (e.kind == RawEvent::BUTTON) keys[e.vk] = e.down ? (keys[e.vk] | 0x80) : (keys[e.vk] & ~0x80);
  bool client = hit == HTCLIENT || g_capture == target;
  if (e.kind == RawEvent::BUTTON && e.down) {
    // A second press of the same button, soon and near enough, on the same
    // window: a double click where the class asks for them (always in the
    // non-client area).
    Wnd* w = W(target);
    int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    bool near = std::abs(pt.x - g_last.pt.x) <= cx && std::abs(pt.y - g_last.pt.y) <= cy;
    bool wants = !client || (w->cls->wc.style & CS_DBLCLKS);
    if (g_last.message == msg && g_last.hwnd == target && e.time - g_last.time <= g_dblTime && near && wants) {
      msg += 2;  // WM_xBUTTONDBLCLK
      c->dblclk = true;
    }
    c->button = c->dblclk ? msg - 2 : msg;
  }
  c->msg.hwnd = target;
  if (client) {
    Wnd* w = W(target);
    c->msg.message = msg;
    c->msg.wParam = MkState(keys);
    c->msg.lParam = MAKELPARAM(pt.x - w->rcClient.left, pt.y - w->rcClient.top);
  } else {
    c->msg.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    c->msg.wParam = static_cast<WPARAM>(hit);
    c->msg.lParam = MAKELPARAM(pt.x, pt.y);
  }
  return true;
}

bool CookKey(const RawEvent& e, Cooked* c) {
  HWND target = g_focus;
  bool alt = (g_keys[VK_MENU] & 0x80) || (e.vk == VK_MENU && e.down);
  bool ctrl = g_keys[VK_CONTROL] & 0x80;
  bool sys = (alt && !ctrl) || e.vk == VK_F10 || (e.vk == VK_MENU);
  if (!target || !IsWindow(target)) {
    // Without a focus the active window hears the keys as system keys.
    target = g_active;
    sys = true;
  }
  if (!target || !IsWindow(target)) return false;
  c->target = target;
  c->msg.hwnd = target;
  c->msg.message = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  c->msg.wParam = static_cast<WPARAM>(e.vk);
  DWORD lp = 1;
  if (alt && !ctrl) lp |= 1u << 29;
  if (g_keys[e.vk & 0xFF] & 0x80) lp |= 1u << 30;
  if (!e.down) lp |= 1u << 31 | 1u << 30;
  c->msg.lParam = static_cast<LPARAM>(static_cast<LONG>(lp));
  c->msg.time = e.time;
  c->msg.pt = POINT{e.x, e.y};
  return true;
}

bool Cook(const RawEvent& e, Cooked* c) { return e.kind == RawEvent::KEY ? CookKey(e, c) : CookMouse(e, c); }

void SetKey(int vk, bool down) {
  BYTE& k = g_keys[vk & 0xFF];
  if (down && !(k & 0x80)) k ^= 0x01;
  k = down ? (k | 0x80) : (k & ~0x80);
}

// Committing an event: the key state follows it and the window hears the
// cursor and activation messages before it gets the event itself. Returns
// false when the event is eaten.
bool Commit(const RawEvent& e, Cooked& c) {
  if (e.kind == RawEvent::KEY) {
    if (e.down) g_altAlone = e.vk == VK_MENU ? (g_altAlone || !(g_keys[VK_MENU] & 0x80)) : false;
    SetKey(e.vk, e.down);
    return true;
  }
  if (e.kind == RawEvent::BUTTON && e.down) g_altAlone = false;
  if (e.kind == RawEvent::BUTTON) SetKey(e.vk, e.down);
  if (e.kind == RawEvent::BUTTON && e.down) {
    if (c.dblclk) g_last = LastClick{};
    else g_last = LastClick{c.button, c.target, e.time, c.msg.pt};
  }
  UINT mouseMsg = c.msg.message;
  if (c.disabled) {
    Send(c.target, WM_SETCURSOR, c.target.value, MAKELPARAM(HTERROR, mouseMsg));
    if (e.kind == RawEvent::BUTTON && e.down) MessageBeep(0);
    return false;
  }
  if (g_capture) return true;
  bool eat = false;
  if (e.kind == RawEvent::BUTTON && e.down) {
    Wnd* top = TopLevelOf(c.target);
    if (top && top->self != g_active) {
      LRESULT r = Send(c.target, WM_MOUSEACTIVATE, top->self.value, MAKELPARAM(c.hit, mouseMsg));
      if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0) {
        if (IsWindow(top->self)) ActivateWindow(top->self, WA_CLICKACTIVE);
      }
      eat = r == MA_ACTIVATEANDEAT || r == 4;  // MA_NOACTIVATEANDEAT
    }
    if (IsWindow(c.target)) MdiButtonDown(c.target);
  }
  if (IsWindow(c.target)) Send(c.target, WM_SETCURSOR, c.target.value, MAKELPARAM(c.hit, mouseMsg));
  return !eat && IsWindow(c.target);
}

bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  bool range = (first == 0 && last == 0) || (m.message >= first && m.message <= last);
  return range && (!filter || m.hwnd == filter || IsChild(filter, m.hwnd));
}

void ChangeFocus(HWND to) {
  HWND old = g_focus;
  if (old == to) return;
  g_focus = to;
  if (old && IsWindow(old)) Send(old, WM_KILLFOCUS, to.value, 0);
  if (g_focus == to && to && IsWindow(to)) Send(to, WM_SETFOCUS, old.value, 0);
}

}  // namespace

void PushRaw(const RawEvent& ev) {
  RawEvent e = ev;
  e.time = GetTickCount();
  if (e.kind == RawEvent::MOVE) {
    g_cursor = POINT{e.x, e.y};
    // Successive moves merge: only the latest position matters.
    if (!g_raw.empty() && g_raw.back().kind == RawEvent::MOVE) {
      g_raw.back() = e;
      NoteActivity();
      return;
    }
  } else {
    e.x = g_cursor.x;
    e.y = g_cursor.y;
    int vk = e.vk;
    if (e.kind == RawEvent::BUTTON && g_swap && vk != VK_MBUTTON) vk = vk == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
    e.vk = vk;
    BYTE& a = g_async[vk & 0xFF];
    a = e.down ? 0x81 : (a & ~0x80);
  }
  g_raw.push_back(e);
  NoteActivity();
}

bool NextInputMessage(HWND filter, UINT first, UINT last, MSG* out, bool remove) {
  for (size_t i = 0; i < g_raw.size();) {
    Cooked c;
    if (!Cook(g_raw[i], &c)) {
      if (i == 0) {
        // An event no window can take (no focus, nothing under the
        // pointer) still changes the key state.
        RawEvent e = g_raw.front();
        g_raw.pop_front();
        if (e.kind != RawEvent::MOVE) SetKey(e.vk, e.down);
        continue;
      }
      ++i;
      continue;
    }
    if (!Matches(c.msg, filter, first, last)) {
      ++i;
      continue;
    }
    if (!remove) {
      *out = c.msg;
      return true;
    }
    RawEvent e = g_raw[i];
    g_raw.erase(g_raw.begin() + static_cast<long>(i));
    if (!Commit(e, c)) {
      i = 0;
      continue;
    }
    *out = c.msg;
    return true;
  }
  return false;
}

bool InputPending() { return !g_raw.empty(); }
POINT CursorPos() { return g_cursor; }
void SetKeyDown(int vk, bool down) { SetKey(vk, down); }
bool AltPressedAlone() { return g_altAlone; }

void ForgetInputWindow(HWND hwnd) {
  if (g_capture == hwnd) g_capture = HWND();
  if (g_focus == hwnd) g_focus = HWND();
  if (g_active == hwnd) g_active = HWND();
  if (g_last.hwnd == hwnd) g_last = LastClick{};
}

void ResetInput() {
  g_raw.clear();
  g_capture = g_focus = g_active = HWND();
  std::fill(g_keys, g_keys + 256, 0);
  std::fill(g_async, g_async + 256, 0);
  g_last = LastClick{};
  g_altAlone = false;
  g_swap = false;
  g_dblTime = 500;
}

void ActivateWindow(HWND hwnd, int how) {
  if (hwnd) {
    Wnd* top = TopLevelOf(hwnd);
    if (!top) return;
    hwnd = top->self;
  }
  HWND old = g_active;
  if (old == hwnd) return;
  if (old && IsWindow(old)) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd.value, IsIconic(old) ? 1 : 0));
  }
  g_active = hwnd;
  if (!old != !hwnd) {
    std::vector<HWND> tops = W(Desktop())->children;
    for (HWND h : tops) Send(h, WM_ACTIVATEAPP, hwnd ? TRUE : FALSE, 0);
  }
  if (!hwnd) {
    ChangeFocus(HWND());
    return;
  }
  if (g_active != hwnd || !IsWindow(hwnd)) return;
  SetWindowPosInternal(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (Wnd* w = W(hwnd))
    if (w->owner)
      if (Wnd* o = W(w->owner)) o->lastPopup = hwnd;
  Send(hwnd, WM_NCACTIVATE, TRUE, 0);
  Send(hwnd, WM_ACTIVATE, static_cast<WPARAM>(how), MAKELPARAM(old.value, IsIconic(hwnd) ? 1 : 0));
  // A focus left in another top-level window goes.
  if (g_active == hwnd && g_focus && g_focus != hwnd && !IsChild(hwnd, g_focus)) ChangeFocus(HWND());
}

}  // namespace user

using namespace user;

// ---- Key state ------------------------------------------------------------------------------

int GetKeyState(int vk) {
  BYTE k = g_keys[vk & 0xFF];
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

int GetAsyncKeyState(int vk) {
  BYTE& a = g_async[vk & 0xFF];
  int r = static_cast<int16_t>(((a & 0x80) ? 0x8000 : 0) | (a & 0x01));
  a &= ~0x01;
  return r;
}

void GetKeyboardState(BYTE* state) {
  if (state) std::copy(g_keys, g_keys + 256, state);
}

void SetKeyboardState(const BYTE* state) {
  if (state) std::copy(state, state + 256, g_keys);
}

// ---- Capture, focus, activation -------------------------------------------------------------

HWND SetCapture(HWND hwnd) {
  HWND old = g_capture;
  g_capture = IsWindow(hwnd) ? hwnd : HWND();
  return old;
}

void ReleaseCapture() { g_capture = HWND(); }
HWND GetCapture() { return g_capture; }

HWND SetFocus(HWND hwnd) {
  HWND old = g_focus;
  if (hwnd && !IsWindow(hwnd)) return HWND();
  if (hwnd == old) return old;
  if (hwnd) {
    Wnd* top = TopLevelOf(hwnd);
    if (top && top->self != g_active) {
      ActivateWindow(top->self, WA_ACTIVE);
      if (g_active != top->self || !IsWindow(hwnd)) return HWND();
    }
  }
  ChangeFocus(hwnd);
  return IsWindow(old) ? old : HWND();
}

HWND GetFocus() { return g_focus; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = g_active;
  if (!IsWindow(hwnd)) return HWND();
  ActivateWindow(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return g_active; }

UINT GetDoubleClickTime() { return g_dblTime; }
void SetDoubleClickTime(UINT ms) { g_dblTime = ms ? ms : 500; }

BOOL SwapMouseButton(BOOL swap) {
  BOOL old = g_swap;
  g_swap = swap;
  return old;
}

// ---- Test hooks ----------------------------------------------------------------------------

void UserTestMouseMove(int x, int y) {
  EnsureDisplay();
  RawEvent e{RawEvent::MOVE};
  e.x = x;
  e.y = y;
  PushRaw(e);
}

void UserTestMouseButton(int vkButton, BOOL down) {
  EnsureDisplay();
  RawEvent e{RawEvent::BUTTON};
  e.vk = vkButton;
  e.down = down;
  PushRaw(e);
}

void UserTestKey(int vk, BOOL down) {
  EnsureDisplay();
  RawEvent e{RawEvent::KEY};
  e.vk = vk & 0xFF;
  e.down = down;
  PushRaw(e);
}

void UserTestReset() {
  ResetWindows();
  ResetMenus();
  ResetHooks();
  ResetClipboard();
  ResetTimers();
  ResetQueue();
  ResetInput();
  SetCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
  while (ShowCursor(TRUE) < 0) {
  }
  while (ShowCursor(FALSE) >= 0) {
  }
  ShowCursor(TRUE);
  const gdi::Surface& s = gdi::Screen();
  RedrawWindow(Desktop(), nullptr, HRGN(), RDW_INVALIDATE | RDW_ERASE);
  (void)s;
}
