// Message boxes: a modal popup with the icon of its type, the text and the
// buttons of its type, run by its own message loop while the windows
// behind it are disabled. Every box is also written to a journal that
// tests read; a scripted answer is given by clicking that button in the
// real box, and a box on the headless display that waits for input that
// never comes takes its default button.
#include "user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

namespace user {
namespace {

// Runs a message box from call to answer inside MessageBox. The call is recorded, the box
// measured, other windows disabled and the popup created; then messages are pumped until Finish
// sets the done flag. The state is a Box on MessageBox's stack, which BoxProc finds through
// g_boxes by window handle, so the entry must go before that call returns. Mouse, keyboard, close
// and scripted clicks all end in Finish, which only stores the answer; MessageBox itself destroys
// the window and enables the others again.
std::vector<MessageBoxRecord> g_journal;
// Each box takes one answer from the front, whether or not it has such a button.
std::deque<int> g_answers;
std::vector<UINT> g_beeps;

constexpr int kButtonHeight = 24;
constexpr int kButtonMinWidth = 64;
constexpr int kGap = 12;

struct Button {
  int id;
  const char* label;
  RECT rect;  // client coordinates
};

struct Box {
  UINT type;
  std::string text;
  std::vector<Button> buttons;
  int focus = 0;  // the focused (and default) button
  RECT textRect{};
  HICON icon;
  bool done = false;
  int result = 0;
};
// Keyed by the window handle's value, so that nested boxes each find their own state. The pointers
// are not owned.
std::map<uint16_t, Box*> g_boxes;

// The order here is the order on screen, and the one that the default button's index and the focus
// count in. An '&' marks the letter that chooses the button; OK and Cancel have none. Unlisted
// types get a lone OK.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK", {}}, {IDCANCEL, "Cancel", {}}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort", {}}, {IDRETRY, "&Retry", {}}, {IDIGNORE, "&Ignore", {}}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes", {}}, {IDNO, "&No", {}}, {IDCANCEL, "Cancel", {}}};
    case MB_YESNO: return {{IDYES, "&Yes", {}}, {IDNO, "&No", {}}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry", {}}, {IDCANCEL, "Cancel", {}}};
    default: return {{IDOK, "OK", {}}};
  }
}

LPCSTR IconId(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
  }
  return nullptr;
}

void Finish(Box* b, int id) {
  b->result = id;
  b->done = true;
}

// Esc answers Cancel where the box has it, and OK in a box of OK alone.
int EscapeAnswer(const Box* b) {
  for (const Button& bt : b->buttons)
    if (bt.id == IDCANCEL) return IDCANCEL;
  return (b->type & MB_TYPEMASK) == MB_OK ? IDOK : 0;
}

void PaintButton(HDC dc, const Button& bt, bool isDefault, bool focused) {
  RECT r = bt.rect;
  FillRect(dc, &r, SysColorBrush(COLOR_BTNFACE));
  HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
  FrameRect(dc, &r, black);
  InflateRect(&r, -1, -1);
  // The default button gets a second black frame, and the rectangle shrinks once more so that the
  // bevel lies inside it.
  if (isDefault) {
    FrameRect(dc, &r, black);
    InflateRect(&r, -1, -1);
  }
  // The highlight stops one pixel short at the right and at the bottom, leaving those corners to
  // the shadow lines.
  RECT hi{r.left, r.top, r.right - 1, r.top + 1};
  FillRect(dc, &hi, SysColorBrush(COLOR_BTNHIGHLIGHT));
  hi = RECT{r.left, r.top, r.left + 1, r.bottom - 1};
  FillRect(dc, &hi, SysColorBrush(COLOR_BTNHIGHLIGHT));
  RECT sh{r.left, r.bottom - 1, r.right, r.bottom};
  FillRect(dc, &sh, SysColorBrush(COLOR_BTNSHADOW));
  sh = RECT{r.right - 1, r.top, r.right, r.bottom};
  FillRect(dc, &sh, SysColorBrush(COLOR_BTNSHADOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // The label is centred in the full button rectangle and not in the shrunk one, so it doesn't
  // shift when the default changes.
  RECT tr = bt.rect;
  DrawText(dc, bt.label, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (focused) {
    RECT f = bt.rect;
    InflateRect(&f, -5, -5);
    DrawFocusRect(dc, &f);
  }
}

LRESULT BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = g_boxes.find(hwnd.value);
  Box* b = it == g_boxes.end() ? nullptr : it->second;
  // There is no entry while CreateWindowEx runs or once MessageBox has erased it, so messages sent
  // during creation and destruction get the default handling.
  if (!b) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (b->icon) DrawIcon(dc, kGap + 4, kGap + 4, b->icon);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      RECT tr = b->textRect;
      // DT_NOPREFIX shows an '&' in the text as it is; the button labels are drawn without it, to
      // get their underlined letter.
      DrawText(dc, b->text.c_str(), -1, &tr, DT_WORDBREAK | DT_NOPREFIX);
      for (size_t i = 0; i < b->buttons.size(); ++i)
        PaintButton(dc, b->buttons[i], static_cast<int>(i) == b->focus, static_cast<int>(i) == b->focus);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: {
      // The words are signed: with the mouse captured, a point left of or above the client area
      // has negative coordinates.
      POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
      for (size_t i = 0; i < b->buttons.size(); ++i)
        if (PtInRect(&b->buttons[i].rect, p)) {
          // A press only moves the focus and captures the mouse; the answer comes on release. A
          // release counts only while the box holds the capture, so a press that began off the
          // buttons chooses nothing.
          if (msg != WM_LBUTTONUP) {
            b->focus = static_cast<int>(i);
            InvalidateRect(hwnd, nullptr, FALSE);
            SetCapture(hwnd);
          } else if (GetCapture() == hwnd) {
            ReleaseCapture();
            Finish(b, b->buttons[i].id);
          }
          return 0;
        }
      if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
      return 0;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RETURN:
        case VK_SPACE: Finish(b, b->buttons[static_cast<size_t>(b->focus)].id); return 0;
        case VK_ESCAPE:
          if (int id = EscapeAnswer(b)) Finish(b, id);
          return 0;
        case VK_TAB:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP: {
          int n = static_cast<int>(b->buttons.size());
          bool back = wParam == VK_LEFT || wParam == VK_UP || (wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
          // Going back adds n - 1 instead of subtracting 1, which keeps the value from going
          // negative: with 3 buttons, back from 0 gives (0 + 2) % 3 = 2.
          b->focus = (b->focus + (back ? n - 1 : 1)) % n;
          InvalidateRect(hwnd, nullptr, FALSE);
          return 0;
        }
      }
      return 0;
    case WM_CHAR:
    // WM_SYSCHAR is taken as well, so the letter works with Alt held down.
    case WM_SYSCHAR: {
      // A button's underlined letter chooses it.
      int c = toupper(static_cast<int>(wParam) & 0xFF);
      for (const Button& bt : b->buttons) {
        const char* amp = std::strchr(bt.label, '&');
        if (amp && toupper(static_cast<unsigned char>(amp[1])) == c) {
          Finish(b, bt.id);
          return 0;
        }
      }
      return 0;
    }
    case WM_CLOSE:
      if (int id = EscapeAnswer(b)) Finish(b, id);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterBoxClass() {
  // The class is registered on the first box only and then stays for later ones.
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = BoxProc;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = "#MessageBox";
  RegisterClass(&wc);
}

// Lays the box out: icon and text above, the buttons centred below.
void LayOut(Box* b, SIZE* client) {
  HDC dc = GetDC(HWND());
  // Text wraps at two thirds of the screen width but at no less than 200 pixels: a 640-pixel
  // screen gives 426.
  int maxText = std::max(200, GetSystemMetrics(SM_CXSCREEN) * 2 / 3);
  RECT tr{0, 0, maxText, 0};
  // DT_CALCRECT draws nothing and changes the rectangle to the size the wrapped text needs.
  DrawText(dc, b->text.c_str(), -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  int bw = kButtonMinWidth;
  for (const Button& bt : b->buttons) {
    RECT r{0, 0, 0, 0};
    DrawText(dc, bt.label, -1, &r, DT_CALCRECT | DT_SINGLELINE);
    // All buttons share one width, that of the widest label plus 16 and at least 64.
    bw = std::max(bw, static_cast<int>(r.right + 16));
  }
  ReleaseDC(HWND(), dc);
  int iconW = b->icon ? GetSystemMetrics(SM_CXICON) + kGap : 0;
  int textLeft = kGap + 4 + iconW;
  int textH = std::max(static_cast<int>(tr.bottom), b->icon ? GetSystemMetrics(SM_CYICON) : 0);
  int n = static_cast<int>(b->buttons.size());
  int rowW = n * bw + (n - 1) * kGap;
  // The wider of the text row and the button row decides. Three 64-pixel buttons need 3 * 64 + 2 *
  // 12 = 216, so the client area is at least 240 wide.
  int w = std::max(textLeft + static_cast<int>(tr.right) + kGap + 4, rowW + 2 * kGap);
  // Text lower than the icon is centred against it: a 13-pixel line beside a 32-pixel icon starts
  // at 16 + 19 / 2 = 25. Taller text starts level with the icon.
  int textTop = kGap + 4 + (b->icon && tr.bottom < GetSystemMetrics(SM_CYICON) ? (GetSystemMetrics(SM_CYICON) - tr.bottom) / 2 : 0);
  b->textRect = RECT{textLeft, textTop, textLeft + static_cast<int>(tr.right), textTop + static_cast<int>(tr.bottom)};
  int by = kGap + 4 + textH + kGap;
  // With w = 240 and a row of 216 the buttons start at 12, 88 and 164, and the last ends at 228.
  int bx = (w - rowW) / 2;
  for (Button& bt : b->buttons) {
    bt.rect = RECT{bx, by, bx + bw, by + kButtonHeight};
    bx += bw + kGap;
  }
  client->cx = w;
  client->cy = by + kButtonHeight + kGap;
}

}  // namespace
}  // namespace user

using namespace user;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  g_journal.push_back({owner, text ? text : "", caption ? caption : "Error", type});
  EnsureDisplay();
  RegisterBoxClass();
  Box box;
  box.type = type;
  box.text = text ? text : "";
  box.buttons = ButtonsOf(type);
  // The default button's index sits in bits 8 and up, so MB_DEFBUTTON2 (0x100) gives 1. It is
  // limited to the last button: the same flag on a box of OK alone gives 0.
  box.focus = std::min<int>((type & MB_DEFMASK) >> 8, static_cast<int>(box.buttons.size()) - 1);
  if (LPCSTR icon = IconId(type)) box.icon = LoadIcon(HINSTANCE(), icon);
  // 0 stands for no scripted answer.
  int scripted = 0;
  if (!g_answers.empty()) {
    scripted = g_answers.front();
    g_answers.pop_front();
  }

  SIZE client;
  LayOut(&box, &client);
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT wr{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&wr, style, FALSE, WS_EX_DLGMODALFRAME);
  int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - ww) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - wh) / 2;

  // The windows behind the box take no input while it is up: the owner's
  // top-level window, or every top-level window for a system-modal or
  // task-modal box or one without an owner.
  HWND previous = GetActiveWindow();
  std::vector<HWND> disabled;
  Wnd* ownerTop = owner ? TopLevelOf(owner) : nullptr;
  bool all = (type & (MB_SYSTEMMODAL | MB_TASKMODAL)) || !ownerTop;
  // Works on a copy of the list, and remembers only windows that were enabled. A window already
  // disabled, perhaps by an outer box, therefore stays so afterwards. The box is created after
  // this loop and so isn't disabled itself.
  for (HWND h : std::vector<HWND>(W(Desktop())->children))
    if ((all || (ownerTop && h == ownerTop->self)) && IsWindowEnabled(h)) {
      EnableWindow(h, FALSE);
      disabled.push_back(h);
    }

  HWND hwnd = CreateWindowEx(WS_EX_DLGMODALFRAME, "#MessageBox", caption ? caption : "Error", style, x, y, ww, wh,
                             ownerTop ? ownerTop->self : HWND(), HMENU(), HINSTANCE(), nullptr);
  int result = 0;
  if (hwnd) {
    // Must come before the window is shown and painted, as BoxProc can't draw the box without its
    // entry.
    g_boxes[hwnd.value] = &box;
    ShowWindow(hwnd, SW_SHOW);
    SetFocus(hwnd);
    UpdateWindow(hwnd);
    bool isButton = std::any_of(box.buttons.begin(), box.buttons.end(), [&](const Button& b) { return b.id == scripted; });
    if (scripted && isButton) {
      // The answer is clicked in the box, as a user would.
      for (const Button& b : box.buttons)
        if (b.id == scripted) {
          // The middle of the button in client coordinates: one spanning 12 to 76 and 41 to 65 is
          // clicked at 44, 53, then converted to the screen.
          POINT c{(b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2};
          ClientToScreen(hwnd, &c);
          UserTestMouseMove(c.x, c.y);
          UserTestMouseButton(VK_LBUTTON, TRUE);
          UserTestMouseButton(VK_LBUTTON, FALSE);
        }
    } else if (scripted) {
      // An answer that is no button of this box is returned as given, without the loop running.
      Finish(&box, scripted);
    }
    MSG m;
    while (!box.done) {
      if (!ModalGetMessage(&m)) {
        // Reached on a quit, which ModalGetMessage has posted again for the outer loop, or when
        // nothing more can arrive. The answer is the button that has the focus now.
        Finish(&box, box.buttons[static_cast<size_t>(box.focus)].id);
        break;
      }
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    result = box.result;
    g_boxes.erase(hwnd.value);
    DestroyWindow(hwnd);
  } else {
    result = scripted ? scripted : box.buttons[static_cast<size_t>(box.focus)].id;
  }
  for (HWND h : disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  if (previous && IsWindow(previous)) SetActiveWindow(previous);
  return result;
}

void MessageBeep(UINT type) {
  g_beeps.push_back(type);
  DisplayBeep();
}

// The reference is to the live list: later boxes add to it, and clearing empties it.
const std::vector<MessageBoxRecord>& MessageBoxJournal() { return g_journal; }
void MessageBoxJournalClear() {
  g_journal.clear();
  g_beeps.clear();
}
// Replaces answers left over from before. Clearing the journal doesn't touch them.
void MessageBoxScriptAnswers(const std::vector<int>& answers) { g_answers.assign(answers.begin(), answers.end()); }
const std::vector<UINT>& MessageBeepJournal() { return g_beeps; }
