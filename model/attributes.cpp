#include "model/attributes.h"

#include <cstring>

#include "model/geometry.h"

void SaveAttributes(AttributeSet* set) { *set = CurrentAttributes; }

void RestoreAttributes(const AttributeSet* set) {
  uint16_t effect[kLineEffectWords];
  std::memcpy(effect, CurrentAttributes.lineEffect, sizeof effect);
  CurrentAttributes = *set;
  std::memcpy(CurrentAttributes.lineEffect, effect, sizeof effect);
}

void SetAttributeMaskAll(AttributeMask* mask) { std::memset(mask->group, 1, sizeof mask->group); }

void ClearAttributeMask(AttributeMask* mask) { std::memset(mask->group, 0, sizeof mask->group); }

namespace {

// The container of an object (a subpath, envelope or text line) of which the
// atom is a direct child, or null. Every length is checked against its parent,
// so a damaged object is never walked past its end.
uint16_t* FindContainer(uint16_t* object, const uint16_t* atom) {
  uint8_t type = AtomTypeByte(object);
  if (type != AT_INST && type != AT_INSTTEXT) return nullptr;
  uint16_t objectLength = AtomLength(object);
  if (objectLength > kMaxAtomWords) return nullptr;
  for (uint16_t* top : ChildAtoms(object, kInstHeaderWords)) {
    uint16_t header = 0;
    switch (AtomTypeByte(top)) {
      case AT_SUBPATH:
      case AT_WARP:
      case AT_PERSPECTIVE:
        header = kSubpathHeaderWords;
        break;
      case AT_TEXT_LINE:
        header = kTextLineHeaderWords;
        break;
    }
    if (header) {
      for (const uint16_t* child : ChildAtoms(top, header))
        if (child == atom) return top;
    }
  }
  return nullptr;
}

// Gives the atom inside the object a new length: the words behind it move,
// the container's and the object's lengths follow. False when it cannot be.
bool ResizeChild(uint16_t* object, uint16_t* atom, uint16_t newLength) {
  uint16_t oldLength = AtomLength(atom);
  if (newLength == oldLength) return true;
  uint16_t* container = FindContainer(object, atom);
  if (!container) return false;
  uint16_t objectLength = AtomLength(object);
  int delta = int(newLength) - int(oldLength);
  if (objectLength + delta > kMaxAtomWords) return false;
  uint16_t* rest = atom + oldLength;
  uint16_t restWords = uint16_t(object + objectLength - rest);
  if (delta > 0)
    CopyWordsBackward(atom + newLength, rest, restWords);
  else
    CopyWords(atom + newLength, rest, restWords);
  SetAtomLength(atom, newLength);
  SetAtomLength(container, uint16_t(AtomLength(container) + delta));
  SetAtomLength(object, uint16_t(objectLength + delta));
  return true;
}

}  // namespace

uint16_t ApplyLineAttributes(uint16_t* atom, const AttributeMask* mask, uint16_t* object) {
  const AttributeState& s = CurrentAttributes;
  const uint8_t* m = mask->group;
  if (m[AG_LINE_COLOUR]) {
    uint8_t kind = uint8_t(s.lineKind);
    uint16_t length = kind == FK_TEXTURE ? kLineEffectWords : kLineStyleWords;
    if (object) {
      if (!ResizeChild(object, atom, length)) return 0;
    } else {
      SetAtomLength(atom, length);
    }
    SetAtomFlagByte(atom, kind);
    if (kind == FK_TEXTURE) {
      SetAtomWord(atom, kLineEffectCode, AtomWord(s.lineEffect, kLineEffectCode));
      for (int i = 0; i < 8; ++i)
        SetAtomByte(atom, kLineEffectParamsByte + i, AtomByte(s.lineEffect, kLineEffectParamsByte + i));
    }
    // The display form and the ColorValue stand at the same bytes in a
    // solid colour atom and in a line style atom.
    for (int i = kColorDisplayByte; i < 2 * kSolidFillWords; ++i)
      SetAtomByte(atom, kLineColorDisplayByte - kColorDisplayByte + i, AtomByte(s.lineColour, i));
  }
  if (m[AG_LINE_WIDTH]) SetAtomWord(atom, kLineWidth, s.lineWidth);
  if (m[AG_DASH])
    for (int i = 0; i < 8; ++i) SetAtomByte(atom, kLineDashByte + i, s.dash[i]);
  if (m[AG_CAP]) {
    uint8_t b = AtomByte(atom, kLineCapJoinByte);
    SetAtomByte(atom, kLineCapJoinByte, uint8_t((b & ~0x03) | (s.cap & 0x03)));
  }
  if (m[AG_JOIN]) {
    uint8_t b = AtomByte(atom, kLineCapJoinByte);
    SetAtomByte(atom, kLineCapJoinByte, uint8_t((b & ~0x0C) | (s.join & 0x03) << 2));
  }
  if (m[AG_START_END]) SetAtomByte(atom, kLineStartEndByte, s.startEnd);
  if (m[AG_END_END]) SetAtomByte(atom, kLineEndEndByte, s.endEnd);
  for (int g = AG_LINE_COLOUR; g <= AG_DASH; ++g)
    if (m[g]) return 1;
  return 0;
}
