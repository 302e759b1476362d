// The outline the drawing benchmarks repeat: from (x, y) a line, a curve, a
// line and a curve back to the start, 600 units square with bulging sides.
#pragma once

#include <cstdint>

#include "model/atoms.h"

// Writes the outline's point atoms at `at`, begun by a start point (open)
// or a move-to (closed); the words written.
inline uint16_t AppendBenchOutline(uint16_t* at, Coord x, Coord y, bool closed) {
  constexpr uint8_t kShown = 0x80;
  constexpr uint8_t kLevel = 1;
  uint16_t n = closed ? MakeMoveToAtom(at, PackPoint(x, y), kShown) : MakeStartPointAtom(at, PackPoint(x, y), kShown);
  n = uint16_t(n + MakeLineToAtom(at + n, PackPoint(Coord(x + 600), y), kShown));
  n = uint16_t(n + MakeCurveToAtom(at + n, PackPoint(Coord(x + 600), Coord(y + 600)), PackPoint(Coord(x + 900), Coord(y + 200)),
                                   PackPoint(Coord(x + 900), Coord(y + 400)), kLevel, kShown));
  n = uint16_t(n + MakeLineToAtom(at + n, PackPoint(x, Coord(y + 600)), kShown));
  n = uint16_t(n + MakeCurveToAtom(at + n, PackPoint(x, y), PackPoint(Coord(x - 300), Coord(y + 400)),
                                   PackPoint(Coord(x - 300), Coord(y + 200)), kLevel, kShown));
  return n;
}
