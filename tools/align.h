// Align: moves every selected object so that its box lines up with the
// selection's box, the page margins or the grid, separately across and up
// the page, as one undoable step.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "model/modify.h"

// The choices are the Align dialog's button ids (base/res/dialogs.h); the
// settings keep them (AlignDialog, AlignDialogWord in base/settings.h).
// Where each of the four settings words lives: the margins word and the two
// choices in AlignDialog, the grid word in AlignDialogWord.
constexpr int kAlignMarginsWord = 0, kAlignHorizontalWord = 1, kAlignVerticalWord = 2;

// Message location of a group-box table that cannot be had.
constexpr int kLocAlignTable = 4701;

// The work of the dialog's OK: the status of the one Modify step, or 0 when
// the group table could not be had (reported; nothing moves).
uint16_t ApplyAlign();

// The editing engine's callback for each selected object: leaves the moved
// copy in the atom buffer; 0.
uint16_t AlignObject(const uint16_t* object, ModifyRequest* request);

// The offset that lines up [first, second] (xmin, xmax across; ymax, ymin up
// the page) with the target's, for one axis: choice 0 the first side, 1 the
// centre, 2 the second side, anything else none. With snap set, the side or
// centre goes to the snapped value instead (the target is not used). Every
// half is a 16-bit half truncated toward zero, taken of each term alone.
enum AlignSide : int { AS_FIRST = 0, AS_CENTRE = 1, AS_SECOND = 2, AS_NONE = 3 };
// The side a choice of either direction aligns.
AlignSide AlignSideOf(int16_t choice);
Coord AlignAxisOffset(AlignSide side, Coord first, Coord second, Coord targetFirst, Coord targetSecond,
                      Coord (*snap)(Coord value, bool across), bool across);
