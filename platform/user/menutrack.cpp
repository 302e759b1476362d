// Menu tracking: one modal loop over a window's menu bar (with its
// system-menu box as the entry before the first bar item) and the popups
// opened from it, or over a popup shown by TrackPopupMenu.
//
// The loop captures the mouse for the owner and reads the queue itself.
// Mouse: a press on the bar opens that item's popup, moving across the bar
// with a popup open switches popups, moving over popup items selects them
// and opens nested popups, a release on an item picks it; a press outside
// every menu ends the loop. Keyboard: Left/Right move along the bar (or
// into and out of nested popups), Up/Down move in a popup, Enter picks or
// opens, Esc closes one level (the bar stays selected), Alt or F10 ends,
// letters pick by mnemonic and otherwise ask the owner (WM_MENUCHAR).
// Greyed and disabled items are selected like others but never picked.
#include "user/menu_internal.h"

#include <algorithm>
#include <cctype>

namespace user {
namespace {

constexpr int kNone = -2;  // no bar entry selected; -1 is the system-menu box

struct Level {
  HMENU menu;
  HWND wnd;
  int sel = -1;
};

struct Tracker {
  HWND owner;
  HMENU bar;      // the owner's menu bar, 0 when none or for TrackPopupMenu
  HMENU sysMenu;  // the owner's system menu, reached through the box
  bool popupOnly = false;
  UINT tpm = 0;
  DWORD boxPressTime = 0;  // when a press on the system-menu box opened the menu
  bool hasKeepRect = false;
  RECT keepRect{};  // TrackPopupMenu: presses here leave the popup open
  int barSel = kNone;
  std::vector<Level> popups;
  bool mouseDown = false;
  bool done = false;
  bool picked = false;
  UINT pickedId = 0;
  bool pickedSys = false;
};

Tracker* g_track = nullptr;

const char* const kPopupClass = "#32768";

void EnsurePopupClass() {
  WNDCLASS wc{};
  if (GetClassInfo(HINSTANCE(), kPopupClass, &wc)) return;
  wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = PopupMenuWindowProc;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.lpszClassName = kPopupClass;
  RegisterClass(&wc);
}

bool IsSystemMenu(HMENU menu) {
  Menu* m = M(menu);
  return m && m->system;
}

bool Selectable(const MenuItem& it) { return !IsSeparator(it); }

// The item at a position, nullptr when the menu or the position is gone
// (the owner may edit its menus while they are open).
MenuItem* ItemAt(HMENU menu, int pos) {
  return pos < 0 ? nullptr : FindItem(menu, static_cast<UINT>(pos), MF_BYPOSITION);
}
bool Pickable(const MenuItem& it) {
  return !IsSeparator(it) && !(it.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP));
}

// ---- Bar entries --------------------------------------------------------------------
bool HasSysBox(const Tracker& t) {
  Wnd* w = W(t.owner);
  return !t.popupOnly && t.sysMenu && w && (w->style & WS_CAPTION) == WS_CAPTION;
}
int BarCount(const Tracker& t) {
  Menu* m = M(t.bar);
  return m ? static_cast<int>(m->items.size()) : 0;
}
// The entries in order: -1 (the box) when present, then the bar items.
std::vector<int> BarEntries(const Tracker& t) {
  std::vector<int> e;
  if (HasSysBox(t)) e.push_back(-1);
  Menu* m = M(t.bar);
  for (int i = 0; i < BarCount(t); ++i)
    if (Selectable(m->items[static_cast<size_t>(i)])) e.push_back(i);
  return e;
}
HMENU PopupOfEntry(const Tracker& t, int entry) {
  if (entry == -1) return t.sysMenu;
  const MenuItem* it = ItemAt(t.bar, entry);
  return it && (it->flags & MF_POPUP) && !(it->flags & (MF_GRAYED | MF_DISABLED)) ? it->popup : HMENU();
}
// The entry's rectangle on the screen.
RECT EntryRect(const Tracker& t, int entry) {
  Wnd* w = W(t.owner);
  RECT r{};
  if (!w) return r;
  if (entry == -1) {
    NcLayout L = Layout(w);
    r = L.sysBox;
    if (w->style & WS_MINIMIZE) r = RECT{0, 0, 0, 0};
  } else if (const MenuItem* it = ItemAt(t.bar, entry)) {
    r = it->rect;
  }
  OffsetRect(&r, w->rcWindow.left, w->rcWindow.top);
  return r;
}

void RedrawBar(Tracker& t) {
  Wnd* w = W(t.owner);
  if (w && t.bar && GetMenu(t.owner) == t.bar) NcPaint(t.owner, HRGN(), w->ncActive);
}

// ---- Notifications ----------------------------------------------------------------------
void MenuSelect(Tracker& t, WPARAM id, UINT flags, HMENU menu) {
  // The message filter hears the selection too (status-line hints).
  MSG m{t.owner, WM_MENUSELECT, id, MAKELPARAM(flags, menu.value), GetTickCount(), CursorPos()};
  CallMsgFilter(&m, MSGF_MENU);
  if (IsWindow(t.owner)) Send(t.owner, WM_MENUSELECT, id, MAKELPARAM(flags, menu.value));
}

void SelectItemNotify(Tracker& t, HMENU menu, int index, bool mouse) {
  const MenuItem* found = ItemAt(menu, index);
  if (!found) return;
  const MenuItem& it = *found;
  UINT flags = (it.flags & 0xFFFF & ~MF_HELP) | MF_HILITE | (mouse ? MF_MOUSESELECT : 0) |
               (IsSystemMenu(menu) ? MF_SYSMENU : 0);
  if ((it.flags & MF_POPUP) && IsSystemMenu(it.popup)) flags |= MF_SYSMENU;
  if (IsSeparator(it)) flags |= MF_SEPARATOR;
  WPARAM id = (it.flags & MF_POPUP) ? it.popup.value : (IsSeparator(it) ? 0 : it.id);
  MenuSelect(t, id, flags, menu);
}

void SelectEntryNotify(Tracker& t, bool mouse) {
  if (t.barSel == -1) {
    MenuSelect(t, t.sysMenu.value, MF_POPUP | MF_HILITE | MF_SYSMENU | (mouse ? MF_MOUSESELECT : 0), t.sysMenu);
  } else if (t.barSel >= 0) {
    SelectItemNotify(t, t.bar, t.barSel, mouse);
  }
}

// ---- Popups -------------------------------------------------------------------------------
void DrawLevelItem(Tracker& t, Level& lv, int index) {
  Menu* m = M(lv.menu);
  if (!m || !IsWindow(lv.wnd) || index < 0) return;
  HDC dc = GetDC(lv.wnd);
  HGDIOBJ old = SelectObject(dc, MenuFont());
  DrawMenuItem(dc, m, index, t.owner, index == lv.sel, false, ODA_SELECT);
  SelectObject(dc, old);
  ReleaseDC(lv.wnd, dc);
}

void SetLevelSel(Tracker& t, size_t level, int index, bool mouse) {
  if (level >= t.popups.size()) return;
  Level& lv = t.popups[level];
  if (lv.sel == index) return;
  int old = lv.sel;
  lv.sel = index;
  DrawLevelItem(t, lv, old);
  DrawLevelItem(t, lv, index);
  if (index >= 0) SelectItemNotify(t, lv.menu, index, mouse);
}

void CloseLevelsFrom(Tracker& t, size_t from) {
  while (t.popups.size() > from) {
    HWND wnd = t.popups.back().wnd;
    t.popups.pop_back();
    if (IsWindow(wnd)) DestroyWindow(wnd);
  }
}

// Opens `menu` as the next level at a screen point (its top left, or its
// alignment point for TrackPopupMenu); `index` is its place in its parent.
// A system menu shows what its window can do now: Restore only for a
// minimised or maximised window, Move not when maximised, Size only for a
// normal sizeable window, Minimise and Maximise with their boxes and not
// in their own state; Close greyed for CS_NOCLOSE classes. The owner's
// own changes in WM_INITMENUPOPUP come after.
void UpdateSystemMenu(HMENU menu) {
  Menu* m = M(menu);
  Wnd* w = m ? W(m->sysOwner) : nullptr;
  if (!w) return;
  bool mini = w->style & WS_MINIMIZE, maxi = w->style & WS_MAXIMIZE;
  auto set = [&](UINT id, bool enabled) { EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)); };
  set(SC_RESTORE, mini || maxi);
  set(SC_MOVE, !maxi);
  set(SC_SIZE, !mini && !maxi && (w->style & WS_THICKFRAME));
  set(SC_MINIMIZE, !mini && (w->style & WS_MINIMIZEBOX));
  set(SC_MAXIMIZE, !maxi && (w->style & WS_MAXIMIZEBOX));
  if (w->cls && (w->cls->wc.style & CS_NOCLOSE)) set(SC_CLOSE, false);
}

bool OpenPopup(Tracker& t, HMENU menu, int index, POINT at, bool selectFirst) {
  if (!M(menu) || t.popups.size() >= 16) return false;
  if (IsSystemMenu(menu)) UpdateSystemMenu(menu);
  Send(t.owner, WM_INITMENUPOPUP, menu.value, MAKELPARAM(index, IsSystemMenu(menu) ? 1 : 0));
  Menu* m = M(menu);
  if (!m || t.done || !IsWindow(t.owner)) return false;
  LayoutPopup(m, t.owner);
  if (!(m = M(menu))) return false;
  int w = m->size.cx + 2, h = m->size.cy + 2;
  int x = at.x, y = at.y;
  if (t.popups.empty() && t.popupOnly) {
    if (t.tpm & TPM_CENTERALIGN) x -= w / 2;
    else if (t.tpm & TPM_RIGHTALIGN) x -= w;
  }
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  x = std::max(0, std::min(x, sw - w));
  y = std::max(0, std::min(y, sh - h));
  EnsurePopupClass();
  HWND wnd = CreateWindowEx(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP | WS_BORDER, x, y, w, h, t.owner, HMENU(),
                            HINSTANCE(), nullptr);
  if (!wnd) return false;
  t.popups.push_back(Level{menu, wnd, -1});
  SetWindowPos(wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(wnd);
  if (selectFirst) {
    for (size_t i = 0; i < m->items.size(); ++i)
      if (Selectable(m->items[i])) {
        SetLevelSel(t, t.popups.size() - 1, static_cast<int>(i), false);
        break;
      }
  }
  return true;
}

// Opens the popup of the selected item of the deepest level, beside it.
bool OpenSubmenu(Tracker& t, bool selectFirst) {
  if (t.popups.empty()) return false;
  Level& lv = t.popups.back();
  const MenuItem* found = ItemAt(lv.menu, lv.sel);
  if (!found) return false;
  const MenuItem& it = *found;
  if (!(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED))) return false;
  RECT wr;
  GetWindowRect(lv.wnd, &wr);
  POINT at{wr.right - 4, wr.top + it.rect.top};
  return OpenPopup(t, it.popup, lv.sel, at, selectFirst);
}

void SelectEntry(Tracker& t, int entry, bool open, bool selectFirst, bool mouse) {
  bool changed = entry != t.barSel || !t.popups.empty();
  CloseLevelsFrom(t, 0);
  t.barSel = entry;
  RedrawBar(t);
  if (entry == kNone) return;
  if (changed) SelectEntryNotify(t, mouse);
  HMENU popup = PopupOfEntry(t, entry);
  if (open && popup) {
    RECT r = EntryRect(t, entry);
    int index = entry < 0 ? 0 : entry;
    OpenPopup(t, popup, index, POINT{r.left, r.bottom}, selectFirst);
  }
}

void Pick(Tracker& t, HMENU menu, const MenuItem& it) {
  t.picked = true;
  t.pickedId = it.id;
  Menu* m = M(menu);
  t.pickedSys = m && m->system && m->sysOwner == t.owner;
  t.done = true;
}

// ---- Keyboard ---------------------------------------------------------------------------------
void MoveInLevel(Tracker& t, int dir) {
  Level& lv = t.popups.back();
  Menu* m = M(lv.menu);
  if (!m || m->items.empty()) return;
  int n = static_cast<int>(m->items.size());
  int i = lv.sel;
  for (int step = 0; step < n; ++step) {
    i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
    if (Selectable(m->items[static_cast<size_t>(i)])) {
      SetLevelSel(t, t.popups.size() - 1, i, false);
      return;
    }
  }
}

void MoveOnBar(Tracker& t, int dir, bool open) {
  std::vector<int> e = BarEntries(t);
  if (e.empty()) return;
  auto at = std::find(e.begin(), e.end(), t.barSel);
  int i = at == e.end() ? 0 : static_cast<int>(at - e.begin());
  i = (i + dir + static_cast<int>(e.size())) % static_cast<int>(e.size());
  SelectEntry(t, e[static_cast<size_t>(i)], open, true, false);
}

// Enter, or a mnemonic's item: pick a command, open a popup.
void Activate(Tracker& t) {
  if (t.popups.empty()) {
    if (t.barSel == kNone) return;
    if (PopupOfEntry(t, t.barSel)) {
      SelectEntry(t, t.barSel, true, true, false);
    } else if (const MenuItem* it = ItemAt(t.bar, t.barSel)) {
      if (Pickable(*it)) Pick(t, t.bar, *it);
    }
    return;
  }
  Level& lv = t.popups.back();
  const MenuItem* it = ItemAt(lv.menu, lv.sel);
  if (!it) return;
  if (it->flags & MF_POPUP) OpenSubmenu(t, true);
  else if (Pickable(*it)) Pick(t, lv.menu, *it);
}

void Escape(Tracker& t) {
  if (t.popups.size() > 1 || (!t.popups.empty() && !t.popupOnly)) {
    CloseLevelsFrom(t, t.popups.size() - 1);
    if (t.popups.empty()) SelectEntryNotify(t, false);
    return;
  }
  t.done = true;
}

void Mnemonic(Tracker& t, int ch) {
  int up = std::toupper(ch & 0xFF);
  HMENU menu = t.popups.empty() ? t.bar : t.popups.back().menu;
  Menu* m = M(menu);
  if (t.popups.empty() && up == ' ' && HasSysBox(t)) {
    SelectEntry(t, -1, true, true, false);
    return;
  }
  // '-' opens a system menu that sits first on the bar (a maximised MDI
  // child's).
  if (t.popups.empty() && up == '-' && m && !m->items.empty() && (m->items[0].flags & MF_POPUP) &&
      IsSystemMenu(m->items[0].popup)) {
    SelectEntry(t, 0, true, true, false);
    return;
  }
  // The letter is looked for in the label, before any accelerator text.
  std::vector<int> hits;
  std::string label, accel;
  if (m)
    for (size_t i = 0; i < m->items.size(); ++i) {
      if (m->items[i].flags & (MF_BITMAP | MF_OWNERDRAW)) continue;
      SplitMenuText(m->items[i].text, &label, &accel);
      if (MnemonicOf(label) == up) hits.push_back(static_cast<int>(i));
    }
  int target = -1;
  if (hits.size() == 1) {
    target = hits[0];
  } else if (hits.size() > 1) {
    // Several items share the letter: the selection moves to the next one.
    int cur = t.popups.empty() ? t.barSel : t.popups.back().sel;
    auto next = std::upper_bound(hits.begin(), hits.end(), cur);
    int to = next == hits.end() ? hits[0] : *next;
    if (t.popups.empty()) SelectEntry(t, to, false, false, false);
    else SetLevelSel(t, t.popups.size() - 1, to, false);
    return;
  } else {
    UINT kind = (t.popups.empty() ? 0 : MF_POPUP) | (IsSystemMenu(menu) ? MF_SYSMENU : 0);
    LRESULT r = Send(t.owner, WM_MENUCHAR, static_cast<WPARAM>(ch & 0xFF), MAKELPARAM(kind, menu.value));
    switch (HIWORD(r)) {
      case MNC_CLOSE: t.done = true; return;
      case MNC_EXECUTE: target = LOWORD(r); break;
      case MNC_SELECT:
        if (!t.popups.empty()) SetLevelSel(t, t.popups.size() - 1, LOWORD(r), false);
        return;
      default: MessageBeep(0); return;
    }
    m = M(menu);
    if (!m || target < 0 || target >= static_cast<int>(m->items.size())) return;
  }
  if (t.popups.empty()) SelectEntry(t, target, false, false, false);
  else SetLevelSel(t, t.popups.size() - 1, target, false);
  Activate(t);
}

void Key(Tracker& t, MSG& msg) {
  switch (msg.wParam) {
    case VK_MENU:
    case VK_F10: t.done = true; return;
    case VK_ESCAPE: Escape(t); return;
    case VK_RETURN: Activate(t); return;
    case VK_UP:
    case VK_DOWN:
      if (t.popups.empty()) Activate(t);
      else MoveInLevel(t, msg.wParam == VK_DOWN ? 1 : -1);
      return;
    case VK_LEFT:
      if (t.popups.size() > 1) {
        CloseLevelsFrom(t, t.popups.size() - 1);
      } else if (!t.popupOnly) {
        MoveOnBar(t, -1, !t.popups.empty());
      }
      return;
    case VK_RIGHT:
      if (OpenSubmenu(t, true)) return;
      if (!t.popupOnly) MoveOnBar(t, 1, !t.popups.empty());
      return;
    default: TranslateMessage(&msg); return;
  }
}

// ---- Mouse ------------------------------------------------------------------------------------
struct Hit {
  int level = -1;  // a popup level, or -1
  int item = -1;   // the item in that popup
  int entry = kNone;  // a bar entry when level is -1
};

Hit HitTest(Tracker& t, POINT pt) {
  Hit h;
  for (int l = static_cast<int>(t.popups.size()) - 1; l >= 0; --l) {
    RECT wr;
    GetWindowRect(t.popups[static_cast<size_t>(l)].wnd, &wr);
    if (!PtInRect(&wr, pt)) continue;
    h.level = l;
    POINT c = pt;
    ScreenToClient(t.popups[static_cast<size_t>(l)].wnd, &c);
    Menu* m = M(t.popups[static_cast<size_t>(l)].menu);
    for (size_t i = 0; m && i < m->items.size(); ++i)
      if (PtInRect(&m->items[i].rect, c)) h.item = static_cast<int>(i);
    return h;
  }
  if (t.popupOnly) return h;
  for (int e : BarEntries(t)) {
    RECT r = EntryRect(t, e);
    if (PtInRect(&r, pt)) h.entry = e;
  }
  return h;
}

void MouseMove(Tracker& t, POINT pt) {
  Hit h = HitTest(t, pt);
  if (h.level < 0) {
    if (h.entry != kNone && h.entry != t.barSel && (t.mouseDown || !t.popups.empty()))
      SelectEntry(t, h.entry, true, false, true);
    return;
  }
  size_t level = static_cast<size_t>(h.level);
  Level& lv = t.popups[level];
  if (h.item == lv.sel) return;
  // Leaving an item closes the popups opened from it.
  CloseLevelsFrom(t, level + 1);
  const MenuItem* it = ItemAt(t.popups[level].menu, h.item);
  if (it && IsSeparator(*it)) {
    SetLevelSel(t, level, -1, true);
    MenuSelect(t, 0, MF_SEPARATOR | MF_HILITE | MF_MOUSESELECT, t.popups[level].menu);
    return;
  }
  SetLevelSel(t, level, h.item, true);
  if (h.item >= 0) OpenSubmenu(t, false);
}

// The left button works the menus; a TrackPopupMenu with TPM_RIGHTBUTTON
// takes the right one too.
bool IsTrackedButton(const Tracker& t, UINT msg, bool down) {
  bool right = t.popupOnly && (t.tpm & TPM_RIGHTBUTTON);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return down;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: return !down;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: return right && down;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: return right && !down;
  }
  return false;
}

void ButtonDown(Tracker& t, POINT pt, DWORD time) {
  Hit h = HitTest(t, pt);
  bool dblclk = t.boxPressTime && time - t.boxPressTime <= GetDoubleClickTime();
  if (dblclk && h.level < 0 && h.entry == -1 && t.barSel == -1) {
    // A second press on the system-menu box soon after the one that opened
    // it is a double click: it closes the window.
    Menu* owner = nullptr;
    int pos = -1;
    MenuItem* close = FindItem(t.sysMenu, SC_CLOSE, MF_BYCOMMAND, &owner, &pos);
    if (close && Pickable(*close)) Pick(t, t.sysMenu, *close);
    else t.done = true;
    return;
  }
  if (h.level < 0 && h.entry == kNone) {
    if (t.hasKeepRect && PtInRect(&t.keepRect, pt)) return;
    t.done = true;  // a press outside every menu ends it
    return;
  }
  t.mouseDown = true;
  if (h.level < 0) {
    if (h.entry == t.barSel && !t.popups.empty()) {
      t.done = true;  // a press on the open item closes the menu
      return;
    }
    SelectEntry(t, h.entry, true, false, true);
    return;
  }
  MouseMove(t, pt);
}

void ButtonUp(Tracker& t, POINT pt) {
  bool wasDown = t.mouseDown;
  t.mouseDown = false;
  Hit h = HitTest(t, pt);
  if (h.level >= 0) {
    if (h.item < 0) return;
    Level& lv = t.popups[static_cast<size_t>(h.level)];
    const MenuItem* it = ItemAt(lv.menu, h.item);
    if (!it || (it->flags & MF_POPUP)) return;
    if (Pickable(*it)) Pick(t, lv.menu, *it);
    else if (!IsSeparator(*it)) t.done = true;  // a greyed item closes the menu without a command
    return;
  }
  if (h.entry != kNone) {
    const MenuItem* it = ItemAt(t.bar, h.entry);
    if (it && !PopupOfEntry(t, h.entry)) {
      if (Pickable(*it)) Pick(t, t.bar, *it);
      else t.done = true;
    }
    return;
  }
  // Released outside every menu after a drag: the menu ends unpicked.
  if (wasDown) t.done = true;
}

// ---- The loop ---------------------------------------------------------------------------------
void RunLoop(Tracker& t) {
  SetCapture(t.owner);
  while (!t.done) {
    MSG m;
    if (!PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE)) {
      HWND idle = t.popups.empty() ? HWND() : t.popups.back().wnd;
      Send(t.owner, WM_ENTERIDLE, MSGF_MENU, idle.value);
      if (t.done || !IsWindow(t.owner)) break;
    }
    if (!ModalGetMessage(&m)) break;
    if (!IsWindow(t.owner)) break;
    if (CallMsgFilter(&m, MSGF_MENU)) continue;
    switch (m.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE: MouseMove(t, m.pt); continue;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: Key(t, m); continue;
      case WM_CHAR:
      case WM_SYSCHAR: Mnemonic(t, static_cast<int>(m.wParam)); continue;
      case WM_KEYUP:
      case WM_SYSKEYUP: continue;
      default: break;
    }
    if (IsTrackedButton(t, m.message, true)) {
      ButtonDown(t, m.pt, m.time);
      continue;
    }
    if (IsTrackedButton(t, m.message, false)) {
      ButtonUp(t, m.pt);
      continue;
    }
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
        (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK))
      continue;
    DispatchMessage(&m);
  }
  if (GetCapture() == t.owner) ReleaseCapture();
}

// Runs a whole tracking: the opening messages, `start`, the loop, the
// closing messages and the posted command.
template <class Start>
void Track(Tracker& t, Start start) {
  g_track = &t;
  Send(t.owner, WM_ENTERMENULOOP, t.popupOnly ? TRUE : FALSE, 0);
  start();
  if (!t.done) RunLoop(t);
  CloseLevelsFrom(t, 0);
  t.barSel = kNone;
  RedrawBar(t);
  g_track = nullptr;
  if (!IsWindow(t.owner)) return;
  MenuSelect(t, 0, 0xFFFF, HMENU());
  Send(t.owner, WM_EXITMENULOOP, t.popupOnly ? TRUE : FALSE, 0);
  if (t.picked) PostMessage(t.owner, t.pickedSys ? WM_SYSCOMMAND : WM_COMMAND, t.pickedId, 0);
}

}  // namespace

int BarSelection(HMENU bar) {
  return g_track && bar && g_track->bar == bar && g_track->barSel >= 0 ? g_track->barSel : -1;
}

LRESULT PopupMenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (g_track) {
        for (Level& lv : g_track->popups) {
          if (lv.wnd != hwnd) continue;
          if (Menu* m = M(lv.menu)) {
            HGDIOBJ old = SelectObject(dc, MenuFont());
            DrawPopupItems(dc, m, g_track->owner, lv.sel);
            SelectObject(dc, old);
          }
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void TrackWindowMenu(HWND hwnd, WPARAM sc, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w || g_track) return;
  Tracker t;
  t.owner = hwnd;
  if (!(w->style & WS_CHILD) && M(w->menu)) t.bar = w->menu;
  t.sysMenu = SystemMenuOf(hwnd, true);
  if (!t.bar && !t.sysMenu) return;
  bool mouse = (sc & 0xFFF0) == SC_MOUSEMENU;
  POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  Track(t, [&] {
    Send(hwnd, WM_INITMENU, (t.bar ? t.bar : t.sysMenu).value, 0);
    if (!IsWindow(hwnd)) {
      t.done = true;
      return;
    }
    if (mouse) {
      t.mouseDown = true;
      if ((sc & 0x000F) == HTSYSMENU) {
        t.boxPressTime = GetMessageTime();
        if (!t.boxPressTime) t.boxPressTime = 1;
        SelectEntry(t, -1, true, false, true);
      } else {
        Hit h = HitTest(t, pt);
        if (h.entry == kNone) {
          t.done = true;
          return;
        }
        SelectEntry(t, h.entry, true, false, true);
      }
      return;
    }
    int ch = static_cast<int>(lParam & 0xFF);
    if (ch == 0) {
      std::vector<int> e = BarEntries(t);
      if (e.empty()) {
        t.done = true;
        return;
      }
      // Alt or F10 selects the first item of the bar (the box when the
      // window has no bar).
      int first = e.size() > 1 && e[0] == -1 ? e[1] : e[0];
      SelectEntry(t, first, false, false, false);
      return;
    }
    Mnemonic(t, ch);
    if (t.barSel == kNone && t.popups.empty()) t.done = true;  // no item took the letter
  });
}

bool MenuKey(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* top = TopLevelOf(hwnd);
  HWND target = top ? top->self : hwnd;
  switch (msg) {
    case WM_SYSKEYDOWN:
      if (wParam == VK_F10) {
        Send(target, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
      }
      return false;
    case WM_SYSKEYUP:
      if (wParam == VK_MENU && AltPressedAlone()) {
        Send(target, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
      }
      return false;
    case WM_SYSCHAR:
      if ((HIWORD(lParam) & 0x2000) && wParam >= ' ') {
        Send(target, WM_SYSCOMMAND, SC_KEYMENU, wParam);
        return true;
      }
      return false;
  }
  return false;
}

}  // namespace user

using namespace user;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT* rect) {
  if (!M(menu) || !IsWindow(owner) || g_track) return FALSE;
  Tracker t;
  t.owner = owner;
  t.popupOnly = true;
  t.tpm = flags;
  if (rect) {
    t.hasKeepRect = true;
    t.keepRect = *rect;
  }
  bool shown = false;
  Track(t, [&] {
    Send(owner, WM_INITMENU, menu.value, 0);
    if (!IsWindow(owner)) {
      t.done = true;
      return;
    }
    shown = OpenPopup(t, menu, 0, POINT{x, y}, false);
    if (!shown) t.done = true;
    // The button that opened it may still be down.
    t.mouseDown = GetKeyState(VK_LBUTTON) < 0 || ((flags & TPM_RIGHTBUTTON) && GetKeyState(VK_RBUTTON) < 0);
  });
  return shown ? TRUE : FALSE;
}
