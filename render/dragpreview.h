// Drag previews: the feedback the tools draw while they drag, with
// not-exclusive-or (R2_NOTXORPEN) so that drawing a figure again restores
// the pixels under it, and the working copy behind an object drag.
//
// The working copy is the atom buffer: word 0 counts the words used,
// itself included, and the dragged records (path and text objects, link
// frames) follow. A working copy whose word 0 is the selection manager's
// too-large marker (kSelectionTooLarge) is neither drawn nor moved.
//
// The tool owns a source block (a 32 KB block of the same layout) that it
// fills from the working copy when the drag begins and never changes while
// it lasts: MoveSelectedPoints computes the working copy from it afresh for
// every offset, so a zero offset restores the copy. The two hold the same
// records atom for atom; only coordinates of the copy are rewritten, never
// lengths, and no box is recomputed.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

struct ModifyRequest;

// ---- Figures --------------------------------------------------------------------------

// The outline of the rectangle between two device points in grey 4-pixel
// dashes every 8 pixels, walked clockwise from the top-left corner with the
// dash phase carried round the first three corners; the corners may come in
// any order. Drawn with the DC's raster operation.
void DrawDashedRect(HDC dc, short x1, short y1, short x2, short y2);
// The same between two packed drawing points (x low word, y high word) in
// the active view; a box flat in x or y is widened by a pixel on each side
// so that it stays visible. Returns 1.
int16_t DrawDashedBox(HDC dc, uint32_t corner1, uint32_t corner2);
// The active view's DC with R2_NOTXORPEN, the dotted feedback pen and the
// clip to its drawing area; release it with ReleaseXorDC.
HDC GetXorDCDotted();

// Draws the working copy's path and text objects as outlines with the
// raster operation in every drawing view (nothing while the symbol or
// pattern window is active, nothing for a too-large copy).
void DrawWorkBlockObjects(short rop2);

// ---- Moving the working copy ----------------------------------------------------------

// What a Select Points drag holds: its points, one curve handle, or a
// segment. The selection tool always leaves it at 0.
enum PointDragModeCode : int16_t {
  PDM_POINTS = 0,
  PDM_HANDLE = 1,
  PDM_SEGMENT = 2,
};
extern int16_t PointDragMode;

// 1 when (x, y) moved by (dx, dy) would leave the usable area (from -23040
// to the page extent less 4608 on each axis), else 0. Sums are formed in
// 32 bits.
int16_t MoveLeavesPage(short x, short y, short dx, short dy);

// What a drag begun inside a bitmap's frame (by more than the drag
// tolerance, off its shown handles) does with it: the image slides within
// the fixed frame, or the frame moves with its image (a drag that carries
// copies away).
enum FrameDragCode : int16_t {
  FD_SLIDE_IMAGE = 0,
  FD_MOVE_FRAME = 1,
};

// Rewrites the working copy from the source block moved by (dx, dy): whole
// objects for objects not open for point editing, and in open objects the
// selected points with their handles, the one handle near the click
// (handle mode, turning a smooth joint's opposite handle with it), bent
// segments and selected characters; bitmap frames crop, slide or move by
// where the click lies and by frameDrag. (clickX, clickY) is the drawing
// point the drag began at; Ctrl in the modifiers mirrors the opposite
// handle exactly. A point whose move would leave the usable area keeps its
// last valid place. Nothing for a source of 0 or a too-large copy.
void MoveSelectedPoints(short dx, short dy, short clickX, short clickY, HGLOBAL source, short modifiers,
                        short frameDrag = FD_SLIDE_IMAGE);

// True when a bitmap of the working copy is not where a plain move by
// (dx, dy) puts it, its frame moved and its image offset kept: the drag
// slid or cropped it. False for a source of 0 or a too-large copy.
bool DragReframesBitmaps(HGLOBAL source, short dx, short dy);

// ---- Handing the moved records to the editing engine ---------------------------------

// The block PopDragRecordCallback takes the records from: the tool's copy
// of the final working copy, in the order the editing engine visits the
// selected objects. The tool sets it before Modify kind 11 and clears it.
extern HGLOBAL DragRecordBlock;
// An edit callback: moves the first path or text record of DragRecordBlock
// into the atom buffer as the replacement of the object being visited and
// takes it out of the block (link frames before it are dropped). When the
// block has no whole record left, the object is handed back as it was.
// Returns 0.
uint16_t PopDragRecordCallback(const uint16_t* oldVersion, ModifyRequest* request);
// The edit callback of a whole-object drag that reframed a bitmap: an
// object whose bitmap DragRecordBlock's record shows slid or cropped takes
// that record, as the preview showed it; every other object moves by the
// request's offset (centreX, centreY) as a plain move moves it.
uint16_t PopReframedRecordCallback(const uint16_t* oldVersion, ModifyRequest* request);

// Copies the working copy into block and hands its records to the editing
// engine (kind 11) through the request's callback, with block as
// DragRecordBlock for the length of the call. The engine's status; 0 when
// the copy cannot be had.
uint16_t CommitWorkingCopy(HGLOBAL block, ModifyRequest* request);
