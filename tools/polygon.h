// The Polygon tool's outline and the Polygon Tool dialog: a regular polygon
// of the settings' number of sides about a centre, with the pointer on a
// vertex or, with Ctrl, in the middle of a side.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

constexpr int16_t kPolygonMinSides = 3;
constexpr int16_t kPolygonMaxSides = 100;
// Above this many sides the drag shows the circle through the pointer.
constexpr int16_t kPolygonLargestOutlineShown = 12;

// The sides + 1 points of the polygon about centre (the last one equal to
// the first). The vertices turn clockwise from the first one by the
// settings' rotation, accumulated in doubles so that rounding errors do not
// add up.
void PolygonOutline(CoordPoint centre, CoordPoint pointer, int16_t modifiers, CoordPoint* out);
// The settings' sides clamped to 3..100 and their derived rotation sine,
// cosine and half-angle tangent.
void SetPolygonSides(int sides);

// The Polygon Tool dialog (template 2106): the number of sides and the
// corner radius in the current unit.
BOOL POLYGONDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t RunPolygonDialog(HWND owner);
