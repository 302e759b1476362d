// The walk over an object's top-level atoms that the device renderer and
// the PostScript page writer share: a warp or perspective envelope is built
// and activated for the points that follow it, the parts of one type are
// drawn. The warp service's codes are defined here once for every renderer.
#pragma once

#include <cstdint>

#include "model/atoms.h"
#include "render/hooks.h"

enum WarpCode : uint16_t {
  kWarpBuild = 12,
  kEnvelopeActivate = 14,
  kEnvelopePop = 16,
  kPerspectiveBuild = 22,
};

// Builds the envelope of a warp or perspective atom and makes it the one
// points are mapped through.
inline void ActivateEnvelopeAtom(const uint16_t* atom) {
  RenderServices.warpCommand(AtomTypeByte(atom) == AT_WARP ? kWarpBuild : kPerspectiveBuild, atom);
  RenderServices.warpCommand(kEnvelopeActivate, atom);
}

// Calls draw for every top-level atom of the given type at least minWords
// long, activating the envelopes met on the way and setting *envelope as
// soon as one is (the parts after it are drawn through it; the caller pops
// it after the object). A length that leaves the object ends the walk.
template <typename Draw>
void EachObjectPart(const uint16_t* object, uint8_t partType, int minWords, bool* envelope, Draw draw) {
  const uint16_t* end = object + AtomLength(object);
  for (const uint16_t* c : AtomsBetween(object + kInstHeaderWords, end)) {
    const uint16_t length = AtomLength(c);
    uint8_t type = AtomTypeByte(c);
    if (type == AT_WARP || type == AT_PERSPECTIVE) {
      // A second envelope (a damaged object) takes the first one's place,
      // so the one pop after the object leaves the grid stack as it was.
      if (*envelope) RenderServices.warpCommand(kEnvelopePop, nullptr);
      ActivateEnvelopeAtom(c);
      *envelope = true;
    } else if (type == partType && length >= minWords) {
      draw(c);
    }
  }
}
