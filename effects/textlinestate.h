// What a walk over a text line's children keeps between them: the font of
// the last run (as a glyph request to the font engine), the last line style
// and the last fill with the colour atoms that follow it. The effects that
// turn characters into outlines (baking an envelope, the text effects)
// walk lines this way.
#pragma once

#include <cstdint>
#include <vector>

#include "model/textservices.h"

// The block a glyph outline is written into.
constexpr uint32_t kGlyphBlockBytes = 32768;

struct TextLineState {
  FontRequest request{};
  bool haveRun = false;
  std::vector<uint16_t> style;
  std::vector<uint16_t> fill;
  int fillAtomsLeft = 0;  // colour atoms still to join the fill
};

// The atoms a fill atom brings with it: the colour atoms of blended and
// textured fills follow it.
int FillAtomCount(const uint16_t* fill, uint16_t length);
// The glyph request of a run atom of a line: its font, size and scaled size,
// and the line's angle.
FontRequest TextRunRequest(const uint16_t* line, const uint16_t* run);
// Takes a run atom of the line: its font becomes the glyph request's.
void TakeTextRun(TextLineState& s, const uint16_t* line, const uint16_t* run);
// Takes one child of a text line (n words long) into the state; true when
// it is a character atom.
bool TakeTextLineChild(TextLineState& s, const uint16_t* line, const uint16_t* child, uint16_t n);
// The outline of a character in the state's font, written into block; null
// before any run, when the engine refused, or when it wrote no whole glyph.
const uint16_t* RequestTextGlyph(TextLineState& s, uint16_t code, uint16_t* block);
