// The tool dispatcher and the current tool.
//
// Every input a drawing tool acts on reaches it through DispatchToolEvent:
// the dispatcher drops what no tool may see (input disabled, a ruler drag,
// the symbol and pattern windows, presses off the pasteboard), keeps the
// other points on the pasteboard and calls the current tool's handler.
// SetCurrentTool is the one place that changes the current tool.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "base/toolevent.h"

// ---- Dispatcher ------------------------------------------------------------------------

// Every tool's handler takes the event's kind and record; kinds it does not
// list it ignores.
using ToolHandler = void (*)(int16_t kind, MouseEvent* event);

void DispatchToolEvent(int16_t kind, MouseEvent* event);

// The view a tool works in for an event: the event's own view word, save for
// the kinds whose word names something else (the window being repainted,
// the character's kind, the view clicked that is not the current one) or
// nothing (input disabled or enabled). Those answer the active view, the one
// whose exclusive-or DC (GetXorDC) carries the tools' figures.
int16_t ToolView(int16_t kind, const MouseEvent& event);

// 1 while tool input is enabled (kind 19), 0 after kind 18.
extern int16_t ToolInputEnabled;

// The handler of a tool (nullptr above 17). Replacing one returns the one
// it replaced; tests put recorders in this way.
ToolHandler HandlerOfTool(int16_t tool);
ToolHandler ReplaceToolHandler(int16_t tool, ToolHandler handler);
// Every tool back to its own handler, input enabled.
void ResetToolDispatcher();

// The pasteboard: points are accepted up to 9216 units (8 inches) beyond
// every page edge (the page's lower left corner is kPageCorner).
constexpr int kPasteboardBeyondPage = 9216;
constexpr int kLowestPasteboardCoord = kPageCorner - kPasteboardBeyondPage;  // -23040
// The largest x or y on the pasteboard of a page of that width or height.
int PasteboardHigh(int pageExtent);

// The blank-padded 10-character name of a curve-building event (201 to
// 208), for diagnostics; in one buffer that the next call overwrites, left as
// it was for another code.
const char* CurveEventName(int16_t code);

// ---- Current tool ----------------------------------------------------------------------

// Finishes the current tool, makes tool current, puts the selection in the
// form the tool works on, sets the tool's cursor, latches its toolbox button
// and shows its hint. Ignored for values outside 0 to 17, while a change is
// under way, and in the symbol and pattern windows for tools other than
// Selection and Zoom.
void SetCurrentTool(int16_t tool);
// Sends the current tool kind 9: it ends or cancels its pending operation
// and erases its feedback. It is the frame's FinishToolAction.
void FinishCurrentTool();
// Called by a tool after one completed operation: back to the Selection tool
// unless the Tool Lock preference is on; nothing when re-entered.
void RevertToSelectionTool();
// The cursor of a tool becomes the one in force: the selection cursor for 0
// and 17, the select-points, text, zoom and measure cursors for 1, 2, 15 and
// 16, the drawing cursor for 3 to 14; nothing above 17.
void SetToolCursor(int16_t tool);

// The tool cursor in force, which the document windows show.
extern HCURSOR ToolCursor;
// One of the program's cursors (base/res/cursors.h); the arrow when it
// cannot be loaded.
HCURSOR LoadToolCursor(UINT id);
// 1 while the current tool is one of the Pen, Line, Arc, Rectangle, Oval and
// Polygon tools (the snapping reads it; those tools also change it).
extern int16_t DrawingToolActive;
// The tool the toolbox chose last other than Selection, Select Points and
// Zoom (RememberDrawingTool keeps it).
extern int16_t LastDrawingTool;
void RememberDrawingTool(int16_t tool);
// The current tool back to Selection, cursor and flags as at start-up.
void ResetCurrentTool();

// Makes FinishCurrentTool the frame's FinishToolAction.
void InstallToolServices();
