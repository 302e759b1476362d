/*
 * Draws a 3-D look over the standard window frame. ThreeDDialogMessage is the entry for dialogs:
 * it answers background and colour messages itself and hands frame messages to ThreeDFrameHook.
 * The hook lets the default window procedure act first, then adjusts the client area or paints
 * over the frame. Painting measures the window once into a FrameShape and draws with a Painter,
 * whose brushes live for that one pass.
 */
#include "base/threedlook.h"

#include <algorithm>

#include "base/dlghelp.h"

// Zero makes ThreeDDialogMessage decline every message; ThreeDFrameHook itself does not test it.
int16_t Ctl3dActive;

BOOL ThreeDLookOn() { return Ctl3dActive != 0; }

bool ThreeDDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* answer,
                         CTL3DCTLCOLOREXPROC ctlColor) {
  // The range also takes in WM_NCHITTEST, which lies between its ends; ThreeDFrameHook gives that
  // one the default handling only.
  bool frameMessage = message >= WM_NCCALCSIZE && message <= WM_NCACTIVATE;
  if (!ThreeDLookOn() || !(frameMessage || message == WM_ERASEBKGND || message == WM_CTLCOLOR)) return false;
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(dialog, &r);
      HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
      FillRect(HDC(uint16_t(wParam)), &r, face);
      DeleteObject(face);
      *answer = DialogAnswer(dialog, 1);
      return true;
    }
    case WM_CTLCOLOR:
      // Without a colour routine the message is left unhandled. Otherwise the brush is the dialog
      // procedure's direct return value, as WM_CTLCOLOR requires, so it does not go through
      // DialogAnswer.
      if (!ctlColor) return false;
      *answer = BOOL(ctlColor(message, wParam, lParam).value);
      return true;
  }
  *answer = DialogAnswer(dialog, ThreeDFrameHook(dialog, message, wParam, lParam));
  return true;
}

namespace {

constexpr char kMdiClientClass[] = "MDICLIENT";
constexpr int kClassNameChars = 32;
constexpr COLORREF kBlack = RGB(0, 0, 0);

bool IsMdiClient(HWND window) {
  char name[kClassNameChars];
  return window && GetClassName(window, name, sizeof name) > 0 && lstrcmpi(name, kMdiClientClass) == 0;
}

HWND MdiClientChild(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsMdiClient(child)) return child;
  return HWND();
}

bool IsMdiChild(HWND window) { return (GetWindowLong(window, GWL_STYLE) & WS_CHILD) && IsMdiClient(GetParent(window)); }

// A window with an MDI client needs DefFrameProc and that client's handle, an MDI child needs
// DefMDIChildProc; everything else, dialogs included, takes DefWindowProc.
LRESULT DefaultHandling(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (HWND client = MdiClientChild(window)) return DefFrameProc(window, client, message, wParam, lParam);
  if (IsMdiChild(window)) return DefMDIChildProc(window, message, wParam, lParam);
  return DefWindowProc(window, message, wParam, lParam);
}

// The four colours of the look, as brushes freed with the painter.
struct Painter {
  HDC dc;
  HBRUSH highlight, face, shadow, black, windowFrame;
  explicit Painter(HDC target)
      : dc(target),
        highlight(CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT))),
        face(CreateSolidBrush(GetSysColor(COLOR_BTNFACE))),
        shadow(CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW))),
        black(CreateSolidBrush(kBlack)),
        windowFrame(CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME))) {}
  ~Painter() {
    for (HBRUSH b : {highlight, face, shadow, black, windowFrame})
      if (b) DeleteObject(b);
  }
  // A copy would delete the same brushes a second time.
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;
  // Right and bottom are exclusive. Empty or inverted rectangles are skipped, so callers need not
  // check for windows too small for a line.
  void Fill(int left, int top, int right, int bottom, HBRUSH brush) const {
    if (!brush || right <= left || bottom <= top) return;
    RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
  }
  // A one-pixel outline of the rectangle: the top and left in one brush,
  // the bottom and right (with their corners) in the other.
  void Edge(const RECT& r, HBRUSH topLeft, HBRUSH bottomRight) const {
    // For a 10 by 5 rectangle at 0, 0 the top line covers x 0 to 8, while the bottom line covers x
    // 0 to 9 at y 4.
    Fill(r.left, r.top, r.right - 1, r.top + 1, topLeft);
    Fill(r.left, r.top, r.left + 1, r.bottom - 1, topLeft);
    Fill(r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    Fill(r.right - 1, r.top, r.right, r.bottom, bottomRight);
  }
};

// The parts of the window the 3-D frame is drawn over, in window coordinates.
struct FrameShape {
  DWORD style;
  int width, height;
  int border;         // the width of the standard frame
  int captionBottom;  // below the caption's own line; 0 without a caption
  bool menuBar;
  bool mdiChild;
  bool maximised;
};

FrameShape ShapeOf(HWND window) {
  FrameShape s{};
  s.style = GetWindowLong(window, GWL_STYLE);
  RECT r;
  GetWindowRect(window, &r);
  s.width = r.right - r.left;
  s.height = r.bottom - r.top;
  // The order matters: WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a captioned window
  // without a sizing border must fall through to the thin border.
  if (s.style & WS_THICKFRAME) s.border = GetSystemMetrics(SM_CXFRAME);
  else if ((s.style & WS_DLGFRAME) && !(s.style & WS_BORDER)) s.border = GetSystemMetrics(SM_CXDLGFRAME);
  else if (s.style & WS_BORDER) s.border = GetSystemMetrics(SM_CXBORDER);
  // Both bits must be set, hence the comparison. A border of 4 and a caption height of 20 give 23.
  if ((s.style & WS_CAPTION) == WS_CAPTION) s.captionBottom = s.border + GetSystemMetrics(SM_CYCAPTION) - 1;
  // For a child window GetMenu does not give a menu, so children are ruled out first.
  s.menuBar = !(s.style & WS_CHILD) && GetMenu(window);
  s.mdiChild = IsMdiChild(window);
  s.maximised = IsZoomed(window);
  return s;
}

void PaintThickFrame(const Painter& p, const FrameShape& s) {
  // A maximised window gets a narrower band: a frame of 4 with a border width of 1 leaves 2.
  int band = s.border - (s.maximised ? 2 * GetSystemMetrics(SM_CXBORDER) : 0);
  if (band <= 0) return;
  int w = s.width, h = s.height;
  p.Fill(0, 0, w, band, p.face);
  p.Fill(0, h - band, w, h, p.face);
  p.Fill(0, 0, band, h, p.face);
  p.Fill(w - band, 0, w, h, p.face);
  p.Edge(RECT{1, 1, w - 1, h - 1}, p.highlight, p.shadow);
  // The notches that mark the corner zones, a shadow line and a highlight
  // line across the band.
  int n = GetSystemMetrics(SM_CXSIZE) + s.border;
  int m = GetSystemMetrics(SM_CYSIZE) + s.border;
  // The extra 2 is the width of the line pair, which keeps the notches symmetric: with w 200 and n
  // 24 they start at 24 and 174, leaving 24 pixels outside each.
  for (int x : {n, w - n - 2}) {
    p.Fill(x, 1, x + 1, band - 1, p.shadow);
    p.Fill(x + 1, 1, x + 2, band - 1, p.highlight);
    p.Fill(x, h - band + 1, x + 1, h - 1, p.shadow);
    p.Fill(x + 1, h - band + 1, x + 2, h - 1, p.highlight);
  }
  for (int y : {m, h - m - 2}) {
    p.Fill(1, y, band - 1, y + 1, p.shadow);
    p.Fill(1, y + 1, band - 1, y + 2, p.highlight);
    p.Fill(w - band + 1, y, w - 1, y + 1, p.shadow);
    p.Fill(w - band + 1, y + 1, w - 1, y + 2, p.highlight);
  }
  // The inner edge lies on the band's innermost pixels: with a band of 4 and a width of 100, at x
  // 3 and x 96.
  if (band > 2) {
    bool framed = s.mdiChild && (s.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    HBRUSH lower = framed ? p.windowFrame : p.highlight;
    p.Edge(RECT{band - 1, band - 1, w - band + 1, h - band + 1}, framed ? p.windowFrame : p.shadow, lower);
  }
}

void PaintFrame(HWND window) {
  FrameShape s = ShapeOf(window);
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  {
    // The inner scope destroys the painter, and with it the brushes, before the DC is released.
    Painter p(dc);
    int w = s.width, h = s.height;
    if (s.style & WS_THICKFRAME) PaintThickFrame(p, s);
    // Must follow PaintThickFrame, whose face strips cover the outermost pixels.
    if (s.style & (WS_BORDER | WS_THICKFRAME)) p.Edge(RECT{0, 0, w, h}, p.shadow, p.black);
    if ((s.style & WS_DLGFRAME) && !(s.style & WS_THICKFRAME)) {
      int top = s.captionBottom ? s.captionBottom : 1;
      p.Fill(1, top, 2, h - 1, p.highlight);
      p.Fill(1, h - 2, w - 1, h - 1, p.shadow);
      p.Fill(w - 2, top, w - 1, h - 1, p.shadow);
    }
    if (s.captionBottom && !s.menuBar) {
      // Black when nothing remains below the caption: with a caption bottom of 23 and a border of
      // 4, at heights up to 27.
      HBRUSH line = h <= s.captionBottom + s.border ? p.black : s.mdiChild ? p.shadow : p.highlight;
      p.Fill(s.border, s.captionBottom - 1, w - s.border, s.captionBottom, line);
    }
  }
  ReleaseDC(window, dc);
}

// A dialog frame without a sizing border keeps one more pixel at the left,
// right and bottom for its inner line.
void NarrowDialogClient(HWND window, LPARAM lParam) {
  DWORD style = GetWindowLong(window, GWL_STYLE);
  // Works for both forms of WM_NCCALCSIZE, since NCCALCSIZE_PARAMS begins with the same rectangle.
  RECT* client = reinterpret_cast<RECT*>(lParam);
  if (!client || !(style & WS_DLGFRAME) || (style & WS_THICKFRAME)) return;
  // The clamps keep the rectangle from inverting: left 10 and right 11 become 11 and 11.
  client->left = std::min(client->left + 1, client->right);
  client->right = std::max(client->right - 1, client->left);
  client->bottom = std::max(client->bottom - 1, client->top);
}

}  // namespace

LRESULT ThreeDFrameHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The default runs first because it computes the client rectangle narrowed below and draws the
  // standard frame that PaintFrame covers.
  LRESULT result = DefaultHandling(window, message, wParam, lParam);
  switch (message) {
    case WM_NCCALCSIZE:
      NarrowDialogClient(window, lParam);
      break;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_SETTEXT:  // the standard handling repaints the whole frame with the title
      if (!IsIconic(window) && IsWindowVisible(window)) PaintFrame(window);
      break;
    default:
      break;
  }
  return result;
}

void DrawSunkenBox(HDC dc, RECT* rect) {
  if (!dc || !rect) return;
  Painter p(dc);
  const RECT outer = *rect;
  p.Edge(outer, p.shadow, p.highlight);
  p.Edge(RECT{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1}, p.black, p.face);
  // Shrinks by one pixel although two rings are drawn, so the inner ring lies along the edge of
  // the returned rectangle: 0, 0, 20, 10 becomes 1, 1, 19, 9.
  InflateRect(rect, -1, -1);
}
