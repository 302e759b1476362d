// Colour values and the conversions between the ink form and the screen
// models (RGB, HSL, HSV). Every colour of a drawing is a ColorValue: four ink
// amounts and a tint in steps of 0.5 % (0..200). Beside each value in an atom
// lies its 4-byte display form, recomputed from the value by CmykToRgbk.
//
// All conversions are pure: double arithmetic, results truncated toward zero,
// with 0.499 added first where a conversion rounds.
#pragma once

#include <cstdint>

#include <win16/win16.h>

// The 6-byte ink form stored in fill and line atoms, palette entries and
// named colour sets; its byte order is part of the file format.
struct ColorValue {
  uint8_t magenta;
  uint8_t cyan;
  uint8_t black;
  uint8_t yellow;
  uint8_t tint;    // strength of the whole colour, 200 = full
  uint8_t marker;  // 128 from the ink-side writers, 0 from the mixer models; never read
};

// The 4-byte display form: the colour before black is applied, and the black.
// A screen colour is RGB(red - black, green - black, blue - black), floored at 0.
struct DisplayColor {
  uint8_t blue;
  uint8_t black;
  uint8_t red;
  uint8_t green;
};

// Colour model codes of the mixer, the named colour sets and their files.
enum ColorModel : uint16_t { CM_RGB = 0, CM_CMYK = 1, CM_HSL = 2, CM_HSV = 3 };

void InitWhiteColor(ColorValue* value);
void InitBlackColor(ColorValue* value);

// A display form packed as one 32-bit value, blue in the low byte.
uint32_t PackDisplayColor(const DisplayColor& display);
DisplayColor UnpackDisplayColor(uint32_t packed);

void CmykToRgbk(const ColorValue* value, DisplayColor* display);
// The screen colour of a display form: red, green and blue less the black,
// not below 0.
COLORREF DisplayScreenColor(const DisplayColor& display);
void RgbkToCmyk(uint32_t display, ColorValue* value, float blackFactor);

// The ink conversions take their channels in the order cyan, magenta, yellow,
// black, whereas a ColorValue stores magenta, cyan, black, yellow.
void CmykToRgb(int16_t cyan, int16_t magenta, int16_t yellow, int16_t black, int16_t tint, int16_t sixth,
               int16_t* red, int16_t* green, int16_t* blue);
void RgbToCmyk(int16_t red, int16_t green, int16_t blue, double blackFactor, int16_t* cyan, int16_t* magenta,
               int16_t* yellow, int16_t* black, int16_t* tint, int16_t* sixth);
void RgbToCmykBlackLimit(int16_t red, int16_t green, int16_t blue, int16_t blackLimit, int16_t* cyan,
                         int16_t* magenta, int16_t* yellow, int16_t* black, int16_t* tint, int16_t* sixth);

void RgbToHsl(int16_t red, int16_t green, int16_t blue, int16_t* hue, int16_t* saturation, int16_t* lightness);
void RgbToHsv(int16_t red, int16_t green, int16_t blue, int16_t* hue, int16_t* saturation, int16_t* value);
void HslToRgb(int16_t hue, int16_t saturation, int16_t lightness, int16_t* red, int16_t* green, int16_t* blue);
void HsvToRgb(int16_t hue, int16_t saturation, int16_t value, int16_t* red, int16_t* green, int16_t* blue);

void CmykToHsl(int16_t cyan, int16_t magenta, int16_t yellow, int16_t black, int16_t tint, int16_t sixth,
               int16_t* hue, int16_t* saturation, int16_t* lightness);
void CmykToHsv(int16_t cyan, int16_t magenta, int16_t yellow, int16_t black, int16_t tint, int16_t sixth,
               int16_t* hue, int16_t* saturation, int16_t* value);
void HslToCmyk(int16_t hue, int16_t saturation, int16_t lightness, int16_t* cyan, int16_t* magenta,
               int16_t* yellow, int16_t* black, int16_t* tint, int16_t* sixth);
void HsvToCmyk(int16_t hue, int16_t saturation, int16_t value, int16_t* cyan, int16_t* magenta, int16_t* yellow,
               int16_t* black, int16_t* tint, int16_t* sixth);
