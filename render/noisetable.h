// The noise table of the procedural textures and the noise functions over
// it. The table is 64 x 64 random bytes filled with seed 1, so every texture
// is the same in every run and in every module that draws textures (the
// program and the object handler both compile this unit).
#pragma once

#include <cstdint>

// The noise table: 64 rows of 64 bytes.
constexpr int kNoiseRows = 64, kNoiseColumns = 64;

// Makes the table's block (once) and fills it with seed 1; false when the
// block cannot be had. The block stays until FreeNoiseTable.
bool AllocNoiseTable();
void FreeNoiseTable();
bool NoiseTableReady();

// Fills the table row by row with the generator's values shifted right by
// 7 (0 to 255), after seeding it with seed.
void FillNoiseTable(uint16_t seed);
// T[row][column] of the table (0 before it exists).
uint8_t NoiseTableAt(int row, int column);

// Bilinear noise on the table's lattice, one cell per 2^shift units, the
// lattice repeating every 64 cells. u and v are 16-bit texture coordinates.
uint8_t NoiseAt(int16_t u, int16_t v, int16_t shift);
// Three octaves of noise: ((n(u) + n(2u) / 2 + n(4u) / 4) / 2 + 16) mod 256.
uint8_t FractalNoiseAt(int16_t u, int16_t v, int16_t shift);
// Three octaves of |noise - 128|, plus 15.
uint8_t TurbulenceAt(int16_t u, int16_t v, int16_t shift);

// The textures' colour map: index t (0 to 255) runs from colour 2 (t = 0)
// to colour 1 (t = 255), 128 counting as 129 so that 255 lands on colour 1
// exactly. Colours are red, green and blue bytes.
void TextureMapColour(const uint8_t colour1[3], const uint8_t colour2[3], int t, uint8_t out[3]);

// Marble's table: eight stops taken from the colour map at these indices;
// index t is stop t / 32 blended into the next by t mod 32, the last values
// blending from stop 7 back into stop 0.
constexpr int kMarbleStops = 8, kMarbleStep = 32;
constexpr int kMarbleStopValues[kMarbleStops] = {0, 64, 128, 32, 192, 160, 192, 255};
void MarbleBlend(const uint8_t stops[kMarbleStops][3], int t, uint8_t out[3]);
