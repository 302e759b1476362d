// The outline the drawing benchmarks repeat: from (x, y) a line, a curve, a
// line and a curve back to the start, 600 units square with bulging sides.
#pragma once

#include <cstdint>
#include <vector>

#include "model/atoms.h"
#include "model/liststore.h"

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

// Appends count objects to list 1 of the document, each made by
// make(x, y, a, b) at a point of [x0, x0 + xSpan) × [y0, y0 + ySpan) with
// two bytes below 200, all from one seeded sequence, so every run draws
// the same drawing.
template <typename Make>
inline void AppendScatteredObjects(int count, Coord x0, int xSpan, Coord y0, int ySpan, Make make) {
  ListRequest rq{};
  rq.owner = ListDocumentId;
  rq.list = 1;
  uint32_t seed = 1;
  auto next = [&seed] { return (seed = seed * 214013 + 2531011) >> 16 & 0x7FFF; };
  for (int i = 0; i < count; ++i) {
    Coord x = Coord(x0 + int(next() % uint32_t(xSpan))), y = Coord(y0 + int(next() % uint32_t(ySpan)));
    uint8_t a = uint8_t(next() % 200), b = uint8_t(next() % 200);
    std::vector<uint16_t> p = make(x, y, a, b);
    rq.data = p.data();
    rq.count = uint16_t(p.size());
    ListMgr(LM_APPEND, &rq);
  }
}
