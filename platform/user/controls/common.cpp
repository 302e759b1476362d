// What the standard controls share: telling the parent, asking it for the
// colours, a DC with the control's font, a font's height, painting and
// labels with mnemonics.
#include "user/user_internal.h"

#include <strings.h>

#include <algorithm>

namespace user {

bool IsClass(HWND hwnd, const char* name) {
  Wnd* w = W(hwnd);
  return w && w->cls && strcasecmp(w->cls->name.c_str(), name) == 0;
}

void NotifyParent(HWND control, WORD code) {
  Wnd* w = W(control);
  if (!w || !(w->style & WS_CHILD)) return;
  Send(w->parent, WM_COMMAND, w->id, MAKELPARAM(control.value, code));
}

HBRUSH ControlColor(HWND control, HDC dc, int type) {
  Wnd* w = W(control);
  if (!w) return HBRUSH();
  // A dialog asks itself for its own background; controls ask the parent.
  HWND to = (type == CTLCOLOR_DLG || !(w->style & WS_CHILD)) ? control : w->parent;
  LRESULT r = Send(to, WM_CTLCOLOR, dc.value, MAKELPARAM(control.value, type));
  HBRUSH b(static_cast<uint16_t>(r));
  if (!b) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    b = SysColorBrush(COLOR_WINDOW);
  }
  return b;
}

HDC ControlDc(HWND control, HFONT font) {
  HDC dc = GetDC(control);
  if (font) SelectObject(dc, font);
  return dc;
}

int FontHeight(HWND control, HFONT font) {
  HDC dc = ControlDc(control, font);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  ReleaseDC(control, dc);
  return std::max<int>(1, tm.tmHeight);
}

LRESULT PaintControl(HWND control, void (*paint)(HWND, HDC)) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(control, &ps);
  paint(control, dc);
  EndPaint(control, &ps);
  return 0;
}

void DrawLabel(HDC dc, const std::string& text, RECT* r, UINT format, bool grayed) {
  SetBkMode(dc, TRANSPARENT);
  COLORREF old = 0;
  if (grayed) old = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), r, format);
  if (grayed) SetTextColor(dc, old);
}

}  // namespace user
