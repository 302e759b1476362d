// Painting: visible regions, update regions and their invalidation,
// WM_PAINT with BeginPaint/EndPaint, window DCs (common, class and own),
// UpdateWindow, RedrawWindow and scrolling.
//
// A window's visible region is its rectangle cut by every ancestor's
// client area, by the siblings above it (always for top-level windows, with
// WS_CLIPSIBLINGS for child windows) and, when asked, by its own children.
#include "user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace user {
namespace {

// Remembers which window a DC was made for, so ForgetDcs can find it. A DC for the whole screen
// has a null window here.
struct CommonDc {
  HWND hwnd;
};
// The key is the handle value. Own and class DCs are not entered, and that absence is how
// ReleaseDC knows to leave them alone.
std::map<uint16_t, CommonDc> g_commonDcs;  // DCs GetDC handed out, until ReleaseDC

Region RgnOf(const RECT& r) { return gdi::RgnRect(r.left, r.top, r.right, r.bottom); }
bool Empty(const Region& r) { return r.rects.empty(); }

// The parent lists its children from the top down, so the loop stops at the window itself: what
// comes later lies below it. Whole window rectangles are cut, frames included, in screen
// coordinates.
void SubtractSiblingsAbove(Region& rgn, const Wnd* w, bool always) {
  if (!always && !(w->style & WS_CLIPSIBLINGS)) return;
  Wnd* p = W(w->parent);
  if (!p) return;
  for (HWND s : p->children) {
    if (s == w->self) break;
    Wnd* sw = W(s);
    if (sw->style & WS_VISIBLE) rgn = gdi::RgnCombine(rgn, RgnOf(sw->rcWindow), RGN_DIFF);
  }
}

Region ScreenRgn() {
  const gdi::Surface& s = gdi::Screen();
  return gdi::RgnRect(0, 0, s.width, s.height);
}

// The client part of a window-coordinate region, in screen coordinates.
Region WindowToScreen(const Wnd* w, Region r) {
  gdi::RgnOffset(r, w->rcWindow.left, w->rcWindow.top);
  return r;
}

RECT ClientInWindow(const Wnd* w) {
  return RECT{w->rcClient.left - w->rcWindow.left, w->rcClient.top - w->rcWindow.top,
              w->rcClient.right - w->rcWindow.left, w->rcClient.bottom - w->rcWindow.top};
}

// Takes a region in window coordinates, cuts it to the window and adds it to or removes it from
// the update region. It also keeps the flags for erasing, the frame and internal painting in step.
void AddUpdate(Wnd* w, const Region& windowRgn, UINT flags) {
  int ww = w->rcWindow.right - w->rcWindow.left, wh = w->rcWindow.bottom - w->rcWindow.top;
  Region r = gdi::RgnIntersectRect(windowRgn, RECT{0, 0, ww, wh});
  // Validation is handled first and returns, so it wins if both kinds of flag are given. Once
  // nothing is left to paint, the pending erase is dropped too.
  if (flags & RDW_VALIDATE) {
    w->update = gdi::RgnCombine(w->update, r, RGN_DIFF);
    if (Empty(w->update)) w->erase = false;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    return;
  }
  // The mark for an internal paint is set before the empty test, so it works without any area to
  // invalidate.
  if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  if (!(flags & RDW_INVALIDATE) || Empty(r)) return;
  w->update = gdi::RgnCombine(w->update, r, RGN_OR);
  if (flags & RDW_ERASE) w->erase = true;
  RECT c = ClientInWindow(w);
  // Whatever lies outside the client rectangle belongs to the frame. With a client from (4, 23) to
  // (96, 96), an update of rows 0 to 9 leaves a remainder and marks the frame for WM_NCPAINT.
  if (!Empty(gdi::RgnCombine(r, RgnOf(c), RGN_DIFF))) w->ncDirty = true;
}

}  // namespace

// Returns the part of the window that can be seen, in screen coordinates, starting from its client
// or window rectangle. It is empty for an unknown or hidden window.
Region VisibleRegion(HWND hwnd, bool client, bool clipChildren) {
  Wnd* w = W(hwnd);
  if (!w || !ReallyVisible(hwnd)) return Region{};
  Region rgn = RgnOf(client ? w->rcClient : w->rcWindow);
  if (clipChildren)
    for (HWND c : w->children) {
      Wnd* cw = W(c);
      if (cw->style & WS_VISIBLE) rgn = gdi::RgnCombine(rgn, RgnOf(cw->rcWindow), RGN_DIFF);
    }
  // Climbs from the window to the desktop. At each level the parent's client area and the siblings
  // above cut the region, so a child also loses what covers its top-level window.
  for (Wnd* cur = w; cur && cur->self != Desktop(); cur = W(cur->parent)) {
    Wnd* p = W(cur->parent);
    if (!p) break;
    if (p->self == Desktop()) {
      // Top-level windows are cut by the screen surface, and siblings above them count whatever
      // their style.
      rgn = gdi::RgnCombine(rgn, ScreenRgn(), RGN_AND);
      SubtractSiblingsAbove(rgn, cur, true);
    } else {
      rgn = gdi::RgnIntersectRect(rgn, p->rcClient);
      SubtractSiblingsAbove(rgn, cur, false);
    }
  }
  // The loop above does not run for the desktop itself, so its cut to the screen is made here.
  if (hwnd == Desktop()) rgn = gdi::RgnCombine(rgn, ScreenRgn(), RGN_AND);
  return rgn;
}

// Shares out a screen area among the windows that show in it and marks each part for painting and
// erasing. The window passed as except is skipped.
void ExposeScreen(const Region& screen, HWND except) {
  if (Empty(screen)) return;
  ForEachWindow(Desktop(), [&](HWND h) {
    Wnd* w = W(h);
    if (!w || h == except || !ReallyVisible(h)) return;
    // Without WS_CLIPCHILDREN a window also gets the area under its children, since it is the one
    // that paints there first.
    bool clip = h == Desktop() || (w->style & WS_CLIPCHILDREN);
    Region part = gdi::RgnCombine(VisibleRegion(h, false, clip), screen, RGN_AND);
    if (Empty(part)) return;
    // Update regions are kept in window coordinates, so the part is shifted from screen
    // coordinates before it is added.
    gdi::RgnOffset(part, -w->rcWindow.left, -w->rcWindow.top);
    AddUpdate(w, part, RDW_INVALIDATE | RDW_ERASE);
  });
}

// Applies the flags to a window and then, cut to its client area, to its visible children,
// recursively. The region is in window coordinates at each level.
void InvalidateWindow(HWND hwnd, const Region& windowRgn, UINT flags) {
  Wnd* w = W(hwnd);
  if (!w || !ReallyVisible(hwnd)) return;
  AddUpdate(w, windowRgn, flags);
  // RDW_ALLCHILDREN overrides both other conditions. Without it, children are reached unless
  // RDW_NOCHILDREN is given or the parent clips them.
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  RECT c = ClientInWindow(w);
  Region inClient = gdi::RgnIntersectRect(windowRgn, c);
  for (HWND ch : std::vector<HWND>(w->children)) {
    Wnd* cw = W(ch);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    Region part = inClient;
    // Shifts the region from the parent's window coordinates to the child's. With the parent at x
    // = 100 and the child at 130 the shift is -30, so x = 50 becomes 20.
    gdi::RgnOffset(part, w->rcWindow.left - cw->rcWindow.left, w->rcWindow.top - cw->rcWindow.top);
    // Child windows get their frames painted too when their parent's
    // area under them is invalidated.
    InvalidateWindow(ch, part, flags | RDW_FRAME);
  }
}

// Finds the next window that needs WM_PAINT, or a null handle. A parent is found before its
// children, so its painting does not land on top of theirs. A filter limits the result to that
// window and its descendants.
HWND FindPaintWindow(HWND filter) {
  HWND found;
  std::function<bool(HWND)> search = [&](HWND h) -> bool {
    Wnd* w = W(h);
    // A window that is not visible ends the search for its whole branch.
    if (!w || !ReallyVisible(h)) return false;
    if ((!Empty(w->update) || w->internalPaint) && (!filter || h == filter || IsChild(filter, h))) {
      found = h;
      return true;
    }
    for (HWND c : w->children)
      if (search(c)) return true;
    return false;
  };
  search(Desktop());
  return found;
}

// Deletes the window's own DC and the common DCs still out for it. The class DC is left, as it
// belongs to the class and not to this window.
void ForgetDcs(Wnd* w) {
  if (w->ownDc) {
    DeleteDC(w->ownDc);
    w->ownDc = HDC();
  }
  for (auto it = g_commonDcs.begin(); it != g_commonDcs.end();) {
    if (it->second.hwnd == w->self) {
      DeleteDC(HDC(it->first));
      // erase returns the next entry; stepping the erased iterator would be invalid.
      it = g_commonDcs.erase(it);
    } else {
      ++it;
    }
  }
}

// Fills dst with the pixels that lie dx, dy before it. The region is in screen coordinates and
// names the destination, not the source.
void CopyScreen(const Region& dst, int dx, int dy) {
  if (Empty(dst) || (dx == 0 && dy == 0)) return;
  gdi::Surface& s = gdi::Screen();
  const RECT& b = dst.box;
  int w = b.right - b.left, h = b.bottom - b.top;
  // Take the source pixels first: source and destination overlap.
  std::vector<uint32_t> tmp(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    // The offset is taken back to find the source: with dy = -10, row 0 of the screen reads row
    // 10. Rows and columns off the screen are skipped and stay zero in the buffer.
    int sy = b.top + y - dy;
    if (sy < 0 || sy >= s.height) continue;
    for (int x = 0; x < w; ++x) {
      int sx = b.left + x - dx;
      if (sx >= 0 && sx < s.width) tmp[static_cast<size_t>(y) * w + x] = s.Row(sy)[sx];
    }
  }
  // The buffer covers the bounding box, but the write goes by the rectangles of the region, so
  // pixels between them are left as they are.
  for (const RECT& r : dst.rects)
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, s.height); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right, s.width); ++x)
        s.Row(y)[x] = tmp[static_cast<size_t>(y - b.top) * w + (x - b.left)];
}

// Points a DC at a window: the origin becomes the client or window corner and the visible region
// is computed afresh. limit, in screen coordinates, narrows it further, as BeginPaint does with
// the update region.
void SetupDc(HDC dc, HWND hwnd, bool client, const Region* limit) {
  gdi::Dc* d = gdi::GetDcPtr(dc);
  Wnd* w = W(hwnd);
  if (!d || !w) return;
  const RECT& r = client ? w->rcClient : w->rcWindow;
  d->origin = POINT{r.left, r.top};
  bool clip = (w->style & WS_CLIPCHILDREN) || hwnd == Desktop();
  Region vis = VisibleRegion(hwnd, client, clip);
  if (limit) vis = gdi::RgnCombine(vis, *limit, RGN_AND);
  d->hasVis = true;
  d->vis = vis;
  gdi::ClipChanged(*d);
}

// A client DC is the window's own one if it has one, then the class DC, then a new common DC. A
// window DC is a new common one each time, to be given back through ReleaseDC.
HDC WindowDc(HWND hwnd, bool client, const Region* limit) {
  Wnd* w = W(hwnd);
  if (!w) return HDC();
  HDC dc;
  if (client && w->ownDc) {
    dc = w->ownDc;
  } else if (client && w->cls->classDc) {
    dc = w->cls->classDc;
  } else {
    dc = GdiCreateScreenDC();
    if (!dc) return HDC();
    g_commonDcs[dc.value] = CommonDc{hwnd};
  }
  // This is done for reused DCs as well, since an own or class DC still carries the origin and
  // clip of its last use.
  SetupDc(dc, hwnd, client, limit);
  return dc;
}

}  // namespace user

using namespace user;

// ---- Device contexts ------------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    // The whole screen, over every window.
    HDC dc = GdiCreateScreenDC();
    if (dc) g_commonDcs[dc.value] = CommonDc{HWND()};
    return dc;
  }
  return WindowDc(hwnd, true, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return GetDC(hwnd);
  return WindowDc(hwnd, false, nullptr);
}

int ReleaseDC(HWND, HDC dc) {
  auto it = g_commonDcs.find(dc.value);
  if (it == g_commonDcs.end()) return 0;  // own and class DCs stay
  g_commonDcs.erase(it);
  DeleteDC(dc);
  return 1;
}

// ---- Update regions -------------------------------------------------------------------------

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  // A null window means the desktop. The caller's rectangle or region is in client coordinates,
  // while the update region is in window coordinates; ox and oy are the distance between the two.
  if (!hwnd) hwnd = Desktop();
  Wnd* w = W(hwnd);
  if (!w) return FALSE;
  Region r;
  int ox = w->rcClient.left - w->rcWindow.left, oy = w->rcClient.top - w->rcWindow.top;
  // A region wins over a rectangle if both are given, and a handle that is not a region fails the
  // call.
  if (rgn) {
    gdi::GdiObject* o = gdi::Obj(rgn.value, OBJ_REGION);
    if (!o) return FALSE;
    r = o->rgn;
    gdi::RgnOffset(r, ox, oy);
  } else if (rect) {
    r = gdi::RgnRect(rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy);
  } else {
    r = (flags & RDW_FRAME) ? gdi::RgnRect(0, 0, w->rcWindow.right - w->rcWindow.left,
                                           w->rcWindow.bottom - w->rcWindow.top)
                            : gdi::RgnRect(ox, oy, ox + w->rcClient.right - w->rcClient.left,
                                           oy + w->rcClient.bottom - w->rcClient.top);
  }
  // Without RDW_FRAME a caller's area is cut to the client, so it cannot mark the frame. The
  // default area above needs no cut.
  if (!(flags & RDW_FRAME) && (rect || rgn)) {
    RECT c{ox, oy, ox + w->rcClient.right - w->rcClient.left, oy + w->rcClient.bottom - w->rcClient.top};
    r = gdi::RgnIntersectRect(r, c);
  }
  if (flags & RDW_NOERASE) flags &= ~RDW_ERASE;
  InvalidateWindow(hwnd, r, flags);
  // Asking for the frame marks it dirty even when the area given lies wholly in the client.
  if (flags & RDW_FRAME && (flags & RDW_INVALIDATE)) W(hwnd)->ncDirty = true;
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return TRUE;
}

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  RedrawWindow(hwnd, rect, HRGN(), RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

void ValidateRect(HWND hwnd, const RECT* rect) {
  // With no rectangle RDW_FRAME widens the area to the whole window, so the update region ends up
  // empty. A leftover piece over the frame would make FindPaintWindow return the window again.
  RedrawWindow(hwnd, rect, HRGN(), RDW_VALIDATE | RDW_NOCHILDREN | RDW_NOINTERNALPAINT | (rect ? 0 : RDW_FRAME));
}

void ValidateRgn(HWND hwnd, HRGN rgn) {
  RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN | RDW_NOINTERNALPAINT | (rgn ? 0 : RDW_FRAME));
}

// Reports the bounding box of the pending client update in client coordinates, and whether there
// is one. Unlike BeginPaint it leaves the update region in place.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  Wnd* w = W(hwnd);
  if (!w) return FALSE;
  RECT c = RECT{w->rcClient.left - w->rcWindow.left, w->rcClient.top - w->rcWindow.top,
                w->rcClient.right - w->rcWindow.left, w->rcClient.bottom - w->rcWindow.top};
  Region r = gdi::RgnIntersectRect(w->update, c);
  RECT box{};
  if (!r.rects.empty()) box = RECT{r.box.left - c.left, r.box.top - c.top, r.box.right - c.left, r.box.bottom - c.top};
  if (rect) *rect = box;
  if (erase && w->erase && !r.rects.empty()) {
    HDC dc = GetDC(hwnd);
    // The flag is cleared before the message goes out, so a handler that calls back in here does
    // not start a second erase.
    w->erase = false;
    Send(hwnd, WM_ERASEBKGND, dc.value, 0);
    ReleaseDC(hwnd, dc);
  }
  return !r.rects.empty();
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Wnd* w = W(hwnd);
  gdi::GdiObject* o = gdi::Obj(rgn.value, OBJ_REGION);
  if (!w || !o) return ERROR;
  int ox = w->rcClient.left - w->rcWindow.left, oy = w->rcClient.top - w->rcWindow.top;
  Region r = gdi::RgnIntersectRect(
      w->update, RECT{ox, oy, ox + w->rcClient.right - w->rcClient.left, oy + w->rcClient.bottom - w->rcClient.top});
  gdi::RgnOffset(r, -ox, -oy);
  o->rgn = r;
  // The region has been stored already; this call is made just for its erasing, and its result is
  // ignored.
  if (erase) GetUpdateRect(hwnd, nullptr, TRUE);
  return gdi::RgnComplexity(r);
}

int ExcludeUpdateRgn(HDC dc, HWND hwnd) {
  Wnd* w = W(hwnd);
  gdi::Dc* d = gdi::GetDcPtr(dc);
  if (!w || !d) return ERROR;
  int ox = w->rcClient.left - w->rcWindow.left, oy = w->rcClient.top - w->rcWindow.top;
  // The update region is in window coordinates and the DC is taken to have its origin at the
  // client corner, hence the shift by ox and oy.
  for (const RECT& r : w->update.rects) ExcludeClipRect(dc, r.left - ox, r.top - oy, r.right - ox, r.bottom - oy);
  RECT box;
  return GetClipBox(dc, &box);
}

// Sends the paint messages directly instead of waiting for the message loop, for the window first
// and then for its children.
void UpdateWindow(HWND hwnd) {
  Wnd* w = W(hwnd);
  if (!w || !ReallyVisible(hwnd)) return;
  // WM_PAINT also covers a dirty frame, because BeginPaint sends WM_NCPAINT itself. The second
  // branch serves a window with a dirty frame and no update region.
  if (!w->update.rects.empty()) {
    Send(hwnd, WM_PAINT, 0, 0);
  } else if (w->ncDirty) {
    w->ncDirty = false;
    Send(hwnd, WM_NCPAINT, 1, 0);
  }
  // The handlers may have destroyed the window or changed its list of children, so the pointer is
  // fetched again and the loop runs over a copy.
  if (!(w = W(hwnd))) return;
  for (HWND c : std::vector<HWND>(w->children)) UpdateWindow(c);
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Wnd* w = W(hwnd);
  if (!w || !ps) return HDC();
  *ps = PAINTSTRUCT{};
  if (w->ncDirty) {
    // The flag goes down before the frame is painted, so that an invalidation made by the handler
    // is not lost.
    w->ncDirty = false;
    Send(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = W(hwnd))) return HDC();
  }
  RECT c{w->rcClient.left - w->rcWindow.left, w->rcClient.top - w->rcWindow.top,
         w->rcClient.right - w->rcWindow.left, w->rcClient.bottom - w->rcWindow.top};
  // The update region is copied into the limit of the DC before it is cleared. Clearing comes
  // before WM_ERASEBKGND, so anything the handler invalidates stays pending for the next WM_PAINT.
  Region clientUpdate = gdi::RgnIntersectRect(w->update, c);
  Region limit = WindowToScreen(w, clientUpdate);
  bool erase = w->erase;
  w->update = Region{};
  w->erase = false;
  w->internalPaint = false;
  HDC dc = WindowDc(hwnd, true, &limit);
  ps->hdc = dc;
  // The box is moved to client coordinates: an update starting at (10, 30) with the client at (4,
  // 23) gives (6, 7). With no client update rcPaint stays zero.
  if (!clientUpdate.rects.empty())
    ps->rcPaint = RECT{clientUpdate.box.left - c.left, clientUpdate.box.top - c.top, clientUpdate.box.right - c.left,
                       clientUpdate.box.bottom - c.top};
  ps->fErase = FALSE;
  // A zero result means that the handler did not erase, and fErase then tells the painting code to
  // do so.
  if (erase) ps->fErase = Send(hwnd, WM_ERASEBKGND, dc.value, 0) ? FALSE : TRUE;
  return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  // ReleaseDC deletes a common DC; an own or class DC is not in its table and survives.
  if (ps) ReleaseDC(hwnd, ps->hdc);
}

// ---- Scrolling ----------------------------------------------------------------------------------

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags) {
  Wnd* w = W(hwnd);
  if (!w) return ERROR;
  RECT cr = ClientRectOf(w);
  RECT sr = scroll ? *scroll : cr;
  RECT clr = clip ? *clip : cr;
  // Both rectangles are cut to the client area, so a scroll cannot touch the frame.
  IntersectRect(&sr, &sr, &cr);
  IntersectRect(&clr, &clr, &cr);
  int ox = w->rcClient.left, oy = w->rcClient.top;
  auto toScreen = [&](RECT r) {
    OffsetRect(&r, ox, oy);
    return r;
  };
  bool wholeClient = !scroll;
  Region invalid;
  if (ReallyVisible(hwnd)) {
    // Child windows move with the contents when the whole client area
    // scrolls, so their pixels are part of what is copied.
    Region vis = VisibleRegion(hwnd, true, !wholeClient && (w->style & WS_CLIPCHILDREN));
    Region src = gdi::RgnIntersectRect(gdi::RgnIntersectRect(vis, toScreen(sr)), toScreen(clr));
    // The destination is made from the visible source, not from the rectangle. Pixels that were
    // covered before the scroll are therefore not copied and end up in the invalid area.
    Region dst = src;
    gdi::RgnOffset(dst, dx, dy);
    dst = gdi::RgnIntersectRect(gdi::RgnCombine(dst, vis, RGN_AND), toScreen(clr));
    CopyScreen(dst, dx, dy);
    Region area = gdi::RgnIntersectRect(gdi::RgnIntersectRect(vis, toScreen(sr)), toScreen(clr));
    // What the copy did not reach must be painted. For a client 100 high scrolled by dy = -10,
    // rows 0 to 89 are copied and rows 90 to 99 become invalid.
    invalid = gdi::RgnCombine(area, dst, RGN_DIFF);
  }
  // The part of the update region inside the scrolled rectangle moves too.
  int wx = w->rcClient.left - w->rcWindow.left, wy = w->rcClient.top - w->rcWindow.top;
  RECT srw = sr;
  OffsetRect(&srw, wx, wy);
  RECT clw = clr;
  OffsetRect(&clw, wx, wy);
  // Pixels still waiting to be painted were copied with the rest, so their marks have to follow. A
  // pending area at rows 50 to 59 moves to 40 to 49 with dy = -10; marks outside the rectangle
  // stay where they are.
  Region moving = gdi::RgnIntersectRect(w->update, srw);
  gdi::RgnOffset(moving, dx, dy);
  moving = gdi::RgnIntersectRect(moving, clw);
  w->update = gdi::RgnCombine(gdi::RgnCombine(w->update, gdi::RgnRect(srw.left, srw.top, srw.right, srw.bottom),
                                              RGN_DIFF),
                              moving, RGN_OR);
  if (wholeClient || (flags & SW_SCROLLCHILDREN)) {
    for (HWND c : std::vector<HWND>(w->children)) {
      Wnd* cw = W(c);
      if (!cw) continue;
      RECT wr = cw->rcWindow;
      if (!wholeClient) {
        // When a part of the client scrolls, just the children that touch that part are moved.
        RECT in;
        RECT srs = toScreen(sr);
        if (!IntersectRect(&in, &wr, &srs)) continue;
      }
      // The position is relative to the client area, hence the subtraction of ox and oy. Redrawing
      // is off because the pixels on the screen are moved by the copy.
      SetWindowPosInternal(c, HWND(), wr.left - ox + dx, wr.top - oy + dy, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  if (!(w = W(hwnd))) return ERROR;
  Region inWindow = invalid;
  gdi::RgnOffset(inWindow, -w->rcWindow.left, -w->rcWindow.top);
  // A caller that asks for neither the region nor its box could not learn what to repaint, so the
  // area is invalidated whatever the flags say. Otherwise SW_INVALIDATE decides.
  bool inval = !update && !updateRect ? true : (flags & SW_INVALIDATE) != 0;
  if (inval) InvalidateWindow(hwnd, inWindow, RDW_INVALIDATE | ((flags & SW_ERASE) || (!update && !updateRect) ? RDW_ERASE : 0) |
                                                   RDW_NOCHILDREN);
  Region inClient = invalid;
  gdi::RgnOffset(inClient, -ox, -oy);
  if (gdi::GdiObject* o = gdi::Obj(update.value, OBJ_REGION)) o->rgn = inClient;
  if (updateRect) *updateRect = inClient.rects.empty() ? RECT{} : inClient.box;
  return gdi::RgnComplexity(inClient);
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  ScrollWindowEx(hwnd, dx, dy, scroll, clip, HRGN(), nullptr, SW_INVALIDATE | SW_ERASE);
}

// Scrolls inside a DC's clip. Unlike ScrollWindowEx it invalidates no window: the caller learns
// the uncovered area from update and updateRect and has to repaint it.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect) {
  gdi::Dc* d = gdi::DrawDc(dc);
  if (!d || !scroll) return FALSE;
  RECT sr = *scroll;
  // The rectangles come relative to the DC's origin and are shifted to match the clip region.
  // Without a clip rectangle the scrolled one serves as the clip.
  OffsetRect(&sr, d->origin.x, d->origin.y);
  RECT cl = clip ? *clip : *scroll;
  if (clip) OffsetRect(&cl, d->origin.x, d->origin.y);
  else cl = sr;
  Region vis = gdi::EffectiveClip(*d);
  Region src = gdi::RgnIntersectRect(gdi::RgnIntersectRect(vis, sr), cl);
  Region dst = src;
  gdi::RgnOffset(dst, dx, dy);
  dst = gdi::RgnIntersectRect(gdi::RgnCombine(dst, vis, RGN_AND), cl);
  if (d->surf == &gdi::Screen()) CopyScreen(dst, dx, dy);
  Region invalid = gdi::RgnCombine(gdi::RgnIntersectRect(gdi::RgnIntersectRect(vis, sr), cl), dst, RGN_DIFF);
  // The result goes back relative to the DC's origin, like the rectangles that came in.
  gdi::RgnOffset(invalid, -d->origin.x, -d->origin.y);
  if (gdi::GdiObject* o = gdi::Obj(update.value, OBJ_REGION)) o->rgn = invalid;
  if (updateRect) *updateRect = invalid.rects.empty() ? RECT{} : invalid.box;
  return TRUE;
}
