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
// Frees every entry's blocks and clears the table (shut-down).
void FreeBitmapTable();
// The number of entries, entry 0 included (the next index AddBitmapEntry
// would add).
uint16_t BitmapTableSize();

// Called for each bitmap atom of a record with the record, the atom and the
// argument (1 inside a pattern fill); its last non-zero result is the result
// of ForEachBitmapRef.
typedef int16_t (*BitmapRefCallback)(int16_t unused, uint16_t* record, uint16_t* bitmapAtom, int16_t argument);
// Visits the bitmap atoms of a path (18), text (19) or palette (21) record:
// the children of its subpaths, text lines and palette entries, and the
// objects of the pattern fills among them. Every length is checked against
// its container, so a damaged record is never walked past its end.
int16_t ForEachBitmapRef(uint16_t* record, BitmapRefCallback callback, int16_t argument);

// Marks the entry of a bitmap atom in use (a BitmapRefCallback; returns 0).
int16_t MarkBitmapUsed(int16_t unused, uint16_t* record, uint16_t* bitmapAtom, int16_t argument);
// Marks the bitmaps of every top-level record of the lists first to last
// (each in use) in use.
void MarkBitmapsInLists(int16_t first, int16_t last);
// Frees every image that nothing outside the drawing's layers uses: the
// symbol and pattern windows, the clipboard copy and the current pattern
// fill keep theirs. Freed entries become free (all four words 0).
void FreeUnusedBitmaps();
