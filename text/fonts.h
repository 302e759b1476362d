// The text subsystem's entries for the rest of the program: the font
// engine, the ink boxes of text lines, and the installation of the text
// services the drawing model calls. The catalogue itself is catalog.h.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "model/textservices.h"
#include "text/catalog.h"

// The font engine: one operation code and a request (FontEngineCode).
// Results below 0x4000 are returned as 0; kGlyphNotCached when a glyph
// could not be had; 0x4000 and above are object-store or back-end errors.
uint16_t FontEngine(uint16_t code, FontRequest* request);

// RecalcTextInkBounds: recomputes in place the box of every text line of a
// text object from the glyph outlines of its characters (carriage return,
// line feed and space count by their positions only); behind an envelope the
// envelope's box is recomputed instead and the lines' boxes are left empty.
// Returns the number of characters.
uint16_t RecalcTextInkBounds(uint16_t* object);

// Adds one record to the catalogue table of its technology, and empties
// all tables: for tests that need a known catalogue.
void AddCatalogFont(const FontCatalogEntry& entry);
void ClearCatalogFonts();

// Makes the functions above the model's text services.
void InstallTextServices();
