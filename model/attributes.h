// Snapshot of the current drawing attributes, saved and restored around
// dialogs, loads and rebuilding compactions (rebuilding a record makes its
// attributes current). The pattern fill and the line effect are not part of it.
#pragma once

#include <cstdint>

#include "model/atoms.h"

struct AttributeSet {
  uint16_t fillKind;
  uint16_t startColour[kSolidFillWords];
  uint16_t endColour[kSolidFillWords];
  uint16_t thirdColour[kSolidFillWords];
  uint16_t fourthColour[kSolidFillWords];
  uint16_t gradient[kGradientWords];
  uint16_t radial[kRadialWords];
  uint16_t texture[kTextureWords];
  uint16_t lineKind;
  uint16_t lineColour[kSolidFillWords];
  uint16_t lineWidth;
  uint8_t cap;
  uint8_t join;
  uint8_t startEnd;
  uint8_t endEnd;
  uint8_t dash[8];
  uint16_t fillOption;
};

void SaveAttributes(AttributeSet* set);
void RestoreAttributes(const AttributeSet* set);
