/*
 * Carries font, line style and fill from one child atom of a text line to the next. Children must
 * be fed in stored order, since each character takes the attributes last seen before it. When a
 * child proves to be a character, the caller can request its outline with the run's font.
 */
#include "effects/textlinestate.h"

#include "model/atoms.h"
#include "model/upcalls.h"

FontRequest TextRunRequest(const uint16_t* line, const uint16_t* run) {
  FontRequest request{};
  request.font.id = AtomLong(run, kRunFontId);
  request.font.weight = AtomWord(run, kRunWeight);
  request.font.style = AtomWord(run, kRunStyle);
  request.word1 = AtomShort(run, kRunSize);
  request.word2 = AtomShort(line, kLineSetting);
  request.word3 = AtomShort(run, kRunScaled);
  return request;
}

void TakeTextRun(TextLineState& s, const uint16_t* line, const uint16_t* run) {
  s.request = TextRunRequest(line, run);
  s.haveRun = true;
}

int FillAtomCount(const uint16_t* fill, uint16_t length) {
  uint8_t kind = AtomFlagByte(fill);
  // The count includes the fill atom itself: a gradient storing 3 colours gives 4.
  if ((kind == FK_GRADIENT || kind == FK_RADIAL) && length > kGradColorCount) return AtomShort(fill, kGradColorCount) + 1;
  if (kind == FK_TEXTURE && length > kTexColorCount) return AtomShort(fill, kTexColorCount) + 1;
  return 1;
}

bool TakeTextLineChild(TextLineState& s, const uint16_t* line, const uint16_t* c, uint16_t n) {
  uint8_t t = AtomTypeByte(c);
  // Tested before the type, so a pending colour atom joins the fill whatever its type and cannot
  // start a new one.
  if (s.fillAtomsLeft > 0) {
    --s.fillAtomsLeft;
    s.fill.insert(s.fill.end(), c, c + n);
  } else if (t == AT_TEXT_RUN && n >= kTextRunWords) {
    TakeTextRun(s, line, c);
  } else if (t == AT_FILL) {
    s.fill.assign(c, c + n);
    s.fillAtomsLeft = FillAtomCount(c, n) - 1;
  } else if (t == AT_LINE_STYLE) {
    s.style.assign(c, c + n);
  } else if (t == AT_TEXT_CHAR && n >= kTextCharWords) {
    return true;
  }
  return false;
}

const uint16_t* RequestTextGlyph(TextLineState& s, uint16_t code, uint16_t* block) {
  if (!s.haveRun) return nullptr;
  SetAtomWord(block, 1, 0);
  s.request.character = code;
  s.request.destination = block;
  if (TextServices.fontEngine(FE_GLYPH_OUTLINE, &s.request) != 0) return nullptr;
  uint16_t length = AtomLength(block);
  // The length is in words, hence half the block's bytes: at most 16384.
  if (length < kGlyphHeaderWords || length > kGlyphBlockBytes / 2) return nullptr;
  return block;
}
