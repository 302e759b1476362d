// The special fills of a path: pattern, linear and radial gradients and
// procedural textures. Each serves the screen, the devices and PostScript;
// the mode argument says which (0 screen). None clips itself: the caller has
// confined the DC to the object's outline (a clip region on the screen).
//
// The pattern fill (render/patternfill.cpp), the textured fill
// (render/textures.cpp, render/scatterfill.cpp) and the linear and radial
// gradients (render/blendfills.cpp) are drawn in full.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "render/strokes.h"

// The polygon is points[0..k] (k the index of its last point); object is the
// container the fill belongs to (the subpath, or the text line of a glyph),
// and bounds what the fill reads of its colour atoms.

// ---------------------------------------------------------- pattern fills
//
// Copies of the tile's path objects (the pattern fill atom's leading run of
// INST atoms) in rows and columns, one tile box apart, over the container's
// box: the solid-filled tile subpaths filled, the stroked ones stroked, the
// bitmaps drawn. The tiling is aligned to the object (it moves with it) or,
// with the alignment word set, to the page's lower-left corner. Modes: 0
// screen (the current view mapping), 1 device and 5 object-handler metafile
// (ScalePoint with the scale), 2 PostScript (the operator layer). With
// layerOverride set every tile object is filled in layerColor. The text box
// (xmin..ymax) limits the drawing area of a text line, clip (left, top,
// right, bottom in drawing units) that of any container; both only let the
// screen skip tile subpaths out of sight. buffer holds kPatternBufferPoints
// points: the polygon of one tile subpath and the strokes' work. Returns 1
// when the user stopped the fill, else 0.
constexpr int kPatternBufferPoints = kDeviceStrokePoints;
uint16_t RenderPatternFill(HDC dc, const uint16_t* object, const uint16_t* fill, Coord xmin, Coord xmax, Coord ymin,
                           Coord ymax, const POINT* points, short k, double scale, short mode, short layerOverride,
                           COLORREF layerColor, POINT* buffer, const Coord clip[4], short flags);
// The union of the tile objects' boxes, from the selection's empty box.
void PatternContentBounds(const uint16_t* fill, Box* out);
// a mod b in 1..b (a multiple of b gives b); 0 for b = 0.
short PositiveModulo(int a, int b);
// Set by the device renderer while a colour-reference bitmap is in force,
// so that the special fills in modes 1 and 5 take their colours from it.
extern short DeviceReferenceLocked;
// Whether a colour-reference bitmap is in force for a fill drawn in the
// mode given (0 screen, 2 PostScript, the others devices).
bool FillReferenceLocked(short mode);
// The linear and radial gradients (render/blendfills.cpp) draw their bands
// for every mode; they return 1 when the user stopped the drawing. On the
// screen they map through CurrentViewMapping, the mapping the rendition
// was set up with (a thumbnail's is not its view's), so the view slot is
// not read.
uint16_t RenderGradientFill(HDC dc, const uint16_t* object, const uint16_t* fill, const POINT* points, short k,
                            double scale, short mode, short viewSlot, short flags);
uint16_t RenderRadialFill(HDC dc, const uint16_t* object, const uint16_t* fill, const POINT* points, short k,
                          double scale, short mode, short viewSlot, short flags);
// A textured fill (render/textures.h): the outline points[0..k] in device
// pixels scan-converted within deviceClip, each span's texels computed and
// copied; the scattered-shape styles paint the container's box (the caller
// clips). Modes: 0 screen (the current view mapping and viewSlot's page
// points), 1 printer or bitmap, 2 PostScript device, 3 object-handler
// target (ScalePoint with the scale). On the screen the result is 1 when
// the user stopped the fill; the scattered shapes report a stop in every
// mode; otherwise 0.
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
