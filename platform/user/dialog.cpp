// Dialogs: creation from templates in dialog units with the dialog font,
// the modal loop of DialogBox, DefDlgProc, the keyboard interface of
// IsDialogMessage (Tab, arrows, mnemonics, Enter for the default push
// button, Esc for IDCANCEL) and the Dlg* helpers.
//
// Dialog units are a quarter of the font's average character width
// across and an eighth of its height down, so a template keeps its
// proportions with any dialog font.
#include "user/user_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>

namespace {
// Declared ahead of its definition because RunModal needs it. RunModal and IsDialogMessage both
// hand messages to it, and each runs the MSGF_DIALOGBOX filter first; if RunModal went through
// IsDialogMessage instead, the filter would see a message twice. The state behind both paths is
// the dialog's Dlg record in g_dlgs, which CreateFromTemplate adds, EndDialog marks as ended and
// DefDlgProc erases on WM_NCDESTROY.
BOOL HandleDialogMessage(HWND dialog, MSG* msg);
}  // namespace

namespace user {
namespace {

// State kept per dialog beside its Wnd. While ownFont is true the font was made from the template
// and is deleted with the record; a font handed in by WM_SETFONT stays its sender's. defId starts
// as IDOK so that Enter has a target when the template names no default push button.
struct Dlg {
  DLGPROC proc = nullptr;
  HFONT font;
  bool ownFont = false;
  int baseX = 0, baseY = 0;
  // EndDialog sets ended and result; RunModal looks at ended between messages and then returns
  // result.
  bool ended = false;
  int result = 0;
  // The child that had the focus when the dialog was last deactivated or hidden. It may have been
  // destroyed since, so it is tested with IsWindow and IsChild before the focus goes back to it.
  HWND focusSave;
  WORD defId = IDOK;
};
// Keyed by the 16-bit handle value. Adding entries to a std::map does not move the others, so a
// Dlg* survives the creation of a nested dialog, but not the end of its own; after a call that may
// destroy the dialog, look it up again with D.
std::map<uint16_t, Dlg> g_dlgs;

// Null while CreateWindowEx is still running for the dialog, after WM_NCDESTROY, and for a window
// not made from a template.
Dlg* D(HWND hwnd) {
  auto it = g_dlgs.find(hwnd.value);
  return it == g_dlgs.end() ? nullptr : &it->second;
}

// With no font given, the font already in the screen DC is measured. The width is rounded to the
// nearest pixel: if the 52 letters span 364 pixels, 364 / 26 = 14 is twice the average, and (14 +
// 1) / 2 gives 7.
void BaseUnitsOf(HFONT font, int* bx, int* by) {
  HDC dc = GetDC(HWND());
  HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ();
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The average width of the letters, as the extent of the alphabet twice.
  SIZE sz{};
  GetTextExtentPoint(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
  // The font is taken out of the DC again because its owner deletes it later, and a font still
  // selected into a DC must not be deleted.
  if (old) SelectObject(dc, old);
  ReleaseDC(HWND(), dc);
  *bx = sz.cx > 0 ? (sz.cx / 26 + 1) / 2 : std::max<int>(1, tm.tmAveCharWidth);
  *by = std::max<int>(1, tm.tmHeight);
}

// Converts the edges, not the width, so controls that touch in the template also touch in pixels.
// With baseX 7, x 10 and cx 50 give left 70 / 4 = 17 and right 420 / 4 = 105, a width of 88 where
// 50 * 7 / 4 alone would give 87.
RECT Units(const Dlg* d, int x, int y, int cx, int cy) {
  return RECT{x * d->baseX / 4, y * d->baseY / 8, (x + cx) * d->baseX / 4, (y + cy) * d->baseY / 8};
}

// With a message the control can answer for that very key; with null it describes itself in
// general.
UINT DlgCode(HWND ctl, MSG* msg) {
  return static_cast<UINT>(Send(ctl, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)));
}

// The dialog's child that holds `hwnd` (hwnd itself for a direct child).
HWND ChildOf(HWND dialog, HWND hwnd) {
  // Climbs the parents, so the edit field inside a combo box yields the combo box. It gives up at
  // a window without WS_CHILD, which means a top-level dialog passed as its own `hwnd` yields
  // null.
  while (hwnd && W(hwnd) && W(hwnd)->parent != dialog) {
    if (!(W(hwnd)->style & WS_CHILD)) return HWND();
    hwnd = W(hwnd)->parent;
  }
  return W(hwnd) ? hwnd : HWND();
}

// Looks at the control's own style bits and not at its parents', so controls already count as
// usable while the dialog is still hidden during creation.
bool Usable(HWND h) {
  Wnd* w = W(h);
  return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

bool IsPushButton(HWND h, UINT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsClass(h, "BUTTON"); }

// The default push button follows the focus among push buttons and goes
// back to the dialog's default id when the focus leaves them.
void ShowDefault(HWND dialog, HWND focus) {
  Dlg* d = D(dialog);
  Wnd* dw = W(dialog);
  if (!dw) return;
  UINT fcode = focus ? DlgCode(focus, nullptr) : 0;
  HWND want = IsPushButton(focus, fcode) ? focus : GetDlgItem(dialog, d ? d->defId : IDOK);
  // Iterates over a copy, since the messages sent below run window procedures that may change the
  // list of children.
  for (HWND c : std::vector<HWND>(dw->children)) {
    if (!IsClass(c, "BUTTON")) continue;
    // A button is restyled just when its present state is wrong, which spares needless redrawing.
    // Check boxes and radio buttons report neither push button code and are left alone.
    UINT code = DlgCode(c, nullptr);
    if (code & DLGC_DEFPUSHBUTTON && c != want) Send(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    else if (code & DLGC_UNDEFPUSHBUTTON && c == want) Send(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

bool HasMnemonic(const std::string& text, int ch) {
  // Zero means the text has no mnemonic, so it must not be compared with `ch`.
  int letter = MnemonicOf(text);
  return letter && letter == toupper(ch);
}

// A mnemonic chooses the control whose text underlines the letter: a
// button is clicked, a static text or group box hands the focus to the
// control after it.
bool Mnemonic(HWND dialog, int ch) {
  Wnd* dw = W(dialog);
  if (!dw) return false;
  std::vector<HWND> kids = dw->children;
  HWND focus = ChildOf(dialog, GetFocus());
  // The search starts after the focused control and wraps round to it last, so a letter shared by
  // several controls can move on from one to the next. With five children and the focus at index 3
  // the order is 4, 0, 1, 2, 3.
  size_t start = 0;
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i] == focus) start = i + 1;
  for (size_t k = 0; k < kids.size(); ++k) {
    HWND c = kids[(start + k) % kids.size()];
    Wnd* cw = W(c);
    // A static text with SS_NOPREFIX shows its ampersands as they are and has no mnemonic. The
    // class test matters because the same style bit means something else in other classes.
    if (!cw || !Usable(c) || (cw->style & SS_NOPREFIX && IsClass(c, "STATIC"))) continue;
    if (!HasMnemonic(cw->text, ch)) continue;
    UINT code = DlgCode(c, nullptr);
    bool groupBox = IsClass(c, "BUTTON") && (cw->style & 0x0F) == BS_GROUPBOX;
    if ((code & DLGC_STATIC) || groupBox) {
      // The next control that takes the focus.
      for (size_t j = 1; j < kids.size(); ++j) {
        HWND n = kids[(start + k + j) % kids.size()];
        UINT nc = DlgCode(n, nullptr);
        bool nGroup = IsClass(n, "BUTTON") && (W(n)->style & 0x0F) == BS_GROUPBOX;
        if (Usable(n) && !(nc & DLGC_STATIC) && !nGroup) {
          DialogSetFocus(dialog, n);
          return true;
        }
      }
      // The letter counts as used even when no control after the label can take the focus.
      return true;
    }
    if (code & DLGC_BUTTON) {
      DialogSetFocus(dialog, c);
      // Moving the focus notifies the dialog, whose code may destroy the button before it can be
      // clicked.
      if (IsWindow(c)) ClickButton(c);
      return true;
    }
    DialogSetFocus(dialog, c);
    return true;
  }
  return false;
}

// Enter and Esc act through this. An id without a control still sends its command, with a zero
// handle, so Esc works in a dialog that has no Cancel button; a disabled control refuses with a
// beep.
void SendCommand(HWND dialog, int id) {
  HWND ctl = GetDlgItem(dialog, id);
  if (ctl && !IsWindowEnabled(ctl)) {
    MessageBeep(0);
    return;
  }
  Send(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(ctl.value, BN_CLICKED));
}

// The low word of lParam decides what wParam means: nonzero makes it the handle of the control to
// focus, zero makes it a direction, where a nonzero wParam goes backwards.
void NextDlgCtl(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND target;
  if (LOWORD(lParam)) target = HWND(static_cast<uint16_t>(wParam));
  else target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
  if (target) DialogSetFocus(dialog, target);
}

// The answer of a dialog procedure: most messages return DWL_MSGRESULT;
// these return the procedure's value itself.
bool ReturnsDirectly(UINT msg) {
  switch (msg) {
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG: return true;
  }
  return false;
}

HWND FirstTabItem(HWND dialog) {
  Wnd* dw = W(dialog);
  if (!dw) return HWND();
  for (HWND c : dw->children)
    if ((W(c)->style & WS_TABSTOP) && Usable(c)) return c;
  return HWND();
}

LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefDlgProc(hwnd, msg, wParam, lParam); }

HWND CreateFromTemplate(HINSTANCE inst, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  // The font is measured on a screen DC and the controls need their classes, so display and
  // classes come first.
  EnsureDisplay();
  RegisterSystemClasses();
  Dlg d;
  d.proc = proc;
  if (t.style & DS_SETFONT) {
    // The template's point size at the screen's 96 pixels to the inch; a
    // bold face as the system's dialogs have.
    int height = -(t.pointSize * 96 + 36) / 72;
    // The 36 rounds to the nearest pixel: 8 points give -(768 + 36) / 72 = -11. A negative height
    // asks for that character height, without the internal leading.
    d.font = CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS,
                        t.face.c_str());
    d.ownFont = bool(d.font);
  }
  BaseUnitsOf(d.font, &d.baseX, &d.baseY);

  // The window is made hidden so that the controls and WM_INITDIALOG are done before anything
  // shows; t.style keeps the bit for the decision at the end.
  DWORD style = t.style & ~WS_VISIBLE;
  DWORD exStyle = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  RECT client = Units(&d, t.x, t.y, t.cx, t.cy);
  // The template describes the client area, so the frame is added around it. wr.left and wr.top
  // come out zero or negative, which shifts the window so that its client area lands on the
  // template's position.
  RECT wr{0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&wr, style, t.hasMenu, exStyle);
  POINT at{client.left + wr.left, client.top + wr.top};
  if (!(style & WS_CHILD) && !(t.style & DS_ABSALIGN) && owner) {
    // Positions count from the owner's client area.
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    at.x += o.x;
    at.y += o.y;
  }
  if (!(style & WS_CHILD)) {
    // Kept on the screen.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Taking the maximum last keeps the top left corner visible for a dialog larger than the
    // screen. At x 600, a 200 pixel wide dialog on a 640 pixel wide screen moves to 440.
    at.x = std::max(0, std::min(static_cast<int>(at.x), sw - (wr.right - wr.left)));
    at.y = std::max(0, std::min(static_cast<int>(at.y), sh - (wr.bottom - wr.top)));
  }
  // For a child window the menu parameter of CreateWindowEx is the control id, so no menu is
  // loaded.
  HMENU menu = t.hasMenu && !(style & WS_CHILD) ? LoadMenu(inst, t.menu.c_str()) : HMENU();
  LPCSTR cls = t.cls.empty() ? "#32770" : t.cls.c_str();
  HWND hwnd = CreateWindowEx(exStyle, cls, t.caption.c_str(), style, at.x, at.y, wr.right - wr.left,
                             wr.bottom - wr.top, owner, menu, inst, nullptr);
  if (!hwnd) {
    if (d.ownFont) DeleteObject(d.font);
    return HWND();
  }
  // Until this entry exists DefDlgProc finds no record and does not call `proc`, so the dialog
  // procedure misses the messages sent during CreateWindowEx.
  g_dlgs[hwnd.value] = d;
  Dlg* dp = D(hwnd);
  if (dp->font) Send(hwnd, WM_SETFONT, dp->font.value, FALSE);

  for (const DialogItem& it : t.items) {
    RECT r = Units(dp, it.x, it.y, it.cx, it.cy);
    DWORD cs = (it.style | WS_CHILD) & ~WS_POPUP;
    HWND c = CreateWindowEx(0, it.cls.c_str(), it.text.c_str(), cs, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, hwnd, HMENU(it.id), inst,
                            it.extra.empty() ? nullptr : const_cast<uint8_t*>(it.extra.data()));
    // Creating a control runs window procedures, and one of them may have destroyed the dialog.
    if (!IsWindow(hwnd)) return HWND();
    if (!c) {
      // A dialog missing a control is not made at all.
      DestroyWindow(hwnd);
      return HWND();
    }
    // Controls keep the template's order: the first item is the first in
    // the tab order.
    Wnd* cw = W(c);
    RemoveFromParent(cw);
    InsertInParent(cw, HWND_BOTTOM);
    if (dp->font) Send(c, WM_SETFONT, dp->font.value, FALSE);
    // WM_SETFONT ran the control's code too, so the record is looked up again before the next item
    // uses its units.
    dp = D(hwnd);
    if (!dp) return HWND();
  }
  // The default push button named by the template is the default id.
  for (HWND c : W(hwnd)->children)
    if (IsClass(c, "BUTTON") && (W(c)->style & 0x0F) == BS_DEFPUSHBUTTON) {
      // The first such button wins; without one defId stays IDOK.
      dp->defId = W(c)->id;
      break;
    }
  HWND first = FirstTabItem(hwnd);
  // A nonzero answer asks for the default focus; zero means the procedure has placed the focus
  // itself. The first tab item is looked up again because the procedure may have hidden, disabled
  // or removed controls.
  if (Send(hwnd, WM_INITDIALOG, first.value, param) && IsWindow(hwnd)) {
    first = FirstTabItem(hwnd);
    if (first) DialogSetFocus(hwnd, first);
  }
  if (!IsWindow(hwnd)) return HWND();
  if (t.style & WS_VISIBLE) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
  }
  return hwnd;
}

HWND CreateFromBytes(HINSTANCE inst, const uint8_t* data, size_t size, HWND owner, DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  if (!ParseDialogTemplate(data, size, &t)) return HWND();
  return CreateFromTemplate(inst, t, owner, proc, param);
}

HWND CreateFromResource(HINSTANCE inst, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  HRSRC res = FindResource(inst, name, RT_DIALOG);
  if (!res) return HWND();
  HGLOBAL g = LoadResource(inst, res);
  if (!g) return HWND();
  auto* p = static_cast<const uint8_t*>(LockResource(g));
  HWND h = p ? CreateFromBytes(inst, p, SizeofResource(inst, res), owner, proc, param) : HWND();
  if (p) UnlockResource(g);
  FreeResource(g);
  return h;
}

// The modal loop: the owner takes no input while the dialog is up; the
// owner hears WM_ENTERIDLE whenever the queue is empty. When the headless
// display runs dry the dialog hears IDCANCEL, as if Esc were pressed.
int RunModal(HWND hwnd, HWND owner) {
  // Covers a failed creation as well as a dialog that was destroyed during WM_INITDIALOG.
  if (!hwnd) return -1;
  Wnd* ownerTop = owner ? TopLevelOf(owner) : nullptr;
  HWND ownerWnd = ownerTop ? ownerTop->self : HWND();
  // An owner that was already disabled, say by an outer modal dialog, is left so afterwards;
  // re-enabling it here would let input past that outer dialog.
  bool reenable = ownerWnd && IsWindowEnabled(ownerWnd);
  if (reenable) EnableWindow(ownerWnd, FALSE);
  Dlg* d = D(hwnd);
  // The procedure may call EndDialog during WM_INITDIALOG. The dialog is then not shown, and the
  // loop is skipped with the result already set.
  if (d && !d->ended) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
  }
  bool idleMsg = !(W(hwnd)->style & DS_NOIDLEMSG);
  MSG m;
  while ((d = D(hwnd)) && !d->ended) {
    if (idleMsg && ownerWnd && !PeekMessage(&m, HWND(), 0, 0, PM_NOREMOVE))
      Send(ownerWnd, WM_ENTERIDLE, MSGF_DIALOGBOX, hwnd.value);
    // The owner's WM_ENTERIDLE handler may have ended or destroyed the dialog, and waiting for
    // another message could then block.
    if (!(d = D(hwnd)) || d->ended) break;
    if (!ModalGetMessage(&m)) {
      Send(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(hwnd, IDCANCEL).value, BN_CLICKED));
      // The procedure may ignore IDCANCEL; the end is forced because no further input will come.
      if ((d = D(hwnd)) && !d->ended) {
        d->ended = true;
        d->result = IDCANCEL;
      }
      break;
    }
    if (CallMsgFilter(&m, MSGF_DIALOGBOX)) continue;
    // Messages for other windows are dispatched as usual, so the owner goes on painting while it
    // is disabled.
    bool ours = m.hwnd == hwnd || IsChild(hwnd, m.hwnd);
    if (!ours || !HandleDialogMessage(hwnd, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  // No record means the dialog was destroyed without the loop's doing, and its result went with
  // it.
  int result = (d = D(hwnd)) ? d->result : -1;
  // The owner is enabled before the dialog is destroyed; otherwise activation would pass over the
  // disabled owner to some other window.
  if (reenable && IsWindow(ownerWnd)) EnableWindow(ownerWnd, TRUE);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  if (ownerWnd && IsWindow(ownerWnd)) SetActiveWindow(ownerWnd);
  return result;
}

}  // namespace

// Returns the upper-case letter after the first single ampersand, or 0. A doubled ampersand is a
// literal one and is skipped as a pair, so "Save && &Exit" gives E; an ampersand at the very end
// marks nothing.
int MnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '&') {
      if (text[i + 1] == '&') {
        ++i;
        continue;
      }
      return toupper(static_cast<unsigned char>(text[i + 1]));
    }
  return 0;
}

void DialogSetFocus(HWND dialog, HWND control) {
  if (!control) return;
  UINT code = DlgCode(control, nullptr);
  // Selects the whole text from 0 to 0xFFFF, so that typing replaces it.
  if (code & DLGC_HASSETSEL) Send(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  SetFocus(control);
  // Asks for the focus anew, since a control may pass it on while handling SetFocus.
  ShowDefault(dialog, GetFocus());
}

}  // namespace user

using namespace user;

// The program's procedure sees a message first, and the defaults below run when it returns zero.
// It leaves its real result in DWL_MSGRESULT, which is cleared before the call so that an earlier
// message's answer is not returned.
LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Dlg* d = D(hwnd);
  if (d && d->proc) {
    SetWindowLong(hwnd, DWL_MSGRESULT, 0);
    BOOL handled = d->proc(hwnd, msg, wParam, lParam);
    if (ReturnsDirectly(msg)) {
      // WM_INITDIALOG returns even a zero, because there FALSE is an answer about the focus and
      // must not turn into the default TRUE. For the other direct messages zero means unhandled.
      if (handled || msg == WM_INITDIALOG) return handled;
    } else if (handled) {
      return IsWindow(hwnd) ? GetWindowLong(hwnd, DWL_MSGRESULT) : 0;
    }
    // The procedure may have destroyed the window, and the record with it, so both are checked
    // before the defaults touch them.
    if (!IsWindow(hwnd)) return 0;
    d = D(hwnd);
  }
  switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_ERASEBKGND: {
      HDC dc = HDC(static_cast<uint16_t>(wParam));
      HBRUSH b = ControlColor(hwnd, dc, CTLCOLOR_DLG);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, b ? b : SysColorBrush(COLOR_WINDOW));
      return 1;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      // Closing is turned into a Cancel command, so the program has one place to handle both. A
      // disabled Cancel button blocks closing; a missing one does not.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel.value, BN_CLICKED));
      return 0;
    }
    case WM_ACTIVATE:
      if (!d) break;
      if (wParam == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(hwnd, f)) d->focusSave = f;
      } else if (d->focusSave && IsWindow(d->focusSave) && IsChild(hwnd, d->focusSave)) {
        // Uses plain SetFocus so that an edit control keeps its selection; DialogSetFocus would
        // select all of its text.
        SetFocus(d->focusSave);
      } else if (HWND f = FirstTabItem(hwnd)) {
        DialogSetFocus(hwnd, f);
      }
      return 0;
    case WM_SETFOCUS:
      if (d && d->focusSave && IsWindow(d->focusSave) && IsChild(hwnd, d->focusSave)) SetFocus(d->focusSave);
      else if (HWND f = FirstTabItem(hwnd)) DialogSetFocus(hwnd, f);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam && d) {
        HWND f = GetFocus();
        if (f && IsChild(hwnd, f)) d->focusSave = f;
      }
      break;
    // DC_HASDEFID in the high word tells a real answer from the plain 0 of a window without a
    // record.
    case DM_GETDEFID: return d ? MAKELONG(d->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (d) {
        d->defId = static_cast<WORD>(wParam);
        HWND f = GetFocus();
        ShowDefault(hwnd, f && IsChild(hwnd, f) ? ChildOf(hwnd, f) : HWND());
      }
      return TRUE;
    case WM_NEXTDLGCTL: NextDlgCtl(hwnd, wParam, lParam); return 0;
    case WM_GETFONT: return d ? d->font.value : 0;
    case WM_SETFONT:
      // CreateFromTemplate sends the dialog its own font, which must not be deleted here, hence
      // the comparison. The base units remain those measured at creation.
      if (d && HFONT(static_cast<uint16_t>(wParam)) != d->font) {
        if (d->ownFont) DeleteObject(d->font);
        d->font = HFONT(static_cast<uint16_t>(wParam));
        d->ownFont = false;
      }
      return 0;
    case WM_NCDESTROY:
      // Once the record is gone D returns null, which also ends RunModal's loop if the dialog was
      // destroyed while it ran.
      if (d) {
        if (d->ownFont) DeleteObject(d->font);
        g_dlgs.erase(hwnd.value);
      }
      break;
    case WM_VKEYTOITEM:
    // Tells the list box that the key was not handled, so it does its own default action.
    case WM_CHARTOITEM: return -1;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void user::RegisterControlClasses() {
  struct Entry {
    const char* name;
    WNDPROC proc;
    UINT style;
    int extra;
    LPCSTR cursor;
  };
  // The dialog class reserves DLGWINDOWEXTRA bytes in its windows, which is where DWL_MSGRESULT is
  // stored.
  const Entry entries[] = {
      {"#32770", DialogClassProc, CS_SAVEBITS | CS_DBLCLKS, DLGWINDOWEXTRA, IDC_ARROW},
      {"BUTTON", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW},
      {"STATIC", StaticProc, CS_PARENTDC, 0, IDC_ARROW},
      {"EDIT", EditProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_IBEAM},
      {"LISTBOX", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW},
      {"COMBOBOX", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_ARROW},
      {"ComboLBox", ComboListProc, CS_DBLCLKS | CS_SAVEBITS, 0, IDC_ARROW},
  };
  for (const Entry& e : entries) {
    WNDCLASS wc{};
    // CS_GLOBALCLASS lets a program find these classes under its own instance.
    wc.style = e.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = e.proc;
    wc.cbWndExtra = e.extra;
    wc.hCursor = LoadCursor(HINSTANCE(), e.cursor);
    wc.lpszClassName = e.name;
    RegisterClass(&wc);
  }
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc,
                               LPARAM param) {
  // The caller's template has no stated size: it is read as far as it
  // says it goes, as Windows does, but never past its global block.
  return CreateFromBytes(instance, static_cast<const uint8_t*>(dialogTemplate), TemplateBytesAvailable(dialogTemplate),
                         owner, proc, param);
}
HWND CreateDialogIndirect(HINSTANCE instance, const void* dialogTemplate, HWND owner, DLGPROC proc) {
  return CreateDialogIndirectParam(instance, dialogTemplate, owner, proc, 0);
}
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  return CreateFromResource(instance, templateName, owner, proc, param);
}
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, templateName, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  HRSRC res = FindResource(instance, templateName, RT_DIALOG);
  if (!res) return -1;
  HGLOBAL g = LoadResource(instance, res);
  if (!g) return -1;
  auto* p = static_cast<const uint8_t*>(LockResource(g));
  DialogTemplate t;
  bool ok = p && ParseDialogTemplate(p, SizeofResource(instance, res), &t);
  // The parsed template holds its own copies, so the resource can go before the modal loop, which
  // may run for a long time.
  if (p) UnlockResource(g);
  FreeResource(g);
  if (!ok) return -1;
  // Showing is left to RunModal, which first checks whether WM_INITDIALOG has already ended the
  // dialog.
  t.style &= ~WS_VISIBLE;
  return RunModal(CreateFromTemplate(instance, t, owner, proc, param), owner);
}
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, templateName, owner, proc, 0);
}
int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc, LPARAM param) {
  auto* p = static_cast<const uint8_t*>(GlobalLock(dialogTemplate));
  if (!p) return -1;
  DialogTemplate t;
  bool ok = ParseDialogTemplate(p, GlobalSize(dialogTemplate), &t);
  // The block stays the caller's; it is unlocked before the loop because the parsed copy no longer
  // needs it.
  GlobalUnlock(dialogTemplate);
  if (!ok) return -1;
  t.style &= ~WS_VISIBLE;
  return RunModal(CreateFromTemplate(instance, t, owner, proc, param), owner);
}
int DialogBoxIndirect(HINSTANCE instance, HGLOBAL dialogTemplate, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(instance, dialogTemplate, owner, proc, 0);
}

// Just marks the record, so the caller's code still runs to its end with a valid window. A
// modeless dialog has no loop to destroy it and stays hidden until the program does so.
void EndDialog(HWND dialog, int result) {
  Dlg* d = D(dialog);
  if (!d) return;
  d->ended = true;
  d->result = result;
  // The dialog goes from the screen at once; the modal loop destroys it.
  if (IsWindowVisible(dialog)) ShowWindow(dialog, SW_HIDE);
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !W(dialog)) return FALSE;
  // FALSE leaves the message to the caller's own translate and dispatch.
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  // The program's message filter sees a modeless dialog's messages as the
  // modal loop shows it a modal one's (F1 for help, say); one it takes is
  // handled.
  if (CallMsgFilter(msg, MSGF_DIALOGBOX)) return TRUE;
  return HandleDialogMessage(dialog, msg);
}

namespace {

// The dialog's own handling of a message to it or to one of its controls.
BOOL HandleDialogMessage(HWND dialog, MSG* msg) {
  HWND focus = msg->hwnd;
  switch (msg->message) {
    case WM_KEYDOWN: {
      UINT code = DlgCode(focus, msg);
      // Leaves the outer switch, so the key goes to the control unchanged.
      if (code & DLGC_WANTMESSAGE) break;
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          if (HWND n = GetNextDlgTabItem(dialog, ChildOf(dialog, focus), GetKeyState(VK_SHIFT) < 0))
            DialogSetFocus(dialog, n);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          // Left and Up go back, Right and Down go forward, both within the focused control's
          // group.
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND n = GetNextDlgGroupItem(dialog, ChildOf(dialog, focus), back);
          if (n) {
            DialogSetFocus(dialog, n);
            // An automatic radio button is chosen as the focus reaches it.
            if (IsClass(n, "BUTTON") && (W(n)->style & 0x0F) == BS_AUTORADIOBUTTON && !Send(n, BM_GETCHECK, 0, 0))
              ClickButton(n);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND ctl = ChildOf(dialog, focus);
          UINT c2 = ctl ? DlgCode(ctl, nullptr) : 0;
          // A focused push button takes Enter for itself, ahead of the dialog's default id.
          if (IsPushButton(ctl, c2)) SendCommand(dialog, GetDlgCtrlID(ctl));
          else {
            // Asks by message instead of reading the record, so a dialog procedure can give its
            // own answer.
            DWORD def = static_cast<DWORD>(Send(dialog, DM_GETDEFID, 0, 0));
            SendCommand(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
          }
          return TRUE;
        }
        case VK_ESCAPE: SendCommand(dialog, IDCANCEL); return TRUE;
      }
      break;
    }
    case WM_CHAR: {
      UINT code = DlgCode(focus, msg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      // These characters belong to keys handled at WM_KEYDOWN, so they are swallowed and not tried
      // as mnemonics.
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;
      if (Mnemonic(dialog, static_cast<int>(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      // Alt with a letter is tried without asking the control, so it works from an edit field that
      // wants the plain characters.
      if (Mnemonic(dialog, static_cast<int>(msg->wParam))) return TRUE;
      break;
  }
  // The message is dispatched here and TRUE returned, so the caller must not dispatch it again.
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

}  // namespace

void MapDialogRect(HWND dialog, RECT* rect) {
  Dlg* d = D(dialog);
  // Without a record there are no units to convert with, and the rectangle is left as it was.
  if (!d || !rect) return;
  *rect = Units(d, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

DWORD GetDialogBaseUnits() {
  int bx, by;
  // With no font, the units are those of the screen DC's own font, not of any particular dialog.
  BaseUnitsOf(HFONT(), &bx, &by);
  return static_cast<DWORD>(MAKELONG(bx, by));
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Wnd* dw = W(dialog);
  if (!dw || dw->children.empty()) return HWND();
  const std::vector<HWND>& kids = dw->children;
  size_t n = kids.size();
  size_t at = n - 1;  // with no control, the search starts at the first
  if (previous) at = 0;
  for (size_t i = 0; i < n; ++i)
    if (kids[i] == control) at = i;
  for (size_t k = 1; k <= n; ++k) {
    // Steps round the ring of children from `at`. With four children and no control, forward
    // starts at (3 + 1) % 4 = 0 and backward at (0 + 4 - 1) % 4 = 3. The last step comes back to
    // the starting child.
    size_t i = previous ? (at + n - k) % n : (at + k) % n;
    if ((W(kids[i])->style & WS_TABSTOP) && Usable(kids[i])) return kids[i];
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  Wnd* dw = W(dialog);
  if (!dw || dw->children.empty()) return HWND();
  const std::vector<HWND>& kids = dw->children;
  size_t n = kids.size();
  size_t at = 0;
  bool found = false;
  for (size_t i = 0; i < n; ++i)
    if (kids[i] == control) {
      at = i;
      found = true;
    }
  if (!found) return HWND();
  // The group runs from a control with WS_GROUP up to the next one.
  size_t first = at;
  while (first > 0 && !(W(kids[first])->style & WS_GROUP)) --first;
  size_t last = at + 1;
  while (last < n && !(W(kids[last])->style & WS_GROUP)) ++last;
  size_t len = last - first;
  for (size_t k = 1; k <= len; ++k) {
    // Wraps inside the group. For children 2 to 5, len is 4: forward from 5 gives 2 + (3 + 1) % 4
    // = 2, and backward from 2 gives 2 + (0 + 4 - 1) % 4 = 5. Adding len keeps the unsigned
    // difference from wrapping below zero.
    size_t i = previous ? first + (at - first + len - k) % len : first + (at - first + k) % len;
    if (Usable(kids[i])) return kids[i];
  }
  return control;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) { SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  // Leaves an empty string in the buffer even when the control does not exist.
  if (buffer && size > 0) buffer[0] = 0;
  return GetWindowText(GetDlgItem(dialog, id), buffer, size);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char buf[16];
  // Values are 16 bits wide, as in Windows 3.x: 65535 is written as "-1" when signed and "65535"
  // when not.
  if (isSigned) std::snprintf(buf, sizeof buf, "%d", static_cast<int16_t>(value));
  else std::snprintf(buf, sizeof buf, "%u", static_cast<uint16_t>(value));
  SetDlgItemText(dialog, id, buf);
}

// Accepts spaces around a run of digits, with a minus sign when signed; anything else, such as
// "12a", is refused. A refusal returns 0 just as the text "0" does, so `translated` is what tells
// them apart.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char buf[64];
  if (!GetDlgItemText(dialog, id, buf, sizeof buf) && !GetDlgItem(dialog, id)) return 0;
  const char* p = buf;
  while (*p == ' ') ++p;
  bool neg = false;
  if (isSigned && *p == '-') {
    neg = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    if (v > 65535) return 0;  // out of range: not translated
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  if (neg) v = -v;
  if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
  if (translated) *translated = TRUE;
  // A negative number comes back as its 16-bit pattern: "-5" returns 65531, which the caller casts
  // to a signed 16-bit value.
  return static_cast<UINT>(static_cast<uint16_t>(v));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

void CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, int first, int last, int check) {
  // Clears the whole id range apart from `check`. Ids without a control are passed over, and a
  // `check` outside the range leaves all of the range cleared.
  for (int id = first; id <= last; ++id) SendDlgItemMessage(dialog, id, BM_SETCHECK, id == check, 0);
}
