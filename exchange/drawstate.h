// What the drawing model uses of import, export, clipboard and the OLE
// server: the drawing state saved around the reading of an older drawing
// (whose records are rebuilt from the current attributes), the notice to OLE
// link clients after a change, and rounding of reals.
#pragma once

#include <cstdint>

// Starts an import (and the rebuild of an older drawing): busy, a new group
// id for the objects to come (exchange/importsink.h), the first object to
// open an undo step, and the drawing state saved: the attributes, the font,
// the text settings, the curve fitting and the corner radius. Imported
// objects then start from solid lines without caps, joins or line ends, and
// text without spacing or capitals; the curve fitting is 10.
// RestoreDrawingState ends it: the group id 0, the state put back (the font
// made current again through the catalogue), the box of the selection
// repainted in every view, and no longer busy. Calls pair up; they do not
// nest. KeptDrawingState (model/exchangeservices.h) pairs them for a scope.
void SaveDrawingState();
void RestoreDrawingState();
// Makes the two calls above and the raster reader the model's exchange
// services, registers the reader's "HUFFMAN" resource under the program's
// module, and installs the import device into the element-stream receiver.
void InstallExchangeServices();

// The nearest integer, halves away from zero, as 16 bits.
int16_t RoundDoubleToInt(double value);
