// What the drawing model holds and asks of the text subsystem: the font
// record that text runs and drawing files store, the current font and text
// setting that new text takes, and the calls it makes of the font catalogue,
// the font engine and the text layout (the table TextServices, in
// model/upcalls.h). The text subsystem installs the calls at start-up
// (InstallTextServices); a default reached before that names the table and
// stops the test build, and otherwise finds no font and changes no box.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "model/upcalls.h"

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

// Style flag bits of a font request (bit 0 is also the catalogue's italic bit).
enum FontStyleBits : uint16_t {
  kStyleItalic = 0x0001,
  kStyleAllCaps = 0x0002,
  kStyleSmallCaps = 0x0004,
};

// The request record of the font engine: the font, three words whose
// meaning depends on the code, and the code's parameters.
//   code 1  build outlines: text
//   code 2  one glyph: word 1 height, word 2 rotation (tenths of a degree),
//           word 3 width (drawing units per em); character, destination
//   code 3  metrics: word 1 size, word 2 the text's angle; text (changed in
//           place for capitals), advances (one per character), kerning (one
//           per character, the pair's amount under its first character)
//   code 5  describe a Speedo file: the file name in, the face out, the
//           family class in word 3's low byte
//   code 13 GDI font: word 1 escapement, word 2 height, word 3 width; gdiFont out
struct FontRequest {
  FontCatalogEntry font;
  int16_t word1;
  int16_t word2;
  int16_t word3;
  char* text;
  uint16_t character;
  uint16_t* destination;
  int16_t* advances;
  int16_t* kerning;
  HFONT gdiFont;
};

// An all-zero request, defined apart from its users: a request copied
// from it is made with a few wide moves, where one cleared in place is a
// string store that costs as much as a metrics lookup.
extern const FontRequest kBlankFontRequest;

enum FontEngineCode : uint16_t {
  FE_BUILD_OUTLINES = 1,
  FE_GLYPH_OUTLINE = 2,
  FE_METRICS = 3,
  FE_RESET_CACHE = 4,
  FE_DESCRIBE_SPEEDO = 5,
  FE_CLEAN_CACHE = 6,
  FE_RELEASE_BACKENDS = 7,
  FE_DISCARD_CACHE = 8,
  FE_RELEASE_CACHE = 9,  // forget the remembered position
  FE_PROBE = 10,
  FE_BUILD_CATALOG = 11,
  FE_FREE_CATALOG = 12,
  FE_MAKE_GDI_FONT = 13,
};

// Results of the engine besides 0 and the object store's errors.
constexpr uint16_t kGlyphNotCached = 0x8001;

struct AttributeMask;

