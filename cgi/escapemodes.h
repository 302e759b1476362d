// The private mode escapes stored into a device record: the underline,
// script, shadow and character modes, the text reference and flag, the
// block flags, line caps and joins, the five words, the cap and line end
// attributes and the character orientation and height. The library's
// built-in device and the program's element-stream receiver keep them the
// same way, so this unit works only on the record and the modes it is given.
#pragma once

#include <cstdint>
#include <cstring>

#include <cgipacket.h>

#include "cgi/gdidevice.h"

namespace cgi {

// The mode escapes without a name among the packet escapes (cgipacket.h).
enum ModeEscapeId : int16_t {
  kEscapeTextReference = -11,
  kEscapeTextFlag = -12,
  kEscapeBlockFlags = -13,
  kEscapeFiveWords = -26,
  kEscapeCharOrientation = -32759,
  kEscapeCharHeight = -32758,
};

// An escape's data: the bytes its count word announces, cut to what the
// packet holds. A value it does not hold is never read.
struct EscapeData {
  const uint8_t* bytes;
  uint32_t size;
  bool Has(uint32_t n) const { return size >= n; }
  int16_t Word(int i) const { return PayloadWord(bytes, i); }
  double Real(uint32_t at) const {
    double v;
    std::memcpy(&v, bytes + at, sizeof v);
    return v;
  }
};

// What the two keepers take differently.
struct ModeEscapeRules {
  bool underlineUpTo8;      // an underline mode outside 0 to 8 is refused
  bool endTypesChecked;     // cap attributes of a type beyond 0 to 4 are refused
  bool lineEndStyle;        // the line end style escape (types 0 to 14) is kept
  double plainCharHeight;   // a character height of 0 or less becomes this
};

// Stores the mode escape `id` into the device's modes and attribute blocks
// and the text modes; an escape too short for what it needs, or with a value
// out of its range, changes nothing. False when id is no mode escape.
bool StoreModeEscape(GdiDevice& device, GdiEscapeModes& modes, int16_t id, const EscapeData& e,
                     const ModeEscapeRules& rules);

}  // namespace cgi
