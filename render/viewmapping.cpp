/*
 * Maps drawing units to view pixels with integer shifts. SetupViewMappingForZoom loads one zoom's
 * constants into the shared CurrentViewMapping, which MapViewLength and MapViewPoint read, so it
 * must run before points of another view are mapped. ScalePoint and ScaleCoord use only the
 * caller's factor.
 */
#include "render/viewmapping.h"

#include "model/geometry.h"

namespace {

struct MappingRow {
  short timesThree, shift, addend, mask;
};
// Each row holds zoom / 16 as 1 or 3 over 2^shift, with addend half the divisor for rounding: 75 %
// is 3/64, so shift 6, addend 32, mask 63.
constexpr MappingRow kMapping[12] = {
    {0, 6, 32, 0}, {0, 5, 16, 0}, {1, 6, 32, 63}, {0, 4, 8, 0}, {1, 5, 16, 31}, {0, 3, 4, 0},
    {1, 4, 8, 15}, {0, 2, 2, 0},  {1, 3, 4, 7},   {0, 1, 1, 0}, {0, 0, 0, 0},   {0, 7, 64, 0},
};

constexpr short kMaxLevel[12][3] = {{1, 1, 1}, {1, 2, 2}, {1, 2, 2}, {2, 2, 3}, {2, 2, 3}, {2, 3, 3},
                                    {2, 3, 3}, {3, 3, 4}, {3, 3, 4}, {3, 4, 4}, {4, 4, 4}, {1, 1, 1}};

}  // namespace

const double ZoomFactorTable[kZoomLevels] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 16.0, 0.125};

ViewMapping CurrentViewMapping{0.0625, 0, 0, 0, 4, 8, 0, 2};

void SetupViewMappingForZoom(short zoomIndex, Coord originX, Coord originY, short bezierChoice) {
  // Out-of-range choices fall back to 100 % and Normal, keeping the table lookups in bounds.
  if (zoomIndex < 0 || zoomIndex > 11) zoomIndex = 3;
  if (bezierChoice < 0 || bezierChoice > 2) bezierChoice = 1;
  ViewMapping& m = CurrentViewMapping;
  m.scale = ZoomFactorTable[zoomIndex] * 0.0625;
  m.originX = RoundToShort(originX * m.scale);
  m.originY = RoundToShort(originY * m.scale);
  m.timesThree = kMapping[zoomIndex].timesThree;
  m.shift = kMapping[zoomIndex].shift;
  m.addend = kMapping[zoomIndex].addend;
  m.mask = kMapping[zoomIndex].mask;
  m.maxLevel = kMaxLevel[zoomIndex][bezierChoice];
}

int MapViewLength(int v) {
  const ViewMapping& m = CurrentViewMapping;
  if (!m.timesThree) return (v + m.addend) >> m.shift;
  // Tripling quotient and remainder separately keeps the products small; at 75 %, 100 gives 3 + 2
  // = 5.
  return (v >> m.shift) * 3 + (((v & m.mask) * 3 + m.addend) >> m.shift);
}

POINT MapViewPoint(Coord x, Coord y) {
  // The origin is already rounded to pixels, so scrolling shifts all points equally.
  return POINT{MapViewLength(x) - CurrentViewMapping.originX, CurrentViewMapping.originY - MapViewLength(y)};
}

void ScalePoint(Coord x, Coord y, POINT* out, double factor) {
  out->x = RoundToShort(x * factor);
  out->y = RoundToShort(y * factor);
}

short ScaleCoord(double factor, Coord value) { return RoundToShort(value * factor); }
