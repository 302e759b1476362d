// The attribute elements stored into a device record's blocks, with the
// ranges and clamps the stream's defaults allow. The library's built-in
// device and the program's element-stream receiver both store their
// attributes here, so this unit works only on the record it is given.
#include "cgi/attributestore.h"

#include <cgipacket.h>

#include <cstring>

namespace cgi {

namespace {

constexpr uint16_t kAttributeStates = 0x8088;
// The same states as above plus bit 0x40, in which text attributes are still accepted.
constexpr uint16_t kTextAttributeStates = 0x80C8;
constexpr int kColorEntries = 256;

// Copied bytewise because a real inside a payload need not be aligned for a double.
double RealAt(const uint8_t* payload, int byteOffset) {
  double v;
  std::memcpy(&v, payload + byteOffset, sizeof v);
  return v;
}

GdiEndRecord PlainEnd() { return {0, 1.0, 1.0}; }
// Going through unsigned keeps the index in 0 to 255 for negative input too: -1 becomes 65535 and
// then 255, and 256 wraps to 0.
int16_t ColorModulo(int16_t v) { return int16_t(uint16_t(v) % kColorEntries); }

// Entry 0 holds the individually set attributes, which the field setters below write; the entries
// from 1 on are the bundles. Bundles 1 to 5 take their own number as line type, later ones fall
// back to type 1.
void FillLineDefaults(GdiLineBlock& b) {
  b.bundleIndex = 1;
  b.entries[0] = {1, 0, 1};
  for (int i = 1; i <= kBundleLast; ++i) b.entries[i] = {int16_t(i <= 5 ? i : 1), 0, 1};
  b.join = 1;
  b.startCap = b.endCap = b.startEnd = b.endEnd = PlainEnd();
}

// Laid out like the line entries, but with 3 as the fallback type and 328 as the starting size.
void FillMarkerDefaults(GdiMarkerBlock& b) {
  b.bundleIndex = 1;
  b.entries[0] = {3, 328, 1};
  for (int i = 1; i <= kBundleLast; ++i) b.entries[i] = {int16_t(i <= 5 ? i : 3), 328, 1};
}

void FillTextDefaults(GdiTextBlock& b) {
  b.bundleIndex = 1;
  for (GdiTextEntry& e : b.entries) e = {1, 0, 1.0, 0.0, 1};
}

// Bundles 1 to 5 are hatched and carry their own number; entry 0 and the later bundles are hollow.
void FillFillDefaults(GdiFillBlock& b) {
  b.bundleIndex = 1;
  b.entries[0] = {kInteriorHollow, 1, 1, 1, 0};
  for (int i = 1; i <= kBundleLast; ++i)
    b.entries[i] = i <= 5 ? GdiFillEntry{kInteriorHatch, 1, int16_t(i), 1, 0} : GdiFillEntry{kInteriorHollow, 1, 1, 1, 0};
}

void FillEdgeDefaults(GdiEdgeBlock& b) {
  b.bundleIndex = 1;
  b.entries[0] = {1, 0, 1};
  for (int i = 1; i <= kBundleLast; ++i) b.entries[i] = i <= 5 ? GdiLineEntry{int16_t(i), 1, 1} : GdiLineEntry{1, 0, 1};
  b.join = 1;
}

// The blocks an attribute element writes: the defaults while the picture's
// defaults are being replaced, else the current blocks; null when the state
// takes no attributes.
GdiAttributeBlocks* TargetBlocks(GdiDevice* d, uint16_t states) {
  // The state is tested before the choice of blocks, so replacing defaults also needs one of the
  // accepted state bits.
  if (!(d->frame.state & states)) return nullptr;
  return (d->frame.state & kStateDefaults) ? &d->defaults : &d->attributes;
}

// ---- One field each -----------------------------------------------------------------
void SetLineField(GdiAttributeBlocks& b, uint16_t opcode, int16_t v) {
  GdiLineEntry& e = b.line.entries[0];
  // The three fields treat bad input differently: an unknown type is replaced by 1, a negative
  // width leaves the old one standing, and a colour wraps. Type 7 therefore stores 1, while width
  // -4 changes nothing.
  if (opcode == OP_LINETYPE) e.type = v >= -3 && v <= 5 ? v : int16_t(1);
  if (opcode == OP_LINEWIDTH && v >= 0) e.width = v;
  if (opcode == OP_LINECOLR) e.color = ColorModulo(v);
}

void SetMarkerField(GdiAttributeBlocks& b, uint16_t opcode, int16_t v) {
  GdiLineEntry& e = b.marker.entries[0];
  // Markers accept types down to -21 and fall back to 3, the type their defaults start with.
  if (opcode == OP_MARKERTYPE) e.type = v >= -21 && v <= 5 ? v : int16_t(3);
  if (opcode == OP_MARKERSIZE && v >= 0) e.width = v;
  if (opcode == OP_MARKERCOLR) e.color = ColorModulo(v);
}

void SetEdgeField(GdiAttributeBlocks& b, uint16_t opcode, int16_t v) {
  GdiLineEntry& e = b.edge.entries[0];
  if (opcode == OP_EDGETYPE) e.type = v >= -3 && v <= 5 ? v : int16_t(1);
  if (opcode == OP_EDGEWIDTH && v >= 0) e.width = v;
  if (opcode == OP_EDGECOLR) e.color = ColorModulo(v);
  // Visibility belongs to the whole edge block and not to an entry; a nonzero value is stored as
  // 1.
  if (opcode == OP_EDGEVIS) b.edge.visibility = v != 0 ? 1 : 0;
}

void SetFillField(GdiDevice* d, GdiAttributeBlocks& b, uint16_t opcode, int16_t v) {
  GdiFillEntry& e = b.fill.entries[0];
  if (opcode == OP_FILLINTSTYLE && v >= 0 && v <= 6) e.style = v;
  if (opcode == OP_FILLCOLR) e.color = ColorModulo(v);
  // The limits come from the device record. Zero is refused separately because a range from
  // negative to positive hatches would include it.
  if (opcode == OP_FILLHATCHIND) e.hatch = v >= d->hatchMin && v <= d->hatchMax && v != 0 ? v : int16_t(1);
  // Unlike a hatch, pattern 0 is accepted when the device's range includes it.
  if (opcode == OP_FILLPATIND) e.pattern = v >= d->patternMin && v <= d->patternMax ? v : int16_t(1);
}

// Text fields; false when the payload is too short for the field.
bool SetTextField(GdiAttributeBlocks& b, uint16_t opcode, const uint8_t* p, uint16_t length) {
  GdiTextEntry& e = b.text.entries[0];
  switch (opcode) {
    case OP_TEXTFONTIND: {
      int16_t v = PayloadWord(p, 0);
      e.font = v >= 1 && v <= 32 ? v : int16_t(1);
      return true;
    }
    case OP_TEXTPREC:
      // An unknown precision keeps the old value, whereas an unknown font above is replaced by 1.
      if (PayloadWord(p, 0) >= 0 && PayloadWord(p, 0) <= 2) e.precision = PayloadWord(p, 0);
      return true;
    case OP_TEXTCOLR:
      e.color = ColorModulo(PayloadWord(p, 0));
      return true;
    case OP_CHAREXPANFACTOR:
      // The caller has checked for one word only, so a field holding an 8-byte real must check its
      // own length before reading.
      if (length < 8) return false;
      // Zero and negative factors are ignored, as is a NaN, which fails the comparison; the
      // spacing below takes any value.
      if (RealAt(p, 0) > 0.0) e.expansion = RealAt(p, 0);
      return true;
    case OP_CHARSPACE:
      if (length < 8) return false;
      e.spacing = RealAt(p, 0);
      return true;
    case OP_CHARHT: {
      double h = PayloadWord(p, 0);
      // A negative height is replaced by 1.0; zero is kept as it is.
      b.text.height = h < 0 ? 1.0 : h;
      return true;
    }
  }
  return false;
}

void SetTextLayout(GdiAttributeBlocks& b, uint16_t opcode, const uint8_t* p, uint16_t length) {
  if (opcode == OP_TEXTPATH) {
    if (PayloadWord(p, 0) >= 0 && PayloadWord(p, 0) <= 3) b.text.path = PayloadWord(p, 0);
  } else if (opcode == OP_CHARORI && length >= 8) {
    int16_t v[4] = {PayloadWord(p, 0), PayloadWord(p, 1), PayloadWord(p, 2), PayloadWord(p, 3)};
    // A zero vector has no direction. Returning before the first store keeps the old pair of
    // vectors whole.
    if ((v[0] == 0 && v[1] == 0) || (v[2] == 0 && v[3] == 0)) return;
    for (int i = 0; i < 4; ++i) b.text.orientation[i] = v[i];
  } else if (opcode == OP_TEXTALIGN && length >= 4) {
    int16_t h = PayloadWord(p, 0), v = PayloadWord(p, 1);
    // The two alignments are taken together or not at all: horizontal 2 with vertical 9 changes
    // neither.
    if (h < 0 || h > 4 || v < 0 || v > 6) return;
    b.text.alignHorizontal = h;
    b.text.alignVertical = v;
    // The two reals sit at bytes 4 and 12, so they need 4 + 16 = 20 bytes; a shorter element still
    // sets the alignments above.
    if (length >= 20) {
      b.text.alignContinuous[0] = RealAt(p, 4);
      b.text.alignContinuous[1] = RealAt(p, 12);
    }
  }
}

// Path, orientation and alignment are left out on purpose of the wider text states:
// StoreAttributeElement sends them through its switch, under the narrower mask.
bool IsTextOpcode(uint16_t opcode) {
  return opcode == OP_TEXTFONTIND || opcode == OP_TEXTPREC || opcode == OP_CHAREXPANFACTOR ||
         opcode == OP_CHARSPACE || opcode == OP_TEXTCOLR || opcode == OP_CHARHT;
}

}  // namespace

// ---- Defaults --------------------------------------------------------------------------
GdiAttributeBlocks DefaultAttributeBlocks() {
  // The braces give a defined value to the fields that the helpers below do not set, such as the
  // fill reference point.
  GdiAttributeBlocks b{};
  FillLineDefaults(b.line);
  FillMarkerDefaults(b.marker);
  FillTextDefaults(b.text);
  FillFillDefaults(b.fill);
  FillEdgeDefaults(b.edge);
  return b;
}

void StoreAttributeElement(GdiDevice& device, const uint8_t* packet) {
  // One whole word is the least an element can carry, since the first payload word is read below
  // before the opcode is told apart.
  if (!packet || PacketLength(packet) < 2) return;
  GdiDevice* d = &device;
  uint16_t opcode = PacketOpcode(packet), length = PacketLength(packet);
  const uint8_t* p = PacketPayload(packet);
  GdiAttributeBlocks* b = TargetBlocks(d, IsTextOpcode(opcode) ? kTextAttributeStates : kAttributeStates);
  if (!b) return;
  int16_t v = PayloadWord(p, 0);
  if (IsTextOpcode(opcode)) {
    SetTextField(*b, opcode, p, length);
    return;
  }
  switch (opcode) {
    case OP_LINETYPE: case OP_LINEWIDTH: case OP_LINECOLR:
      SetLineField(*b, opcode, v);
      break;
    case OP_MARKERTYPE: case OP_MARKERSIZE: case OP_MARKERCOLR:
      SetMarkerField(*b, opcode, v);
      break;
    case OP_EDGETYPE: case OP_EDGEWIDTH: case OP_EDGECOLR: case OP_EDGEVIS:
      SetEdgeField(*b, opcode, v);
      break;
    case OP_FILLINTSTYLE: case OP_FILLCOLR: case OP_FILLHATCHIND: case OP_FILLPATIND:
      SetFillField(d, *b, opcode, v);
      break;
    case OP_TEXTPATH: case OP_CHARORI: case OP_TEXTALIGN:
      SetTextLayout(*b, opcode, p, length);
      break;
    case OP_FILLREFPT:
      // The outer check covers one word only; both coordinates are needed here, or the old point
      // stays.
      if (length >= 4) {
        b->fill.referenceX = v;
        b->fill.referenceY = PayloadWord(p, 1);
      }
      break;
    case OP_PATSIZE:
      if (length >= 8)
        for (int i = 0; i < 4; ++i) b->fill.patternSize[i] = PayloadWord(p, i);
      break;
    case OP_INTERPINTDEF:
      // Seven words make 14 bytes; a shorter element leaves all seven as they were.
      if (length >= 14)
        for (int i = 0; i < 7; ++i) b->interpolated.words[i] = PayloadWord(p, i);
      break;
  }
}


}  // namespace cgi
