/*
 * Puts the start-up tool state in place and forwards tool changes.
 */
#include "app/frame/tooldefaults.h"

#include "tools/tools.h"

void SetToolDefaults() {
  ResetCurrentTool();
  LastDrawingTool = kToolRectangle;
}

void MakeToolCurrent(int16_t tool) { SetCurrentTool(tool); }
