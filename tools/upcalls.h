// The calls the drawing tools make on the frame above them, and the seams
// tests replace, with who installs them. InstallProgramServices
// (app/services.cpp) runs the installers at start-up and before every test
// program.
//
//   SelectToolHooks     InstallSelectToolHooks (app/frame/selecttoolhooks.cpp)
//                       installs the upward calls: the symbol window's
//                       clipboard copy, the pattern window's tile, the
//                       attribute apply and the attributes dialog; their
//                       defaults take nothing. The snapping, the snap-active
//                       word, the readout, the message time and the queue
//                       look-up are a seam for tests only: their defaults
//                       (SnapPoint, GetMessageTime, ...) are what the
//                       program uses.
//   TransformToolHooks  a seam for tests only: no entry is an upward call.
//                       InstallTransformToolHooks (app/services.cpp) puts in
//                       the readout bar's state and the pick tool's drag
//                       outlines; the defaults show no readout and no
//                       outlines, which the tools' tests rely on.
//   MeasureReadout      the readout bar: InstallMeasureReadout
//                       (app/bars/measurereadout.cpp); the defaults stand for
//                       a hidden bar.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

struct AttributeMask;

// ---- SelectToolHooks (the Selection, Scale, pick and Select Points tools) -------------

// The Selection tool's and the pick tool's calls.
struct SelectToolHookTable {
  // Snaps the point (SnapPoint); the snap result, 4 on a vertical guide and
  // 3 on a horizontal one.
  int16_t (*snapPoint)(int16_t kind, CoordPoint* point);
  // The snap-active word the document windows read.
  void (*setSnapActive)(int16_t active);
  void (*showReadoutMessage)(const char* text, int16_t mode);
  bool (*readoutShown)();
  // The time of the message being handled (GetMessageTime).
  DWORD (*messageTime)();
  // A mouse message waits in the queue (not removed).
  bool (*mouseMessageWaiting)();
  // The symbol window's pick: the clipboard command (263, Copy).
  uint16_t (*clipboardCommand)(uint16_t command);
  // The pattern window's pick: operation 3 takes the selection into the
  // pattern tile; nonzero when it did.
  int16_t (*patternTileCommand)(int16_t op);
  void (*applyAttributesToSelection)(int16_t kind, const AttributeMask* mask);
  // The line and fill attributes dialog when it is open, else 0.
  HWND (*attributesDialog)();
};
extern SelectToolHookTable SelectToolHooks;
void ResetSelectToolHooks();

// ---- TransformToolHooks (the Rotate, Skew and Mirror tools) ---------------------------

struct TransformToolHookTable {
  // The readout bar's message field, and whether the bar is shown.
  void (*showReadoutMessage)(const char* text, int16_t mode);
  bool (*readoutShown)();
  // Shows or hides (each call flips) the outlines of the outline copy, text
  // objects with includeText; complete is 0 when a waiting mouse message
  // stopped the showing (the pick tool's ToggleDragOutlines).
  int16_t (*toggleDragOutlines)(int16_t includeText, int16_t* complete);
};
extern TransformToolHookTable TransformToolHooks;
void ResetTransformToolHooks();

// ---- MeasureReadout (the Measure tool) ------------------------------------------------

struct MeasureReadoutTable {
  // 1 while the readout bar is shown.
  bool (*shown)();
  // The message field: mode 0 shows and holds it, 1 shows, 2 clears.
  void (*showMessage)(const char* text, int16_t mode);
  // The point as X and Y relative to the rulers' zero.
  void (*showPosition)(CoordPoint point);
  // Nonzero: the X and Y fields keep what they show (the measurement)
  // instead of following the pointer.
  void (*holdPosition)(int16_t hold);
};
extern MeasureReadoutTable MeasureReadout;
void ResetMeasureReadout();
