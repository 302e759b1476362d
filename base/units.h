// Measurement units: the drawing units in each unit, the conversions between
// drawing units and the current unit, the decimal character of the Windows
// locale, and the texts of lengths and numbers as the dialogs and the
// readout bar show and take them.
//
// Lengths in dialogs are in the current unit (MeasurementUnits, scaled by
// MeasurementScale in base/settings.h). Texts use the locale's decimal
// character, read from WIN.INI [intl] "sDecimal".
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/coord.h"

// Drawing units per inch, point and centimetre, indexed by MeasurementUnit.
constexpr double kDrawingUnitsPerUnit[3] = {kUnitsPerInch, kUnitsPerPoint, 453.5433071};

// The current unit, MU_INCHES when MeasurementUnits holds no unit.
int16_t CurrentMeasurementUnit();
// Drawing units per current unit, without and with the unit scale.
double DrawingUnitsPerUnit();
double ScaledUnitsPerUnit();

// Lengths between drawing units and the current unit, with the unit scale.
double WorldToUnits(Coord length);
double WorldToUnitsD(double length);
Coord UnitsToWorld(double value);
double UnitsToWorldD(double value);
// The same without the unit scale (the grid spacing is kept in plain units).
double WorldToUnitsPlain(double length);
double UnitsToWorldPlain(double value);

// The locale's decimal character ('.' until read, or when WIN.INI has none).
extern char DecimalSeparator;
// Reads it from WIN.INI [intl] "sDecimal" (its first character).
void ReadDecimalSeparator();

// The number at the start of the text (leading blanks skipped, the locale's
// decimal character taken for the point; conversion stops at the first
// character that is not part of a number); 0 when there is none.
double ParseLocaleNumber(const char* text);

// The longest text the formatters below write, with its terminator.
constexpr size_t kMeasureTextSize = 32;

// A value in the current unit with 3, 1 or 2 decimals (inches, points,
// centimetres), trailing zeros and a bare decimal character dropped, in the
// locale's decimal character: 2.5, 3, 1,26. The Fine form has 5, 1 and 5.
void FormatMeasure(double value, char* out, size_t size);
void FormatMeasureFine(double value, char* out, size_t size);

// A typed length in the current unit. A unit letter after the number names
// its unit: i inches, p picas (12 points), c centimetres, either case.
double ParseMeasure(const char* text);

// Brings an angle in degrees into -limit .. 360 (limit taken positive, modulo
// 360 when above it); magnitudes below 0.1 become 0.
void NormalizeAngle(double* angle, int16_t limit);

// The readout bar's form of a value in the current unit: as many decimals as
// fit 7 places (inches 3, 2, 1; points 1, 0; centimetres 2, 1, 0), right-
// aligned, locale decimal character.
void FormatReadoutValue(double value, char* out, size_t size);
// One decimal, right-aligned in 6 places; returns the length.
int FormatOneDecimal(double value, char* out, size_t size);
