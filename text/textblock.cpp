// Least forms of the text block measurements.
#include "text/textblock.h"

#include <algorithm>

#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"

namespace {

// Sums are made in 32 bits and pinned here before narrowing: x 32000 with advance 1000 gives
// 33000, stored as 32767 instead of wrapping negative.
Coord Clamp(int32_t v) { return Coord(std::clamp<int32_t>(v, -32767, 32767)); }

}  // namespace

void RecalcTextCellBounds(uint16_t* object) {
  if (AtomTypeByte(object) != AT_INSTTEXT || !ObjectIsWellFormed(object)) return;
  uint16_t* end = object + AtomLength(object);
  for (uint16_t* a = object + kInstHeaderWords; a < end; a += AtomLength(a)) {
    // A line with a nonzero setting keeps the box it already has.
    if (AtomTypeByte(a) != AT_TEXT_LINE || AtomShort(a, kLineSetting) != 0) continue;
    Box box = kEmptySelectionBox;
    uint16_t* lineEnd = a + AtomLength(a);
    for (uint16_t* c = a + kTextLineHeaderWords; c < lineEnd; c += AtomLength(c)) {
      if (AtomTypeByte(c) != AT_TEXT_CHAR) continue;
      int32_t x = AtomShort(c, kCharX), y = AtomShort(c, kCharY);
      // A negative advance swaps the edges: x 100 with advance -30 spans 70 to 100. The cell has
      // no height, so the box reaches only from lowest to highest character position.
      Box cell{Clamp(std::min(x, x + AtomShort(c, kCharAdvance))), Clamp(std::max(x, x + AtomShort(c, kCharAdvance))),
               Clamp(y), Clamp(y)};
      UnionBox(&box, &cell);
    }
    // A line without characters is given the empty selection box.
    SetAtomBox(a, kLineBox, box);
  }
}

void RecalcTextBlock(uint16_t*, uint16_t*) {}
