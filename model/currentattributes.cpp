/*
 * Defines the shared drawing attributes and pattern tile and fills both with start-up values. A
 * static object runs the set-up before the program's entry point, and calling it again discards
 * the current settings. Colours, gradient, radial, texture and line effect are built as atoms, the
 * remaining settings as plain numbers.
 */
#include "model/currentattributes.h"

#include "model/colormodel.h"

AttributeState CurrentAttributes;
uint16_t CurrentPatternFill[kPatternTileWords];

namespace {

void MakeSolid(uint16_t* atom, uint8_t kind, const ColorValue& value) {
  SetAtomHeader(atom, kind, AT_FILL, kSolidFillWords);
  SetAtomColor(atom, kColorDisplayByte, kColorValueByte, value);
}

// Static initialisers in other source files may run earlier and then still see zeroes.
struct DefaultsAtStartUp {
  DefaultsAtStartUp() { InitAttributeDefaults(); }
} defaultsAtStartUp;

}  // namespace

void InitAttributeDefaults() {
  AttributeState& s = CurrentAttributes;
  // Must come first: it zeroes the fields not assigned below, such as the line ends, dash and fill
  // option.
  s = AttributeState{};
  ColorValue white, black;
  InitWhiteColor(&white);
  InitBlackColor(&black);

  // A light blue fill to start with, blending to white.
  constexpr ColorValue kStartFill{50, 200, 0, 50, 200, 128};
  s.fillKind = FK_COLOR;
  MakeSolid(s.startColour, FK_COLOR, kStartFill);
  MakeSolid(s.endColour, FK_COLOR, white);
  MakeSolid(s.thirdColour, FK_COLOR, white);
  MakeSolid(s.fourthColour, FK_COLOR, black);

  SetAtomHeader(s.gradient, FK_GRADIENT, AT_FILL, kGradientWords);
  SetAtomWord(s.gradient, kGradColorCount, 2);
  SetAtomWord(s.gradient, kGradSteps, 0);
  SetAtomWord(s.gradient, kGradStartBlend, 1);
  SetAtomWord(s.gradient, kGradEndBlend, 10);
  SetAtomWord(s.gradient, kGradAngle, 900);
  SetAtomWord(s.gradient, kGradFlags, 0);

  SetAtomHeader(s.radial, FK_RADIAL, AT_FILL, kRadialWords);
  SetAtomWord(s.radial, kRadColorCount, 2);
  SetAtomWord(s.radial, kRadSteps, 0);
  SetAtomWord(s.radial, kRadStartBlend, 1);
  SetAtomWord(s.radial, kRadEndBlend, 10);

  SetAtomHeader(s.texture, FK_TEXTURE, AT_FILL, kTextureWords);
  SetAtomWord(s.texture, kTexStyle, 2);
  SetAtomWord(s.texture, kTexColorCount, 2);
  static const uint8_t kTextureParams[8] = {128, 128, 128, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) SetAtomByte(s.texture, kTexParamsByte + i, kTextureParams[i]);

  s.lineKind = FK_COLOR;
  MakeSolid(s.lineColour, FK_COLOR, black);
  // 16 units make one point; the effect atom below repeats this width.
  s.lineWidth = 16;
  s.cap = 0;
  s.join = 2;

  SetAtomHeader(s.lineEffect, FK_TEXTURE, AT_LINE_STYLE, kLineEffectWords);
  SetAtomColor(s.lineEffect, kLineColorDisplayByte, kLineColorValueByte, black);
  SetAtomWord(s.lineEffect, kLineWidth, 16);
  // Join 2 sits above the two low bits, which hold cap 0, so the byte is 8.
  SetAtomByte(s.lineEffect, kLineCapJoinByte, 2 << 2);
  SetAtomWord(s.lineEffect, kLineEffectCode, LE_NEON);
  static const uint8_t kEffectParams[8] = {128, 64, 10, 10, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) SetAtomByte(s.lineEffect, kLineEffectParamsByte + i, kEffectParams[i]);

  // An empty tile: the 9-word header, the end-of-list atom and the spare word.
  uint16_t* p = CurrentPatternFill;
  // Clears 9 + 3 = 12 words, the length the header then declares; clearing later would wipe that
  // header.
  for (int i = 0; i < kPatternHeaderWords + 3; ++i) SetAtomWord(p, i, 0);
  SetAtomHeader(p, FK_PATTERN, AT_FILL, 10 + 2);
  MakeEndListAtom(p + kPatternObjects);
}
