// MUSCROLL: the "MicroScroll" spin control, a built-in library that
// LoadLibrary("MUSCROLL.DLL") finds by name. Loading it registers the global
// window class "MicroScroll", usable in dialog templates.
//
// The control is a pair of arrow buttons (up over down, or left beside
// right with MSS_HORIZONTAL). A press on an arrow sends the parent
// WM_VSCROLL (WM_HSCROLL when horizontal) with wParam SB_LINEUP (up or left)
// or SB_LINEDOWN (down or right), SB_PAGEUP or SB_PAGEDOWN while Shift is
// held, and lParam MAKELONG(0, spin window); the code repeats while the
// button is held over the arrow, and the release sends SB_ENDSCROLL.
// The owner keeps the value (usually in an edit beside the spin) and
// identifies the spin by its control id. The control keeps no value of its
// own, so it never reports a thumb position (SB_THUMBTRACK,
// SB_THUMBPOSITION): an owner that takes the thumb position as its value
// would be handed a number that means nothing.
#pragma once

#include <win16/user.h>

#pragma GCC visibility push(default)

#define MUSCROLL_CLASS "MicroScroll"

// Window styles of the "MicroScroll" class.
#define MSS_VERTICAL 0x0000L
#define MSS_HORIZONTAL 0x0001L

#pragma GCC visibility pop
