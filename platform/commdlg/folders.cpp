// The directory list's items: a folder drawn open or closed, indented by
// its depth in the tree, and the folder's name beside it; the selection
// highlights the name.
#include "commdlg/commdlg_internal.h"

#include <algorithm>

namespace commdlg {
namespace {

constexpr int kIndent = 8;       // pixels per level of the tree
constexpr int kFolderWidth = 16;  // the folder picture and its gap
constexpr COLORREF kFolderColor = RGB(255, 255, 0);

void Outline(HDC dc, const POINT* pts, int n) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HBRUSH brush = CreateSolidBrush(kFolderColor);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Polygon(dc, pts, n);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// A folder in a 15 x 11 box at (x, y): the tab on top, and for an open
// folder the front leaning back to show it is open.
void DrawFolder(HDC dc, int x, int y, bool open) {
  const POINT back[] = {{x, y + 10}, {x, y + 1}, {x + 1, y}, {x + 5, y}, {x + 6, y + 1}, {x + 13, y + 1},
                        {x + 13, y + 10}};
  Outline(dc, back, 7);
  if (open) {
    const POINT front[] = {{x, y + 10}, {x + 3, y + 4}, {x + 15, y + 4}, {x + 12, y + 10}};
    Outline(dc, front, 4);
  }
}

}  // namespace

std::string ListItemText(HWND list, int index) {
  LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (len < 0) return std::string();
  std::string text(static_cast<size_t>(len) + 1, '\0');
  LRESULT got = SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got < 0 ? 0 : std::min<size_t>(static_cast<size_t>(got), static_cast<size_t>(len)));
  return text;
}

void DrawFolderItem(const DRAWITEMSTRUCT* di) {
  if (!di || di->itemID == static_cast<UINT>(-1)) return;
  HDC dc = di->hDC;
  RECT r = di->rcItem;
  HBRUSH bg = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &r, bg);
  DeleteObject(bg);

  int depth = static_cast<int>(di->itemData & 0xFF);
  bool open = di->itemData & kFolderOpen;
  int x = r.left + 2 + depth * kIndent;
  int h = r.bottom - r.top;
  DrawFolder(dc, x, r.top + (h - 11) / 2, open);

  std::string text = ListItemText(di->hwndItem, static_cast<int>(di->itemID));
  RECT tr{x + kFolderWidth + 2, r.top, r.right, r.bottom};
  SIZE sz{};
  GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &sz);
  RECT hl{tr.left - 1, r.top, std::min(tr.left + sz.cx + 1, static_cast<int>(r.right)), r.bottom};
  bool selected = di->itemState & ODS_SELECTED;
  if (selected) {
    HBRUSH hb = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    FillRect(dc, &hl, hb);
    DeleteObject(hb);
  }
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  if (di->itemState & ODS_FOCUS) DrawFocusRect(dc, &hl);
}

}  // namespace commdlg
