// The ink boxes of text lines: the union of the glyph outlines the font
// engine gives for each character, placed at the character's position.
#include <algorithm>

#include "model/atomedit.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "text/fonts.h"

namespace {

// The glyph outline the engine writes: a glyph subpath whose point atoms
// start after its 8-word header.
uint16_t glyphBuffer[kMaxAtomWords];

Coord Clamp(int32_t v) { return Coord(std::clamp<int32_t>(v, -32767, 32767)); }

void Merge(Box* box, int32_t x, int32_t y) {
  Box point{Clamp(x), Clamp(x), Clamp(y), Clamp(y)};
  UnionBox(box, &point);
}

// Every point of the outline's move-to, line-to and curve-to atoms (control
// points included), offset by the character's position.
void MergeGlyph(Box* box, Coord x, Coord y) {
  int length = std::min<int>(AtomLength(glyphBuffer), kMaxAtomWords);
  for (int at = kGlyphHeaderWords; length - at >= 2;) {
    const uint16_t* a = glyphBuffer + at;
    int n = AtomLength(a);
    if (n < 2 || n > length - at) return;
    uint8_t type = AtomTypeByte(a);
    if ((type == AT_START_POINT || type == AT_MOVE_TO || type == AT_LINE_TO) && n >= kPointWords) {
      Merge(box, x + AtomShort(a, kPointX), y + AtomShort(a, kPointY));
    } else if (type == AT_CURVE_TO && n >= kCurveWords) {
      for (int p : {kCurveEndX, kCurveC1X, kCurveC2X}) Merge(box, x + AtomShort(a, p), y + AtomShort(a, p + 1));
    }
    at += n;
  }
}

}  // namespace

uint16_t RecalcTextInkBounds(uint16_t* object) {
  if (AtomTypeByte(object) != AT_INSTTEXT || !ObjectIsWellFormed(object)) return 0;
  uint16_t characters = 0;
  bool enveloped = false;
  FontRequest rq{};
  uint16_t* end = object + AtomLength(object);
  for (uint16_t* a = object + kInstHeaderWords; a < end; a += AtomLength(a)) {
    uint8_t type = AtomTypeByte(a);
    if (type == AT_WARP || type == AT_PERSPECTIVE) {
      RecalcSubpathBounds(a);
      enveloped = true;
      continue;
    }
    if (type != AT_TEXT_LINE) continue;
    // Behind an envelope the object's box is the envelope's.
    Box box = kEmptySelectionBox;
    uint16_t* lineEnd = a + AtomLength(a);
    for (uint16_t* c = a + kTextLineHeaderWords; c < lineEnd; c += AtomLength(c)) {
      if (AtomTypeByte(c) == AT_TEXT_RUN) {
        rq.font.id = AtomLong(c, kRunFontId);
        rq.font.weight = AtomWord(c, kRunWeight);
        rq.font.style = AtomWord(c, kRunStyle);
        rq.word1 = AtomShort(c, kRunSize);
        rq.word2 = 0;
        rq.word3 = AtomShort(c, kRunScaled);
        continue;
      }
      if (AtomTypeByte(c) != AT_TEXT_CHAR) continue;
      ++characters;
      if (enveloped) continue;
      Coord x = AtomShort(c, kCharX), y = AtomShort(c, kCharY);
      uint8_t code = uint8_t(AtomWord(c, kCharCode));
      if (code == '\n' || code == '\r' || code == ' ') {
        Merge(&box, x, y);
        continue;
      }
      rq.character = code;
      rq.destination = glyphBuffer;
      SetAtomWord(glyphBuffer, 1, 0);
      // A glyph the engine refuses adds nothing.
      if (FontEngine(FE_GLYPH_OUTLINE, &rq) == 0) MergeGlyph(&box, x, y);
    }
    SetAtomBox(a, kLineBox, box);
  }
  return characters;
}
