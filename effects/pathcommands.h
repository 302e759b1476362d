// The path effect commands over the selection: Simplify, and Meld,
// Intersect, Subtract and Punch of the Path effects menu. Each runs as one
// edit of the editing engine (Modify kind 11), so each is one undo step.
//
// The reference path is the last selected path met when layers 1 to 250 are
// walked in list order; every other selected path is combined with it, and
// the reference itself comes last, because the edit walks the selection in
// the same order. The reference is marked with flag bit 0x40 in the store
// while the edit runs, and a copy of it is kept beside the drawing: for Meld
// that copy grows into the union of all melded paths; for Punch a second,
// punched copy loses every other path in turn.
//
// When an engine call fails (its pool or the atom buffer runs out), or a
// copy it needs could not be had, the object it would have replaced is
// output unchanged and the union or punched copy so far stays: a failure
// never removes an object or leaves one half replaced. An empty result is
// no failure: the object it came from disappears.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/modify.h"

enum PathCommandId : uint16_t {
  PC_SIMPLIFY = 480,
  PC_MELD = 481,
  PC_INTERSECT = 482,
  PC_SUBTRACT = 483,
  PC_PUNCH = 484,
  // Punch of exactly two paths, which leaves three objects; on no menu.
  PC_PUNCH_TWO = 485,
};

// What the edit callback is told and counts: the command (480 to 485), the
// objects handled so far and the paths counted by PathCommand.
struct PathCommandRecord {
  uint16_t command;
  uint32_t done;
  uint32_t total;
};

// The request PathCommand hands the editing engine: the engine's request
// first, so that the callback, given the engine's request, reaches the record
// behind it.
struct PathCommandRequest {
  ModifyRequest modify;
  PathCommandRecord record;
};

// Runs command 480 to 484 over the selection: 4101 "Select two or more
// paths." when fewer than two paths take part (Simplify needs one; with none
// it does nothing).
void PathCommand(uint16_t command);

// The edit callback of the commands, for each selected object's old version
// in list order; request must be the modify member of a PathCommandRequest.
// Writes the replacement into the atom buffer; returns 0.
uint16_t PathCommandCallback(const uint16_t* oldObject, ModifyRequest* request);

// The output routines of the callback, on the atom buffer: a copy of the
// object as the buffer's only object (its type's old-version bit cleared);
// the buffer's objects copied back into a block; and every object in the
// buffer deselected (flag bit 0x20 cleared).
void OutputObjectCopy(const uint16_t* object);
void TakeBackOutput(HGLOBAL block);
void DeselectOutput();
