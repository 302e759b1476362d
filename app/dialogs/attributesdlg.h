// The line and fill attribute dialogs: the modeless Line and Fill
// Attributes dialog, the Line Width and Line Style dialogs, and their logic:
// the colour combo boxes' entries of a kind, the line-style commands, and
// the typed widths and dash lengths.
#pragma once

#include <win16/win16.h>

#include <cstddef>
#include <cstdint>

#include "model/attributes.h"

// The colour combo boxes' entries: 0 "No Change", 1 "(None)", 2 "Black",
// 3 "White", 4 "Mix...", 5 "Named...", then the fill's Gradient, Radial,
// Pattern and Textured (6 to 9) or the line's Textured (6); -1 selects none.
int FillComboIndex(uint16_t kind, const uint16_t* solidAtom);
int LineComboIndex(uint16_t kind, const uint16_t* solidAtom);

// Makes a solid colour atom plain black or white (its display form too).
void SetSolidColour(uint16_t* solidAtom, bool black);

// The current fill or line colour edited in the dialog of the kind (Mix
// Colors, Named Colors, the fill dialogs, Textured Line) with the owner
// disabled meanwhile; true when confirmed and made current, false with the
// attributes as they were.
bool EditCurrentFillAs(HWND owner, uint16_t kind);
bool EditCurrentLineAs(HWND owner, uint16_t kind);

// The readout's swatches: the current fill (or line) edited in the dialog
// of its kind under the frame and, when confirmed, applied to the
// selection's fills (or to every line part).
void EditFillFromSwatch();
void EditLineFromSwatch();

// Writes the pattern of a line-style command 420 to 426 into the current
// dash bytes (only the bytes up to its end); 427 runs the Line Style
// dialog; anything else does nothing.
void SetDashPatternCommand(uint16_t command);

// A typed line width in points (the locale's decimal character) as drawing
// units: false, and the width left alone, for a text that is no number or
// lies outside 0 to 72 points.
constexpr double kMaxLineWidthPoints = 72.0;
bool LineWidthFromText(const char* text, uint16_t* units);

// A typed dash or gap in points as its dash byte (quarter points): false for
// a text that is no number, a negative one or one past 63.75 points.
constexpr double kMaxDashPoints = 63.75;
bool DashByteFromPoints(double points, uint8_t* byte);

// A length in points as the dialogs show it: up to the given decimals,
// trailing zeros and a bare decimal character dropped, the locale's
// decimal character (a quarter point needs 2, a sixteenth 4).
void FormatPoints(double points, int decimals, char* out, size_t size);

// One step of the Line Width dialog's spin control over a value in points:
// the down arrow takes 1 when that stays at or above the minimum, the up
// arrow adds 1 when that stays at or below the maximum; then clamped.
double StepLineWidth(double value, bool up, double minimum, double maximum);

// The Line Width dialog's procedure; lParam points to three doubles: the
// width in points, the minimum and the maximum. Ends with 1 and the width
// stored, or 0.
BOOL CALLBACK LINEWIDTHDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The Line Style dialog's procedure: edits the current dash bytes; ends with
// 1 when they were stored, 0 when cancelled.
BOOL CALLBACK STYLEOTHERDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs it modally over the owner; its result.
int RunLineStyleDialog(HWND owner);
// The Line Width dialog over a width in points (0 to 72); the width it
// ends with, the one given when cancelled.
double RunLineWidthDialog(double points);

// The modeless Line and Fill Attributes dialog. It edits the current
// attributes at once; "Appl&y" and OK apply the groups the user set (or that
// the selection shares after "&Match") to the selection, Cancel brings back
// the attributes it opened with. Message 1037 makes it show the current
// attributes again.
BOOL CALLBACK CLRMOREDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Creates and shows it over the frame, or returns the one that is open; the
// message loop offers it its keys while it is open. 0 when it could not be
// made.
HWND CreateAttributesDialog();
// The open dialog, 0 while closed.
HWND AttributesDialogWindow();
// Which attribute groups the open dialog applies.
const AttributeMask& AttributesDialogMask();
// The height of an item of the dialog's owner-drawn lists (item -1 is the
// selection field) for a font tmHeight pixels high, 0 without a device
// context.
int AttributeItemHeight(int controlId, int itemId, int fontHeight);
