// The Selection and Scale tool (tools/selection.cpp) and the pick tool it
// hands every press off its handles to (tools/pick.cpp): selecting by click
// and marquee, moving by drag and by nudge, scaling by the eight handles;
// with the helpers all handle-based tools share, GetSelectionBox and
// ToggleDragOutlines.
//
// The atom buffer is used in two halves while a handle tool drags: the
// first half (word 0 the words used, itself included) holds the selected
// objects as the selection manager copies them, the second half (from word
// kOutlineCopyWord) a copy that the tools rewrite for their outline
// feedback. A first-half count of kOutlineCopyWord or more shows no outlines.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "base/toolevent.h"
#include "tools/upcalls.h"

struct AttributeMask;

// ---- Shared helpers -------------------------------------------------------------------

constexpr uint16_t kOutlineCopyWord = 8192;

// The box of the selection (widened to at least 32 units each way) and the
// outline copy in the atom buffer's second half; the number of selected
// objects, 0 when nothing is selected or the buffer cannot be locked.
int16_t GetSelectionBox(Box* box);
// Shows or hides (each call flips) the outlines of the outline copy's path
// objects, and its text objects with includeText, in every drawing view.
// Showing stops before the next object when a mouse message waits (complete
// is then 0); hiding draws again exactly the objects the last showing drew.
// The number of objects walked.
int16_t ToggleDragOutlines(int16_t includeText, int16_t* complete);
// Forgets shown outlines (a new document, a test's start).
void ResetDragOutlines();

// ---- Pick tool ------------------------------------------------------------------------

enum PickStateCode : int16_t {
  PS_IDLE = 0,
  PS_PRESSED = 1,
  PS_MARQUEE = 4,
  PS_MOVE = 6,
};

void PickTool(int16_t kind, MouseEvent* event);
// The pick tool's state code (PickStateCode).
int16_t PickToolState();
// Back to idle with nothing held (no feedback erased; for tests and start-up).
void ResetPickTool();

enum FeedbackPhase : int16_t { FP_START = 1, FP_MOVE = 2, FP_END = 3 };
// The marquee (state 4) or the moved box and outlines (state 6) between the
// start and the drag point; the box is given as its (xmax, ymin) and (xmin,
// ymax) corners.
void PickFeedback(int16_t phase, CoordPoint start, CoordPoint drag, CoordPoint maxMinCorner,
                  CoordPoint minMaxCorner, int16_t keys);

enum ReadoutPhase : int16_t { RP_BEGIN = 0, RP_SHOW = 1, RP_END = 2 };
// "Move:dx dy" in the readout's message field (phase 1); phases 0 and 2
// take and free the field. Nothing while the readout bar is hidden.
void ShowMoveReadout(int16_t phase, Coord dx, Coord dy);

// The move drag's copy of the selection, allocated at the start of the drag.
constexpr DWORD kMoveWorkBlockBytes = 32768;
// A drag begun this soon after its press moves without object outlines.
constexpr DWORD kQuickDragMs = 333;

// ---- Selection and Scale tool -----------------------------------------------------------

void SelectionTool(int16_t kind, MouseEvent* event);
void ResetSelectionTool();

constexpr int kHandleCount = 8;
// 0 for a flat box; else 1 with the centres of the eight handles, numbered
// counter-clockwise from the top-left corner, each outside the box by the
// handle half-size of the view.
int16_t ComputeHandleRects(short view, CoordPoint corner1, CoordPoint corner2, CoordPoint out[kHandleCount]);
// 1 with the first handle whose centre lies within the view's half-size of
// the point in x and in y; else 0.
int16_t HitTestHandles(short view, CoordPoint point, const CoordPoint handles[kHandleCount], int16_t* index);
// Orders the corners so that corner 2 is the one the handle drags and
// corner 1 the fixed one.
void SwapCornersForHandle(CoordPoint corners[2], int16_t handle);
// With Shift, moves the dragged corner so that the box keeps the
// proportions of the box the drag started from, seen from the fixed corner.
void ConstrainScaleCorner(int16_t keys, CoordPoint* corner2);
// Draws (or, drawn again, erases) the eight handles in the Selection tool's
// view, with the dashed frame of the box while the tool shows them; 0 for a
// flat box.
int16_t DrawSelectionHandles(HDC dc, CoordPoint corner1, CoordPoint corner2, int16_t* drawn);

// What a handle drag ends with.
struct ScaleDragState {
  CoordPoint fixed;
  double sx;
  double sy;
  int16_t keys;
  CoordPoint* corners;
};
enum ScalePhase : int16_t { SP_START = 0, SP_MOVE = 1, SP_END = 2 };
void ScaleFeedback(int16_t phase, int16_t handle, ScaleDragState* state);
// Rewrites the outline copy from the first half, scaled about the centre;
// stops before the next object when a mouse message waits. The number of
// objects rewritten.
int16_t ScaleOutlineCopy(CoordPoint centre, double sx, double sy);
// "Scale:x% y%" in the readout's message field (phase 1).
void ShowScaleReadout(double sx, double sy, int16_t phase);

// ---- Services of other units ----------------------------------------------------------

// The calls these tools make into the frame and the seams tests replace:
// SelectToolHooks (tools/upcalls.h).

