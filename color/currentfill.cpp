#include "color/currentfill.h"

#include <cstring>

#include "base/readoutcalls.h"
#include "model/atoms.h"
#include "model/geometry.h"

namespace {

bool IsSolidKind(uint16_t kind) { return IsSolidFillKind(kind); }

// The current parameter atom of a blended kind, and the record's; null for
// other kinds.
uint16_t* CurrentParameters(uint16_t kind, uint16_t* words) {
  AttributeState& s = CurrentAttributes;
  switch (kind) {
    case FK_GRADIENT: *words = kGradientWords; return s.gradient;
    case FK_RADIAL: *words = kRadialWords; return s.radial;
    case FK_TEXTURE: *words = kTextureWords; return s.texture;
  }
  return nullptr;
}

template <typename Record>
auto RecordParameters(Record* r, uint16_t kind) -> decltype(&r->gradient[0]) {
  switch (kind) {
    case FK_GRADIENT: return r->gradient;
    case FK_RADIAL: return r->radial;
    case FK_TEXTURE: return r->texture;
  }
  return nullptr;
}

// The pattern field's words after its 2-word header that the current
// pattern atom takes: the tile box, offsets and alignment.
constexpr int kPatternFieldHeader = 2;
constexpr int kPatternFieldData = 7;
constexpr int kPatternFieldWords = 10;

}  // namespace

bool IsSolidFillKind(uint16_t kind) {
  return kind == FK_NONE || kind == FK_COLOR || kind == FK_NAMED_259 || kind == FK_NAMED_258;
}

void GetCurrentFill(ColorRecord* out) {
  AttributeState& s = CurrentAttributes;
  out->kind = s.fillKind;
  uint16_t words;
  if (IsSolidKind(s.fillKind)) {
    CopyWords(out->start, s.startColour, kSolidFillWords);
  } else if (const uint16_t* params = CurrentParameters(s.fillKind, &words)) {
    CopyWords(RecordParameters(out, s.fillKind), params, words);
    CopyWords(out->start, s.startColour, kSolidFillWords);
    CopyWords(out->end, s.endColour, kSolidFillWords);
  } else if (s.fillKind == FK_PATTERN) {
    CopyWords(out->pattern, CurrentPatternFill, kPatternFieldWords);
  }
}

void SetCurrentFill(const ColorRecord* in) {
  AttributeState& s = CurrentAttributes;
  s.fillKind = in->kind;
  uint16_t words;
  if (IsSolidKind(in->kind)) {
    CopyWords(s.startColour, in->start, kSolidFillWords);
  } else if (uint16_t* params = CurrentParameters(in->kind, &words)) {
    CopyWords(params, RecordParameters(in, in->kind), words);
    CopyWords(s.startColour, in->start, kSolidFillWords);
    CopyWords(s.endColour, in->end, kSolidFillWords);
  } else if (in->kind == FK_PATTERN) {
    // The tile's own header and its objects stay; the box, offsets and
    // alignment come from the record.
    CopyWords(CurrentPatternFill + kPatternFieldHeader, in->pattern + kPatternFieldHeader, kPatternFieldData);
  }
  RefreshReadout();
}
