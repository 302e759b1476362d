// The program's own 3-D look: the non-client frames of the frame, the
// document windows, the floating bars and the modeless dialogs, and the
// recessed boxes that dialogs of every subsystem draw. The look is on when
// the 3-D control library was bound at start-up.
#pragma once

#include <win16/win16.h>
#include <win16/ctl3d.h>

#include <cstdint>

// 1 when the 3-D control library is bound and subclassing the dialogs; the
// start-up sets it.
extern int16_t Ctl3dActive;
BOOL ThreeDLookOn();

// The window procedures send WM_NCCALCSIZE, WM_NCPAINT, WM_NCACTIVATE,
// WM_SETTEXT and WM_NCHITTEST here while the look is on. The message gets
// the window's default handling (DefFrameProc for a window with an MDI
// client, DefMDIChildProc for an MDI child, else DefWindowProc), whose
// result is returned; the painting messages (and WM_SETTEXT, whose standard
// handling repaints the frame with the title) then draw the 3-D frame over
// the standard one, and a dialog frame without a sizing border gives up one
// more pixel of client area at the left, right and bottom for its inner line.
LRESULT ThreeDFrameHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A modeless dialog's own 3-D look while the look is on: the face-coloured
// background, its controls' colours (from ctlColor) and the 3-D frame.
// True, with the dialog procedure's answer in *answer, when the message was
// one of these and was handled; false when the look is off, ctlColor is
// null for WM_CTLCOLOR, or the message is another.
bool ThreeDDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* answer,
                         CTL3DCTLCOLOREXPROC ctlColor = Ctl3dCtlColorEx);

// A 2-pixel recessed border along the inside of the rectangle (shadow and
// black at the top and left, highlight and face at the bottom and right);
// the rectangle shrinks by one pixel.
void DrawSunkenBox(HDC dc, RECT* rect);
