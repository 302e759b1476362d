// The "BUTTON" class: push and default push buttons, check boxes (two and
// three states, automatic or not), radio buttons (automatic or not), group
// boxes and owner-drawn buttons. A button is clicked when the mouse goes up
// inside it after going down there, or when Space is released after being
// pressed; the click is a BN_CLICKED to the parent.
#include "user/user_internal.h"

#include <algorithm>
#include <map>

namespace user {
namespace {

// Runs the button window class from one small record per window, kept in a map under the handle
// value. ButtonProc turns mouse, keyboard, focus and BM_ messages into changes of that record, and
// Paint picks a painter from the low style bits and draws from it. A completed press ends in
// ClickButton, which updates the automatic kinds through BM_SETCHECK before it tells the parent.
// The record appears on first use and must be erased at WM_NCDESTROY, so code that sends messages
// checks the window again before going on.
struct Btn {
  int check = 0;
  bool pushed = false;   // drawn pressed in (the mouse or Space is down on it)
  bool tracking = false;
  bool spaceDown = false;
  bool focus = false;
  HFONT font;
};
std::map<uint16_t, Btn> g_btns;

// Creates a default record when the handle has none, so calling it for a destroyed window would
// leave a stray entry in the map.
Btn& B(HWND h) { return g_btns[h.value]; }
// The kind is a number in the low four style bits, not a set of flags. A handle without a window
// gives 0, the same value as BS_PUSHBUTTON.
UINT Kind(HWND h) { return W(h) ? (W(h)->style & 0x0F) : 0; }

bool IsCheck(UINT k) { return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE; }
bool IsRadio(UINT k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void Fill(HDC dc, int l, int t, int r, int b, int color) {
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, SysColorBrush(color));
}

void PaintPush(HWND h, HDC dc, const Btn& b, RECT r) {
  Wnd* w = W(h);
  bool def = Kind(h) == BS_DEFPUSHBUTTON;
  HBRUSH bg = ControlColor(h, dc, CTLCOLOR_BTN);
  FillRect(dc, &r, bg);
  // The black frame with its corners cut, twice as thick for the default.
  HPEN black = HPEN(GetStockObject(BLACK_PEN));
  HGDIOBJ oldPen = SelectObject(dc, black);
  for (int i = 0; i < (def ? 2 : 1); ++i) {
    // LineTo leaves out its end point: with left 0 and right 50 this draws pixels 1 to 48, so the
    // corner pixels 0 and 49 keep the background.
    Line(dc, r.left + 1, r.top + i, r.right - 1, r.top + i);
    Line(dc, r.left + 1, r.bottom - 1 - i, r.right - 1, r.bottom - 1 - i);
    Line(dc, r.left + i, r.top + 1, r.left + i, r.bottom - 1);
    Line(dc, r.right - 1 - i, r.top + 1, r.right - 1 - i, r.bottom - 1);
  }
  SelectObject(dc, oldPen);
  int in = def ? 2 : 1;
  RECT face{r.left + in, r.top + in, r.right - in, r.bottom - in};
  FillRect(dc, &face, SysColorBrush(COLOR_BTNFACE));
  int off = 0;
  if (b.pushed) {
    Fill(dc, face.left, face.top, face.right, face.top + 1, COLOR_BTNSHADOW);
    Fill(dc, face.left, face.top, face.left + 1, face.bottom, COLOR_BTNSHADOW);
    off = 1;
  } else {
    // Two pixels of light on the top left, two of shadow on the bottom right.
    Fill(dc, face.left, face.top, face.right - 1, face.top + 2, COLOR_BTNHIGHLIGHT);
    Fill(dc, face.left, face.top, face.left + 2, face.bottom - 1, COLOR_BTNHIGHLIGHT);
    // The shadow goes on after the light, so it wins where the bands cross, at the bottom left and
    // top right.
    Fill(dc, face.left, face.bottom - 2, face.right, face.bottom, COLOR_BTNSHADOW);
    Fill(dc, face.right - 2, face.top, face.right, face.bottom, COLOR_BTNSHADOW);
    Fill(dc, face.left, face.bottom - 1, face.left + 1, face.bottom, COLOR_BTNSHADOW);
  }
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // A pressed button moves its label one pixel right and down; the focus rectangle is centred on
  // the same rectangle and moves along.
  RECT tr{face.left + off, face.top + off, face.right + off, face.bottom + off};
  DrawLabel(dc, w->text, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE, (w->style & WS_DISABLED) != 0);
  if (b.focus) {
    RECT calc{0, 0, 0, 0};
    DrawText(dc, w->text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    int cx = (tr.left + tr.right) / 2, cy = (tr.top + tr.bottom) / 2;
    // Half sizes around the centre: a 40 by 13 text gives 23 and 7, a rectangle of 46 by 14. The
    // second operand caps it for long texts, so that it stays within the face.
    int hw = std::min<int>((calc.right + 6) / 2, (face.right - face.left - 4) / 2);
    int hh = std::min<int>((calc.bottom + 2) / 2, (face.bottom - face.top - 4) / 2);
    RECT fr{cx - hw, cy - hh, cx + hw, cy + hh};
    DrawFocusRect(dc, &fr);
  }
}

void PaintCheckOrRadio(HWND h, HDC dc, const Btn& b, RECT r) {
  Wnd* w = W(h);
  UINT k = Kind(h);
  HBRUSH bg = ControlColor(h, dc, CTLCOLOR_BTN);
  FillRect(dc, &r, bg);
  constexpr int kBox = 13;
  bool left = !(w->style & BS_LEFTTEXT);
  // Centres the box vertically: a client height of 20 puts its top at 3.
  int by = (r.top + r.bottom - kBox) / 2;
  int bx = left ? r.left : r.right - kBox;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  if (IsRadio(k)) {
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(b.pushed ? GRAY_BRUSH : WHITE_BRUSH));
    Ellipse(dc, bx, by, bx + kBox - 1, by + kBox - 1);
    if (b.check) {
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Ellipse(dc, bx + 3, by + 3, bx + kBox - 4, by + kBox - 4);
    }
    SelectObject(dc, oldBrush);
  } else {
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(b.pushed ? GRAY_BRUSH : WHITE_BRUSH));
    Rectangle(dc, bx, by, bx + kBox, by + kBox);
    SelectObject(dc, oldBrush);
    // The indeterminate state is nonzero too, so it has to be tested before the plain checked
    // case.
    if (b.check == BST_INDETERMINATE) {
      RECT in{bx + 2, by + 2, bx + kBox - 2, by + kBox - 2};
      FillRect(dc, &in, HBRUSH(GetStockObject(GRAY_BRUSH)));
    } else if (b.check) {
      // The end points are not drawn, so both diagonals run from offset 1 to 11 and stay inside
      // the frame at offsets 0 and 12.
      Line(dc, bx + 1, by + 1, bx + kBox - 1, by + kBox - 1);
      Line(dc, bx + kBox - 2, by + 1, bx, by + kBox - 1);
    }
  }
  SelectObject(dc, oldPen);
  RECT tr = left ? RECT{r.left + kBox + 4, r.top, r.right, r.bottom} : RECT{r.left, r.top, r.right - kBox - 4, r.bottom};
  DrawLabel(dc, w->text, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE, (w->style & WS_DISABLED) != 0);
  if (b.focus && !w->text.empty()) {
    RECT calc{0, 0, 0, 0};
    DrawText(dc, w->text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    int ty = (tr.top + tr.bottom - calc.bottom) / 2;
    // The right edge is held to the client area, since a long text can measure wider than the
    // control.
    RECT fr{tr.left - 1, ty - 1, std::min<int>(tr.left + calc.right + 1, r.right), ty + calc.bottom + 1};
    DrawFocusRect(dc, &fr);
  }
}

void PaintGroup(HWND h, HDC dc, RECT r) {
  Wnd* w = W(h);
  ControlColor(h, dc, CTLCOLOR_BTN);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // The top edge runs through the middle of the caption: a font 16 pixels high puts it 8 pixels
  // down.
  int top = r.top + tm.tmHeight / 2;
  RECT fr{r.left, top, r.right, r.bottom};
  FrameRect(dc, &fr, HBRUSH(GetStockObject(BLACK_BRUSH)));
  if (!w->text.empty()) {
    RECT calc{0, 0, 0, 0};
    DrawText(dc, w->text.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    RECT tr{r.left + 8, r.top, r.left + 8 + calc.right + 4, r.top + calc.bottom};
    HBRUSH bg = ControlColor(h, dc, CTLCOLOR_BTN);
    // Painting over the frame makes the break for the caption. A text 30 pixels wide clears 8 to
    // 42 from the left edge and is drawn from 10, leaving 2 pixels on either side.
    FillRect(dc, &tr, bg);
    tr.left += 2;
    DrawLabel(dc, w->text, &tr, DT_LEFT | DT_SINGLELINE, (w->style & WS_DISABLED) != 0);
  }
}

// The parent does the drawing while Send runs; the structure lives on this stack frame, so its
// address is good only until the call returns. Changes of the pressed state arrive as
// ODA_DRAWENTIRE through Paint, with ODS_SELECTED telling them apart.
void DrawOwner(HWND h, HDC dc, UINT action) {
  Wnd* w = W(h);
  Btn& b = B(h);
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_BUTTON;
  di.CtlID = w->id;
  di.itemID = 0;
  di.itemAction = action;
  di.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focus ? ODS_FOCUS : 0) | ((w->style & WS_DISABLED) ? ODS_DISABLED : 0);
  di.hwndItem = h;
  di.hDC = dc;
  GetClientRect(h, &di.rcItem);
  Send(w->parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&di));
}

void Paint(HWND h, HDC dc) {
  Btn& b = B(h);
  // The font must be in the DC before a painter runs, because the painters measure text as well as
  // draw it.
  if (b.font) SelectObject(dc, b.font);
  RECT r;
  GetClientRect(h, &r);
  UINT k = Kind(h);
  if (k == BS_OWNERDRAW) DrawOwner(h, dc, ODA_DRAWENTIRE);
  else if (k == BS_GROUPBOX) PaintGroup(h, dc, r);
  else if (IsCheck(k) || IsRadio(k)) PaintCheckOrRadio(h, dc, b, r);
  else PaintPush(h, dc, b, r);
}

// Paints at once instead of invalidating, so a press shows without waiting for WM_PAINT.
void Redraw(HWND h) {
  if (!ReallyVisible(h)) return;
  HDC dc = GetDC(h);
  Paint(h, dc);
  ReleaseDC(h, dc);
}

void SetPushed(HWND h, bool pushed) {
  Btn& b = B(h);
  // Mouse moves and repeated Space key messages call this again and again; an unchanged state
  // costs no repaint.
  if (b.pushed == pushed) return;
  b.pushed = pushed;
  Redraw(h);
}

}  // namespace

// The check state changes first and BN_CLICKED goes out last, so a parent that asks for
// BM_GETCHECK in its handler reads the new state. Kinds without a case here, such as BS_CHECKBOX,
// keep their state and leave it to the parent.
void ClickButton(HWND h) {
  Wnd* w = W(h);
  if (!w) return;
  UINT k = Kind(h);
  Btn& b = B(h);
  switch (k) {
    case BS_AUTOCHECKBOX: Send(h, BM_SETCHECK, b.check ? 0 : 1, 0); break;
    // Cycles 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: Send(h, BM_SETCHECK, (b.check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON: {
      // The other automatic radio buttons of the group go off.
      HWND parent = w->parent;
      HWND c = h;
      // Walks the group from this button until it comes round again or there is no next item;
      // other kinds of control on the way are passed over.
      do {
        if (c != h && IsClass(c, "BUTTON") && Kind(c) == BS_AUTORADIOBUTTON) Send(c, BM_SETCHECK, 0, 0);
        c = GetNextDlgGroupItem(parent, c, FALSE);
      } while (c && c != h);
      Send(h, BM_SETCHECK, 1, 0);
      break;
    }
  }
  // The messages sent above can run code that destroys the button.
  if (IsWindow(h)) NotifyParent(h, BN_CLICKED);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = W(hwnd);
  if (!w) return 0;
  UINT k = Kind(hwnd);
  switch (msg) {
    case WM_NCHITTEST:
      // A group box only frames other controls: clicks go through it to
      // whatever lies beneath.
      if (k == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_GETDLGCODE:
      switch (k) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
      }
      return DLGC_BUTTON;
    case WM_PAINT: return PaintControl(hwnd, Paint);
    // Claims the erasing is done, because the push, check and radio painters fill the whole client
    // area themselves.
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SETTEXT: {
      // The default handling stores the new text, so it must come before the repaint is asked for.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      B(hwnd).font = HFONT(static_cast<uint16_t>(wParam));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return B(hwnd).font.value;
    case WM_SETFOCUS:
      B(hwnd).focus = true;
      if (k == BS_OWNERDRAW) {
        HDC dc = GetDC(hwnd);
        DrawOwner(hwnd, dc, ODA_FOCUS);
        ReleaseDC(hwnd, dc);
      } else {
        Redraw(hwnd);
      }
      return 0;
    // Losing the focus abandons a press in progress: with tracking and spaceDown cleared, the
    // later button or key release makes no click.
    case WM_KILLFOCUS: {
      Btn& b = B(hwnd);
      b.focus = false;
      b.spaceDown = false;
      if (b.tracking && GetCapture() == hwnd) ReleaseCapture();
      b.tracking = false;
      b.pushed = false;
      if (k == BS_OWNERDRAW) {
        HDC dc = GetDC(hwnd);
        DrawOwner(hwnd, dc, ODA_FOCUS);
        ReleaseDC(hwnd, dc);
      } else {
        Redraw(hwnd);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      // These kinds report the double click and start no press, so the release that follows finds
      // tracking off. For the others the second press counts as an ordinary one, and fast clicking
      // toggles a check box each time.
      if (IsRadio(k) || k == BS_OWNERDRAW || k == BS_USERBUTTON) {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (k == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // Moving the focus runs other handlers, which may destroy this button; going on would create
      // a record for a dead handle.
      if (!IsWindow(hwnd)) return 0;
      SetCapture(hwnd);
      B(hwnd).tracking = true;
      SetPushed(hwnd, true);
      return 0;
    case WM_MOUSEMOVE:
      if (B(hwnd).tracking) {
        RECT r;
        GetClientRect(hwnd, &r);
        // With the capture held the pointer can be left of or above the client area, so the words
        // are read as signed: 0xFFFB is -5.
        POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        // Dragging off the button pops it out and dragging back presses it in again, so pushed at
        // release time decides whether it was a click.
        SetPushed(hwnd, PtInRect(&r, p));
      }
      return 0;
    case WM_LBUTTONUP: {
      Btn& b = B(hwnd);
      if (!b.tracking) return 0;
      b.tracking = false;
      // Saved before SetPushed clears it. The click itself comes last, since the parent may
      // destroy the button in response.
      bool click = b.pushed;
      ReleaseCapture();
      SetPushed(hwnd, false);
      if (click) ClickButton(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && k != BS_GROUPBOX) {
        B(hwnd).spaceDown = true;
        SetPushed(hwnd, true);
      }
      return 0;
    case WM_KEYUP:
      // A Space that went down in another window, or before the focus was lost, has no spaceDown
      // here and does not click.
      if (wParam == VK_SPACE && B(hwnd).spaceDown) {
        B(hwnd).spaceDown = false;
        SetPushed(hwnd, false);
        ClickButton(hwnd);
      }
      return 0;
    case BM_GETCHECK: return (IsCheck(k) || IsRadio(k)) ? B(hwnd).check : 0;
    case BM_SETCHECK: {
      if (!IsCheck(k) && !IsRadio(k)) return 0;
      int v = static_cast<int>(wParam);
      // Values out of range count as checked: 5 becomes 1, and so does 2 for a kind without a
      // third state.
      if (v > 2 || (v == 2 && k != BS_3STATE && k != BS_AUTO3STATE)) v = 1;
      Btn& b = B(hwnd);
      if (b.check != v) {
        b.check = v;
        Redraw(hwnd);
      }
      // A checked radio button is the one the Tab key reaches in its group.
      if (k == BS_AUTORADIOBUTTON) {
        // Done even when the check state did not change, so the tab stop follows the last value
        // set.
        if (v) w->style |= WS_TABSTOP;
        else w->style &= ~WS_TABSTOP;
      }
      return 0;
    }
    case BM_GETSTATE: {
      Btn& b = B(hwnd);
      // The check state takes the low two bits, pressed adds 4 and focus 8: a checked button with
      // the focus gives 9.
      return (b.check & 3) | (b.pushed ? 4 : 0) | (b.focus ? 8 : 0);
    }
    case BM_SETSTATE:
      // Changes the look alone; no click follows.
      SetPushed(hwnd, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      // Replaces the low 16 bits, which hold the button kind, and keeps window styles above them
      // such as WS_DISABLED.
      w->style = (w->style & ~0xFFFFL) | (wParam & 0xFFFF);
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    // Erased here so that a later window with the same handle value starts from a fresh record;
    // the default handling still runs.
    case WM_NCDESTROY: g_btns.erase(hwnd.value); break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace user
