// The calls the Text tool makes on the tools above it, with who installs
// them.
//
//   TextToolHooks  InstallToolServices (tools/currenttool.cpp), run by
//                  InstallProgramServices (app/services.cpp). frameDrag is the
//                  upward call: the Rectangle tool drags new frames. snap
//                  (SnapPoint) and autoScroll (AutoScrollView) are the views'
//                  own and a seam for tests, which null them to type without
//                  snapping or scrolling. A null entry does nothing (frames
//                  from press and release only).
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "base/toolevent.h"

// The tools install these: the Rectangle tool drags new frames; points are
// snapped and the view auto-scrolls as the views do it. Null entries do
// nothing (no snapping, no scrolling, frames from press and release only).
struct TextToolHookTable {
  void (*frameDrag)(int16_t kind, MouseEvent* event);
  int16_t (*snap)(int16_t kind, CoordPoint* point);
  void (*autoScroll)(short direction);
};
extern TextToolHookTable TextToolHooks;
