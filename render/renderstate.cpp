/*
 * Keeps one pen and one brush for a drawing pass and remakes them only when the colour or, for
 * pens, the width asked for changes. ResetRenderState starts the pass, the select routines then
 * work on Render.dc, and ReleaseRenderObjects must run while that DC is still valid. An empty
 * handle means nothing is cached, whatever the colour fields hold.
 */
#include "render/renderstate.h"

#include "base/preferences.h"
#include "model/atoms.h"
#include "render/hooks.h"
#include "render/viewmapping.h"

short LastRenderZoomIndex = -1;

namespace {

// Subtracts without wrapping below zero: 200 less 50 gives 150, 50 less 200 gives 0.
uint8_t Less(uint8_t a, uint8_t b) { return a > b ? uint8_t(a - b) : 0; }

}  // namespace

void ResetRenderState(HDC dc) {
  // Overwrites the handles without deleting them, so the previous pass must have released its
  // objects first.
  Render = RenderState{};
  Render.dc = dc;
  Render.penColor = kNoCachedColor;
  Render.brushColor = kNoCachedColor;
  Render.cachedWidth = -1;
  Render.lightThreshold = LightColourThreshold;
  Render.ropCode = R2_COPYPEN;
  Render.colorMode = kColorModeDirect;
}

void SelectRenderPen(uint8_t black, uint8_t green, uint8_t blue, uint8_t red, short dotted) {
  if (Render.pensOff) return;
  COLORREF colour = Render.layerOverride ? Render.layerColor
                                         : RGB(Less(red, black), Less(green, black), Less(blue, black));
  if (!Render.previewFlag || dotted) {
    if (GetRValue(colour) + GetGValue(colour) + GetBValue(colour) >= Render.lightThreshold) colour = 0x7F7F7F;
  }
  // The high bit keeps dotted and solid pens of one colour apart in the cache; it is masked off
  // again before the pen is made.
  if (dotted) colour |= 0x10000000;
  if (Render.pen && Render.requestedWidth == Render.cachedWidth && colour == Render.penColor) {
    SelectObject(Render.dc, Render.pen);
    return;
  }
  Render.cachedWidth = Render.requestedWidth;
  int width = MapViewLength(Render.requestedWidth);
  if (width < 1) width = 1;
  // GDI does not delete a pen that is selected into a DC, so a stock pen takes its place first.
  SelectObject(Render.dc, GetStockObject(BLACK_PEN));
  if (Render.pen) DeleteObject(Render.pen);
  Render.pen = HPEN();
  HPEN pen = dotted ? RenderServices.createPalettePen(PS_DOT, 1, colour & 0x00FFFFFF)
                    : RenderServices.createPalettePen(PS_SOLID, width, colour);
  // On failure the stock black pen stays selected and the empty handle makes the next call try
  // again.
  if (!pen) return;
  Render.pen = pen;
  Render.penColor = colour;
  SelectObject(Render.dc, pen);
}

void SelectRenderPenColor(COLORREF c) { SelectRenderPen(0, GetGValue(c), GetBValue(c), GetRValue(c), 0); }

// The comparisons are strict, so a box that just touches the clip edge still counts as inside.
bool BoxOutsidePageClip(const uint16_t* atom, int boxWord) {
  const Coord* c = Render.pageClip;
  return AtomShort(atom, boxWord + kBoxXMin) > c[kClipXMax] || AtomShort(atom, boxWord + kBoxXMax) < c[kClipXMin] ||
         AtomShort(atom, boxWord + kBoxYMin) > c[kClipYMax] || AtomShort(atom, boxWord + kBoxYMax) < c[kClipYMin];
}

int32_t ReferenceColorAtBox(const uint16_t* atom, int boxWord) {
  if (!Render.referenceLocked) return -1;
  short cx = short(int16_t(AtomShort(atom, boxWord + kBoxXMin) + AtomShort(atom, boxWord + kBoxXMax)) / 2);
  short cy = short(int16_t(AtomShort(atom, boxWord + kBoxYMin) + AtomShort(atom, boxWord + kBoxYMax)) / 2);
  return RenderServices.bitmapColorAt(cx, cy);
}

void SelectRenderBrush(COLORREF colour) {
  if (Render.layerOverride) colour = Render.layerColor;
  if (colour == 0 || colour == 0x00FFFFFF) {
    SelectObject(Render.dc, GetStockObject(colour == 0 ? BLACK_BRUSH : WHITE_BRUSH));
    if (Render.brush) DeleteObject(Render.brush);
    // Stock brushes are never stored here, so the release code deletes only brushes made for the
    // pass.
    Render.brush = HBRUSH();
    Render.brushColor = colour;
    return;
  }
  if (Render.brush && RenderServices.colorsMatchAtStep(colour, Render.brushColor)) {
    // brushColor keeps the colour the brush was made with, so later matches are not measured from
    // a merely similar one.
    SelectObject(Render.dc, Render.brush);
    return;
  }
  SelectObject(Render.dc, GetStockObject(BLACK_BRUSH));
  if (Render.brush) DeleteObject(Render.brush);
  Render.brush = RenderServices.createPaletteBrush(colour);
  if (!Render.brush) return;
  Render.brushColor = colour;
  SelectObject(Render.dc, Render.brush);
}

void ReleaseRenderObjects() {
  if (Render.pen) {
    SelectObject(Render.dc, GetStockObject(BLACK_PEN));
    DeleteObject(Render.pen);
    Render.pen = HPEN();
  }
  if (Render.brush) {
    SelectObject(Render.dc, GetStockObject(BLACK_BRUSH));
    DeleteObject(Render.brush);
    Render.brush = HBRUSH();
  }
  if (Render.font) {
    SelectObject(Render.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(Render.font);
    Render.font = HFONT();
  }
}
