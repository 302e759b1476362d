// What the Line, Arc, Rectangle, Oval and Freehand tools share: their pixel
// tolerances in drawing units of the active view, the cross that marks a
// tool's point, the exclusive-or line of a rubber band, the distance and
// angle reading of the readout bar, the mouse capture of a drag and the
// calls of the curve builder with one segment's four points.
//
// Every figure is drawn with not-exclusive-or, so drawing it again erases
// it; each one remembers where it was drawn.
#pragma once

#include <win16/win16.h>

#include <cstddef>
#include <cstdint>

#include "base/coord.h"

// ---- Tolerances ----------------------------------------------------------------------

// A point within this many pixels of another (in x and in y) is on it.
constexpr short kToolPointTolerancePixels = 3;
// A press becomes a drag only beyond this many pixels in x or in y.
constexpr short kToolDragThresholdPixels = 6;

// Pixels of the active view as drawing units.
short ToolPixels(short pixels);
// Both coordinates of a and b differ by at most the given pixels.
bool WithinPixels(CoordPoint a, CoordPoint b, short pixels);
// The same in the given view.
short ViewPixels(short view, short pixels);
bool WithinViewPixels(short view, CoordPoint a, CoordPoint b, short pixels);
bool SameCoordPoint(CoordPoint a, CoordPoint b);

// The view's last point (the ruler origin until one was stored): the anchor
// of a constraint before a tool has a point of its own.
CoordPoint ViewLastPoint();

// ---- Figures -------------------------------------------------------------------------

// A cross at a point: whether it exists and whether it is on screen now
// (hidden around repaints while it exists).
struct CrossMarker {
  bool exists;
  bool shown;
  CoordPoint at;
};
void MarkCross(CrossMarker& cross, CoordPoint at);  // moves it there, shown
void EraseCross(CrossMarker& cross);
void HideCross(CrossMarker& cross);
void ShowCross(CrossMarker& cross);

// One grey line from a to b on the active view's exclusive-or DC.
void DrawXorLine(CoordPoint a, CoordPoint b);

// A red arrow from `from` pointing toward `toward`: a 24-pixel shaft and
// two 6-pixel barbs at its tip, each 45 degrees back from the shaft; the
// two-sided form runs as far through `from` to the other side, with barbs.
void DrawXorArrow(CoordPoint from, CoordPoint toward, bool twoSided = false);

// The mouse goes to the active view during a drag.
void CaptureToolMouse();
void ReleaseToolMouse();

// ---- Readout -------------------------------------------------------------------------

// "distance:" the length of a -> b in the current unit, "  angle:" its
// direction in degrees (counter-clockwise, y up, -180 to 180, one decimal),
// " deg  ".
void FormatDistanceAngle(CoordPoint a, CoordPoint b, char* out, size_t size);
// Mode 0 begins the reading with one blank, 1 shows a -> b, 2 clears it.
void ToolReadout(CoordPoint a, CoordPoint b, int16_t mode);

// ---- Curve builder -------------------------------------------------------------------

// Flag bytes of a segment's end: smooth, or a corner.
constexpr uint8_t kSmoothPointFlags = 0x80;
constexpr uint8_t kCornerPointFlags = 0x90;
// One curve builder event with the four points of a segment (start, two
// controls, end); the builder's answer.
uint16_t CurveBuildSegment(uint16_t event, uint8_t flags, CoordPoint p0, CoordPoint c1, CoordPoint c2, CoordPoint p1);
// PENBACKUP: takes the last segment back; *end becomes the path's new
// last point. The builder's answer: 0 when no segment is left.
uint16_t CurveBuildBackUp(CoordPoint* end);
// The event without points (PENDRAW, PENEND).
uint16_t CurveBuildEvent(uint16_t event);
