// The current drawing attributes that the atom constructors copy: the fill
// (kind, colours, gradient, radial, texture and pattern parameters) and the
// line (kind, colour, width, ends, dash and the textured-stroke effect).
// The attribute dialogs and the palette change them; the constructors read them.
// Atom-shaped fields hold complete atoms (word arrays), ready to be copied.
#pragma once

#include <cstdint>

#include "model/atoms.h"

struct AttributeState {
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
  // The current line effect: a complete 19-word LineEffectAtom whose effect
  // code and parameter bytes a textured line takes.
  uint16_t lineEffect[kLineEffectWords];
};

extern AttributeState CurrentAttributes;

// The current pattern fill atom (kind 8), copied whole into new fills: the
// pattern tile buffer of 10244 bytes. Its length word tells its size, which
// never exceeds the buffer: whatever is copied in is measured first.
constexpr uint16_t kPatternTileWords = 10244 / 2;
extern uint16_t CurrentPatternFill[kPatternTileWords];

// Start-up values: plain colour fill (light blue, blending to white), black line of one point, join 2,
// no line ends, solid dash, and the default gradient, radial, texture and
// effect parameters; an empty pattern tile.
void InitAttributeDefaults();

// A fill description in memory, as palette entries and the attribute
// dialogs exchange it; its first fields match AttributeSet.
struct ColorRecord {
  uint16_t kind;
  uint16_t start[kSolidFillWords];
  uint16_t end[kSolidFillWords];
  uint16_t spare1[kSolidFillWords];
  uint16_t spare2[kSolidFillWords];
  uint16_t gradient[kGradientWords];
  uint16_t radial[kRadialWords];
  uint16_t texture[kTextureWords];
  uint16_t pattern[10];
  uint16_t texturedLine[kLineEffectWords];
};
static_assert(sizeof(ColorRecord) == 170, "a ColorRecord is 170 bytes");
