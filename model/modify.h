// The editing engine: the one entry through which tools, commands, dialogs
// and effects change the objects of the drawing's layers, and its undo ring.
//
// Modify takes a kind code and a request. Every call runs in one frame: the
// ring and the atom buffer are locked, two cursors are opened, the kind
// walks the layers, and at the end the cursors are closed, deleted records
// are compacted away once enough of them have gathered, the changed area is
// invalidated in every drawing view and the OLE link clients are told.
//
// No snapshot is ever taken. A changed object keeps its old version in the
// same list directly behind the new one, hidden by the high bit of its type
// byte; every top-level record carries an undo-level mask word whose bit L
// says that it was created, changed, deleted or restored at ring level L.
// Undo and redo swap the versions stamped with a level (or apply the inverse
// transform in place for the geometric transforms); a new step that reuses
// the level of the oldest one releases that level's stamps as its walk meets
// them, discarding old versions whose mask becomes empty.
//
// The transforms (kinds 7 to 10, 14, 18) are in modifytransform.cpp, their
// maths in transform.h. Duplicate, arrangement and copies (kinds 13, 15 to
// 17) are in model/arrange.cpp; combine, break apart and grouping, which run
// through kinds 11 and 21, in model/combine.cpp.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "model/atomedit.h"
#include "model/liststore.h"
#include "model/upcalls.h"

struct ModifyRequest {
  uint16_t unused1;
  uint16_t copyMode;       // 4: transform copies and leave the originals
  uint16_t unused2[2];
  Coord centreX;           // fixed point of scale, rotate, reflection; move: dx
  Coord centreY;           // move: dy
  double scaleX;
  double scaleY;
  double sine;
  double cosine;
  double angle;            // degrees
  double sine1;
  double cosine1;
  uint16_t scaleLineWidths;
  Coord skewBox[4];        // xmin, xmax, ymin, ymax
  uint16_t skewMode;
  Coord skewAmount;
  uint16_t mirrorHandle;
  uint16_t subOperation;   // kind 15
  Coord mirrorBox[4];      // xmin, xmax, ymin, ymax
  EditCallback editCallback;
};

enum ModifyKind : int16_t {
  MK_INITIALISE = 0,
  MK_FREE = 1,
  MK_DRAW = 2,
  MK_CUT = 4,
  MK_UNDO = 5,
  MK_REDO = 6,
  MK_SCALE = 7,
  MK_SKEW = 8,
  MK_ROTATE = 9,
  MK_MOVE = 10,
  MK_EDIT = 11,
  MK_DUPLICATE = 13,
  MK_MIRROR = 14,
  MK_ARRANGE = 15,
  MK_FORWARD_ONE = 16,
  MK_BACKWARD_ONE = 17,
  MK_REFLECT = 18,
  MK_INSERT_FIRST = 19,
  MK_INSERT_NEXT = 20,
  MK_REGROUP = 21,
  MK_RESET_UNDO = 22,
  MK_LINK_FRAME = 23,
  MK_BEGIN_COMPOUND = 24,
  MK_END_COMPOUND = 25,
};
enum ArrangeOperation : uint16_t { AO_TO_CURRENT_LAYER = 3 };

// The code a step records in its ring entry; it names the Undo and Redo
// items' texts.
enum UndoMenuCode : uint16_t {
  UC_DRAW = 2,
  UC_EDIT = 3,
  UC_CUT = 4,
  UC_SCALE = 7,
  UC_SKEW = 8,
  UC_ROTATE = 9,
  UC_MOVE = 10,
  UC_NOTHING = 12,  // the item is greyed
  UC_MIRROR = 14,
  UC_REFLECT = 18,
  UC_EFFECT = 24,
};

// Results besides the store's own statuses.
enum ModifyStatus : uint16_t {
  MS_LOCK_FAILED = 0x8003,    // the ring or the atom buffer cannot be locked
  MS_OUT_OF_SPACE = 0x8004,   // an edit's output did not fit
  MS_NO_RING = 0x8103,        // the ring cannot be allocated
};

// 0 or 1 (a walk that ran to its end) on success, above 0x4000 on failure.
uint16_t Modify(int16_t kind, ModifyRequest* request);

// The first step of a kind-11 callback: the old version copied behind the
// count word of the locked atom buffer as a current version. Null, with a
// count of 0, when its length cannot be an object's. The callback sets the
// count from the copy's length when it is done.
uint16_t* CopyOldVersionForEdit(const uint16_t* oldVersion, uint16_t* buffer);

// The frame's UpdateEditMenus, reached through the selection manager's
// service table: greys or enables the edit items by the selection.
void RefreshEditMenus();

// ---- Engine state ------------------------------------------------------------------

// The ring: 16 entries of 19 words (the step's code, then its parameters),
// of which the first depth are used.
constexpr int kUndoRingEntries = 16;
constexpr int kUndoEntryWords = 19;
// Compaction runs at the end of the call that brings the discarded words to
// this many.
constexpr uint16_t kCompactionThreshold = 16001;

struct ModifyState {
  HGLOBAL ringHandle;
  uint16_t depth;          // 2, 4, 8 or 16, read from the preference at every step
  uint16_t level;          // L, 0 to depth - 1
  uint16_t levelBit;       // 1 << L
  uint16_t undoCount;
  uint16_t redoCount;
  uint16_t droppedWords;   // words of records discarded since the last compaction
  uint16_t compoundOpen;   // 1 between kinds 24 and 25
  Box beforeBox;           // old extents of what changed
  Box afterBox;            // new extents
};
extern ModifyState ModifyEngine;

// Forgets the steps Redo would bring back, for a command that took its own
// failed steps back with Undo: what it did must not come back.
void DropRedoSteps();

// The code recorded at a ring level (0 when the ring is missing).
uint16_t UndoEntryCode(uint16_t level);

// ---- Services of other subsystems ---------------------------------------------------

// The OLE link clients hear of changes through ModifyServices; the redraw of
// selection marks and the Edit menu update are the selection manager's
// SelectServices (both model/upcalls.h).

// ---- The call frame, for the kinds ------------------------------------------------------

// What one call holds while its kind runs.
struct ModifyFrame {
  uint16_t* buffer;        // the locked atom buffer: word 0 the count plus one
  uint16_t* ring;          // the locked ring block
  HMENU menu;              // the frame window's menu, 0 when none
  StoreCursor walk;        // the walk cursor, opened with the frame
  StoreCursor scratch;     // the second cursor
  bool changed;            // the drawing changed (clears DrawingSaved)
};

// Walks start on the layers and the link frames and take every layer, so
// that stamps on layers hidden or locked after a change are still met;
// kinds that act on the selection restrict themselves to the records of
// EditableLayer.
constexpr uint16_t kWalkFilter = LF_ALL;
// Positions the walk cursor on the first record of layers 1 to 251, or on
// the next record; an error is reported (caption "Modifying") with the
// location code. 1 at the end of the walk.
uint16_t WalkFirst(ModifyFrame* frame, int location);
uint16_t WalkNext(ModifyFrame* frame, int location);
// True for a list the kinds act on: the current layer, and any other list
// that is neither hidden nor locked.
bool EditableLayer(int16_t list);

// True when a top-level record takes part in undo: neither bit 0x20 nor
// 0x40 of its type (types below 32 and their old versions), long enough for
// its mask word.
bool TakesPartInUndo(const uint16_t* record);
uint16_t UndoMask(const uint16_t* record);
void SetUndoMask(uint16_t* record, uint16_t mask);

// Starts a step with the code (unless a compound step is open): the level
// moves down, the counts change and the Undo and Redo items are renamed.
void StartUndoStep(ModifyFrame* frame, uint16_t code);
// A walk of a step-starting kind calls this for each record before looking
// at it: the record loses the current level's bit, and an old version whose
// mask becomes empty is discarded. Nothing happens inside a compound step.
void ReleaseUndoLevel(uint16_t* record);
// Makes the record a deleted one (type 127, mask 0, not selected) and counts
// its words for the compaction.
void DiscardOldVersion(uint16_t* record);
// Turns a live record into the old version of the change being made: type
// high bit and levelBit. Inside a compound step the old version is discarded
// at once when the compound already keeps a version of the record (its mask
// had levelBit); a record the compound has not kept yet keeps this one, so
// that undoing the compound brings it back. Returns true when the record
// was kept as an old version.
bool MakeOldVersion(uint16_t* record, uint16_t maskBefore);
// Renames both items after the codes; code 12 greys the item.
void SetUndoMenuText(HMENU menu, UINT item, uint16_t code);

// What a look over the selection tells before anything changes: the box,
// in 32 bits, of every point of the objects the kind takes, control points
// included (they lie outside the curves' boxes, and offsets add with
// wrap-around in 16 bits); and whether a scale would cap a bitmap. The
// points are gathered for the kinds that add offsets: move (10), Duplicate
// (13) and the copies of kind 15. Walks with the frame's second cursor.
struct SelectionScan {
  int32_t xmin, xmax, ymin, ymax;
  bool capsBitmap;
};
uint16_t ScanSelection(ModifyFrame* frame, int16_t kind, SelectionScan* scan);

// The pasteboard around the page: no change may put a point beyond it.
constexpr int32_t kEditPasteboardLow = -23040;
constexpr int32_t kEditFarEdgeMargin = 4608;  // inside the page's far edges
bool OnPasteboard(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
// True when the scanned points, moved by every offset from (dxLow, dyLow)
// to (dxHigh, dyHigh), stay on the pasteboard; an empty scan says nothing
// against it.
bool OffsetsStayOnPasteboard(const SelectionScan& scan, int32_t dxLow, int32_t dxHigh, int32_t dyLow, int32_t dyHigh);

// The transform kinds (7 to 10, 14, 18) on the selection or on copies of it.
uint16_t TransformSelection(ModifyFrame* frame, int16_t kind, ModifyRequest* request);

// The undo kinds (0, 1, 5, 6, 22, 24, 25).
uint16_t InitialiseUndo();
uint16_t FreeUndo();
uint16_t UndoStep(ModifyFrame* frame);
uint16_t RedoStep(ModifyFrame* frame);
uint16_t ResetUndo(ModifyFrame* frame);
uint16_t BeginCompound(ModifyFrame* frame);
uint16_t EndCompound(ModifyFrame* frame);
// At the end of every call: compacts layers 1 to 251 once 16001 words or
// more have been discarded.
void CompactDroppedObjects();
// Shows a store status met while modifying (caption "Modifying", the place
// it was met); returns the status.
uint16_t ReportModifyStatus(int location, uint16_t status);
