// What the selection manager needs of other subsystems: the renderer's
// redraw of selection marks (RenderAllViews mode 5 by default), and, not
// linked yet, the frame's Edit menu
// update and window invalidation, the envelope hit tests of the effects
// (by default those of the envelope service table), the current tool and
// two display preferences.
//
// The routines are reached through SelectServices, a table of pointers whose
// other defaults do nothing; the subsystem that owns a service installs its
// routine at start-up and tests install recorders.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "base/toolevent.h"

struct SelectServiceTable {
  // RenderAllViews mode 5 with ROP2 10 (exclusive or) and the one record:
  // draws the object's selection marks and handles in every drawing view
  // (only the symbol or pattern window when that is active). Drawing twice
  // erases, so a change of selection bits is bracketed by two calls.
  void (*renderAllViews)(const uint16_t* object);
  // UpdateEditMenus: greys or enables the Edit, Arrange and Effects items by
  // ObjectsSelected and PointsSelected.
  void (*updateEditMenus)();
  // InvalidateBox: invalidates a box in drawing units in every drawing view,
  // inflated by a number of pixels; nothing for an empty box.
  void (*invalidateBox)(const Box* box, int16_t inflate);
  // PointInWarpedText: 1 when the point lies inside a character outline of
  // the text mapped through its envelope.
  uint16_t (*pointInWarpedText)(const uint16_t* text, Coord x, Coord y);
  // PointNearWarpedText and PointNearWarpedPath: 1 when the point lies within
  // the tolerance of the mapped outlines or segments.
  uint16_t (*pointNearWarpedText)(const uint16_t* text, Coord x, Coord y, int16_t tolerance);
  uint16_t (*pointNearWarpedPath)(const uint16_t* path, Coord x, Coord y, int16_t tolerance);
};

extern SelectServiceTable SelectServices;
void ResetSelectServices();

// The current tool (CurrentToolId, base/toolevent.h) decides whether
// selecting works on points (the Select Points tool) or on objects.

// The "Selection marks" and "Draw bitmaps in outline" preferences are the
// frame's (FramePreferences, app/preferences.h).
