// Scattered-shape textured fills: Spatter (circles), Confetti (squares) and
// Chips (triangles) strewn at random over the fill box on a background of
// the second colour. The generator is seeded with 1 at every fill, so the
// same box and parameters always show the same shapes.
#include "base/busy.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "render/hooks.h"
#include "render/outputpalette.h"
#include "render/random.h"
#include "render/textures.h"
#include "render/views.h"

namespace {

// The area counts 4096 square units to a unit, and is capped so that a
// huge box does not strew shapes without end.
constexpr int kAreaShift = 12;
constexpr int32_t kLargestArea = 43000;
constexpr int kRadiusShift = 4;
constexpr int kSizeCentre = 128;
constexpr int kParamDensity = 0, kParamSize = 1, kParamHueScatter = 2, kParamValueScatter = 3;
// Flag of the parameter atom: colours from a reference bitmap get their
// saturation doubled.
constexpr uint16_t kDoubleSaturation = 0x04;
constexpr int16_t kHueTurn = 360, kLargestHsl = 200;

int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

struct Hsl {
  int16_t h, s, l;
};

Hsl HslOf(COLORREF c) {
  Hsl out{};
  RgbToHsl(GetRValue(c), GetGValue(c), GetBValue(c), &out.h, &out.s, &out.l);
  return out;
}

COLORREF RgbOf(const Hsl& c) {
  int16_t r, g, b;
  HslToRgb(c.h, c.s, c.l, &r, &g, &b);
  return RGB(r, g, b);
}

void PaintBackground(HDC dc, POINT a, POINT b) {
  HBRUSH brush = RenderServices.createPaletteBrush(TextureFill.color2);
  if (!brush) return;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, brush);
  // With the null pen a rectangle leaves out its right and bottom edges.
  Rectangle(dc, a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, (a.x > b.x ? a.x : b.x) + 1, (a.y > b.y ? a.y : b.y) + 1);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, oldPen);
  DeleteObject(brush);
}

// The colour of one shape before the scatter, and its hue, saturation and
// lightness: the reference bitmap's under it, else the shape colour.
struct ShapeColour {
  COLORREF rgb;
  Hsl hsl;
};

ShapeColour ShapeBase(short x, short y, const ShapeColour& shape) {
  if (!TextureFill.reference) return shape;
  POINT page{};
  if (TextureFill.viewSlot >= 0) {
    short out[2];
    DeviceToPagePoint(TextureFill.viewSlot, x, y, out);
    page = POINT{out[0], out[1]};
  } else {
    UnscalePoint(x, y, &page, TextureFill.scale);
  }
  int32_t c = RenderServices.bitmapColorAt(short(page.x), short(page.y));
  ShapeColour base = c < 0 ? shape : ShapeColour{COLORREF(c), HslOf(COLORREF(c))};
  if (TextureFill.flags & kDoubleSaturation) {
    base.hsl.s = int16_t(base.hsl.s * 2 > kLargestHsl ? kLargestHsl : base.hsl.s * 2);
    base.rgb = RgbOf(base.hsl);
  }
  return base;
}

COLORREF Scattered(const Hsl& base, COLORREF plain) {
  int16_t hueScatter = TextureFill.params[kParamHueScatter], valueScatter = TextureFill.params[kParamValueScatter];
  if (!hueScatter && !valueScatter) return plain;
  Hsl c = base;
  c.h = int16_t(base.h + UniformOffset(hueScatter));
  if (c.h < 0)
    c.h = int16_t(c.h + kHueTurn);
  else if (c.h > kHueTurn)
    c.h = int16_t(c.h - kHueTurn);
  int l = base.l + UniformOffset(int16_t(valueScatter / 2));
  c.l = int16_t(l < 0 ? 0 : l > kLargestHsl ? kLargestHsl : l);
  return RgbOf(c);
}

void DrawShape(HDC dc, short style, int x, int y, int r, COLORREF colour) {
  if (r <= 0) {
    SetPixel(dc, x, y, colour);
    return;
  }
  if (style == TS_SPATTER) {
    Ellipse(dc, x - r, y - r, x + r, y + r);
  } else if (style == TS_CONFETTI) {
    Rectangle(dc, x - r, y - r, x + r, y + r);
  } else {
    const POINT triangle[4] = {{x - r, y + r}, {x + r, y + r}, {x, y - r}, {x - r, y + r}};
    Polygon(dc, triangle, 4);
  }
}

}  // namespace

uint16_t ScatterShapeCount(int32_t boxWidth, int32_t boxHeight, uint8_t density, uint8_t size) {
  int32_t area = (Abs(boxWidth) * Abs(boxHeight)) >> kAreaShift;
  if (area > kLargestArea) area = kLargestArea;
  // Small shapes come denser, large ones sparser.
  int32_t d = density, m = (kSizeCentre - size) / 2;
  if (Abs(m) < d) d += m;
  if (d < 1) d = 1;
  return uint16_t(d * area / 256);
}

uint16_t ScatterShapeFill(HDC dc, uint32_t origin, uint32_t corner, short boxWidth, short boxHeight) {
  if (!dc) return 0;
  POINT a{PointX(origin), PointY(origin)}, b{PointX(corner), PointY(corner)};
  PaintBackground(dc, a, b);
  const uint8_t size = TextureFill.params[kParamSize];
  const int32_t spanX = Abs(b.x - a.x), spanY = Abs(b.y - a.y);
  int32_t largest = ((spanX >> kRadiusShift) * size) / 256;
  if (largest < 1) largest = 1;
  const uint16_t count = ScatterShapeCount(boxWidth, boxHeight, TextureFill.params[kParamDensity], size);
  const ShapeColour shape{TextureFill.color1, HslOf(TextureFill.color1)};
  const int sx = b.x < a.x ? -1 : 1, sy = b.y < a.y ? -1 : 1;

  SeedRandom(1);
  ResetBrushCache();
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  uint16_t stopped = 0;
  for (uint16_t i = 0; i < count && !stopped; ++i) {
    int32_t r = NextRandom() * largest / kRandomMax;
    int32_t x = a.x + sx * (NextRandom() * spanX / kRandomMax);
    int32_t y = a.y + sy * (NextRandom() * spanY / kRandomMax);
    ShapeColour base = ShapeBase(short(x), short(y), shape);
    COLORREF colour = RenderServices.separateRgbColor(Scattered(base.hsl, base.rgb));
    SelectCachedBrush(dc, colour);
    DrawShape(dc, TextureFill.style, int(x), int(y), int(r), colour);
    stopped = CheckUserAbort();
  }
  ReleaseCachedBrush(dc);
  SelectObject(dc, oldPen);
  return stopped;
}
