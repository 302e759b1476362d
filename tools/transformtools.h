// The Rotate, Skew and Mirror tools (tools/rotate.cpp, skew.cpp, mirror.cpp)
// and the four transform dialogs (tools/transformdlg.cpp: Scale, Rotate,
// Skew, Mirror), with the helpers they share (tools/transformhandles.cpp).
//
// Each tool shows the box of the selection with its handles on the XOR
// context of the active view. A press on a handle starts the tool's own
// operation; every other press, and the events of the operation that
// follows, go to the pick tool. Each operation ends in one Modify request:
// kind 9 (rotate), 8 (skew), 14 (mirror at a handle) or 18 (mirror in an
// axis), with copy flag 4 when the right button did it.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "base/toolevent.h"
#include "model/modify.h"
#include "tools/upcalls.h"

// ---- Shared helpers ------------------------------------------------------------------

// The box of the selected objects, widened to at least 32 units each way;
// the number of selected objects. With nothing selected the box lies off
// the page (kOffPageBox) and the result is 0. The selected objects are in
// the atom buffer's first half (word 0 the words used, itself included)
// and copied to its second half (from kOutlineCopyWord), the outline copy
// that the tools rewrite for their feedback; a first half of that many
// words or more has no copy.
int16_t TransformSelectionBox(Box* box);
// Rewrites the outline copy from the first half, every object turned about
// the centre, or sheared or tapered as the Skew tool's code says; stops
// before the next object when a mouse message waits. The number of objects
// rewritten.
int16_t RotateOutlineCopy(CoordPoint centre, double sine, double cosine);
int16_t SkewOutlineCopy(const Box& box, int16_t code, Coord amount);
constexpr Box kOffPageBox{-32767, -32757, -32767, -32757};

// The handle half-size g of the view in drawing units.
Coord HandleReach(short view);
// The point lies within g of the handle point in x and in y.
bool NearHandle(CoordPoint point, CoordPoint handle, Coord reach);
// A handle square of 2e + 1 pixels (e = handle size - 2) round the device
// point, black pen and dark grey brush; on an XOR context a second call
// erases it.
void DrawHandleSquare(HDC dc, short x, short y);
// The device point of a drawing point in the view of the last event the
// Rotate, Skew or Mirror tool took (TransformToolView).
POINT ToDevice(CoordPoint p);
// The closed outline through the device points with the dotted grey pen.
void DrawDottedOutline(HDC dc, const POINT* points, int count);

// The midpoint of two coordinates, summed in 32 bits.
Coord Midpoint(Coord a, Coord b);

// The cursor in force while the pointer is over a tool's handle (a program
// cursor resource, else the standard cursor given).
void SetHandleCursor(UINT programCursor, LPCSTR standardCursor);
// The Selection tool's cursor.
void SetSelectionCursor();

// The readout's message field, only while the bar is shown: mode 0 takes
// the field with " ", 1 shows the text, 2 frees it with " ".
void ShowTransformReadout(const char* text, int16_t mode);
// "<word>:<angle> deg  " into out (the word a string id).
void FormatAngleReadout(UINT wordId, double degrees, char* out, size_t size);

// The readout and the drag outlines go through TransformToolHooks
// (tools/upcalls.h). A press off the handles goes to the pick tool
// (PickTool) and a waiting mouse message is asked of the queue
// (MouseMessageWaiting) directly.

// Drag words of the three tools.
enum TransformDrag : int16_t { TD_NONE = 0, TD_HANDLE = 1, TD_PICK = 2 };

// The modifier bits, the point and the view an event stands for.
struct TransformEvent {
  int16_t keys;
  CoordPoint point;
  int16_t view;
};
// False for a kind the tools take no part in, and for a kind 8 that changes
// no bit. Else the keys of kinds 1, 3, 4, 5 and 8 (the kept ones for the
// others), the point of kinds 1 to 5 (the previous point for the others)
// and the event's view (ToolView), which TransformToolView then answers.
bool BeginTransformEvent(int16_t kind, const MouseEvent* e, int16_t keptKeys, CoordPoint previous,
                         TransformEvent* out);
// The view of the last event BeginTransformEvent took: the view the three
// tools measure, hit-test and draw their figures in.
short TransformToolView();
// A move no further than the view's move threshold from the previous point
// in x and in y.
bool WithinMoveThreshold(short view, CoordPoint point, CoordPoint previous);
// Keeps the keys, and the point of kinds 1 to 3; after a release the tool
// gives way to the Selection tool.
void EndTransformEvent(int16_t kind, const TransformEvent& event, int16_t* keptKeys, CoordPoint* previous);
// Releases a held XOR context; the word is cleared.
void ReleaseToolDC(HDC* dc);

// What the three tools keep alike: the idle box shown (and drawn on the
// screen), the drag, the XOR context held through a handle drag, and the
// kept keys and point of BeginTransformEvent. Each tool's state extends it.
struct TransformToolCore {
  bool boxShown;
  bool boxDrawn;
  int16_t drag;
  HDC heldDC;
  int16_t keys;
  CoordPoint previous;
};
// A tool's own steps, called by RunTransformTool on the tool's core.
struct TransformToolSteps {
  // Measures the selection for the idle box (called before it is drawn).
  void (*prepareIdle)();
  // Draws the idle box, or erases it: a second call on the XOR context.
  void (*drawIdle)();
  // The hover cursor, before the move threshold is looked at (may be null).
  void (*hoverFirst)(int16_t kind, CoordPoint point);
  // The hover cursor of a move with no drag once the box is shown (may be null).
  void (*hoverShown)(CoordPoint point);
  // A press: true when the tool took it (a handle drag began, or the tool
  // ignores it); false gives it to the pick tool.
  bool (*press)(CoordPoint point, int16_t keys);
  // A move during a handle drag (may be null).
  void (*dragMove)(CoordPoint point, int16_t keys);
  // The end of a handle drag's feedback, at a release (the context still
  // held); then apply(kind, keys) does the operation.
  void (*endDrag)();
  void (*apply)(int16_t kind, int16_t keys);
  // Shift or Ctrl changed, or the pointer left the view, during a handle
  // drag (may be null).
  void (*restart)(int16_t kind, MouseEvent* e, int16_t keys);
  // A handle drag cut short by TE_FINISH.
  void (*finishDrag)();
};
// One event of a transform tool: the idle box shown and kept, presses off
// the handles and everything of the pick tool's drag handed to the pick
// tool, the handle drag run through the tool's steps.
void RunTransformTool(TransformToolCore& core, const TransformToolSteps& steps, int16_t kind, MouseEvent* e);

// ---- Rotate tool ---------------------------------------------------------------------

// The four handles at the middles of the sides of the box widened by g:
// 0 top, 1 left, 2 bottom, 3 right. 1 with the first hit, its point and
// index; else 0 and index -1.
int16_t HitTestRotateHandles(CoordPoint point, const Box& box, CoordPoint* handle, int16_t* index);
// The turn about the centre that carries centre->p1 onto centre->p2. 0 when
// either point lies on the centre (no turn: sine 0, cosine 1), else 1.
int16_t TurnBetween(CoordPoint centre, CoordPoint p1, CoordPoint p2, double* sine, double* cosine);
// The same turn rounded to the nearest whole degree (halves away from 0).
void RoundTurnToDegree(double* sine, double* cosine);
// The sine and cosine of an angle in degrees; quarter turns exact.
void SineCosineOfDegrees(double degrees, double* sine, double* cosine);
// The angle of a turn in degrees, -90 to 270 as the editing core takes it.
double TurnAngleDegrees(double sine, double cosine);
// The tool's state back to idle, nothing held (tests, a new document).
void ResetRotateTool();

// ---- Skew tool -----------------------------------------------------------------------

// Skew codes: 0 to 3 a side slides (top, left, bottom, right), 8 to 11 a
// corner drag tapers (top, left, bottom, right side).
enum SkewCode : int16_t {
  SC_TOP = 0,
  SC_LEFT = 1,
  SC_BOTTOM = 2,
  SC_RIGHT = 3,
  SC_CORNER = 4,  // a corner handle before the drag chooses its code
  SC_TAPER_TOP = 8,
  SC_TAPER_LEFT = 9,
  SC_TAPER_BOTTOM = 10,
  SC_TAPER_RIGHT = 11,
};
// The shear angle in degrees of an amount, and the amount of an angle
// (rounded, halves away from 0). Toward a right angle the amount stops at
// the end of the 16-bit range on the side the angle asks for; it never
// wraps or turns round.
double SkewAngleOf(const Box& box, int16_t code, Coord amount);
Coord SkewAmountFor(const Box& box, int16_t code, double degrees);
// Moves the point onto the nearer constraint direction seen from the
// anchor, refusing the directions along the sliding side; keeps y, or x
// with the vertical flag.
void ConstrainSkewPoint(CoordPoint anchor, CoordPoint* point, bool vertical);
void ResetSkewTool();

// ---- Mirror tool ---------------------------------------------------------------------

void ResetMirrorTool();

// ---- Transform dialogs ---------------------------------------------------------------

// The union of the boxes of the selected path and text objects (from the
// start box (32670, -32670, 32670, -32670)); the number of such objects.
// Paths that hold a bitmap are bitmaps and are not counted.
int16_t GetSelectionBounds(Box* box);

// The dialog procedures of templates 2108 to 2111. Each ends with 1 when
// applied (also with nothing selected) and 0 on Cancel.
BOOL SCALEDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL ROTATEDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL SKEWDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL MIRRORDLG(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the transform dialog of the template (2108 to 2111) modally over the
// owner: its result, or -1 for another template or a dialog not made.
int16_t RunTransformDialog(HWND owner, uint16_t templateId);
