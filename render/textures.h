// Procedural textures and the scattered-shape fills.
//
// A textured fill paints an object with values computed pixel by pixel from
// a fixed 64 x 64 table of random bytes (filled once with seed 1, so every
// texture is the same in every run), blending the fill's two colours. The
// outline is scan-converted in device pixels and each span's texels are
// written into a one-row device-independent bitmap that is copied to the
// device. The texture is tied to a frame, the object's box or a fixed square
// on the page, so it stretches with the zoom and, in the object's frame,
// moves with the object. Three texture numbers are scattered shapes
// (circles, squares, triangles) strewn over the box in scattered colours.
//
// RenderTextureFill itself is declared with the other fills in
// render/fills.h.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "render/noisetable.h"

// One span row holds this many texels; wider spans are split.
constexpr int kTextureRowPixels = 2048;

enum TextureStyle : short {
  TS_NOISE = 1,
  TS_ROUGH = 2,
  TS_ROCKY = 3,
  TS_GASEOUS = 4,
  TS_MARBLE = 5,
  TS_WOOD = 6,
  TS_SPATTER = 65,
  TS_CONFETTI = 66,
  TS_CHIPS = 67,
};

// How a span's texels are written, chosen once per fill.
enum TextureSpanFormat : short {
  kSpanRgb = 0,      // 24 bits: blue, green, red
  kSpanRamp = 1,     // 8 bits: index into a ramp of the fill's colours in the row's colour table
  kSpanPalette = 2,  // 8 bits: palette index of the ordered dither (DIB_PAL_COLORS)
  kSpanSixteen = 3,  // 4 bits: index of the ordered dither into the 16 standard colours
};

// The noise table (render/noisetable.h) and the span row's header and
// texels: three blocks that stay locked from start-up to shut-down.
// Returns 1 when a block is missing, else 0; the table is filled with seed 1.
uint16_t AllocTextureBuffers();
void FreeTextureBuffers();

// The state of the textured fill being drawn; set at the start of each fill
// and read by the span writers and the scattered shapes until it returns.
struct TextureFillState {
  HDC dc;
  short mode;      // FillRenderMode
  short format;    // TextureSpanFormat
  short style;     // TextureStyle
  uint16_t flags;  // of the parameter atom
  uint8_t params[8];
  COLORREF color1, color2;     // through the separation filter
  POINT topLeft, bottomRight;  // the frame's corners in device pixels
  short frame;                 // the frame's larger side in device pixels, plus 1
  uint16_t su, sv;             // texture units per device pixel
  short viewSlot;              // the view for drawing points; -1: unscale by scale
  double scale;
  bool reference;        // a colour-reference bitmap is in force
  uint8_t marble[8][3];  // the marble stops, red, green, blue
};
extern TextureFillState TextureFill;

// The colour map of the current fill: t = 0 gives Color 2, 255 Color 1.
void TextureColorAt(int t, uint8_t* red, uint8_t* green, uint8_t* blue);
// Writes the span row's header and colour table for the current format.
void SetupTextureSpanFormat(short marble);
// The span callback: computes texels x1..x2 of row y and copies them.
void DrawTextureSpan(short y, short x1, short x2);

// ------------------------------------------------------- scattered shapes

// How many shapes a scattered fill strews over a box of boxWidth x boxHeight
// drawing units for the Density and Size parameters: the count follows the
// drawing, not the zoom.
uint16_t ScatterShapeCount(int32_t boxWidth, int32_t boxHeight, uint8_t density, uint8_t size);
// Paints the box from origin to corner (device pixels, packed) in Color 2
// and strews the shapes of the current fill's style over it. boxWidth and
// boxHeight are the object's box in drawing units. 1 when the user stopped.
uint16_t ScatterShapeFill(HDC dc, uint32_t origin, uint32_t corner, short boxWidth, short boxHeight);
