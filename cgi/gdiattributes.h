// The built-in device's attribute state as the element stream defines it:
// one block per kind of primitive with its bundle table and aspect source
// flags, the default tables they are reset from, and the resolved values a
// primitive draws with (GdiAttributeFrame in gdidevice.h).
//
// An aspect source flag word is 0 when the attribute takes its individual
// value (entry 0 of the block's table) or holds the bundle index it takes
// the value from (entries 1 to 16).
#pragma once

#include <cstdint>

namespace cgi {

constexpr int kBundleEntries = 17;  // entry 0: the individual values
constexpr int16_t kBundleLast = 16;

// A cap or line-end record: its type and two factors.
struct GdiEndRecord {
  int16_t type;
  double factor1;
  double factor2;
};

struct GdiLineEntry {
  int16_t type;
  int16_t width;
  int16_t color;
};

struct GdiLineBlock {
  int16_t bundleIndex;
  GdiLineEntry entries[kBundleEntries];
  int16_t join;
  GdiEndRecord startCap, endCap;
  GdiEndRecord startEnd, endEnd;
  int16_t flags;  // bit 0 set by escape -13
  int16_t sourceType, sourceWidth, sourceColor;
};

struct GdiMarkerBlock {
  int16_t bundleIndex;
  GdiLineEntry entries[kBundleEntries];  // type, size, colour
  int16_t sourceType, sourceSize, sourceColor;
  int16_t flags;  // bit 0 set by escape -13
};

struct GdiTextEntry {
  int16_t font;
  int16_t precision;
  double expansion;
  double spacing;
  int16_t color;
};

struct GdiTextBlock {
  int16_t bundleIndex;
  GdiTextEntry entries[kBundleEntries];
  double height;
  double orientation[4];  // up x, up y, base x, base y
  int16_t path;
  int16_t alignHorizontal, alignVertical;
  double alignContinuous[2];
  int16_t sourceFont, sourcePrecision, sourceExpansion, sourceSpacing, sourceColor;
};

struct GdiFillEntry {
  int16_t style;
  int16_t color;
  int16_t hatch;
  int16_t pattern;
  int16_t spare;
};

struct GdiFillBlock {
  int16_t bundleIndex;
  GdiFillEntry entries[kBundleEntries];
  int16_t referenceX, referenceY;
  int16_t patternSize[4];
  int16_t sourceStyle, sourceColor, sourceHatch, sourcePattern;
  int16_t flags;  // bit 0 set by escape -13
};

struct GdiEdgeBlock {
  int16_t bundleIndex;
  GdiLineEntry entries[kBundleEntries];
  int16_t visibility;
  int16_t join;  // set by escape -19
  int16_t sourceType, sourceWidth, sourceColor;
  int16_t flags;  // bit 0 set by escape -13
};

// Start point, end point, start and end colour index, interpolation type.
struct GdiInterpolatedInterior {
  int16_t words[7];
};

struct GdiAttributeBlocks {
  GdiLineBlock line;
  GdiMarkerBlock marker;
  GdiTextBlock text;
  GdiFillBlock fill;
  GdiEdgeBlock edge;
  GdiInterpolatedInterior interpolated;
};

// Interior styles.
enum GdiInteriorStyle : int16_t {
  kInteriorHollow = 0,
  kInteriorSolid = 1,
  kInteriorPattern = 2,
  kInteriorHatch = 3,
  kInteriorEmpty = 4,
  kInteriorInterpolated = 6,
};

// The stream's defaults for every block.
GdiAttributeBlocks DefaultAttributeBlocks();

}  // namespace cgi
