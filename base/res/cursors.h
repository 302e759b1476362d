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
  IDC_ARC_MODE = 3010,         // cross hair with an arc: the Arc tool adds arcs
  IDC_ARC_LINE_MODE = 3011,    // cross hair with a line: Ctrl, the Arc tool adds lines
  IDC_FREEHAND_ERASE = 3012,   // eraser: Shift rubs the freehand trail away
  IDC_HELP_PICK = 3020,        // arrow with a question mark: help-pick mode
  // The Mirror tool's handles, counter-clockwise from the top side.
  IDC_MIRROR_TOP = 3051,
  IDC_MIRROR_TOP_RIGHT = 3052,
  IDC_MIRROR_RIGHT = 3053,
  IDC_MIRROR_BOTTOM_RIGHT = 3054,
  IDC_MIRROR_BOTTOM = 3055,
  IDC_MIRROR_BOTTOM_LEFT = 3056,
  IDC_MIRROR_LEFT = 3057,
  IDC_MIRROR_TOP_LEFT = 3058,
  // The Rotate tool's handles.
  IDC_ROTATE_TOP = 3061,
  IDC_ROTATE_BOTTOM = 3062,
  IDC_ROTATE_LEFT = 3063,
  IDC_ROTATE_RIGHT = 3064,
  IDC_EXTRUDE_HANDLE = 3015,   // four-way arrow: over a handle of the extrude gizmo
};

// Registers the cursor images with the kernel once; LoadCursor(AppInstance,
// MAKEINTRESOURCE(id)) then finds them.
void RegisterProgramCursors();
