// The special fills of a path: pattern, linear and radial gradients and
// procedural textures. Each serves the screen, the devices and PostScript;
// the mode argument says which (0 screen). None clips itself: the caller has
// confined the DC to the object's outline (a clip region on the screen).
//
// The screen forms here are the plain ones: each paints the polygon, within
// the caller's clip, in the first colour of its fill (mid grey when the fill
// names none), so a Preview view shows where the fill lies until the fills
// of their own kinds are built.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// The polygon is points[0..k] (k the index of its last point); object is the
// container the fill belongs to (the subpath, or the text line of a glyph),
// and bounds what the fill reads of its colour atoms.
uint16_t RenderPatternFill(HDC dc, const uint16_t* object, const uint16_t* fill, Coord xmin, Coord xmax, Coord ymin,
                           Coord ymax, const POINT* points, short k, double scale, short mode, short layerOverride,
                           COLORREF layerColor, POINT* buffer, const Coord clip[4], short flags);
uint16_t RenderGradientFill(HDC dc, const uint16_t* object, const uint16_t* fill, const POINT* points, short k,
                            double scale, short mode, short viewSlot, short flags);
uint16_t RenderRadialFill(HDC dc, const uint16_t* object, const uint16_t* fill, const POINT* points, short k,
                          double scale, short mode, short viewSlot, short flags);
uint16_t RenderTextureFill(HDC dc, const uint16_t* object, const uint16_t* fill, const RECT* deviceClip,
                           const POINT* points, short k, double scale, short mode, short viewSlot);

// The texture number of a textured fill (its style word); the Preview fill
// draws numbers up to kScanTextureLast without tiles or regions.
constexpr int kScanTextureLast = 6;
short TextureNumber(const uint16_t* fill);

// The GDI colour of an atom's 4-byte display form (blue, black, red, green)
// at byteOffset: RGB(red - black, green - black, blue - black), each floored
// at 0.
COLORREF DisplayFormColor(const uint16_t* atom, int byteOffset);
