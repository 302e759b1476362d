// The menu records shared by the menu units: the items and their layout
// (menu.cpp), the menu bar and popup drawing (menudraw.cpp), tracking
// (menutrack.cpp) and the accelerators (accel.cpp).
#pragma once

#include "user/user_internal.h"

#include <string>
#include <vector>

namespace user {

struct MenuItem {
  UINT flags = 0;  // MF_ bits as given (MF_POPUP, MF_GRAYED, MF_CHECKED, MF_BITMAP, ...)
  UINT id = 0;     // command id; for popups the popup's handle value
  HMENU popup;
  std::string text;  // MF_STRING
  HBITMAP bitmap;    // MF_BITMAP
  DWORD data = 0;    // MF_OWNERDRAW
  HBITMAP checked, unchecked;  // SetMenuItemBitmaps
  bool hilite = false;         // HiliteMenuItem (bar items)
  RECT rect{};                 // layout: menu-bar window coordinates, or popup client coordinates
  int odWidth = -1, odHeight = 0;  // WM_MEASUREITEM answer, -1 until asked
  int accelX = 0;                  // popups: where the accelerator column starts
};

struct Menu {
  HMENU self;
  bool system = false;  // a window's system menu
  HWND sysOwner;        // the window whose system menu this is
  std::vector<MenuItem> items;
  // Layout cache: the width and owner it was made for; dirty after edits.
  bool dirty = true;
  int layoutWidth = -1;
  POINT layoutAt{-1, -1};  // bars: the window coordinates of the bar's top left
  SIZE size{};  // popups: client size; bars: total height in size.cy
};

Menu* M(HMENU menu);  // nullptr for a dead handle
// The item by command (searching popups depth first; *owner gets the menu
// that holds it, *pos its index) or by position.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, Menu** owner = nullptr, int* pos = nullptr);
bool IsSeparator(const MenuItem& it);
// The text before the tab or backspace and the accelerator text after it;
// the result is the separating character (0 for none): after a tab the
// text starts the accelerator column, after a backspace it is flush right.
char SplitMenuText(const std::string& text, std::string* label, std::string* accel);

// Layout (menudraw.cpp). Bars lay out for a width in window coordinates
// starting at `origin`; popups from (0, 0) in their own client area.
// Owner-drawn items are measured through WM_MEASUREITEM to `owner`.
int LayoutBar(Menu* m, HWND owner, const RECT& bar);  // returns the rows' height (without the line)
void LayoutPopup(Menu* m, HWND owner);
void DrawBarItems(HDC dc, Menu* m, HWND owner, int selected);
void DrawPopupItems(HDC dc, Menu* m, HWND owner, int selected);
void DrawMenuItem(HDC dc, Menu* m, int index, HWND owner, bool selected, bool bar, UINT action);
HFONT MenuFont();

// Tracking (menutrack.cpp).
LRESULT PopupMenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The system menu of a window as it stands, 0 when it has none.
HMENU SystemMenuOf(HWND hwnd, bool make);
// The item of `bar` the menu loop shows selected, -1 for none.
int BarSelection(HMENU bar);

}  // namespace user
