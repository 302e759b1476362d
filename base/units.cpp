#include "base/units.h"

#include <win16/win16.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/settings.h"

char DecimalSeparator = '.';

namespace {

// Drawing units per pica (12 points), a unit that can be typed but not chosen.
constexpr double kDrawingUnitsPerPica = 12.0 * kDrawingUnitsPerUnit[MU_POINTS];

// The longest number text that is converted; longer texts are cut there.
constexpr size_t kNumberChars = 64;

}  // namespace

int16_t CurrentMeasurementUnit() {
  if (MeasurementUnits < MU_INCHES || MeasurementUnits > MU_CENTIMETRES) return MU_INCHES;
  return MeasurementUnits;
}

double DrawingUnitsPerUnit() { return kDrawingUnitsPerUnit[CurrentMeasurementUnit()]; }
double ScaledUnitsPerUnit() { return DrawingUnitsPerUnit() * MeasurementScale; }

double WorldToUnits(Coord length) { return length / ScaledUnitsPerUnit(); }
double WorldToUnitsD(double length) { return length / ScaledUnitsPerUnit(); }
Coord UnitsToWorld(double value) { return RoundToShort(value * ScaledUnitsPerUnit()); }
double UnitsToWorldD(double value) { return value * ScaledUnitsPerUnit(); }
double WorldToUnitsPlain(double length) { return length / DrawingUnitsPerUnit(); }
double UnitsToWorldPlain(double value) { return value * DrawingUnitsPerUnit(); }

void ReadDecimalSeparator() {
  char text[8] = "";
  GetProfileString("intl", "sDecimal", ".", text, sizeof text);
  DecimalSeparator = text[0] ? text[0] : '.';
}

// Only plain decimal numbers are taken (sign, digits, point, digits and an
// exponent): the standard conversion would also read "inf", "nan" and hex
// forms, which no one types as a length.
double ParseLocaleNumber(const char* text) {
  if (!text) return 0.0;
  while (*text == ' ' || *text == '\t') ++text;
  char number[kNumberChars];
  size_t n = 0;
  auto take = [&](char c) {
    if (n + 1 < sizeof number) number[n++] = c;
  };
  const char* p = text;
  if (*p == '+' || *p == '-') take(*p++);
  while (std::isdigit(static_cast<unsigned char>(*p))) take(*p++);
  // The locale's character is the decimal point; a typed '.' is one too.
  if (*p == DecimalSeparator || *p == '.') {
    take('.');
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) take(*p++);
  }
  if ((*p == 'e' || *p == 'E') && n > 0) {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (std::isdigit(static_cast<unsigned char>(*q))) {
      while (p < q) take(*p++);
      while (std::isdigit(static_cast<unsigned char>(*p))) take(*p++);
    }
  }
  number[n] = 0;
  double value = std::strtod(number, nullptr);
  return std::isfinite(value) ? value : 0.0;
}

namespace {

// Trailing zeros go, the point becomes the locale's character, and a bare
// decimal character at the end goes too (2.500 -> 2.5, 3.000 -> 3).
void FinishDecimalText(char* out) {
  size_t n = std::strlen(out);
  bool hasPoint = std::strchr(out, '.') != nullptr;
  while (hasPoint && n > 0 && out[n - 1] == '0') out[--n] = 0;
  for (char* c = out; *c; ++c)
    if (*c == '.') *c = DecimalSeparator;
  if (n > 0 && out[n - 1] == DecimalSeparator) out[--n] = 0;
}

void FormatWithDecimals(double value, const int decimals[3], char* out, size_t size) {
  if (!out || size == 0) return;
  std::snprintf(out, size, "%.*f", decimals[CurrentMeasurementUnit()], value);
  FinishDecimalText(out);
}

void UseLocaleDecimal(char* text) {
  for (char* c = text; *c; ++c)
    if (*c == '.') *c = DecimalSeparator;
}

}  // namespace

void FormatMeasure(double value, char* out, size_t size) {
  static constexpr int kDecimals[3] = {3, 1, 2};
  FormatWithDecimals(value, kDecimals, out, size);
}

void FormatMeasureFine(double value, char* out, size_t size) {
  static constexpr int kDecimals[3] = {5, 1, 5};
  FormatWithDecimals(value, kDecimals, out, size);
}

namespace {

// Drawing units per unit of a unit letter, 0 for any other character.
double UnitOfLetter(char c) {
  switch (c) {
    case 'i': case 'I': return kDrawingUnitsPerUnit[MU_INCHES];
    case 'p': case 'P': return kDrawingUnitsPerPica;
    case 'c': case 'C': return kDrawingUnitsPerUnit[MU_CENTIMETRES];
  }
  return 0.0;
}

}  // namespace

// The conversion goes through drawing units, so that each ratio is exact to
// the table (3 picas are exactly half an inch).
double ParseMeasure(const char* text) {
  if (!text) return 0.0;
  const char* letter = std::strpbrk(text, "iIpPcC");
  double value = ParseLocaleNumber(text);
  if (!letter) return value;
  double world = value * UnitOfLetter(*letter);
  // Points may follow the pica letter: "3p6" is 3 picas and 6 points.
  if ((*letter == 'p' || *letter == 'P') && std::isdigit(static_cast<unsigned char>(letter[1]))) {
    double points = ParseLocaleNumber(letter + 1);
    world += std::copysign(points, value) * kDrawingUnitsPerUnit[MU_POINTS];
  }
  return world / DrawingUnitsPerUnit();
}

void NormalizeAngle(double* angle, int16_t limit) {
  if (!angle) return;
  if (!std::isfinite(*angle)) {
    *angle = 0.0;
    return;
  }
  int bound = std::abs(static_cast<int>(limit));
  if (bound > 360) bound %= 360;
  // Whole turns first, so that a far-off angle takes no long loop.
  if (std::fabs(*angle) > 720.0) *angle = std::fmod(*angle, 360.0);
  while (*angle < -bound) *angle += 360.0;
  while (*angle > 360.0) *angle -= 360.0;
  if (std::fabs(*angle) < 0.1) *angle = 0.0;
}

void FormatReadoutValue(double value, char* out, size_t size) {
  if (!out || size == 0) return;
  struct Form {
    int width;
    int decimals[3];  // tried in turn; -1 ends the list
  };
  static constexpr Form kForms[3] = {{8, {3, 2, 1}}, {8, {1, 0, -1}}, {7, {2, 1, 0}}};
  const Form& form = kForms[CurrentMeasurementUnit()];
  char text[kMeasureTextSize] = "";
  for (int decimals : form.decimals) {
    if (decimals < 0) break;
    std::snprintf(text, sizeof text, "%*.*f", form.width, decimals, value);
    if (text[0] == ' ') break;  // it fits with a place to spare
  }
  // The spare place is dropped; a number too wide for every form keeps all
  // its digits.
  const char* shown = text[0] == ' ' ? text + 1 : text;
  std::snprintf(out, size, "%s", shown);
  UseLocaleDecimal(out);
}

int FormatOneDecimal(double value, char* out, size_t size) {
  if (!out || size == 0) return 0;
  std::snprintf(out, size, "%6.1f", value);
  UseLocaleDecimal(out);
  return static_cast<int>(std::strlen(out));
}
