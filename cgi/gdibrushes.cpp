// The pens and brushes the built-in device draws with: made from the
// current frame's resolved attributes, selected into the output DC, and
// kept while the next primitive wants the same ones.
#include "cgi/gdihandlers.h"

#include <cgipacket.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace cgi {

namespace {

// Matches no kind that UseBrush is called with, so storing it in the cache forces the next request
// to make a new brush.
constexpr int16_t kBrushNone = -1;
// Lies outside the interior styles, so this brush has a cache key of its own beside that of a
// solid interior in the same colour.
constexpr int16_t kBrushHatchBackground = 7;  // the solid brush under a private hatch
constexpr uint16_t kMissingPatternMessage = 12402;
constexpr int kDibHeaderBytes = 40;

// Without a setup, lines count as drawn by the device.
int16_t LineMode() {
  GdiDrawState* s = TheDrawState();
  return s->setup ? s->setup->lineMode : int16_t(kLineDevice);
}

int16_t FillMode() {
  GdiDrawState* s = TheDrawState();
  return s->setup ? s->setup->fillMode : int16_t(kFillDevice);
}

// Type 1 and every type not listed get a solid pen.
int PenStyleOf(int16_t type) {
  switch (type) {
    case 2: return PS_DASH;
    case 3: return PS_DOT;
    case 4: return PS_DASHDOT;
    case 5: return PS_DASHDOTDOT;
    case -1: return PS_DASHDOTDOT;
    case -2: return PS_DOT;
    case -3: return PS_DASHDOT;
  }
  return PS_SOLID;
}

// Selects a pen of the description unless the frame's pen is that one.
void UsePen(int16_t style, int16_t width, int16_t color) {
  GdiDrawState* s = TheDrawState();
  GdiAttributeFrame& f = CurrentFrame();
  // The cache record is filled in the order width, style, colour, which differs from the order of
  // the parameters.
  GdiPenCache wanted{width, style, color};
  if (f.pen && std::memcmp(&wanted, &s->penCache, sizeof wanted) == 0) return;
  HPEN pen = style == PS_NULL ? CreatePen(PS_NULL, 0, 0) : CreatePen(style, width, ColorIndexToRgb(color));
  // The new pen must be selected before the old one is deleted, because GDI does not delete a pen
  // that is still selected into a DC. On failure the old pen and its cache entry both stay in
  // force.
  if (!pen || !SelectObject(s->outputDc, pen)) {
    if (pen) DeleteObject(pen);
    _PUSH_ER(CGI_ERR_GDI);
    return;
  }
  if (f.pen) DeleteObject(f.pen);
  f.pen = pen;
  s->penCache = wanted;
}

// Selects a brush made by make() unless the frame's brush has the
// description already.
template <typename Make>
void UseBrush(int16_t kind, int16_t color, int16_t index, Make make) {
  GdiDrawState* s = TheDrawState();
  GdiAttributeFrame& f = CurrentFrame();
  // make() runs only on a miss. The handle is tested as well, since after UseNullBrush the frame
  // owns no brush whatever the cache says.
  if (f.brush && s->brushCache.kind == kind && s->brushCache.color == color && s->brushCache.index == index) return;
  HBRUSH brush = make();
  if (!brush || !SelectObject(s->outputDc, brush)) {
    if (brush) DeleteObject(brush);
    _PUSH_ER(CGI_ERR_GDI);
    return;
  }
  if (f.brush) DeleteObject(f.brush);
  f.brush = brush;
  s->brushCache = {kind, color, index};
}

// The stock brush is not owned by the frame, so the handle is cleared rather than stored;
// otherwise a later change of brush would try to delete it.
void UseNullBrush() {
  GdiDrawState* s = TheDrawState();
  GdiAttributeFrame& f = CurrentFrame();
  if (!SelectObject(s->outputDc, GetStockObject(NULL_BRUSH))) _PUSH_ER(CGI_ERR_GDI);
  if (f.brush) DeleteObject(f.brush);
  f.brush = HBRUSH();
  s->brushCache.kind = kBrushNone;
}

// A packed DIB of the pattern: header, colour table from the palette
// table for precisions below 24, then the rows.
HGLOBAL PackedPatternDib(const GdiPatternEntry& e, const uint8_t* rows) {
  GdiDrawState* s = TheDrawState();
  uint32_t colors = 0;
  // With precision 8 and a palette mark of 16, the table gets 16 entries and the rows start at
  // byte 40 + 4 * 16 = 104. At precision 24 there is no table and they start at byte 40.
  if (e.precision < 24) colors = std::min<uint32_t>(s->paletteMark, 1u << e.precision);
  uint32_t rowBytes = PatternStride(e.width, e.precision) * uint32_t(e.height);
  HGLOBAL h = GlobalAlloc(GHND, kDibHeaderBytes + 4 * colors + rowBytes);
  auto* p = h ? static_cast<uint8_t*>(GlobalLock(h)) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return HGLOBAL();
  }
  BITMAPINFOHEADER header{};
  header.biSize = kDibHeaderBytes;
  header.biWidth = e.width;
  header.biHeight = e.height;
  header.biPlanes = 1;
  header.biBitCount = WORD(e.precision);
  header.biClrUsed = colors;
  std::memcpy(p, &header, kDibHeaderBytes);
  for (uint32_t i = 0; i < colors; ++i) {
    const uint8_t* rgb = s->colorTable + 3 * i;
    // The palette table holds red, green, blue; a DIB colour entry wants blue first and a zero
    // fourth byte.
    uint8_t quad[4] = {rgb[2], rgb[1], rgb[0], 0};
    std::memcpy(p + kDibHeaderBytes + 4 * i, quad, 4);
  }
  std::memcpy(p + kDibHeaderBytes + 4 * colors, rows, rowBytes);
  GlobalUnlock(h);
  return h;
}

HBRUSH MakePatternBrush(int16_t index) {
  GdiDrawState* s = TheDrawState();
  GdiAttributeFrame& f = CurrentFrame();
  bool missing = false;
  HGLOBAL block = FindPattern(index, &missing);
  // A missing pattern is reported, but drawing goes on with whatever block the lookup returned;
  // only a null block or a failed lock ends in a null brush.
  if (missing) _MESSAGE(int16_t(kMissingPatternMessage), index, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  auto* at = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  if (!at) return HBRUSH();
  GdiPatternEntry e;
  std::memcpy(&e, at, sizeof e);
  const uint8_t* rows = at + sizeof e;
  HBRUSH brush;
  // A positive precision makes a coloured DIB brush with its colours fixed at creation. Otherwise
  // the rows become a monochrome bitmap, which takes its colours from the DC at drawing time.
  if (e.precision > 0) {
    HGLOBAL dib = PackedPatternDib(e, rows);
    brush = dib ? CreateDIBPatternBrush(dib, DIB_RGB_COLORS) : HBRUSH();
    if (dib) GlobalFree(dib);
    // Read later by SetPatternColors, including when the cached brush is reused and this function
    // does not run.
    s->oneBitPattern = 0;
  } else {
    HBITMAP bitmap = CreateBitmap(e.width, e.height, 1, 1, rows);
    brush = bitmap ? CreatePatternBrush(bitmap) : HBRUSH();
    if (f.patternBitmap) DeleteObject(f.patternBitmap);
    f.patternBitmap = bitmap;
    s->oneBitPattern = 1;
  }
  GlobalUnlock(block);
  // The brush now reflects the current colour table, so SelectFillBrush need not discard it again
  // until the table changes.
  s->colorTableChanged = 0;
  return brush;
}

}  // namespace

void SetDcBackgroundColor(int16_t index) {
  GdiDrawState* s = TheDrawState();
  GdiAttributeFrame& f = CurrentFrame();
  if (f.dcBackColor == index) return;
  if (SetBkColor(s->outputDc, ColorIndexToRgb(index)) == CLR_INVALID) {
    _PUSH_ER(CGI_ERR_GDI);
    return;
  }
  // Recorded only after success, so a failed call is tried again next time.
  f.dcBackColor = index;
}

namespace {

void SetDcTextColor(int16_t index) {
  GdiDrawState* s = TheDrawState();
  GdiAttributeFrame& f = CurrentFrame();
  if (f.dcTextColor == index) return;
  if (SetTextColor(s->outputDc, ColorIndexToRgb(index)) == CLR_INVALID) {
    _PUSH_ER(CGI_ERR_GDI);
    return;
  }
  f.dcTextColor = index;
}

// Under emulation, type 1 at width 5 passes; at width 6 it passes only with a join other than 0 or
// 2.
bool EdgeDrawnByDevice() {
  const GdiAttributeFrame& f = CurrentFrame();
  return LineMode() == kLineDevice || (f.outlineType == 1 && f.outlineWidth <= 5) || (f.join != 0 && f.join != 2);
}

}  // namespace

bool LineDrawnByDevice() {
  GdiDrawState* s = TheDrawState();
  const GdiAttributeFrame& f = CurrentFrame();
  int16_t type = f.outlineType, width = f.outlineWidth;
  // In this mode line ends and caps are not looked at, and a solid line wider than 5 can still go
  // to the device through its join.
  if (s->lineEmulation == 2)
    return LineMode() == kLineDevice || (type == 1 && width <= 5) || (type == 1 && f.join != 0 && f.join != 2);
  if (LineMode() == kLineDevice) return true;
  if (type <= 0) return false;  // private dash styles are always emulated
  // GDI's dashed pens work only at width 1 or less, so type 2 at width 2 is emulated while type 1
  // is accepted up to width 5.
  if (!((type > 1 && width < 2) || (type == 1 && width <= 5))) return false;
  if (s->lineEmulation == 1) return true;
  // Beyond this point the line qualifies by type and width, but any line end, or a cap of type 1
  // or 4 with a factor above 1, still demands emulation.
  if (f.startEnd.type != 0 || f.endEnd.type != 0) return false;
  for (const GdiEndRecord* cap : {&f.startCap, &f.endCap})
    if ((cap->type == 1 || cap->type == 4) && (cap->factor1 > 1.0 || cap->factor2 > 1.0)) return false;
  return true;
}

int HatchStyleOfIndex(int16_t index) {
  switch (index) {
    case 1: case -1: case -11: case -21: case -30: case -31: case -37:
      return HS_HORIZONTAL;
    case 2: case -2: case -12: case -22: case -32:
      return HS_VERTICAL;
    case 3: case -3: case -13: case -23:
      return HS_BDIAGONAL;
    case 5: case -5: case -15: case -20: case -25:
      return HS_CROSS;
    case 6: case -6: case -7: case -8: case -9: case -10: case -16: case -26: case -36:
      return HS_DIAGCROSS;
  }
  // Unlisted indices from -37 to 6, such as 4 or -14, become forward diagonals; anything outside
  // that range falls back to horizontal.
  return index >= -37 && index <= 6 ? HS_FDIAGONAL : HS_HORIZONTAL;
}

// Indices -16 to -11 go to GDI even when fills are emulated.
bool GdiDrawsHatch(int16_t hatchIndex) { return (hatchIndex >= -16 && hatchIndex <= -11) || FillMode() == kFillDevice; }

void SelectLinePen() {
  const GdiAttributeFrame& f = CurrentFrame();
  UsePen(int16_t(PenStyleOf(f.outlineType)), f.outlineWidth, f.outlineColor);
}

// Returns true when the selected pen already draws the edge as the device should; false means the
// pen only outlines the interior or the edge needs emulation.
bool SelectEdgePen(int16_t interiorStyle) {
  GdiDrawState* s = TheDrawState();
  const GdiAttributeFrame& f = CurrentFrame();
  if (f.edgeVisible && (f.fillColor == f.outlineColor || f.outlineType == 1)) {
    SelectLinePen();
    return EdgeDrawnByDevice();
  }
  // Reached, for example, by a visible edge of type 2 in colour 5 around a fill of colour 3: the
  // pen becomes solid, one wide, in colour 3. The null pen passes colour 0 so that its cache key
  // stays the same for every fill.
  bool solid = f.edgeVisible || interiorStyle == kInteriorHollow || s->lineEmulation == 1;
  UsePen(int16_t(solid ? PS_SOLID : PS_NULL), 1, solid ? f.fillColor : int16_t(0));
  return false;
}

void SelectFillBrush() {
  GdiDrawState* s = TheDrawState();
  const GdiAttributeFrame& f = CurrentFrame();
  // A style without a case, such as kInteriorEmpty, leaves the selected brush as it is.
  switch (f.interiorStyle) {
    case kInteriorHollow:
      UseNullBrush();
      return;
    case kInteriorSolid:
    case kInteriorInterpolated:
      UseBrush(kInteriorSolid, f.fillColor, 0, [&] { return CreateSolidBrush(ColorIndexToRgb(f.fillColor)); });
      return;
    case kInteriorPattern: {
      // A coloured pattern brush has the old table's colours built in, and its cache key holds
      // only the pattern index, so the key must be spoiled here.
      if (s->colorTableChanged) s->brushCache.kind = kBrushNone;
      UseBrush(kInteriorPattern, 0, f.patternIndex, [&] { return MakePatternBrush(f.patternIndex); });
      // Needed even on a cache hit: the fill and auxiliary colours are not part of the pattern's
      // key and may have changed.
      SetPatternColors();
      return;
    }
    case kInteriorHatch:
      // A hatch GDI cannot take over gets only its background here: nothing when the background
      // mode is 1, otherwise a solid brush in the auxiliary colour.
      if (GdiDrawsHatch(f.hatchIndex)) {
        UseBrush(kInteriorHatch, f.fillColor, f.hatchIndex,
                 [&] { return CreateHatchBrush(HatchStyleOfIndex(f.hatchIndex), ColorIndexToRgb(f.fillColor)); });
      } else if (f.backgroundMode == 1) {
        UseNullBrush();
      } else {
        UseBrush(kBrushHatchBackground, f.auxColor, 0, [&] { return CreateSolidBrush(ColorIndexToRgb(f.auxColor)); });
      }
      return;
  }
}

// GDI paints the gaps of a hatch brush in the DC's background colour when its background mode is
// opaque, so the auxiliary colour has to be set there.
void SetHatchBackground() {
  const GdiAttributeFrame& f = CurrentFrame();
  if (f.interiorStyle == kInteriorHatch && f.backgroundMode == 0) SetDcBackgroundColor(f.auxColor);
}

// A one-bit pattern shows its set cells in the DC's background colour and
// its clear cells in the text colour.
void SetPatternColors() {
  GdiDrawState* s = TheDrawState();
  GdiAttributeFrame& f = CurrentFrame();
  // Coloured patterns carry their own colours and leave the DC's alone.
  if (!s->oneBitPattern) return;
  f.wantedBackColor = f.fillColor;
  f.wantedTextColor = f.auxColor;
  SetDcBackgroundColor(f.wantedBackColor);
  SetDcTextColor(f.wantedTextColor);
}

}  // namespace cgi
