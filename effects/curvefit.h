// The curve fitter: turns a list of raw points (a traced outline, a long
// polygon) into one path of lines and Bezier curves, built through the
// curve builder (model/curvebuild.h) and inserted into the drawing.
//
// Each point is classed from the turn between its incoming and outgoing
// directions as a smooth point, a soft corner or a corner; smooth points
// that add nothing to the shape are dropped, and what is left is joined by
// lines and curves whose arms follow the points' tangents. How densely
// points are kept and how readily corners are made follow TracePoints and
// TraceCorners (base/settings.h).
#pragma once

#include <cstdint>

#include "base/coord.h"

// The fitter's per-point work entry: the point's in-angle and out-angle on
// the 32000-unit circle. The fitter writes the class into `in` (the markers
// below) and the tangent of smooth points and soft corners into `out`.
struct PointAngles {
  int16_t in;
  int16_t out;
};

// Class markers, above the 0..32000 angle range; a point with none is a
// corner.
constexpr int16_t kFitSmooth = 32010;
constexpr int16_t kFitRemoved = 32020;
constexpr int16_t kFitSoftCorner = 32030;

// The thresholds of a fit: Tp decides which smooth points are dropped, Ts
// how sharp a turn a smooth point may have, Tc how sharp a turn a soft
// corner may have (all in angle units).
struct FitThresholds {
  int32_t points;
  int32_t smoothness;
  int32_t corners;
};
// The row of a TracePoints and a TraceCorners setting (1 to 10; anything
// else takes the row of 10).
FitThresholds FitThresholdsFor(int16_t pointsSetting, int16_t cornersSetting);

// Fits points[0..count-1] (closed when the last point equals the first)
// and inserts the path: as the first object of a new series when series is
// 0, as a further object of the current one otherwise. work has room for
// count entries. The group id goes into the new object's header. When the
// path would hold too many points the thresholds are raised and the fit is
// tried again, up to nine passes. 1 when the path was built and inserted,
// 0 when count is below 2 or the fit gave up.
uint16_t FitCurvesToPoints(const CoordPoint* points, PointAngles* work, int32_t count, int16_t series,
                           int16_t group);

// The fitter's length of the segment p-q (in its own scale: the drawing
// units' length times 0.39052429175127).
double FitPointDistance(CoordPoint p, CoordPoint q);
