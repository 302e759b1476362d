// Recomputing the stored boxes of an object after it was built or edited.
//
// Least form: path objects only; the boxes of warp and perspective envelopes
// (which need the envelope mapper) and of text lines are left as they are.
#pragma once

#include <cstdint>

// Recomputes a subpath container's box from its children and sets each
// curve's subdivision level from the curve's box.
void RecalcSubpathBounds(uint16_t* container);
// Recomputes every stored box of a path object.
void RecalcObjectBounds(uint16_t* object);
