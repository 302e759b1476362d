/*
 * Paints colour swatches, button frames and dash samples into a device context. DrawColorSwatch
 * turns a colour value into a screen colour, gets a brush from SwatchBrush and fills the item,
 * sunken or flat as the 3-D look asks. The application palette, when there is one, is selected
 * before the first drawing and restored after the last. Pens and brushes created here are deleted
 * here, once they are out of the device context.
 */
#include "app/swatches.h"

#include <algorithm>

#include "base/preferences.h"
#include "base/threedlook.h"
#include "render/palette.h"

namespace {

constexpr int kDashInset = 4;
constexpr int kDashPairs = 4;
constexpr int kButtonInset = 3;
constexpr int kPaletteDisplayColours = 256;

COLORREF ScreenColour(const ColorValue* colour) {
  DisplayColor d;
  CmykToRgbk(colour, &d);
  return DisplayScreenColor(d);
}

// LineTo leaves out the end point, so callers pass one past the last pixel they want.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

HBRUSH SwatchBrush(COLORREF colour, int16_t paletteIndex, bool* owned) {
  *owned = true;
  // On a 256-colour display the swatch's own palette entry is changed to the colour and the brush
  // refers to it by index. A negative index means no entry is set aside.
  if (DisplayColors == kPaletteDisplayColours && paletteIndex >= 0 && AppPalette.palette) {
    AnimatePaletteEntry(paletteIndex, colour, PC_RESERVED);
    return CreateSolidBrush(PALETTEINDEX(paletteIndex));
  }
  if (FramePreferences.dither) return CreatePaletteBrush(colour);
  return CreateSolidBrush(colour);
}

void DottedFrame(HDC dc, const RECT& r) {
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, dotted);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(dotted);
}

}  // namespace

void DrawColorSwatch(const DRAWITEMSTRUCT* item, const ColorValue* colour, int16_t coloured, int16_t paletteIndex) {
  if (!item || !item->hDC) return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  bool palette = AppPalette.palette != HPALETTE();
  if (palette) SelectRealizePalette(dc);
  bool owned = false;
  // The white stock brush leaves owned false, so it is not deleted below.
  HBRUSH brush = coloured ? SwatchBrush(ScreenColour(colour), paletteIndex, &owned)
                          : HBRUSH(GetStockObject(WHITE_BRUSH));
  if (ThreeDLookOn()) {
    // The box gets r by address; the fill and the dotted frame use r as it leaves it.
    DrawSunkenBox(dc, &r);
    FillRect(dc, &r, brush);
  } else {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(coloured ? BLACK_PEN : NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
  }
  if (!coloured) DottedFrame(dc, r);
  if (owned) DeleteObject(brush);
  if (palette) RestoreOldPalette(dc);
}

void DrawButtonFrame(HDC dc, RECT* rect, BOOL inset, BOOL exclude) {
  SaveDC(dc);
  RECT r = *rect;
  RECT inner{r.left + kButtonInset, r.top + kButtonInset, r.right - kButtonInset, r.bottom - kButtonInset};
  // Keeps the middle of the button unpainted; RestoreDC lifts the exclusion again.
  if (exclude) ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  HBRUSH outline = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  FrameRect(dc, &r, outline);
  DeleteObject(outline);
  RECT face{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  HBRUSH faceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &face, faceBrush);
  DeleteObject(faceBrush);
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  Line(dc, face.left, face.top, face.right - 1, face.top, light);
  Line(dc, face.left, face.top, face.left, face.bottom - 1, light);
  // The shadow lines run one pixel further than the light ones and take the shared corners: for a
  // 20 by 20 button at 0,0 the light top covers x 1 to 17, the shadow bottom x 1 to 18.
  Line(dc, face.left, face.bottom - 1, face.right, face.bottom - 1, shadow);
  Line(dc, face.right - 1, face.top, face.right - 1, face.bottom, shadow);
  RestoreDC(dc, -1);
  if (inset) *rect = inner;
}

void DrawDashSample(HDC dc, int left, int top, int right, int bottom, const uint8_t* dash) {
  const int start = left + kDashInset, end = right - kDashInset, mid = (top + bottom) / 2;
  if (end <= start) return;
  HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
  auto dashAt = [&](int x0, int x1) {
    RECT r{x0, mid - 1, x1, mid + 1};
    FillRect(dc, &r, black);
  };
  // No pattern gives a solid line. This test also guarantees a first dash above zero, without
  // which the loop below would restart for ever.
  if (!dash || dash[0] == 0) {
    dashAt(start, end);
    return;
  }
  // With left 0, right 40 and a pattern of 8 on, 4 off, dashes fall at 4-12, 16-24 and 28-36; the
  // next would start at 40 and ends the loop.
  int x = start;
  for (int pair = 0;; pair = (pair + 1) % kDashPairs) {
    int on = dash[2 * pair], off = dash[2 * pair + 1];
    // An empty dash ends the pattern: it starts again at the first pair.
    if (on == 0) {
      // The loop's own step turns -1 into pair 0.
      pair = -1;
      continue;
    }
    // A dash that does not fit whole is dropped, not shortened.
    if (x + on > end) break;
    dashAt(x, x + on);
    x += on + off;
  }
}

void DrawDashItem(const uint8_t* dash, HBRUSH brush, const DRAWITEMSTRUCT* item, RECT rect) {
  if (!item || !item->hDC) return;
  if (brush) FillRect(item->hDC, &rect, brush);
  DrawDashSample(item->hDC, rect.left, rect.top, rect.right, rect.bottom, dash);
}
