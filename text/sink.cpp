// The outline sink: glyph atoms and their point atoms laid down one after
// another in the destination, never closer than kSinkReserve words to its end.
#include "model/atoms.h"
#include "text/backends.h"

namespace {

constexpr int16_t kClosedSubpath = 0;

// Called after the atom has been written: counts its words in the sink and in the open glyph's
// length word. An atom that eats into the last kSinkReserve words still stands, but it sets
// overflow, so HasRoom refuses what follows.
bool Append(PathSink* s, uint16_t words) {
  s->used = uint16_t(s->used + words);
  if (s->lengthWord) *s->lengthWord = uint16_t(*s->lengthWord + words);
  if (uint32_t(s->used) + kSinkReserve > s->capacity) s->overflow = true;
  return true;
}

// The sum is taken in 32 bits; a 16-bit sum would wrap near 65535 and let a write run past the
// end.
bool HasRoom(const PathSink* s, uint16_t words) {
  return !s->overflow && uint32_t(s->used) + words <= s->capacity;
}

}  // namespace

void SinkBegin(PathSink* s, uint16_t* base, uint16_t capacity) {
  *s = PathSink{};
  s->base = base;
  s->capacity = capacity;
}

void SinkStartGlyph(PathSink* s, uint16_t character) {
  // Cleared first, so that after a refused glyph the point calls find no open glyph and return 0.
  s->lengthWord = nullptr;
  if (!HasRoom(s, kGlyphHeaderWords + kSinkReserve)) {
    s->overflow = true;
    return;
  }
  uint16_t* length = nullptr;
  s->used = uint16_t(s->used + MakeGlyphSubpathAtom(s->base + s->used, &length, int16_t(character)));
  s->lengthWord = length;
  if (uint32_t(s->used) + kSinkReserve > s->capacity) s->overflow = true;
}

int SinkMoveTo(PathSink* s, int16_t x, int16_t y) {
  if (!HasRoom(s, kPointWords) || !s->lengthWord) return 0;
  Append(s, MakeMoveToAtom(s->base + s->used, PackPoint(x, y), kClosedSubpath));
  s->firstX = s->lastX = x;
  s->firstY = s->lastY = y;
  return 1;
}

int SinkLineTo(PathSink* s, int16_t x, int16_t y) {
  if (!HasRoom(s, kPointWords) || !s->lengthWord) return 0;
  Append(s, MakeLineToAtom(s->base + s->used, PackPoint(x, y), 0));
  s->lastX = x;
  s->lastY = y;
  return 1;
}

int SinkCurveTo(PathSink* s, int16_t c1x, int16_t c1y, int16_t c2x, int16_t c2y, int16_t x, int16_t y) {
  if (!HasRoom(s, kCurveWords) || !s->lengthWord) return 0;
  Append(s, MakeCurveToAtomXY(s->base + s->used, x, y, c1x, c1y, c2x, c2y, 0));
  s->lastX = x;
  s->lastY = y;
  return 1;
}

int SinkEmptyOutline(PathSink* s) {
  if (!HasRoom(s, kPointWords) || !s->lengthWord) return 0;
  Append(s, MakeStartPointAtom(s->base + s->used, PackPoint(0, 0), 0));
  return 1;
}

void SinkEndGlyph(PathSink* s) {
  // An overflowed glyph is not committed, so committed marks the end of the last whole one.
  if (!s->overflow) s->committed = s->used;
  s->lengthWord = nullptr;
}

// Drops whatever was added since the last SinkEndGlyph that found no overflow. The overflow flag
// stays as it is.
void SinkRollback(PathSink* s) {
  s->used = s->committed;
  s->lengthWord = nullptr;
}
