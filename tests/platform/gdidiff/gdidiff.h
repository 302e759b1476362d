// Differential GDI cases, built for this host and for Windows alike.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <win16/win16.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace gdidiff {

enum Kind {
  kRect, kFillRect, kInvertRect, kEllipse, kEllipticRgn, kPie, kChord, kArc,
  kRoundRect, kPolyAlt, kPolyWind, kWide, kLineTo, kStyled, kSetPixel, kPatBlt,
  kBitBlt, kRop2, kClip, kMapping,
  // Single calls with every attribute drawn at random (pen style, width,
  // ROP2, background mode and colour, brush), and short sequences of them.
  kMixLine, kMixRect, kMixEllipse, kMixArc, kMixRoundRect, kMixPolygon, kMixClip, kMixSequence,
  kKindCount
};
constexpr int kSeedsPerKind = 40;
// The mixed kinds have many more combinations to meet and take twice the cases.
inline int SeedsFor(int kind) { return kind >= kMixLine ? 2 * kSeedsPerKind : kSeedsPerKind; }

const char* KindName(int kind);
int KindByName(const char* name);  // -1 when unknown
// Draws one case and returns one hash per pixel row, top row first.
std::vector<uint32_t> DrawCase(int kind, uint32_t seed);
// Prints a case's pixels, one letter per colour of the cases' palette.
void PrintPicture(FILE* out, int kind, uint32_t seed);
void PrintCase(FILE* out, int kind, uint32_t seed, const std::vector<uint32_t>& rows);

// The bytes of a row of a 24-bit DIB, padded to whole words.
inline int Stride24(int width) { return (width * 3 + 3) & ~3; }
// A bitmap's pixels as a bottom-up 24-bit DIB (the bitmap must not be
// selected into dc).
std::vector<BYTE> ReadBits24(HDC dc, HBITMAP bm, int width, int height);

}  // namespace gdidiff
