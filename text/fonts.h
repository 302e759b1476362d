// The font catalogue's records and the font engine entry, as far as the
// drawing model needs them today: the current font that new text runs take,
// the current text setting word of new text lines, and the engine's hold on
// the glyph-outline cache (list 252), which compaction asks it to drop.
#pragma once

#include <cstdint>

#include <win16/win16.h>

// One font of the catalogue: the common head of its records.
struct FontCatalogEntry {
  uint32_t id;         // complement of a CRC-32 over the technology letter and the face name
  char faceName[32];
  char technology;     // 'A' Type 1, 'B' Speedo, 'T' TrueType; ' ' a disabled record
  char fileName[13];   // 8.3 name
  uint16_t weight;     // 100..900, 400 regular
  uint16_t style;      // bit 0 italic
  char styleName[32];
  uint8_t charSet;
};

// The id that lookups write when no font matches.
constexpr uint32_t kNoFontId = 0x24769003;

// The current font of the text attributes (the default catalogue font,
// "Arial" as TrueType, until the catalogue selects another) and its family class.
extern FontCatalogEntry CurrentFont;
extern uint8_t CurrentFontFamily;
// The current text setting word that new text lines copy.
extern uint16_t CurrentTextSetting;

// SetDefaultCatalogFont: the default face.
void SetDefaultCatalogFont(FontCatalogEntry* entry);

// The request record of the font engine.
struct FontRequest {
  uint32_t fontId;
  uint16_t weight;
  uint16_t style;
  int16_t size;
  int16_t escapement;
  int16_t width;
  uint16_t character;
  void* buffer;
  HFONT font;
};

enum FontEngineCode : uint16_t {
  FE_GLYPH_OUTLINE = 2,
  FE_RESET_CACHE = 4,
  FE_RELEASE_CACHE = 9,
  FE_MAKE_GDI_FONT = 13,
};

// 0 on success, else an error status.
uint16_t FontEngine(uint16_t code, FontRequest* request);

// RecalcTextInkBounds: recomputes in place the box of every text line of a
// text object from the glyph outlines of its characters (carriage return,
// line feed and space count by their positions only); behind an envelope the
// envelope's box is recomputed instead and the lines' boxes are left empty.
// Returns the number of characters.
uint16_t RecalcTextInkBounds(uint16_t* object);
