// The Measurements dialog (menu command 182): the measurement unit, the
// control angle with its constraint directions, the arrow-key move distance
// and the grid spacing.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The dialog procedure of template IDD_MEASUREMENTS.
BOOL MEASUREDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally; 1 when it ended with OK, 0 with Cancel, -1 when
// it could not be shown. The caller redraws the rulers.
int RunMeasurementsDialog(HWND owner);
