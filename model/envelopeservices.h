// What the drawing model asks of the envelope effects: warp (type 14) and
// perspective (type 15) envelopes bend the points of the object they stand
// in front of. Whoever walks such an object builds and pushes the
// envelope's grid (12 or 22), activates it (14), maps every point through it
// (15) and pops it (16) when the object is done. The codes and the request
// block are here, the table EnvelopeServices in model/upcalls.h; the effects
// install the dispatcher and the hit tests of warped objects at start-up
// (InstallEnvelopeServices); until then no envelope bends anything and
// warped objects are never hit.
#pragma once

#include <cstdint>

#include "model/upcalls.h"

// A count and a pointer: the points to map (x, y word pairs) or the envelope
// atom to build from; the add commands also pass the four mesh bytes.
struct WarpRequest {
  uint16_t count;
  void* data;
  uint8_t mesh[4];
};

enum WarpCode : uint16_t {
  WC_ADD_WARP = 10,
  WC_REMOVE_WARP = 11,
  WC_BUILD_WARP = 12,
  WC_FREE_ALL = 13,
  WC_ACTIVATE = 14,
  WC_MAP_POINTS = 15,
  WC_POP = 16,
  WC_COPY_WARP = 18,
  WC_PASTE_WARP = 19,
  WC_ADD_PERSPECTIVE = 20,
  WC_REMOVE_PERSPECTIVE = 21,
  WC_BUILD_PERSPECTIVE = 22,
  WC_ACTIVATE_2 = 24,
  WC_MAP_POINTS_2 = 25,
  WC_POP_2 = 26,
  WC_COPY_PERSPECTIVE = 28,
  WC_PASTE_PERSPECTIVE = 29,
  WC_RECALC_PERSPECTIVE = 30,
};
