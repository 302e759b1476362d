// What the drawing model holds and asks of the text subsystem: the font
// record that text runs and drawing files store, the current font and text
// setting that new text takes, and the calls it makes of the font catalogue,
// the font engine and the text layout. The text subsystem installs the calls
// at start-up (InstallTextServices); until then fonts are never found, the
// engine holds no cache and text boxes are left as they are.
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

struct TextServiceTable {
  // SetDefaultCatalogFont: the default face.
  void (*setDefaultCatalogFont)(FontCatalogEntry* entry);
  // The catalogue font of one technology ('A', 'B' or 'T') with the given 8.3
  // file name (compared without regard to case); the id kNoFontId when none.
  void (*findFontByFile)(char technology, const char* fileName, FontCatalogEntry* entry);
  // The font engine: 0 on success, else an error status.
  uint16_t (*fontEngine)(uint16_t code, FontRequest* request);
  // Recomputes the boxes of a text object's lines from the glyph outlines;
  // returns the number of characters.
  uint16_t (*recalcTextInkBounds)(uint16_t* object);
  // Recomputes the boxes of unrotated lines from their character cells.
  void (*recalcTextCellBounds)(uint16_t* object);
  // Recomputes a line's height, ascent, descent and baseline.
  void (*recalcTextBlock)(uint16_t* object, uint16_t* line);
};

extern TextServiceTable TextServices;
