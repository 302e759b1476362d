// Owner-drawn samples of the attribute dialogs and menus: a colour swatch,
// a 3-D button frame, and dash samples.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/colormodel.h"

// The colour of a ColorValue in the item. On a 256-colour display a palette
// index of 0 or more is given the colour and painted with; otherwise the
// enhanced-dither preference picks a dither brush, else a plain one. A
// swatch that is not coloured is white with a dotted frame inside.
void DrawColorSwatch(const DRAWITEMSTRUCT* item, const ColorValue* colour, int16_t coloured, int16_t paletteIndex);

// The frame of a dialog's colour swatch: a sunken box with the 3-D look,
// else a window-frame line; the rectangle comes back as the area inside,
// one pixel clear of the frame.
void DrawSwatchFrame(HDC dc, RECT* rect);

// A button's frame: window-frame outline, button face, highlight top and
// left, shadow bottom and right. With inset the rectangle comes back 3
// pixels smaller; with exclude that inner part is left out of the drawing.
void DrawButtonFrame(HDC dc, RECT* rect, BOOL inset, BOOL exclude);

// A sample of the current fill of the kind in the item. Solid kinds are a
// swatch (kind 0 the "none" swatch); the others are drawn by the renderer
// inside the item's outline: a nonzero stepsOverride gives a gradient or
// radial fill that many bands. With framed a button frame comes first.
void DrawFillSample(const DRAWITEMSTRUCT* item, int16_t fillKind, int16_t stepsOverride, int16_t paletteIndex,
                    BOOL framed);
// A sample of the current line of the kind: a swatch of the line colour for
// solid kinds, else a horizontal stroke two thirds of the item high across
// its middle. With framed a button frame comes first and the item narrows
// to a band of two thirds of its height.
void DrawLineSample(const DRAWITEMSTRUCT* item, int16_t lineKind, int16_t paletteIndex, BOOL framed);

// A 2-pixel horizontal dash sample across the middle, 4 pixels in from
// either end: up to four (on, off) pixel pairs repeated, solid when the
// first byte is 0; a dash that would pass the end is left out.
void DrawDashSample(HDC dc, int left, int top, int right, int bottom, const uint8_t* dash);
// The rectangle filled with the brush (when one is given), then its dash
// sample.
void DrawDashItem(const uint8_t* dash, HBRUSH brush, const DRAWITEMSTRUCT* item, RECT rect);
