// Scroll bars: the window scroll bars (WS_HSCROLL, WS_VSCROLL) and the
// "SCROLLBAR" control share their drawing and their tracking. A scroll bar
// only reports: it sends WM_HSCROLL / WM_VSCROLL with the SB_ code (and the
// thumb position for SB_THUMBTRACK and SB_THUMBPOSITION) and the program
// moves the position with SetScrollPos.
#include "user/user_internal.h"

#include <algorithm>

namespace user {
namespace {

// The first four values index codes[] in TrackScrollBar, so their order must match the SB_ codes
// listed there. PART_NONE, -1, also stands for nothing pressed when drawing.
enum Part { PART_NONE = -1, PART_LINEUP, PART_LINEDOWN, PART_PAGEUP, PART_PAGEDOWN, PART_THUMB };

constexpr UINT kRepeatTimer = 0xFFF0;
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeat = 50;

// Positions are in the coordinates of the rectangle given to Measure; end and cross1 lie just past
// the bar.
struct Geometry {
  bool vertical;
  int start, end;       // along the bar
  int cross0, cross1;   // across it
  int arrow;            // arrow box length
  int thumbPos, thumbLen;  // thumbLen 0: no thumb
};

// Works out arrows and thumb afresh from the current range and position. For a vertical bar from 0
// to 100 with range 0..100 and position 50: arrows 17, shaft 66, thumb 17, so the thumb travels 49
// pixels and starts at 17 + 50 * 49 / 100 = 41.
Geometry Measure(const RECT& r, bool vertical, const ScrollBar& sb) {
  Geometry g;
  g.vertical = vertical;
  g.start = vertical ? r.top : r.left;
  g.end = vertical ? r.bottom : r.right;
  g.cross0 = vertical ? r.left : r.top;
  g.cross1 = vertical ? r.right : r.bottom;
  int len = g.end - g.start;
  // Half the length at most, so that the arrows of a short bar do not overlap: a bar 20 long gets
  // two of 10.
  g.arrow = std::min(vertical ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL), len / 2);
  int shaft = len - 2 * g.arrow;
  g.thumbLen = vertical ? GetSystemMetrics(SM_CYVTHUMB) : GetSystemMetrics(SM_CXHTHUMB);
  g.thumbPos = 0;
  int range = sb.max - sb.min;
  // This return also keeps a range of 0 from the division below and gives std::clamp its limits in
  // order.
  if (range <= 0 || shaft < g.thumbLen || sb.disabled == ESB_DISABLE_BOTH) {
    g.thumbLen = 0;
    return g;
  }
  int pos = std::clamp(sb.pos, sb.min, sb.max) - sb.min;
  g.thumbPos = g.start + g.arrow + static_cast<int>(static_cast<long long>(pos) * (shaft - g.thumbLen) / range);
  return g;
}

RECT Along(const Geometry& g, int a, int b) {
  return g.vertical ? RECT{g.cross0, a, g.cross1, b} : RECT{a, g.cross0, b, g.cross1};
}

// In the bar used as the example for Measure, 0..16 is line up, 17..40 page up, 41..57 the thumb,
// 58..82 page down and 83..99 line down. Without a thumb the shaft is PART_NONE, but the arrows
// still answer.
Part PartAt(const Geometry& g, POINT p) {
  int v = g.vertical ? p.y : p.x;
  int c = g.vertical ? p.x : p.y;
  if (c < g.cross0 || c >= g.cross1 || v < g.start || v >= g.end) return PART_NONE;
  if (v < g.start + g.arrow) return PART_LINEUP;
  if (v >= g.end - g.arrow) return PART_LINEDOWN;
  if (!g.thumbLen) return PART_NONE;
  if (v < g.thumbPos) return PART_PAGEUP;
  if (v >= g.thumbPos + g.thumbLen) return PART_PAGEDOWN;
  return PART_THUMB;
}

void Fill(HDC dc, const RECT& r, HBRUSH b) { FillRect(dc, &r, b); }

}  // namespace

void DrawRaisedBox(HDC dc, RECT r, bool pressed) {
  Fill(dc, r, SysColorBrush(COLOR_BTNFACE));
  FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  InflateRect(&r, -1, -1);
  // A box too small for a face inside its frame is the frame alone.
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (pressed) {
    RECT s{r.left, r.top, r.right, r.top + 1};
    Fill(dc, s, SysColorBrush(COLOR_BTNSHADOW));
    s = RECT{r.left, r.top, r.left + 1, r.bottom};
    Fill(dc, s, SysColorBrush(COLOR_BTNSHADOW));
    return;
  }
  RECT hi{r.left, r.top, r.right - 1, r.top + 1};
  Fill(dc, hi, SysColorBrush(COLOR_BTNHIGHLIGHT));
  hi = RECT{r.left, r.top, r.left + 1, r.bottom - 1};
  Fill(dc, hi, SysColorBrush(COLOR_BTNHIGHLIGHT));
  RECT sh{r.left, r.bottom - 1, r.right, r.bottom};
  Fill(dc, sh, SysColorBrush(COLOR_BTNSHADOW));
  sh = RECT{r.right - 1, r.top, r.right, r.bottom};
  Fill(dc, sh, SysColorBrush(COLOR_BTNSHADOW));
}

namespace {

// For a horizontal bar, up means left. In a 17 by 17 box at the origin the upward arrow has its
// base from (5, 9) to (11, 9) and its tip at (8, 6).
void Arrow(HDC dc, const RECT& r, bool vertical, bool up, bool pressed, bool disabled) {
  DrawRaisedBox(dc, r, pressed);
  int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
  POINT p[3];
  if (vertical) {
    int tip = up ? cy - 2 : cy + 2, base = up ? cy + 1 : cy - 1;
    p[0] = POINT{cx - 3, base};
    p[1] = POINT{cx + 3, base};
    p[2] = POINT{cx, tip};
  } else {
    int tip = up ? cx - 2 : cx + 2, base = up ? cx + 1 : cx - 1;
    p[0] = POINT{base, cy - 3};
    p[1] = POINT{base, cy + 3};
    p[2] = POINT{tip, cy};
  }
  int color = disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
  HBRUSH br = SysColorBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(color));
  HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
  Polygon(dc, p, 3);
  // The pen must leave the DC before it is deleted; the brush belongs to SysColorBrush's table and
  // stays.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(pen);
}

// The pointer goes into the window's own record, so it must be fetched again after any message
// that could destroy the window. SB_BOTH gives nullptr.
ScrollBar* BarOf(HWND hwnd, int bar) {
  Wnd* w = W(hwnd);
  if (!w) return nullptr;
  switch (bar) {
    case SB_HORZ: return &w->hscroll;
    case SB_VERT: return &w->vscroll;
    case SB_CTL: return &w->ctl;
  }
  return nullptr;
}

// Where a bar lies: window coordinates for window bars, client for a control.
bool BarRect(HWND hwnd, int bar, RECT* r, bool* vertical) {
  Wnd* w = W(hwnd);
  if (!w) return false;
  if (bar == SB_CTL) {
    *r = ClientRectOf(w);
    *vertical = w->style & SBS_VERT;
    return true;
  }
  // A window bar absent from the layout gives false, which stops both drawing and tracking.
  NcLayout L = Layout(w);
  *vertical = bar == SB_VERT;
  if (bar == SB_VERT && L.hasV) *r = L.vbar;
  else if (bar == SB_HORZ && L.hasH) *r = L.hbar;
  else return false;
  return true;
}

void Redraw(HWND hwnd, int bar, int pressed) {
  RECT r;
  bool vertical;
  if (!ReallyVisible(hwnd) || !BarRect(hwnd, bar, &r, &vertical)) return;
  HDC dc = bar == SB_CTL ? GetDC(hwnd) : GetWindowDC(hwnd);
  DrawScrollBar(dc, r, vertical, *BarOf(hwnd, bar), pressed);
  ReleaseDC(hwnd, dc);
}

// Window bars appear when their range is not empty and go when it is.
void ShowWindowBar(HWND hwnd, int bar, bool show) {
  Wnd* w = W(hwnd);
  if (!w) return;
  DWORD bits = (bar == SB_HORZ ? WS_HSCROLL : 0) | (bar == SB_VERT ? WS_VSCROLL : 0) | (bar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL : 0);
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style) return;
  w->style = style;
  SetWindowPos(hwnd, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// A control reports to its parent with its handle in the high word, a window bar to its own window
// with 0 there. The low word holds only 16 bits of the position. The handler runs before this
// returns and may change the range or destroy the window.
void Notify(HWND hwnd, int bar, int code, int pos) {
  Wnd* w = W(hwnd);
  if (!w) return;
  if (bar == SB_CTL) {
    UINT msg = (w->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    Send(w->parent, msg, static_cast<WPARAM>(code), MAKELPARAM(pos, hwnd.value));
  } else {
    Send(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code), MAKELPARAM(pos, 0));
  }
}

}  // namespace

void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollBar& sb, int pressedPart) {
  Geometry g = Measure(r, vertical, sb);
  bool disabled = sb.disabled == ESB_DISABLE_BOTH || sb.max <= sb.min;
  RECT shaft = Along(g, g.start + g.arrow, g.end - g.arrow);
  Fill(dc, shaft, SysColorBrush(COLOR_SCROLLBAR));
  FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  Arrow(dc, Along(g, g.start, g.start + g.arrow), vertical, true, pressedPart == PART_LINEUP, disabled);
  Arrow(dc, Along(g, g.end - g.arrow, g.end), vertical, false, pressedPart == PART_LINEDOWN, disabled);
  if (g.thumbLen) DrawRaisedBox(dc, Along(g, g.thumbPos, g.thumbPos + g.thumbLen), false);
  // The pressed page area is inverted from arrow to thumb; without a thumb, thumbPos is 0 and
  // marks no place on the shaft.
  if (pressedPart == PART_PAGEUP && g.thumbLen) {
    RECT p = Along(g, g.start + g.arrow, g.thumbPos);
    InflateRect(&p, 0, 0);
    InvertRect(dc, &p);
  } else if (pressedPart == PART_PAGEDOWN && g.thumbLen) {
    RECT p = Along(g, g.thumbPos + g.thumbLen, g.end - g.arrow);
    InvertRect(dc, &p);
  }
}

// Runs its own message loop from the button press until the release, or until the window dies or
// ModalGetMessage gives false. Unless the window is gone, SB_ENDSCROLL is the last code sent.
void TrackScrollBar(HWND hwnd, int bar, POINT screen) {
  Wnd* w = W(hwnd);
  RECT r;
  bool vertical;
  if (!w || !BarRect(hwnd, bar, &r, &vertical)) return;
  ScrollBar* sb = BarOf(hwnd, bar);
  if (sb->disabled == ESB_DISABLE_BOTH) return;
  // Points in the bar's own coordinates.
  POINT origin = bar == SB_CTL ? POINT{w->rcClient.left, w->rcClient.top} : POINT{w->rcWindow.left, w->rcWindow.top};
  // Copied now because w may not outlive the first Notify. Mouse messages carry client
  // coordinates; adding client and taking off origin turns them into the bar's.
  RECT client = w->rcClient;
  POINT p{screen.x - origin.x, screen.y - origin.y};
  Geometry g = Measure(r, vertical, *sb);
  Part part = PartAt(g, p);
  if (part == PART_NONE) return;
  static const int codes[4] = {SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN};
  // Where in the thumb the pointer took hold, kept so that the thumb does not jump to the pointer.
  int grab = (vertical ? p.y : p.x) - g.thumbPos;
  int trackPos = sb->pos;
  SetCapture(hwnd);
  Redraw(hwnd, bar, part);
  if (part != PART_THUMB) {
    // The first step goes out at once. If its handler destroys the window, SetTimer refuses the
    // dead handle and the loop's IsWindow test ends the tracking.
    Notify(hwnd, bar, codes[part], 0);
    SetTimer(hwnd, kRepeatTimer, kFirstDelay, nullptr);
  }
  bool inPart = true;
  MSG m;
  while (ModalGetMessage(&m)) {
    if (!IsWindow(hwnd)) return;
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
      // The signed casts keep positions left of or above the client area negative while the mouse
      // is captured.
      POINT q{static_cast<int16_t>(LOWORD(m.lParam)) + client.left - origin.x,
              static_cast<int16_t>(HIWORD(m.lParam)) + client.top - origin.y};
      sb = BarOf(hwnd, bar);
      g = Measure(r, vertical, *sb);
      if (part == PART_THUMB) {
        int shaft = g.end - g.start - 2 * g.arrow - g.thumbLen;
        int at = std::clamp((vertical ? q.y : q.x) - grab - g.start - g.arrow, 0, std::max(shaft, 0));
        int range = sb->max - sb->min;
        // Measure's formula turned round, rounded to the nearest: 25 pixels into a travel of 49
        // over 0..100 is (2500 + 24) / 49 = 51.
        int pos = shaft > 0 ? sb->min + static_cast<int>((static_cast<long long>(at) * range + shaft / 2) / shaft) : sb->min;
        if (m.message == WM_LBUTTONUP) {
          Notify(hwnd, bar, SB_THUMBPOSITION, pos);
          break;
        }
        if (pos != trackPos) {
          trackPos = pos;
          Notify(hwnd, bar, SB_THUMBTRACK, pos);
        }
      } else {
        inPart = PartAt(g, q) == part;
        if (m.message == WM_LBUTTONUP) break;
      }
      continue;
    }
    if (m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == kRepeatTimer) {
      // Setting the same id again swaps the first delay for the shorter period. A thumb drag sets
      // no timer, and codes has no entry for it.
      SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
      sb = BarOf(hwnd, bar);
      g = Measure(r, vertical, *sb);
      // The pointer's place is read now, as the thumb may have moved beneath it: paging stops once
      // the thumb arrives at a resting pointer.
      POINT c = CursorPos();
      POINT q{c.x - origin.x, c.y - origin.y};
      if (inPart && PartAt(g, q) == part) Notify(hwnd, bar, codes[part], 0);
      continue;
    }
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) || (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST))
      continue;
    DispatchMessage(&m);
    // A window procedure that leaves its update region standing would get WM_PAINT over and over,
    // and this loop would spin.
    if (m.message == WM_PAINT && IsWindow(m.hwnd) && !W(m.hwnd)->update.rects.empty()) ValidateRect(m.hwnd, nullptr);
  }
  if (!IsWindow(hwnd)) return;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  Notify(hwnd, bar, SB_ENDSCROLL, 0);
  Redraw(hwnd, bar, -1);
}

LRESULT ScrollBarControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Wnd* w = W(hwnd);
      DrawScrollBar(dc, ClientRectOf(w), w->style & SBS_VERT, w->ctl, -1);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      ClientToScreen(hwnd, &p);
      TrackScrollBar(hwnd, SB_CTL, p);
      return 0;
    }
    case WM_ENABLE:
      if (Wnd* w = W(hwnd)) w->ctl.disabled = wParam ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace user

using namespace user;

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollBar* sb = BarOf(hwnd, bar);
  if (!sb) return 0;
  int old = sb->pos;
  // The range may run backwards (max below min), and std::clamp needs its limits in order.
  sb->pos = std::clamp(pos, std::min(sb->min, sb->max), std::max(sb->min, sb->max));
  if (redraw && sb->pos != old) Redraw(hwnd, bar, -1);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  ScrollBar* sb = BarOf(hwnd, bar);
  return sb ? sb->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  ScrollBar* sb = BarOf(hwnd, bar);
  // Positions travel in a 16-bit word of the message, so a wider range is refused and the old one
  // stays.
  if (!sb || maxPos - minPos > 32767) return;
  sb->min = minPos;
  sb->max = maxPos;
  sb->pos = std::clamp(sb->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
  // Equal limits hide a window bar and different ones show it; a control stays as it is.
  if (bar != SB_CTL) ShowWindowBar(hwnd, bar, minPos != maxPos);
  if (redraw) Redraw(hwnd, bar, -1);
}

void GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  ScrollBar* sb = BarOf(hwnd, bar);
  if (minPos) *minPos = sb ? sb->min : 0;
  if (maxPos) *maxPos = sb ? sb->max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return;
  }
  ShowWindowBar(hwnd, bar, show);
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows) {
  // A plain | rather than ||, so that the vertical bar is set even when the first call gives TRUE.
  if (bar == SB_BOTH) return EnableScrollBar(hwnd, SB_HORZ, arrows) | EnableScrollBar(hwnd, SB_VERT, arrows);
  ScrollBar* sb = BarOf(hwnd, bar);
  if (!sb) return FALSE;
  sb->disabled = arrows;
  Redraw(hwnd, bar, -1);
  return TRUE;
}
