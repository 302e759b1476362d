// The modeless Quick Vexo dialog (command 477): the list of quick effects,
// the selected effect's preview, and Apply, which runs the effect's recipe
// on the current selection as one undoable change.
#pragma once

#include <win16/win16.h>

#include "effects/quickeffects.h"

BOOL CALLBACK SPECEFFDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the dialog owned by the frame unless it is open (QuickEffectsDialog
// of app/startup.h holds its window); answers the open dialog.
HWND OpenQuickEffectsDialog(HWND owner);

// Runs the row's recipe inside one compound change with the Selection tool
// current, plays the row's sound after success and shows the failure
// message titled with the row's text when the recipe failed without a
// message of its own. A heading does nothing. Answers the recipe's status.
uint16_t ApplyQuickEffect(const QuickEffectRow& row);

// Where a preview picture of the given size is drawn in the preview
// control's client rectangle: never enlarged, shrunk to fit inside the
// one-pixel white frame keeping its aspect, centred.
struct PreviewPlacement {
  int x, y, width, height;
};
PreviewPlacement PlacePreview(const RECT& client, int bitmapWidth, int bitmapHeight);
