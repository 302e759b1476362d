// The renderer's state for one drawing pass into a view: the device context,
// the pen and brush caches and the point buffer that the drawers share.
// This holds the fields the stroke routines use; the view renderer resets it
// at the start of each pass and adds its own fields beside them.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// No colour has this value, so a reset cache matches nothing.
constexpr COLORREF kNoCachedColor = 0x07FFFFFF;
// The second point buffer: 4096 device points.
constexpr int kPointBufferPoints = 4096;

struct RenderState {
  HDC dc;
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
  POINT* pointBufferB;
};

extern RenderState Render;

// Starts a pass on dc: empty caches, cached width -1, light threshold 650.
void ResetRenderState(HDC dc);
// Selects a pen of RGB(red - black, green - black, blue - black) and the
// requested width (mapped to pixels, at least 1), through the cache.
void SelectRenderPen(uint8_t black, uint8_t green, uint8_t blue, uint8_t red, short dotted);
// Selects a solid brush of the colour, through the cache.
void SelectRenderBrush(COLORREF colour);
// Deselects and deletes the cached pen and brush (end of a pass).
void ReleaseRenderObjects();
