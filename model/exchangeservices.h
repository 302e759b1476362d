// What the drawing model asks of import and export: the drawing state saved
// around the reading of an older drawing, whose records are rebuilt from the
// current attributes. The exchange subsystem installs the calls at start-up;
// until then nothing is saved or restored.
#pragma once

struct ExchangeServiceTable {
  // Saves the current attributes and the current font; restoreDrawingState
  // puts them back. Calls pair up; they do not nest.
  void (*saveDrawingState)();
  void (*restoreDrawingState)();
};

extern ExchangeServiceTable ExchangeServices;
