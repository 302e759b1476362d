// The built-in CTL3D library: the grey 3-D look for dialogs.
//
// Dialogs get it by subclassing: the dialog's procedure is wrapped so that
// its WM_CTLCOLOR default becomes the button face brush and its paint adds
// recessed frames around bordered edit fields and list boxes; each such
// control is wrapped so that its own border reads as the inner half of the
// recess (dark top and left, face colour bottom and right). Automatic
// subclassing wraps the dialog class itself, so every dialog created while
// it is on starts out wrapped and wraps its controls at WM_INITDIALOG.
#include <win16/ctl3d.h>
#include <win16/win16.h>

#include <map>
#include <set>

#include "kernel/builtins.h"
#include "user/user_internal.h"

namespace {

struct State {
  std::set<uint16_t> apps;  // registered instances
  bool autoSubclass = false;
  WNDPROC dialogClassProc = nullptr;  // the dialog class's own procedure while auto-subclassing
  HBRUSH face;
  std::map<uint16_t, WNDPROC> dialogs;   // wrapped dialogs: their previous procedure
  std::map<uint16_t, WNDPROC> controls;  // wrapped controls: their previous procedure
};
State g;

bool On() { return !g.apps.empty(); }

HBRUSH FaceBrush() {
  if (!g.face) g.face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  return g.face;
}

// The kinds a control belongs to; edit fields and list boxes are framed
// only when they have a border.
WORD KindOf(HWND h) {
  if (user::IsClass(h, "BUTTON")) return CTL3D_BUTTONS;
  if (user::IsClass(h, "EDIT")) return CTL3D_EDITS;
  if (user::IsClass(h, "LISTBOX")) return CTL3D_LISTBOXES;
  if (user::IsClass(h, "COMBOBOX")) return CTL3D_COMBOS;
  if (user::IsClass(h, "STATIC")) return CTL3D_STATICTEXTS;
  return 0;
}

bool Recessed(HWND h) {
  WORD kind = KindOf(h);
  return (kind == CTL3D_EDITS || kind == CTL3D_LISTBOXES) && (GetWindowLong(h, GWL_STYLE) & WS_BORDER) &&
         g.controls.count(h.value);
}

void Line(HDC dc, int left, int top, int right, int bottom, int color) {
  RECT r{left, top, right, bottom};
  FillRect(dc, &r, user::SysColorBrush(color));
}

LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The outer half of each recess, one pixel outside the control, in the
// dialog's client area.
void PaintRecesses(HWND dialog) {
  HDC dc = GetDC(dialog);
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c) || !Recessed(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(dialog, &tl);
    ScreenToClient(dialog, &br);
    Line(dc, tl.x - 1, tl.y - 1, br.x, tl.y, COLOR_BTNSHADOW);
    Line(dc, tl.x - 1, tl.y - 1, tl.x, br.y, COLOR_BTNSHADOW);
    Line(dc, tl.x - 1, br.y, br.x + 1, br.y + 1, COLOR_BTNHIGHLIGHT);
    Line(dc, br.x, tl.y - 1, br.x + 1, br.y + 1, COLOR_BTNHIGHLIGHT);
  }
  ReleaseDC(dialog, dc);
}

// The inner half: the border's bottom and right turn to the face colour.
void PaintInnerBorder(HWND control) {
  HDC dc = GetWindowDC(control);
  RECT r;
  GetWindowRect(control, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  Line(dc, 0, h - 1, w, h, COLOR_BTNFACE);
  Line(dc, w - 1, 0, w, h, COLOR_BTNFACE);
  ReleaseDC(control, dc);
}

void WrapControls(HWND dialog, WORD kinds) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!(KindOf(c) & kinds) || g.controls.count(c.value)) continue;
    g.controls[c.value] = reinterpret_cast<WNDPROC>(GetWindowLongPtr(c, GWL_WNDPROC));
    SetWindowLongPtr(c, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProc));
    // The border is drawn anew in its recessed colours.
    SetWindowPos(c, HWND(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_DRAWFRAME);
  }
}

WNDPROC PreviousDialogProc(HWND hwnd) {
  auto it = g.dialogs.find(hwnd.value);
  if (it != g.dialogs.end()) return it->second;
  return g.dialogClassProc ? g.dialogClassProc : DefDlgProc;
}

LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC previous = PreviousDialogProc(hwnd);
  switch (msg) {
    case WM_INITDIALOG:
      // Automatically wrapped dialogs wrap their controls before the
      // application sees them.
      if (g.autoSubclass && On()) WrapControls(hwnd, CTL3D_ALL);
      break;
    case WM_CTLCOLOR: {
      LRESULT r = CallWindowProc(previous, hwnd, msg, wParam, lParam);
      // Only the default answer gives way to the 3-D look; a dialog that
      // chose its own brush keeps it and the colours it set.
      if (!On() || static_cast<uint16_t>(r) != user::DefaultCtlColorBrush(HIWORD(lParam)).value) return r;
      HBRUSH b = Ctl3dCtlColorEx(msg, wParam, lParam);
      return b ? LRESULT(b.value) : r;
    }
    case WM_PAINT: {
      LRESULT r = CallWindowProc(previous, hwnd, msg, wParam, lParam);
      if (On() && IsWindow(hwnd)) PaintRecesses(hwnd);
      return r;
    }
    case WM_NCDESTROY: {
      LRESULT r = CallWindowProc(previous, hwnd, msg, wParam, lParam);
      g.dialogs.erase(hwnd.value);
      return r;
    }
  }
  return CallWindowProc(previous, hwnd, msg, wParam, lParam);
}

LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = g.controls.find(hwnd.value);
  WNDPROC previous = it != g.controls.end() ? it->second : DefWindowProc;
  LRESULT r = CallWindowProc(previous, hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCPAINT:
      if (On() && Recessed(hwnd)) PaintInnerBorder(hwnd);
      break;
    case WM_NCDESTROY: g.controls.erase(hwnd.value); break;
  }
  return r;
}

void WrapDialog(HWND dialog) {
  if (g.dialogs.count(dialog.value)) return;
  auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtr(dialog, GWL_WNDPROC));
  if (current == &DialogProc) return;  // wrapped through its class
  g.dialogs[dialog.value] = current;
  SetWindowLongPtr(dialog, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogProc));
}

void SetAutoSubclass(bool on) {
  user::Cls* c = user::FindClass("#32770", HINSTANCE());
  if (!c || on == g.autoSubclass) return;
  if (on) {
    g.dialogClassProc = c->wc.lpfnWndProc;
    c->wc.lpfnWndProc = &DialogProc;
  } else {
    c->wc.lpfnWndProc = g.dialogClassProc;
  }
  g.autoSubclass = on;
}

const KwzExport kExports[] = {
    {0, "Ctl3dRegister", KWZ_PROC(Ctl3dRegister)},
    {0, "Ctl3dUnregister", KWZ_PROC(Ctl3dUnregister)},
    {0, "Ctl3dAutoSubclass", KWZ_PROC(Ctl3dAutoSubclass)},
    {0, "Ctl3dSubclassDlg", KWZ_PROC(Ctl3dSubclassDlg)},
    {0, "Ctl3dCtlColorEx", KWZ_PROC(Ctl3dCtlColorEx)},
    {0, "Ctl3dColorChange", KWZ_PROC(Ctl3dColorChange)},
};

}  // namespace

kernel::BuiltinLibrary ctl3d::Library() {
  return {"CTL3D", kExports, static_cast<UINT>(sizeof kExports / sizeof kExports[0]), nullptr};
}

BOOL Ctl3dRegister(HINSTANCE instance) {
  g.apps.insert(instance.value);
  return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE instance) {
  if (!g.apps.erase(instance.value)) return FALSE;
  if (On()) return TRUE;
  // The last one out ends the look; wrapped windows pass everything on.
  SetAutoSubclass(false);
  if (g.face) DeleteObject(g.face);
  g.face = HBRUSH();
  return TRUE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE instance) {
  if (!g.apps.count(instance.value)) return FALSE;
  SetAutoSubclass(true);
  return TRUE;
}

BOOL Ctl3dSubclassDlg(HWND dialog, WORD kinds) {
  if (!On() || !IsWindow(dialog)) return FALSE;
  WrapDialog(dialog);
  WrapControls(dialog, kinds);
  return TRUE;
}

HBRUSH Ctl3dCtlColorEx(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!On() || message != WM_CTLCOLOR) return HBRUSH();
  switch (HIWORD(lParam)) {
    case CTLCOLOR_DLG:
    case CTLCOLOR_MSGBOX:
    case CTLCOLOR_BTN:
    case CTLCOLOR_STATIC: {
      HDC dc(static_cast<uint16_t>(wParam));
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return FaceBrush();
    }
  }
  return HBRUSH();
}

BOOL Ctl3dColorChange() {
  if (g.face) DeleteObject(g.face);
  g.face = HBRUSH();
  return TRUE;
}
