// Menu objects and their items: creation from resources and by calls, the
// queries and edits by command and by position, menu bars of windows and
// the system menu.
#include "user/menu_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace user {
namespace {

// Owns each live Menu, keyed by its handle value. Items name their popups by handle, not by
// pointer, so a popup destroyed elsewhere just stops resolving in M(). Erasing an entry frees the
// Menu and every item pointer into it.
std::map<uint16_t, std::unique_ptr<Menu>> g_menus;
uint16_t g_nextMenu = 0x7000;
// An entry can outlast its menu: DestroyMenu zeroes the handle and leaves the entry, and
// SystemMenuOf then builds a new menu over it.
std::map<uint16_t, HMENU> g_sysMenus;  // window -> its system menu

// Menu handles stay below the SC_ command range so that a popup's handle,
// which is its item id, never reads as a system command.
constexpr uint16_t kFirstMenu = 0x7000, kLastMenu = 0xEFFF;

// The flags an item keeps; the rest are verbs of the call.
constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_BITMAP | MF_OWNERDRAW | MF_POPUP |
                            MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR | MF_HELP;

HMENU NewMenu() {
  // One full pass over the range, 0x8000 handles, before giving up with a null handle. Going on
  // from the last handle given out, rather than from the start, delays the reuse of freed values.
  for (int tries = 0; tries <= kLastMenu - kFirstMenu; ++tries) {
    uint16_t h = g_nextMenu++;
    if (g_nextMenu > kLastMenu) g_nextMenu = kFirstMenu;
    if (g_menus.count(h)) continue;
    auto m = std::make_unique<Menu>();
    m->self = HMENU(h);
    g_menus[h] = std::move(m);
    return HMENU(h);
  }
  return HMENU();
}

void Touch(Menu* m) {
  if (m) m->dirty = true;
}

// Whether `target` is `from` or lies somewhere under it.
bool Reaches(HMENU from, HMENU target, std::vector<uint16_t>& seen) {
  if (from == target) return true;
  // Menus already visited are skipped, so a popup shared by several items is searched once and the
  // recursion ends whatever the links look like.
  if (std::find(seen.begin(), seen.end(), from.value) != seen.end()) return false;
  seen.push_back(from.value);
  Menu* m = M(from);
  if (!m) return false;
  for (const MenuItem& it : m->items)
    if ((it.flags & MF_POPUP) && Reaches(it.popup, target, seen)) return true;
  return false;
}

// Builds an item for `into`; a popup that would hold `into` itself (a
// cycle, which no search could leave) is refused.
bool MakeItem(HMENU into, UINT flags, UINT idNew, LPCSTR newItem, MenuItem* out) {
  MenuItem it;
  // Verbs such as MF_BYPOSITION are dropped here, so callers can pass their flags through
  // unchanged.
  it.flags = flags & kItemFlags;
  it.id = idNew;
  if (flags & MF_POPUP) {
    Menu* sub = M(HMENU(idNew));
    std::vector<uint16_t> seen;
    // If A already holds B, adding A to B gives sub = A and into = B; Reaches finds B under A and
    // the call fails. Adding a menu to itself fails on the first comparison.
    if (!sub || Reaches(sub->self, into, seen)) return false;
    it.popup = sub->self;
  }
  if (flags & MF_SEPARATOR) {
    // The separator flag wins over the other kinds. A popup passed along with it was checked above
    // but is not linked, so destroying this menu will not destroy that popup.
    it.flags &= ~(MF_BITMAP | MF_OWNERDRAW | MF_POPUP);
    it.popup = HMENU();
    it.id = 0;
  } else if (flags & MF_BITMAP) {
    // For bitmap items newItem is no string: the handle travels in the low 16 bits of the pointer.
    // Owner-draw items carry their data value the same way.
    it.bitmap = HBITMAP(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(newItem)));
  } else if (flags & MF_OWNERDRAW) {
    it.data = static_cast<DWORD>(reinterpret_cast<uintptr_t>(newItem));
  } else if (newItem) {
    it.text = newItem;
  }
  *out = std::move(it);
  return true;
}

void DestroyTree(HMENU menu, int depth) {
  auto found = g_menus.find(menu.value);
  if (found == g_menus.end() || depth > 64) return;
  std::unique_ptr<Menu> m = std::move(found->second);
  // The entry leaves the map before the children are visited, so a menu met twice is not found the
  // second time. The local pointer keeps the items alive during the loop.
  g_menus.erase(found);
  for (const MenuItem& it : m->items)
    if (it.flags & MF_POPUP) DestroyTree(it.popup, depth + 1);
}

// Depth-first search in item order, where the first match wins. A popup item is compared by its
// own id before its contents are searched. owner and pos are written only on a match, and name the
// menu that directly holds the item, which may be a submenu.
MenuItem* FindByCommand(Menu* m, UINT id, Menu** owner, int* pos, int depth) {
  if (!m || depth > 64) return nullptr;
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (it.id == id && !IsSeparator(it)) {
      if (owner) *owner = m;
      if (pos) *pos = static_cast<int>(i);
      return &it;
    }
    if (it.flags & MF_POPUP) {
      MenuItem* sub = FindByCommand(M(it.popup), id, owner, pos, depth + 1);
      if (sub) return sub;
    }
  }
  return nullptr;
}

// ---- Templates ----------------------------------------------------------------------
bool ParseItems(ByteCursor& r, HMENU into, int depth) {
  if (depth > 16) return false;
  for (;;) {
    WORD flags = r.Word();
    // A popup entry has no id word in the template; reading one would shift everything after it.
    WORD id = (flags & MF_POPUP) ? 0 : r.Word();
    std::string text = r.String();
    if (!r.ok) return false;
    UINT itemFlags = flags & ~MF_END;
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      if (!sub) return false;
      // The popup's entries follow its text directly, and the recursion consumes them up to their
      // own MF_END. The popup is not yet linked to a parent, so on failure it must be destroyed
      // here; destroying the outer menu would not reach it.
      if (!ParseItems(r, sub, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
      AppendMenu(into, itemFlags, sub.value, text.c_str());
    } else if (id == 0 && text.empty() && !(itemFlags & (MF_BITMAP | MF_OWNERDRAW))) {
      // A plain entry with neither id nor text stands for a separator; of its flags only the
      // column break is kept.
      AppendMenu(into, MF_SEPARATOR | (itemFlags & MF_MENUBREAK), 0, nullptr);
    } else {
      AppendMenu(into, itemFlags, id, text.c_str());
    }
    // MF_END sits on the last item itself, so it is tested after that item is added. For a last
    // popup "File" holding one item "Open", both carry the flag: the inner call returns after
    // "Open", "File" is appended, then the outer call returns.
    if (flags & MF_END) return true;
  }
}

HMENU ParseTemplate(const uint8_t* data, size_t size) {
  if (!data) return HMENU();
  ByteCursor r{data, size};
  WORD version = r.Word();
  WORD offset = r.Word();
  // Only version 0 is accepted. The second header word is the number of further bytes to skip
  // before the first item.
  if (!r.ok || version != 0 || !r.Skip(offset)) return HMENU();
  HMENU menu = CreateMenu();
  if (!menu) return HMENU();
  if (r.left == 0 || !ParseItems(r, menu, 0)) {
    // Also destroys the popups already attached before the parse failed.
    DestroyMenu(menu);
    return HMENU();
  }
  return menu;
}

BOOL Remove(HMENU menu, UINT pos, UINT flags, bool destroyPopup) {
  Menu* owner = nullptr;
  int index = -1;
  if (!FindItem(menu, pos, flags, &owner, &index)) return FALSE;
  // Copied because the erase below destroys the original, while its popup handle is still needed.
  MenuItem it = owner->items[static_cast<size_t>(index)];
  owner->items.erase(owner->items.begin() + index);
  Touch(owner);
  if (destroyPopup && (it.flags & MF_POPUP)) DestroyTree(it.popup, 0);
  return TRUE;
}

void AddSysItem(HMENU m, UINT id, const char* text) { AppendMenu(m, MF_STRING, id, text); }

HMENU MakeSystemMenu(HWND hwnd) {
  HMENU m = CreatePopupMenu();
  if (!m) return m;
  AddSysItem(m, SC_RESTORE, "&Restore");
  AddSysItem(m, SC_MOVE, "&Move");
  AddSysItem(m, SC_SIZE, "&Size");
  AddSysItem(m, SC_MINIMIZE, "Mi&nimize");
  AddSysItem(m, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  // A child window (an MDI document) closes with Ctrl+F4 and passes on to
  // the next child; a top-level window closes with Alt+F4 and switches tasks.
  Wnd* w = W(hwnd);
  bool child = w && (w->style & WS_CHILD);
  AddSysItem(m, SC_CLOSE, child ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  if (child) AddSysItem(m, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
  else AddSysItem(m, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
  // The menu was created above and nothing here destroys it, so the lookup cannot fail.
  Menu* mm = M(m);
  mm->system = true;
  mm->sysOwner = hwnd;
  return m;
}

}  // namespace

// The pointer is borrowed and stays good until that menu is destroyed; creating other menus does
// not move it. A null handle gives nullptr, since handles start at 0x7000.
Menu* M(HMENU menu) {
  auto it = g_menus.find(menu.value);
  return it == g_menus.end() ? nullptr : it->second.get();
}

bool IsSeparator(const MenuItem& it) {
  if (it.flags & MF_SEPARATOR) return true;
  // An item added with no kind flag, id 0 and no text counts as a separator too, though it lacks
  // the flag.
  return !(it.flags & (MF_POPUP | MF_BITMAP | MF_OWNERDRAW)) && it.id == 0 && it.text.empty();
}

// By position only this menu is looked at; by command the whole tree below it is searched. The
// result points into the owner's item list, so inserting or erasing there invalidates it.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, Menu** owner, int* pos) {
  Menu* m = M(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (pos) *pos = item;
    return &m->items[item];
  }
  return FindByCommand(m, item, owner, pos, 0);
}

char SplitMenuText(const std::string& text, std::string* label, std::string* accel) {
  // "&Close\tAlt+F4" gives label "&Close", accel "Alt+F4" and returns the tab. With no tab or
  // backspace the whole text is the label and the result is 0.
  size_t cut = text.find_first_of("\t\b");
  *label = text.substr(0, cut);
  *accel = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  return cut == std::string::npos ? 0 : text[cut];
}

HMENU SystemMenuOf(HWND hwnd, bool make) {
  auto it = g_sysMenus.find(hwnd.value);
  // The handle is checked as well as the entry, because the menu may have been destroyed since it
  // was stored.
  if (it != g_sysMenus.end() && M(it->second)) return it->second;
  Wnd* w = W(hwnd);
  if (!make || !w || !(w->style & WS_SYSMENU)) return HMENU();
  HMENU m = MakeSystemMenu(hwnd);
  if (m) g_sysMenus[hwnd.value] = m;
  return m;
}

void MenusWindowDestroyed(HWND hwnd) {
  auto it = g_sysMenus.find(hwnd.value);
  if (it != g_sysMenus.end()) {
    // DestroyMenu zeroes this entry's handle but does not erase it, so the iterator is still good
    // for the erase that follows.
    DestroyMenu(it->second);
    g_sysMenus.erase(it);
  }
  Wnd* w = W(hwnd);
  // GetMenu and SetMenu refuse child windows as well, so a child's menu field is not treated as a
  // menu handle here.
  if (w && !(w->style & WS_CHILD) && w->menu) {
    DestroyMenu(w->menu);
    w->menu = HMENU();
  }
}

void ResetMenus() {
  // No tree walk is needed: items hold only handles, and the map owns every menu directly.
  g_menus.clear();
  g_sysMenus.clear();
  g_nextMenu = kFirstMenu;
}

HMENU ClassMenu(const Cls* cls, HINSTANCE instance) {
  if (!cls) return HMENU();
  LPCSTR name = cls->menuName.empty() ? cls->wc.lpszMenuName : cls->menuName.c_str();
  if (!name) return HMENU();
  HMENU m = LoadMenu(instance ? instance : cls->wc.hInstance, name);
  // Second try with the class's own module when the given instance lacks the resource. With a null
  // instance the first call already used that module.
  if (!m && instance && cls->wc.hInstance) m = LoadMenu(cls->wc.hInstance, name);
  return m;
}

}  // namespace user

using namespace user;

HMENU LoadMenuIndirect(const void* menuTemplate, DWORD size) {
  return ParseTemplate(static_cast<const uint8_t*>(menuTemplate), size);
}

HMENU LoadMenuIndirect(const void* menuTemplate) {
  return LoadMenuIndirect(menuTemplate, TemplateBytesAvailable(menuTemplate));
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
  if (!name) return HMENU();
  HRSRC r = FindResource(instance, name, RT_MENU);
  if (!r) return HMENU();
  HGLOBAL g = LoadResource(instance, r);
  if (!g) return HMENU();
  const void* p = LockResource(g);
  // The items are built in full before the resource is unlocked and freed.
  HMENU m = p ? ParseTemplate(static_cast<const uint8_t*>(p), SizeofResource(instance, r)) : HMENU();
  UnlockResource(g);
  FreeResource(g);
  return m;
}

HMENU CreateMenu() { return NewMenu(); }
HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
  if (!M(menu)) return FALSE;
  // Entries are blanked, not erased, because MenusWindowDestroyed and GetSystemMenu hold an
  // iterator into this map during the call.
  for (auto& [h, m] : g_sysMenus)
    if (m == menu) m = HMENU();
  DestroyTree(menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return M(menu) != nullptr; }

HMENU GetMenu(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w || (w->style & WS_CHILD)) return HMENU();
  return w->menu;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Wnd* w = W(hwnd);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  if (menu && !M(menu)) return FALSE;
  // The previous menu is not destroyed; it stays alive and remains the caller's to destroy. A null
  // handle takes the bar away, and Touch accepts the null that M then returns.
  w->menu = menu;
  Touch(M(menu));
  SetWindowPos(hwnd, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

void DrawMenuBar(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w || (w->style & WS_CHILD) || !w->menu) return;
  Menu* m = M(w->menu);
  if (!m) return;
  // Marked before Layout runs, so that the call sees the bar as changed.
  m->dirty = true;
  NcLayout L = Layout(w);
  // The window is looked up again by handle, since the old pointer is not relied on after Layout.
  if (!(w = W(hwnd))) return;
  // A bar that gained or lost rows moves the client area.
  if (!(w->style & WS_MINIMIZE) && L.clientTop != w->rcClient.top - w->rcWindow.top) {
    // With the window top at 100 and the client top at 142 the present offset is 42; a layout that
    // now gives 62 needs a frame change, while 42 needs only a repaint.
    SetWindowPos(hwnd, HWND(), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    NcPaint(hwnd, HRGN(), w->ncActive);
  }
}

HMENU GetSubMenu(HMENU menu, int pos) {
  Menu* m = M(menu);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return HMENU();
  const MenuItem& it = m->items[static_cast<size_t>(pos)];
  return (it.flags & MF_POPUP) ? it.popup : HMENU();
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = M(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  Menu* m = M(menu);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return 0xFFFF;
  const MenuItem& it = m->items[static_cast<size_t>(pos)];
  // A popup has no command to report, so it gives the same 0xFFFF as a bad position.
  return (it.flags & MF_POPUP) ? 0xFFFF : it.id;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags);
  // Cleared before the item is checked, so a failed call still leaves an empty string.
  if (buffer && size > 0) buffer[0] = 0;
  if (!it || (it->flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR))) return 0;
  if (!buffer || size <= 0) return static_cast<int>(it->text.size());
  // One byte is kept for the terminator: "Open file" with size 5 copies "Open" and returns 4.
  // Without a buffer the full length is returned instead.
  size_t n = std::min(it->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, it->text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  MenuItem* it = FindItem(menu, item, flags);
  if (!it) return 0xFFFF;
  UINT state = it->flags | (it->hilite ? MF_HILITE : 0);
  if (IsSeparator(*it)) state |= MF_SEPARATOR;
  if (it->flags & MF_POPUP) {
    Menu* sub = M(it->popup);
    int count = sub ? static_cast<int>(sub->items.size()) : 0;
    // For a popup the high byte is its item count and the low byte its flags: three items with
    // only MF_POPUP (0x10) set give 0x0310. The count wraps at 256.
    return static_cast<UINT>(((count & 0xFF) << 8) | (state & 0xFF));
  }
  return state;
}

int EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  MenuItem* it = FindItem(menu, item, enable);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & (MF_GRAYED | MF_DISABLED));
  // The same argument carries the lookup mode and the new state. Passing neither MF_GRAYED nor
  // MF_DISABLED clears both, which enables the item.
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

int CheckMenuItem(HMENU menu, UINT item, UINT check) {
  MenuItem* it = FindItem(menu, item, check);
  if (!it) return -1;
  int old = static_cast<int>(it->flags & MF_CHECKED);
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite) {
  MenuItem* it = FindItem(menu, item, hilite);
  if (!it) return FALSE;
  bool on = (hilite & MF_HILITE) != 0;
  if (it->hilite != on) {
    it->hilite = on;
    Wnd* w = W(hwnd);
    // Repaints only on a real change, and only when this menu is the window's own bar.
    if (w && w->menu == menu) NcPaint(hwnd, HRGN(), w->ncActive);
  }
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT idNew, LPCSTR newItem) {
  Menu* m = M(menu);
  MenuItem it;
  if (!m || !MakeItem(menu, flags, idNew, newItem, &it)) return FALSE;
  m->items.push_back(std::move(it));
  Touch(m);
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT pos, UINT flags, UINT idNew, LPCSTR newItem) {
  Menu* m = M(menu);
  if (!m) return FALSE;
  Menu* owner = m;
  int index = static_cast<int>(m->items.size());
  if (flags & MF_BYPOSITION) {
    // A position past the end, such as 0xFFFF, keeps the index at the item count and so appends.
    if (pos < m->items.size()) index = pos;
  } else if (!FindItem(menu, pos, flags, &owner, &index)) {
    return FALSE;
  }
  MenuItem it;
  // A search by command may have landed in a submenu, so the cycle check must use that owner and
  // not the menu passed in.
  if (!MakeItem(owner->self, flags, idNew, newItem, &it)) return FALSE;
  owner->items.insert(owner->items.begin() + index, std::move(it));
  Touch(owner);
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT pos, UINT flags, UINT idNew, LPCSTR newItem) {
  Menu* owner = nullptr;
  MenuItem* old = FindItem(menu, pos, flags, &owner);
  if (!old) return FALSE;
  MenuItem it;
  // Built before the old item is touched, so a refusal leaves the menu as it was. MakeItem changes
  // no item list, so `old` stays valid.
  if (!MakeItem(owner->self, flags, idNew, newItem, &it)) return FALSE;
  // A replaced popup is destroyed unless the new item opens it again; the
  // check-mark bitmaps stay with the place.
  HMENU oldPopup = (old->flags & MF_POPUP) ? old->popup : HMENU();
  it.checked = old->checked;
  it.unchecked = old->unchecked;
  *old = std::move(it);
  Touch(owner);
  if (oldPopup && !((flags & MF_POPUP) && HMENU(idNew) == oldPopup)) DestroyTree(oldPopup, 0);
  return TRUE;
}

BOOL ChangeMenu(HMENU menu, UINT cmd, LPCSTR newItem, UINT cmdInsert, UINT flags) {
  // The verbs are tested in a fixed order, so when several are set the first one tested wins. Each
  // is stripped before the call is passed on; with none set the call is an insertion.
  if (flags & MF_APPEND) return AppendMenu(menu, flags & ~MF_APPEND, cmdInsert, newItem);
  if (flags & MF_DELETE) return DeleteMenu(menu, cmd, flags & ~MF_DELETE);
  if (flags & MF_CHANGE) return ModifyMenu(menu, cmd, flags & ~MF_CHANGE, cmdInsert, newItem);
  if (flags & MF_REMOVE) return RemoveMenu(menu, cmd, flags & ~MF_REMOVE);
  // Command 0 without MF_BYPOSITION names no item to insert before, so the new item goes at the
  // end.
  if (cmd == 0 && !(flags & MF_BYPOSITION)) return AppendMenu(menu, flags, cmdInsert, newItem);
  return InsertMenu(menu, cmd, flags, cmdInsert, newItem);
}

BOOL DeleteMenu(HMENU menu, UINT pos, UINT flags) { return Remove(menu, pos, flags, true); }
// The detached popup stays alive under its handle, and no parent will destroy it through this item
// any more; the caller must attach it again or destroy it.
BOOL RemoveMenu(HMENU menu, UINT pos, UINT flags) { return Remove(menu, pos, flags, false); }

BOOL SetMenuItemBitmaps(HMENU menu, UINT pos, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  Menu* owner = nullptr;
  MenuItem* it = FindItem(menu, pos, flags, &owner);
  if (!it) return FALSE;
  it->unchecked = unchecked;
  it->checked = checked;
  Touch(owner);
  return TRUE;
}

// Width and height are packed into the low and high words.
DWORD GetMenuCheckMarkDimensions() { return static_cast<DWORD>(MAKELONG(14, 14)); }

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  Wnd* w = W(hwnd);
  if (!w) return HMENU();
  if (revert) {
    auto it = g_sysMenus.find(hwnd.value);
    if (it != g_sysMenus.end()) {
      // Reverting only discards the current menu and returns null; the next call without revert
      // builds a fresh default one.
      DestroyMenu(it->second);
      g_sysMenus.erase(it);
    }
    return HMENU();
  }
  return SystemMenuOf(hwnd, true);
}
