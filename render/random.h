// The program's one random generator: a 32-bit state, seeded with a 16-bit
// value; each draw advances the state by state x 214013 + 2531011 and gives
// bits 16 to 30 (0 to 32767). Textured strokes reseed it from each path's
// box, so a path redraws with the same strokes and dabs every time.
#pragma once

#include <cstdint>

void SeedRandom(uint16_t seed);
int16_t NextRandom();

// A bell-shaped offset between -r and r: the sum of four draws of 9 bits,
// centred and scaled to r, truncated toward zero.
int16_t GaussianOffset(int16_t r);
// A uniform offset from -a to just under a: one draw of 7 bits.
int16_t UniformOffset(int16_t a);
