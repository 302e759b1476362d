// The Align dialog (command 135): what to align the selection to and how,
// with a preview of three sample shapes arranged by the choices.
#pragma once

#include <win16/win16.h>

// The dialog procedure of template IDD_ALIGN. The settings change as the
// buttons are clicked; OK aligns the selection.
BOOL ALIGNDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally: 1 after OK, 0 after Cancel, -1 when it could not
// be shown.
int RunAlignDialog(HWND owner);

// The preview's three shapes, in the order small square, circle, large
// square, for a preview client rectangle and the current settings.
struct AlignPreviewShapes {
  RECT shape[3];
};
AlignPreviewShapes LayAlignPreview(const RECT& client);
// Paints the preview control.
void DrawAlignPreview(HWND preview);
