/*
 * Keeps image handles in a growing array and refills emptied slots in place, so other entries keep
 * their indexes.
 */
#include "render/bitmaps.h"

#include <vector>

namespace {
// Entry 0 is never handed out.
std::vector<BitmapEntry> table(1);
}  // namespace

uint16_t AddBitmapEntry(HGLOBAL header, HGLOBAL bits) {
  // A slot counts as free only when both handles are null, whatever `used` says.
  size_t index = 1;
  while (index < table.size() && (table[index].header || table[index].bits)) ++index;
  if (index == table.size()) {
    // The highest index handed out is 0xFFFE.
    if (table.size() >= 0xFFFF) return 0;
    table.push_back(BitmapEntry{});
  }
  table[index] = BitmapEntry{header, bits, 1, 0};
  return static_cast<uint16_t>(index);
}

BitmapEntry* GetBitmapEntry(uint16_t index) {
  if (index == 0 || index >= table.size()) return nullptr;
  // Growing the table may move its entries, so don't hold this pointer across AddBitmapEntry.
  return &table[index];
}

void ResetBitmapTable() { table.assign(1, BitmapEntry{}); }
