/*
 * Rounds reals to coordinates: half a unit is added before truncation, so -2.5 becomes -3.
 */
#include "base/coord.h"

Coord RoundToShort(double x) {
  if (x > 32767.0) return 32767;
  if (x < -32767.0) return -32767;
  if (x > 0.0) return static_cast<Coord>(static_cast<int32_t>(x + 0.5));
  if (x <= 0.0) return static_cast<Coord>(static_cast<int32_t>(x - 0.5));
  return 0;  // NaN: no comparison holds
}
