// What the drawing model asks of import and export: the drawing state saved
// around the reading of an older drawing, whose records are rebuilt from the
// current attributes, and the raster file reader that bitmap objects are
// loaded through. The exchange subsystem installs the calls at start-up;
// until then nothing is saved or restored and no raster file is read.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/busy.h"

struct ExchangeServiceTable {
  // Saves the current attributes, font and text settings and starts an
  // import's group and undo step; restoreDrawingState puts them back and
  // repaints the selection. Calls pair up; they do not nest.
  void (*saveDrawingState)();
  void (*restoreDrawingState)();
  // Reads the raster image of an open file into a DIB: the header block
  // (BITMAPINFOHEADER and colour table) and the rows block, both moveable
  // and the caller's. 0 on success, else 1 out of memory, 2 read error, 3 not
  // a format it reads, 4 too large, 5 an unsupported variant, 6 an
  // unsupported compression (then no block is returned).
  uint16_t (*readRasterFile)(HINSTANCE instance, HFILE file, HGLOBAL* header, HGLOBAL* bits);
};

extern ExchangeServiceTable ExchangeServices;

// The drawing state kept for one scope, busy all the while: saved when
// made, put back when it ends, on every way out.
class KeptDrawingState {
 public:
  KeptDrawingState() { ExchangeServices.saveDrawingState(); }
  ~KeptDrawingState() { ExchangeServices.restoreDrawingState(); }
  KeptDrawingState(const KeptDrawingState&) = delete;
  KeptDrawingState& operator=(const KeptDrawingState&) = delete;

 private:
  WaitCursor busy_;  // made before the state is saved, ended after it is back
};
