// Circular copies: the objects the editing engine gathered into list 256
// (Modify kind 15, sub-operation 7) are written back into the drawing as
// many times as the circular count asks, each pass turned a step further
// about the centre held in CircularCopySettings (base/settings.h). The
// linear and rectangular copies are the engine's own (model/arrange.h).
#pragma once

#include <cstdint>

#include "base/coord.h"

// Makes CircularCopy the engine's circular copies.
void InstallCopyServices();

// Pass k turns the objects by k times RoundToShort(3600 / count) tenths of a
// degree while that angle stays below a whole turn and k below the count.
// Group ids are renewed per pass; a path holding a bitmap cannot turn, so it
// is written once, unturned, in the first pass, and the user is told at the
// end. afterBox is reset and grown by the boxes of the objects written.
void CircularCopy(Box* afterBox);

// The turn of one pass: step in tenths of a degree for the count (at least 1).
int16_t CircularCopyStep(int16_t count);

// Turns an object held in the atom buffer by angle tenths of a degree about
// (cx, cy) and grows box by its new boxes. In a path every subpath not
// holding a bitmap turns; an envelope turns its outline (its mesh box, the
// undistorted source, stays) and the subpaths after it take its box, since
// they are drawn bent into it. A text without an envelope turns as a whole
// and its lines' rotation words follow; a text behind an envelope keeps its
// characters and only the envelope turns.
void RotateObjectCopy(uint16_t* object, Coord cx, Coord cy, int16_t angle, Box* box);
