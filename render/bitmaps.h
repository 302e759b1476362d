// The drawing's bitmap table: bitmap atoms refer to its entries by index
// from 1 (entry 0 holds no bitmap).
#pragma once

#include <cstdint>

#include <win16/win16.h>

struct BitmapEntry {
  HGLOBAL header;  // BITMAPINFOHEADER and colour table
  HGLOBAL bits;    // the pixel rows
  uint16_t used;
  uint16_t flag;
};

// Registers a bitmap: reuses the first free entry, else grows the table by
// one; the entry gets used 1 and flag 0. Returns its index, 0 when memory fails.
uint16_t AddBitmapEntry(HGLOBAL header, HGLOBAL bits);
// The entry of an index, or null when there is none.
BitmapEntry* GetBitmapEntry(uint16_t index);
// Clears the table (the blocks stay with their owners).
void ResetBitmapTable();
