// Layers and guidelines of the drawing.
//
// Layers are the object store's lists 1 to 250 (lower numbers are drawn
// first, at the back); list 251 holds the link frames and takes part only in
// hiding. Their states (locked, hidden, drawn in the layer colour, colour,
// name) live in the store's list descriptors. LayerCommand is the one entry
// that changes them; the current layer follows its layer through every
// renumbering and is never deleted.
//
// Guidelines are kept in two lists of at most 25 positions (vertical guides
// by x, horizontal guides by y), saved with the drawing; three more lists of
// the same form give the guides of the projection views. GuideCommand adds,
// removes and toggles them; DrawGuides and DrawGuidesAllViews draw or erase
// them in the views.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "base/coord.h"
#include "model/guides.h"
#include "model/upcalls.h"

// ---- Layers ---------------------------------------------------------------------

struct LayerRequest {
  int16_t layer;          // ops 3 and 9 in; op 4 in and out
  uint16_t count;         // entries in layers
  int16_t* layers;        // op 2 uses layers[0]; ops 5 to 8, 10, 11 use count entries; 10, 11 rewrite them
  uint16_t otherCount;    // entries in others (ops 10, 11)
  int16_t* others;        // the remaining layers in use (ops 10, 11)
  const char* name;       // op 3
  uint16_t state;         // low byte: the new locked (6), hidden (7) or layer-colour (8) byte
  uint32_t colour;        // op 8
};

enum LayerOp : int16_t {
  LO_MAKE_CURRENT = 2,
  LO_RENAME = 3,
  LO_INSERT = 4,
  LO_DELETE = 5,
  LO_LOCK = 6,
  LO_HIDE = 7,
  LO_LAYER_COLOUR = 8,
  LO_MOVE_SELECTION = 9,
  LO_FORWARD = 10,
  LO_BACKWARD = 11,
};

// Always 0: invalid layer numbers are passed over and store statuses of the
// moves and deletions are not looked at.
uint16_t LayerCommand(int16_t op, LayerRequest* request);

// Renumbers the layers in use to 1, 2, 3 ... in their order; the current
// layer and *reference (when given) follow their layer. Returns how many of
// the numbers 1 to 250 are free.
uint16_t PackLayers(int16_t* reference);

// The reorderings of ops 10 and 11: each run of consecutive listed layers
// changes places with the layer directly in front of it (forward) or behind
// it (backward). The listed layers are expected front first; on return
// layers holds their new numbers, in ascending order.
uint16_t MoveLayersForward(uint16_t count, int16_t* layers, uint16_t otherCount, int16_t* others);
uint16_t MoveLayersBackward(uint16_t count, int16_t* layers, uint16_t otherCount, int16_t* others);

// The ascending comparator of two 16-bit layer numbers for qsort.
int CompareLayerNumbers(const void* first, const void* second);

// ---- Guidelines -----------------------------------------------------------------

// GuideList, VerticalGuides and HorizontalGuides are in model/guides.h.
// The lists the projection views draw: Front shows vertical guides of the
// first and horizontal guides of the second, Right vertical of the third and
// horizontal of the second, Top vertical of the first and horizontal of the
// third.
extern GuideList ProjectionGuides[3];

// GuidesShown (1: guides are drawn) and GuidesLocked (1: guides cannot be
// removed) are drawing settings (app/settings.h).

struct GuideRequest {
  int16_t viewSlot;     // -1 = none
  int16_t orientation;  // nonzero: a horizontal guide (keyed by y); 0: a vertical guide (by x)
  Coord x;
  Coord y;
};

enum GuideOp : int16_t {
  GO_ADD = 1,
  GO_REMOVE_NEAR = 2,
  GO_TOGGLE = 3,
  GO_REMOVE_ALL = 5,
  GO_ADD_SILENT = 6,
};

// Op 1 and 6: the new guide's index or -1; op 2: the removed index, or the
// count when none is near; op 3: 0; op 5: the last removal's result.
int16_t GuideCommand(int16_t op, GuideRequest* request);

// Draws (show 1, with the guide pen) or erases (show 0, with the white pen)
// the guides in one view, on the given DC or on one obtained for the view.
void DrawGuides(int16_t slot, int16_t show, HDC dc);
void DrawGuidesAllViews(int16_t show);

// The views the guides are drawn in: GuideViews (model/upcalls.h).

// Empties the five guide lists and restores the start-up settings (shown,
// not locked).
void ResetGuides();
