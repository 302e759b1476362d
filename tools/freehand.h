// The Freehand tool's trail fit and its dialog.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// The trail of a stroke: points, and per point the directions of the trail
// in (a) and out (b) in direction units (32000 to a turn). The fit replaces
// a with a mark and b of smooth and tight points with their tangent.
struct TrailDirections {
  int16_t a;
  int16_t b;
};
constexpr int16_t kTrailSmooth = 32010;
constexpr int16_t kTrailDropped = 32020;
constexpr int16_t kTrailTight = 32030;

// Classifies and thins the trail for Points and Corners (1 to 10) and
// builds the path with PENINIT, one FREEADDBEZ per kept point and PENEND.
void FitTrail(const CoordPoint* points, TrailDirections* directions, int count, bool closed, int16_t pointsSetting,
              int16_t cornersSetting);

// The Freehand Tool dialog (template 2104): the Points and Corners of the
// freehand fit, each 1 to 10; OK stores both.
BOOL FREEHANDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t RunFreehandDialog(HWND owner);
