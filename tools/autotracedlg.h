// The Autotrace Tool dialog: Points (how densely traced outlines keep their
// points) and Corners (how readily a turn becomes a corner) on scroll bars
// from 1 to 10, and the Filter, the fewest pixels of an area a marquee trace
// makes a path of (2 to 999).
#pragma once

#include <win16/win16.h>

#include <cstdint>

BOOL AUTOTRACEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog over owner: 1 after OK, 0 after Cancel.
int16_t RunAutotraceDialog(HWND owner);
