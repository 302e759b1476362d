// Windows: the window table, creation and destruction, the z-order,
// positions and sizes (SetWindowPos and the calls built on it), showing,
// minimising and maximising, the window words and longs and the
// relations between windows.
//
// Rectangles are kept in screen coordinates, so hit testing and clipping
// need no walk up the parents; the update region is kept in window
// coordinates so it moves with the window.
#include "user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>

namespace user {
namespace {

// The table owns each Wnd, keyed by the handle's value. A Wnd pointer stays good while other
// windows come and go, but it dies when its own entry is erased, so code that has sent a message
// looks its window up again.
std::map<uint16_t, std::unique_ptr<Wnd>> g_wnds;
uint16_t g_nextHandle = 0x0100;
HWND g_desktop;
Cls g_desktopClass;
// The index in this list is the low word of the value handed out. Entries are only ever appended,
// so a value keeps naming the same procedure.
std::vector<WNDPROC> g_procHandles;  // the 32-bit GWL_WNDPROC values
int g_cascade = 0;

constexpr LONG kProcMark = 0x7FFF0000;

RECT Rect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
bool RectsEqual(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(HDC(wParam), &r, SysColorBrush(COLOR_BACKGROUND));
    return 1;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Hands out the next free handle from 0x0100 to 0xFEFF. The 0xFE00 tries are exactly one lap of
// that range, so a null handle means that all are in use. The desktop's 0x0080 lies outside it.
HWND NewHandle() {
  for (int tries = 0; tries < 0xFE00; ++tries) {
    uint16_t h = g_nextHandle++;
    if (g_nextHandle >= 0xFF00) g_nextHandle = 0x0100;
    if (!g_wnds.count(h)) return HWND(h);
  }
  return HWND();
}

// Runs on the first call of W() or Desktop(), so no caller has to set the desktop up. The display
// must be ready first because the desktop takes its size from the screen surface.
void MakeDesktop() {
  EnsureDisplay();
  g_desktopClass.name = "#32769";
  g_desktopClass.wc.lpfnWndProc = DesktopProc;
  g_desktopClass.wc.style = CS_DBLCLKS;
  g_desktopClass.system = true;
  auto w = std::make_unique<Wnd>();
  // W() and Desktop() build the desktop while this is null, so it is set before anything later can
  // ask for a window.
  g_desktop = HWND(0x0080);
  w->self = g_desktop;
  w->cls = &g_desktopClass;
  w->proc = DesktopProc;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  const gdi::Surface& s = gdi::Screen();
  w->rcWindow = w->rcClient = Rect(0, 0, s.width, s.height);
  // The whole desktop starts out as invalid and due for erasing, so its background is still to be
  // painted.
  w->update = gdi::RgnRect(0, 0, s.width, s.height);
  w->erase = true;
  g_wnds[g_desktop.value] = std::move(w);
}

// The window below which `after` puts a window, as an index into the
// parent's list: HWND_TOP 0, HWND_BOTTOM the end, else just below `after`.
size_t InsertIndex(const Wnd* parent, HWND after) {
  // The topmost values are treated like HWND_TOP: the list has no separate band of topmost
  // windows.
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) return 0;
  if (after == HWND_BOTTOM) return parent->children.size();
  auto it = std::find(parent->children.begin(), parent->children.end(), after);
  if (it == parent->children.end()) return 0;
  // Counted in the list as it is now, so the window being placed must already be out of it. With
  // `after` at index 2 the result is 3.
  return static_cast<size_t>(it - parent->children.begin()) + 1;
}

// Climbs from the window through its ancestors, telling each one, and goes on only while the
// window just told is itself a child without WS_EX_NOPARENTNOTIFY. The desktop is never told.
// Handle and id are copied first because a handler may destroy w.
void SendParentNotify(Wnd* w, UINT event) {
  if (!(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
  HWND self = w->self;
  WORD id = w->id;
  HWND p = w->parent;
  while (Wnd* pw = W(p)) {
    if (p == Desktop()) break;
    Send(p, WM_PARENTNOTIFY, event, MAKELPARAM(self.value, id));
    if (!(pw->style & WS_CHILD) || (pw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
    p = pw->parent;
  }
}

// The next window to take the activation when `h` goes away: the
// topmost visible, enabled top-level window other than h, its owner first.
HWND NextToActivate(HWND h) {
  Wnd* w = W(h);
  if (w && w->owner && IsWindowVisible(w->owner) && IsWindowEnabled(w->owner)) return w->owner;
  // The desktop's list runs from top to bottom, so the first match is the topmost candidate.
  for (HWND c : W(Desktop())->children) {
    if (c == h) continue;
    Wnd* cw = W(c);
    if ((cw->style & WS_VISIBLE) && !(cw->style & WS_DISABLED) && !IsChild(h, c)) return c;
  }
  return HWND();
}

// Sends WM_DESTROY to a window before its children, while the Wnd entries are still in the table,
// so handlers can still use their child windows.
void DestroyPhaseOne(HWND h) {
  if (!W(h)) return;
  Send(h, WM_DESTROY, 0, 0);
  Wnd* w = W(h);
  if (!w) return;
  // Read after the message, so children the handler created or destroyed are accounted for, and
  // copied because the handlers called below may change the list.
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) {
    // With the mark set, a DestroyWindow call on this child from a handler returns at once instead
    // of starting a second teardown.
    if (Wnd* cw = W(c)) cw->destroying = true;
    DestroyPhaseOne(c);
  }
}

// Works from the bottom up: the children are gone from the table before their parent gets
// WM_NCDESTROY, the last message sent here before its entry is erased.
void DestroyPhaseTwo(HWND h) {
  Wnd* w = W(h);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) DestroyPhaseTwo(c);
  Send(h, WM_NCDESTROY, 0, 0);
  w = W(h);
  if (!w) return;
  // The other parts drop their references while the Wnd still exists. Erasing the entry frees it,
  // so this must stay last and w must not be used afterwards.
  KillWindowTimers(h);
  ForgetInputWindow(h);
  MenusWindowDestroyed(h);
  ForgetDcs(w);
  RemoveFromParent(w);
  g_wnds.erase(h.value);
}

// The rectangle a minimised window takes: the next free icon slot along
// the bottom of its parent's client area.
RECT IconRect(Wnd* w) {
  POINT pt = w->iconPos;
  // A negative x means that no slot has been chosen yet. The chosen one is stored, so the window
  // goes back to the same place the next time it is minimised.
  if (pt.x < 0) MinimizedPosition(w->self, &pt);
  w->iconPos = pt;
  return Rect(pt.x, pt.y, pt.x + GetSystemMetrics(SM_CXICON), pt.y + GetSystemMetrics(SM_CYICON));
}

RECT ParentRect(const Wnd* w) {  // the window rectangle in parent client coordinates
  POINT o = ParentClientOrigin(w);
  return Rect(w->rcWindow.left - o.x, w->rcWindow.top - o.y, w->rcWindow.right - o.x, w->rcWindow.bottom - o.y);
}

// Minimises, maximises or restores; returns the SetWindowPos flags the
// change needs beyond the new rectangle in `r`.
UINT MinMaximize(Wnd* w, int cmd, RECT* r, bool keepNormal = false) {
  HWND h = w->self;
  bool iconic = w->style & WS_MINIMIZE, zoomed = w->style & WS_MAXIMIZE;
  // The normal rectangle is saved only when the window leaves the normal state. keepNormal covers
  // the step from minimised straight to maximised, where the style already looks normal but the
  // window still has its icon rectangle.
  if (!iconic && !zoomed && !keepNormal) {
    w->normal = ParentRect(w);
    w->normalSet = true;
  }
  switch (cmd) {
    case SW_MINIMIZE:
      // The window is already in the wanted state: these flags tell the caller to keep its
      // rectangle, and r is not written.
      if (iconic) return SWP_NOSIZE | SWP_NOMOVE;
      // Remembered so that a later restore goes back to maximised instead of to the normal
      // rectangle.
      w->restoreToMax = zoomed;
      w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
      *r = IconRect(w);
      return SWP_FRAMECHANGED;
    case SW_MAXIMIZE: {
      if (zoomed) return SWP_NOSIZE | SWP_NOMOVE;
      // A window can refuse to be opened from its icon by answering zero; nothing has been changed
      // by then.
      if (iconic && !Send(h, WM_QUERYOPEN, 0, 0)) return SWP_NOSIZE | SWP_NOMOVE;
      MINMAXINFO mmi;
      GetMinMaxInfo(h, &mmi);
      w = W(h);
      w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
      *r = Rect(mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                mmi.ptMaxPosition.y + mmi.ptMaxSize.y);
      return SWP_FRAMECHANGED;
    }
    default:  // SW_RESTORE
      if (iconic) {
        if (!Send(h, WM_QUERYOPEN, 0, 0)) return SWP_NOSIZE | SWP_NOMOVE;
        w = W(h);
        // The window was maximised before it was minimised. WS_MINIMIZE is cleared first, so the
        // nested call sees neither state and does not send WM_QUERYOPEN a second time, and
        // keepNormal protects the saved rectangle.
        if (w->restoreToMax) {
          w->style &= ~WS_MINIMIZE;
          w->restoreToMax = false;
          return MinMaximize(w, SW_MAXIMIZE, r, true);
        }
      } else if (!zoomed) {
        return SWP_NOSIZE | SWP_NOMOVE;
      }
      w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      *r = w->normal;
      return SWP_FRAMECHANGED;
  }
}

}  // namespace

// Finds a window by handle, or returns null for an unknown one. The pointer is borrowed from the
// table and should not be kept across a call that can run a window procedure.
Wnd* W(HWND hwnd) {
  if (!g_desktop) MakeDesktop();
  auto it = g_wnds.find(hwnd.value);
  return it == g_wnds.end() ? nullptr : it->second.get();
}

HWND Desktop() {
  if (!g_desktop) MakeDesktop();
  return g_desktop;
}

bool IsTopLevel(const Wnd* w) { return w && w->parent == Desktop(); }

// Climbs to the ancestor directly below the desktop. The result is null for the desktop itself and
// for unknown handles.
Wnd* TopLevelOf(HWND hwnd) {
  Wnd* w = W(hwnd);
  while (w && w->self != Desktop() && !IsTopLevel(w)) w = W(w->parent);
  return w && w->self != Desktop() ? w : nullptr;
}

// Stricter than IsWindowVisible: a window also counts as hidden if it or an ancestor has redrawing
// switched off. The desktop is accepted before its own flags are looked at.
bool ReallyVisible(HWND hwnd) {
  for (Wnd* w = W(hwnd); w; w = W(w->parent)) {
    if (w->self == Desktop()) return true;
    if (!(w->style & WS_VISIBLE) || w->redrawOff) return false;
  }
  return false;
}

RECT ClientRectOf(const Wnd* w) {
  return Rect(0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top);
}

POINT ParentClientOrigin(const Wnd* w) {
  Wnd* p = W(w->parent);
  if (!p) return POINT{0, 0};
  return POINT{p->rcClient.left, p->rcClient.top};
}

// Calls the window procedure directly, so it has finished when this returns. The procedure may
// destroy any window, hwnd included. The result is 0 if there is no window or no procedure.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

// Only unlinks the window from the z-order. Its parent field and its own children stay as they
// are, so InsertInParent can put it back elsewhere.
void RemoveFromParent(Wnd* w) {
  if (Wnd* p = W(w->parent)) {
    auto& v = p->children;
    v.erase(std::remove(v.begin(), v.end(), w->self), v.end());
  }
}

// Expects w->parent to be set and the window to be out of the list already; otherwise it would be
// listed twice.
void InsertInParent(Wnd* w, HWND after) {
  Wnd* p = W(w->parent);
  if (!p) return;
  size_t i = InsertIndex(p, after);
  p->children.insert(p->children.begin() + static_cast<long>(i), w->self);
}

// Rectangles are in screen coordinates, so moving a window means shifting those of all its
// descendants too.
void OffsetTree(Wnd* w, int dx, int dy) {
  OffsetRect(&w->rcWindow, dx, dy);
  OffsetRect(&w->rcClient, dx, dy);
  for (HWND c : w->children)
    if (Wnd* cw = W(c)) OffsetTree(cw, dx, dy);
}

// Visits a window before its descendants. The function may destroy windows: the root is looked up
// again after the call, the child list is copied, and handles that have died are skipped.
void ForEachWindow(HWND root, const std::function<void(HWND)>& fn) {
  Wnd* w = W(root);
  if (!w) return;
  fn(root);
  w = W(root);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND c : kids) ForEachWindow(c, fn);
}

// Destroys the top-level windows but keeps the desktop. The list is copied because DestroyWindow
// edits it; a window that already went with its owner is simply not found.
void ResetWindows() {
  Wnd* d = W(Desktop());
  std::vector<HWND> tops = d->children;
  for (HWND h : tops) DestroyWindow(h);
  d = W(Desktop());
  d->children.clear();
  g_cascade = 0;
}

void ScreenResized() {
  Wnd* d = W(Desktop());
  const gdi::Surface& s = gdi::Screen();
  d->rcWindow = d->rcClient = Rect(0, 0, s.width, s.height);
  // The screen was cleared: everything paints again.
  ExposeScreen(gdi::RgnRect(0, 0, s.width, s.height));
  for (HWND h : std::vector<HWND>(d->children))
    if (Wnd* w = W(h))
      if (w->style & WS_MAXIMIZE) {
        MINMAXINFO mmi;
        GetMinMaxInfo(h, &mmi);
        SetWindowPos(h, HWND(), mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
}

// Declared ahead because it and RaiseOwnedAbove call each other.
bool SetWindowPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);

// Popups stay above the window that owns them: those a restack left below
// their owner go back directly above it, in their order.
void RaiseOwnedAbove(HWND owner) {
  Wnd* d = W(Desktop());
  if (!d) return;
  auto at = std::find(d->children.begin(), d->children.end(), owner);
  if (at == d->children.end()) return;
  // Collected before anything moves, since each move below rearranges the desktop's list.
  std::vector<HWND> below;
  for (auto it = at + 1; it != d->children.end(); ++it)
    if (Wnd* o = W(*it); o && o->owner == owner) below.push_back(*it);
  for (HWND popup : below) {
    auto pos = std::find(d->children.begin(), d->children.end(), owner);
    if (pos == d->children.end()) return;
    // The popup is put below the window now just above the owner. With the order O, A, P1, P2 and
    // both P windows owned by O, P1 goes to the top, then P2 goes below P1, which gives P1, P2, O,
    // A.
    HWND above = pos == d->children.begin() ? HWND_TOP : *(pos - 1);
    // This call raises the popup's own popups in turn, so chains of owners come out in order as
    // well.
    SetWindowPosInternal(popup, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// The one path for moving, sizing, restacking, showing and hiding. It settles the request with the
// window, works out the client area, applies the change, repaints, and then handles notification,
// activation and focus. Positions are in the parent's client coordinates. It returns false if the
// window is missing or dies before the change is applied, and true if it dies in
// WM_WINDOWPOSCHANGED.
bool SetWindowPosInternal(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Wnd* w = W(hwnd);
  if (!w || hwnd == Desktop()) return false;
  RECT pr = ParentRect(w);
  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  // The current values replace the ignored arguments, so the new rectangle can be worked out the
  // same way in all cases.
  if (flags & SWP_NOMOVE) {
    wp.x = pr.left;
    wp.y = pr.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = pr.right - pr.left;
    wp.cy = pr.bottom - pr.top;
  }
  bool wasVisible = w->style & WS_VISIBLE;
  // Showing a visible window or hiding a hidden one is dropped, so the tests of these flags
  // further down stand for a real change.
  if ((wp.flags & SWP_SHOWWINDOW) && wasVisible) wp.flags &= ~SWP_SHOWWINDOW;
  if ((wp.flags & SWP_HIDEWINDOW) && !wasVisible) wp.flags &= ~SWP_HIDEWINDOW;
  if (!(wp.flags & SWP_NOZORDER) && (after == hwnd)) wp.flags |= SWP_NOZORDER;
  // The handler gets the request by pointer and may alter it. From here on wp counts, not the
  // arguments.
  Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!(w = W(hwnd))) return false;
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;

  POINT o = ParentClientOrigin(w);
  RECT newWindow = Rect(o.x + wp.x, o.y + wp.y, o.x + wp.x + wp.cx, o.y + wp.y + wp.cy);
  RECT oldWindow = w->rcWindow, oldClient = w->rcClient;
  bool moved = newWindow.left != oldWindow.left || newWindow.top != oldWindow.top;
  bool sized = (newWindow.right - newWindow.left) != (oldWindow.right - oldWindow.left) ||
               (newWindow.bottom - newWindow.top) != (oldWindow.bottom - oldWindow.top);
  bool frame = wp.flags & SWP_FRAMECHANGED;
  // The old visible region has to be taken now, before the rectangles, the style and the z-order
  // change.
  bool visibleBefore = ReallyVisible(hwnd);
  Region visOld = visibleBefore ? VisibleRegion(hwnd, false, false) : Region{};

  // After a plain move the client area just shifts with the window, and the window procedure is
  // not asked.
  RECT newClient = oldClient;
  OffsetRect(&newClient, newWindow.left - oldWindow.left, newWindow.top - oldWindow.top);
  if (sized || frame) {
    // All three rectangles are in parent client coordinates: the proposed window, the old window
    // and the old client area. The answer comes back in the first one. With the parent's origin at
    // 100 and a proposed left of 10, an answer of 14 puts the client's left edge at 114 on the
    // screen.
    NCCALCSIZE_PARAMS p{};
    RECT pw = Rect(wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy);
    p.rgrc[0] = pw;
    p.rgrc[1] = pr;
    p.rgrc[2] = Rect(oldClient.left - o.x, oldClient.top - o.y, oldClient.right - o.x, oldClient.bottom - o.y);
    p.lppos = &wp;
    Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    if (!(w = W(hwnd))) return false;
    newClient = Rect(p.rgrc[0].left + o.x, p.rgrc[0].top + o.y, p.rgrc[0].right + o.x, p.rgrc[0].bottom + o.y);
  }

  // Apply: the children follow the client area's origin.
  int cdx = newClient.left - oldClient.left, cdy = newClient.top - oldClient.top;
  for (HWND c : w->children)
    if (Wnd* cw = W(c)) OffsetTree(cw, cdx, cdy);
  w->rcWindow = newWindow;
  w->rcClient = newClient;
  bool zChanged = false;
  if (!(wp.flags & SWP_NOZORDER)) {
    Wnd* p = W(w->parent);
    // A reference to the parent's list, so the search after reinserting sees the new order. A
    // window raised from index 2 to 0 counts as changed; one put back in its old place does not.
    auto& v = p->children;
    auto it = std::find(v.begin(), v.end(), hwnd);
    size_t before = static_cast<size_t>(it - v.begin());
    RemoveFromParent(w);
    InsertInParent(w, wp.hwndInsertAfter);
    zChanged = std::find(v.begin(), v.end(), hwnd) - v.begin() != static_cast<long>(before);
  }
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  // A move in the normal state makes the saved normal rectangle stale. While the window is
  // minimised or maximised the saved one must survive, because restoring needs it.
  if (!RectsEqual(newWindow, oldWindow) && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalSet = false;

  bool visibleAfter = ReallyVisible(hwnd);
  Region visNew = visibleAfter ? VisibleRegion(hwnd, false, false) : Region{};
  if (!(wp.flags & SWP_NOREDRAW) && (visibleBefore || visibleAfter) && (moved || sized || frame || zChanged ||
                                                                          (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))) {
    // What the window left uncovered shows what lies below.
    Region exposed = gdi::RgnCombine(visOld, visNew, RGN_DIFF);
    if (!exposed.rects.empty()) ExposeScreen(exposed, hwnd);
    if (visibleAfter) {
      // Bits still valid move with the window; everything else of it is
      // painted again.
      Region keep;
      int dx = newWindow.left - oldWindow.left, dy = newWindow.top - oldWindow.top;
      // A window that was not visible has no bits on the screen worth keeping, and SWP_NOCOPYBITS
      // asks for none to be kept.
      bool redrawAll = (wp.flags & (SWP_SHOWWINDOW | SWP_NOCOPYBITS)) || !visibleBefore;
      UINT cs = w->cls->wc.style;
      int ow = oldClient.right - oldClient.left, oh = oldClient.bottom - oldClient.top;
      int nw = newClient.right - newClient.left, nh = newClient.bottom - newClient.top;
      // Such classes lay out their contents by width or height, so a change in that direction
      // makes the old bits useless.
      if (((cs & CS_HREDRAW) && ow != nw) || ((cs & CS_VREDRAW) && oh != nh)) redrawAll = true;
      if (!redrawAll) {
        // What can be kept is the part visible before, shifted by the move, that is also visible
        // now.
        keep = visOld;
        gdi::RgnOffset(keep, dx, dy);
        keep = gdi::RgnCombine(keep, visNew, RGN_AND);
        // After a change of size or frame only bits inside both the old and the new client area
        // are kept, so the frame is drawn anew. If a client from 0 to 100 grows to 150 without
        // moving, 0 to 100 is kept and the rest repainted.
        if (sized || frame) {
          RECT oc = oldClient;
          OffsetRect(&oc, dx, dy);
          keep = gdi::RgnIntersectRect(keep, newClient);
          keep = gdi::RgnIntersectRect(keep, oc);
        }
        // Without a move the kept bits are already in the right place.
        if (moved && !keep.rects.empty()) CopyScreen(keep, dx, dy);
      }
      Region repaint = gdi::RgnCombine(visNew, keep, RGN_DIFF);
      if (!repaint.rects.empty()) ExposeScreen(repaint);
      if ((sized || frame) && (w = W(hwnd))) w->ncDirty = true;
    }
  }

  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  if (!(w = W(hwnd))) return true;
  // Raising an owner may have left its popups below it, so they are put back above it.
  if (!(wp.flags & SWP_NOZORDER) && IsTopLevel(w)) RaiseOwnedAbove(hwnd);

  // Activation follows showing and hiding of top-level windows.
  if (IsTopLevel(w)) {
    // At most one of three cases applies: a hidden active window passes the activation on, a newly
    // shown one takes it, and a visible one brought to the top takes it. The last two respect
    // SWP_NOACTIVATE; the first does not look at it.
    if ((wp.flags & SWP_HIDEWINDOW) && GetActiveWindow() == hwnd) ActivateWindow(NextToActivate(hwnd), WA_ACTIVE);
    else if ((wp.flags & SWP_SHOWWINDOW) && !(wp.flags & SWP_NOACTIVATE)) ActivateWindow(hwnd, WA_ACTIVE);
    else if (!(wp.flags & (SWP_NOACTIVATE | SWP_NOZORDER | SWP_HIDEWINDOW)) && visibleAfter &&
             (wp.hwndInsertAfter == HWND_TOP || wp.hwndInsertAfter == HWND_TOPMOST))
      ActivateWindow(hwnd, WA_ACTIVE);
  }
  // Input must not stay with a hidden window or its children. A child gives the focus to its
  // parent, other windows drop it.
  if (wp.flags & SWP_HIDEWINDOW) {
    HWND f = GetFocus();
    if (f && (f == hwnd || IsChild(hwnd, f))) {
      Wnd* ww = W(hwnd);
      SetFocus(ww && (ww->style & WS_CHILD) ? ww->parent : HWND());
    }
    if (GetCapture() && (GetCapture() == hwnd || IsChild(hwnd, GetCapture()))) ReleaseCapture();
  }
  return true;
}

}  // namespace user

using namespace user;

// ---- Creation and destruction --------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  Cls* cls = FindClass(className, instance);
  if (!cls) return HWND();
  HWND owner;
  if (style & WS_CHILD) {
    // A child cannot exist without a parent; other windows may be created without one.
    if (!W(parent)) return HWND();
  } else {
    if (parent && W(parent)) {
      // The owner is always a top-level window: if a button in a dialog is passed as parent, the
      // dialog becomes the owner.
      Wnd* top = TopLevelOf(parent);
      owner = top ? top->self : HWND();
    }
    parent = Desktop();
    style |= WS_CLIPSIBLINGS;
    if (!(style & WS_POPUP)) style |= WS_CAPTION;
  }
  int showCmd = SW_SHOW;
  if (!(style & (WS_CHILD | WS_POPUP))) {
    // Overlapped windows cascade from the top left; with a default x, y
    // carries the show command.
    const gdi::Surface& s = gdi::Screen();
    if (x == CW_USEDEFAULT) {
      // The y argument is read as a show command only if x asked for the default place; 0 and
      // CW_USEDEFAULT leave SW_SHOW in force.
      if (y != CW_USEDEFAULT && y != 0) showCmd = y;
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      // The third window lands at two steps from the corner, and the ninth starts at 0 again.
      x = y = (g_cascade++ % 8) * step;
    }
    if (width == CW_USEDEFAULT) {
      width = s.width * 3 / 4;
      height = s.height * 3 / 4;
    }
  } else {
    // Children and popups do not cascade: a default position or size becomes 0.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  HWND h = NewHandle();
  if (!h) return HWND();
  auto owned = std::make_unique<Wnd>();
  Wnd* w = owned.get();
  w->self = h;
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  // The show, minimise and maximise bits are held back until ShowWindow at the end, so the window
  // is still hidden during WM_CREATE and showing it is a real change.
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->exStyle = exStyle;
  w->parent = parent;
  w->owner = owner;
  w->inst = instance;
  // The menu argument has two meanings: a child takes it as its id, other windows as their menu,
  // with the class menu as the fallback.
  if (style & WS_CHILD) w->id = menu.value;
  else w->menu = menu ? menu : ClassMenu(cls, instance);
  w->extra.assign(static_cast<size_t>(cls->wc.cbWndExtra), 0);
  // The entry must exist before the first message, since Send finds the window through the table.
  // The move passes on ownership only, so w still points to the same object.
  g_wnds[h.value] = std::move(owned);
  POINT o = ParentClientOrigin(w);
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // Framed windows are held to the largest tracking size that the window itself reports.
  if (!(style & WS_CHILD) && (style & (WS_THICKFRAME | WS_CAPTION))) {
    MINMAXINFO mmi;
    GetMinMaxInfo(h, &mmi);
    width = std::min(width, static_cast<int>(mmi.ptMaxTrackSize.x));
    height = std::min(height, static_cast<int>(mmi.ptMaxTrackSize.y));
  }
  if (!(w = W(h))) return HWND();
  w->rcWindow = Rect(o.x + x, o.y + y, o.x + x + width, o.y + y + height);
  // Provisional: the real client area is known only after WM_NCCALCSIZE.
  w->rcClient = w->rcWindow;
  // A new child goes below its siblings, so that the z-order (and with it
  // the Tab order IsDialogMessage walks) is the order of creation; a new
  // top-level window comes to the top.
  InsertInParent(w, (w->style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
  // CS_OWNDC gives each window its own DC, while CS_CLASSDC makes one on first use and shares it
  // through the class.
  if (cls->wc.style & CS_OWNDC) w->ownDc = GdiCreateScreenDC();
  if ((cls->wc.style & CS_CLASSDC) && !cls->classDc) cls->classDc = GdiCreateScreenDC();

  // Carries the style as requested, including the bits held back above, and the position and size
  // after defaults and limits.
  CREATESTRUCT cs{param, instance, menu, (style & WS_CHILD) ? parent : owner, height, width, y, x,
                  static_cast<LONG>(style), windowName, className, exStyle};
  // A zero answer cancels the creation, as does -1 from WM_CREATE below. The window is already in
  // the table and in its parent's list, so it goes through DestroyWindow.
  if (!Send(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return HWND();
  }
  if (!(w = W(h))) return HWND();
  // With FALSE the message takes a single rectangle: the window goes in and the client area comes
  // out, both in parent client coordinates.
  RECT rc = Rect(x, y, x + width, y + height);
  Send(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
  if (!(w = W(h))) return HWND();
  w->rcClient = Rect(rc.left + o.x, rc.top + o.y, rc.right + o.x, rc.bottom + o.y);
  if (Send(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return HWND();
  }
  if (!(w = W(h))) return HWND();
  Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
  Send(h, WM_MOVE, 0, MAKELPARAM(rc.left, rc.top));
  if (!(w = W(h))) return HWND();
  SendParentNotify(w, WM_CREATE);
  if (!(w = W(h))) return HWND();
  if (style & WS_VISIBLE) {
    if (style & WS_MINIMIZE) showCmd = SW_SHOWMINIMIZED;
    else if (style & WS_MAXIMIZE) showCmd = SW_SHOWMAXIMIZED;
    ShowWindow(h, showCmd);
  }
  // Handlers run while showing may have destroyed the window, so the handle is returned only if it
  // still exists.
  return IsWindow(h) ? h : HWND();
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}

// Notifies the parents, hides the window, passes on the activation, destroys the owned windows,
// and only then takes down the window with its children. Handlers run in between, hence the
// repeated lookups.
BOOL DestroyWindow(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w || hwnd == Desktop()) return FALSE;
  if (w->destroying) return TRUE;
  // Set before the first message, so a handler that calls DestroyWindow on the same window gets
  // TRUE without a second teardown.
  w->destroying = true;
  SendParentNotify(w, WM_DESTROY);
  if (!(w = W(hwnd))) return TRUE;
  // Hidden while it is still in the table, so that SetWindowPosInternal can repaint what it
  // covered and move focus and capture away.
  if (w->style & WS_VISIBLE)
    SetWindowPosInternal(hwnd, HWND(), 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Covers a window that is still active here, such as one that was active without being visible.
  if (GetActiveWindow() == hwnd) ActivateWindow(NextToActivate(hwnd), WA_ACTIVE);
  // Owned windows go first.
  std::vector<HWND> ownedWindows;
  for (HWND c : W(Desktop())->children)
    if (W(c)->owner == hwnd) ownedWindows.push_back(c);
  // The handles were collected first because each of these calls edits the desktop's list.
  for (HWND c : ownedWindows) DestroyWindow(c);
  ClipboardWindowDestroying(hwnd);
  if (!W(hwnd)) return TRUE;
  DestroyPhaseOne(hwnd);
  DestroyPhaseTwo(hwnd);
  return TRUE;
}

// ---- States ----------------------------------------------------------------------------

BOOL IsWindow(HWND hwnd) { return hwnd && W(hwnd) != nullptr; }
BOOL IsWindowVisible(HWND hwnd) {
  for (Wnd* w = W(hwnd); w; w = W(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (w->self == Desktop()) return TRUE;
  }
  return FALSE;
}
BOOL IsWindowEnabled(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w && !(w->style & WS_DISABLED);
}
BOOL IsIconic(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w && (w->style & WS_MINIMIZE);
}
BOOL IsZoomed(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}
// The climb ends at the first window without WS_CHILD, so an owned popup is not a child of its
// owner. A window is not its own child either.
BOOL IsChild(HWND parent, HWND hwnd) {
  Wnd* w = W(hwnd);
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = W(w->parent);
  }
  return FALSE;
}

// Returns whether the window was disabled before; asking for the state it already has sends no
// message.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Wnd* w = W(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    Send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Sent while the window is still enabled, so it can end a mode such as tracking before input
    // is cut off.
    Send(hwnd, WM_CANCELMODE, 0, 0);
    if (!(w = W(hwnd))) return FALSE;
    w->style |= WS_DISABLED;
    HWND f = GetFocus();
    if (f == hwnd || IsChild(hwnd, f)) SetFocus(HWND());
    if (GetCapture() == hwnd) ReleaseCapture();
    Send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

// ---- Showing and placing -------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
  Wnd* w = W(hwnd);
  if (!w || hwnd == Desktop()) return FALSE;
  BOOL wasVisible = (w->style & WS_VISIBLE) != 0;
  bool top = IsTopLevel(w);
  UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER;
  RECT r{};
  bool show = true;
  // Stays -1 when the command does not change the minimised or maximised state.
  int minmax = -1;
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      show = false;
      flags |= SWP_HIDEWINDOW | SWP_NOACTIVATE;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      minmax = SW_MINIMIZE;
      // Of the three minimising commands only SW_SHOWMINIMIZED may leave the window active.
      if (cmd != SW_SHOWMINIMIZED) flags |= SWP_NOACTIVATE;
      break;
    case SW_SHOWMAXIMIZED:
      minmax = SW_MAXIMIZE;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE:
      if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) minmax = SW_RESTORE;
      if (cmd == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE;
      break;
    case SW_SHOWNA:
      flags |= SWP_NOACTIVATE;
      break;
    default:  // SW_SHOW
      break;
  }
  if (show) flags |= SWP_SHOWWINDOW;
  if (!top) flags |= SWP_NOACTIVATE;
  // WM_SHOWWINDOW is sent only when the visibility really changes.
  if (show != static_cast<bool>(wasVisible)) {
    Send(hwnd, WM_SHOWWINDOW, show, 0);
    if (!(w = W(hwnd))) return wasVisible;
  }
  if (minmax >= 0) {
    UINT mf = MinMaximize(w, minmax, &r);
    if (!(w = W(hwnd))) return wasVisible;
    // Without SWP_NOSIZE in the answer, r holds a new rectangle to apply. Otherwise r is still all
    // zeros and the flags set at the start make sure it is ignored.
    if (!(mf & SWP_NOSIZE)) flags &= ~(SWP_NOSIZE | SWP_NOMOVE);
    flags |= mf & SWP_FRAMECHANGED;
  }
  // SWP_NOZORDER is still set, so HWND_TOP has no effect on the stacking here.
  SetWindowPosInternal(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
  if (!(w = W(hwnd))) return wasVisible;
  // Showing again an already visible window still activates it.
  if (top && show && !(flags & SWP_NOACTIVATE) && GetActiveWindow() != hwnd) ActivateWindow(hwnd, WA_ACTIVE);
  if (minmax == SW_MINIMIZE && cmd == SW_MINIMIZE && GetActiveWindow() == hwnd)
    ActivateWindow(NextToActivate(hwnd), WA_ACTIVE);
  return wasVisible;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return SetWindowPosInternal(hwnd, insertAfter, x, y, cx, cy, flags);
}

namespace {
struct DeferredPos {
  std::vector<WINDOWPOS> moves;
};
std::map<uint16_t, DeferredPos> g_defer;
uint16_t g_nextDefer = 1;
}  // namespace

HDWP BeginDeferWindowPos(int count) {
  if (count < 0) return HDWP();
  uint16_t h = g_nextDefer++;
  // The counter wraps from 65535 to 0, and 0 is skipped because it would be the null handle.
  if (!g_nextDefer) g_nextDefer = 1;
  g_defer[h].moves.reserve(static_cast<size_t>(count));
  return HDWP(h);
}

HDWP DeferWindowPos(HDWP dwp, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto it = g_defer.find(dwp.value);
  if (it == g_defer.end()) return HDWP();
  if (!IsWindow(hwnd)) {
    // One dead window drops the whole batch: nothing in it is applied, and the old handle stops
    // working.
    g_defer.erase(it);
    return HDWP();
  }
  for (WINDOWPOS& p : it->second.moves)
    if (p.hwnd == hwnd) {
      // A second request for the same window replaces the first entirely, flags included, but
      // keeps its place in the order.
      p = WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags};
      return dwp;
    }
  it->second.moves.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
  return dwp;
}

BOOL EndDeferWindowPos(HDWP dwp) {
  auto it = g_defer.find(dwp.value);
  if (it == g_defer.end()) return FALSE;
  // The batch is taken out and its handle retired before the first move, because the moves run
  // window procedures that may use these functions themselves. The result is TRUE even if a single
  // move fails.
  std::vector<WINDOWPOS> moves = std::move(it->second.moves);
  g_defer.erase(it);
  for (const WINDOWPOS& p : moves) SetWindowPosInternal(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPosInternal(hwnd, HWND(), x, y, width, height,
                              SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Without SWP_NOACTIVATE, a visible top-level window that is raised also becomes the active one.
BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPosInternal(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The result tells whether the window was an icon, not what ShowWindow returned.
BOOL OpenIcon(HWND hwnd) { return IsIconic(hwnd) ? (ShowWindow(hwnd, SW_SHOWNORMAL), TRUE) : FALSE; }
BOOL CloseWindow(HWND hwnd) { return IsWindow(hwnd) ? (ShowWindow(hwnd, SW_MINIMIZE), TRUE) : FALSE; }

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* out) {
  Wnd* w = W(hwnd);
  if (!w || !out) return FALSE;
  out->length = sizeof(WINDOWPLACEMENT);
  out->flags = w->restoreToMax ? WPF_RESTORETOMAXIMIZED : 0;
  out->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                 : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                 : (w->style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                            : SW_HIDE;
  out->ptMinPosition = w->iconPos;
  out->ptMaxPosition = POINT{-1, -1};
  // A minimised or maximised window reports the rectangle it would restore to; otherwise the
  // current one serves.
  out->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->normalSet ? w->normal : ParentRect(w);
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  Wnd* w = W(hwnd);
  if (!w || !wp) return FALSE;
  // IconRect uses this place at the next minimise; a negative x makes it choose a new slot.
  if (wp->flags & WPF_SETMINPOSITION) w->iconPos = wp->ptMinPosition;
  const RECT& r = wp->rcNormalPosition;
  // In these states the rectangle is only stored and takes effect on restore, which the ShowWindow
  // call below may trigger. A normal window moves right away.
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    w->normal = r;
    w->normalSet = true;
  } else {
    SetWindowPosInternal(hwnd, HWND(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, static_cast<int>(wp->showCmd));
  return TRUE;
}

// ---- Geometry -------------------------------------------------------------------------------

void GetWindowRect(HWND hwnd, RECT* rect) {
  // A null handle stands for the desktop, here and in GetClientRect. An unknown one yields an
  // empty rectangle.
  Wnd* w = W(hwnd ? hwnd : Desktop());
  if (rect) *rect = w ? w->rcWindow : RECT{};
}

void GetClientRect(HWND hwnd, RECT* rect) {
  Wnd* w = W(hwnd ? hwnd : Desktop());
  if (rect) *rect = w ? ClientRectOf(w) : RECT{};
}

void ClientToScreen(HWND hwnd, POINT* pt) {
  Wnd* w = W(hwnd);
  if (!w || !pt) return;
  pt->x += w->rcClient.left;
  pt->y += w->rcClient.top;
}

void ScreenToClient(HWND hwnd, POINT* pt) {
  Wnd* w = W(hwnd);
  if (!w || !pt) return;
  pt->x -= w->rcClient.left;
  pt->y -= w->rcClient.top;
}

void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  Wnd* a = W(from ? from : Desktop());
  Wnd* b = W(to ? to : Desktop());
  if (!a || !b || !points) return;
  // The shift is the distance between the two client origins. From an origin at 120 to one at 100,
  // a point at x 5 becomes 25.
  int dx = a->rcClient.left - b->rcClient.left, dy = a->rcClient.top - b->rcClient.top;
  for (UINT i = 0; i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
}

void AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return;
  // A sample window large enough to measure the frame on each side. If its client area came out as
  // 4, 24, 996, 996, the rectangle would grow by 4 on the left, right and bottom and by 24 at the
  // top.
  RECT probe{0, 0, 1000, 1000};
  RECT client = DefaultClientFromWindow(style, exStyle, probe);
  rect->left -= client.left;
  rect->top -= client.top;
  rect->right += probe.right - client.right;
  rect->bottom += probe.bottom - client.bottom;
  // Allows for one row of menu plus its one-pixel line; a menu that wraps to more rows is not
  // accounted for.
  if (menu) rect->top -= GetSystemMetrics(SM_CYMENU) + 1;
}

void AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { AdjustWindowRectEx(rect, style, menu, 0); }

// The deepest visible, enabled window under a screen point whose hit test
// does not say HTTRANSPARENT.
HWND WindowFromPoint(POINT pt) {
  std::function<HWND(HWND)> search = [&](HWND parent) -> HWND {
    Wnd* p = W(parent);
    // Searched from the top down on a copy, since a WM_NCHITTEST handler may change the list.
    for (HWND c : std::vector<HWND>(p->children)) {
      Wnd* w = W(c);
      if (!w || !(w->style & WS_VISIBLE) || !PtInRect(&w->rcWindow, pt)) continue;
      // A disabled child is passed over, so a sibling below or the parent gets the point. A
      // disabled top-level window is returned itself and so still shields what lies behind it.
      if (w->style & WS_DISABLED) {
        if (w->style & WS_CHILD) continue;
        return c;
      }
      // Children are searched only for points in the client area, and never inside an icon.
      if (PtInRect(&w->rcClient, pt) && !(w->style & WS_MINIMIZE))
        if (HWND inner = search(c)) return inner;
      // HTTRANSPARENT is -1. The cast to 16 bits also recognises a procedure that returned it as
      // 0xFFFF.
      if (static_cast<int16_t>(Send(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))) == HTTRANSPARENT) continue;
      return c;
    }
    return HWND();
  };
  HWND h = search(Desktop());
  return h ? h : Desktop();
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Wnd* p = W(parent);
  if (!p) return HWND();
  POINT s{pt.x + p->rcClient.left, pt.y + p->rcClient.top};
  if (!PtInRect(&p->rcWindow, s)) return HWND();
  // Only the direct children are tested, and hidden or disabled ones count too, unlike in
  // WindowFromPoint. The first match is the topmost.
  for (HWND c : p->children) {
    Wnd* w = W(c);
    if (PtInRect(&w->rcWindow, s)) return c;
  }
  return parent;
}

// ---- Relations ----------------------------------------------------------------------------

HWND GetDesktopWindow() { return Desktop(); }

HWND GetParent(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w || hwnd == Desktop()) return HWND();
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
  Wnd* w = W(child);
  if (!newParent) newParent = Desktop();
  Wnd* np = W(newParent);
  // Refuses the window itself and its own descendants as the new parent, which would close the
  // tree into a loop.
  if (!w || !np || child == Desktop() || child == newParent || IsChild(child, newParent)) return HWND();
  HWND old = w->parent;
  bool visible = w->style & WS_VISIBLE;
  // Hidden under the old parent first, so that the area it covered there is repainted before the
  // tree changes.
  if (visible) ShowWindow(child, SW_HIDE);
  if (!(w = W(child))) return HWND();
  RECT pr = ParentRect(w);
  RemoveFromParent(w);
  w->parent = newParent;
  InsertInParent(w, HWND_TOP);
  POINT o = ParentClientOrigin(w);
  // Keeps the position relative to the parent. With a left of 10 and the new parent's client at
  // 200, the window goes to 210 and its children shift with it.
  OffsetTree(w, o.x + pr.left - w->rcWindow.left, o.y + pr.top - w->rcWindow.top);
  if (visible) ShowWindow(child, SW_SHOWNA);
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Wnd* w = W(hwnd);
  if (!w) return HWND();
  if (relation == GW_CHILD) return w->children.empty() ? HWND() : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  // The remaining relations are read from the parent's list, where the front is the top: next is
  // the window below, previous the one above.
  Wnd* p = W(w->parent);
  if (!p) return HWND();
  const auto& v = p->children;
  auto it = std::find(v.begin(), v.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return v.front();
    case GW_HWNDLAST: return v.back();
    case GW_HWNDNEXT: return (it == v.end() || it + 1 == v.end()) ? HWND() : *(it + 1);
    case GW_HWNDPREV: return (it == v.begin() || it == v.end()) ? HWND() : *(it - 1);
  }
  return HWND();
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : Desktop(), GW_CHILD); }
HWND GetNextWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  for (HWND h : W(Desktop())->children) {
    Wnd* w = W(h);
    // A null class or title matches anything. The class is compared without regard to case, the
    // title exactly.
    if (className && strcasecmp(w->cls->name.c_str(), className) != 0) continue;
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return HWND();
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  // Works on a snapshot: windows the callback creates are not reported, and those it destroys are
  // skipped. FALSE means that the callback stopped the run.
  std::vector<HWND> tops = W(Desktop())->children;
  for (HWND h : tops)
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  Wnd* p = W(parent);
  if (!p || !proc) return FALSE;
  // All descendants, not just direct children, are gathered before the first callback, so the
  // callback can change the tree freely.
  std::vector<HWND> all;
  ForEachWindow(parent, [&](HWND h) {
    if (h != parent) all.push_back(h);
  });
  for (HWND h : all)
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

int GetDlgCtrlID(HWND hwnd) {
  Wnd* w = W(hwnd);
  return w ? w->id : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
  Wnd* p = W(dialog);
  if (!p) return HWND();
  // Looks at direct children only and compares the low 16 bits of the id, so -1 finds a child with
  // id 0xFFFF.
  for (HWND c : p->children)
    if (W(c)->id == static_cast<WORD>(id)) return c;
  return HWND();
}

HWND GetLastActivePopup(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w) return HWND();
  return (w->lastPopup && IsWindow(w->lastPopup)) ? w->lastPopup : hwnd;
}

// ---- Words, longs and the procedure ----------------------------------------------------------

namespace {

// Turns a procedure into a value that fits a LONG, since a pointer may not. The same procedure
// always gets the same value; the third one registered gets 0x7FFF0002. The result is 0 for null
// or when the table is full.
LONG ProcToLong(WNDPROC p) {
  if (!p) return 0;
  for (size_t i = 0; i < g_procHandles.size(); ++i)
    if (g_procHandles[i] == p) return kProcMark | static_cast<LONG>(i);
  if (g_procHandles.size() >= 0xFFFF) return 0;
  g_procHandles.push_back(p);
  return kProcMark | static_cast<LONG>(g_procHandles.size() - 1);
}

// Undoes ProcToLong: 0x7FFF0002 looks up index 2, and an index never handed out gives null. A
// value without the mark is taken as a real pointer.
WNDPROC LongToProc(LONG_PTR v) {
  if ((v & ~static_cast<LONG_PTR>(0xFFFF)) == kProcMark) {
    size_t i = static_cast<size_t>(v & 0xFFFF);
    return i < g_procHandles.size() ? g_procHandles[i] : nullptr;
  }
  return reinterpret_cast<WNDPROC>(v);
}

}  // namespace

WORD GetWindowWord(HWND hwnd, int index) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWW_HINSTANCE: return w->inst.value;
    case GWW_HWNDPARENT: return GetParent(hwnd).value;
    case GWW_ID: return w->id;
  }
  // Both bytes must lie within the class's extra bytes: with 4 of them index 2 is accepted and
  // index 3 is not. memcpy is used because the index need not be aligned.
  if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) return 0;
  WORD v;
  std::memcpy(&v, w->extra.data() + index, 2);
  return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  WORD old = GetWindowWord(hwnd, index);
  switch (index) {
    case GWW_HINSTANCE: w->inst = HINSTANCE(value); return old;
    case GWW_ID: w->id = value; return old;
    case GWW_HWNDPARENT:
      // Sets the owner only. A child's parent is not changed here; that is the work of SetParent.
      if (!(w->style & WS_CHILD)) w->owner = HWND(value);
      return old;
  }
  if (index < 0 || static_cast<size_t>(index) + 2 > w->extra.size()) return 0;
  std::memcpy(w->extra.data() + index, &value, 2);
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_WNDPROC: return ProcToLong(w->proc);
  }
  if (index < 0 || static_cast<size_t>(index) + 4 > w->extra.size()) return 0;
  LONG v;
  std::memcpy(&v, w->extra.data() + index, 4);
  return v;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  LONG old = GetWindowLong(hwnd, index);
  switch (index) {
    // The bits are stored as they are, with no message and no repaint. A change to the frame shows
    // in the client area only after a SetWindowPos with SWP_FRAMECHANGED.
    case GWL_STYLE: w->style = static_cast<DWORD>(value); return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWL_WNDPROC:
      // A value that names no procedure leaves the current one in place.
      if (WNDPROC p = LongToProc(value)) w->proc = p;
      return old;
  }
  if (index < 0 || static_cast<size_t>(index) + 4 > w->extra.size()) return 0;
  std::memcpy(w->extra.data() + index, &value, 4);
  return old;
}

// Returns the procedure as a full pointer instead of a marked value. The other indexes go through
// the 32-bit call.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Wnd* w = W(hwnd);
  if (w && index == GWL_WNDPROC) return reinterpret_cast<LONG_PTR>(w->proc);
  return GetWindowLong(hwnd, index);
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Wnd* w = W(hwnd);
  if (w && index == GWL_WNDPROC) {
    LONG_PTR old = reinterpret_cast<LONG_PTR>(w->proc);
    if (WNDPROC p = LongToProc(value)) w->proc = p;
    return old;
  }
  // Values other than the procedure are cut to 32 bits.
  return SetWindowLong(hwnd, index, static_cast<LONG>(value));
}

// Accepts a real pointer as well as a marked value from GetWindowLong, so a subclassing procedure
// can chain to whichever it saved.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC p = LongToProc(reinterpret_cast<LONG_PTR>(proc));
  return p ? p(hwnd, msg, wParam, lParam) : 0;
}

// ---- Text ---------------------------------------------------------------------------------

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied first, so the caller has a valid string even if the window is gone or does not answer.
  buffer[0] = 0;
  return static_cast<int>(Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

void SetWindowText(HWND hwnd, LPCSTR text) { Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
