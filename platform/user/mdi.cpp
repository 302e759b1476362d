// The multiple-document interface: the "MDICLIENT" window that owns the
// document windows of a frame, the messages that create, activate, size
// and arrange them, DefFrameProc, DefMDIChildProc and TranslateMDISysAccel.
//
// Each client keeps a record: the frame, the window menu, the first child
// id, its children in id order (child i has id idFirst + i), the active
// child and the child shown maximised. The children's z-order among the
// client's windows is the activation order: the active child is on top,
// WM_MDINEXT sends it to the bottom.
//
// Maximising is noticed wherever it comes from (WM_MDIMAXIMIZE, the system
// command, ShowWindow) when the child's WM_WINDOWPOSCHANGED reaches
// DefMDIChildProc; the frame's caption then reads "Frame - Child".
#include "user/user_internal.h"
#include "user/dlgwriter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace user {
namespace {

struct MdiClient {
  HWND self;
  HWND frame;
  HMENU windowMenu;
  UINT idFirst = 0;
  std::vector<HWND> children;  // id order
  HWND active;
  HWND maxChild;            // the child shown maximised, when one is
  std::string frameTitle;   // the frame's own caption, without the child's title
  int cascadeNext = 0;      // the next default position for a new child
  DWORD scrollBars = 0;     // WS_HSCROLL / WS_VSCROLL the client was created with
  bool scrolling = false;   // children being moved by a scroll
  bool inScrollUpdate = false;
  HMENU listMenu;           // the menu holding the window list now
  bool listSeparator = false;
  UINT listEnd = 0;         // one past the highest command id the list holds
  HMENU decorMenu;          // the bar holding the maximised child's items
  HMENU decorSysMenu;       // the child's system menu shown in it
};

std::map<uint16_t, MdiClient> g_clients;

MdiClient* ClientRec(HWND client) {
  auto it = g_clients.find(client.value);
  return it == g_clients.end() ? nullptr : &it->second;
}

// Whether `h` is one of the client's children.
bool Holds(const MdiClient& m, HWND h) {
  return std::find(m.children.begin(), m.children.end(), h) != m.children.end();
}

// The client record of an MDI child: its parent's.
MdiClient* ClientOfChild(HWND child) {
  Wnd* w = W(child);
  if (!w) return nullptr;
  MdiClient* m = ClientRec(w->parent);
  if (!m || !Holds(*m, child)) return nullptr;
  return m;
}

bool Visible(HWND h) {
  Wnd* w = W(h);
  return w && (w->style & WS_VISIBLE);
}

// The client's listed children in z-order, top first: the visible ones,
// and of those the enabled ones when `enabledOnly`.
std::vector<HWND> ZOrder(const MdiClient& m, bool enabledOnly) {
  std::vector<HWND> out;
  Wnd* c = W(m.self);
  if (!c) return out;
  for (HWND h : c->children) {
    if (!Holds(m, h)) continue;
    Wnd* w = W(h);
    if (!(w->style & WS_VISIBLE)) continue;
    if (enabledOnly && (w->style & WS_DISABLED)) continue;
    out.push_back(h);
  }
  return out;
}

RECT ClientArea(const MdiClient& m) {
  RECT r{};
  GetClientRect(m.self, &r);
  return r;
}

// ---- The frame's caption ---------------------------------------------------------------

void ShowFrameTitle(MdiClient& m) {
  if (!W(m.frame)) return;
  std::string title = m.frameTitle;
  if (m.maxChild && W(m.maxChild)) {
    const std::string& child = W(m.maxChild)->text;
    if (!child.empty()) title += " - " + child;
  }
  // Straight to the default handling: the frame's own caption is kept in
  // the record, the composed one only shows.
  DefWindowProc(m.frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()));
}

// ---- The window menu and the maximised child's items in the menu bar -----------------------
// The window menu ends, after a separator, in "&1 Title" ... "&9 Title"
// for the first nine visible children (their own ids) and, beyond nine,
// "&More Windows..." with the id after them; the active child is checked.
constexpr UINT kListed = 9;

void Activate(MdiClient& m, HWND child);

void RemoveWindowList(MdiClient& m) {
  if (m.listMenu && IsMenu(m.listMenu)) {
    for (int i = GetMenuItemCount(m.listMenu) - 1; i >= 0; --i) {
      UINT id = GetMenuItemID(m.listMenu, i);
      if (id >= m.idFirst && id < m.listEnd) RemoveMenu(m.listMenu, static_cast<UINT>(i), MF_BYPOSITION);
    }
    int last = GetMenuItemCount(m.listMenu) - 1;
    if (m.listSeparator && last >= 0 &&
        (GetMenuState(m.listMenu, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
      RemoveMenu(m.listMenu, static_cast<UINT>(last), MF_BYPOSITION);
  }
  m.listSeparator = false;
  m.listEnd = 0;
  m.listMenu = HMENU();
}

void RefreshWindowList(MdiClient& m) {
  RemoveWindowList(m);
  if (!m.windowMenu || !IsMenu(m.windowMenu)) return;
  std::vector<HWND> shown;
  for (HWND h : m.children)
    if (Visible(h)) shown.push_back(h);
  if (shown.empty()) return;
  m.listMenu = m.windowMenu;
  if (GetMenuItemCount(m.listMenu) > 0) {
    AppendMenu(m.listMenu, MF_SEPARATOR, 0, nullptr);
    m.listSeparator = true;
  }
  for (size_t i = 0; i < shown.size() && i < kListed; ++i) {
    Wnd* w = W(shown[i]);
    std::string text = "&" + std::to_string(i + 1) + " " + w->text;
    UINT flags = MF_STRING | (shown[i] == m.active ? MF_CHECKED : MF_UNCHECKED);
    AppendMenu(m.listMenu, flags, w->id, text.c_str());
    m.listEnd = std::max<UINT>(m.listEnd, w->id + 1u);
  }
  if (shown.size() > kListed) {
    AppendMenu(m.listMenu, MF_STRING, m.idFirst + kListed, "&More Windows...");
    m.listEnd = std::max<UINT>(m.listEnd, m.idFirst + kListed + 1);
  }
}

// The maximised child's system menu opens from the first item of the
// frame's menu bar and its restore box sits at the bar's right end.
void RemoveMaximizedItems(MdiClient& m) {
  HMENU bar = m.decorMenu;
  m.decorMenu = HMENU();
  if (!bar || !IsMenu(bar)) return;
  int n = GetMenuItemCount(bar);
  if (n > 0 && GetMenuItemID(bar, n - 1) == SC_RESTORE) RemoveMenu(bar, static_cast<UINT>(n - 1), MF_BYPOSITION);
  if (GetMenuItemCount(bar) > 0 && (GetMenuState(bar, 0, MF_BYPOSITION) & MF_POPUP) &&
      GetSubMenu(bar, 0) == m.decorSysMenu)
    RemoveMenu(bar, 0, MF_BYPOSITION);  // the popup stays the child's
  m.decorSysMenu = HMENU();
}

void ShowMaximizedItems(MdiClient& m, HWND child) {
  RemoveMaximizedItems(m);
  HMENU bar = W(m.frame) ? GetMenu(m.frame) : HMENU();
  if (child && W(child) && bar && IsMenu(bar)) {
    HMENU sys = (W(child)->style & WS_SYSMENU) ? GetSystemMenu(child, FALSE) : HMENU();
    if (sys) {
      HBITMAP box = SystemBitmap(OBM_CLOSE);
      InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, sys.value,
                 reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(box.value)));
      m.decorSysMenu = sys;
    }
    HBITMAP restore = SystemBitmap(OBM_RESTORE);
    AppendMenu(bar, MF_BITMAP | MF_HELP, SC_RESTORE, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(restore.value)));
    m.decorMenu = bar;
  }
  if (W(m.frame)) DrawMenuBar(m.frame);
}

// "&More Windows...": a list of every child to pick the one to activate.
constexpr WORD kMoreList = 100;

BOOL MoreWindowsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      MdiClient* m = ClientRec(HWND(static_cast<uint16_t>(lParam)));
      if (!m) return TRUE;
      HWND list = GetDlgItem(dlg, kMoreList);
      for (HWND h : m->children) {
        if (!Visible(h)) continue;
        int i = static_cast<int>(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(h)->text.c_str())));
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(i), h.value);
        if (h == m->active) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      }
      if (SendMessage(list, LB_GETCURSEL, 0, 0) < 0) SendMessage(list, LB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (wParam == IDOK || (wParam == kMoreList && HIWORD(lParam) == LBN_DBLCLK)) {
        HWND list = GetDlgItem(dlg, kMoreList);
        LRESULT i = SendMessage(list, LB_GETCURSEL, 0, 0);
        LRESULT h = i >= 0 ? SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) : 0;
        EndDialog(dlg, static_cast<int>(h));
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

std::vector<uint8_t> MoreWindowsTemplate() {
  DialogTemplateWriter t;
  t.Head(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 160, 100, "Select Window", 8, "Helv");
  t.Item(6, 6, 148, 70, kMoreList, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, kTemplateListBox, "");
  t.Item(30, 80, 40, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, kTemplateButton, "OK");
  t.Item(90, 80, 40, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, kTemplateButton, "Cancel");
  return t.b;
}

void MoreWindows(MdiClient& m) {
  HWND client = m.self;
  int picked = DialogBoxFromBytes(MoreWindowsTemplate(), m.frame, MoreWindowsProc, client.value);
  MdiClient* mp = ClientRec(client);
  HWND child(static_cast<uint16_t>(picked > 0 ? picked : 0));
  if (!mp || !child || !Holds(*mp, child)) return;
  if (IsIconic(child)) Send(child, WM_SYSCOMMAND, SC_RESTORE, 0);
  if ((mp = ClientRec(client))) Activate(*mp, child);
}

// ---- Activation ---------------------------------------------------------------------------

void UpdateScrollBars(MdiClient& m);

bool FrameActive(const MdiClient& m) { return GetActiveWindow() == m.frame; }

void Maximize(HWND child) { ShowWindow(child, SW_SHOWMAXIMIZED); }

// Makes `child` (or nothing) the active child: the old one hears that it
// lost the activation, the new one comes to the top of the z-order, shows
// an active caption, hears WM_MDIACTIVATE and takes the focus when the
// frame is active. A maximised state carries over to the new child.
void Activate(MdiClient& m, HWND child) {
  HWND client = m.self;
  HWND old = m.active;
  if (old == child) {
    if (child && FrameActive(m) && GetFocus() != child && !IsChild(child, GetFocus())) SetFocus(child);
    return;
  }
  if (old && !W(old)) old = HWND();
  bool carryMax = old && IsZoomed(old) && child && !IsZoomed(child) && (W(child)->style & WS_MAXIMIZEBOX);
  m.active = child;
  if (carryMax) {
    Maximize(child);
    if (!(ClientRec(client))) return;
  }
  if (old && W(old)) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child.value, old.value));
  }
  MdiClient* mp = ClientRec(client);
  if (!mp || mp->active != child) return;
  if (child && W(child)) {
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The caption shows active while the frame is (DefFrameProc passes
    // the frame's WM_NCACTIVATE on).
    Send(child, WM_NCACTIVATE, FrameActive(*mp) ? TRUE : FALSE, 0);
    Send(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child.value, old.value));
    mp = ClientRec(client);
    if (!mp || mp->active != child) return;
    if (FrameActive(*mp) && W(child)) {
      HWND f = GetFocus();
      if (f != child && !IsChild(child, f)) SetFocus(child);
    }
  }
  if ((mp = ClientRec(client))) RefreshWindowList(*mp);
}

// The child to activate when `child` goes away or hides: the next visible
// one in z-order.
HWND NextAfter(const MdiClient& m, HWND child) {
  for (HWND h : ZOrder(m, false))
    if (h != child) return h;
  return HWND();
}

// Bookkeeping for a child leaving the client: the activation moves on,
// the list closes its gap, the menus follow.
void ChildGoing(MdiClient& m, HWND child) {
  auto it = std::find(m.children.begin(), m.children.end(), child);
  if (it == m.children.end()) return;
  HWND client = m.self;
  if (m.active == child) {
    HWND next = NextAfter(m, child);
    if (next) {
      Activate(m, next);
    } else {
      m.active = HWND();
      if (W(child)) {
        Send(child, WM_NCACTIVATE, FALSE, 0);
        Send(child, WM_MDIACTIVATE, FALSE, MAKELPARAM(0, child.value));
      }
    }
  }
  MdiClient* mp = ClientRec(client);
  if (!mp) return;
  it = std::find(mp->children.begin(), mp->children.end(), child);
  if (it == mp->children.end()) return;
  mp->children.erase(it);
  for (size_t i = 0; i < mp->children.size(); ++i)
    if (Wnd* w = W(mp->children[i])) w->id = static_cast<WORD>(mp->idFirst + i);
  if (mp->maxChild == child) {
    mp->maxChild = HWND();
    ShowMaximizedItems(*mp, HWND());
    ShowFrameTitle(*mp);
  }
  if (mp->active == child) mp->active = HWND();
  HWND f = GetFocus();
  if (f && (f == child || IsChild(child, f))) SetFocus(client);
  RefreshWindowList(*mp);
  UpdateScrollBars(*mp);
}

// Notices a change of a child's maximised or visible state.
void SyncChild(MdiClient& m, HWND child) {
  HWND client = m.self;
  bool zoomed = IsZoomed(child) && Visible(child);
  if (zoomed && m.maxChild != child) {
    HWND previous = m.maxChild;
    m.maxChild = child;
    if (previous && W(previous) && IsZoomed(previous)) ShowWindow(previous, SW_RESTORE);
    MdiClient* mp = ClientRec(client);
    if (!mp) return;
    ShowMaximizedItems(*mp, child);
    ShowFrameTitle(*mp);
    if (mp->active != child) Activate(*mp, child);
  } else if (!zoomed && m.maxChild == child) {
    m.maxChild = HWND();
    ShowMaximizedItems(m, HWND());
    ShowFrameTitle(m);
  }
  MdiClient* mp = ClientRec(client);
  if (!mp) return;
  if (!Visible(child) && mp->active == child) {
    if (HWND next = NextAfter(*mp, child)) Activate(*mp, next);
  } else if (Visible(child) && (!mp->active || !Visible(mp->active))) {
    Activate(*mp, child);
  }
  if ((mp = ClientRec(client))) {
    RefreshWindowList(*mp);
    UpdateScrollBars(*mp);
  }
}

// ---- The client's scroll bars -------------------------------------------------------------
// A bar the client was created with shows while visible children reach
// outside its client area in that direction (never with a maximised
// child). Its range runs over the children's extent and the client area
// together, in pixels, with the position at the client area's current
// place; scrolling moves the children.

void UpdateScrollBars(MdiClient& m) {
  if (!m.scrollBars || m.scrolling || m.inScrollUpdate) return;
  Wnd* cw = W(m.self);
  if (!cw) return;
  m.inScrollUpdate = true;
  HWND client = m.self;
  RECT area = ClientArea(m);
  // The area without the bars now shown.
  int fullW = area.right + ((cw->style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int fullH = area.bottom + ((cw->style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  bool any = false;
  RECT box{0, 0, 0, 0};
  bool maximized = m.maxChild && W(m.maxChild) && IsZoomed(m.maxChild) && Visible(m.maxChild);
  if (!maximized) {
    for (HWND h : ZOrder(m, false)) {
      RECT r;
      GetWindowRect(h, &r);
      MapWindowPoints(HWND(), client, reinterpret_cast<POINT*>(&r), 2);
      if (!any) box = r;
      else UnionRect(&box, &box, &r);
      any = true;
    }
  }
  bool needH = false, needV = false;
  if (any) {
    // Each bar takes room from the other direction; two passes settle it.
    for (int pass = 0; pass < 2; ++pass) {
      int w = fullW - (needV ? GetSystemMetrics(SM_CXVSCROLL) : 0);
      int h = fullH - (needH ? GetSystemMetrics(SM_CYHSCROLL) : 0);
      needH = (m.scrollBars & WS_HSCROLL) && (box.left < 0 || box.right > w);
      needV = (m.scrollBars & WS_VSCROLL) && (box.top < 0 || box.bottom > h);
    }
  }
  int w = fullW - (needV ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int h = fullH - (needH ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  struct Bar {
    int bar;
    bool need;
    int lo, hi, size;
  } bars[] = {{SB_HORZ, needH, std::min(0, static_cast<int>(box.left)), std::max(w, static_cast<int>(box.right)), w},
              {SB_VERT, needV, std::min(0, static_cast<int>(box.top)), std::max(h, static_cast<int>(box.bottom)), h}};
  for (const Bar& b : bars) {
    if (!W(client)) break;
    if (b.need) {
      SetScrollRange(client, b.bar, b.lo, b.hi - b.size, FALSE);
      SetScrollPos(client, b.bar, 0, TRUE);
    } else {
      SetScrollRange(client, b.bar, 0, 0, FALSE);
    }
  }
  if (MdiClient* mp = ClientRec(client)) mp->inScrollUpdate = false;
}

LRESULT OnScroll(MdiClient& m, int bar, WPARAM code, LPARAM lParam) {
  HWND client = m.self;
  int lo = 0, hi = 0;
  GetScrollRange(client, bar, &lo, &hi);
  int pos = GetScrollPos(client, bar);
  RECT area = ClientArea(m);
  int page = bar == SB_HORZ ? area.right : area.bottom;
  int line = GetSystemMetrics(bar == SB_HORZ ? SM_CXHSCROLL : SM_CYVSCROLL);
  int to = pos;
  switch (code) {
    case SB_LINEUP: to = pos - line; break;
    case SB_LINEDOWN: to = pos + line; break;
    case SB_PAGEUP: to = pos - page; break;
    case SB_PAGEDOWN: to = pos + page; break;
    case SB_THUMBPOSITION: to = static_cast<int16_t>(LOWORD(lParam)); break;
    case SB_TOP: to = lo; break;
    case SB_BOTTOM: to = hi; break;
    default: return 0;  // the thumb's tracking and the end of a scroll move nothing
  }
  to = std::clamp(to, std::min(lo, hi), std::max(lo, hi));
  if (to == pos) return 0;
  int d = pos - to;
  m.scrolling = true;
  ScrollWindowEx(client, bar == SB_HORZ ? d : 0, bar == SB_VERT ? d : 0, nullptr, nullptr, HRGN(), nullptr,
                 SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  if (MdiClient* mp = ClientRec(client)) {
    mp->scrolling = false;
    UpdateScrollBars(*mp);
  }
  return 0;
}

// ---- The client's messages -------------------------------------------------------------------

LRESULT OnCreate(HWND hwnd, const CREATESTRUCT* cs) {
  MdiClient m;
  m.self = hwnd;
  Wnd* w = W(hwnd);
  m.frame = w->parent;
  if (cs && cs->lpCreateParams) {
    const auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
    m.windowMenu = ccs->hWindowMenu;
    m.idFirst = ccs->idFirstChild;
  }
  if (cs) m.scrollBars = static_cast<DWORD>(cs->style) & (WS_HSCROLL | WS_VSCROLL);
  if (Wnd* f = W(m.frame)) m.frameTitle = f->text;
  g_clients[hwnd.value] = m;
  return 0;
}

// The cascade's staircase, used for new children and by WM_MDICASCADE:
// each place one caption and frame further down and right, as many places
// as fit in the upper half of `height`.
int CascadeStep() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }
int CascadePlaces(int height) { return std::max(1, (height / 2) / std::max(1, CascadeStep())); }

LRESULT OnMdiCreate(MdiClient& m, const MDICREATESTRUCT* mcs) {
  if (!mcs || !mcs->szClass) return 0;
  HWND client = m.self;
  Wnd* cw = W(client);
  DWORD style = static_cast<DWORD>(mcs->style);
  if (cw->style & MDIS_ALLCHILDSTYLES) {
    style |= WS_CHILD | WS_CLIPSIBLINGS;
  } else {
    style = (style & (WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL | WS_DISABLED)) | WS_CHILD |
            WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  }
  bool wantMax = style & WS_MAXIMIZE;
  bool wantMin = style & WS_MINIMIZE;
  // A new child joins a maximised one maximised.
  if (m.maxChild && IsZoomed(m.maxChild) && (style & WS_MAXIMIZEBOX) && !wantMin) wantMax = true;
  style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
  style |= WS_VISIBLE;

  RECT area = ClientArea(m);
  int aw = area.right, ah = area.bottom;
  // The default may come as the 16-bit value too.
  auto norm = [](int v) { return v == static_cast<int16_t>(0x8000) ? CW_USEDEFAULT : v; };
  int x = norm(mcs->x), y = norm(mcs->y), cx = norm(mcs->cx), cy = norm(mcs->cy);
  if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
    int pos = (m.cascadeNext++ % CascadePlaces(ah)) * CascadeStep();
    if (x == CW_USEDEFAULT) x = pos;
    if (y == CW_USEDEFAULT) y = pos;
  }
  if (cx == CW_USEDEFAULT) cx = std::max(aw * 3 / 4, GetSystemMetrics(SM_CXMINTRACK));
  if (cy == CW_USEDEFAULT) cy = std::max(ah * 3 / 4, GetSystemMetrics(SM_CYMINTRACK));

  UINT id = m.idFirst + static_cast<UINT>(m.children.size());
  HWND child = CreateWindowEx(0, mcs->szClass, mcs->szTitle, style & ~WS_VISIBLE, x, y, cx, cy, client, HMENU(id),
                              mcs->hOwner, const_cast<MDICREATESTRUCT*>(mcs));
  MdiClient* mp = ClientRec(client);
  if (!child || !mp) return 0;
  Wnd* w = W(child);
  w->id = static_cast<WORD>(mp->idFirst + mp->children.size());
  mp->children.push_back(child);
  // A document window closes with Ctrl+F4 and hands on to the next one.
  if (HMENU sys = (w->style & WS_SYSMENU) ? GetSystemMenu(child, FALSE) : HMENU()) {
    ModifyMenu(sys, SC_CLOSE, MF_BYCOMMAND | MF_STRING, SC_CLOSE, "&Close\tCtrl+F4");
    ModifyMenu(sys, SC_TASKLIST, MF_BYCOMMAND | MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
  }
  if (!(mp = ClientRec(client)) || !W(child)) return 0;
  if (wantMin) {
    ShowWindow(child, SW_SHOWMINNOACTIVE);
  } else if (wantMax) {
    ShowWindow(child, SW_SHOWMAXIMIZED);
  } else {
    ShowWindow(child, SW_SHOW);
  }
  if (!(mp = ClientRec(client)) || !W(child)) return 0;
  SyncChild(*mp, child);
  if (!(mp = ClientRec(client)) || !W(child)) return 0;
  Activate(*mp, child);
  return static_cast<LRESULT>(child.value);
}

LRESULT OnMdiDestroy(MdiClient& m, HWND child) {
  if (!Holds(m, child)) return 0;
  ChildGoing(m, child);
  DestroyWindow(child);
  return 0;
}

LRESULT OnMdiNext(MdiClient& m, HWND child, bool previous) {
  if (!child) child = m.active;
  std::vector<HWND> z = ZOrder(m, true);
  if (z.size() < 2) return 0;
  auto it = std::find(z.begin(), z.end(), child);
  size_t i = it == z.end() ? 0 : static_cast<size_t>(it - z.begin());
  HWND client = m.self;
  if (previous) {
    HWND target = z[(i + z.size() - 1) % z.size()];
    Activate(m, target);
  } else {
    HWND target = z[(i + 1) % z.size()];
    Activate(m, target);
    if (ClientRec(client) && W(child))
      SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return 0;
}

// Restores a maximised child before the windows are arranged.
void RestoreMaximized(MdiClient& m) {
  if (m.maxChild && W(m.maxChild) && IsZoomed(m.maxChild)) ShowWindow(m.maxChild, SW_RESTORE);
}

// Puts the minimised children in rows along the bottom of the client,
// in z-order; returns the height their rows take.
int ArrangeIcons(MdiClient& m) {
  RECT area = ClientArea(m);
  int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
  int ix = GetSystemMetrics(SM_CXICON), iy = GetSystemMetrics(SM_CYICON);
  int perRow = std::max(1, area.right / std::max(1, sx));
  int slot = 0;
  for (HWND h : ZOrder(m, false)) {
    Wnd* w = W(h);
    if (!w || !(w->style & WS_MINIMIZE)) continue;
    POINT p{(slot % perRow) * sx + (sx - ix) / 2, area.bottom - (slot / perRow + 1) * sy + (sy - iy) / 2};
    w->iconPos = p;
    SetWindowPos(h, HWND(), p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ++slot;
  }
  return slot == 0 ? 0 : ((slot + perRow - 1) / perRow) * sy;
}

// The children to arrange: visible, not minimised, in z-order.
std::vector<HWND> Arrangeable(const MdiClient& m, bool skipDisabled) {
  std::vector<HWND> out;
  for (HWND h : ZOrder(m, skipDisabled))
    if (!IsIconic(h)) out.push_back(h);
  return out;
}

LRESULT OnCascade(MdiClient& m) {
  HWND client = m.self;
  RestoreMaximized(m);
  MdiClient* mp = ClientRec(client);
  if (!mp) return FALSE;
  int iconRows = ArrangeIcons(*mp);
  std::vector<HWND> kids = Arrangeable(*mp, true);
  if (kids.empty()) return FALSE;
  RECT area = ClientArea(*mp);
  int ah = std::max(0, static_cast<int>(area.bottom) - iconRows);
  int step = CascadeStep();
  int fits = CascadePlaces(ah);
  int used = std::min(static_cast<int>(kids.size()), fits);
  int cx = std::max(static_cast<int>(area.right) - (used - 1) * step, GetSystemMetrics(SM_CXMINTRACK));
  int cy = std::max(ah - (used - 1) * step, GetSystemMetrics(SM_CYMINTRACK));
  // The bottom of the z-order takes the first place, the active child the
  // last one, in front.
  int n = static_cast<int>(kids.size());
  for (int i = 0; i < n; ++i) {
    HWND h = kids[static_cast<size_t>(n - 1 - i)];
    if (!W(h)) continue;
    int pos = (i % fits) * step;
    SetWindowPos(h, HWND_TOP, pos, pos, cx, cy, SWP_NOACTIVATE);
  }
  if ((mp = ClientRec(client)) && mp->active && W(mp->active))
    SetWindowPos(mp->active, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return TRUE;
}

LRESULT OnTile(MdiClient& m, WPARAM how) {
  HWND client = m.self;
  RestoreMaximized(m);
  MdiClient* mp = ClientRec(client);
  if (!mp) return FALSE;
  int iconRows = ArrangeIcons(*mp);
  std::vector<HWND> kids = Arrangeable(*mp, how & MDITILE_SKIPDISABLED);
  if (kids.empty()) return FALSE;
  RECT area = ClientArea(*mp);
  int aw = area.right, ah = std::max(0, static_cast<int>(area.bottom) - iconRows);
  int n = static_cast<int>(kids.size());
  // The windows go into `groups` bands of `per` windows each; the last
  // bands hold one window fewer when n does not fill the grid. Vertical
  // tiling makes the bands columns (windows side by side), horizontal
  // tiling makes them rows.
  bool horizontal = how & MDITILE_HORIZONTAL;
  int per = static_cast<int>(std::sqrt(static_cast<double>(n)));
  while ((per + 1) * (per + 1) <= n) ++per;
  while (per * per > n) --per;
  per = std::max(1, per);
  int groups = (n + per - 1) / per;
  int shortBands = groups * per - n;
  int k = 0;
  for (int g = 0; g < groups; ++g) {
    int inBand = per - (g >= groups - shortBands ? 1 : 0);
    for (int j = 0; j < inBand && k < n; ++j, ++k) {
      RECT r;
      if (horizontal) {
        r = RECT{aw * j / inBand, ah * g / groups, aw * (j + 1) / inBand, ah * (g + 1) / groups};
      } else {
        r = RECT{aw * g / groups, ah * j / inBand, aw * (g + 1) / groups, ah * (j + 1) / inBand};
      }
      HWND h = kids[static_cast<size_t>(k)];
      if (W(h)) SetWindowPos(h, HWND(), r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return TRUE;
}

// Win16 form: wParam fRefresh, lParam MAKELONG(frame menu, window menu).
// Refreshing only rebuilds the window list; otherwise the new frame menu
// becomes the frame's bar (with the maximised child's items moved over)
// and the new window menu takes the list. The old frame menu comes back.
LRESULT OnSetMenu(MdiClient& m, BOOL refresh, HMENU frameMenu, HMENU windowMenu) {
  HMENU old = W(m.frame) ? GetMenu(m.frame) : HMENU();
  if (refresh) {
    RefreshWindowList(m);
    return old.value;
  }
  if (frameMenu && !IsMenu(frameMenu)) return 0;
  if (windowMenu && !IsMenu(windowMenu)) return 0;
  HWND client = m.self;
  if (frameMenu && frameMenu != old) {
    RemoveMaximizedItems(m);
    SetMenu(m.frame, frameMenu);
    MdiClient* mp = ClientRec(client);
    if (!mp) return old.value;
    if (mp->maxChild && W(mp->maxChild)) ShowMaximizedItems(*mp, mp->maxChild);
  }
  MdiClient* mp = ClientRec(client);
  if (!mp) return old.value;
  if (windowMenu) {
    RemoveWindowList(*mp);
    mp->windowMenu = windowMenu;
  }
  RefreshWindowList(*mp);
  return old.value;
}

// Fits a maximised child to the client after the client changed size.
void RefitMaximized(MdiClient& m) {
  if (!m.maxChild || !W(m.maxChild) || !IsZoomed(m.maxChild)) return;
  MINMAXINFO mmi;
  GetMinMaxInfo(m.maxChild, &mmi);
  if (!W(m.maxChild)) return;
  SetWindowPos(m.maxChild, HWND(), mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // The scroll bars show only while children lie outside; none do yet.
    if (Wnd* w = W(hwnd)) w->style &= ~(WS_HSCROLL | WS_VSCROLL);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  if (msg == WM_CREATE) return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
  MdiClient* m = ClientRec(hwnd);
  if (!m) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_MDICREATE: return OnMdiCreate(*m, reinterpret_cast<const MDICREATESTRUCT*>(lParam));
    case WM_MDIDESTROY: return OnMdiDestroy(*m, HWND(wParam));
    case WM_MDIACTIVATE: {
      HWND child(wParam);
      if (Holds(*m, child)) Activate(*m, child);
      return 0;
    }
    case WM_MDIGETACTIVE:
      return MAKELRESULT(m->active.value, m->active && m->active == m->maxChild && IsZoomed(m->active) ? 1 : 0);
    case WM_MDIMAXIMIZE: {
      HWND child(wParam);
      if (Holds(*m, child)) Maximize(child);
      return 0;
    }
    case WM_MDIRESTORE: {
      HWND child(wParam);
      if (Holds(*m, child)) ShowWindow(child, SW_RESTORE);
      return 0;
    }
    case WM_MDINEXT: return OnMdiNext(*m, HWND(wParam), lParam != 0);
    case WM_HSCROLL: return OnScroll(*m, SB_HORZ, wParam, lParam);
    case WM_VSCROLL: return OnScroll(*m, SB_VERT, wParam, lParam);
    case WM_MDICASCADE: return OnCascade(*m);
    case WM_MDITILE: return OnTile(*m, wParam);
    case WM_MDIICONARRANGE: {
      ArrangeIcons(*m);
      return 0;
    }
    case WM_MDISETMENU: return OnSetMenu(*m, static_cast<BOOL>(wParam), HMENU(LOWORD(lParam)), HMENU(HIWORD(lParam)));
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_DESTROY) ChildGoing(*m, HWND(LOWORD(lParam)));
      return 0;
    case WM_SETFOCUS:
      if (m->active && W(m->active) && !IsIconic(m->active)) SetFocus(m->active);
      return 0;
    case WM_SIZE: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if ((m = ClientRec(hwnd))) RefitMaximized(*m);
      if ((m = ClientRec(hwnd))) UpdateScrollBars(*m);
      return r;
    }
    case WM_DESTROY:
      // The frame's menus outlive the client: they lose its items first.
      RemoveMaximizedItems(*m);
      RemoveWindowList(*m);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
      g_clients.erase(hwnd.value);
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- The default frame and child handling -----------------------------------------------------

// The system command a Ctrl key combination asks of the active child.
UINT SysAccelCommand(const MSG* msg) {
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
  bool alt = HIWORD(msg->lParam) & 0x2000;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  constexpr WPARAM kOemMinus = 0xBD;
  if (alt && !ctrl && (msg->wParam == VK_SUBTRACT || msg->wParam == kOemMinus)) return SC_KEYMENU;
  if (!ctrl || alt) return 0;
  switch (msg->wParam) {
    case VK_F4: return SC_CLOSE;
    case VK_F6:
    case VK_TAB: return shift ? SC_PREVWINDOW : SC_NEXTWINDOW;
  }
  return 0;
}

}  // namespace

// A button going down in `target` activates the MDI child it lies in.
void MdiButtonDown(HWND target) {
  for (HWND h = target; h && W(h) && (W(h)->style & WS_CHILD); h = W(h)->parent) {
    MdiClient* m = ClientOfChild(h);
    if (!m) continue;
    if (m->active != h) Send(h, WM_CHILDACTIVATE, 0, 0);
    return;
  }
}

void RegisterMdiClass() {
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = MdiClientProc;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = "MDICLIENT";
  RegisterClass(&wc);
}

}  // namespace user

using namespace user;

LRESULT DefFrameProc(HWND hwnd, HWND hwndMDIClient, UINT msg, WPARAM wParam, LPARAM lParam) {
  MdiClient* m = ClientRec(hwndMDIClient);
  if (!m) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_COMMAND: {
      UINT id = static_cast<UINT>(wParam);
      // "&More Windows..." is listed while more than nine children show;
      // otherwise its id is a child's like the others (a listed one when
      // hidden children hold lower ids).
      if (id == m->idFirst + kListed &&
          static_cast<size_t>(std::count_if(m->children.begin(), m->children.end(), Visible)) > kListed) {
        MoreWindows(*m);
        return 0;
      }
      if (id >= m->idFirst && id < m->idFirst + m->children.size()) {
        HWND child = m->children[id - m->idFirst];
        if (IsIconic(child)) Send(child, WM_SYSCOMMAND, SC_RESTORE, 0);
        if ((m = ClientRec(hwndMDIClient))) Activate(*m, child);
        return 0;
      }
      if ((id & 0xF000) == 0xF000 && m->maxChild && W(m->maxChild))
        return Send(m->maxChild, WM_SYSCOMMAND, wParam, lParam);
      break;
    }
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED && W(hwndMDIClient))
        MoveWindow(hwndMDIClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (m->active && W(m->active) && !IsIconic(m->active)) SetFocus(m->active);
      else SetFocus(hwndMDIClient);
      return 0;
    case WM_NCACTIVATE:
      if (m->active && W(m->active)) Send(m->active, WM_NCACTIVATE, wParam, 0);
      break;
    case WM_MENUCHAR:
      // Alt+minus: the active child's system menu, from the bar when the
      // child is maximised, else opened on the child itself.
      if (LOWORD(wParam) == '-' && m->active && W(m->active)) {
        if (m->maxChild == m->active && m->decorSysMenu && !(LOWORD(lParam) & MF_POPUP))
          return MAKELRESULT(0, MNC_EXECUTE);
        if (!(LOWORD(lParam) & MF_POPUP)) {
          PostMessage(m->active, WM_SYSCOMMAND, SC_KEYMENU, '-');
          return MAKELRESULT(0, MNC_CLOSE);
        }
      }
      break;
    case WM_SETTEXT: {
      auto* s = reinterpret_cast<const char*>(lParam);
      std::string title = s ? s : "";
      // A caption read back from the frame (to repaint it) carries the
      // maximised child's title: the frame keeps its own part only, so the
      // child's title is never shown twice.
      if (m->maxChild && W(m->maxChild) && !W(m->maxChild)->text.empty()) {
        const std::string suffix = " - " + W(m->maxChild)->text;
        if (title.size() > suffix.size() && title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0)
          title.resize(title.size() - suffix.size());
      }
      m->frameTitle = title;
      ShowFrameTitle(*m);
      return TRUE;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MdiClient* m = ClientOfChild(hwnd);
  if (!m) return DefWindowProc(hwnd, msg, wParam, lParam);
  HWND client = m->self;
  switch (msg) {
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if ((m = ClientRec(client))) {
        if (m->maxChild == hwnd) ShowFrameTitle(*m);
        RefreshWindowList(*m);
      }
      return r;
    }
    case WM_GETMINMAXINFO: {
      // Maximised, the window without its frame and caption covers the
      // client's area: those lie outside it, the scroll bars inside, where
      // the user can reach them.
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
      if (!mmi) return 0;
      RECT r = ClientArea(*m);
      Wnd* w = W(hwnd);
      AdjustWindowRectEx(&r, w->style & ~(WS_HSCROLL | WS_VSCROLL), FALSE, w->exStyle);
      mmi->ptMaxPosition = POINT{r.left, r.top};
      mmi->ptMaxSize = POINT{r.right - r.left, r.bottom - r.top};
      mmi->ptMaxTrackSize.x = std::max(mmi->ptMaxTrackSize.x, mmi->ptMaxSize.x);
      mmi->ptMaxTrackSize.y = std::max(mmi->ptMaxTrackSize.y, mmi->ptMaxSize.y);
      return 0;
    }
    case WM_CHILDACTIVATE:
      if (m->active != hwnd) Activate(*m, hwnd);
      return 0;
    case WM_SETFOCUS:
      if (m->active != hwnd) Activate(*m, hwnd);
      return 0;
    case WM_CLOSE: Send(client, WM_MDIDESTROY, hwnd.value, 0); return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
          if (IsZoomed(hwnd)) return 0;
          Maximize(hwnd);
          return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_SHOWMINNOACTIVE); return 0;
        case SC_CLOSE: Send(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_NEXTWINDOW: Send(client, WM_MDINEXT, hwnd.value, 0); return 0;
        case SC_PREVWINDOW: Send(client, WM_MDINEXT, hwnd.value, 1); return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU:
          // A maximised child has no caption of its own: its menus are
          // the frame's.
          if (IsZoomed(hwnd) && m->frame && W(m->frame)) return Send(m->frame, WM_SYSCOMMAND, wParam, lParam);
          // Minus is the child's key for its own system menu, as the
          // space bar is a top-level window's.
          if ((wParam & 0xFFF0) == SC_KEYMENU && LOWORD(lParam) == '-')
            return DefWindowProc(hwnd, WM_SYSCOMMAND, wParam, ' ');
          break;
      }
      break;
    case WM_MENUCHAR:
      // A letter that no menu of the child knows opens the frame's menu.
      if (m->frame && W(m->frame)) PostMessage(m->frame, WM_SYSCOMMAND, SC_KEYMENU, wParam);
      return MAKELRESULT(0, 1);
    case WM_WINDOWPOSCHANGED: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if ((m = ClientOfChild(hwnd))) SyncChild(*m, hwnd);
      return r;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND hwndClient, const MSG* msg) {
  MdiClient* m = ClientRec(hwndClient);
  if (!m || !msg) return FALSE;
  UINT sc = SysAccelCommand(msg);
  if (!sc) return FALSE;
  HWND child = m->active;
  if (!child || !W(child) || !IsWindowEnabled(child)) return FALSE;
  Send(child, WM_SYSCOMMAND, sc, sc == SC_KEYMENU ? '-' : 0);
  return TRUE;
}
