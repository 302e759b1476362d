// The handlers of the drawing tools of this folder, one per tool (the
// Selection handler also serves the Scale tool). The text tool's handler is
// text/texttool.h, the extrude gizmo's tools/extrudetool.h.
#pragma once

#include <cstdint>

#include "base/toolevent.h"

void SelectionTool(int16_t kind, MouseEvent* event);
void SelectPointsTool(int16_t kind, MouseEvent* event);
void FreehandTool(int16_t kind, MouseEvent* event);
void PenTool(int16_t kind, MouseEvent* event);
void LineTool(int16_t kind, MouseEvent* event);
void ArcTool(int16_t kind, MouseEvent* event);
void RectangleTool(int16_t kind, MouseEvent* event);
void OvalTool(int16_t kind, MouseEvent* event);
void PolygonTool(int16_t kind, MouseEvent* event);
void RotateTool(int16_t kind, MouseEvent* event);
void SkewTool(int16_t kind, MouseEvent* event);
void MirrorTool(int16_t kind, MouseEvent* event);
void ZoomTool(int16_t kind, MouseEvent* event);
void MeasureTool(int16_t kind, MouseEvent* event);
void AutotraceTool(int16_t kind, MouseEvent* event);
