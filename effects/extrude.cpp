/*
 * Keeps the state the dialog and the tool share, and computes where the light handle sits and how
 * far the back copy shrinks. Loading overwrites the live values from the drawing's copy, so
 * changes not yet stored are lost.
 */
#include "effects/extrude.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr double kRadiansPerDegree = 0.01745329252;
}

HWND ExtrudeDialogWindow{};
ExtrudeLiveSettings LiveExtrude{};
ExtrudeLightCircle ExtrudeCircle{};

void LoadLiveExtrudeSettings() { LiveExtrude.values = ExtrudeSettings; }

void StoreLiveExtrudeSettings() { ExtrudeSettings = LiveExtrude.values; }

CoordPoint ExtrudeLightPoint(double lightAngle, CoordPoint centre, double radius) {
  const double a = lightAngle * kRadiansPerDegree;
  return CoordPoint{RoundToShort(centre.x + double(RoundToShort(std::cos(a) * radius))),
                    RoundToShort(centre.y + double(RoundToShort(std::sin(a) * radius)))};
}

int32_t ExtrudeDominantDistance(CoordPoint vanish, CoordPoint centre) {
  const int32_t dx = std::abs(int32_t(vanish.x) - centre.x);
  const int32_t dy = std::abs(int32_t(vanish.y) - centre.y);
  return dx >= dy ? dx : dy;
}

double ExtrudeBackScale(CoordPoint vanish, CoordPoint centre, double depth) {
  // A vanishing point 300 to the right of the centre and 100 above it gives d = 300; depth 100
  // then gives 300 / 400 = 0.75.
  const double d = ExtrudeDominantDistance(vanish, centre);
  const double denominator = d + depth;
  if (denominator == 0.0 || !std::isfinite(denominator)) return 1.0;
  return d / denominator;
}
