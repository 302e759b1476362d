// The readout bar below the drawing views.
#pragma once

#include <win16/win16.h>

// The readout bar's window; null while it does not exist.
extern HWND ReadoutWindow;

// Asks the readout bar to show the current attributes again (message 1037,
// WM_USER + 13); nothing when the bar does not exist.
void RefreshReadout();
