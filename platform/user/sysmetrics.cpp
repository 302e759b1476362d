// System metrics and colours with the values of Windows 3.1 on a VGA-class
// display; the screen size comes from the screen itself.
#include "user/user_internal.h"

#include <algorithm>

namespace user {
namespace {

// The Windows 3.1 default colour scheme.
COLORREF g_colors[COLOR_BTNHIGHLIGHT + 1] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};
// One brush per colour index, made by SysColorBrush on first use; a null handle means not made
// yet.
HBRUSH g_brushes[COLOR_BTNHIGHLIGHT + 1];

}  // namespace

// The brush stays in g_brushes and is handed out again, so callers must not delete it. A bad index
// gives NULL_BRUSH, which paints nothing.
HBRUSH SysColorBrush(int index) {
  if (index < 0 || index > COLOR_BTNHIGHLIGHT) return HBRUSH(GetStockObject(NULL_BRUSH));
  // A brush made while the GDI tables were reset is gone; make it again.
  if (!g_brushes[index] || !gdi::Obj(g_brushes[index].value, OBJ_BRUSH))
    g_brushes[index] = CreateSolidBrush(g_colors[index]);
  return g_brushes[index];
}

}  // namespace user

using namespace user;

int GetSystemMetrics(int index) {
  const gdi::Surface& s = gdi::Screen();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return s.width;
    case SM_CYSCREEN: return s.height;
    case SM_CYFULLSCREEN: return s.height - 20;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_MOUSEPRESENT: return 1;
    // SwapMouseButton sets the state and returns the old one, so reading it means setting FALSE
    // and, if the buttons were swapped, setting TRUE again.
    case SM_SWAPBUTTON: return SwapMouseButton(FALSE) ? (SwapMouseButton(TRUE), 1) : 0;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 100;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 30;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 5;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 75;
    case SM_CYICONSPACING: return 64;
    default: return 0;  // SM_DEBUG, SM_PENWINDOWS, SM_DBCSENABLED, the Kanji window ...
  }
}

DWORD GetSysColor(int index) {
  if (index < 0 || index > COLOR_BTNHIGHLIGHT) return 0;
  return g_colors[index];
}

void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
  if (!indexes || !colors) return;
  for (int i = 0; i < count; ++i) {
    int k = indexes[i];
    if (k < 0 || k > COLOR_BTNHIGHLIGHT) continue;
    g_colors[k] = colors[i] & 0x00FFFFFFu;
    // The old brush has the old colour; clearing the slot lets SysColorBrush make a new one. A
    // handle fetched earlier must not be used after this.
    if (g_brushes[k]) DeleteObject(g_brushes[k]);
    g_brushes[k] = HBRUSH();
  }
  // A copy, because a handler of WM_SYSCOLORCHANGE may create or destroy windows and so change the
  // list being walked.
  std::vector<HWND> tops = W(Desktop())->children;
  for (HWND h : tops) Send(h, WM_SYSCOLORCHANGE, 0, 0);
  RedrawWindow(Desktop(), nullptr, HRGN(), RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// ---- Rectangles ---------------------------------------------------------------------------

void SetRect(RECT* r, int left, int top, int right, int bottom) {
  if (r) *r = RECT{left, top, right, bottom};
}
void SetRectEmpty(RECT* r) { SetRect(r, 0, 0, 0, 0); }
void CopyRect(RECT* dst, const RECT* src) {
  if (dst && src) *dst = *src;
}
// A null pointer, a zero width or height and reversed sides all count as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// Right and bottom lie outside: 0, 0, 10, 10 holds (9, 9) but not (10, 10).
BOOL PtInRect(const RECT* r, POINT pt) {
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
void OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}
// Both sides move, so the width grows by twice dx. A negative dx can turn the sides round: -1 on
// 0..1 gives left 1 and right 0.
void InflateRect(RECT* r, int dx, int dy) {
  if (!r) return;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
}
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Worked out in a local so that dst may be a or b. Rectangles that only touch, 0..10 and 10..20,
  // give left and right both 10, which is empty.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle is left out; taking its corners would stretch the result to wherever it
  // lies, such as the origin.
  if (IsRectEmpty(a)) {
    *dst = IsRectEmpty(b) ? RECT{} : *b;
  } else if (IsRectEmpty(b)) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(dst);
}
// With a = 0, 0, 10, 10 and b = 6, 0, 20, 10 the overlap spans the full height and reaches the
// right side, so right becomes 6. A cut through the middle or at a corner leaves a whole. If b
// covers a, left moves up to right and the result is empty.
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  RECT r = *a, x;
  if (IntersectRect(&x, a, b)) {
    // Only a cut that removes a whole side leaves a rectangle.
    if (x.top == r.top && x.bottom == r.bottom) {
      if (x.left == r.left) r.left = x.right;
      else if (x.right == r.right) r.right = x.left;
    } else if (x.left == r.left && x.right == r.right) {
      if (x.top == r.top) r.top = x.bottom;
      else if (x.bottom == r.bottom) r.bottom = x.top;
    }
  }
  *dst = r;
  return !IsRectEmpty(dst);
}
// Compares the numbers alone: two empty rectangles in different places are not equal, and a null
// gives FALSE.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
