// The Linear, Rectangular and Circular Copy dialogs (commands 141 to 143):
// they edit the copy settings of the drawing (LinearCopySettings,
// RectangularCopySettings, CircularCopySettings in base/settings.h) that
// the editing engine's copies then follow.
//
// The linear and rectangular dialogs store their values once the fields
// read as numbers, before the range, spacing and page checks; the circular
// dialog stores its count then and its centre only on a valid OK. Cancel
// puts back the settings the dialog opened with, also after a refused OK.
#pragma once

#include <win16/win16.h>

#include <cstdint>

BOOL LINECOPYDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL RECTCOPYDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CIRCCOPYDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the dialog of the copy sub-operation (AS_LINEAR_COPIES,
// AS_RECTANGULAR_COPIES or AS_CIRCULAR_COPIES of model/arrange.h) modally:
// 1 after a valid OK, 0 after Cancel, -1 when it could not be shown.
int RunCopyDialog(uint16_t subOperation, HWND owner);
