// The Rectangle and Oval tools' geometry and the Rectangle Tool dialog:
// what a drag from A to B makes under Shift (square) and Ctrl (from the
// centre), and the rounded rectangle's outline.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "model/geometry.h"

// BoxMode: the modifier bits of the drag.
enum BoxMode : int16_t {
  kBoxCornerToCorner = 0,
  kBoxSquare = 4,          // Shift: square from A toward B
  kBoxCentred = 8,         // Ctrl: centred on A
  kBoxSquareCentred = 12,  // both
};
int16_t BoxModeOf(int16_t keys);

struct DragBox {
  Coord xmin, xmax, ymin, ymax;
};
// The final box of a drag; false (box unset) for another mode.
bool BoxFromDrag(CoordPoint a, CoordPoint b, int16_t mode, DragBox* out);

// The figure shown while dragging: kind 1 the box between A and the point,
// kind 2 the box centred on A with the point as a corner.
constexpr int16_t kDragFigureCorners = 1;
constexpr int16_t kDragFigureCentred = 2;
int16_t DragCorner(CoordPoint a, CoordPoint b, int16_t mode, CoordPoint* corner);

// The rounded rectangle's outline (RoundRectOutline) is model/geometry.h's:
// the metafile import draws it too.

// The Rectangle Tool dialog (template 2105): the corner radius in the
// current unit; OK stores its magnitude.
BOOL RECTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t RunRectangleDialog(HWND owner);

// Runs a tool dialog of the program's templates modally over the owner;
// its result, 0 when it could not be made.
int16_t RunToolDialog(UINT templateId, DLGPROC proc, HWND owner);
