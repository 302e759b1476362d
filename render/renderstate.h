// The renderer's state for one drawing pass into a view: the device context,
// the view, the pen, brush and font caches, the point buffers, the clip
// rectangles and regions and the colour mode that the drawers share. The
// view renderer resets it at the start of every pass; the drawers and the
// stroke and fill routines read it while the pass runs.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// No colour has this value, so a reset cache matches nothing.
constexpr COLORREF kNoCachedColor = 0x07FFFFFF;
// Each point buffer: 4096 device points.
constexpr int kPointBufferPoints = 4096;

// The colour output modes (render/palette.h makes pens and brushes for
// each). The renderer picks 7, 8, 10 or 11 for the display; the device and
// bitmap renderers set the others.
constexpr short kColorModeMonochrome = 0;
constexpr short kColorModeSixteenGreys = 1;
constexpr short kColorModeFullGreys = 2;   // 256 greys
constexpr short kColorModeRedGrey = 3;     // the red byte as a grey
constexpr short kColorModeGreenGrey = 4;
constexpr short kColorModeBlueGrey = 5;
constexpr short kColorModePalette = 7;     // 17 to 256 colours, the logical palette
constexpr short kColorModeCube = 8;        // 17 to 256 colours, dithered to the colour cube, 2x2 cells
constexpr short kColorModeCubeFine = 9;    // the same with 4x4 cells
constexpr short kColorModeSixteen = 10;    // 16 colours or fewer
constexpr short kColorModeDirect = 11;     // more than 256 colours
constexpr short kColorModeRelative = 12;   // the nearest entry of the output palette

struct RenderState {
  HDC dc;
  short releaseDc;      // the DC was taken from the view window
  short viewSlot;       // the view being drawn
  short previewFlag;    // 1 while drawing in Preview style
  short pensOff;        // 1 while XOR feedback keeps the DC's own pen
  short layerOverride;  // while set every pen and brush takes layerColor
  COLORREF layerColor;
  HPEN pen;             // cached pen, 0 for none
  COLORREF penColor;
  short cachedWidth;    // drawing units, -1 after a reset
  short requestedWidth; // drawing units, set by the drawers before SelectRenderPen
  HBRUSH brush;         // cached brush, 0 for none
  COLORREF brushColor;
  short lightThreshold; // red + green + blue at or above this is drawn grey in outlines
  POINT* pointBufferA;  // the outline drawers' polylines
  POINT* pointBufferB;  // the strokes and fills
  short ropCode;        // the ROP2 code in force
  short colorMode;      // ColorOutputMode: 11 above 256 colours, 8 or 7 for 17 to 256, 10 for 16 or fewer
  HFONT font;           // the font of the current text run, 0 for none
  uint8_t* glyphBuffer; // the font engine's glyph outlines
  RECT deviceClip;      // the redraw rectangle in device pixels
  Coord pageClip[4];    // the same in drawing units: xmin, ymax, xmax, ymin
  HRGN baseRegion;      // the view's drawing area
  HRGN fillClipRegion;  // the clip left by a clip outline
  short fillClipActive;
  short referenceLocked; // a bitmap is locked as the colour reference
};

extern RenderState Render;

// Indices of RenderState::pageClip.
constexpr int kClipXMin = 0, kClipYMax = 1, kClipXMax = 2, kClipYMin = 3;

// Starts a pass on dc: empty caches, cached width -1, the light-colour
// threshold of the display, ROP2 R2_COPYPEN, everything else 0.
void ResetRenderState(HDC dc);
// Selects a pen of RGB(red - black, green - black, blue - black) and the
// requested width (mapped to pixels, at least 1), through the cache.
void SelectRenderPen(uint8_t black, uint8_t green, uint8_t blue, uint8_t red, short dotted);
// SelectRenderPen of a COLORREF.
void SelectRenderPenColor(COLORREF colour);
// Whether the box (xmin, xmax, ymin, ymax) at word boxWord of an atom lies
// wholly outside pageClip.
bool BoxOutsidePageClip(const uint16_t* atom, int boxWord);
// The colour the locked reference bitmap gives at the centre of the box at
// word boxWord (the sums in 16 bits, halved toward zero); -1 when no bitmap
// is locked or it gives none there.
int32_t ReferenceColorAtBox(const uint16_t* atom, int boxWord);
// Selects a solid brush of the colour, through the cache.
void SelectRenderBrush(COLORREF colour);
// Deselects and deletes the cached pen, brush and font (end of a pass).
void ReleaseRenderObjects();

// The zoom index of the active view at the previous redraw; it outlives the
// passes (-1 before the first).
extern short LastRenderZoomIndex;
