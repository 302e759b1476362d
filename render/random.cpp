/*
 * Pseudo-random numbers from one file-wide state. Both offset functions draw through NextRandom,
 * so the order of calls decides every value.
 */
#include "render/random.h"

namespace {

constexpr uint32_t kMultiplier = 214013, kIncrement = 2531011;
constexpr int kValueShift = 16;
constexpr uint32_t kValueMask = 0x7FFF;

// Four draws of 9 bits sum to 0 .. 2044; their middle is 1022.
constexpr int kGaussianDraws = 4, kGaussianShift = 6, kGaussianMiddle = 1022;
// One draw of 7 bits, 0 .. 127, centred on 64.
constexpr int kUniformShift = 8, kUniformMiddle = 64;

// Unseeded, the first draw is 41.
uint32_t State = 1;

}  // namespace

void SeedRandom(uint16_t seed) { State = seed; }

int16_t NextRandom() {
  State = State * kMultiplier + kIncrement;
  return int16_t((State >> kValueShift) & kValueMask);
}

int16_t GaussianOffset(int16_t r) {
  int32_t sum = 0;
  for (int i = 0; i < kGaussianDraws; ++i) sum += NextRandom() >> kGaussianShift;
  // Sum 0 gives -r, 2044 gives r; the product needs 32 bits.
  return int16_t(int32_t(r) * (sum - kGaussianMiddle) / kGaussianMiddle);
}

int16_t UniformOffset(int16_t a) {
  int32_t draw = NextRandom() >> kUniformShift;
  // With a = 64 the results run from -64 to 63.
  return int16_t((draw - kUniformMiddle) * int32_t(a) / kUniformMiddle);
}
