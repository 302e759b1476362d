// The "COMBOBOX" class and its list, "ComboLBox": a selection field (an
// edit child for CBS_SIMPLE and CBS_DROPDOWN, a drawn field for
// CBS_DROPDOWNLIST) over a list box that is always shown (simple) or drops
// down as a popup on the screen.
//
// The list is an ordinary list box that speaks for the combo
// (ListBoxSpeakFor): its owner-drawn items reach the combo's parent as
// ODT_COMBOBOX items of the combo's id. The list never takes the focus; the
// combo reads its mouse and keys and tells the parent itself.
//
// Notifications, in the order they are sent:
// - dropping: CBN_DROPDOWN before the list shows;
// - the user's selection changes (mouse over the dropped list with the
//   button held, a click, the cursor keys, a letter): CBN_SELCHANGE each
//   time, after the field shows the new item;
// - ending a drop: a pick, Enter, F4 or Alt+arrow send CBN_SELENDOK, Esc, a
//   click outside, the button again or focus loss CBN_SELENDCANCEL; then the
//   list hides and CBN_CLOSEUP follows. CB_SHOWDROPDOWN sends CBN_DROPDOWN
//   and CBN_CLOSEUP but no CBN_SELEND*;
// - typing in the edit: CBN_EDITUPDATE before the text shows, CBN_EDITCHANGE
//   after; the list's selection follows the first item that starts with the
//   typed text (none when nothing does). Changes the combo makes itself
//   (a new selection, CB_SETCURSEL, WM_SETTEXT) send neither;
// - CBN_SETFOCUS and CBN_KILLFOCUS when the focus comes to or leaves the
//   combo and its edit; CBN_DBLCLK on a double click in a simple combo's
//   list; CBN_ERRSPACE when the list runs out of room.
//
// Keys: F4 and Alt+Down or Alt+Up open and close the list; Up, Down, PgUp,
// PgDn, Home and End move the selection, open or closed; Enter and Esc end
// a drop. With the extended interface (CB_SETEXTENDEDUI) Down opens the
// list, F4 does nothing and the arrows leave a closed list alone.
//
// While the list is down the combo holds the mouse capture, so a press
// anywhere else closes it (a press on the list's scroll bar scrolls it),
// and it asks the dialog manager for Enter and Esc (WM_GETDLGCODE), which
// then close the list instead of the dialog.
//
// CB_DIR lists a host directory: files by DOS wildcards, directories as
// "[name]"; this host has no drives, so DDL_DRIVES adds none.
#include "kernel/paths.h"
#include "user/user_internal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>

namespace user {
namespace {

constexpr WORD kListId = 1000;
constexpr WORD kEditId = 1001;
// The field: a one-pixel frame and a two-pixel margin around the item.
constexpr int kFieldExtra = 6;
constexpr int kGap = 2;  // between the edit's frame and the button

struct Cb {
  HWND edit;
  HWND list;
  HFONT font;
  int itemHeight = 0;  // the selection field's item height
  int dropHeight = 0;  // the whole height asked for: field and dropped list
  bool dropped = false;
  bool extUI = false;
  bool focus = false;
  bool tracking = false;      // the button is held over a dropped list
  bool listTracking = false;  // the button is held in a simple combo's list
  bool buttonDown = false;
  bool quiet = false;   // the combo itself sets the edit's text
  bool sizing = false;  // the combo sets its own height
};
std::map<uint16_t, Cb> g_cbs;
std::map<uint16_t, HWND> g_listCombo;  // list -> combo

Cb* C(HWND h) {
  auto it = g_cbs.find(h.value);
  return it == g_cbs.end() ? nullptr : &it->second;
}
DWORD Style(HWND h) { return W(h)->style; }
int Kind(HWND h) {
  int k = static_cast<int>(Style(h) & 3);
  return k == 0 ? static_cast<int>(CBS_SIMPLE) : k;
}
bool OwnerDraw(HWND h) { return Style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }
bool HasStrings(HWND h) { return !OwnerDraw(h) || (Style(h) & CBS_HASSTRINGS); }
LRESULT ToList(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  Cb* c = C(h);
  return c && c->list ? Send(c->list, msg, wParam, lParam) : CB_ERR;
}
int Count(HWND h) { return static_cast<int>(ToList(h, LB_GETCOUNT, 0, 0)); }
int Cur(HWND h) { return static_cast<int16_t>(ToList(h, LB_GETCURSEL, 0, 0)); }

void Notify(HWND h, WORD code) {
  if (IsWindow(h)) NotifyParent(h, code);
}

int FieldHeight(HWND h) { return C(h)->itemHeight + kFieldExtra; }
int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

RECT ButtonRect(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return RECT{r.right - ButtonWidth(), 0, r.right, FieldHeight(h)};
}

// The framed area of the edit (or the drawn field of a drop-down list).
RECT FieldRect(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  int right = r.right;
  if (Kind(h) == CBS_DROPDOWN) right = r.right - ButtonWidth() - kGap;
  return RECT{0, 0, std::max(0, right), FieldHeight(h)};
}

int DropListHeight(HWND h);

// Places the children and, for the drop-down kinds, keeps the combo as high
// as its field (the height asked for is the dropped height).
void Layout(HWND h) {
  Cb* c = C(h);
  RECT cr;
  GetClientRect(h, &cr);
  int fh = FieldHeight(h);
  if (Kind(h) != CBS_SIMPLE && cr.bottom != fh && !c->sizing) {
    c->sizing = true;
    RECT wr;
    GetWindowRect(h, &wr);
    SetWindowPos(h, HWND(), 0, 0, wr.right - wr.left, fh + (wr.bottom - wr.top) - cr.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(c = C(h))) return;
    c->sizing = false;
  }
  if (c->edit) {
    RECT f = FieldRect(h);
    MoveWindow(c->edit, f.left + 2, f.top + 2, std::max(0, f.right - f.left - 4), std::max(0, fh - 4), TRUE);
  }
  if (Kind(h) == CBS_SIMPLE && c->list) {
    GetClientRect(h, &cr);
    MoveWindow(c->list, 0, fh, cr.right, std::max(0, static_cast<int>(cr.bottom) - fh), TRUE);
  } else if (c->list && !c->dropped) {
    // The hidden list keeps its dropped size, so that it scrolls the
    // selection into view as it will be shown.
    RECT wr;
    GetWindowRect(h, &wr);
    SetWindowPos(c->list, HWND(), 0, 0, wr.right - wr.left, DropListHeight(h),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void RedrawField(HWND h) {
  if (ReallyVisible(h)) InvalidateRect(h, nullptr, FALSE);
}

std::string ItemText(HWND h, int i) {
  if (i < 0 || !HasStrings(h)) return "";
  int n = static_cast<int>(ToList(h, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
  if (n < 0) return "";
  std::string s(static_cast<size_t>(n) + 1, '\0');
  ToList(h, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(std::strlen(s.c_str()));
  return s;
}

void SetEditQuietly(HWND h, const std::string& text) {
  Cb* c = C(h);
  c->quiet = true;
  Send(c->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (!(c = C(h))) return;
  c->quiet = false;
  Send(c->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

// The field shows the list's selection.
void ShowSelection(HWND h) {
  Cb* c = C(h);
  if (c->edit) SetEditQuietly(h, ItemText(h, Cur(h)));
  else RedrawField(h);
}

void Select(HWND h, int i, bool notify) {
  if (i == Cur(h)) return;
  ToList(h, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  ShowSelection(h);
  if (notify) Notify(h, CBN_SELCHANGE);
}

int ListItemHeight(HWND h) {
  int ih = static_cast<int>(ToList(h, LB_GETITEMHEIGHT, 0, 0));
  return ih > 0 ? ih : C(h)->itemHeight;
}

// The height of the dropped list, frame included: whole items unless
// CBS_NOINTEGRALHEIGHT, at least one.
int DropListHeight(HWND h) {
  Cb* c = C(h);
  int ih = ListItemHeight(h);
  int want = std::max(c->dropHeight - FieldHeight(h), ih + 2);
  if (!(Style(h) & CBS_NOINTEGRALHEIGHT) && !(Style(h) & CBS_OWNERDRAWVARIABLE))
    want = std::max(1, (want - 2) / ih) * ih + 2;
  return want;
}

RECT DroppedListRect(HWND h) {
  RECT wr;
  GetWindowRect(h, &wr);
  int lh = DropListHeight(h);
  RECT r{wr.left, wr.bottom, wr.right, wr.bottom + lh};
  // Above the field when there is no room below it.
  if (r.bottom > GetSystemMetrics(SM_CYSCREEN) && wr.top - lh >= 0) r = RECT{wr.left, wr.top - lh, wr.right, wr.top};
  return r;
}

void Drop(HWND h, bool notify) {
  Cb* c = C(h);
  if (!c || c->dropped || Kind(h) == CBS_SIMPLE) return;
  if (notify) Notify(h, CBN_DROPDOWN);
  if (!(c = C(h)) || c->dropped) return;
  c->dropped = true;
  RECT r = DroppedListRect(h);
  SetWindowPos(c->list, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // With its size known, the list can bring the selection into view.
  int cur = Cur(h);
  if (cur >= 0) ToList(h, LB_SETCURSEL, static_cast<WPARAM>(cur), 0);
  SetCapture(h);
  RedrawField(h);
}

// Ends a drop; `how` is CBN_SELENDOK, CBN_SELENDCANCEL or 0 (none).
void CloseUp(HWND h, WORD how) {
  Cb* c = C(h);
  if (!c || !c->dropped) return;
  c->dropped = false;
  c->tracking = c->buttonDown = false;
  if (GetCapture() == h) ReleaseCapture();
  if (how) Notify(h, how);
  if (!(c = C(h))) return;
  if (c->list && IsWindowVisible(c->list))
    SetWindowPos(c->list, HWND(), 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (c->edit) Send(c->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  RedrawField(h);
  Notify(h, CBN_CLOSEUP);
}

void Toggle(HWND h) {
  Cb* c = C(h);
  if (c->dropped) CloseUp(h, CBN_SELENDOK);
  else Drop(h, true);
}

// The item under a point of the list's client area, -1 for none.
int ItemAt(HWND list, POINT p) {
  RECT cr;
  GetClientRect(list, &cr);
  return PtInRect(&cr, p) ? ListBoxItemAt(list, p.y) : -1;
}

int PageSize(HWND h) { return std::max(1, (DropListHeight(h) - 2) / std::max(1, ListItemHeight(h)) - 1); }

void MoveSelection(HWND h, WPARAM vk) {
  int n = Count(h);
  if (n <= 0) return;
  int cur = Cur(h);
  int to = cur;
  switch (vk) {
    case VK_UP: to = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN: to = cur + 1; break;
    case VK_PRIOR: to = cur - PageSize(h); break;
    case VK_NEXT: to = cur + PageSize(h); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: return;
  }
  Select(h, std::clamp(to, 0, n - 1), true);
}

void KeyDown(HWND h, WPARAM vk) {
  Cb* c = C(h);
  switch (vk) {
    case VK_F4:
      // The extended interface leaves F4 alone: Down drops the list.
      if (!c->extUI) Toggle(h);
      return;
    case VK_RETURN:
      if (c->dropped) CloseUp(h, CBN_SELENDOK);
      return;
    case VK_ESCAPE:
      if (c->dropped) CloseUp(h, CBN_SELENDCANCEL);
      return;
    case VK_DOWN:
    case VK_UP:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      // With the extended interface Down drops a closed list and the other
      // keys leave it alone.
      if (c->extUI && !c->dropped && Kind(h) != CBS_SIMPLE) {
        if (vk == VK_DOWN) Drop(h, true);
        return;
      }
      MoveSelection(h, vk);
      return;
  }
}

// A letter in a drop-down list selects the next item that starts with it.
void CharKey(HWND h, WPARAM ch) {
  if (ch < 32 || !HasStrings(h) || Count(h) == 0) return;
  char s[2] = {static_cast<char>(ch), 0};
  int i = static_cast<int16_t>(ToList(h, LB_FINDSTRING, static_cast<WPARAM>(Cur(h)), reinterpret_cast<LPARAM>(s)));
  if (i >= 0) Select(h, i, true);
}

// The mouse over the list (list client coordinates), whether the list or
// the combo holding the capture heard it.
void ListMouse(HWND h, UINT msg, POINT p) {
  Cb* c = C(h);
  int i = ItemAt(c->list, p);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (i >= 0) Select(h, i, true);
      if (!(c = C(h))) return;
      if (c->dropped) c->tracking = true;
      else {
        c->listTracking = true;
        SetCapture(c->list);
        if (msg == WM_LBUTTONDBLCLK && i >= 0) Notify(h, CBN_DBLCLK);
      }
      return;
    case WM_MOUSEMOVE:
      if ((c->tracking || c->listTracking) && i >= 0) Select(h, i, true);
      return;
    case WM_LBUTTONUP:
      if (c->listTracking) {
        c->listTracking = false;
        if (GetCapture() == c->list) ReleaseCapture();
      }
      if (c->dropped && c->tracking) {
        c->tracking = false;
        if (c->buttonDown) {
          c->buttonDown = false;
          RedrawField(h);
        }
        if (i >= 0) CloseUp(h, CBN_SELENDOK);
      }
      return;
  }
}

// A press on the dropped list's scroll bar: the combo holds the capture, so
// the bar hears nothing itself; its tracking runs from here, and the capture
// comes back to the combo after it.
void ScrollBarPress(HWND h, POINT screen) {
  TrackScrollBar(C(h)->list, SB_VERT, screen);
  Cb* c = C(h);
  if (c && c->dropped) SetCapture(h);
}

// The combo's own mouse messages (its client coordinates).
void Mouse(HWND h, UINT msg, LPARAM lParam) {
  Cb* c = C(h);
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  POINT screen = p;
  ClientToScreen(h, &screen);
  if (c->dropped) {
    RECT lr;
    GetWindowRect(c->list, &lr);
    POINT lp = screen;
    ScreenToClient(c->list, &lp);
    RECT lc;
    GetClientRect(c->list, &lc);
    bool inList = PtInRect(&lr, screen) != 0;
    bool press = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK;
    if (press && inList && !PtInRect(&lc, lp)) {
      // The frame takes the press; the bar, on the right, scrolls.
      if ((W(c->list)->style & WS_VSCROLL) && lp.x >= lc.right) ScrollBarPress(h, screen);
      return;
    }
    if (inList || msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP) {
      ListMouse(h, msg, lp);
      return;
    }
    if (press) CloseUp(h, CBN_SELENDCANCEL);
    return;
  }
  if (msg != WM_LBUTTONDOWN && msg != WM_LBUTTONDBLCLK) return;
  HWND f = GetFocus();
  if (f != h && f != c->edit) SetFocus(h);
  if (!(c = C(h)) || !IsWindowEnabled(h)) return;
  RECT b = ButtonRect(h);
  bool onButton = PtInRect(&b, p) != 0;
  if (Kind(h) == CBS_DROPDOWNLIST || (Kind(h) == CBS_DROPDOWN && onButton)) {
    Drop(h, true);
    if (!(c = C(h)) || !c->dropped) return;
    c->tracking = true;
    c->buttonDown = onButton;
    RedrawField(h);
  }
}

void Frame(HDC dc, const RECT& r) { FrameRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH))); }

void DrawButton(HDC dc, RECT r, bool pressed, bool disabled) {
  FillRect(dc, &r, SysColorBrush(COLOR_BTNFACE));
  Frame(dc, r);
  InflateRect(&r, -1, -1);
  auto line = [&](int x0, int y0, int x1, int y1, int color) {
    RECT s{x0, y0, x1, y1};
    FillRect(dc, &s, SysColorBrush(color));
  };
  if (pressed) {
    line(r.left, r.top, r.right, r.top + 1, COLOR_BTNSHADOW);
    line(r.left, r.top, r.left + 1, r.bottom, COLOR_BTNSHADOW);
  } else {
    line(r.left, r.top, r.right - 1, r.top + 1, COLOR_BTNHIGHLIGHT);
    line(r.left, r.top, r.left + 1, r.bottom - 1, COLOR_BTNHIGHLIGHT);
    line(r.left, r.bottom - 1, r.right, r.bottom, COLOR_BTNSHADOW);
    line(r.right - 1, r.top, r.right, r.bottom, COLOR_BTNSHADOW);
  }
  // A down arrow over a short bar.
  int off = pressed ? 1 : 0;
  int cx = (r.left + r.right) / 2 + off, cy = (r.top + r.bottom) / 2 + off;
  int color = disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
  for (int k = 0; k < 4; ++k) line(cx - 3 + k, cy - 3 + k, cx + 4 - k, cy - 2 + k, color);
  line(cx - 3, cy + 2, cx + 4, cy + 3, color);
}

void DrawListField(HWND h, HDC dc) {
  Cb* c = C(h);
  RECT f = FieldRect(h);
  RECT b = ButtonRect(h);
  HBRUSH bg = ControlColor(h, dc, CTLCOLOR_EDIT);
  RECT inner{f.left + 1, f.top + 1, b.left, f.bottom - 1};
  FillRect(dc, &inner, bg);
  Frame(dc, f);
  bool disabled = (Style(h) & WS_DISABLED) != 0;
  bool lit = c->focus && !c->dropped;
  RECT item{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
  int cur = Cur(h);
  if (OwnerDraw(h)) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_COMBOBOX;
    di.CtlID = W(h)->id;
    di.itemID = static_cast<UINT>(cur);
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = ODS_COMBOBOXEDIT | (lit ? ODS_SELECTED | ODS_FOCUS : 0) | (disabled ? ODS_DISABLED : 0);
    di.hwndItem = h;
    di.hDC = dc;
    di.rcItem = item;
    di.itemData = cur >= 0 ? static_cast<DWORD>(ToList(h, LB_GETITEMDATA, static_cast<WPARAM>(cur), 0)) : 0;
    Send(GetParent(h), WM_DRAWITEM, W(h)->id, reinterpret_cast<LPARAM>(&di));
    return;
  }
  COLORREF fg = GetTextColor(dc);
  if (lit) {
    FillRect(dc, &item, SysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (disabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  std::string t = ItemText(h, cur);
  RECT tr{item.left + 1, item.top, item.right, item.bottom};
  DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SetTextColor(dc, fg);
  if (lit) DrawFocusRect(dc, &item);
}

void Paint(HWND h, HDC dc) {
  Cb* c = C(h);
  if (c->font) SelectObject(dc, c->font);
  RECT cr;
  GetClientRect(h, &cr);
  int kind = Kind(h);
  if (kind == CBS_DROPDOWNLIST) {
    DrawListField(h, dc);
  } else {
    // The edit fills the frame but for its margin.
    RECT f = FieldRect(h);
    HBRUSH bg = ControlColor(h, dc, CTLCOLOR_EDIT);
    RECT inner = f;
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner, bg);
    Frame(dc, f);
    if (kind == CBS_DROPDOWN) {
      // The gap shows the parent's background.
      RECT gap{f.right, 0, ButtonRect(h).left, FieldHeight(h)};
      HBRUSH pb = ControlColor(GetParent(h), dc, CTLCOLOR_DLG);
      FillRect(dc, &gap, pb ? pb : SysColorBrush(COLOR_WINDOW));
    }
  }
  if (kind != CBS_SIMPLE) DrawButton(dc, ButtonRect(h), c->buttonDown, (Style(h) & WS_DISABLED) != 0);
}

}  // namespace

// ---- Directory listings ---------------------------------------------------------------------

// Files come first, then directories, each in name order, so that an
// unsorted list reads the same on every host.
LRESULT ListDirectory(HWND h, UINT addMsg, UINT attrs, const char* filePattern) {
  std::string s = filePattern && *filePattern ? filePattern : "*.*";
  std::string dir, pattern;
  size_t cut = s.find_last_of("/\\:");
  if (cut == std::string::npos) {
    dir = ".";
    pattern = s;
  } else {
    dir = s.substr(0, cut + 1);
    pattern = s.substr(cut + 1);
  }
  std::string hostDir = kernel::HostPath(dir);
  if (hostDir.empty()) hostDir = ".";
  struct stat st{};
  std::string whole = kernel::HostPath(s);
  if (!pattern.empty() && stat(whole.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    hostDir = whole;
    pattern.clear();
  }
  if (pattern.empty()) pattern = "*.*";
  DIR* d = opendir(hostDir.c_str());
  if (!d) return CB_ERR;
  std::vector<std::string> files, dirs;
  bool exclusive = attrs & DDL_EXCLUSIVE;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == ".") continue;
    std::string path = hostDir + (hostDir.back() == '/' ? "" : "/") + name;
    if (stat(path.c_str(), &st) != 0) continue;
    bool hidden = name[0] == '.' && name != "..";
    if (S_ISDIR(st.st_mode)) {
      if (!(attrs & DDL_DIRECTORY)) continue;
      if (hidden && !(attrs & DDL_HIDDEN)) continue;
      if (!kernel::MatchesWildcards(pattern, name)) continue;
      if (name == "..") {
        // The root has no parent to offer.
        char real[4096];
        if (realpath(hostDir.c_str(), real) && std::strcmp(real, "/") == 0) continue;
      }
      dirs.push_back(name);
      continue;
    }
    if (!S_ISREG(st.st_mode) || !kernel::MatchesWildcards(pattern, name)) continue;
    // Read-only as the kernel's file attributes say: no owner write bit
    // (root's access rights would call every file writable).
    bool readOnly = (st.st_mode & S_IWUSR) == 0;
    bool ok;
    if (exclusive)
      ok = (readOnly && (attrs & DDL_READONLY)) || (hidden && (attrs & DDL_HIDDEN)) ||
           (!readOnly && !hidden && (attrs & DDL_ARCHIVE));
    else
      ok = (!readOnly || (attrs & DDL_READONLY)) && (!hidden || (attrs & DDL_HIDDEN));
    if (ok) files.push_back(name);
  }
  closedir(d);
  std::sort(files.begin(), files.end());
  std::sort(dirs.begin(), dirs.end());
  LRESULT last = CB_ERR;
  for (const std::string& f : files) {
    LRESULT r = Send(h, addMsg, 0, reinterpret_cast<LPARAM>(f.c_str()));
    if (r < 0) return r;
    last = r;
  }
  for (const std::string& dn : dirs) {
    std::string item = "[" + dn + "]";
    LRESULT r = Send(h, addMsg, 0, reinterpret_cast<LPARAM>(item.c_str()));
    if (r < 0) return r;
    last = r;
  }
  return last;
}

namespace {

// ---- Creation ---------------------------------------------------------------------------------

LRESULT OnCreate(HWND h, const CREATESTRUCT* cs) {
  Wnd* w = W(h);
  Cb& c0 = g_cbs[h.value];
  c0.dropHeight = cs->cy;
  c0.itemHeight = FontHeight(h, HFONT());
  if (OwnerDraw(h)) {
    // The selection field is measured first, as item -1.
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = ODT_COMBOBOX;
    mi.CtlID = w->id;
    mi.itemID = static_cast<UINT>(-1);
    mi.itemHeight = static_cast<UINT>(c0.itemHeight);
    Send(GetParent(h), WM_MEASUREITEM, w->id, reinterpret_cast<LPARAM>(&mi));
    Cb* c = C(h);
    if (!c) return -1;
    if (mi.itemHeight > 0) c->itemHeight = mi.itemHeight;
  }
  // The creation style still has the scroll bar taken off the combo.
  DWORD lbs = WS_BORDER | (static_cast<DWORD>(cs->style) & WS_VSCROLL);
  if (w->style & CBS_OWNERDRAWFIXED) lbs |= LBS_OWNERDRAWFIXED;
  if (w->style & CBS_OWNERDRAWVARIABLE) lbs |= LBS_OWNERDRAWVARIABLE;
  if (w->style & CBS_HASSTRINGS) lbs |= LBS_HASSTRINGS;
  if (w->style & CBS_SORT) lbs |= LBS_SORT;
  if (w->style & CBS_NOINTEGRALHEIGHT) lbs |= LBS_NOINTEGRALHEIGHT;
  if (w->style & CBS_DISABLENOSCROLL) lbs |= LBS_DISABLENOSCROLL;
  if (w->style & WS_DISABLED) lbs |= WS_DISABLED;
  void* self = reinterpret_cast<void*>(static_cast<uintptr_t>(h.value));
  HWND list;
  if (Kind(h) == CBS_SIMPLE)
    list = CreateWindow("ComboLBox", "", lbs | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, h, HMENU(kListId), w->inst, self);
  else
    list = CreateWindow("ComboLBox", "", lbs | WS_POPUP, 0, 0, 0, 0, h, HMENU(), w->inst, self);
  Cb* c = C(h);
  if (!c || !list) return -1;
  c->list = list;
  if (Kind(h) != CBS_DROPDOWNLIST) {
    DWORD es = WS_CHILD | WS_VISIBLE;
    if (w->style & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
    if (w->style & CBS_OEMCONVERT) es |= ES_OEMCONVERT;
    if (w->style & WS_DISABLED) es |= WS_DISABLED;
    HWND edit = CreateWindow("EDIT", w->text.c_str(), es, 0, 0, 0, 0, h, HMENU(kEditId), w->inst, nullptr);
    if (!(c = C(h)) || !edit) return -1;
    c->edit = edit;
  }
  Layout(h);
  return 0;
}

LRESULT EditNotify(HWND h, WORD code) {
  Cb* c = C(h);
  switch (code) {
    case EN_SETFOCUS:
      if (!c->focus) {
        c->focus = true;
        Notify(h, CBN_SETFOCUS);
      }
      return 0;
    case EN_KILLFOCUS: {
      HWND to = GetFocus();
      if (to == h || to == c->edit || to == c->list) return 0;
      CloseUp(h, CBN_SELENDCANCEL);
      if (!(c = C(h))) return 0;
      c->focus = false;
      Notify(h, CBN_KILLFOCUS);
      return 0;
    }
    case EN_UPDATE:
      if (!c->quiet) Notify(h, CBN_EDITUPDATE);
      return 0;
    case EN_CHANGE: {
      if (c->quiet) return 0;
      // The list follows the typed text to the first item it begins.
      if (HasStrings(h)) {
        std::string t = W(c->edit)->text;
        int i = t.empty() ? -1
                          : static_cast<int16_t>(ToList(h, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                        reinterpret_cast<LPARAM>(t.c_str())));
        ToList(h, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      }
      Notify(h, CBN_EDITCHANGE);
      return 0;
    }
  }
  return 0;
}

// ---- Messages -------------------------------------------------------------------------------
// One function per message; ComboBoxProc only dispatches. Every handler
// fetches the combo's record again after a message it sends, since the
// receiver may have destroyed the combo.

LRESULT OnNcCreate(HWND h, WPARAM wParam, LPARAM lParam) {
  // The scroll bar a template asks for belongs to the list.
  g_cbs[h.value] = Cb{};
  W(h)->style &= ~(WS_VSCROLL | WS_HSCROLL);
  return DefWindowProc(h, WM_NCCREATE, wParam, lParam);
}

LRESULT OnSize(HWND h, LPARAM lParam) {
  Cb* c = C(h);
  if (Kind(h) != CBS_SIMPLE && !c->sizing && HIWORD(lParam) != FieldHeight(h)) c->dropHeight = HIWORD(lParam);
  Layout(h);
  return 0;
}

LRESULT OnMove(HWND h) {
  Cb* c = C(h);
  if (c->dropped) {
    RECT r = DroppedListRect(h);
    SetWindowPos(c->list, HWND(), r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return 0;
}

LRESULT OnGetDlgCode(HWND h, LPARAM lParam) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // While the list is down, Enter and Esc close it, not the dialog.
  const MSG* m = reinterpret_cast<const MSG*>(lParam);
  if (C(h)->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
    code |= DLGC_WANTMESSAGE;
  return code;
}

LRESULT OnCtlColor(HWND h, WPARAM wParam, LPARAM lParam) {
  // The edit and the list ask the combo; the combo asks its parent.
  HWND parent = GetParent(h);
  if (!parent) return DefWindowProc(h, WM_CTLCOLOR, wParam, lParam);
  return Send(parent, WM_CTLCOLOR, wParam, lParam);
}

LRESULT OnSetFont(HWND h, WPARAM wParam, LPARAM lParam) {
  Cb* c = C(h);
  c->font = HFONT(static_cast<uint16_t>(wParam));
  if (c->edit) Send(c->edit, WM_SETFONT, wParam, lParam);
  if (!(c = C(h))) return 0;
  Send(c->list, WM_SETFONT, wParam, lParam);
  if (!(c = C(h))) return 0;
  if (!OwnerDraw(h)) c->itemHeight = FontHeight(h, c->font);
  Layout(h);
  if (LOWORD(lParam)) RedrawField(h);
  return 0;
}

LRESULT OnEnable(HWND h, WPARAM wParam) {
  if (!wParam) CloseUp(h, CBN_SELENDCANCEL);
  Cb* c = C(h);
  if (!c) return 0;
  if (c->edit) EnableWindow(c->edit, wParam != 0);
  if (c->list) EnableWindow(c->list, wParam != 0);
  RedrawField(h);
  return 0;
}

void OnSetRedraw(HWND h, WPARAM wParam, LPARAM lParam) { Send(C(h)->list, WM_SETREDRAW, wParam, lParam); }

LRESULT OnSetFocus(HWND h) {
  Cb* c = C(h);
  if (c->edit) {
    SetFocus(c->edit);
    if ((c = C(h)) && c->edit) Send(c->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    return 0;
  }
  if (!c->focus) {
    c->focus = true;
    RedrawField(h);
    Notify(h, CBN_SETFOCUS);
  }
  return 0;
}

LRESULT OnKillFocus(HWND h, WPARAM wParam) {
  Cb* c = C(h);
  HWND to(static_cast<uint16_t>(wParam));
  // With an edit the combo hears of the focus leaving through EN_KILLFOCUS;
  // the list hands the focus straight back.
  if (c->edit || to == c->list) return 0;
  CloseUp(h, CBN_SELENDCANCEL);
  if (!(c = C(h))) return 0;
  c->focus = false;
  RedrawField(h);
  Notify(h, CBN_KILLFOCUS);
  return 0;
}

LRESULT OnCancelMode(HWND h) {
  CloseUp(h, CBN_SELENDCANCEL);
  return 0;
}

void OnShowWindow(HWND h, WPARAM wParam) {
  if (!wParam) CloseUp(h, CBN_SELENDCANCEL);
}

constexpr WORD kKeyAltDown = 0x2000;  // bit 29 of the key data: Alt is held

LRESULT OnSysKeyDown(HWND h, WPARAM wParam, LPARAM lParam) {
  if ((wParam == VK_DOWN || wParam == VK_UP) && (HIWORD(lParam) & kKeyAltDown)) {
    Toggle(h);
    return 0;
  }
  return DefWindowProc(h, WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT OnChar(HWND h, WPARAM wParam) {
  if (Kind(h) == CBS_DROPDOWNLIST) CharKey(h, wParam);
  return 0;
}

LRESULT OnCommand(HWND h, LPARAM lParam) {
  Cb* c = C(h);
  if (HWND(LOWORD(lParam)) == c->edit && c->edit) return EditNotify(h, HIWORD(lParam));
  if (HWND(LOWORD(lParam)) == c->list && static_cast<int16_t>(HIWORD(lParam)) == LBN_ERRSPACE)
    Notify(h, static_cast<WORD>(CBN_ERRSPACE));
  return 0;
}

LRESULT OnGetText(HWND h, WPARAM size, LPARAM lParam) {
  Cb* c = C(h);
  if (c->edit) return Send(c->edit, WM_GETTEXT, size, lParam);
  std::string t = ItemText(h, Cur(h));
  auto* out = reinterpret_cast<char*>(lParam);
  if (!out || size == 0) return 0;
  size_t n = std::min(t.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, t.data(), n);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

LRESULT OnGetTextLength(HWND h) {
  Cb* c = C(h);
  if (c->edit) return Send(c->edit, WM_GETTEXTLENGTH, 0, 0);
  return static_cast<LRESULT>(ItemText(h, Cur(h)).size());
}

LRESULT SetText(HWND h, LPARAM lParam) {
  Cb* c = C(h);
  const char* s = reinterpret_cast<const char*>(lParam);
  if (c->edit) {
    SetEditQuietly(h, s ? s : "");
    return TRUE;
  }
  // A drop-down list can only show one of its items.
  int i = static_cast<int16_t>(ToList(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam));
  if (i < 0) return CB_ERR;
  ToList(h, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  RedrawField(h);
  return TRUE;
}

// The combo's own text follows what the field shows.
LRESULT OnSetText(HWND h, WPARAM wParam, LPARAM lParam) {
  LRESULT r = SetText(h, lParam);
  if (r == TRUE) DefWindowProc(h, WM_SETTEXT, wParam, lParam);
  return r;
}

LRESULT OnGetEditSel(HWND h) {
  Cb* c = C(h);
  if (!c->edit) return CB_ERR;
  return Send(c->edit, EM_GETSEL, 0, 0);
}

LRESULT OnSetEditSel(HWND h, LPARAM lParam) {
  Cb* c = C(h);
  if (!c->edit) return CB_ERR;
  Send(c->edit, EM_SETSEL, 0, lParam);
  return TRUE;
}

LRESULT OnLimitText(HWND h, WPARAM wParam) {
  Cb* c = C(h);
  if (!c->edit) return CB_ERR;
  Send(c->edit, EM_LIMITTEXT, wParam, 0);
  return TRUE;
}

LRESULT ItemChanged(HWND h, LRESULT r) {
  RedrawField(h);
  return r;
}

LRESULT OnResetContent(HWND h) {
  ToList(h, LB_RESETCONTENT, 0, 0);
  Cb* c = C(h);
  if (c && c->edit) SetEditQuietly(h, "");
  RedrawField(h);
  return CB_OKAY;
}

LRESULT OnSetCurSel(HWND h, WPARAM wParam) {
  LRESULT r = ToList(h, LB_SETCURSEL, wParam, 0);
  if (C(h)) ShowSelection(h);
  return r;
}

LRESULT OnSelectString(HWND h, WPARAM wParam, LPARAM lParam) {
  LRESULT r = ToList(h, LB_SELECTSTRING, wParam, lParam);
  if (r >= 0 && C(h)) ShowSelection(h);
  return r;
}

LRESULT OnShowDropDown(HWND h, WPARAM wParam) {
  if (wParam) Drop(h, true);
  else CloseUp(h, 0);
  return TRUE;
}

LRESULT OnGetDroppedControlRect(HWND h, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (!r) return CB_ERR;
  // The combo and its list as dropped, on the screen.
  GetWindowRect(h, r);
  RECT l = Kind(h) == CBS_SIMPLE ? *r : DroppedListRect(h);
  UnionRect(r, r, &l);
  return CB_OKAY;
}

// Item -1 is the selection field; the others are the list's.
LRESULT OnSetItemHeight(HWND h, WPARAM wParam, LPARAM lParam) {
  int i = static_cast<int16_t>(wParam);
  int hgt = static_cast<int16_t>(LOWORD(lParam));
  if (i != -1) {
    LRESULT r = ToList(h, LB_SETITEMHEIGHT, wParam, lParam);
    if (C(h)) Layout(h);
    return r;
  }
  if (hgt <= 0 || hgt > 255) return CB_ERR;
  C(h)->itemHeight = hgt;
  Layout(h);
  RedrawField(h);
  return CB_OKAY;
}

LRESULT OnGetItemHeight(HWND h, WPARAM wParam) {
  if (static_cast<int16_t>(wParam) == -1) return C(h)->itemHeight;
  return ToList(h, LB_GETITEMHEIGHT, wParam, 0);
}

LRESULT OnSetExtendedUi(HWND h, WPARAM wParam) {
  C(h)->extUI = wParam != 0;
  return CB_OKAY;
}

void OnDestroy(HWND h) {
  if (GetCapture() == h) ReleaseCapture();
  // The dropped list is a popup, not a child: it goes with the combo.
  Cb* c = C(h);
  if (c->list && Kind(h) != CBS_SIMPLE) {
    HWND list = c->list;
    c->list = HWND();
    DestroyWindow(list);
  }
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!W(hwnd)) return 0;
  if (msg == WM_NCCREATE) return OnNcCreate(hwnd, wParam, lParam);
  if (msg == WM_CREATE) return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
  // Without its record (creation failed, or it is gone) the combo is a
  // plain window.
  if (!C(hwnd)) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT: return PaintControl(hwnd, Paint);
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: return OnSize(hwnd, lParam);
    case WM_MOVE: return OnMove(hwnd);
    case WM_GETDLGCODE: return OnGetDlgCode(hwnd, lParam);
    case WM_CTLCOLOR: return OnCtlColor(hwnd, wParam, lParam);
    case WM_SETFONT: return OnSetFont(hwnd, wParam, lParam);
    case WM_GETFONT: return C(hwnd)->font.value;
    case WM_ENABLE: return OnEnable(hwnd, wParam);
    case WM_SETREDRAW: OnSetRedraw(hwnd, wParam, lParam); break;
    case WM_SETFOCUS: return OnSetFocus(hwnd);
    case WM_KILLFOCUS: return OnKillFocus(hwnd, wParam);
    case WM_CANCELMODE: return OnCancelMode(hwnd);
    case WM_SHOWWINDOW: OnShowWindow(hwnd, wParam); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: Mouse(hwnd, msg, lParam); return 0;
    case WM_KEYDOWN: KeyDown(hwnd, wParam); return 0;
    case WM_SYSKEYDOWN: return OnSysKeyDown(hwnd, wParam, lParam);
    case WM_CHAR: return OnChar(hwnd, wParam);
    case WM_COMMAND: return OnCommand(hwnd, lParam);
    case WM_GETTEXT: return OnGetText(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH: return OnGetTextLength(hwnd);
    case WM_SETTEXT: return OnSetText(hwnd, wParam, lParam);

    case CB_GETEDITSEL: return OnGetEditSel(hwnd);
    case CB_SETEDITSEL: return OnSetEditSel(hwnd, lParam);
    case CB_LIMITTEXT: return OnLimitText(hwnd, wParam);
    case CB_ADDSTRING: return ItemChanged(hwnd, ToList(hwnd, LB_ADDSTRING, wParam, lParam));
    case CB_INSERTSTRING: return ItemChanged(hwnd, ToList(hwnd, LB_INSERTSTRING, wParam, lParam));
    case CB_DELETESTRING: return ItemChanged(hwnd, ToList(hwnd, LB_DELETESTRING, wParam, lParam));
    case CB_RESETCONTENT: return OnResetContent(hwnd);
    case CB_DIR: return ListDirectory(hwnd, CB_ADDSTRING, wParam, reinterpret_cast<const char*>(lParam));
    case CB_GETCOUNT: return ToList(hwnd, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return ToList(hwnd, LB_GETCURSEL, 0, 0);
    case CB_GETLBTEXT: return ToList(hwnd, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(hwnd, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return ToList(hwnd, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ToList(hwnd, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SETCURSEL: return OnSetCurSel(hwnd, wParam);
    case CB_SELECTSTRING: return OnSelectString(hwnd, wParam, lParam);
    case CB_SHOWDROPDOWN: return OnShowDropDown(hwnd, wParam);
    case CB_GETITEMDATA: return ToList(hwnd, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return ToList(hwnd, LB_SETITEMDATA, wParam, lParam);
    case CB_GETDROPPEDCONTROLRECT: return OnGetDroppedControlRect(hwnd, lParam);
    case CB_SETITEMHEIGHT: return OnSetItemHeight(hwnd, wParam, lParam);
    case CB_GETITEMHEIGHT: return OnGetItemHeight(hwnd, wParam);
    case CB_SETEXTENDEDUI: return OnSetExtendedUi(hwnd, wParam);
    case CB_GETEXTENDEDUI: return C(hwnd)->extUI;
    case CB_GETDROPPEDSTATE: return C(hwnd)->dropped;

    case WM_DESTROY: OnDestroy(hwnd); break;
    case WM_NCDESTROY: g_cbs.erase(hwnd.value); break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}


LRESULT ComboListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // The combo passes itself as the creation parameter, so the list speaks
    // for it from its first message on (owner-drawn items measured at
    // creation go to the combo's parent).
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
    HWND combo(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(cs->lpCreateParams)));
    if (Wnd* cw = W(combo)) {
      g_listCombo[hwnd.value] = combo;
      ListBoxSpeakFor(hwnd, GetParent(combo), cw->id, combo);
    }
    return ListBoxProc(hwnd, msg, wParam, lParam);
  }
  auto it = g_listCombo.find(hwnd.value);
  HWND combo = it == g_listCombo.end() ? HWND() : it->second;
  if (msg == WM_NCDESTROY && it != g_listCombo.end()) g_listCombo.erase(it);
  if (!combo || !C(combo)) return ListBoxProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CTLCOLOR: return Send(combo, WM_CTLCOLOR, wParam, lParam);
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETFOCUS:
      // The combo keeps the focus for its list.
      SetFocus(combo);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != combo && GetFocus() != C(combo)->edit) SetFocus(combo);
      if (!IsWindow(hwnd) || !C(combo)) return 0;
      [[fallthrough]];
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      ListMouse(combo, msg, POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
      return 0;
    case WM_KEYDOWN:
    case WM_CHAR: return Send(combo, msg, wParam, lParam);
  }
  return ListBoxProc(hwnd, msg, wParam, lParam);
}

}  // namespace user
