// The pattern tile's command and the Pattern Fill dialog (template 2046):
// the tile's height and width (proportions kept on request), its offsets
// and alignment, a pattern library to pick from, and Shift+Ctrl+Delete to
// place the tile's objects into the drawing.
#pragma once

#include <win16/win16.h>

#include <cstdint>

enum PatternTileCode : int16_t {
  PT_BUILD_DEFAULT = 0,      // the default tile (start-up)
  PT_COPY_SELECTION = 3,     // the selection of a view slot into the tile; 0 when made
  PT_FREE = 4,               // shut-down
  PT_FREE_WORKING_COPY = 5,
  PT_MAKE_WORKING_COPY = 6,  // 1 when there is one
  PT_RESTORE = 7,            // the tile becomes the working copy again
  PT_PLACE = 8,              // the tile's objects into the drawing, centred in the current view; 1 when placed
  PT_RESCALE = 9,            // the working copy scaled into the tile; 1 when rescaled
};

// What the codes take: the view slot (code 3) and the factors (code 9).
struct PatternTileArgs {
  int16_t viewSlot;
  double scaleX;
  double scaleY;
  bool scaleLineWidths;
};

// Codes 1, 2 and 10 and above do nothing and give 0.
int16_t PatternTileCommand(int16_t code, const PatternTileArgs* args = nullptr);

// The service tables' forms: code 3 for a view slot (0 when the tile was
// made), and the pattern window's pick (nonzero when the tile was made).
uint16_t PatternTileForView(int16_t code, int16_t viewSlot);
int16_t TakePickedPattern(int16_t code);

// The Pattern Fill dialog procedure, and running it modally: 1 after OK,
// -1 when the dialog could not be made, 0 otherwise.
BOOL USEPATTERNDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int RunPatternFillDialog(HWND owner);
