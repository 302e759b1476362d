// The Extrude dialog's on-screen tool (ToolId 17, no toolbox button): over
// the active view it draws, in exclusive-or, a wire box that previews the
// extrusion of the selection's box, a marker at the vanishing point
// (perspective) and a sun at the light handle (when shaded), and lets the
// user drag the three. Every drag writes the live extrude settings
// (effects/extrude.h) and asks the dialog to show them. A press beside the
// handles goes to the pick tool, so that the selection can change without
// leaving the tool. The dialog sends its own events as kinds 900 to 905.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "base/toolevent.h"

void ExtrudeTool(int16_t kind, MouseEvent* event);

// Drag modes.
enum ExtrudeDragMode : int16_t {
  kExtrudeNoDrag = 0,
  kExtrudeDragBox = 1,
  kExtrudeDragVanish = 2,
  kExtrudeDragLight = 3,
  kExtrudeDragPick = 4,
};

// Draws the parts whose flag is set and that are not drawn yet, with the
// live values; Erase draws again, with the values they were drawn with, the
// parts that are drawn. Neither draws while nothing is selected.
void DrawExtrudeGizmo(bool box, bool light, bool marker);
void EraseExtrudeGizmo(bool box, bool light, bool marker);

// Degrees in [0, 360) from the first point to the second, counter-clockwise
// from +x with y up; 0 for equal points.
double AngleDegrees(int x1, int y1, int x2, int y2);
// 1 when the point lies strictly inside the box.
int16_t PointInBox(int x, int y, const Box& box);
// The twelve edges of the box between the front device corners p1, p2 and
// the back ones p3, p4, each drawn once.
void DrawBoxEdges(HDC dc, POINT p1, POINT p2, POINT p3, POINT p4);

// What the tool holds, for the tests.
struct ExtrudeToolView {
  bool setUp;
  bool noSelection;
  int16_t dragMode;
  Coord left, top, right, bottom;  // the front rectangle; top is the larger y
  Box hitBox;                      // of the back rectangle last drawn
  CoordPoint backFirst;            // the back corner of (left, top)
  bool boxDrawn, vanishDrawn, lightDrawn;
};
ExtrudeToolView ExtrudeToolState();
// Forgets everything (nothing is erased): a test's start.
void ResetExtrudeTool();
