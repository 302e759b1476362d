// Point and segment editing: the commands that change the points and
// segments selected with the Select Points tool in one path object, the
// Edit Point and Edit Segment dialogs, and the Select Points tool's own
// helpers.
//
// Each command copies the selected object into the atom buffer, edits the
// copy there and hands it to the editing engine as one step (Modify kind
// 11). A command that does not apply beeps and changes nothing. Marks of
// the point atoms: 0x20 a selected point, 0x01 a picked segment (on the
// atom that ends it), 0x10 a corner.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// ---- Commands (1 when the drawing changed) -----------------------------------------------

// Selected points between two segments become smooth: their two handles
// in line, each half of their difference.
int16_t MakeSmoothPoint();
// Selected points become corners; mode 1 also draws both handles into the
// point.
constexpr int16_t kCornerKeepHandles = 0;
constexpr int16_t kCornerRetractHandles = 1;
int16_t MakeCornerPoint(int16_t mode);
// Selected points are removed and their neighbours joined; an object left
// without a subpath of two points is deleted.
int16_t RemovePoint();
// The path is opened (closed subpath) or cut in two (open subpath) at the
// selected point, or at a point added to the picked segment.
int16_t SnipPath();
// Two selected end points of open subpaths are joined into one subpath.
int16_t JoinPaths();
// Picked curves become lines; picked lines become curves with their
// controls at the thirds.
int16_t SegmentToLine();
int16_t SegmentToCurve();
// A point is added to the picked segment nearest the last point.
int16_t AddPointToSegment();

// ---- Editing inside an object -------------------------------------------------------------

// The room an object may take.
constexpr uint16_t kMaxObjectWords = 16256;
// Inserts count words before position (inside the container) of the
// object, growing every container that holds the position; 0 (with the
// "too many points" message) when the object would pass kMaxObjectWords
// words. The object has room behind it for the words.
int16_t InsertAtomsAt(uint16_t* object, uint16_t* container, uint16_t* position, const uint16_t* atoms,
                      uint16_t count);
// Removes the atom, shrinking its container and the object.
void RemoveAtomAt(uint16_t* object, uint16_t* container, uint16_t* atom);
// Splits the picked segment of the object (the point atom with 0x01) by a
// new selected point: a curve at the parameter nearest the reference, a
// line where the distances to its ends divide it. 1 when a point went in.
int16_t SplitMarkedSegment(uint16_t* object, CoordPoint reference);

// ---- Dialogs --------------------------------------------------------------------------------

// "Edit Point" (template 2102) and "Edit Segment" (template 2103): OK runs
// the command whose button is chosen.
BOOL EDITPTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL EDITSEGDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int16_t RunEditPointDialog(HWND owner);
int16_t RunEditSegmentDialog(HWND owner);

// ---- The Select Points tool's helpers -------------------------------------------------------

// Sets (flag 1) or clears bit 0x80 on the point, bitmap and character atoms
// of the objects in the atom buffer: with the flag, and inside an envelope,
// always; otherwise on the atoms that are neither selected nor carry a
// handle or segment mark, so that the drag's outlines show only what moves.
void MarkMovedParts(int16_t flag);
// "Move:dx dy" in the readout (mode 0 begins, 1 shows, 2 clears).
void MoveReadout(Coord dx, Coord dy, int16_t mode);
// The Select Points tool's state code (0 idle, 1 pressed, 3 in a dialog,
// 4 marquee, 6 point drag), and back to idle with nothing held.
int16_t SelectPointsToolState();
void ResetSelectPointsTool();
