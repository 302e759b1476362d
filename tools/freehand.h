// The Freehand Tool dialog (template 2104): the Points and Corners of the
// freehand fit, each 1 to 10; OK stores both.
#pragma once

#include <win16/win16.h>

#include <cstdint>

BOOL FREEHANDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t RunFreehandDialog(HWND owner);
