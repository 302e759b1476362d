#include "base/viewtable.h"

ViewSlot ViewSlots[kViewSlotCount];
int16_t CurrentViewSlot = -1;
HWND ActiveViewWindow;
int16_t DrawingOpen = 0;
int16_t StartingUp = 1;
HWND ReadoutWindow;
HWND ColorBarWindow;
int16_t SensitivityChoice = 1;
int16_t HandleSizeChoice = 1;
int16_t MovementThreshold = 4;
int16_t PickTolerance = 3;
int16_t HandleHalfSize = 5;

void ResetViewTable() {
  for (ViewSlot& v : ViewSlots) v = ViewSlot{};
  CurrentViewSlot = -1;
  ActiveViewWindow = HWND();
  DrawingOpen = 0;
}

namespace {

// ------------------------------------------------------ the window manager

HDC UserGetDC(HWND window) { return GetDC(window); }
void UserReleaseDC(HWND window, HDC dc) { ReleaseDC(window, dc); }
void UserInvalidateRect(HWND window, const RECT* rect, BOOL erase) { InvalidateRect(window, rect, erase); }
void UserUpdateWindow(HWND window) { UpdateWindow(window); }
void UserSetScrollPos(HWND window, int bar, int position, BOOL redraw) { SetScrollPos(window, bar, position, redraw); }
int UserGetScrollPos(HWND window, int bar) { return GetScrollPos(window, bar); }

// The rectangle is the drawing area: it is both the part that moves and the
// clip, so the rulers beside it keep their pixels.
void UserScrollWindow(HWND window, int dx, int dy, const RECT* rect) { ScrollWindow(window, dx, dy, rect, rect); }

void UserSetCapture(HWND window) { SetCapture(window); }
void UserReleaseCapture() { ReleaseCapture(); }

void UserCursorClientPos(HWND window, POINT* out) {
  GetCursorPos(out);
  ScreenToClient(window, out);
}

// The high bit of GetKeyState's answer is set while the key is down.
UINT UserMouseKeyState() {
  struct KeyBit {
    int vk;
    UINT bit;
  };
  constexpr KeyBit kKeys[] = {{VK_LBUTTON, kKeyLButton}, {VK_RBUTTON, kKeyRButton}, {VK_SHIFT, kKeyShift},
                              {VK_CONTROL, kKeyControl}, {VK_MBUTTON, kKeyMButton}};
  UINT keys = 0;
  for (const KeyBit& k : kKeys)
    if (GetKeyState(k.vk) & 0x8000) keys |= k.bit;
  return keys;
}

void UserPostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PostMessage(window, message, wParam, lParam);
}

BOOL UserWindowShown(HWND window) { return IsWindowVisible(window) && !IsIconic(window); }

// ------------------------------------------------------- owned by the frame

// The rulers, the tool cursors and the readout bar belong to the frame;
// until it installs its own, these do nothing.
void NoRulers(int16_t, int16_t, int16_t) {}
void NoToolCursor(int16_t, HCURSOR) {}
void NoReadoutPaint(HDC, const RECT*, const RECT*, const char*) {}
WORD NoReadoutWord(int) { return 0; }
// The menu-bar height of the standard system font.
int StandardMenuBarHeight() { return 18; }

constexpr ViewWindowServices kUserCalls{
    UserGetDC,        UserReleaseDC,       UserInvalidateRect, UserUpdateWindow,  UserSetScrollPos,
    UserGetScrollPos, UserScrollWindow,    UserSetCapture,     UserReleaseCapture, UserCursorClientPos,
    UserMouseKeyState, UserPostMessage,    NoRulers,           NoToolCursor,      NoReadoutPaint,
    NoReadoutWord,    StandardMenuBarHeight, UserWindowShown};

// --------------------------------------------------------------- stand-ins

// Stand-ins for running the view code without windows, keyed by window
// handle: a bound DC and kept scroll positions.
constexpr int kMaxBoundWindows = 16;

struct BoundWindow {
  HWND window;
  HDC dc;
  int scrollPos[2];
};

BoundWindow g_bound[kMaxBoundWindows];

BoundWindow* FindBound(HWND window, bool create) {
  if (!window) return nullptr;
  for (BoundWindow& b : g_bound)
    if (b.window == window) return &b;
  if (!create) return nullptr;
  for (BoundWindow& b : g_bound)
    if (!b.window) {
      b = BoundWindow{window, HDC(), {0, 0}};
      return &b;
    }
  return nullptr;
}

// A window DC comes with default state each time: the bound DC's state is
// saved on GetDC and restored on ReleaseDC.
HDC BoundGetDC(HWND window) {
  BoundWindow* b = FindBound(window, false);
  if (!b || !b->dc) return HDC();
  if (!SaveDC(b->dc)) return HDC();
  return b->dc;
}

void BoundReleaseDC(HWND window, HDC dc) {
  BoundWindow* b = FindBound(window, false);
  if (b && dc && b->dc == dc) RestoreDC(dc, -1);
}

void NoInvalidate(HWND, const RECT*, BOOL) {}
void NoUpdate(HWND) {}

void KeptSetScrollPos(HWND window, int bar, int position, BOOL) {
  if (bar != kScrollBarHorz && bar != kScrollBarVert) return;
  if (BoundWindow* b = FindBound(window, true)) b->scrollPos[bar] = position;
}

int KeptGetScrollPos(HWND window, int bar) {
  if (bar != kScrollBarHorz && bar != kScrollBarVert) return 0;
  BoundWindow* b = FindBound(window, false);
  return b ? b->scrollPos[bar] : 0;
}

void NoScroll(HWND, int, int, const RECT*) {}
void NoCapture(HWND) {}
void NoRelease() {}
void CursorAtOrigin(HWND, POINT* out) { *out = POINT{0, 0}; }
UINT NoKeys() { return 0; }
void NoPost(HWND, UINT, WPARAM, LPARAM) {}
BOOL AlwaysShown(HWND) { return TRUE; }

constexpr ViewWindowServices kStandIns{
    BoundGetDC, BoundReleaseDC, NoInvalidate,   NoUpdate,     KeptSetScrollPos,
    KeptGetScrollPos, NoScroll,  NoCapture,      NoRelease,    CursorAtOrigin,
    NoKeys,     NoPost,         NoRulers,       NoToolCursor, NoReadoutPaint,
    NoReadoutWord, StandardMenuBarHeight, AlwaysShown};

void ForgetBoundWindows() {
  for (BoundWindow& b : g_bound) b = BoundWindow{};
}

}  // namespace

ViewWindowServices ViewWindows = kUserCalls;

void ResetViewWindowServices() {
  ViewWindows = kUserCalls;
  ForgetBoundWindows();
}

void UseStandInViewWindows() {
  ViewWindows = kStandIns;
  ForgetBoundWindows();
}

void BindWindowDC(HWND window, HDC dc) {
  if (BoundWindow* b = FindBound(window, true)) b->dc = dc;
}
