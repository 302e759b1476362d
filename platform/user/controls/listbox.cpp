// The "LISTBOX" class: single, multiple and extended selection, sorted
// lists (by text, or by WM_COMPAREITEM for owner-drawn lists without
// strings), owner-drawn items of a fixed or a variable height with item
// data, a vertical scroll bar, keyboard selection and the LBN_
// notifications (LBN_SELCHANGE and LBN_DBLCLK only with LBS_NOTIFY).
//
// Selection changes made by messages (LB_SETCURSEL, LB_SETSEL) notify
// nobody; only the user's clicks and keys do.
#include "user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>

namespace user {
namespace {

// One entry of a list. A list with strings fills text and one without fills data, as MakeItem
// decides. sel counts only in multiple and extended lists, and height only with
// LBS_OWNERDRAWVARIABLE, where 0 means the common height applies.
struct Item {
  std::string text;
  DWORD data = 0;
  bool sel = false;
  int height = 0;
};

// The state of one list window, kept in g_lbs under the handle's value. The entry appears at the
// first L(h) and goes away at WM_NCDESTROY, so ListBoxSpeakFor can fill it in ahead of WM_CREATE.
struct Lb {
  std::vector<Item> items;
  // -1 means nothing is selected. Multiple and extended lists use Item::sel instead.
  int cur = -1;    // the selection of a single-selection list
  // Separate from the selection: in a multiple-selection list the arrow keys move it without
  // selecting anything.
  int caret = 0;   // the focus item
  int anchor = 0;  // extended selection
  // Index of the first item shown. Scrolling goes by whole items, not pixels.
  int top = 0;
  // 0 means the height of the font is used; see HeightOf.
  int itemHeight = 0;
  bool focus = false;
  // True from button down to button up; only then does moving the mouse change the selection.
  bool tracking = false;
  bool redraw = true;
  HFONT font;
  HWND owner;  // hears owner-draw messages and notifications
  WORD id = 0;
  UINT odType = ODT_LISTBOX;
  // The window that owner-draw messages name as their sender: the list itself, or the one given to
  // ListBoxSpeakFor.
  HWND item;
  HWND notify;  // hears the LBN_ notifications (the owner when null)
  bool vbar = false;  // created with WS_VSCROLL: the bar comes and goes with the need
};
// Map nodes stay put, so a Lb& survives the adding or removing of other lists, but not the erasing
// of its own entry.
std::map<uint16_t, Lb> g_lbs;

Lb& L(HWND h) { return g_lbs[h.value]; }
DWORD Style(HWND h) { return W(h)->style; }
bool OwnerDraw(HWND h) { return Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
bool HasStrings(HWND h) { return !OwnerDraw(h) || (Style(h) & LBS_HASSTRINGS); }
bool Multi(HWND h) { return Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
int Count(HWND h) { return static_cast<int>(L(h).items.size()); }

// always skips the LBS_NOTIFY test; Insert uses it to report LBN_ERRSPACE even to an owner that
// did not ask for notifications.
void Notify(HWND h, WORD code, bool always) {
  if (!always && !(Style(h) & LBS_NOTIFY)) return;
  Lb& l = L(h);
  // With a notify window the list speaks under its own id and handle. Otherwise it uses the
  // recorded id and item, which OnCreate sets to the list's own values by default.
  if (l.notify) Send(l.notify, WM_COMMAND, W(h)->id, MAKELPARAM(h.value, code));
  else if (l.owner) Send(l.owner, WM_COMMAND, l.id, MAKELPARAM(l.item.value, code));
}

int DefaultHeight(HWND h) { return FontHeight(h, L(h).font); }

// An item's own height wins in variable lists, then the list's common height, then the font's. An
// index outside the list is allowed and gives the common height, which ItemRect needs when an
// empty list draws item 0.
int HeightOf(HWND h, int i) {
  Lb& l = L(h);
  if ((Style(h) & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < Count(h) && l.items[static_cast<size_t>(i)].height > 0)
    return l.items[static_cast<size_t>(i)].height;
  return l.itemHeight > 0 ? l.itemHeight : DefaultHeight(h);
}

int ClientHeight(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return r.bottom;
}

// Items from the top index that fit in the client area, at least one.
int PageSize(HWND h) {
  // Only whole items count: with a client height of 50 and items of 16, the bottoms 16, 32 and 48
  // fit and 64 does not, so the page is 3. The result depends on top when heights vary.
  Lb& l = L(h);
  int y = 0, n = 0;
  for (int i = l.top; i < Count(h); ++i) {
    y += HeightOf(h, i);
    if (y > ClientHeight(h)) break;
    ++n;
  }
  // An item taller than the window still makes a page of one, so the loop in EnsureVisible ends at
  // the latest when top reaches the item.
  return std::max(1, n);
}

// Brings the bar in line with the items, their heights and top. Whatever changes one of these
// calls it afterwards.
void UpdateScroll(HWND h) {
  // An empty range takes WS_VSCROLL away, so the wish is kept apart.
  if (!L(h).vbar) return;
  // The last useful top index: 10 items with 3 to a page give 7.
  int max = std::max(0, Count(h) - PageSize(h));
  Lb& l = L(h);
  // Deleting can leave top past the end: with top 5 and 3 items left it becomes 2, and an empty
  // list gets 0.
  l.top = std::clamp(l.top, 0, std::max(0, Count(h) - 1));
  if (Style(h) & LBS_DISABLENOSCROLL) {
    // The bar stays, disabled while there is nothing to scroll (a range
    // that is not empty keeps it shown).
    SetScrollRange(h, SB_VERT, 0, std::max(max, 1), FALSE);
    EnableScrollBar(h, SB_VERT, max == 0 ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
  } else {
    SetScrollRange(h, SB_VERT, 0, max, FALSE);
  }
  SetScrollPos(h, SB_VERT, std::min(l.top, max), TRUE);
}

// Client coordinates, found by adding up heights from top. With top 2 and items of 16, item 4
// starts at 32 and item 1 at -16, above the window.
RECT ItemRect(HWND h, int i) {
  Lb& l = L(h);
  RECT r;
  GetClientRect(h, &r);
  int y = 0;
  if (i >= l.top)
    for (int k = l.top; k < i; ++k) y += HeightOf(h, k);
  else
    for (int k = i; k < l.top; ++k) y -= HeightOf(h, k);
  return RECT{0, y, r.right, y + HeightOf(h, i)};
}

// Hides where the selection is stored: a flag per item in multiple and extended lists, the single
// index cur otherwise. An index outside the list counts as not selected.
bool Selected(HWND h, int i) {
  Lb& l = L(h);
  if (i < 0 || i >= Count(h)) return false;
  return Multi(h) ? l.items[static_cast<size_t>(i)].sel : l.cur == i;
}

// Owner-drawn items are left wholly to the owner through WM_DRAWITEM, selection and focus look
// included; the rest of the function serves plain text items.
void DrawItem(HWND h, HDC dc, int i, UINT action) {
  Lb& l = L(h);
  RECT r = ItemRect(h, i);
  bool sel = Selected(h, i);
  bool focus = l.focus && i == l.caret;
  if (OwnerDraw(h)) {
    DRAWITEMSTRUCT di{};
    di.CtlType = l.odType;
    di.CtlID = l.id;
    di.itemID = static_cast<UINT>(i);
    di.itemAction = action;
    di.itemState = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | ((Style(h) & WS_DISABLED) ? ODS_DISABLED : 0);
    di.hwndItem = l.item;
    di.hDC = dc;
    di.rcItem = r;
    // Paint asks for item 0 of an empty list to show the focus. There is no item to read then, so
    // the data is 0.
    di.itemData = i < Count(h) ? l.items[static_cast<size_t>(i)].data : 0;
    Send(l.owner, WM_DRAWITEM, l.id, reinterpret_cast<LPARAM>(&di));
    return;
  }
  if (i >= Count(h)) return;
  // Kept to undo the highlight colour at the end, so that the next item does not inherit it.
  COLORREF fg = GetTextColor(dc), bk = GetBkColor(dc);
  if (sel) {
    FillRect(dc, &r, SysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    HBRUSH b = ControlColor(h, dc, CTLCOLOR_LISTBOX);
    FillRect(dc, &r, b);
    // ControlColor can change the colours of the DC, so they are read again; restoring the earlier
    // ones would lose that choice for the items that follow.
    fg = GetTextColor(dc);
    bk = GetBkColor(dc);
  }
  SetBkMode(dc, TRANSPARENT);
  const std::string& t = l.items[static_cast<size_t>(i)].text;
  RECT tr{r.left + 2, r.top, r.right, r.bottom};
  // DT_NOPREFIX draws an ampersand in the text as it is instead of underlining the next letter.
  UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  if (Style(h) & LBS_USETABSTOPS) fmt |= DT_EXPANDTABS;
  DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, fmt);
  SetTextColor(dc, fg);
  SetBkColor(dc, bk);
  // Drawn last, since filling the background would cover it.
  if (focus) DrawFocusRect(dc, &r);
}

// Draws from top down until the client area is full; the last item may be cut off by the lower
// edge.
void Paint(HWND h, HDC dc) {
  Lb& l = L(h);
  if (l.font) SelectObject(dc, l.font);
  RECT cr;
  GetClientRect(h, &cr);
  HBRUSH b = ControlColor(h, dc, CTLCOLOR_LISTBOX);
  int y = 0;
  for (int i = l.top; i < Count(h) && y < cr.bottom; ++i) {
    DrawItem(h, dc, i, ODA_DRAWENTIRE);
    y += HeightOf(h, i);
  }
  // WM_ERASEBKGND does nothing here, so the area below the last item has to be filled or old
  // pixels would stay.
  if (y < cr.bottom) {
    RECT rest{0, y, cr.right, cr.bottom};
    FillRect(dc, &rest, b);
  }
  // An empty owner-drawn list with the focus still shows where it is.
  if (Count(h) == 0 && l.focus && OwnerDraw(h)) DrawItem(h, dc, 0, ODA_FOCUS);
}

// Invalidates the whole list. While WM_SETREDRAW has drawing switched off nothing happens;
// switching it on again calls this once.
void Redraw(HWND h) {
  if (L(h).redraw && ReallyVisible(h)) InvalidateRect(h, nullptr, TRUE);
}

// Scrolls no further than needed. Going down, top advances one item at a time because PageSize can
// change with each step: with 3 to a page and top 0, item 5 stops at top 3, which shows 3 to 5.
void EnsureVisible(HWND h, int i) {
  Lb& l = L(h);
  if (i < 0 || i >= Count(h)) return;
  if (i < l.top) l.top = i;
  else
    while (l.top < i && i >= l.top + PageSize(h)) ++l.top;
  UpdateScroll(h);
}

// Negative, zero or positive like strcmp. Text is compared without regard to case; items without
// strings are compared by the owner, who gets their indices and data.
int Compare(HWND h, const Item& a, int ia, const Item& b, int ib) {
  if (HasStrings(h)) return strcasecmp(a.text.c_str(), b.text.c_str());
  Lb& l = L(h);
  COMPAREITEMSTRUCT ci{};
  ci.CtlType = l.odType;
  ci.CtlID = l.id;
  ci.hwndItem = l.item;
  ci.itemID1 = static_cast<UINT>(ia);
  ci.itemData1 = a.data;
  ci.itemID2 = static_cast<UINT>(ib);
  ci.itemData2 = b.data;
  return static_cast<int>(Send(l.owner, WM_COMPAREITEM, l.id, reinterpret_cast<LPARAM>(&ci)));
}

// Asks the owner for the height of one item in a variable list. Lists of a fixed height are
// measured once, in OnCreate.
void Measure(HWND h, int i) {
  Lb& l = L(h);
  if (!(Style(h) & LBS_OWNERDRAWVARIABLE)) return;
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = l.odType;
  mi.CtlID = l.id;
  mi.itemID = static_cast<UINT>(i);
  // Filled in beforehand, so an owner that leaves the field alone gets the font's height.
  mi.itemHeight = static_cast<UINT>(DefaultHeight(h));
  mi.itemData = l.items[static_cast<size_t>(i)].data;
  Send(l.owner, WM_MEASUREITEM, l.id, reinterpret_cast<LPARAM>(&mi));
  // Looked up afresh, as the owner has run code during the Send.
  L(h).items[static_cast<size_t>(i)].height = static_cast<int>(mi.itemHeight);
}

// lParam is a text pointer or the item data itself, depending on the style. Text is copied, so the
// caller keeps its buffer; a null pointer gives an empty text.
Item MakeItem(HWND h, LPARAM lParam) {
  Item it;
  if (HasStrings(h)) {
    const char* s = reinterpret_cast<const char*>(lParam);
    it.text = s ? s : "";
  } else {
    it.data = static_cast<DWORD>(lParam);
  }
  return it;
}

// Returns the index where the item landed. Unsorted, a negative position appends and one past the
// end is refused with LB_ERR; sorted, the position passed in is ignored.
LRESULT Insert(HWND h, int at, Item it, bool sorted) {
  Lb& l = L(h);
  int n = Count(h);
  // Messages carry indices as signed words. With at most 32767 items the highest index is 32766,
  // which still fits.
  if (n >= 0x7FFF) {
    Notify(h, static_cast<WORD>(LBN_ERRSPACE), true);
    return LB_ERRSPACE;
  }
  if (sorted) {
    // Binary search for the first item that sorts after the new one.
    int lo = 0, hi = n;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      // Equal items move lo on, so a new one lands after its equals: "Cat" into ant, cat, dog
      // tests cat (lo 2), then dog (hi 2), and goes in at 2. The list must already be in order.
      // The new item has no index yet, hence -1.
      if (Compare(h, L(h).items[static_cast<size_t>(mid)], mid, it, -1) <= 0) lo = mid + 1;
      else hi = mid;
    }
    at = lo;
  } else if (at < 0 || at > n) {
    if (at > n) return LB_ERR;
    at = n;
  }
  // Compare may have sent messages to the owner, so the entry is looked up again.
  Lb& l2 = L(h);
  (void)l;
  l2.items.insert(l2.items.begin() + at, std::move(it));
  // The selection follows its item: with cur 2, inserting at 2 makes it 3. No selection, -1, stays
  // as it is, since at is never negative here.
  if (l2.cur >= at) ++l2.cur;
  if (l2.caret > at && l2.caret < Count(h)) ++l2.caret;
  // Measured only now, because Measure reads and writes the item by its index, and before
  // UpdateScroll, which needs the height.
  Measure(h, at);
  UpdateScroll(h);
  Redraw(h);
  return at;
}

// Tells the owner of an owner-drawn list that an item is going. It reads the item's data, so call
// it before erasing.
void SendDelete(HWND h, int i) {
  Lb& l = L(h);
  if (!OwnerDraw(h)) return;
  DELETEITEMSTRUCT di{};
  di.CtlType = l.odType;
  di.CtlID = l.id;
  di.itemID = static_cast<UINT>(i);
  di.hwndItem = l.item;
  di.itemData = l.items[static_cast<size_t>(i)].data;
  Send(l.owner, WM_DELETEITEM, l.id, reinterpret_cast<LPARAM>(&di));
}

// Returns the number of items left, or LB_ERR for a bad index.
LRESULT Delete(HWND h, int i) {
  if (i < 0 || i >= Count(h)) return LB_ERR;
  SendDelete(h, i);
  Lb& l = L(h);
  l.items.erase(l.items.begin() + i);
  // Deleting the selected item leaves no selection; deleting one above it shifts the index. With
  // cur 4, removing item 1 makes it 3.
  if (l.cur == i) l.cur = -1;
  else if (l.cur > i) --l.cur;
  if (l.caret >= Count(h)) l.caret = std::max(0, Count(h) - 1);
  UpdateScroll(h);
  Redraw(h);
  return Count(h);
}

void Reset(HWND h) {
  // Every item is still in place while the owner hears of them, so the indices in the messages are
  // right.
  for (int i = 0; i < Count(h); ++i) SendDelete(h, i);
  Lb& l = L(h);
  l.items.clear();
  l.cur = -1;
  l.caret = l.anchor = l.top = 0;
  UpdateScroll(h);
  Redraw(h);
}

// Searches from the item after the given one, wraps round and tries that item last: with 5 items
// and after 3 the order is 4, 0, 1, 2, 3. An index outside the list, such as -1, starts at 0.
int Find(HWND h, int after, const char* s, bool exact) {
  int n = Count(h);
  if (n == 0) return LB_ERR;
  int start = (after < 0 || after >= n) ? 0 : after + 1;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const Item& it = L(h).items[static_cast<size_t>(i)];
    if (!HasStrings(h)) {
      // Without strings s is no pointer but the value to look for, and must not be dereferenced.
      if (it.data == static_cast<DWORD>(reinterpret_cast<uintptr_t>(s))) return i;
      continue;
    }
    if (!s) return LB_ERR;
    size_t len = std::strlen(s);
    // Both ways ignore case; without exact the item only has to begin with s.
    if (exact ? strcasecmp(it.text.c_str(), s) == 0 : strncasecmp(it.text.c_str(), s, len) == 0) return i;
  }
  return LB_ERR;
}

// The user's choice of item i: single lists select it, multiple lists
// toggle it, extended lists select it alone or extend with Shift.
void Choose(HWND h, int i, bool toggle, bool extend, bool keepOthers) {
  Lb& l = L(h);
  // The index may come straight from the owner's answer to a key message, so one out of range is
  // dropped here.
  if (i < 0 || i >= Count(h)) return;
  if (!Multi(h)) {
    l.cur = i;
  } else if ((Style(h) & LBS_MULTIPLESEL) || toggle) {
    l.items[static_cast<size_t>(i)].sel = !l.items[static_cast<size_t>(i)].sel;
    l.anchor = i;
  } else {
    if (!keepOthers)
      for (Item& it : l.items) it.sel = false;
    // Shift selects from the anchor in either direction and leaves the anchor where it is. With
    // anchor 2, Shift on 5 selects 2 to 5, and Shift on 4 after that gives 2 to 4.
    int a = extend ? l.anchor : i;
    for (int k = std::min(a, i); k <= std::max(a, i); ++k) l.items[static_cast<size_t>(k)].sel = true;
    if (!extend) l.anchor = i;
  }
  l.caret = i;
  EnsureVisible(h, i);
  Redraw(h);
}

// y is in client coordinates. A point above the window or below the last item gives -1. With top 3
// and items of 16, y 20 lies in 16 to 31 and gives item 4.
int ItemAt(HWND h, int y) {
  Lb& l = L(h);
  int top = 0;
  for (int i = l.top; i < Count(h); ++i) {
    int hgt = HeightOf(h, i);
    if (y >= top && y < top + hgt) return i;
    top += hgt;
  }
  return -1;
}

void KeyDown(HWND h, WPARAM vk) {
  Lb& l = L(h);
  if (Style(h) & LBS_WANTKEYBOARDINPUT) {
    LRESULT r = Send(l.owner, WM_VKEYTOITEM, vk, MAKELPARAM(l.item.value, l.caret));
    // The owner's answers: -2 means it did everything itself, an index means select that item, and
    // -1 leaves the key to the code below.
    if (r == -2) return;
    if (r >= 0) {
      Choose(h, static_cast<int>(r), false, false, false);
      Notify(h, LBN_SELCHANGE, false);
      return;
    }
  }
  int n = Count(h);
  if (n == 0) return;
  // Multiple and extended lists move from the focus item, single ones from the selection.
  int from = Multi(h) ? l.caret : (l.cur < 0 ? 0 : l.cur);
  int to = from;
  switch (vk) {
    case VK_UP: to = from - 1; break;
    // In a single list without a selection Down picks the first item rather than the second.
    case VK_DOWN: to = (Multi(h) || l.cur >= 0) ? from + 1 : 0; break;
    // One item less than a page, so a line of the old page remains in view: with 5 to a page, Page
    // Down goes from 10 to 14.
    case VK_PRIOR: to = from - (PageSize(h) - 1); break;
    case VK_NEXT: to = from + (PageSize(h) - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_SPACE:
      if (Multi(h)) {
        // Toggles the focus item and keeps the others. A single list ignores Space.
        Choose(h, l.caret, true, false, true);
        Notify(h, LBN_SELCHANGE, false);
      }
      return;
    default: return;
  }
  // Keys that would leave the list stop at its first or last item.
  to = std::clamp(to, 0, n - 1);
  if (Style(h) & LBS_MULTIPLESEL) {
    // Moving only moves the focus item; Space selects.
    l.caret = to;
    EnsureVisible(h, to);
    Redraw(h);
    return;
  }
  // In a single list, Up on the first item changes nothing and so notifies nobody.
  bool changed = Multi(h) || to != l.cur;
  // A negative key state means the key is down; Shift then extends from the anchor.
  Choose(h, to, false, GetKeyState(VK_SHIFT) < 0, false);
  if (changed) Notify(h, LBN_SELCHANGE, false);
}

// Typing a letter jumps to an item. With LBS_WANTKEYBOARDINPUT the owner is asked first, with the
// same answers as in KeyDown.
void CharKey(HWND h, WPARAM ch) {
  Lb& l = L(h);
  // Without strings there is no text to search, so only the owner can match a character to an
  // item.
  if (OwnerDraw(h) && !HasStrings(h)) {
    if (!(Style(h) & LBS_WANTKEYBOARDINPUT)) return;
    LRESULT r = Send(l.owner, WM_CHARTOITEM, ch, MAKELPARAM(l.item.value, l.caret));
    if (r >= 0 && r < Count(h)) {
      Choose(h, static_cast<int>(r), false, false, false);
      Notify(h, LBN_SELCHANGE, false);
    }
    return;
  }
  if (Style(h) & LBS_WANTKEYBOARDINPUT) {
    LRESULT r = Send(l.owner, WM_CHARTOITEM, ch, MAKELPARAM(l.item.value, l.caret));
    if (r == -2) return;
    if (r >= 0) {
      Choose(h, static_cast<int>(r), false, false, false);
      Notify(h, LBN_SELCHANGE, false);
      return;
    }
  }
  // The next item starting with the letter.
  char s[2] = {static_cast<char>(ch), 0};
  // The search begins after the current item, so pressing the same letter again steps through all
  // items that start with it and then wraps round.
  int i = Find(h, Multi(h) ? l.caret : l.cur, s, false);
  if (i >= 0) {
    Choose(h, i, false, false, false);
    Notify(h, LBN_SELCHANGE, false);
  }
}

// Index -1 stands for all items. The focus item and the anchor stay where they are.
LRESULT SetSel(HWND h, bool on, int i) {
  if (!Multi(h)) return LB_ERR;
  Lb& l = L(h);
  if (i == -1) {
    for (Item& it : l.items) it.sel = on;
  } else {
    if (i < 0 || i >= Count(h)) return LB_ERR;
    l.items[static_cast<size_t>(i)].sel = on;
  }
  Redraw(h);
  return LB_OKAY;
}

// ---- Messages -------------------------------------------------------------------------------
// One function per message; ListBoxProc only dispatches.

// An item index as the messages carry it: a signed word.
int IndexArg(WPARAM wParam) { return static_cast<int16_t>(wParam); }
bool ValidIndex(HWND h, int i) { return i >= 0 && i < Count(h); }
// No range check: callers test the index with ValidIndex or a loop bound first.
Item& At(HWND h, int i) { return L(h).items[static_cast<size_t>(i)]; }
// Signed, because with the mouse captured the pointer can be above the window; as an unsigned
// word, -1 would read as 65535.
int PointerY(LPARAM lParam) { return static_cast<int16_t>(HIWORD(lParam)); }

LRESULT OnCreate(HWND h) {
  Wnd* w = W(h);
  Lb& l = L(h);
  // Noted before the first UpdateScroll, which can take the style bit away.
  l.vbar = (w->style & WS_VSCROLL) != 0;
  // An owner already set by ListBoxSpeakFor is kept; otherwise the list speaks for itself to its
  // parent, or to its owner window if it is no child.
  if (!l.owner) {
    l.owner = (w->style & WS_CHILD) ? w->parent : w->owner;
    l.id = w->id;
    l.item = h;
  }
  // One measurement holds for all items, so no item index is sent along.
  if (w->style & LBS_OWNERDRAWFIXED) {
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = l.odType;
    mi.CtlID = l.id;
    mi.itemHeight = static_cast<UINT>(DefaultHeight(h));
    Send(l.owner, WM_MEASUREITEM, l.id, reinterpret_cast<LPARAM>(&mi));
    L(h).itemHeight = static_cast<int>(mi.itemHeight);
  }
  UpdateScroll(h);
  return 0;
}

LRESULT OnSize(HWND h) {
  UpdateScroll(h);
  return 0;
}

LRESULT OnSetRedraw(HWND h, WPARAM wParam) {
  // Set before Redraw, which does nothing while the flag is off.
  L(h).redraw = wParam != 0;
  if (wParam) Redraw(h);
  return 0;
}

LRESULT OnSetFont(HWND h, WPARAM wParam, LPARAM lParam) {
  L(h).font = HFONT(static_cast<uint16_t>(wParam));
  // Back to 0, so the height follows the new font. An owner-drawn list keeps the height its owner
  // gave.
  if (!OwnerDraw(h)) L(h).itemHeight = 0;
  UpdateScroll(h);
  if (LOWORD(lParam)) Redraw(h);
  return 0;
}

LRESULT OnFocus(HWND h, bool focus, WORD code) {
  L(h).focus = focus;
  Redraw(h);
  Notify(h, code, false);
  return 0;
}

LRESULT OnLButtonDown(HWND h, WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != h && (Style(h) & WS_CHILD)) SetFocus(h);
  // Moving the focus runs other windows' code, which may have destroyed this list.
  if (!IsWindow(h)) return 0;
  int i = ItemAt(h, PointerY(lParam));
  if (i < 0) return 0;
  // Read before Choose changes it, to tell below whether the click made a difference.
  bool before = Selected(h, i);
  int cur = L(h).cur;
  Choose(h, i, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
  L(h).tracking = true;
  // With the capture, moves and the button release arrive even outside the window.
  SetCapture(h);
  // Clicking the selected item of a single list again sends no LBN_SELCHANGE; the other kinds
  // notify on each click on an item.
  if (Multi(h) || cur != i || !before) Notify(h, LBN_SELCHANGE, false);
  return 0;
}

// Dragging moves the selection of a single list along with the pointer. Past the items the last
// choice stays.
LRESULT OnMouseMove(HWND h, LPARAM lParam) {
  if (L(h).tracking && !Multi(h)) {
    int i = ItemAt(h, PointerY(lParam));
    if (i >= 0 && i != L(h).cur) {
      Choose(h, i, false, false, false);
      Notify(h, LBN_SELCHANGE, false);
    }
  }
  return 0;
}

LRESULT OnLButtonUp(HWND h) {
  if (L(h).tracking) {
    L(h).tracking = false;
    if (GetCapture() == h) ReleaseCapture();
  }
  return 0;
}

LRESULT OnLButtonDblClk(HWND h, LPARAM lParam) {
  if (ItemAt(h, PointerY(lParam)) >= 0) Notify(h, LBN_DBLCLK, false);
  return 0;
}

// wParam holds the scroll code and the low word of lParam the thumb position, an item index like
// top.
LRESULT OnVScroll(HWND h, WPARAM wParam, LPARAM lParam) {
  Lb& l = L(h);
  int max = std::max(0, Count(h) - PageSize(h));
  switch (wParam) {
    case SB_LINEUP: --l.top; break;
    case SB_LINEDOWN: ++l.top; break;
    case SB_PAGEUP: l.top -= PageSize(h); break;
    case SB_PAGEDOWN: l.top += PageSize(h); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: l.top = static_cast<int16_t>(LOWORD(lParam)); break;
    case SB_TOP: l.top = 0; break;
    case SB_BOTTOM: l.top = max; break;
    default: return 0;
  }
  // The cases above may step out of range in both directions; this one clamp serves them all.
  l.top = std::clamp(l.top, 0, max);
  UpdateScroll(h);
  Redraw(h);
  return 0;
}

LRESULT OnAddString(HWND h, LPARAM lParam) {
  bool sorted = (Style(h) & LBS_SORT) != 0;
  return Insert(h, -1, MakeItem(h, lParam), sorted);
}

// Takes the position as given even with LBS_SORT, and -1 appends.
LRESULT OnInsertString(HWND h, WPARAM wParam, LPARAM lParam) {
  return Insert(h, IndexArg(wParam), MakeItem(h, lParam), false);
}

LRESULT OnResetContent(HWND h) {
  Reset(h);
  return 0;
}

LRESULT OnGetCurSel(HWND h) {
  // Multiple and extended lists answer with the focus item, selected or not, and an empty one with
  // LB_ERR.
  if (Multi(h)) return L(h).caret < Count(h) ? L(h).caret : LB_ERR;
  return L(h).cur;
}

// Item i becomes the selection and the focus item of a single-selection
// list, scrolled into view.
LRESULT MakeCurrent(HWND h, int i) {
  Lb& l = L(h);
  l.cur = l.caret = i;
  EnsureVisible(h, i);
  Redraw(h);
  return i;
}

LRESULT OnSetCurSel(HWND h, WPARAM wParam) {
  if (Multi(h)) return LB_ERR;
  int i = IndexArg(wParam);
  // An index outside the list, usually -1, clears the selection; the result is LB_ERR even though
  // that worked.
  if (!ValidIndex(h, i)) {
    L(h).cur = -1;
    Redraw(h);
    return LB_ERR;
  }
  return MakeCurrent(h, i);
}

LRESULT OnGetSel(HWND h, WPARAM wParam) {
  int i = IndexArg(wParam);
  if (!ValidIndex(h, i)) return LB_ERR;
  return Selected(h, i) ? 1 : 0;
}

LRESULT OnSetSel(HWND h, WPARAM wParam, LPARAM lParam) {
  // The low word is signed so that -1 reaches SetSel as "all items".
  return SetSel(h, wParam != 0, static_cast<int16_t>(LOWORD(lParam)));
}

LRESULT OnSelItemRange(HWND h, WPARAM wParam, LPARAM lParam) {
  if (!Multi(h)) return LB_ERR;
  int a = LOWORD(lParam), b = HIWORD(lParam);
  // The ends may come in either order, and the part past the last item is left out.
  for (int i = std::min(a, b); i <= std::max(a, b) && i < Count(h); ++i) At(h, i).sel = wParam != 0;
  Redraw(h);
  return LB_OKAY;
}

LRESULT OnGetSelCount(HWND h) {
  if (!Multi(h)) return LB_ERR;
  int n = 0;
  for (const Item& it : L(h).items) n += it.sel;
  return n;
}

// wParam is the number of indices the buffer can take, and the search stops there. A null buffer
// only counts.
LRESULT OnGetSelItems(HWND h, WPARAM wParam, LPARAM lParam) {
  if (!Multi(h)) return LB_ERR;
  auto* out = reinterpret_cast<int*>(lParam);
  int n = 0;
  for (int i = 0; i < Count(h) && n < static_cast<int>(wParam); ++i)
    if (At(h, i).sel) {
      if (out) out[n] = i;
      ++n;
    }
  return n;
}

// The buffer must hold the text and its terminating zero, one byte more than the length returned
// here and by LB_GETTEXTLEN. Without strings the item data is copied instead.
LRESULT OnGetText(HWND h, WPARAM wParam, LPARAM lParam) {
  int i = IndexArg(wParam);
  if (!ValidIndex(h, i)) return LB_ERR;
  const Item& it = At(h, i);
  if (!HasStrings(h)) {
    if (lParam) std::memcpy(reinterpret_cast<void*>(lParam), &it.data, sizeof it.data);
    return sizeof it.data;
  }
  if (lParam) std::memcpy(reinterpret_cast<char*>(lParam), it.text.c_str(), it.text.size() + 1);
  return static_cast<LRESULT>(it.text.size());
}

LRESULT OnGetTextLen(HWND h, WPARAM wParam) {
  int i = IndexArg(wParam);
  if (!ValidIndex(h, i)) return LB_ERR;
  return HasStrings(h) ? static_cast<LRESULT>(At(h, i).text.size()) : static_cast<LRESULT>(sizeof(DWORD));
}

LRESULT OnFindString(HWND h, WPARAM wParam, LPARAM lParam, bool exact) {
  return Find(h, IndexArg(wParam), reinterpret_cast<const char*>(lParam), exact);
}

LRESULT OnSelectString(HWND h, WPARAM wParam, LPARAM lParam) {
  int i = Find(h, IndexArg(wParam), reinterpret_cast<const char*>(lParam), false);
  // Multiple and extended lists only report the match; their selection does not change.
  if (i < 0 || Multi(h)) return i < 0 ? LB_ERR : i;
  return MakeCurrent(h, i);
}

LRESULT OnGetItemData(HWND h, WPARAM wParam) {
  int i = IndexArg(wParam);
  if (!ValidIndex(h, i)) return LB_ERR;
  return static_cast<LRESULT>(At(h, i).data);
}

LRESULT OnSetItemData(HWND h, WPARAM wParam, LPARAM lParam) {
  int i = IndexArg(wParam);
  if (!ValidIndex(h, i)) return LB_ERR;
  // In a list without strings this value is also what Find compares and sorting uses; the item is
  // not moved to a new place.
  At(h, i).data = static_cast<DWORD>(lParam);
  return LB_OKAY;
}

LRESULT OnSetTopIndex(HWND h, WPARAM wParam) {
  int i = IndexArg(wParam);
  // An empty list still takes index 0.
  if (i < 0 || i >= std::max(1, Count(h))) return LB_ERR;
  L(h).top = i;
  UpdateScroll(h);
  Redraw(h);
  return LB_OKAY;
}

LRESULT OnGetItemRect(HWND h, WPARAM wParam, LPARAM lParam) {
  int i = IndexArg(wParam);
  if (!ValidIndex(h, i) || !lParam) return LB_ERR;
  *reinterpret_cast<RECT*>(lParam) = ItemRect(h, i);
  return LB_OKAY;
}

LRESULT OnSetItemHeight(HWND h, WPARAM wParam, LPARAM lParam) {
  int hgt = LOWORD(lParam);
  // Heights from 1 to 255 are accepted. 0 is refused because it marks a height that is not set.
  if (hgt <= 0 || hgt > 255) return LB_ERR;
  int i = IndexArg(wParam);
  if (Style(h) & LBS_OWNERDRAWVARIABLE) {
    if (!ValidIndex(h, i)) return LB_ERR;
    At(h, i).height = hgt;
  } else {
    // Other lists have one height for all items, so the index is not looked at.
    L(h).itemHeight = hgt;
  }
  UpdateScroll(h);
  Redraw(h);
  return LB_OKAY;
}

// Moves the focus item only and scrolls it into view; the selection stays.
LRESULT OnSetCaretIndex(HWND h, WPARAM wParam) {
  int i = IndexArg(wParam);
  if (!ValidIndex(h, i)) return LB_ERR;
  L(h).caret = i;
  EnsureVisible(h, i);
  Redraw(h);
  return LB_OKAY;
}

// Owner-drawn items are deleted one by one, so the owner can free their data.
void OnNcDestroy(HWND h) {
  // Tested first, because Count would otherwise create an entry for a list that has none.
  if (!g_lbs.count(h.value)) return;
  for (int i = 0; i < Count(h); ++i) SendDelete(h, i);
  g_lbs.erase(h.value);
}

}  // namespace

// Lets a list act as part of another control: owner-draw messages go to owner under id and item
// with type ODT_COMBOBOX, while LBN_ notifications go to item. OnCreate keeps these values if they
// are set before WM_CREATE.
void ListBoxSpeakFor(HWND list, HWND owner, WORD id, HWND item) {
  Lb& l = L(list);
  l.notify = item;
  l.owner = owner;
  l.id = id;
  l.item = item;
  l.odType = ODT_COMBOBOX;
}

// Gives -1 for a window with no list state, without creating any.
int ListBoxItemAt(HWND list, int y) { return g_lbs.count(list.value) ? ItemAt(list, y) : -1; }

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!W(hwnd)) return 0;
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: return PaintControl(hwnd, Paint);
    // Reports the background as erased; Paint covers the whole client area itself, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: return OnSize(hwnd);
    case WM_SETREDRAW: return OnSetRedraw(hwnd, wParam);
    case WM_SETFONT: return OnSetFont(hwnd, wParam, lParam);
    case WM_GETFONT: return L(hwnd).font.value;
    case WM_SETFOCUS: return OnFocus(hwnd, true, LBN_SETFOCUS);
    case WM_KILLFOCUS: return OnFocus(hwnd, false, LBN_KILLFOCUS);
    case WM_LBUTTONDOWN: return OnLButtonDown(hwnd, wParam, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, lParam);
    case WM_LBUTTONUP: return OnLButtonUp(hwnd);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(hwnd, lParam);
    case WM_KEYDOWN: KeyDown(hwnd, wParam); return 0;
    case WM_CHAR: CharKey(hwnd, wParam); return 0;
    case WM_VSCROLL: return OnVScroll(hwnd, wParam, lParam);
    case LB_ADDSTRING: return OnAddString(hwnd, lParam);
    case LB_INSERTSTRING: return OnInsertString(hwnd, wParam, lParam);
    case LB_DELETESTRING: return Delete(hwnd, IndexArg(wParam));
    case LB_RESETCONTENT: return OnResetContent(hwnd);
    case LB_GETCOUNT: return Count(hwnd);
    case LB_GETCURSEL: return OnGetCurSel(hwnd);
    case LB_SETCURSEL: return OnSetCurSel(hwnd, wParam);
    case LB_GETSEL: return OnGetSel(hwnd, wParam);
    case LB_SETSEL: return OnSetSel(hwnd, wParam, lParam);
    case LB_SELITEMRANGE: return OnSelItemRange(hwnd, wParam, lParam);
    case LB_GETSELCOUNT: return OnGetSelCount(hwnd);
    case LB_GETSELITEMS: return OnGetSelItems(hwnd, wParam, lParam);
    case LB_GETTEXT: return OnGetText(hwnd, wParam, lParam);
    case LB_GETTEXTLEN: return OnGetTextLen(hwnd, wParam);
    case LB_FINDSTRING: return OnFindString(hwnd, wParam, lParam, false);
    case LB_FINDSTRINGEXACT: return OnFindString(hwnd, wParam, lParam, true);
    case LB_SELECTSTRING: return OnSelectString(hwnd, wParam, lParam);
    case LB_GETITEMDATA: return OnGetItemData(hwnd, wParam);
    case LB_SETITEMDATA: return OnSetItemData(hwnd, wParam, lParam);
    case LB_DIR: return ListDirectory(hwnd, LB_ADDSTRING, wParam, reinterpret_cast<const char*>(lParam));
    case LB_GETTOPINDEX: return L(hwnd).top;
    case LB_SETTOPINDEX: return OnSetTopIndex(hwnd, wParam);
    case LB_GETITEMRECT: return OnGetItemRect(hwnd, wParam, lParam);
    case LB_SETITEMHEIGHT: return OnSetItemHeight(hwnd, wParam, lParam);
    case LB_GETITEMHEIGHT: return HeightOf(hwnd, IndexArg(wParam));
    case LB_GETCARETINDEX: return L(hwnd).caret;
    case LB_SETCARETINDEX: return OnSetCaretIndex(hwnd, wParam);
    // Breaks instead of returning, so DefWindowProc sees the message too.
    case WM_NCDESTROY: OnNcDestroy(hwnd); break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace user
