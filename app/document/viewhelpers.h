// Helpers of the frame around the views: repainting every view, drawing a
// sample into a dialog control, and the pattern made from the selection.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Set by the document operations and the document windows while they
// rebuild the views: no view is repainted meanwhile.
extern int16_t RepaintSuppressed;

// A seam for tests, not an upward call (app/ is the top level): the calls
// these helpers make of the tools, the attribute apply and the pattern tile,
// which tests replace with recorders. The pattern tile is installed with
// the program's services (InstallProgramServices); until then no pattern
// tile can be made (the result is not 0).
struct AttributeMask;
struct FrameHelperServiceTable {
  // A tool event of the current tool (DispatchToolEvent): 13 hides its
  // feedback, 14 shows it.
  void (*toolFeedbackEvent)(int16_t kind);
  // The pattern tile's command (3: copy the selection of the view slot
  // into the tile); 0 on success.
  uint16_t (*patternTileCommand)(int16_t code, int16_t viewSlot);
  // Applying and matching attributes (color/attributeapply.h): the
  // frame's commands reach them here.
  void (*applyAttributes)(int16_t kind, const AttributeMask* mask);
  void (*matchAttributes)();
  uint16_t (*collectAttributes)(int16_t mode, uint8_t* data);
};
extern FrameHelperServiceTable FrameHelperServices;

// The colour bar and the readout bar repainted at once, every drawing
// view's drawing area invalidated, the current view updated at once with
// the tool's feedback hidden around it. This is the frame's RepaintAllViews.
void RepaintFrameViews();

// Draws the records of the sample buffer into the window's client area (or
// the rectangle) through the temporary preview view, slot 8, at 100 % with
// page point (0, 0) in the middle.
void DrawSamplePreview(HWND window, const RECT* rect);

// Menu command "Create pattern": copies the selection into the pattern
// tile; on success the current fill becomes the pattern and the open All
// attributes dialog is told. Nothing happens in the pattern window.
void CreatePatternFromSelection();
