// The least forms of the tools not built yet: each takes no event, so the
// tool can be chosen and does nothing. A tool's own file replaces its line.
#include "tools/handlers.h"

void SelectionTool(int16_t, MouseEvent*) {}
void SelectPointsTool(int16_t, MouseEvent*) {}
void FreehandTool(int16_t, MouseEvent*) {}
void LineTool(int16_t, MouseEvent*) {}
void ArcTool(int16_t, MouseEvent*) {}
void RectangleTool(int16_t, MouseEvent*) {}
void OvalTool(int16_t, MouseEvent*) {}
void PolygonTool(int16_t, MouseEvent*) {}
void RotateTool(int16_t, MouseEvent*) {}
void SkewTool(int16_t, MouseEvent*) {}
void MirrorTool(int16_t, MouseEvent*) {}
