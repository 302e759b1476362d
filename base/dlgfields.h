// Reading numbers and lengths out of dialog fields and writing them back.
//
// A bad field is never reported by a message box: the reader beeps, gives
// the control the focus with its whole text selected and returns 1, and the
// dialog stays open. Lengths are in the current measurement unit with the
// locale's decimal character (base/units.h).
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// Removes trailing blanks in place and returns the text past the leading
// blanks; a null text comes back null.
char* TrimBlanks(char* text);

// Field control kinds: an edit control, a combo box, anything else.
constexpr uint16_t kFieldOther = 0;
constexpr uint16_t kFieldEdit = 1;
constexpr uint16_t kFieldComboBox = 2;
uint16_t GetFieldControlKind(HWND control);
// Selects the whole text of an edit control or a combo box's edit field.
void SelectAllFieldText(HWND control);
// The beep, focus and selection of a refused field (nothing but the result
// when the control does not exist); returns 1.
uint16_t RefuseField(HWND dialog, int controlId);

// A whole number: blanks around it, a '+' (or '-' when allowMinus) before
// it, a blank and anything after it are allowed; an empty text is 0. Outside
// -32767 .. 32767 the field is refused. 0 when taken (out written when not
// null), 1 when refused (out untouched).
uint16_t GetDlgFieldInt(int16_t* out, const char* text, int16_t allowMinus, HWND dialog, int controlId);
// A real number with an optional sign and the locale's decimal character
// (the locale's only: with a comma locale "1.5" is refused). A null or empty
// text is refused. 0 when taken (out written when not null), 1 when refused.
uint16_t GetDlgFieldReal(double* out, const char* text, HWND dialog, int controlId);

// The length typed into the field, with an optional unit letter, in drawing
// units (the unit scale applied).
Coord GetDlgItemMeasure(HWND dialog, int controlId);
// Shows a drawing-unit length in the current unit: FormatMeasure of the
// 16-bit length; the Fine form of a real length, with and without the unit
// scale (the grid spacing is kept without it).
void SetDlgItemMeasure(HWND dialog, Coord value, int controlId);
void SetDlgItemMeasureReal(HWND dialog, double value, int controlId);
void SetDlgItemGrid(HWND dialog, double value, int controlId);
// The current unit's name ("in.", "pt", "cm").
void SetDlgItemUnitName(HWND dialog, int controlId);
