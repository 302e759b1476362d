// The Bitmap Attributes dialog: whether the selected bitmaps are shown in
// outline windows.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Subpath flag: the bitmap is drawn in outline views.
constexpr uint16_t kBitmapInOutline = 0x10;

// The subpath flags of the selected bitmaps (in lists 1 to 251 that are
// neither hidden nor locked, objects under an envelope left out): the first
// bitmap's flags and the bits in which a later one differs. found is 0
// when no bitmap is selected. A store error is reported and ends the walk.
struct BitmapAttributeState {
  uint16_t flags;
  uint16_t differing;
  int16_t found;
};
BitmapAttributeState GetBitmapAttributeState();
// Sets every selected bitmap subpath's flags to value plus the bitmap
// flag, keeping each one's colour-reference flag, as one editing step;
// beeps when no bitmap is selected.
void ApplyBitmapAttributes(uint16_t value);

// The dialog procedure of template 2053. OK applies the box's state (its
// grey state clears the outline flag); the dialog ends with 1, Cancel with 0.
BOOL BITMAPATTRIBDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int RunBitmapAttributesDialog(HWND owner);
