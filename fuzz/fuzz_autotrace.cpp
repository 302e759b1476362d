// Arbitrary bytes as the picture of a bitmap object: a header block (header
// and colour table) and, or not, a separate bits block. The reference
// lookup reads it at points across and around it, a marquee and a click
// trace it. None may crash, loop or read outside the two blocks.
#include "fuzz_support.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/atombuffer.h"
#include "base/settings.h"
#include "effects/autotrace.h"
#include "effects/pixelview.h"
#include "model/atoms.h"
#include "model/bitmaps.h"
#include "model/liststore.h"

namespace {

constexpr int kSide = 1000;  // drawing units the picture is shown over

void FreshDrawing() {
  fuzzsupport::WindowsDir();
  FreeBitmapTable();
  ListRequest rq{};
  ListMgr(LM_FREE_ALL, &rq);
  ListMgr(LM_INIT, &rq);
  rq.list = LIST_FIRST_LAYER;
  ListMgr(LM_CREATE, &rq);
  ListCurrentLayer = LIST_FIRST_LAYER;
  AllocAtomBuffer();
  MessageBoxJournalClear();
}


}  // namespace

// The input: a flag byte (bit 0: the rows in a block of their own), the
// header block's size (a word), the header block, then the bits block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > fuzzsupport::kMaxInput) return 0;
  FreshDrawing();
  const bool separate = data[0] & 1;
  const size_t headerBytes = std::min<size_t>(size_t(data[1] | data[2] << 8), size - 3);
  HGLOBAL header = fuzzsupport::BlockOf(data + 3, separate ? headerBytes : size - 3);
  HGLOBAL bits = separate ? fuzzsupport::BlockOf(data + 3 + headerBytes, size - 3 - headerBytes) : HGLOBAL();
  uint16_t atom[kBitmapWords] = {};
  SetAtomHeader(atom, 0x80, AT_BITMAP, kBitmapWords);
  const int16_t placement[8] = {0, kSide, 0, kSide, 0, 0, kSide, kSide};
  for (int i = 0; i < 8; ++i) SetAtomWord(atom, kBitmapPlacement + i, uint16_t(placement[i]));
  SetAtomWord(atom, kBitmapRef, AddBitmapEntry(header, bits));
  if (LockReferenceBitmap(atom)) {
    for (int y = -50; y <= kSide + 50; y += 37)
      for (int x = -50; x <= kSide + 50; x += 37) GetBitmapColorAt(short(x), short(y));
    UnlockReferenceBitmap();
  }
  TraceFilter = 2;
  TraceBitmap(CoordPoint{-10, kSide + 10}, CoordPoint{kSide + 10, -10}, atom, 1);
  TraceBitmap(CoordPoint{kSide / 3, kSide / 2}, CoordPoint{kSide / 3, kSide / 2}, atom, 1);
  return 0;
}
