// Snapshot of the current drawing attributes, saved and restored around
// dialogs, loads and rebuilding compactions (rebuilding a record makes its
// attributes current); the mask that chooses which attribute groups an apply
// or match touches; and the writing of the chosen line groups into a line
// style atom.
#pragma once

#include <cstdint>

#include "model/currentattributes.h"

// The snapshot is the current attribute record itself. The current pattern
// fill (kept apart) and the current line effect are not part of it:
// RestoreAttributes leaves the current line effect as it finds it.
using AttributeSet = AttributeState;

void SaveAttributes(AttributeSet* set);
void RestoreAttributes(const AttributeSet* set);

// One byte per attribute group, nonzero = selected.
enum AttributeGroup : int {
  AG_LINE_COLOUR = 0,  // line colour and kind, with a textured line's effect
  AG_LINE_SPARE = 1,   // written by no one; counts as a line change
  AG_LINE_WIDTH = 2,
  AG_CAP = 3,
  AG_JOIN = 4,
  AG_START_END = 5,
  AG_END_END = 6,
  AG_DASH = 7,
  AG_FILL = 8,         // the fill atoms and the fill option bit
  AG_FILL_WHOLE = 9,   // set with AG_FILL when a whole fill is applied
  kAttributeGroups = 10,
};

struct AttributeMask {
  uint8_t group[kAttributeGroups];
};

void SetAttributeMaskAll(AttributeMask* mask);
void ClearAttributeMask(AttributeMask* mask);

// Writes the selected line groups of the current attributes into a line
// style atom; nonzero when any line group (0 to 7) is selected, so that the
// caller knows whether the line changed.
//
// Selecting the line colour makes the atom 19 words for a textured line
// (kind 15) and 14 otherwise. A free-standing atom (object null) needs room
// for 19 words. An atom inside an object is given with that object (a path
// or text object whose subpath or text line holds it): the rest of the
// object then moves with the change of length, and the lengths of the
// container and of the object follow; the caller leaves room for 5 more
// words behind the object. When the object would pass 16256 words or the
// atom is not a child of one of its containers, nothing is changed and the
// result is 0.
uint16_t ApplyLineAttributes(uint16_t* atom, const AttributeMask* mask, uint16_t* object = nullptr);
