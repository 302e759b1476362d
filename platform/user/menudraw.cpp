// Menu layout and drawing in the Windows 3.1 look: the bar under the
// caption (rows of SM_CYMENU, items wrapping when they do not fit, MF_HELP
// items at the right end, a frame-colour line under the rows) and popups
// (a check-mark column, the labels, the accelerator texts right-aligned in
// their own column, a submenu arrow; columns started by MF_MENUBREAK and
// MF_MENUBARBREAK, the latter with a line between). Colours COLOR_MENU and
// COLOR_MENUTEXT, COLOR_HIGHLIGHT and COLOR_HIGHLIGHTTEXT for the
// selection, COLOR_GRAYTEXT for greyed items; the system font.
#include "user/menu_internal.h"

#include <algorithm>
#include <map>

namespace user {
namespace {

constexpr int kBarPad = 8;       // space each side of a bar item's text
constexpr int kCheckArea = 18;   // the check-mark column of a popup
constexpr int kArrowArea = 16;   // room for the submenu arrow
constexpr int kAccelGap = 16;    // between a label and its accelerator text
constexpr int kBreakGap = 4;     // between popup columns

// Measuring context for the layout code. `dc` is declared before `old` because members initialise
// in that order and the font goes into the DC just obtained. The destructor puts the old font back
// before it releases the DC.
struct ScreenDc {
  HDC dc;
  HGDIOBJ old;
  ScreenDc() : dc(GetDC(HWND())), old(SelectObject(dc, MenuFont())) {}
  ~ScreenDc() {
    SelectObject(dc, old);
    ReleaseDC(HWND(), dc);
  }
};

// The width DrawText gives the text on one line, its '&' markers left out
// as they are when the item is drawn.
int LabelWidth(HDC dc, const std::string& s) {
  RECT r{0, 0, 0, 0};
  DrawText(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  return r.right - r.left;
}

// Gives 0 by 0 for a null handle or one GetObject rejects, so callers can take a zero width to
// mean there is no bitmap.
SIZE BitmapSize(HBITMAP bm) {
  BITMAP b{};
  if (!bm || !GetObject(bm, sizeof b, &b)) return SIZE{0, 0};
  return SIZE{b.bmWidth, b.bmHeight};
}

void Measure(MenuItem& it, HWND owner) {
  // The owner is asked once: any answer of 0 or more stops further messages. Without an owner the
  // zeros from `mis` are stored, and the item takes no space.
  if (it.odWidth >= 0) return;
  MEASUREITEMSTRUCT mis{ODT_MENU, 0, static_cast<UINT>(it.id), 0, 0, it.data};
  if (owner) Send(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  it.odWidth = mis.itemWidth;
  it.odHeight = mis.itemHeight;
}

void FillBox(HDC dc, const RECT& r, int color) { FillRect(dc, &r, SysColorBrush(color)); }

void BlitBitmap(HDC dc, HBITMAP bm, int x, int y, DWORD rop) {
  SIZE s = BitmapSize(bm);
  if (!s.cx) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bm);
  BitBlt(dc, x, y, s.cx, s.cy, mem, 0, 0, rop);
  // A bitmap can be selected into only one memory DC at a time, so it comes out before the DC goes
  // and can be used again.
  SelectObject(mem, old);
  DeleteDC(mem);
}

// The standard check mark: a tick in the text colour.
void DrawCheck(HDC dc, int x, int y, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  // Two passes one pixel apart make the stroke two pixels thick. LineTo leaves out its end point,
  // so the tick reaches x + 10, not x + 11.
  for (int t = 0; t < 2; ++t) {
    MoveTo(dc, x + 2, y + 6 + t);
    LineTo(dc, x + 5, y + 9 + t);
    LineTo(dc, x + 11, y + 3 + t);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawArrow(HDC dc, int x, int y, COLORREF color) {
  HBRUSH br = CreateSolidBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
  POINT p[3] = {{x, y - 4}, {x + 4, y}, {x, y + 4}};
  Polygon(dc, p, 3);
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(br);
  DeleteObject(pen);
}

// Bitmaps drawn by SystemBitmap, by OBM_ id. They stay here between calls, and an entry whose
// bitmap has been deleted is replaced on the next request.
std::map<int, HBITMAP> g_sysBitmaps;

}  // namespace

HFONT MenuFont() { return HFONT(GetStockObject(SYSTEM_FONT)); }

// Places items left to right in window coordinates, then moves the help group. The cache fields
// `dirty`, `layoutWidth` and `layoutAt` are left to MenuBarHeight.
int LayoutBar(Menu* m, HWND owner, const RECT& bar) {
  ScreenDc s;
  int row = GetSystemMetrics(SM_CYMENU);
  int x = bar.left, y = bar.top;
  int helpAt = -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    int w = 0, h = row;
    // Only the width of an owner-drawn item counts here; its height stays one row. A separator
    // keeps width 0.
    if (it.flags & MF_OWNERDRAW) {
      Measure(it, owner);
      w = it.odWidth;
    } else if (it.flags & MF_BITMAP) {
      // The 4 extra pixels leave 2 on each side, matching the offset at which DrawMenuItem blits a
      // bar bitmap.
      w = BitmapSize(it.bitmap).cx + 4;
    } else if (!IsSeparator(it)) {
      std::string label, accel;
      SplitMenuText(it.text, &label, &accel);
      w = LabelWidth(s.dc, label) + 2 * kBarPad;
    }
    bool breakHere = (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) && i > 0;
    // The test on `x` keeps an item wider than the whole bar from leaving an empty row before it.
    // With a bar from 0 to 100, items 60 and 50 wide end at 60 and 110, so the second starts a new
    // row.
    if (x > bar.left && (breakHere || x + w > bar.right)) {
      x = bar.left;
      y += row;
    }
    if ((it.flags & MF_HELP) && helpAt < 0) helpAt = static_cast<int>(i);
    it.rect = RECT{x, y, x + w, y + h};
    x += w;
  }
  if (helpAt >= 0 && !m->items.empty()) {
    // The help item and those after it on its row go to the right end.
    int rowTop = m->items[static_cast<size_t>(helpAt)].rect.top;
    int lastRight = 0;
    for (size_t i = static_cast<size_t>(helpAt); i < m->items.size() && m->items[i].rect.top == rowTop; ++i)
      lastRight = m->items[i].rect.right;
    // If the help row ends at 140 and the bar at 200, the group moves right by 60 and keeps its
    // order. An overfull row gives a negative difference, which is clamped to 0 so nothing moves
    // left.
    int shift = std::max(0, bar.right - lastRight);
    for (size_t i = static_cast<size_t>(helpAt); i < m->items.size() && m->items[i].rect.top == rowTop; ++i)
      OffsetRect(&m->items[i].rect, shift, 0);
  }
  // `y` is the top of the last row, so an empty menu still counts one row. Two rows of 18 return
  // 36, while `size.cy` becomes 37 with the line.
  int height = y + row - bar.top;
  m->size = SIZE{bar.right - bar.left, height + 1};
  return height;
}

// One pass sets each item's top and bottom. Left and right wait until closeColumn has seen the
// whole column, since its widest item decides them.
void LayoutPopup(Menu* m, HWND owner) {
  ScreenDc s;
  TEXTMETRIC tm{};
  GetTextMetrics(s.dc, &tm);
  int textH = std::max(static_cast<int>(tm.tmHeight) + 2, GetSystemMetrics(SM_CYMENU));
  int sepH = std::max(4, static_cast<int>(tm.tmHeight) / 2);
  // Columns: [first, last) ranges of items; each column's widths decide
  // its label and accelerator positions.
  size_t first = 0;
  int x = 0, height = 0;
  // Sets the horizontal positions of one column and advances `x` past it. For a widest label of 60
  // and accelerator text of 40 the width is 18 + 60 + 16 + 40 + 16 = 150, with accelX at x + 94.
  // Without accelerators it is 94.
  auto closeColumn = [&](size_t from, size_t to) {
    int labelW = 0, accelW = 0, otherW = 0;
    for (size_t i = from; i < to; ++i) {
      MenuItem& it = m->items[i];
      if (it.flags & MF_OWNERDRAW) {
        // The main loop has already measured these items, because a column closes only after its
        // last item has been visited.
        otherW = std::max(otherW, static_cast<int>(it.odWidth));
      } else if (it.flags & MF_BITMAP) {
        otherW = std::max(otherW, static_cast<int>(BitmapSize(it.bitmap).cx) + kCheckArea);
      } else if (!IsSeparator(it)) {
        std::string label, accel;
        SplitMenuText(it.text, &label, &accel);
        labelW = std::max(labelW, LabelWidth(s.dc, label));
        if (!accel.empty()) accelW = std::max(accelW, LabelWidth(s.dc, accel));
      }
    }
    int width = kCheckArea + labelW + (accelW ? kAccelGap + accelW : 0) + kArrowArea;
    width = std::max(width, otherW);
    for (size_t i = from; i < to; ++i) {
      m->items[i].rect.left = x;
      m->items[i].rect.right = x + width;
      m->items[i].accelX = x + kCheckArea + labelW + kAccelGap;
    }
    x += width;
  };
  int y = 0;
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // `i > first` ignores a break flag on the menu's first item, which would otherwise close an
    // empty column.
    if (i > first && (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
      closeColumn(first, i);
      x += kBreakGap;
      first = i;
      y = 0;
    }
    int h = textH;
    if (it.flags & MF_OWNERDRAW) {
      Measure(it, owner);
      h = it.odHeight;
    } else if (it.flags & MF_BITMAP) {
      h = std::max(static_cast<int>(BitmapSize(it.bitmap).cy), 2);
    } else if (IsSeparator(it)) {
      h = sepH;
    }
    it.rect.top = y;
    it.rect.bottom = y + h;
    y += h;
    height = std::max(height, y);
  }
  // No break follows the last column, so it is closed here.
  if (!m->items.empty()) closeColumn(first, m->items.size());
  m->size = SIZE{std::max(x, 1), std::max(height, 1)};
  m->dirty = false;
}

// Draws one item into the rectangle the layout gave it. The caller must have selected the menu
// font, as text is drawn with whatever font `dc` holds. `action` matters only to owner-drawn
// items.
void DrawMenuItem(HDC dc, Menu* m, int index, HWND owner, bool selected, bool bar, UINT action) {
  if (index < 0 || static_cast<size_t>(index) >= m->items.size()) return;
  MenuItem& it = m->items[static_cast<size_t>(index)];
  RECT r = it.rect;
  bool grayed = it.flags & MF_GRAYED;
  if (it.flags & MF_OWNERDRAW) {
    UINT state = (selected ? ODS_SELECTED : 0) | (grayed ? ODS_GRAYED : 0) |
                 ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0);
    // For menus the window field of the structure carries the menu handle. The owner paints the
    // entire item, including any check mark or arrow, hence the return below.
    DRAWITEMSTRUCT dis{ODT_MENU, 0, static_cast<UINT>(it.id), action, state, HWND(m->self.value), dc, r, it.data};
    if (owner) Send(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (IsSeparator(it)) {
    FillBox(dc, r, COLOR_MENU);
    if (!bar) {
      int mid = (r.top + r.bottom) / 2;
      RECT line{r.left, mid, r.right, mid + 1};
      FillBox(dc, line, COLOR_MENUTEXT);
    }
    return;
  }
  FillBox(dc, r, selected ? COLOR_HIGHLIGHT : COLOR_MENU);
  // Grey wins over the selection: a selected greyed item has the highlight background but keeps
  // grey text.
  COLORREF fg = GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  if (it.flags & MF_BITMAP) {
    int x = bar ? r.left + 2 : r.left + kCheckArea;
    SIZE bs = BitmapSize(it.bitmap);
    BlitBitmap(dc, it.bitmap, x, r.top + (r.bottom - r.top - bs.cy) / 2, selected ? NOTSRCCOPY : SRCCOPY);
  } else {
    std::string label, accel;
    char cut = SplitMenuText(it.text, &label, &accel);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, fg);
    if (bar) {
      DrawText(dc, label.c_str(), static_cast<int>(label.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
      RECT lr{r.left + kCheckArea, r.top, r.right - kArrowArea, r.bottom};
      DrawText(dc, label.c_str(), static_cast<int>(label.size()), &lr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      // After a tab the text starts at the column shared by all items of the popup column.
      // Otherwise the rectangle spans the label area and DT_RIGHT pushes the text to its end,
      // short of the arrow.
      RECT ar{cut == '\t' ? it.accelX : lr.left, r.top, lr.right, r.bottom};
      if (!accel.empty())
        DrawText(dc, accel.c_str(), static_cast<int>(accel.size()), &ar,
                 (cut == '\t' ? DT_LEFT : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE);
    }
  }
  if (!bar) {
    int cy = (r.top + r.bottom) / 2;
    // A bitmap set for the current state comes first, and one may be shown for an unchecked item
    // too. The built-in tick appears only for a checked item without its own bitmap.
    HBITMAP mark = (it.flags & MF_CHECKED) ? it.checked : it.unchecked;
    if (mark) BlitBitmap(dc, mark, r.left + 2, cy - BitmapSize(mark).cy / 2, selected ? NOTSRCCOPY : SRCCOPY);
    else if (it.flags & MF_CHECKED) DrawCheck(dc, r.left + 3, cy - 7, fg);
    if (it.flags & MF_POPUP) DrawArrow(dc, r.right - 10, cy, fg);
  }
}

void DrawBarItems(HDC dc, Menu* m, HWND owner, int selected) {
  for (size_t i = 0; i < m->items.size(); ++i) {
    int idx = static_cast<int>(i);
    // `hilite` is separate from the loop's selection, so an item can appear highlighted while no
    // menu is being tracked.
    DrawMenuItem(dc, m, idx, owner, idx == selected || m->items[i].hilite, true, ODA_DRAWENTIRE);
  }
}

void DrawPopupItems(HDC dc, Menu* m, HWND owner, int selected) {
  RECT all{0, 0, m->size.cx, m->size.cy};
  FillBox(dc, all, COLOR_MENU);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (i > 0 && (it.flags & MF_MENUBARBREAK)) {
      // The line stands in the gap left by LayoutPopup: a column starting at 104 has its gap from
      // 100 to 104 and the line at 102. It runs the popup's full height, even beside a shorter
      // column.
      RECT line{it.rect.left - kBreakGap / 2, 0, it.rect.left - kBreakGap / 2 + 1, m->size.cy};
      FillBox(dc, line, COLOR_MENUTEXT);
    }
    DrawMenuItem(dc, m, static_cast<int>(i), owner, static_cast<int>(i) == selected, false, ODA_DRAWENTIRE);
  }
}

// Returns the bar's height with its bottom line, or 0 without a menu or width. Item rectangles are
// window coordinates, so a change of position forces a new layout just as a change of width or an
// edit does.
int MenuBarHeight(const Wnd* w, int left, int top, int width) {
  Menu* m = M(w->menu);
  if (!m || width <= 0) return 0;
  RECT bar{left, top, left + width, top};
  if (m->dirty || m->layoutWidth != width || m->layoutAt.x != left || m->layoutAt.y != top) {
    LayoutBar(m, w->self, bar);
    m->layoutWidth = width;
    m->layoutAt = POINT{left, top};
    m->dirty = false;
  }
  return m->size.cy;
}

// Uses the rectangles from the last layout, so MenuBarHeight must have run for this position and
// width. The lowest pixel row of `bar` is kept for the line.
void PaintMenuBar(HDC dc, HWND hwnd, const RECT& bar) {
  Wnd* w = W(hwnd);
  Menu* m = w ? M(w->menu) : nullptr;
  if (!m) return;
  RECT rows{bar.left, bar.top, bar.right, bar.bottom - 1};
  FillBox(dc, rows, COLOR_MENU);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  DrawBarItems(dc, m, hwnd, BarSelection(w->menu));
  SelectObject(dc, old);
  RECT line{bar.left, bar.bottom - 1, bar.right, bar.bottom};
  FillBox(dc, line, COLOR_WINDOWFRAME);
}

HBITMAP SystemBitmap(int id) {
  auto found = g_sysBitmaps.find(id);
  // The size check catches a cached bitmap that was deleted elsewhere; it is then drawn afresh.
  if (found != g_sysBitmaps.end() && BitmapSize(found->second).cx) return found->second;
  // `kind` selects the box DrawNcBox draws. -1 leaves only the check mark, and any other id
  // returns a null handle.
  int kind = id == OBM_CLOSE ? 3 : id == OBM_RESTORE ? 2 : id == OBM_ZOOM ? 1 : id == OBM_REDUCE ? 0 : -1;
  if (kind < 0 && id != OBM_CHECK) return HBITMAP();
  int cx = GetSystemMetrics(SM_CXSIZE), cy = GetSystemMetrics(SM_CYSIZE);
  if (id == OBM_CHECK) cx = cy = 14;
  HDC screen = GetDC(HWND());
  // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one compatible
  // with that would lose the colours.
  HBITMAP bm = CreateCompatibleBitmap(screen, cx, cy);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bm);
  RECT r{0, 0, cx, cy};
  if (kind >= 0) {
    DrawNcBox(mem, r, kind);
  } else {
    FillBox(mem, r, COLOR_MENU);
    DrawCheck(mem, 1, 0, GetSysColor(COLOR_MENUTEXT));
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(HWND(), screen);
  g_sysBitmaps[id] = bm;
  return bm;
}

}  // namespace user
