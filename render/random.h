// The program's one random generator, shared by the procedural textures,
// the scattered-shape fills and the textured strokes: a 32-bit state that
// each draw advances as state * 214013 + 2531011 (modulo 2^32), answering
// bits 16 to 30 of the new state. Seeding with a 16-bit value makes every
// sequence that follows repeatable, so a texture or a stroke redraws the
// same wherever and however often it is drawn; textured strokes reseed it
// from each path's box.
#pragma once

#include <cstdint>

constexpr int16_t kRandomMax = 32767;

// The state becomes the seed (high word 0).
void SeedRandom(uint16_t seed);
// The next value, 0 to 32767.
int16_t NextRandom();
// A bell-shaped offset between -r and r: the sum of four draws of 9 bits,
// centred and scaled to r, truncated toward zero.
int16_t GaussianOffset(int16_t r);
// One draw shifted right by 8 (0 to 127) as ((draw - 64) * a) / 64,
// truncated toward zero: uniform between -a and just under a.
int16_t UniformOffset(int16_t a);
