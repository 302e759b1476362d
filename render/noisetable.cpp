/*
 * Keeps one table of random bytes and derives texture values from it. AllocNoiseTable must succeed
 * first: the block stays locked until FreeNoiseTable, and a null table pointer makes the lookups
 * return 0. NoiseAt interpolates between table bytes, and the fractal and turbulence functions
 * combine three calls of it at doubled coordinates. The two colour functions work without the
 * table.
 */
#include "render/noisetable.h"

#include <win16/win16.h>

#include "render/random.h"

namespace {

constexpr DWORD kNoiseTableBytes = kNoiseRows * kNoiseColumns;
constexpr int kNoiseValueShift = 7;
constexpr uint16_t kNoiseSeed = 1;
constexpr int kLatticeMask = 63;

HGLOBAL block{};
uint8_t* table = nullptr;

}  // namespace

bool AllocNoiseTable() {
  if (!table) {
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kNoiseTableBytes);
    table = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    // GlobalFree returns null on success, which clears block so that a later call can try again.
    if (!table && block) block = GlobalFree(block);
  }
  // Runs on every call, so a table filled with another seed returns to the fixed one.
  if (table) FillNoiseTable(kNoiseSeed);
  return table != nullptr;
}

void FreeNoiseTable() {
  if (block) {
    GlobalUnlock(block);
    GlobalFree(block);
  }
  block = HGLOBAL();
  table = nullptr;
}

bool NoiseTableReady() { return table != nullptr; }

void FillNoiseTable(uint16_t seed) {
  if (!table) return;
  SeedRandom(seed);
  for (int i = 0; i < kNoiseRows * kNoiseColumns; ++i) table[i] = uint8_t(NextRandom() >> kNoiseValueShift);
}

uint8_t NoiseTableAt(int row, int column) {
  if (!table || row < 0 || row >= kNoiseRows || column < 0 || column >= kNoiseColumns) return 0;
  return table[row * kNoiseColumns + column];
}

uint8_t NoiseAt(int16_t u, int16_t v, int16_t s) {
  if (!table) return 0;
  auto T = [](int i, int j) { return int(table[i * kNoiseColumns + j]); };
  // Masking wraps negative coordinates too: u = -1 with s = 4 gives cell 63, neighbour 0 and
  // fraction 15.
  int i0 = (u >> s) & kLatticeMask, i1 = (i0 + 1) & kLatticeMask;
  int j0 = (v >> s) & kLatticeMask, j1 = (j0 + 1) & kLatticeMask;
  int32_t mask = (int32_t(1) << s) - 1;
  int32_t fu = u & mask, fv = v & mask;
  int32_t a = T(i0, j0) + ((fu * (T(i1, j0) - T(i0, j0))) >> s);
  int32_t b = T(i0, j1) + ((fu * (T(i1, j1) - T(i0, j1))) >> s);
  return uint8_t((a + ((fv * (b - a)) >> s)) & 0xFF);
}

uint8_t FractalNoiseAt(int16_t u, int16_t v, int16_t s) {
  int na = NoiseAt(u, v, s), nb = NoiseAt(int16_t(2 * u), int16_t(2 * v), s),
      nc = NoiseAt(int16_t(4 * u), int16_t(4 * v), s);
  // The largest sum is (255 + 127 + 63) / 2 + 16 = 238, so the result never wraps.
  return uint8_t(((na + nb / 2 + nc / 4) / 2 + 16) & 0xFF);
}

uint8_t TurbulenceAt(int16_t u, int16_t v, int16_t s) {
  auto dist = [](int n) { return n < 128 ? 128 - n : n - 128; };
  int na = NoiseAt(u, v, s), nb = NoiseAt(int16_t(2 * u), int16_t(2 * v), s),
      nc = NoiseAt(int16_t(4 * u), int16_t(4 * v), s);
  // Each distance is at most 128, so the result stays between 15 and 239.
  return uint8_t((dist(na) + dist(nb) / 2 + dist(nc) / 4 + 15) & 0xFF);
}

void TextureMapColour(const uint8_t colour1[3], const uint8_t colour2[3], int t, uint8_t out[3]) {
  const int weight = t > 127 ? t + 1 : t;
  // An arithmetic shift: the step rounds down for a falling component too.
  for (int c = 0; c < 3; ++c) out[c] = uint8_t(colour2[c] + ((int(colour1[c]) - colour2[c]) * weight >> 8));
}

void MarbleBlend(const uint8_t stops[kMarbleStops][3], int t, uint8_t out[3]) {
  // The masks need both constants to be powers of two. For t = 250, k is 7 and f is 26, so stop 0
  // weighs 26 and stop 7 weighs 6.
  const int k = (t / kMarbleStep) & (kMarbleStops - 1), f = t & (kMarbleStep - 1);
  const uint8_t* s0 = stops[k];
  const uint8_t* s1 = stops[(k + 1) % kMarbleStops];
  for (int c = 0; c < 3; ++c) out[c] = uint8_t((f * s1[c] + (kMarbleStep - f) * s0[c]) / kMarbleStep);
}
