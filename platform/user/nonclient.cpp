// The non-client area in the Windows 3.1 look: frames, the caption with its
// system-menu box and minimise/maximise boxes, scroll bars; hit testing,
// moving and sizing by drag, the minimise/maximise commands and the
// min/max information.
//
// Layout, in window coordinates: a sizing frame is SM_CXFRAME wide (a
// frame-colour line, the border colour, a frame-colour line), a dialog
// frame SM_CXDLGFRAME, a plain border one pixel. The caption band lies
// inside the frame, SM_CYCAPTION - 1 high including the frame-colour line
// under it; the boxes are SM_CXSIZE wide, the system-menu box at the left
// with a line after it, the maximise box at the right and the minimise box
// left of it. Scroll bars take SM_CXVSCROLL / SM_CYHSCROLL from the client.
#include "user/user_internal.h"

#include <algorithm>

namespace user {
namespace {

// The order of the tests decides which width wins: a sizing frame comes before a dialog frame.
// WS_CAPTION contains WS_DLGFRAME and WS_BORDER together, so a captioned window with neither a
// sizing frame nor the modal style falls through to the one-pixel border.
int BorderOf(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((exStyle & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_BORDER)))
    return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask keeps a window
// that merely has a border from being given a caption.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// FillRect leaves out the right and bottom edge, so r and b are exclusive and a one-pixel line
// runs from l to l + 1.
void Fill(HDC dc, int l, int t, int r, int b, HBRUSH br) {
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, br);
}

void Frame(HDC dc, const RECT& r, HBRUSH br) { FrameRect(dc, &r, br); }

// A raised box of the caption (minimise, maximise) with its arrows.
void DrawCaptionBox(HDC dc, const RECT& r, int kind) {  // 0 min, 1 max, 2 restore
  Fill(dc, r.left, r.top, r.right, r.bottom, SysColorBrush(COLOR_BTNFACE));
  HBRUSH hi = SysColorBrush(COLOR_BTNHIGHLIGHT), sh = SysColorBrush(COLOR_BTNSHADOW);
  Fill(dc, r.left, r.top, r.right - 1, r.top + 1, hi);
  Fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, hi);
  // The shadow is drawn after the highlight and is two pixels deep at the bottom and right. The
  // highlight stops one pixel short, so the shared corners belong to the shadow.
  Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, sh);
  Fill(dc, r.right - 1, r.top, r.right, r.bottom, sh);
  Fill(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, sh);
  Fill(dc, r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, sh);
  // The bevel takes one pixel at the top left and two at the bottom right, so the centre sits one
  // pixel up and left: a box from 0 to 18 gives 9 - 1 = 8.
  int cx = (r.left + r.right) / 2 - 1, cy = (r.top + r.bottom) / 2 - 1;
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // The base lies on row y from cx - 4 to cx + 4 and the tip is four rows above or below it.
  // Polygon outlines with the pen and fills with the brush, which is why both are selected as
  // black.
  auto tri = [&](int y, bool up) {
    POINT p[3] = {{cx - 4, y}, {cx + 4, y}, {cx, up ? y - 4 : y + 4}};
    Polygon(dc, p, 3);
  };
  if (kind == 0) tri(cy - 1, false);
  else if (kind == 1) tri(cy + 2, true);
  else {
    // The two arrows of the restore box point away from each other, with bases on cy - 1 and cy +
    // 1, so row cy stays clear between them.
    tri(cy - 1, true);
    tri(cy + 1, false);
  }
  // The old pen and brush go back before the caller uses the DC further. The selected objects are
  // stock objects and need no deletion.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

// The system-menu box: a bar like a space bar on the button face.
void DrawSysBox(HDC dc, const RECT& r) {
  Fill(dc, r.left, r.top, r.right, r.bottom, SysColorBrush(COLOR_BTNFACE));
  int w = r.right - r.left, h = r.bottom - r.top;
  // The bar is three rows high: with h = 19 it covers rows 7 to 9. The black frame takes rows 7
  // and 9, so one row of highlight shows in the middle. The shadow is drawn first, one pixel down
  // and right, and shows just past those two edges.
  RECT bar{r.left + 3, r.top + h / 2 - 2, r.left + w - 3, r.top + h / 2 + 1};
  Fill(dc, bar.left + 1, bar.top + 1, bar.right + 1, bar.bottom + 1, SysColorBrush(COLOR_BTNSHADOW));
  Fill(dc, bar.left, bar.top, bar.right, bar.bottom, SysColorBrush(COLOR_BTNHIGHLIGHT));
  Frame(dc, bar, HBRUSH(GetStockObject(BLACK_BRUSH)));
}

// The two halves are signed 16-bit values. A window partly off the left or top of the screen gives
// negative positions: 0xFFFC has to become -4, not 65532.
POINT ScreenPoint(LPARAM lParam) {
  return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

// The tracking frame of a move or size drag, drawn by inversion over the
// whole screen so that drawing it again removes it.
void InvertFrame(const RECT& r) {
  HDC dc = GetDC(HWND());
  int t = 3;
  PatBlt(dc, r.left, r.top, r.right - r.left, t, DSTINVERT);
  PatBlt(dc, r.left, r.bottom - t, r.right - r.left, t, DSTINVERT);
  // The side strips leave out the three rows at each end that the horizontal strips have inverted
  // already. Inverting a corner twice would put the screen pixels back and leave a gap there.
  PatBlt(dc, r.left, r.top + t, t, r.bottom - r.top - 2 * t, DSTINVERT);
  PatBlt(dc, r.right - t, r.top + t, t, r.bottom - r.top - 2 * t, DSTINVERT);
  ReleaseDC(HWND(), dc);
}

}  // namespace

// Kind 3 is the system-menu box; the other kinds are handed on to DrawCaptionBox.
void DrawNcBox(HDC dc, const RECT& r, int kind) {
  if (kind == 3) DrawSysBox(dc, r);
  else DrawCaptionBox(dc, r, kind);
}

// Works out the parts of the frame from the style, the window rectangle and the menu, in window
// coordinates. Hit testing, painting and the client calculation all go through it, so a change
// here moves what is drawn and what is clicked together. A minimised window gets the default
// layout.
NcLayout Layout(const Wnd* w) {
  NcLayout L;
  int ww = w->rcWindow.right - w->rcWindow.left, wh = w->rcWindow.bottom - w->rcWindow.top;
  if (w->style & WS_MINIMIZE) return L;
  int b = BorderOf(w->style, w->exStyle);
  L.border = b;
  int top = b;
  int cx = GetSystemMetrics(SM_CXSIZE);
  if (HasCaption(w->style)) {
    L.caption = true;
    // With a border of 4 and SM_CYCAPTION of 20 the band is 19 high and covers rows 4 to 22. The
    // boxes end at row 22 exclusive, which leaves row 22 for the line, and what follows starts at
    // 23.
    int ch = GetSystemMetrics(SM_CYCAPTION) - 1;
    L.captionRect = RECT{b, b, ww - b, b + ch};
    int boxBottom = b + ch - 1;
    int right = ww - b;
    // The right edge moves left as boxes are placed. With ww = 200, b = 4 and cx = 18 the maximise
    // box is 178 to 196 and the minimise box 160 to 178. Without a maximise box the minimise box
    // takes the outer place.
    if (w->style & WS_MAXIMIZEBOX) {
      L.maxBox = RECT{right - cx, b, right, boxBottom};
      right -= cx;
    }
    if (w->style & WS_MINIMIZEBOX) {
      L.minBox = RECT{right - cx, b, right, boxBottom};
      right -= cx;
    }
    if (w->style & WS_SYSMENU) L.sysBox = RECT{b, b, b + cx, boxBottom};
    top = b + ch;
  }
  // A child window gets no menu bar even when its menu field is set.
  if (!(w->style & WS_CHILD) && w->menu) {
    int mh = MenuBarHeight(w, b, top, ww - 2 * b);
    if (mh > 0) {
      // In a short window the bar is cut at the bottom frame, and the client top follows the cut
      // bar rather than the full menu height.
      L.menuBar = RECT{b, top, ww - b, std::min(top + mh, wh - b)};
      top = L.menuBar.bottom;
    }
  }
  L.clientTop = top;
  RECT cl{b, top, ww - b, wh - b};
  L.hasV = w->style & WS_VSCROLL;
  L.hasH = w->style & WS_HSCROLL;
  int sv = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  // A bar that does not fit across the client is dropped before the rectangles are made, so the
  // other bar then runs the full length.
  if (L.hasV && cl.right - cl.left < sv) L.hasV = false;
  if (L.hasH && cl.bottom - cl.top < sh) L.hasH = false;
  // Each bar gives up the corner if the other is present. For a client of 100 by 80 at the origin
  // and bars 16 thick, the vertical bar is 84 to 100 by 0 to 64, the horizontal one 0 to 84 by 64
  // to 80, and the grow box fills the rest.
  if (L.hasV) L.vbar = RECT{cl.right - sv, cl.top, cl.right, cl.bottom - (L.hasH ? sh : 0)};
  if (L.hasH) L.hbar = RECT{cl.left, cl.bottom - sh, cl.right - (L.hasV ? sv : 0), cl.bottom};
  if (L.hasH && L.hasV) L.grow = RECT{cl.right - sv, cl.bottom - sh, cl.right, cl.bottom};
  return L;
}

// Runs Layout on a temporary Wnd, so a client rectangle can be had for a style and window
// rectangle that no window has yet. The result is in screen coordinates when the window rectangle
// is.
RECT DefaultClientFromWindow(DWORD style, DWORD exStyle, const RECT& window, HWND menuOwner) {
  Wnd probe;
  // Layout stops early for a minimised window, so the bit is cleared and the answer is the client
  // area of the window when not minimised.
  probe.style = style & ~WS_MINIMIZE;
  probe.exStyle = exStyle;
  probe.rcWindow = window;
  // The probe borrows the menu and handle of the owner so that Layout reserves room for the bar.
  // With no such window no bar is counted.
  if (Wnd* o = W(menuOwner)) {
    probe.self = menuOwner;
    probe.menu = o->menu;
  }
  NcLayout L = Layout(&probe);
  int ww = window.right - window.left, wh = window.bottom - window.top;
  RECT c{L.border, L.clientTop, ww - L.border, wh - L.border};
  if (L.hasV) c.right = L.vbar.left;
  if (L.hasH) c.bottom = L.hbar.top;
  // A window smaller than its frame would give an inverted rectangle. Width 6 with a border of 4
  // gives left 4 and right 2; right is raised to 4 and the client is empty.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  OffsetRect(&c, window.left, window.top);
  return c;
}

// Takes a screen point. The client test uses the stored rcClient and comes before Layout, so a
// point there is answered first. A minimised window counts as caption throughout, which lets its
// icon be dragged.
int NcHitTest(HWND hwnd, POINT pt) {
  Wnd* w = W(hwnd);
  if (!w || !PtInRect(&w->rcWindow, pt)) return HTNOWHERE;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  if (PtInRect(&w->rcClient, pt)) return HTCLIENT;
  NcLayout L = Layout(w);
  POINT p{pt.x - w->rcWindow.left, pt.y - w->rcWindow.top};
  int ww = w->rcWindow.right - w->rcWindow.left, wh = w->rcWindow.bottom - w->rcWindow.top;
  int b = L.border;
  // The point is known to be inside the window here, so with a border of 0 none of the four
  // comparisons holds and the test falls through.
  bool inBorder = p.x < b || p.y < b || p.x >= ww - b || p.y >= wh - b;
  if (inBorder) {
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    // The corners reach SM_CXSIZE along each side.
    int c = GetSystemMetrics(SM_CXSIZE) + b;
    // With SM_CXSIZE 18 and a border of 4 the corner zone is 22 long. In a window 200 wide, left
    // means x below 22 and right means x from 178. Point (2, 10) is in the left border with top
    // set and gives HTTOPLEFT. If the zones overlap in a tiny window, top and left win.
    bool left = p.x < c, right = p.x >= ww - c, top = p.y < c, bottom = p.y >= wh - c;
    if (p.x < b) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    if (p.x >= ww - b) return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    if (p.y < b) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
  }
  if (PtInRect(&L.menuBar, p)) return HTMENU;
  if (L.caption && PtInRect(&L.captionRect, p)) {
    // The boxes lie inside the caption rectangle, so they are tested before the rest of it is
    // reported as HTCAPTION.
    if (PtInRect(&L.sysBox, p)) return HTSYSMENU;
    if (PtInRect(&L.minBox, p)) return HTMINBUTTON;
    if (PtInRect(&L.maxBox, p)) return HTMAXBUTTON;
    return HTCAPTION;
  }
  if (L.hasV && PtInRect(&L.vbar, p)) return HTVSCROLL;
  if (L.hasH && PtInRect(&L.hbar, p)) return HTHSCROLL;
  if (L.hasH && L.hasV && PtInRect(&L.grow, p)) return HTGROWBOX;
  return HTNOWHERE;
}

bool IsActiveFrame(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w && w->ncActive;
}

// The region argument is not used: each call redraws the whole non-client area, in the colours
// chosen by active.
void NcPaint(HWND hwnd, HRGN, bool active) {
  Wnd* w = W(hwnd);
  if (!w || !ReallyVisible(hwnd) || (w->style & WS_MINIMIZE)) return;
  NcLayout L = Layout(w);
  int ww = w->rcWindow.right - w->rcWindow.left, wh = w->rcWindow.bottom - w->rcWindow.top;
  if (L.border == 0 && !L.caption && !L.hasH && !L.hasV && IsRectEmpty(&L.menuBar)) return;
  HDC dc = GetWindowDC(hwnd);
  RECT c{w->rcClient.left - w->rcWindow.left, w->rcClient.top - w->rcWindow.top,
         w->rcClient.right - w->rcWindow.left, w->rcClient.bottom - w->rcWindow.top};
  // The fills below cover the whole window rectangle. Cutting the client out of the clip first
  // keeps them from wiping the contents.
  ExcludeClipRect(dc, c.left, c.top, c.right, c.bottom);
  HBRUSH frame = SysColorBrush(COLOR_WINDOWFRAME);
  int b = L.border;
  RECT all{0, 0, ww, wh};
  if (w->style & WS_THICKFRAME) {
    Fill(dc, 0, 0, ww, wh, SysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
    Frame(dc, all, frame);
    // The inner line takes the last pixel of the frame. With b = 4 the outer line is pixel 0, this
    // one pixel 3, and the border colour shows on 1 and 2.
    RECT inner{b - 1, b - 1, ww - b + 1, wh - b + 1};
    Frame(dc, inner, frame);
    // The notches that mark the corner zones.
    int n = GetSystemMetrics(SM_CXSIZE) + b;
    Fill(dc, n, 0, n + 1, b, frame);
    Fill(dc, ww - n - 1, 0, ww - n, b, frame);
    Fill(dc, n, wh - b, n + 1, wh, frame);
    Fill(dc, ww - n - 1, wh - b, ww - n, wh, frame);
    Fill(dc, 0, n, b, n + 1, frame);
    Fill(dc, 0, wh - n - 1, b, wh - n, frame);
    Fill(dc, ww - b, n, ww, n + 1, frame);
    Fill(dc, ww - b, wh - n - 1, ww, wh - n, frame);
  } else if (b > 1) {
    // Dialog frames show the caption colour of the activation.
    Fill(dc, 0, 0, ww, wh, SysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    Frame(dc, all, frame);
    RECT inner{b - 1, b - 1, ww - b + 1, wh - b + 1};
    Frame(dc, inner, frame);
  } else if (b == 1) {
    Frame(dc, all, frame);
  }
  if (L.caption) {
    const RECT& cr = L.captionRect;
    int bottom = cr.bottom - 1;  // the line under the caption
    Fill(dc, cr.left, cr.top, cr.right, bottom, SysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    Fill(dc, cr.left, bottom, cr.right, cr.bottom, frame);
    // The text area shrinks from both ends. The minimise box is handled after the maximise box
    // because it lies further left, so textRight ends at the leftmost box.
    int textLeft = cr.left, textRight = cr.right;
    if (!IsRectEmpty(&L.sysBox)) {
      DrawSysBox(dc, L.sysBox);
      Fill(dc, L.sysBox.right, cr.top, L.sysBox.right + 1, bottom, frame);
      textLeft = L.sysBox.right + 1;
    }
    if (!IsRectEmpty(&L.maxBox)) {
      DrawCaptionBox(dc, L.maxBox, (w->style & WS_MAXIMIZE) ? 2 : 1);
      textRight = L.maxBox.left;
    }
    if (!IsRectEmpty(&L.minBox)) {
      DrawCaptionBox(dc, L.minBox, 0);
      textRight = L.minBox.left;
    }
    // The separator takes the pixel just left of the leftmost box, and the text area gives up that
    // pixel. Without boxes textRight still equals the caption edge and no line is drawn.
    if (textRight < cr.right) {
      Fill(dc, textRight - 1, cr.top, textRight, bottom, frame);
      --textRight;
    }
    if (!w->text.empty()) {
      // The band is already filled, so the text must not paint its own background over it.
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      RECT tr{textLeft, cr.top, textRight, bottom};
      DrawText(dc, w->text.c_str(), static_cast<int>(w->text.size()), &tr,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  if (!IsRectEmpty(&L.menuBar)) PaintMenuBar(dc, hwnd, L.menuBar);
  if (L.hasV) DrawScrollBar(dc, L.vbar, true, w->vscroll, -1);
  if (L.hasH) DrawScrollBar(dc, L.hbar, false, w->hscroll, -1);
  if (L.hasH && L.hasV) Fill(dc, L.grow.left, L.grow.top, L.grow.right, L.grow.bottom, SysColorBrush(COLOR_BTNFACE));
  ReleaseDC(hwnd, dc);
}

// Fills in the defaults and then lets the window change them through WM_GETMINMAXINFO. The handler
// may destroy the window, so a caller has to look it up again afterwards. An unknown handle gives
// zeros.
void GetMinMaxInfo(HWND hwnd, MINMAXINFO* mmi) {
  Wnd* w = W(hwnd);
  *mmi = MINMAXINFO{};
  if (!w) return;
  int b = BorderOf(w->style, w->exStyle);
  Wnd* p = W(w->parent);
  int pw = p->rcClient.right - p->rcClient.left, ph = p->rcClient.bottom - p->rcClient.top;
  // A maximised window hangs its frame outside the parent's client area. For a parent of 640 by
  // 480 and a border of 4 it is 648 by 488 at (-4, -4).
  mmi->ptMaxSize = POINT{pw + 2 * b, ph + 2 * b};
  mmi->ptMaxPosition = POINT{-b, -b};
  mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXSCREEN) + 2 * b, GetSystemMetrics(SM_CYSCREEN) + 2 * b};
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(mmi));
}

// Tries the icon slots from the left of the bottom row, then upwards row by row, and takes the
// first free one. The result is in client coordinates of the parent.
void MinimizedPosition(HWND hwnd, POINT* pt) {
  Wnd* w = W(hwnd);
  Wnd* p = W(w->parent);
  int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
  int ix = GetSystemMetrics(SM_CXICON), iy = GetSystemMetrics(SM_CYICON);
  int pw = p->rcClient.right - p->rcClient.left, ph = p->rcClient.bottom - p->rcClient.top;
  // A parent narrower than one slot would give zero here, and the division by perRow below would
  // fail.
  int perRow = std::max(1, pw / sx);
  for (int slot = 0;; ++slot) {
    // With spacing 75, icons of 32 and a parent of 640 by 480 there are 8 slots to a row. Slot 0
    // is at (21, 426); slot 9 is column 1 of the second row from the bottom, at (96, 351).
    POINT cand{(slot % perRow) * sx + (sx - ix) / 2, ph - (slot / perRow + 1) * sy + (sy - iy) / 2};
    bool taken = false;
    for (HWND s : p->children) {
      Wnd* sw = W(s);
      // A slot is taken if another minimised sibling has exactly this position. The window itself
      // is left out, so it can get its own slot back, and an icon dragged elsewhere frees its
      // slot.
      if (s != hwnd && (sw->style & WS_MINIMIZE) && sw->iconPos.x == cand.x && sw->iconPos.y == cand.y) taken = true;
    }
    // The count bounds the search: slot 1001 is accepted even when it is taken.
    if (!taken || slot > 1000) {
      *pt = cand;
      return;
    }
  }
}

// Runs a modal message loop that moves just the inverted frame; the window itself is placed once,
// at the end. The start point is in screen coordinates.
void TrackMoveSize(HWND hwnd, UINT sc, POINT start) {
  Wnd* w = W(hwnd);
  if (!w) return;
  bool move = (sc & 0xFFF0) == SC_MOVE;
  int edge = sc & 0x0F;  // sizing: 1 left, 2 right, 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom left, 8 bottom right
  if (!move && (!(w->style & WS_THICKFRAME) || (w->style & (WS_MINIMIZE | WS_MAXIMIZE)))) return;
  if (move && (w->style & WS_MAXIMIZE)) return;
  MINMAXINFO mmi;
  GetMinMaxInfo(hwnd, &mmi);
  // WM_GETMINMAXINFO has just run window code, so the pointer is fetched again before use.
  if (!(w = W(hwnd))) return;
  RECT orig = w->rcWindow, cur = orig;
  // Mouse messages under capture carry client coordinates. This origin turns them back into screen
  // positions.
  RECT clientAtStart = w->rcClient;
  SetCapture(hwnd);
  InvertFrame(cur);
  bool commit = true;
  MSG m;
  while (ModalGetMessage(&m)) {
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
      POINT p{static_cast<int16_t>(LOWORD(m.lParam)) + clientAtStart.left,
              static_cast<int16_t>(HIWORD(m.lParam)) + clientAtStart.top};
      // The offset is taken from the start of the drag and applied to the original rectangle, not
      // to the last one, so clamped steps do not add up to a drift.
      int dx = p.x - start.x, dy = p.y - start.y;
      RECT next = orig;
      if (move) {
        OffsetRect(&next, dx, dy);
      } else {
        bool l = edge == 1 || edge == 4 || edge == 7, r = edge == 2 || edge == 5 || edge == 8;
        bool t = edge == 3 || edge == 4 || edge == 5, b = edge == 6 || edge == 7 || edge == 8;
        // The right edge stays put, so the largest size gives the lowest left value. For 100 to
        // 300 with sizes from 50 to 400, left may run from -100 to 250; a drag of 180 gives 280
        // and is held at 250.
        if (l) next.left = std::clamp(orig.left + dx, orig.right - static_cast<int>(mmi.ptMaxTrackSize.x),
                                      orig.right - static_cast<int>(mmi.ptMinTrackSize.x));
        if (r) next.right = std::clamp(orig.right + dx, orig.left + static_cast<int>(mmi.ptMinTrackSize.x),
                                       orig.left + static_cast<int>(mmi.ptMaxTrackSize.x));
        if (t) next.top = std::clamp(orig.top + dy, orig.bottom - static_cast<int>(mmi.ptMaxTrackSize.y),
                                     orig.bottom - static_cast<int>(mmi.ptMinTrackSize.y));
        if (b) next.bottom = std::clamp(orig.bottom + dy, orig.top + static_cast<int>(mmi.ptMinTrackSize.y),
                                        orig.top + static_cast<int>(mmi.ptMaxTrackSize.y));
      }
      // cur must match the frame on the screen. The old frame is inverted away before cur changes;
      // after that it could no longer be removed.
      if (!EqualRect(&next, &cur)) {
        InvertFrame(cur);
        cur = next;
        InvertFrame(cur);
      }
      // The release is handled after its position has been applied, so the last movement counts.
      if (m.message == WM_LBUTTONUP) break;
      continue;
    }
    if (m.message == WM_KEYDOWN) {
      if (m.wParam == VK_ESCAPE) {
        commit = false;
        break;
      }
      if (m.wParam == VK_RETURN) break;
      continue;
    }
    // Other mouse and keyboard input is swallowed, so no window reacts to it during the drag.
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;
    // Painting and timers go on under the frame.
    InvertFrame(cur);
    DispatchMessage(&m);
    // A window whose WM_PAINT handler leaves its update region in place would be offered for
    // painting again and again. Validating it lets the loop get on.
    if (m.message == WM_PAINT && IsWindow(m.hwnd) && W(m.hwnd)->update.rects.size())
      ValidateRect(m.hwnd, nullptr);
    InvertFrame(cur);
    if (!IsWindow(hwnd)) return;
  }
  // The frame comes off before the window moves, while the pixels under it are still those it
  // inverted.
  InvertFrame(cur);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (!commit || !IsWindow(hwnd) || EqualRect(&cur, &orig)) return;
  w = W(hwnd);
  // cur is in screen coordinates, but SetWindowPos wants them relative to the parent's client
  // area.
  POINT o = ParentClientOrigin(w);
  SetWindowPos(hwnd, HWND(), cur.left - o.x, cur.top - o.y, cur.right - cur.left, cur.bottom - cur.top,
               SWP_NOZORDER | SWP_NOACTIVATE | (move ? SWP_NOSIZE : 0));
}

// Follows the mouse until the button is released and reports whether that happened over the box.
// Sliding out and back in still counts as a click.
bool TrackCaptionButton(HWND hwnd, int hit) {
  Wnd* w = W(hwnd);
  if (!w) return false;
  NcLayout L = Layout(w);
  RECT box = hit == HTMINBUTTON ? L.minBox : L.maxBox;
  // The layout is in window coordinates; the mouse positions below are compared in screen
  // coordinates.
  OffsetRect(&box, w->rcWindow.left, w->rcWindow.top);
  RECT client = w->rcClient;
  SetCapture(hwnd);
  bool inside = true;
  MSG m;
  while (ModalGetMessage(&m)) {
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
      POINT p{static_cast<int16_t>(LOWORD(m.lParam)) + client.left, static_cast<int16_t>(HIWORD(m.lParam)) + client.top};
      inside = PtInRect(&box, p);
      if (m.message == WM_LBUTTONUP) break;
      continue;
    }
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) || (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST))
      continue;
    DispatchMessage(&m);
    if (m.message == WM_PAINT && IsWindow(m.hwnd) && W(m.hwnd)->update.rects.size()) ValidateRect(m.hwnd, nullptr);
  }
  // A message dispatched in the loop may have given the capture to another window, which then
  // keeps it.
  if (GetCapture() == hwnd) ReleaseCapture();
  return inside && IsWindow(hwnd);
}

// Turns a press on the frame into WM_SYSCOMMAND rather than acting at once, so the window
// procedure sees the command before DefSysCommand carries it out.
LRESULT DefNcButtonDown(HWND hwnd, WPARAM hitParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  int hit = static_cast<int16_t>(hitParam);
  POINT pt = ScreenPoint(lParam);
  switch (hit) {
    case HTCAPTION:
      // The hit code travels in the low four bits of the command, which DefSysCommand masks off. A
      // child window with neither of the caption bits is not moved.
      if (!(w->style & WS_CHILD) || (w->style & WS_CAPTION)) Send(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      return 0;
    case HTMENU:
    case HTSYSMENU:
      Send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + hit, lParam);
      return 0;
    case HTMINBUTTON:
      if (TrackCaptionButton(hwnd, hit)) Send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
      return 0;
    case HTMAXBUTTON:
      if (TrackCaptionButton(hwnd, hit))
        Send(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    case HTVSCROLL:
      Send(hwnd, WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL, lParam);
      return 0;
    case HTHSCROLL:
      Send(hwnd, WM_SYSCOMMAND, SC_HSCROLL + HTHSCROLL, lParam);
      return 0;
    default:
      // The sizing hits run from HTLEFT, 10, to HTBOTTOMRIGHT, 17, and become edges 1 to 8 as
      // TrackMoveSize reads them: HTTOPLEFT, 13, gives 4.
      if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) Send(hwnd, WM_SYSCOMMAND, SC_SIZE + (hit - HTLEFT + 1), lParam);
      (void)pt;
      return 0;
  }
}

LRESULT DefSysCommand(HWND hwnd, WPARAM sc, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  POINT pt = ScreenPoint(lParam);
  // The low four bits carry an edge or hit code: 0xF012 masks to SC_MOVE, 0xF010. TrackMoveSize
  // gets the unmasked value because it needs the edge.
  switch (sc & 0xFFF0) {
    case SC_MOVE:
    case SC_SIZE: TrackMoveSize(hwnd, sc, pt); return 0;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    // This merely asks: the window's own WM_CLOSE handling decides what happens.
    case SC_CLOSE: Send(hwnd, WM_CLOSE, 0, 0); return 0;
    case SC_MOUSEMENU:
    case SC_KEYMENU: TrackWindowMenu(hwnd, sc, lParam); return 0;
    case SC_VSCROLL: TrackScrollBar(hwnd, SB_VERT, pt); return 0;
    case SC_HSCROLL: TrackScrollBar(hwnd, SB_HORZ, pt); return 0;
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW: {
      // Cycle the activation through the visible top-level windows.
      std::vector<HWND> tops;
      // Children are listed from the top of the stacking order down, so front is the topmost
      // window and back the lowest.
      for (HWND h : W(Desktop())->children)
        if (IsWindowVisible(h) && IsWindowEnabled(h)) tops.push_back(h);
      if (tops.size() < 2) return 0;
      if ((sc & 0xFFF0) == SC_NEXTWINDOW) {
        // The active window goes to the bottom, the next one comes up.
        SetWindowPos(tops.front(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // With A, B, C from the top, the next command puts A at the bottom and activates B; the
        // previous command activates C.
        SetActiveWindow(tops[1]);
      } else {
        SetActiveWindow(tops.back());
      }
      return 0;
    }
  }
  return 0;
}

}  // namespace user
