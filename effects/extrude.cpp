#include "effects/extrude.h"

HWND ExtrudeDialogWindow{};

void ExtrudeTool(int16_t, MouseEvent*) {}
