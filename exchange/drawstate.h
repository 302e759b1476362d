// What the drawing model uses of import, export, clipboard and the OLE
// server: the drawing state saved around the reading of an older drawing
// (whose records are rebuilt from the current attributes), the notice to OLE
// link clients after a change, and rounding of reals.
#pragma once

#include <cstdint>

// Saves the current attributes and the current font; RestoreDrawingState
// puts them back. Calls pair up; they do not nest. KeptDrawingState
// (model/exchangeservices.h) pairs them for a scope, busy meanwhile.
void SaveDrawingState();
void RestoreDrawingState();
// Makes the two calls above and the raster reader the model's exchange
// services, and registers the reader's "HUFFMAN" resource under the
// program's module.
void InstallExchangeServices();

// Tells the OLE link clients of a registered drawing about a change. No
// link clients exist yet, so there is nobody to tell.
void NotifyLinkClients();

// The nearest integer, halves away from zero, as 16 bits.
int16_t RoundDoubleToInt(double value);
