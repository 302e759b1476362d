// The Warp and Perspective commands: add an envelope to the one selected
// path or text object, remove it, copy it from the first selected object
// and paste it onto the selection, and make it permanent by baking the
// distortion into real path points; and the hit tests of warped objects
// that the selection manager calls.
//
// Every change goes through the editing engine: Remove and Paste are one
// undo step each, Add two (the removal of an old warp, then the insertion),
// Permanent one (its insertions and the cut of the originals in one
// compound change).
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "model/envelopeservices.h"

// WarpCommand's codes 10, 11, 18, 19, 20, 21, 28 and 29: -1 when an add
// refused the selection, else 0.
int16_t EnvelopeCommand(uint16_t code, WarpRequest* request);

// A new moveable block holding a copy of the first selected object's
// envelope of that type (14 or 15), its type's high bit cleared; 0 when no
// selected object has one.
HGLOBAL CopySelectedEnvelope(uint8_t type);
// Frees the copied envelopes (WarpCommand 13).
void FreeCopiedEnvelopes();

// Bit set of MakeEnvelopesPermanent.
enum PermanentFlags : int16_t {
  kPermanentText = 1,
  kPermanentPaths = 2,
};
// Replaces each selected path (flags 2) and text object (flags 1) by its
// baked copies, selected: 0, or 1 when the drawing could not be walked or a
// copy could not go in (then nothing changes). An object whose bake fails
// stays as it is. buffer is the locked atom buffer.
uint16_t MakeEnvelopesPermanent(uint16_t* buffer, int16_t flags);
// Armed by the text effects when they place characters: the next object
// Permanent inserts starts a new undo step (kind 19) and clears it.
extern uint16_t InsertSeriesFlag;

// Results of the bakes besides 0.
enum BakeResult : uint16_t {
  kBakeNoBuffer = 1,     // a path: no buffer; a text: not a text object
  kBakeWrongKind = 2,    // a path: not a path; a text: no buffer and no block for one
  kBakeNoGlyphs = 3,     // a text: the glyph block could not be had or locked
  kBakeTooLarge = 4,     // the baked copy would not fit an object
  kBakeGlyphRefused = 5  // a text: the font engine gave no outline for a character
};
// Writes the baked copy of a path into the buffer (word 0 the words used,
// the object from word 1), with mark bit 0x04 and the path's group id.
uint16_t MakePathMeshPermanent(const uint16_t* object, uint16_t* buffer);

// Hit tests of warped objects, 1 = hit. index receives the number of the
// character hit (-1 when none).
uint16_t PointNearWarpedPath(const uint16_t* object, Coord x, Coord y, int16_t tolerance);
uint16_t PointInWarpedText(const uint16_t* object, CoordPoint point, int16_t* index);
uint16_t PointNearWarpedText(const uint16_t* object, Coord x, Coord y, int16_t tolerance, int16_t* index);

// Redraws a drawing box in every open view, grown by the selection-handle
// size (and in Preview views by six current line widths); nothing for an
// empty box.
void InvalidateBoxInViews(const Box& box);
