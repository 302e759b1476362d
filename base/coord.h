// Drawing coordinates: signed 16-bit units of 1/1152 inch (16 per point),
// y growing upward on the page.
#pragma once

#include <cstdint>

using Coord = int16_t;

// Indices of the four words of a stored box: xmin, xmax, ymin, ymax.
constexpr int kBoxXMin = 0;
constexpr int kBoxXMax = 1;
constexpr int kBoxYMin = 2;
constexpr int kBoxYMax = 3;

// A box in drawing units, in the order of its stored words.
struct Box {
  Coord xmin;
  Coord xmax;
  Coord ymin;
  Coord ymax;
};

// A point in drawing units, x then y.
struct CoordPoint {
  Coord x;
  Coord y;
};

// The page's lower left corner: drawing units count from it with a bias of
// 12 inches, so the page starts at (-13824, -13824); page extents are held
// with the same bias.
constexpr int kPageBias = 13824;
constexpr Coord kPageCorner = -kPageBias;
// Drawing units: 16 to a point, 1152 to an inch.
inline constexpr double kUnitsPerPoint = 16.0;
inline constexpr double kUnitsPerInch = 72 * kUnitsPerPoint;
// Angles are kept in tenths of a degree.
constexpr int16_t kTenthsPerTurn = 3600;
// Resolutions in pixels per metre. The program converts its own at 39.37
// pixels per metre for each pixel per inch, so that a whole dpi comes back
// whole; the resolution in a raster file's header is read with the exact
// inch of 0.0254 metres.
inline constexpr double kInchesPerMetre = 39.37;
inline constexpr double kMetresPerInch = 0.0254;

// Rounds half away from zero and clamps to 32767 and -32767; never -32768.
// A NaN gives 0.
Coord RoundToShort(double x);
