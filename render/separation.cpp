// The separation mapping of colours onto the plate being printed.
#include "render/separation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "model/atoms.h"
#include "model/documentrecord.h"
#include "model/liststore.h"
#include "render/print.h"

namespace {

constexpr uint8_t kFullInk = 200;
constexpr int kChannelMax = 255;
constexpr uint8_t kWhiteLevel = 255;
constexpr uint32_t kFullBlackDisplay = 0xFFFFFFFFu;
constexpr COLORREF kRgbBlack = 0x000000, kRgbWhite = 0xFFFFFF;
constexpr COLORREF kGreyStep = 0x010101;
constexpr double kHalf = 0.5;
constexpr char kLabelGap[] = "  ";
constexpr int kNameChars = 256;

// The inks of a colour in one order, whatever form it came in.
struct Inks {
  int cyan, magenta, yellow, black;
};

// The list a named colour kind comes from; 0 for the other kinds.
int16_t NamedList(uint8_t kind) {
  if (kind == FK_NAMED_259) return int16_t(LIST_COLOR_SET_259);
  if (kind == FK_NAMED_258) return int16_t(LIST_COLOR_SET_258);
  return 0;
}

bool ListedSpot(uint8_t kind, const ColorValue& c) {
  int16_t list = NamedList(kind);
  return list && IsSpotColor(list, reinterpret_cast<const uint8_t*>(&c));
}

// The plate's ink of a process colour; 0 on the spot plate.
int ProcessInk(const PlateRecord& plate, const Inks& i) {
  switch (plate.bit) {
    case kPlateCyan: return i.cyan;
    case kPlateMagenta: return i.magenta;
    case kPlateYellow: return i.yellow;
    case kPlateBlack: return i.black;
  }
  return 0;
}

const ColorValue& PlateColour(const PlateRecord& plate) {
  return *reinterpret_cast<const ColorValue*>(plate.colour);
}

// The spot plate's colour as the screen shows it: spot colours that reach
// the mapping as display forms or RGB are compared on that scale.
uint32_t PlateDisplay(const PlateRecord& plate) {
  DisplayColor d{};
  CmykToRgbk(&PlateColour(plate), &d);
  return PackDisplayColor(d);
}

COLORREF PlateRgb(const PlateRecord& plate) { return DisplayScreenColor(UnpackDisplayColor(PlateDisplay(plate))); }

bool SameInks(const ColorValue& a, const ColorValue& b) {
  return a.cyan == b.cyan && a.magenta == b.magenta && a.yellow == b.yellow && a.black == b.black;
}

// A named colour listed in the spot table whose display form is that of
// the spot plate's colour.
bool DisplayIsPlateSpot(uint8_t kind, uint32_t display, const PlateRecord& plate) {
  int16_t list = NamedList(kind);
  if (!list) return false;
  for (const SpotColorEntry& e : SpotColorTable) {
    if (e.list == 0) break;
    if (e.list != list) continue;
    ColorValue spot{e.inks[0], e.inks[1], e.inks[2], e.inks[3], kFullInk, 0};
    DisplayColor d{};
    CmykToRgbk(&spot, &d);
    if (PackDisplayColor(d) == display) return plate.bit != kPlateSpot || PlateDisplay(plate) == display;
  }
  return false;
}

}  // namespace

bool SeparationsOn() { return RenditionSettings().separations && CurrentPlate(); }

const ColorValue* SeparateColor(uint8_t kind, const ColorValue& c) {
  static ColorValue slot;
  const PlateRecord* plate = SeparationsOn() ? CurrentPlate() : nullptr;
  if (!plate) {
    slot = c;
    return &slot;
  }
  int ink = 0;
  bool spot = ListedSpot(kind, c);
  if (plate->bit == kPlateSpot)
    ink = spot && SameInks(c, PlateColour(*plate)) ? kFullInk : 0;
  else if (!spot)
    ink = ProcessInk(*plate, Inks{c.cyan, c.magenta, c.yellow, c.black});
  slot = ColorValue{0, 0, uint8_t(ink), 0, c.tint, c.marker};
  return &slot;
}

uint32_t SeparateDisplayColor(uint8_t kind, uint32_t display) {
  const PlateRecord* plate = SeparationsOn() ? CurrentPlate() : nullptr;
  if (!plate) return display;
  DisplayColor d = UnpackDisplayColor(display);
  bool spot = DisplayIsPlateSpot(kind, display, *plate);
  if (plate->bit == kPlateSpot) return spot ? kFullBlackDisplay : PackDisplayColor(DisplayColor{kWhiteLevel, 0, kWhiteLevel, kWhiteLevel});
  int ink = 0;
  if (!spot)
    ink = ProcessInk(*plate, Inks{kChannelMax - d.red, kChannelMax - d.green, kChannelMax - d.blue, d.black});
  return PackDisplayColor(DisplayColor{kWhiteLevel, uint8_t(ink), kWhiteLevel, kWhiteLevel});
}

COLORREF SeparateRgbColor(COLORREF colour) {
  const PlateRecord* plate = SeparationsOn() ? CurrentPlate() : nullptr;
  if (!plate) return colour;
  if (plate->bit == kPlateSpot) return (colour & kRgbWhite) == PlateRgb(*plate) ? kRgbBlack : kRgbWhite;
  int c = kChannelMax - GetRValue(colour), m = kChannelMax - GetGValue(colour), y = kChannelMax - GetBValue(colour);
  int k = int(std::min({c, m, y}) * kHalf);
  int ink = ProcessInk(*plate, Inks{c - k, m - k, y - k, k});
  return COLORREF(kChannelMax - ink) * kGreyStep;
}

const HalftoneRecord* CurrentHalftoneRecord() {
  if (SeparationsOn()) return &CurrentPlate()->halftone;
  // The print set-up reads the composite record; before that it is empty.
  if (CompositeHalftone.frequency) return &CompositeHalftone;
  return nullptr;
}

short PlateLabelText(char* buffer, short size) {
  if (!buffer || size <= 0) return 0;
  char name[kNameChars] = "";
  std::snprintf(name, sizeof name, "%s", DocumentPath().c_str());
  int n;
  if (SeparationsOn())
    n = std::snprintf(buffer, size_t(size), "%s%s%s", name, kLabelGap, CurrentPlate()->name);
  else
    n = std::snprintf(buffer, size_t(size), "%s", name);
  if (n < 0) n = 0;
  return short(std::min(n, size - 1));
}
