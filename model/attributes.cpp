#include "model/attributes.h"

#include <cstring>

#include "color/attributes.h"

namespace {

template <size_t N>
void CopyField(uint16_t (&to)[N], const uint16_t (&from)[N]) {
  std::memcpy(to, from, sizeof to);
}

}  // namespace

void SaveAttributes(AttributeSet* set) {
  const AttributeState& s = CurrentAttributes;
  set->fillKind = s.fillKind;
  CopyField(set->startColour, s.startColour);
  CopyField(set->endColour, s.endColour);
  CopyField(set->thirdColour, s.thirdColour);
  CopyField(set->fourthColour, s.fourthColour);
  CopyField(set->gradient, s.gradient);
  CopyField(set->radial, s.radial);
  CopyField(set->texture, s.texture);
  set->lineKind = s.lineKind;
  CopyField(set->lineColour, s.lineColour);
  set->lineWidth = s.lineWidth;
  set->cap = s.cap;
  set->join = s.join;
  set->startEnd = s.startEnd;
  set->endEnd = s.endEnd;
  std::memcpy(set->dash, s.dash, sizeof set->dash);
  set->fillOption = s.fillOption;
}

void RestoreAttributes(const AttributeSet* set) {
  AttributeState& s = CurrentAttributes;
  s.fillKind = set->fillKind;
  CopyField(s.startColour, set->startColour);
  CopyField(s.endColour, set->endColour);
  CopyField(s.thirdColour, set->thirdColour);
  CopyField(s.fourthColour, set->fourthColour);
  CopyField(s.gradient, set->gradient);
  CopyField(s.radial, set->radial);
  CopyField(s.texture, set->texture);
  s.lineKind = set->lineKind;
  CopyField(s.lineColour, set->lineColour);
  s.lineWidth = set->lineWidth;
  s.cap = set->cap;
  s.join = set->join;
  s.startEnd = set->startEnd;
  s.endEnd = set->endEnd;
  std::memcpy(s.dash, set->dash, sizeof s.dash);
  s.fillOption = set->fillOption;
}
