// The Zoom and Measure tools: two tools that change nothing in the drawing.
//
// The Zoom tool zooms the active view in and out about the pointer, pans it
// by a drag, zooms to a rectangle dragged with Shift, jumps to the two
// quick-zoom presets with Shift and centres the active view on a point
// clicked in another view. The Measure tool measures the distance and
// direction between two points: while it measures, the rulers' zero lies at
// the first point, which an exclusive-or marker marks, and the readout bar
// shows distance and angle.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "tools/upcalls.h"

// ---- Zoom tool --------------------------------------------------------------------------

// The rectangle feedback of a Shift drag: phase 1 takes an exclusive-or DC
// of the active view and draws from start to point, phase 2 moves the
// corner, phase 3 erases it and gives the DC back.
constexpr int16_t kMarqueeStart = 1;
constexpr int16_t kMarqueeMove = 2;
constexpr int16_t kMarqueeEnd = 3;
void ZoomMarqueeFeedback(int16_t phase, CoordPoint start, CoordPoint point);
// The outline of the rectangle between the corners in the pixels of the
// view of the Zoom tool's last event; a flat rectangle (equal x or equal y) is not drawn and gives 0.
int16_t DrawZoomMarquee(HDC dc, CoordPoint start, CoordPoint point);
// The Zoom tool idle, no rectangle shown, the view seen last forgotten.
void ResetZoomTool();

// ---- Measure tool -----------------------------------------------------------------------

enum MeasureStep : int16_t {
  MS_IDLE = 0,
  MS_FIRST_POINT = 1,  // the first point set, the button up
  MS_DRAGGING = 2,     // the button held
  MS_MEASURED = 3,
};
MeasureStep MeasureToolStep();
// 1 from the first press until the measurement is cancelled.
bool MeasuringNow();

// The cross and ring that mark the first point, exclusive-or in the active
// view; drawing it twice erases it.
void DrawMeasureMarker(CoordPoint point);
// The point from which the readout measures; the rulers' zero moves there.
void SetMeasureOrigin(CoordPoint point);
// The rulers' zero back to where it was before measuring.
void RestoreMeasureOrigin();
// Distance and angle from the measure origin to the point in the readout's
// message field: phase 0 starts, 1 updates, 2 clears.
constexpr int16_t kMeasureReadoutStart = 0;
constexpr int16_t kMeasureReadoutUpdate = 1;
constexpr int16_t kMeasureReadoutClear = 2;
void ShowMeasureReadout(CoordPoint point, int16_t phase);

// Moves the rulers' zero point for the user (the frame and the document
// windows): while measuring, the zero point saved before is moved (so the
// change survives the restore), else the ruler origin itself.
void MoveRulerOrigin(CoordPoint origin);

// The Measure tool idle, not measuring, its marker forgotten (tests).
void ResetMeasureTool();

// The readout bar belongs to the frame: MeasureReadout (tools/upcalls.h).
