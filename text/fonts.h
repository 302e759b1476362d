// The text subsystem's entries for the rest of the program: the font
// engine and the text services the drawing model calls (installed by
// text/ui/installtextservices.h). The catalogue itself is catalog.h.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "model/textservices.h"
#include "text/catalog.h"

// The font engine: one operation code and a request (FontEngineCode).
// Results below 0x4000 are returned as 0; kGlyphNotCached when a glyph
// could not be had; above 0x4000 object-store or back-end errors.
uint16_t FontEngine(uint16_t code, FontRequest* request);

// RecalcTextInkBounds and the other text object operations: textobject.h.

// Adds one record to the catalogue table of its technology, and empties
// all tables: for tests that need a known catalogue.
void AddCatalogFont(const FontCatalogEntry& entry);
void ClearCatalogFonts();

