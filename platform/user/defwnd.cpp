// DefWindowProc: the default handling of every message the system sends.
#include "user/user_internal.h"

#include <algorithm>
#include <cstring>

namespace user {
namespace {

// Supplies the behaviour a window gets for messages its own procedure passes on. DefWindowProc
// finds the Wnd, returns 0 if there is none, and otherwise answers directly or calls a helper. It
// keeps the text, the caption's active state and the redraw switch in the Wnd. Several cases lead
// to further messages: a position change sends WM_MOVE and WM_SIZE, and a caption double click or
// Alt+F4 sends WM_SYSCOMMAND. ClassBrush serves the erasing and also resolves system colour
// numbers.
HBRUSH ClassBrush(const Wnd* w) {
  HBRUSH b = w->cls->wc.hbrBackground;
  // COLOR_* + 1 names a system colour.
  if (b.value >= 1 && b.value <= COLOR_BTNHIGHLIGHT + 1) return SysColorBrush(b.value - 1);
  return b;
}

LRESULT EraseBackground(HWND hwnd, HDC dc) {
  Wnd* w = W(hwnd);
  HBRUSH b = ClassBrush(w);
  // With no class brush nothing is filled, and 0 tells the sender that the background is not
  // erased.
  if (!b) return 0;
  RECT r = ClientRectOf(w);
  // The brush pattern lines up with the client area's origin.
  SetBrushOrg(dc, 0, 0);
  // Makes the GDI apply the new origin the next time the brush is selected.
  UnrealizeObject(b);
  FillRect(dc, &r, b);
  return 1;
}

LRESULT DefPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  // Looked up only after BeginPaint, which can send messages to the window; EndPaint runs even if
  // the window is gone.
  Wnd* w = W(hwnd);
  if (w && (w->style & WS_MINIMIZE) && w->cls->wc.hIcon) DrawIcon(dc, 0, 0, w->cls->wc.hIcon);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT DefSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  // A parent may decide for its children.
  if ((w->style & WS_CHILD) && Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  // Hit codes are signed. Without the cast HTERROR, which is -2, would arrive as 65534 and miss
  // its case.
  int hit = static_cast<int16_t>(LOWORD(lParam));
  LPCSTR id = IDC_ARROW;
  switch (hit) {
    case HTCLIENT:
      if (w->cls->wc.hCursor) {
        SetCursor(w->cls->wc.hCursor);
        return TRUE;
      }
      // With no class cursor the current one is left for the window to set.
      return FALSE;
    case HTLEFT:
    case HTRIGHT: id = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: id = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
    case HTERROR: return FALSE;
  }
  SetCursor(LoadCursor(HINSTANCE(), id));
  return TRUE;
}

LRESULT DefWindowPosChanged(HWND hwnd, const WINDOWPOS* wp) {
  Wnd* w = W(hwnd);
  if (!w || !wp) return 0;
  bool frame = wp->flags & SWP_FRAMECHANGED;
  // A frame change sends both messages even when the flags say that neither position nor size
  // changed.
  if (!(wp->flags & SWP_NOMOVE) || frame) {
    POINT o = ParentClientOrigin(w);
    // The position is given relative to the parent's client origin, not the screen.
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(w->rcClient.left - o.x, w->rcClient.top - o.y));
  }
  // The WM_MOVE handler may have destroyed the window, so it is looked up again.
  if (!(w = W(hwnd))) return 0;
  if (!(wp->flags & SWP_NOSIZE) || frame) {
    WPARAM type = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    RECT c = ClientRectOf(w);
    Send(hwnd, WM_SIZE, type, MAKELPARAM(c.right, c.bottom));
  }
  return 0;
}

LRESULT DefWindowPosChanging(HWND hwnd, WINDOWPOS* wp) {
  Wnd* w = W(hwnd);
  if (!w || !wp || (wp->flags & SWP_NOSIZE) || (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return 0;
  // Popups and children without a sizing frame may take any size; overlapped windows are limited
  // even without one.
  if (!(w->style & WS_THICKFRAME) && (w->style & (WS_POPUP | WS_CHILD))) return 0;
  MINMAXINFO mmi;
  GetMinMaxInfo(hwnd, &mmi);
  // std::clamp needs its lower bound not to exceed the upper, so the maximum is raised to the
  // minimum if smaller: with minimum 100 and maximum 80, a width of 50 becomes 100.
  wp->cx = std::clamp(wp->cx, static_cast<int>(mmi.ptMinTrackSize.x), std::max(static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(mmi.ptMaxTrackSize.x)));
  wp->cy = std::clamp(wp->cy, static_cast<int>(mmi.ptMinTrackSize.y), std::max(static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(mmi.ptMaxTrackSize.y)));
  return 0;
}

LRESULT DefNcDoubleClick(HWND hwnd, WPARAM hit) {
  Wnd* w = W(hwnd);
  if (hit == HTSYSMENU && (w->style & WS_SYSMENU) && !(w->style & WS_MINIMIZE)) {
    Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (hit == HTCAPTION) {
    if (w->style & WS_MINIMIZE) Send(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
    else if (w->style & WS_MAXIMIZEBOX)
      Send(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, 0);
  }
  return 0;
}

}  // namespace

HBRUSH DefaultCtlColorBrush(int type) {
  return SysColorBrush(type == CTLCOLOR_SCROLLBAR ? COLOR_SCROLLBAR : COLOR_WINDOW);
}

}  // namespace user

using namespace user;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName) w->text = cs->lpszName;
      if (w->style & WS_HSCROLL) w->hscroll = ScrollBar{0, 100, 0, 0};
      if (w->style & WS_VSCROLL) w->vscroll = ScrollBar{0, 100, 0, 0};
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      // A minimized window keeps the proposed rectangle whole as its client area.
      if (r) *r = (w->style & WS_MINIMIZE) ? *r : DefaultClientFromWindow(w->style, w->exStyle, *r, hwnd);
      return 0;
    }
    // The coordinates are signed, so 0xFFF6 means -10, a point left of or above the screen origin.
    case WM_NCHITTEST: return NcHitTest(hwnd, POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
    case WM_NCPAINT: NcPaint(hwnd, HRGN(wParam), w->ncActive); return 0;
    case WM_NCACTIVATE:
      // Remembered so that later WM_NCPAINT and WM_SETTEXT calls draw the caption in the same
      // state.
      w->ncActive = wParam != 0;
      NcPaint(hwnd, HRGN(), w->ncActive);
      return TRUE;
    case WM_PAINT: return DefPaint(hwnd);
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: return EraseBackground(hwnd, HDC(wParam));
    case WM_SETTEXT: {
      auto* s = reinterpret_cast<const char*>(lParam);
      w->text = s ? s : "";
      // WS_CAPTION is made of two bits, one of which is WS_BORDER, so both must be compared.
      if ((w->style & WS_CAPTION) == WS_CAPTION) NcPaint(hwnd, HRGN(), w->ncActive);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // The buffer size includes the closing zero: with room for 5, "Static" is copied as "Stat"
      // and 4 is returned.
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND: return DefSysCommand(hwnd, wParam, lParam);
    case WM_NCLBUTTONDOWN: return DefNcButtonDown(hwnd, wParam, lParam);
    case WM_NCLBUTTONDBLCLK: return DefNcDoubleClick(hwnd, wParam);
    case WM_SETCURSOR: return DefSetCursor(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
      if (w->style & WS_CHILD) {
        LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        // A nonzero answer from the parent settles the matter; otherwise the window is activated.
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (wParam != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
        HWND f = GetFocus();
        // Focus already on this window or one of its children is left where it is.
        if (!f || (f != hwnd && !IsChild(hwnd, f))) SetFocus(hwnd);
      }
      return 0;
    case WM_WINDOWPOSCHANGING: return DefWindowPosChanging(hwnd, reinterpret_cast<WINDOWPOS*>(lParam));
    case WM_WINDOWPOSCHANGED: return DefWindowPosChanged(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam));
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION: return TRUE;
    case WM_QUERYDRAGICON: return w->cls->wc.hIcon.value;
    case WM_SYSKEYUP:
    case WM_SYSCHAR: MenuKey(hwnd, msg, wParam, lParam); return 0;
    case WM_SYSKEYDOWN:
      if (MenuKey(hwnd, msg, wParam, lParam)) return 0;
      // Bit 0x2000 of the high word is set while Alt is held. The menu code has had its chance at
      // the key first.
      if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000)) {
        // The key may reach a child window, but the top-level window is the one asked to close.
        Wnd* top = TopLevelOf(hwnd);
        if (top) Send(top->self, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SETREDRAW:
      w->redrawOff = !wParam;
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CTLCOLOR: {
      HDC dc = HDC(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      // The high word holds the control type, which selects the scroll bar brush or the window
      // brush.
      return DefaultCtlColorBrush(HIWORD(lParam)).value;
    }
    case WM_VKEYTOITEM:
    // The value -1 tells the list box to carry out its own default action for the key.
    case WM_CHARTOITEM: return -1;
  }
  return 0;
}
