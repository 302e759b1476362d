// The plain screen forms of the special fills.
#include "render/fills.h"

#include "model/atoms.h"
#include "render/hooks.h"
#include "render/strokes.h"

namespace {

constexpr COLORREF kNoFillColour = RGB(128, 128, 128);

// The first colour atom behind the fill's parameter atom, within object.
COLORREF FirstFillColour(const uint16_t* object, const uint16_t* fill) {
  if (!object || !fill) return kNoFillColour;
  const uint16_t* end = object + AtomLength(object);
  if (fill < object || end - fill < 2) return kNoFillColour;
  uint16_t length = AtomLength(fill);
  if (length < 2 || length > end - fill) return kNoFillColour;
  const uint16_t* colour = fill + length;
  if (end - colour < kSolidFillWords || AtomTypeByte(colour) != AT_FILL || AtomLength(colour) < kSolidFillWords)
    return kNoFillColour;
  return DisplayFormColor(colour, kColorDisplayByte);
}

uint16_t PaintPolygon(HDC dc, COLORREF colour, const POINT* points, short k) {
  if (!dc || !points || k < 2) return 0;
  HBRUSH brush = RenderServices.createPaletteBrush(colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush ? HGDIOBJ(brush) : GetStockObject(GRAY_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  int oldMode = SetPolyFillMode(dc, ALTERNATE);
  Polygon(dc, points, k + 1);
  SetPolyFillMode(dc, oldMode);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (brush) DeleteObject(brush);
  return 0;
}

}  // namespace

COLORREF DisplayFormColor(const uint16_t* atom, int byteOffset) {
  int blue = AtomByte(atom, byteOffset), black = AtomByte(atom, byteOffset + 1);
  int red = AtomByte(atom, byteOffset + 2), green = AtomByte(atom, byteOffset + 3);
  auto less = [black](int v) { return v > black ? v - black : 0; };
  return RGB(less(red), less(green), less(blue));
}

short TextureNumber(const uint16_t* fill) {
  if (!fill || AtomLength(fill) <= kTexStyle) return 0;
  return AtomShort(fill, kTexStyle);
}

uint16_t RenderGradientFill(HDC dc, const uint16_t* object, const uint16_t* fill, const POINT* points, short k, double,
                            short, short, short) {
  return PaintPolygon(dc, FirstFillColour(object, fill), points, k);
}

uint16_t RenderRadialFill(HDC dc, const uint16_t* object, const uint16_t* fill, const POINT* points, short k, double,
                          short, short, short) {
  return PaintPolygon(dc, FirstFillColour(object, fill), points, k);
}
