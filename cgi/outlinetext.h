// Outline text measured from Speedo outline font files: the font file of a
// run opened and loaded into the scaler, and the extent of the runs (box
// and concatenation point) from the glyphs' escapements and bounding boxes.
#pragma once

#include "cgi/textruns.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cgi {

// A font file read whole and loaded into the scaler; every read of the
// scaler's character data stays inside the file and the buffer.
struct OutlineFont {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> work;
  std::vector<uint8_t> characters;  // the character-data buffer
  uint16_t firstIndex = 0;
  uint16_t indexCount = 0;
  bool loaded = false;
  ~OutlineFont();
};

// Opens the file of the run's system font entry in the font directory, or
// "BX000003.SPD" there; 0, 76 (neither is a usable font) or 300.
int16_t OpenOutlineFont(const GdiDevice* d, const TextRunHeader* run, OutlineFont* font);

// The box's left and right ends and top for a width and height; the
// alignments of the text state with the defaults of its path.
struct OutlineBox {
  int32_t left, right, top, bottom;
};
OutlineBox AlignOutlineBox(const TextState& state, int32_t width, int32_t height, const int16_t metrics[11]);

// Draws the runs as outline text: each glyph's contours go through the
// device's polyline procedure into one figure, which the device fills.
// 0, 76 or 300.
int16_t _E_TX(GdiDevice* d, const int16_t* box, const CgiPoint16* position, const TextState* state,
              TextRunHeader* first);

}  // namespace cgi
