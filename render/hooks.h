// A seam for tests, not a table of upward calls: no entry reaches a folder
// above render/ and nothing in the program installs one. The defaults are
// the renderer's own routines (the separation colours, the line ends, the
// palette-aware pens and brushes and the palette of render/outputpalette.h,
// the plate label, the bitmap drawing, the platform's metrics), the
// envelope mapping through the model's EnvelopeServices (model/upcalls.h),
// which the effects install, and the colour reference lookup of the
// effects' pixel view (effects/pixelview.h).
// Tests install recorders and put the defaults back with ResetRenderHooks.
#pragma once

#include <win16/win16.h>

#include <cstdint>

struct RenderHooks {
  // The colour of the current separation plate for an RGB colour.
  COLORREF (*separateRgbColor)(COLORREF colour);
  // Maps one drawing-unit point through the active envelope, in place.
  void (*envelopePoint)(short* x, short* y);
  // Draws the line-end decoration `style` at end point (x2, y2) whose
  // neighbouring point is (x1, y1); mode 0 screen, 1 device with the scale,
  // 2 PostScript. The default is DrawLineEnd (render/strokes.h).
  void (*drawLineEnd)(HDC dc, short x1, short y1, short x2, short y2, int32_t size, double scale,
                      short style, short mode);
  // Pens and brushes in the colour form of the current output mode.
  HPEN (*createPalettePen)(int style, int width, COLORREF colour);
  HBRUSH (*createPaletteBrush)(COLORREF colour);
  // Writes the label of the plate being printed into buffer (size bytes)
  // and returns its length.
  short (*plateLabelText)(char* buffer, short size);

  // The envelope grid of a warp (code 12) or perspective (22) envelope atom
  // is built, activated (14) and popped (16); points go through
  // envelopePoint (15) while it is active.
  int16_t (*warpCommand)(uint16_t code, const uint16_t* envelope);
  // Draws a bitmap atom's image (scale 0.0 and mode 0 on the screen).
  void (*drawBitmapObject)(const uint16_t* atom, HDC dc, double scale, short mode);
  // The colour reference: a bitmap atom (a copy of its 20 words) locked
  // so that the objects after it take their colours from its pixels
  // (nonzero when locked), the colour under a drawing point (-1 where the
  // bitmap gives none), and its release.
  int16_t (*lockReferenceBitmap)(const uint16_t* atom);
  int32_t (*bitmapColorAt)(short x, short y);
  void (*unlockReferenceBitmap)();

  // The program's palette: selected and realised into a DC, the replaced one
  // selected back, rebuilt for a new zoom; its entries in use; the fill step
  // limit for the colour mode; whether two colours fall into the same fill
  // steps; the nearest palette entry to a colour.
  void (*selectRealizePalette)(HDC dc);
  void (*restoreOldPalette)(HDC dc);
  void (*initLogicalPalette)();
  int (*paletteEntriesInUse)();
  void (*setMaxFillSteps)(short colorMode);
  BOOL (*colorsMatchAtStep)(COLORREF a, COLORREF b);
  uint16_t (*nearestPaletteIndex)(COLORREF colour);

  // Screen facts: a system metric (SM_CXSCREEN, SM_CYSCREEN) and a system
  // colour (COLOR_BTNSHADOW). The defaults ask the platform.
  int (*systemMetric)(int index);
  COLORREF (*systemColor)(int index);

  // The colour of the current separation plate for a display form (blue,
  // black, red, green; blue in the low byte) of a fill of the kind given.
  uint32_t (*separateDisplayColor)(uint8_t fillKind, uint32_t display);
};

// The system metric and colour indices the renderer asks for.
constexpr int kMetricScreenWidth = 0;   // SM_CXSCREEN
constexpr int kMetricScreenHeight = 1;  // SM_CYSCREEN
constexpr int kColorButtonShadow = 16;  // COLOR_BTNSHADOW

extern RenderHooks RenderServices;

// Puts every pointer back to its default.
void ResetRenderHooks();
