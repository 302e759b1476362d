// Combine, break apart and grouping: Arrange-menu commands that rebuild the
// selected objects through the editing engine's callback kinds (11 and 21),
// and the callbacks with which the warp and perspective commands add, paste
// and remove the envelope of the selected objects. Each is one undo step
// with the edit code, since the engine keeps the old version of every
// object it hands to a callback.
//
// Combine joins the point sequences of the selected paths into one path
// with the header, group id and attributes of the first one met (lowest
// layer, earliest in it). Every subpath of the first path is kept; the
// points of the later paths go, each sequence with its own start point,
// into the last subpath of the first, so that the container lengths stay
// nested. Break apart writes one path per start point (and per bitmap),
// each with the attributes of the object's first subpath and its group id.
#pragma once

#include <cstdint>

#include "base/coord.h"

struct ModifyRequest;

// Combine (131): nothing with fewer than two selected objects; a beep and
// no change when a text object or a bitmap is among them; message 4040
// when the combined path would not fit. Returns the engine's status, or 0.
uint16_t CombinePaths();
// Break apart (132).
uint16_t BreakApart();
// Group (126): the selected objects form one new group (the next free id,
// from 1001). Ungroup (127): their group ids become 0.
uint16_t GroupSelection();
uint16_t UngroupSelection();

// The callbacks (EditCallback, model/atomedit.h).
uint16_t CombineCallback(const uint16_t* oldVersion, ModifyRequest* request);
uint16_t BreakApartCallback(const uint16_t* oldVersion, ModifyRequest* request);
uint16_t AddEnvelopeCallback(const uint16_t* oldVersion, ModifyRequest* request);
uint16_t PasteEnvelopeCallback(const uint16_t* oldVersion, ModifyRequest* request);
// Removes an envelope of the type (14 warp, 15 perspective) standing first.
uint16_t RemoveEnvelopeCallback(uint8_t type, const uint16_t* oldVersion);
uint16_t RemoveWarpCallback(const uint16_t* oldVersion, ModifyRequest* request);
uint16_t RemovePerspectiveCallback(const uint16_t* oldVersion, ModifyRequest* request);

// Set by the warp and perspective commands before they call the engine: the
// envelope container (type 14 or 15) the add and paste callbacks put in
// front of each object, and, for a paste, the selection box (xmin, xmax,
// ymin, ymax) its mesh is fitted to.
extern const uint16_t* EnvelopeRecord;
extern Box EnvelopePasteBox;

// Combine's first-object flag (1 while the first object has not been handed
// to the callback) and break apart's piece counter (the piece to write next
// for the object in hand; 0 between commands).
extern uint16_t CombineFirstObject;
extern uint16_t BreakApartPiece;

// Combine refuses a combined path of this many words (count plus one).
constexpr uint16_t kCombineLimit = 11136;
