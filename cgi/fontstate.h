// The font state a text back-end keeps for a selected font, and the
// helpers that read it: spacing between two characters with pair kerning,
// the remapping of a text through the font's character table, and its
// tables of bytes and words. Every read is bounded by the table's size.
#pragma once

#include <cstdint>

namespace cgi {

struct FontState;
// A character's metric of the given number.
using FontMetricProc = int16_t (*)(const FontState* state, int16_t character, int16_t metric);

struct FontState {
  FontMetricProc metric;
  int16_t defaultCharacter;  // used for a second character of 0
  int16_t kerningFormat;     // 1: pairs from the kern table
  int16_t kernValueWidth;    // 8: signed bytes, else 16-bit words
  const uint8_t* kernTable;  // a 16-bit count, then 12-byte range entries
  uint32_t kernTableBytes;
  const uint8_t* characterTable;  // 3 bytes per code 0 to 255: character, 16-bit value
  int16_t* values;                // one per character kept by _FIX_STR
  uint16_t valueCapacity;
  const uint8_t* table;  // rows of 8 bytes or 8 words
  uint32_t tableBytes;
};

// The kerning value of the pair (a, b), 0 when no range holds it.
int16_t PairKerning(const FontState* state, int16_t a, int16_t b);
int16_t _KERNSPACE(const FontState* state, int16_t a, int16_t b, int16_t flag);
// Remaps the text (count characters, room for one more) in place; returns
// the characters kept.
int16_t _FIX_STR(FontState* state, char* text, int16_t count);
int16_t _DE_TBL8(const FontState* state, int16_t row, int16_t column);
int16_t _DE_TBL16(const FontState* state, int16_t row, int16_t column);
int16_t _EXT_SIGN(int16_t value);

}  // namespace cgi
