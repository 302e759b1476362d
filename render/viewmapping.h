// The integer mapping from drawing units to the pixels of the view being
// drawn, the view's curve-flattening routine and its curve subdivision
// level. The renderer's view set-up (SetupViewTransform, render/renderer.h)
// fills it for the view it draws; the drawers, strokes and fills map every
// point with it. The code lives in render/redraw.cpp.
//
// Device points are kept in full ints: a point whose device position lies
// beyond the 16-bit range stays where it is (outside the window) instead of
// wrapping round into view.
#pragma once

#include <win16/win16.h>

#include "base/coord.h"

// Zoom indices 0 to 11: 0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8, 16 and
// 0.125 (thumbnails), times the 1/16 pixel per drawing unit of 100 %.
constexpr int kZoomLevels = 12;
extern const double ZoomFactorTable[kZoomLevels];

// Flattens the cubic from (x0, y0) to (x3, y3) with controls (x1, y1) and
// (x2, y2) into 2^level + 1 device points at out[0] .. out[2^level].
using FlattenRoutine = void (*)(Coord x0, Coord y0, Coord x1, Coord y1, Coord x2, Coord y2, Coord x3,
                                Coord y3, short level, POINT* out);
void FlattenCurveFast(Coord x0, Coord y0, Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3,
                      short level, POINT* out);
void FlattenCurveFine(Coord x0, Coord y0, Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3,
                      short level, POINT* out);

// The controls that make the straight segment from `from` to `to` a cubic
// (its thirds, each 32-bit difference divided by 3 toward zero), so that an
// envelope can bend it.
void StraightSegmentControls(CoordPoint from, CoordPoint to, CoordPoint* c1, CoordPoint* c2);

// Point counts of the subdivision levels 0 to 7: 2^level + 1.
extern const short CurveLevelPoints[8];

struct ViewMapping {
  double scale;        // device pixels per drawing unit
  short originX;       // device origin, in mapped units
  short originY;
  short timesThree;    // 0: (v + addend) >> shift; 1: the times-three form with mask
  short shift;
  short addend;
  short mask;
  short maxLevel;      // the largest curve subdivision level of the view
  FlattenRoutine flattenRoutine;  // fast below 300 %, fine from 300 %
};

extern ViewMapping CurrentViewMapping;

// Where a view looks: its zoom index and the page point at its device
// (0, 0). A drawing pass may look from a placement that is not the view's
// own (a thumbnail), so the set-up takes the placement as an argument.
struct ViewPlacement {
  short zoomIndex;
  Coord originX;
  Coord originY;
};
// The slot's own placement; a slot outside the table reads as 100 % at
// (0, 0).
ViewPlacement PlacementOfView(short viewSlot);
// Sets CurrentViewMapping for the placement and the "Bezier on screen"
// choice of the preferences.
void SetupViewTransformAt(const ViewPlacement& placement);

// Zoom indices 0 to 11; bezierChoice 0 Fast, 1 Normal, 2 Slow. The origin is
// the page point at the view's device (0, 0).
void SetupViewMappingForZoom(short zoomIndex, Coord originX, Coord originY, short bezierChoice);
// The largest curve subdivision level at a zoom index for a "Bezier on
// screen" choice (indices outside the tables read as 100 % and Normal).
short CurveLevelForZoom(short zoomIndex, short bezierChoice);

// A drawing coordinate or length in device pixels, without the origin.
int MapViewLength(int v);
// A drawing point in device pixels (device y grows downward).
POINT MapViewPoint(Coord x, Coord y);

// Scaling for the renderers that work at their own device scale: each
// coordinate times the factor, rounded with RoundToShort.
void ScalePoint(Coord x, Coord y, POINT* out, double factor);
short ScaleCoord(double factor, Coord value);
