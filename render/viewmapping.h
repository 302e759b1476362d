// The integer mapping from drawing units to the pixels of the view being
// drawn, and the view's curve subdivision level. This is the part of the
// view set-up that the stroke routines read; the renderer's view set-up
// fills it for the view it draws (and extends this record with the rest of
// its per-view state).
#pragma once

#include <win16/win16.h>

#include "model/coord.h"

// Zoom indices 0 to 11: 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8, 16 and
// 0.125 (thumbnails), times the 1/16 pixel per drawing unit of 100 %.
constexpr int kZoomLevels = 12;
extern const double ZoomFactorTable[kZoomLevels];

struct ViewMapping {
  double scale;        // device pixels per drawing unit
  short originX;       // device origin, in mapped units
  short originY;
  short timesThree;    // 0: (v + addend) >> shift; 1: the times-three form with mask
  short shift;
  short addend;
  short mask;
  short maxLevel;      // the largest curve subdivision level of the view
};

extern ViewMapping CurrentViewMapping;

// Zoom indices 0 to 11; bezierChoice 0 Fast, 1 Normal, 2 Slow. The origin is
// the page point at the view's device (0, 0).
void SetupViewMappingForZoom(short zoomIndex, Coord originX, Coord originY, short bezierChoice);

// A drawing coordinate or length in device pixels, without the origin.
int MapViewLength(int v);
// A drawing point in device pixels (device y grows downward).
POINT MapViewPoint(Coord x, Coord y);

// Scaling for the renderers that work at their own device scale: each
// coordinate times the factor, rounded with RoundToShort.
void ScalePoint(Coord x, Coord y, POINT* out, double factor);
short ScaleCoord(double factor, Coord value);
