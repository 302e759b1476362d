// Applying the current attributes to the selection, and matching: making
// the selection's attributes current, or telling which attribute groups
// all selected objects share.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/attributes.h"

// Kinds of an attribute request: which groups of the mask count.
enum AttributeRequestKind : int16_t {
  AK_LINE = 1,  // every line group
  AK_FILL = 2,  // the fill groups
  AK_ALL = 3,   // everything
  AK_MASK = 4,  // the mask as given
};

// The message that asks the attributes dialog and the readout to show the
// current attributes again (WM_USER + 13, wParam 0).
constexpr UINT kAttributesRefreshMessage = WM_USER + 13;

// Message 1037 to the Line and Fill Attributes dialog (when open) and the
// readout, so that they show the current attributes again.
void TellAttributeViews();

// The mask a request kind makes of the caller's.
AttributeMask NormalisedMask(int16_t kind, const AttributeMask* mask);

// Writes the masked groups of the current attributes into every selected
// path and text object, as one undo step. The editing engine's status.
uint16_t ApplyAttributeRequest(int16_t kind, const AttributeMask* mask);
// The same for callers that want no status (menus, tools).
void ApplyAttributesToSelection(int16_t kind, const AttributeMask* mask);

// While the Text tool has a block open for editing, applying and matching
// act on its selected characters (TextServices' applyToSelectedCharacters
// and matchSelectedCharacters) instead of the selected objects.

// Rewrites one object (a path or text object with room for 5 words behind
// it) with the masked groups of the current attributes. An atom that would
// make the object outgrow its block is left as it was.
void RewriteObjectAttributes(uint16_t* object, const AttributeMask* mask);

// Mode 4 collects: data is an AttributeMask, set to all ones and cleared
// group by group where selected objects differ; the first object's values
// become current. Other modes match: every style met becomes current, so
// the last one in drawing order stays; data is not read. 0 or the store's
// error.
constexpr int16_t kCollectAttributes = 4;
constexpr int16_t kMatchAttributes = 3;
uint16_t GetSelectionAttributes(int16_t mode, uint8_t* data);
// Mode 3: the selection's attributes become current.
void MatchAttributes();

// Clear the mask's groups where the other line style or the fill differs
// from the first one; only groups still set are tested.
void CompareLineStyle(const uint16_t* first, const uint16_t* other, AttributeMask* mask);
void CompareFill(const uint16_t* fill, const uint16_t* end, const ColorRecord* first, AttributeMask* mask);
