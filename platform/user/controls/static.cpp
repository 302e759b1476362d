// The "STATIC" class: text (left, centred, right, simple, without word
// wrap), filled and framed rectangles in the black, gray and white of the
// window frame, background and desktop, and icons (the text names the
// icon resource of the creating module).
#include "user/user_internal.h"

#include <map>

namespace user {
namespace {

// Handles the messages of a static control and paints it. StaticProc is the entry point, and Paint
// picks the picture from the low four bits of the window style. Font and icon handles live in
// g_stcs, keyed by the window handle's value: operator[] makes an entry with default handles on
// first use, and WM_NCDESTROY erases it. Messages that change the look store the new state before
// they invalidate, so the drawing happens in a later WM_PAINT.
struct Stc {
  HFONT font;
  HICON icon;
};
std::map<uint16_t, Stc> g_stcs;

// A handle without a window gives 0, which is also the value of SS_LEFT.
UINT Kind(HWND h) { return W(h) ? (W(h)->style & 0x0F) : 0; }

void Paint(HWND h, HDC dc) {
  Wnd* w = W(h);
  Stc& s = g_stcs[h.value];
  if (s.font) SelectObject(dc, s.font);
  RECT r;
  GetClientRect(h, &r);
  UINT k = Kind(h);
  switch (k) {
    case SS_BLACKRECT: FillRect(dc, &r, SysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &r, SysColorBrush(COLOR_BACKGROUND)); return;
    case SS_WHITERECT: FillRect(dc, &r, SysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(dc, &r, SysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &r, SysColorBrush(COLOR_BACKGROUND)); return;
    case SS_WHITEFRAME: FrameRect(dc, &r, SysColorBrush(COLOR_WINDOW)); return;
    case SS_USERITEM: return;
  }
  // Rectangles, frames and user items have returned by now, so only text and icons ask for a
  // colour brush.
  HBRUSH bg = ControlColor(h, dc, CTLCOLOR_STATIC);
  if (k == SS_ICON) {
    FillRect(dc, &r, bg);
    if (s.icon) DrawIcon(dc, 0, 0, s.icon);
    return;
  }
  FillRect(dc, &r, bg);
  UINT fmt = DT_EXPANDTABS;
  switch (k) {
    case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: fmt |= DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: fmt |= DT_LEFT; break;
    default: fmt |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (w->style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  DrawLabel(dc, w->text, &r, fmt, (w->style & WS_DISABLED) != 0);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CREATE:
      if (Kind(hwnd) == SS_ICON) {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        Stc& s = g_stcs[hwnd.value];
        // The window name selects the icon; without one the control keeps the size it was created
        // with.
        if (cs && cs->lpszName && *cs->lpszName) s.icon = LoadIcon(cs->hInstance, cs->lpszName);
        if (s.icon) SetWindowPos(hwnd, HWND(), 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_PAINT: return PaintControl(hwnd, Paint);
    // Reports the background as erased, because Paint fills it behind text and icons itself;
    // erasing here as well would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETTEXT: {
      // The default handler stores the text in w->text, which Paint reads, so it has to run before
      // the repaint is requested.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case WM_SETFONT:
      g_stcs[hwnd.value].font = HFONT(static_cast<uint16_t>(wParam));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return g_stcs[hwnd.value].font.value;
    case STM_SETICON: {
      Stc& s = g_stcs[hwnd.value];
      HICON old = s.icon;
      s.icon = HICON(static_cast<uint16_t>(wParam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return old.value;
    }
    case STM_GETICON: return g_stcs[hwnd.value].icon.value;
    // Leaves by break, not return, so that DefWindowProc still receives the message.
    case WM_NCDESTROY: g_stcs.erase(hwnd.value); break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace user
