// The two boxes of the start-up: the splash box, a modeless box over the
// frame that closes itself after 6 seconds or at the user's first key or
// click (which then goes on to do its normal work), and the modal start-up
// box that offers to create or open a drawing.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The splash box (template 2092) or, with modal, the start-up box (template
// 2093), as the start-up shows one of them.
void ShowStartupBox(HWND frame, bool modal);
// Creates the splash box over the frame; it lives until its timer, the
// first input or the frame's destruction.
void ShowSplashBox(HWND frame);
// Runs the start-up box; 1 when a drawing is to be created or opened, 0
// when cancelled.
int RunStartupBox(HWND frame);

// The splash box's window, 0 while none shows.
HWND SplashWindow();

// Moves the window, without resizing it, to the middle of the frame,
// pulled back onto the desktop.
void CenterOnFrame(HWND window, HWND frame);

// What the start-up boxes and the About box share: the control's rectangle
// in the dialog's client coordinates; the box of a bitmap centred across the
// client area and centred in the band from top to bottom (never above the
// top); the drawing of a bitmap resource in that box (skipped when the
// bitmap or a memory DC cannot be made); and the colours of a white box
// with black notices, for WM_CTLCOLOR (0 leaves other kinds to the default).
RECT DialogControlRect(HWND dialog, int id);
RECT CentredBitmapBox(int width, int height, int clientWidth, int top, int bottom);
void DrawCentredBitmap(HDC dc, UINT id, int clientWidth, int top, int bottom);
LRESULT BoxColors(WPARAM wParam, LPARAM lParam);

BOOL LOGODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL LOGOMODALDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The task's get-message hook while the splash box shows.
LRESULT GETMSGHOOKPROC(int code, WPARAM wParam, LPARAM lParam);

// The notices' controls and the start-up box's buttons.
enum StartupBoxControl : int {
  IDC_SPLASH_NOTICE = 501,
  IDC_SPLASH_NOTICE2 = 502,
  IDC_STARTUP_NEW = 600,
  IDC_STARTUP_OPEN = 601,
  IDC_STARTUP_GETTING_STARTED = 603,
  IDC_STARTUP_HELP = 303,
};
constexpr UINT kSplashTimerId = 100;
constexpr UINT kSplashMilliseconds = 6000;
