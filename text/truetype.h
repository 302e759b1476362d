// The TrueType back-end's pieces that stand on their own: the converter of
// GetGlyphOutline's native outlines and the kerning pair lookup.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "text/backends.h"

constexpr uint16_t TT_OVERFLOW = 2714;     // the sink is full; the character goes to the next record
constexpr uint16_t TT_BAD_OUTLINE = 2720;  // not a run of polygons and curve records within the buffer
constexpr uint32_t kPolygonHeaderBytes = 16;
constexpr uint32_t kCurveHeaderBytes = 4;

// Appends the outline (a glyph atom must be open in the sink): a closed
// move-to per polygon, line-tos and cubics raised from the quadratic
// splines, and a closing line-to when a contour does not end at its start.
// 0, TT_OVERFLOW, or TT_BAD_OUTLINE for lengths or types the buffer does not bear.
uint16_t ConvertNativeOutline(PathSink* sink, const uint8_t* buffer, uint32_t size);

// The amount of the first pair with these characters, else 0.
int16_t TrueTypeKerning(const KERNINGPAIR* pairs, uint16_t count, uint16_t first, uint16_t second);
