/*
 * Converts colours between four inks with a tint, RGB with or without a separate black, a packed
 * 32-bit form, HSV and HSL. Inks, tint, saturation, value and lightness run from 0 to 200,
 * channels from 0 to 255 and hue in degrees. RGB is the hub: the routes between inks and HSV or
 * HSL pass through it. No state is kept, but results are truncated to integers, so the constants,
 * the rounding term and the order of factors all affect the numbers.
 */
#include "model/colormodel.h"

#include <cmath>
#include <cstring>


namespace {

// 255/200, 200/255 and 1/255 as the conversions have always used them; the
// exact decimals matter because results are truncated.
constexpr double kInkToByte = 1.275;
// Slightly below 200/255, yet a full channel still reaches full ink once kRound is added: 255 *
// 0.784 + 0.499 = 200.419, which truncates to 200.
constexpr double kByteToInk = 0.784;
constexpr double kOneOver255 = 0.00392156862745098;
// Being just under one half, it sends exact halves down: 2.5 becomes 2.999 and truncates to 2.
constexpr double kRound = 0.499;

int Trunc(double x) { return static_cast<int>(x); }

int16_t Min3(int16_t a, int16_t b, int16_t c) {
  int16_t m = a < b ? a : b;
  return m < c ? m : c;
}

// Sector index and fraction of a hue for the HSV and HSL inverses; hue 360
// is the same direction as hue 0.
void HueSector(int16_t hue, int* sector, double* fraction) {
  double h = hue == 360 ? 0.0 : hue * 0.016666666666666666;
  // Hue 210 gives h = 3.5, hence sector 3 and fraction 0.5.
  int i = static_cast<int>(std::floor(h));
  *sector = i;
  *fraction = h - i;
}

int16_t ToByteChannel(double x) { return static_cast<int16_t>(Trunc(255.0 * x + kRound)); }

}  // namespace

void InitWhiteColor(ColorValue* value) { *value = ColorValue{0, 0, 0, 0, 200, 128}; }

void InitBlackColor(ColorValue* value) { *value = ColorValue{0, 0, 200, 0, 200, 128}; }

uint32_t PackDisplayColor(const DisplayColor& d) {
  // Widening to 32 bits before the shift keeps a green of 128 or more out of the sign bit of an
  // int.
  return uint32_t(d.blue) | uint32_t(d.black) << 8 | uint32_t(d.red) << 16 | uint32_t(d.green) << 24;
}

DisplayColor UnpackDisplayColor(uint32_t p) {
  return DisplayColor{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}

// Black stays a channel of its own here and is not taken off the others; DisplayScreenColor does
// that. Cyan 200 at tint 100 gives 127.5, truncated to 127, so red becomes 128.
void CmykToRgbk(const ColorValue* v, DisplayColor* d) {
  double t = v->tint * 0.005;
  // No rounding term here, and the factors in this order: the stored display
  // forms of existing drawings were computed this way.
  d->red = uint8_t(255 - Trunc(v->cyan * t * kInkToByte));
  d->green = uint8_t(255 - Trunc(v->magenta * kInkToByte * t));
  d->blue = uint8_t(255 - Trunc(v->yellow * kInkToByte * t));
  d->black = uint8_t(Trunc(v->black * kInkToByte * t));
}

COLORREF DisplayScreenColor(const DisplayColor& d) {
  // The difference is held at 0 before the cast, as a negative value would wrap to a bright
  // channel. Red 200 with black 60 gives 140.
  auto less = [&](int v) { return static_cast<BYTE>(v > d.black ? v - d.black : 0); };
  return RGB(less(d.red), less(d.green), less(d.blue));
}

// A display colour that has black keeps its inks as converted. Without black, red 155, green 105
// and blue 55 convert to inks 78, 118 and 157; with a factor of 0.5, 39 of the common 78 moves to
// black, leaving 39, 79 and 118.
void RgbkToCmyk(uint32_t display, ColorValue* v, float blackFactor) {
  DisplayColor d = UnpackDisplayColor(display);
  int cyan = Trunc((255 - d.red) * kByteToInk + kRound);
  int magenta = Trunc((255 - d.green) * kByteToInk + kRound);
  int yellow = Trunc((255 - d.blue) * kByteToInk + kRound);
  int black = Trunc(d.black * kByteToInk + kRound);
  if (black == 0) {
    // Without a black of its own the colour gets black generated from the
    // common part of its inks; a full black of all three becomes pure black.
    int g = cyan < magenta ? cyan : magenta;
    if (yellow < g) g = yellow;
    if (g > 200) g = 200;
    if (g != 200) g = Trunc(g * static_cast<double>(blackFactor));
    black = g;
    cyan -= g;
    magenta -= g;
    yellow -= g;
  }
  v->magenta = uint8_t(magenta);
  v->cyan = uint8_t(cyan);
  v->black = uint8_t(black);
  v->yellow = uint8_t(yellow);
  v->tint = 200;
  v->marker = 128;
}

// Unlike CmykToRgbk this rounds, and it subtracts black from each channel at once, stopping at 0.
// Cyan 100 and black 40 at tint 200 give red 128 - 51 = 77 and green 255 - 51 = 204.
void CmykToRgb(int16_t cyan, int16_t magenta, int16_t yellow, int16_t black, int16_t tint, int16_t,
               int16_t* red, int16_t* green, int16_t* blue) {
  double t = tint * 0.005;
  int r = 255 - Trunc(t * cyan * kInkToByte + kRound);
  int g = 255 - Trunc(t * magenta * kInkToByte + kRound);
  int b = 255 - Trunc(t * yellow * kInkToByte + kRound);
  int k = Trunc(t * black * kInkToByte + kRound);
  *red = static_cast<int16_t>(r < k ? 0 : r - k);
  *green = static_cast<int16_t>(g < k ? 0 : g - k);
  *blue = static_cast<int16_t>(b < k ? 0 : b - k);
}

void RgbToCmyk(int16_t red, int16_t green, int16_t blue, double blackFactor, int16_t* cyan, int16_t* magenta,
               int16_t* yellow, int16_t* black, int16_t* tint, int16_t* sixth) {
  int16_t c = static_cast<int16_t>(Trunc((255 - red) * kByteToInk + kRound));
  int16_t m = static_cast<int16_t>(Trunc((255 - green) * kByteToInk + kRound));
  int16_t y = static_cast<int16_t>(Trunc((255 - blue) * kByteToInk + kRound));
  // A factor from 0 to 1 keeps k at or below the smallest ink, so none of the three subtractions
  // goes negative.
  int16_t k = static_cast<int16_t>(Trunc(Min3(c, m, y) * blackFactor + kRound));
  *cyan = static_cast<int16_t>(c - k);
  *magenta = static_cast<int16_t>(m - k);
  *yellow = static_cast<int16_t>(y - k);
  *black = k;
  *tint = 200;
  *sixth = 0;
}

void RgbToCmykBlackLimit(int16_t red, int16_t green, int16_t blue, int16_t blackLimit, int16_t* cyan,
                         int16_t* magenta, int16_t* yellow, int16_t* black, int16_t* tint, int16_t* sixth) {
  int16_t top = red > green ? red : green;
  if (blue > top) top = blue;
  // The black that moving the whole common ink would give. For a grey of 127 it is 100, so a limit
  // of 50 yields a factor of 0.5 and a black of 50.
  int kk = Trunc((255 - top) * kOneOver255 * 200);
  // The last branch is reached with kk 0 and a limit of 0 or less, where the division would be by
  // zero.
  double factor;
  if (kk < blackLimit)
    factor = 1.0;
  else if (kk > 0)
    factor = static_cast<double>(blackLimit) / kk;
  else
    factor = 0.0;
  RgbToCmyk(red, green, blue, factor, cyan, magenta, yellow, black, tint, sixth);
}

void RgbToHsv(int16_t red, int16_t green, int16_t blue, int16_t* hue, int16_t* saturation, int16_t* value) {
  double r = red * kOneOver255, g = green * kOneOver255, b = blue * kOneOver255;
  double max = r > g ? r : g;
  if (b > max) max = b;
  double min = r < g ? r : g;
  if (b < min) min = b;
  double v = max;
  double s = max == 0 ? 0.0 : (max - min) / max;
  double d = max - min;
  double h = 0.0;
  // For greys d is 0, so they skip the divisions and keep hue 0.
  if (s != 0) {
    // Three independent tests, the later overwriting the earlier when two
    // channels share the maximum.
    if (max == r) h = (g - b) / d;
    if (max == g) h = (b - r) / d + 2.0;
    if (max == b) h = (r - g) / d + 4.0;
    h = 60 * h;
    // Rounding can still bring the result up to 360: red 255, green 0, blue 2 gives 359.53, stored
    // as 360. HueSector accepts that value.
    if (h < 0) h += 360;
  }
  *hue = static_cast<int16_t>(Trunc(kRound + h));
  *saturation = static_cast<int16_t>(Trunc(200 * s + kRound));
  *value = static_cast<int16_t>(Trunc(200 * v + kRound));
}

void RgbToHsl(int16_t red, int16_t green, int16_t blue, int16_t* hue, int16_t* saturation, int16_t* lightness) {
  double r = red * kOneOver255, g = green * kOneOver255, b = blue * kOneOver255;
  double max = r > g ? r : g;
  if (b > max) max = b;
  double min = r < g ? r : g;
  if (b < min) min = b;
  double l = (min + max) * 0.5;
  double s = 0.0, h = 0.0;
  if (max != min) {
    double d = max - min;
    // The divisor is the largest spread possible at this lightness, so a colour with a channel at
    // 0 or at full can reach 200. It cannot be 0 here, because max and min differ.
    s = l <= 0.5 ? d / (max + min) : d / (2.0 - (max + min));
    if (max == r)
      h = (g - b) / d;
    else if (max == g)
      h = (b - r) / d + 2.0;
    else if (max == b)
      h = (r - g) / d + 4.0;
    h = 60 * h;
    if (h < 0) h += 360;
  }
  *hue = static_cast<int16_t>(Trunc(kRound + h));
  *saturation = static_cast<int16_t>(Trunc(200 * s + kRound));
  *lightness = static_cast<int16_t>(Trunc(200 * l + kRound));
}

void HsvToRgb(int16_t hue, int16_t saturation, int16_t value, int16_t* red, int16_t* green, int16_t* blue) {
  double s = saturation * 0.005;
  double v = value * 0.005;
  double r, g, b;
  if (s == 0) {
    r = g = b = v;
  } else {
    int i;
    double f;
    HueSector(hue, &i, &f);
    // p is the lowest channel, q falls and t rises across the sector. Hue 30 at full saturation
    // and value has fraction 0.5, so p is 0 and t is 0.5, giving 255, 127, 0.
    double p = (1 - s) * v;
    double q = (1 - f * s) * v;
    double t = (1 - (1 - f) * s) * v;
    switch (i) {
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      case 5: r = v, g = p, b = q; break;
      // Sector 0 is handled here.
      default: r = v, g = t, b = p; break;
    }
  }
  *red = ToByteChannel(r);
  *green = ToByteChannel(g);
  *blue = ToByteChannel(b);
}

void HslToRgb(int16_t hue, int16_t saturation, int16_t lightness, int16_t* red, int16_t* green, int16_t* blue) {
  double s = saturation * 0.005;
  double l = lightness * 0.005;
  // q is the highest channel and p, below, the lowest. Both formulas give 0.5 + 0.5 * s at l =
  // 0.5, so there is no jump between the halves.
  double q = l <= 0.5 ? (s + 1.0) * l : (l - l * s) + s;
  // Lightness 0 makes q 0 whatever the saturation, and d below divides by q. Greys need no such
  // exit: with s at 0, p equals q and all channels come out the same.
  if (q == 0) {
    *red = *green = *blue = 0;
    return;
  }
  double p = 2 * l - q;
  int i;
  double f;
  HueSector(hue, &i, &f);
  double d = f * ((q - p) / q) * q;
  double up = d + p;
  double down = q - d;
  double r, g, b;
  switch (i) {
    case 1: r = down, g = q, b = p; break;
    case 2: r = p, g = q, b = up; break;
    case 3: r = p, g = down, b = q; break;
    case 4: r = up, g = p, b = q; break;
    case 5: r = q, g = p, b = down; break;
    default: r = q, g = up, b = p; break;
  }
  *red = ToByteChannel(r);
  *green = ToByteChannel(g);
  *blue = ToByteChannel(b);
}

// Tint and black are folded into the RGB values on the way, so the ink split cannot be recovered
// from the result.
void CmykToHsl(int16_t cyan, int16_t magenta, int16_t yellow, int16_t black, int16_t tint, int16_t sixth,
               int16_t* hue, int16_t* saturation, int16_t* lightness) {
  int16_t r, g, b;
  CmykToRgb(cyan, magenta, yellow, black, tint, sixth, &r, &g, &b);
  RgbToHsl(r, g, b, hue, saturation, lightness);
}

void CmykToHsv(int16_t cyan, int16_t magenta, int16_t yellow, int16_t black, int16_t tint, int16_t sixth,
               int16_t* hue, int16_t* saturation, int16_t* value) {
  int16_t r, g, b;
  CmykToRgb(cyan, magenta, yellow, black, tint, sixth, &r, &g, &b);
  RgbToHsv(r, g, b, hue, saturation, value);
}

// Half of the common ink becomes black, whatever split the colour had before. Pure black ink of
// 200 taken through CmykToHsl and back returns as 100 of each ink, at tint 200.
void HslToCmyk(int16_t hue, int16_t saturation, int16_t lightness, int16_t* cyan, int16_t* magenta,
               int16_t* yellow, int16_t* black, int16_t* tint, int16_t* sixth) {
  int16_t r, g, b;
  HslToRgb(hue, saturation, lightness, &r, &g, &b);
  RgbToCmyk(r, g, b, 0.5, cyan, magenta, yellow, black, tint, sixth);
}

// Uses the same half share as HslToCmyk, so equal RGB values give equal inks from either model.
void HsvToCmyk(int16_t hue, int16_t saturation, int16_t value, int16_t* cyan, int16_t* magenta, int16_t* yellow,
               int16_t* black, int16_t* tint, int16_t* sixth) {
  int16_t r, g, b;
  HsvToRgb(hue, saturation, value, &r, &g, &b);
  RgbToCmyk(r, g, b, 0.5, cyan, magenta, yellow, black, tint, sixth);
}

