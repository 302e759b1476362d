// The font catalogue's records and the font engine entry, as far as the
// drawing model needs them today: the current font that new text runs take,
// the current text setting word of new text lines, and the engine's hold on
// the glyph-outline cache (list 252), which compaction asks it to drop.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "model/textservices.h"


// SetDefaultCatalogFont: the default face.
void SetDefaultCatalogFont(FontCatalogEntry* entry);

// Look-ups by 8.3 file name (compared without regard to case) among the
// catalogue fonts of one technology. When none matches, the entry gets the
// id kNoFontId.
void FindSpeedoFontByFile(const char* fileName, FontCatalogEntry* entry);
void FindTrueTypeFontByFile(const char* fileName, FontCatalogEntry* entry);
void FindAtmFontByFile(const char* fileName, FontCatalogEntry* entry);

// The catalogue is not built from the installed fonts yet; until it is, it
// holds the fonts added here (the default face is not among them).
void AddCatalogFont(const FontCatalogEntry& entry);
void ClearCatalogFonts();


// 0 on success, else an error status.
uint16_t FontEngine(uint16_t code, FontRequest* request);

// RecalcTextInkBounds: recomputes in place the box of every text line of a
// text object from the glyph outlines of its characters (carriage return,
// line feed and space count by their positions only); behind an envelope the
// envelope's box is recomputed instead and the lines' boxes are left empty.
// Returns the number of characters.
uint16_t RecalcTextInkBounds(uint16_t* object);

// Makes the functions above the model's text services.
void InstallTextServices();
