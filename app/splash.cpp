/*
 * Runs the two start-up boxes, which share their painting, font and colour helpers. All splash
 * state sits in one record, so only one splash box can exist at a time. ShowSplashBox creates the
 * box, and InitSplash starts a timer and a message hook. Both the timer and the hook end in a
 * WM_TIMER that calls CloseSplash, and the WM_DESTROY that follows removes the hook, the font and
 * the mouse capture. The start-up box is an ordinary modal dialog whose buttons end it with a
 * result.
 */
#include "app/splash.h"

#include "base/dlghelp.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/viewtable.h"

namespace {

constexpr UINT kSplashBitmapTop = 3131;
constexpr UINT kSplashBitmapBottom = 3134;
constexpr int kSplashFontHeight = -8;
constexpr int kSplashFontWeight = 400;
constexpr char kSplashFontFace[] = "MS Sans Serif";
constexpr WPARAM kFileOpenCommand = 101;
constexpr int16_t kGettingStartedHelp = 1243;
constexpr int16_t kStartupBoxHelp = 1244;

// The splash box's state: the box and its font, whether its closing steps
// have run, and the hook that watches the task's input while it shows.
struct SplashState {
  // Non-zero from InitSplash until CloseSplash; ShowSplashBox, the paint code and the hook all
  // test it to learn whether a splash box is up.
  HWND box;
  HWND frame;
  // Keeps CloseSplash from running twice, since destroying the box leads back into it.
  int16_t closed;
  HFONT font;
  HHOOK hook;
  FARPROC hookThunk;
  FARPROC dialogThunk;
};
SplashState splash{};

// ---- The parts both boxes share ------------------------------------------------------

void CreateSplashFont(HWND dialog) {
  if (!splash.font) {
    splash.font = CreateFont(kSplashFontHeight, 0, 0, 0, kSplashFontWeight, 0, 0, 0, 0, 0, 0, PROOF_QUALITY,
                             VARIABLE_PITCH | FF_SWISS, kSplashFontFace);
  }
  if (!splash.font) return;
  for (int id = IDC_SPLASH_NOTICE; id <= IDC_SPLASH_NOTICE + 4; ++id) {
    if (HWND control = GetDlgItem(dialog, id)) SendMessage(control, WM_SETFONT, WPARAM(splash.font.value), 0);
  }
}

void DeleteSplashFont() {
  if (splash.font) DeleteObject(splash.font);
  splash.font = HFONT();
}

// The top picture sits above `aboveId`, the bottom one below the second notice.
void PaintBox(HWND dialog, int aboveId) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  RECT client;
  GetClientRect(dialog, &client);
  DrawCentredBitmap(dc, kSplashBitmapTop, client.right, 0, DialogControlRect(dialog, aboveId).top);
  DrawCentredBitmap(dc, kSplashBitmapBottom, client.right, DialogControlRect(dialog, IDC_SPLASH_NOTICE2).bottom,
                    client.bottom);
  EndPaint(dialog, &ps);
}

// ---- The splash box -------------------------------------------------------------------

void InstallSplashHook() {
  // The thunk is kept even when no hook could be set; RemoveSplashHook frees it in either case.
  splash.hookThunk = MakeProcInstance(KWZ_PROC(GETMSGHOOKPROC), AppInstance);
  HTASK task = GetCurrentTask();
  if (!task || !splash.hookThunk) return;
  splash.hook = SetWindowsHookEx(WH_GETMESSAGE, reinterpret_cast<HOOKPROC>(splash.hookThunk), AppInstance, task);
}

void RemoveSplashHook() {
  // Unhook first: freeing the thunk while the hook was still set would leave Windows calling a
  // freed address.
  if (splash.hook) UnhookWindowsHookEx(splash.hook);
  if (splash.hookThunk) FreeProcInstance(splash.hookThunk);
  splash.hook = HHOOK();
  splash.hookThunk = nullptr;
}

// The closing steps run once, whichever way the box goes.
void CloseSplash(bool destroyBox) {
  if (splash.closed) return;
  // Must be set before DestroyWindow, which sends WM_DESTROY at once: DestroySplash then calls
  // CloseSplash(false), and this flag makes that inner call return so that only the hook, font and
  // capture are released there.
  splash.closed = 1;
  HWND box = splash.box;
  KillTimer(box, kSplashTimerId);
  if (destroyBox) DestroyWindow(box);
  if (splash.dialogThunk) FreeProcInstance(splash.dialogThunk);
  splash.dialogThunk = nullptr;
  splash.box = HWND();
  // The frame may itself be going away when the box is destroyed with it, so it is activated only
  // while it is still a window.
  if (splash.frame && IsWindow(splash.frame)) SetActiveWindow(splash.frame);
}

BOOL InitSplash(HWND dialog) {
  // With the capture set, mouse presses over the program's other windows are addressed to this
  // box, which is why RedirectInput finds the real target from the screen position and not from
  // the message's window.
  SetCapture(dialog);
  splash.closed = 0;
  splash.box = dialog;
  splash.frame = GetParent(dialog) ? GetParent(dialog) : FrameWindow;
  CreateSplashFont(dialog);
  CenterOnFrame(dialog, splash.frame);
  ShowWindow(dialog, SW_SHOWNOACTIVATE);
  if (splash.frame) SetActiveWindow(splash.frame);
  InstallSplashHook();
  SetTimer(dialog, kSplashTimerId, kSplashMilliseconds, nullptr);
  // FALSE tells the dialog manager not to set the focus, which would take activation back from the
  // frame.
  return FALSE;
}

void DestroySplash() {
  CloseSplash(false);
  RemoveSplashHook();
  DeleteSplashFont();
  ReleaseCapture();
}

// Where the input that closed the box was meant to go; the message is
// rewritten for that window. A press outside the client area of the window
// under the pointer becomes that window's non-client press.
HWND RedirectInput(MSG* msg) {
  switch (msg->message) {
    case WM_CHAR:
      // Typed characters go to the current view; with no valid view slot the answer is 0 and the
      // hook drops the key.
      return IsViewSlotIndex(CurrentViewSlot) ? ViewSlots[CurrentViewSlot].window : HWND();
    case WM_SYSCHAR: return splash.frame;
    case WM_NCLBUTTONDOWN: return WindowFromPoint(msg->pt);
    case WM_LBUTTONDOWN: {
      HWND target = WindowFromPoint(msg->pt);
      if (!target) return target;
      // A press on a caption, for example, hits HTCAPTION (2): it becomes WM_NCLBUTTONDOWN with
      // wParam 2 and screen coordinates. A client press instead gets its point converted to the
      // target's client coordinates.
      LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(msg->pt.x, msg->pt.y));
      if (hit == HTCLIENT) {
        POINT p = msg->pt;
        ScreenToClient(target, &p);
        msg->lParam = MAKELPARAM(p.x, p.y);
      } else {
        msg->message = WM_NCLBUTTONDOWN;
        msg->wParam = static_cast<WPARAM>(hit);
        msg->lParam = MAKELPARAM(msg->pt.x, msg->pt.y);
      }
      return target;
    }
  }
  return HWND();
}

bool ClosesSplash(UINT message) {
  return message == WM_NCLBUTTONDOWN || message == WM_CHAR || message == WM_SYSCHAR || message == WM_LBUTTONDOWN;
}

// ---- The start-up box -----------------------------------------------------------------

BOOL StartupCommand(HWND dialog, WPARAM id) {
  switch (id) {
    case IDC_STARTUP_NEW: EndDialog(dialog, 1); return TRUE;
    case IDC_STARTUP_OPEN:
      // Posted, not sent, so that the File Open command runs after this box has ended and not on
      // top of it.
      if (HWND frame = GetParent(dialog)) PostMessage(frame, WM_COMMAND, kFileOpenCommand, 0);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL: EndDialog(dialog, 0); return TRUE;
    case IDC_STARTUP_GETTING_STARTED: ShowHelp(kHelpContext, kGettingStartedHelp); return TRUE;
    case IDC_STARTUP_HELP: ShowHelp(kHelpContext, kStartupBoxHelp); return TRUE;
  }
  return FALSE;
}

}  // namespace

// ---- Shared with the About box ---------------------------------------------------

// The control's rectangle in the dialog's client coordinates.
RECT DialogControlRect(HWND dialog, int id) {
  RECT r{};
  HWND control = GetDlgItem(dialog, id);
  if (!control) return r;
  GetWindowRect(control, &r);
  POINT tl{r.left, r.top}, br{r.right, r.bottom};
  ScreenToClient(dialog, &tl);
  ScreenToClient(dialog, &br);
  return RECT{tl.x, tl.y, br.x, br.y};
}

RECT CentredBitmapBox(int width, int height, int clientWidth, int top, int bottom) {
  // A 200 by 60 bitmap in a client 320 wide and a band from 10 to 110 gives y = 10 + (100 - 60) /
  // 2 = 30 and x = 60, so the box is 60, 30, 260, 90. A y below 0 becomes 0, as for a height of
  // 150 in a band from 0 to 100; x is not limited and goes negative for a bitmap wider than the
  // client.
  int y = top + (bottom - top - height) / 2;
  if (y < 0) y = 0;
  int x = (clientWidth - width) / 2;
  return RECT{x, y, x + width, y + height};
}

// Draws the bitmap centred across the client area and centred in the band
// from top to bottom; a bitmap or memory DC that cannot be made is skipped.
void DrawCentredBitmap(HDC dc, UINT id, int clientWidth, int top, int bottom) {
  HBITMAP bitmap = LoadBitmap(AppInstance, MAKEINTRESOURCE(id));
  if (!bitmap) return;
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  if (HDC memory = CreateCompatibleDC(dc)) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT box = CentredBitmapBox(info.bmWidth, info.bmHeight, clientWidth, top, bottom);
    BitBlt(dc, box.left, box.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the memory DC before DeleteObject, since GDI does not delete a
    // bitmap that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  DeleteObject(bitmap);
}

// White box, black notices on it; 0 leaves other kinds to the default.
LRESULT BoxColors(WPARAM wParam, LPARAM lParam) {
  HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
  // In Win16 the high word of lParam holds the control type and wParam the DC; the answer is the
  // background brush.
  switch (HIWORD(lParam)) {
    case CTLCOLOR_DLG: return white.value;
    case CTLCOLOR_STATIC: {
      HDC dc(static_cast<uint16_t>(wParam));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(0, 0, 0));
      return white.value;
    }
  }
  return 0;
}


void CenterOnFrame(HWND window, HWND frame) {
  RECT own, over;
  GetWindowRect(window, &own);
  if (frame && IsWindow(frame))
    GetWindowRect(frame, &over);
  else
    GetWindowRect(GetDesktopWindow(), &over);
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  const int cx = own.right - own.left, cy = own.bottom - own.top;
  int x = (over.left + over.right - cx) / 2, y = (over.top + over.bottom - cy) / 2;
  // The right and bottom limits come first and 0 last, so a window larger than the desktop still
  // shows its top left corner. With a frame from 400 to 640 on a desktop 640 wide, a window 300
  // wide would start at 370 and is pulled back to 340.
  x = x > desk.right - cx ? desk.right - cx : x;
  y = y > desk.bottom - cy ? desk.bottom - cy : y;
  x = x < 0 ? 0 : x;
  y = y < 0 ? 0 : y;
  SetWindowPos(window, HWND(), x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

BOOL LOGODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return InitSplash(dialog);
    case WM_PAINT:
      if (!splash.box) return FALSE;
      PaintBox(dialog, IDC_SPLASH_NOTICE);
      return TRUE;
    case WM_CTLCOLOR: return static_cast<BOOL>(BoxColors(wParam, lParam));
    case WM_TIMER:
      // Accepts both the real timer and the WM_TIMER that the hook posts, as they carry the same
      // id.
      if (wParam != kSplashTimerId || splash.closed) return FALSE;
      CloseSplash(true);
      return TRUE;
    case WM_DESTROY: DestroySplash(); return FALSE;
    case WM_ACTIVATE:
    case WM_NCACTIVATE: return TRUE;
    case WM_PALETTECHANGED: return HWND(static_cast<uint16_t>(wParam)) == dialog;
  }
  return FALSE;
}

LRESULT GETMSGHOOKPROC(int code, WPARAM wParam, LPARAM lParam) {
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  // A negative code must go straight to the next hook, by the rules of Windows hooks.
  if (code >= 0 && msg && splash.box && ClosesSplash(msg->message)) {
    // Hidden before RedirectInput runs, so that WindowFromPoint finds the window under the box and
    // not the box itself.
    ShowWindow(splash.box, SW_HIDE);
    MSG redirected = *msg;
    HWND target = RedirectInput(&redirected);
    // The timer goes first: the box closes and the hook goes before the
    // input reaches its window.
    PostMessage(splash.box, WM_TIMER, kSplashTimerId, 0);
    if (target) PostMessage(target, redirected.message, redirected.wParam, redirected.lParam);
    // The original message is blanked so that the input is not handled twice, once here and once
    // as the redirected copy.
    msg->message = WM_NULL;
  }
  return CallNextHookEx(splash.hook, code, wParam, lParam);
}

BOOL LOGOMODALDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CenterOnFrame(dialog, GetParent(dialog) ? GetParent(dialog) : FrameWindow);
      CreateSplashFont(dialog);
      SetFocus(GetDlgItem(dialog, IDC_STARTUP_NEW));
      // FALSE keeps the focus just set on the New button.
      return FALSE;
    case WM_PAINT: PaintBox(dialog, IDC_STARTUP_NEW); return TRUE;
    case WM_CTLCOLOR: return static_cast<BOOL>(BoxColors(wParam, lParam));
    case WM_COMMAND: return StartupCommand(dialog, wParam);
    case WM_DESTROY: DeleteSplashFont(); return FALSE;
  }
  return FALSE;
}

void ShowSplashBox(HWND frame) {
  if (splash.box) return;
  RegisterProgramDialogs();
  splash.dialogThunk = MakeProcInstance(KWZ_PROC(LOGODLGPROC), AppInstance);
  splash.frame = frame;
  HWND box = CreateDialog(AppInstance, MAKEINTRESOURCE(IDD_SPLASH), frame,
                          reinterpret_cast<DLGPROC>(splash.dialogThunk));
  // CreateDialog runs InitSplash before it returns, so splash.box is already set by then. The
  // result is needed only for failure, when no CloseSplash will come to free the thunk.
  if (!box && splash.dialogThunk) {
    FreeProcInstance(splash.dialogThunk);
    splash.dialogThunk = nullptr;
  }
}

int RunStartupBox(HWND frame) {
  RegisterProgramDialogs();
  return DialogBox(AppInstance, MAKEINTRESOURCE(IDD_STARTUP), frame, LOGOMODALDLGPROC);
}

void ShowStartupBox(HWND frame, bool modal) {
  if (modal)
    RunStartupBox(frame);
  else
    ShowSplashBox(frame);
}

HWND SplashWindow() { return splash.box; }
