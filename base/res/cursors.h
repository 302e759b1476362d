// The program's cursor resources that the tools use: each a 32 x 32
// monochrome cursor image registered under AppInstance.
#pragma once

#include <win16/win16.h>

enum CursorId : UINT {
  IDC_ZOOM_IN = 3001,          // magnifier with a plus
  IDC_SELECTION_TOOL = 3002,   // arrow
  IDC_SELECT_POINTS_TOOL = 3003,  // hollow arrow with a point mark
  IDC_ZOOM_LIMIT = 3004,       // magnifier without the plus: the largest zoom
  IDC_ZOOM_PAN = 3005,         // open hand: the zoom tool pans
  IDC_TEXT_TOOL = 3006,        // I-beam
  IDC_DRAWING_TOOL = 3007,     // cross hair, shared by the drawing tools
  IDC_MEASURE_TOOL = 3008,     // cross hair with a ruler tick
  IDC_ZOOM_ARROW = 3009,       // arrow: Shift held alone with the zoom tool
  IDC_HELP_PICK = 3020,        // arrow with a question mark: help-pick mode
};

// Registers the cursor images with the kernel once; LoadCursor(AppInstance,
// MAKEINTRESOURCE(id)) then finds them.
void RegisterProgramCursors();
