// Arrangement and copies: the editing engine's kinds that copy the
// selection or change the stacking order of objects. The stacking order is
// the order of records within a layer list: later records are drawn later,
// on top.
//
// Every kind here runs inside the engine's call frame (model/modify.h) and
// is one undo step with the edit code. An object that moves or is replaced
// keeps its old version, stamped with the step's level, where it stood; its
// new version, stamped the same, goes where the operation puts it, so that
// Undo (an exchange of versions) puts everything back.
//
//   Duplicate (13)       copies of the selection, moved by DuplicateOffset,
//                        at the end of the current layer; the copies are
//                        selected, the originals deselected
//   Arrange (15), sub:   1 to front and 2 to back within each layer,
//                        3 to the end of the current layer from every layer
//                        (hidden and locked ones too), 4 blend of the first
//                        two selected paths, 5 rectangular, 6 linear and
//                        7 circular copies
//   Forward by one (16)  each run of selected objects changes places with
//                        the one unselected object above it
//   Backward by one (17) ... and with the one below it
//
// The scratch list 256 holds the gathered objects during one call; it is
// created (hidden) at the start and deleted at the end.
#pragma once

#include <cstdint>

#include "base/coord.h"
#include "model/upcalls.h"

struct ModifyFrame;
struct ModifyRequest;

enum ArrangeSubOperation : uint16_t {
  AS_TO_FRONT = 1,
  AS_TO_BACK = 2,
  AS_TO_CURRENT_LAYER = 3,
  AS_BLEND = 4,
  AS_RECTANGULAR_COPIES = 5,
  AS_LINEAR_COPIES = 6,
  AS_CIRCULAR_COPIES = 7,
};

// The engine's kinds 13, 15, 16 and 17.
uint16_t DuplicateSelection(ModifyFrame* frame);
uint16_t ArrangeSelection(ModifyFrame* frame, const ModifyRequest* request);
uint16_t ForwardByOne(ModifyFrame* frame);
uint16_t BackwardByOne(ModifyFrame* frame);

// The copy builders of kind 15: copies of the objects of list 256 at the
// end of the current layer, laid out by the copy settings (LinearCopySettings,
// RectangularCopySettings), the first at the place of the originals; afterBox
// is reset and grown by the copies' extent.
void LinearCopies(Box* afterBox);
void RectangularCopies(Box* afterBox);

// Copies are grouped apart from their originals: a non-zero group g becomes
// g + base - 1000, base being at least the next free group id; highest keeps
// the largest id given, the base of the next copy.
void RenumberCopyGroup(uint16_t* record, int16_t base, int16_t* highest);

// The blend and the circular copies of kind 15 are the effects', reached
// through ArrangeServices (model/upcalls.h).
