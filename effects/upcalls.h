// The calls the effects make on folders beside and above them, with who
// installs them.
//
//   QuickRecipeServices  InstallQuickRecipeServices (app/services.cpp), run
//                        by InstallProgramServices: the attribute apply and
//                        match of color/, the handlers of the drawing tools
//                        (tools/) and the bitmap attribute apply of the
//                        Bitmap dialog (app/). Until then every entry names
//                        the table (ServiceNotInstalled) and answers failure,
//                        so that a recipe needing it fails.
#pragma once

#include <cstdint>

struct AttributeMask;
struct MouseEvent;

struct QuickRecipeServiceTable {
  // The masked groups of the current attributes written into the selected
  // objects as one change (AK_MASK); 0 or the editing engine's failure.
  uint16_t (*applyAttributes)(int16_t kind, const AttributeMask* mask);
  // The current attributes take those of the selection.
  void (*matchAttributes)();
  // The event handed to that tool's handler; 0 when the tool exists.
  uint16_t (*toolEvent)(int16_t tool, int16_t kind, MouseEvent* event);
  // The attribute word of the selected bitmap objects; 0 when applied.
  uint16_t (*applyBitmapAttributes)(uint16_t value);
};

extern QuickRecipeServiceTable QuickRecipeServices;
