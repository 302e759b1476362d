#include "render/random.h"

namespace {

constexpr uint32_t kMultiplier = 214013;
constexpr uint32_t kIncrement = 2531011;
constexpr int kValueShift = 16;
constexpr uint32_t kValueMask = 0x7FFF;
constexpr int kOffsetShift = 8;
constexpr int kOffsetCentre = 64;

uint32_t state = 1;

}  // namespace

void SeedRandom(uint16_t seed) { state = seed; }

int16_t NextRandom() {
  state = state * kMultiplier + kIncrement;
  return int16_t((state >> kValueShift) & kValueMask);
}

int16_t UniformOffset(int16_t a) {
  int draw = NextRandom() >> kOffsetShift;
  return int16_t((draw - kOffsetCentre) * a / kOffsetCentre);
}
