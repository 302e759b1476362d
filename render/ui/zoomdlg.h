// The Zoom Tool dialog: the zoom levels, "Show page" and the zoom tool's
// two quick-zoom presets.
#pragma once

#include <cstdint>

#include <win16/win16.h>

// The Zoom Tool dialog's procedure (template 2112). It ends with 1 for OK
// and 0 for Cancel and leaves its answer in ZoomDialogResult: 100 + the
// chosen zoom index (0 to 10), 111 to show the whole page, or 0 for nothing
// to do. On OK the two quick-zoom presets are stored in the settings.
BOOL ZOOMDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
extern int16_t ZoomDialogResult;
// Runs the dialog modally over the owner and returns its answer (0 when the
// dialog could not be made).
int16_t RunZoomDialog(HWND owner);
