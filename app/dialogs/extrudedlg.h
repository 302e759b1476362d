// The modeless Extrude dialog (command 149): parallel or perspective
// projection, the vanishing point or the angle, the depth, and in its long
// form shading, hidden-side removal and the light angle. While it is open
// and unrolled its on-screen tool (tools/extrudetool.h) is current; Apply
// extrudes the selection with the typed values and keeps the dialog open.
// The fields and the tool share the live settings (effects/extrude.h);
// only Apply writes the drawing's copy.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/settings.h"

BOOL CALLBACK EXTRUDEDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the dialog owned by the frame unless it is open
// (ExtrudeDialogWindow holds its window); answers the open dialog.
HWND OpenExtrudeDialog(HWND owner);

// Reads the fields into a copy of the settings: the projection; in
// perspective the vanishing point (from the ruler's zero point) and the
// depth, in parallel the angle and the depth in whole drawing units; unless
// the short form shows, the shading, hidden-side and light-angle fields,
// placing the light point again.
void ReadExtrudeFields(HWND dialog, bool shortForm, ExtrudeDrawingSettings& target);
// Relabel the fields for a projection: parallel hides the vertical row and
// the vanishing point's label, and the horizontal field takes the angle.
void ShowParallelFields(HWND dialog);
void ShowPerspectiveFields(HWND dialog);

// A field's number: leading blanks skipped, a sign, digits and a fraction
// after a point or the locale's decimal character; reading stops at the
// first character that cannot continue it. No number reads as 0; the
// magnitude is held to kLargestExtrudeNumber.
double ReadExtrudeNumber(const char* text);
constexpr double kLargestExtrudeNumber = 1.0e7;
// "%0.2f" with the locale's decimal character.
void FormatExtrudeNumber(double value, char* out, size_t size);
