// The small object the store and file benchmarks fill drawings with: a
// closed four-point path with its subpath, line style and fill atoms.
#pragma once

#include <cstdint>
#include <vector>

#include "model/atoms.h"

inline std::vector<uint16_t> SmallPath() {
  std::vector<uint16_t> w(64);
  uint16_t *objectLength, *subpathLength;
  uint16_t n = MakePathInstHeader(w.data(), &objectLength, 0);
  uint16_t sub = n;
  n += MakeSubpathAtom(w.data() + n, &subpathLength, 0, 0, 100, 0, 100);
  n += MakeLineStyleAtom(w.data() + n, FK_COLOR);
  n += MakeFillAtom(w.data() + n, FK_COLOR);
  n += MakeMoveToAtom(w.data() + n, PackPoint(0, 0), 0x80);
  n += MakeLineToAtom(w.data() + n, PackPoint(100, 0), 0x80);
  n += MakeLineToAtom(w.data() + n, PackPoint(100, 100), 0x80);
  n += MakeLineToAtom(w.data() + n, PackPoint(0, 100), 0x80);
  GrowAtomLength(objectLength, uint16_t(n - 4));
  GrowAtomLength(subpathLength, uint16_t(n - sub - 7));
  w.resize(n);
  return w;
}
