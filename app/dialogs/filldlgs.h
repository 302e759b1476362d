// The dialogs that edit the parameter atoms of the special fills and of the
// textured line: Gradient Fill, Radial Fill, Textured Fill and Textured
// Line. They are run by EditFillColor and EditLineColor, which load the
// record being edited into the current attributes first and read the result
// back afterwards, so each dialog works on the current parameter atom and
// colour atoms directly. "Appl&y" applies the current fill (or line) to the
// selection while the dialog stays open; OK ends with 1; Cancel puts back
// the attributes of the moment the dialog opened and ends with 0.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/attributes.h"

// State the four dialogs keep for the run of the program.
enum FillDialogKind : int { FD_GRADIENT = 0, FD_RADIAL = 1, FD_TEXTURE = 2, FD_TEXTURED_LINE = 3, kFillDialogKinds = 4 };
struct FillDialogState {
  int16_t compact[kFillDialogKinds];  // 1: the compact layout (at start)
  int16_t markerX, markerY;           // the preview marker; -1 when it must be recomputed
  int16_t dragging;                   // from a press in the preview to the release
  int16_t inColourDialog;             // a colour sub-dialog is running
  UINT timer;                         // the sample timer while armed, else 0
  int16_t refreshing;                 // the controls are being filled: their notices are not edits
  AttributeSet snapshot;              // the attributes when the dialog opened
  uint16_t lineEffect[kLineEffectWords];  // the line effect then (not part of the snapshot)
};
extern FillDialogState FillDialogs;

// The sample timer of the textured dialogs and its delay after a scroll.
constexpr UINT kSampleTimerId = 123;
constexpr UINT kSampleTimerDelay = 400;

BOOL CALLBACK FILLGRADDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK FILLRADDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK TEXTUREDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK TEXTURESTRKDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Whether the template is one of the four dialogs'.
bool IsFillDialogTemplate(UINT templateId);
// Runs the dialog of the template modally over the parent: 1 confirmed,
// 0 cancelled, -1 when it could not be made (or the template is not one of
// them).
int RunFillDialog(UINT templateId, HWND parent);

// Makes a start colour of kind 0 a mixed colour, checks the radio of each
// colour's kind (Mix for 0 and 10, Named for 11, PANTONE for 17), centres
// the dialog, asks it to show the attributes and gives OK the focus.
void InitColorButtons(HWND dialog);

// An octagon around (x, y), half as wide as the handle size less 2, drawn
// by inverting (twice takes it away): filled black, or hollow with a black
// outline.
void DrawPreviewMarker(HDC dc, int x, int y, BOOL hollow);

// The value a scroll bar's code makes of the old one (line -1 and +1, page
// -10 and +10, the thumb's position), kept in the range and shown on the
// bar. Without a bar the value comes back unchanged.
int ScrollBarStep(HWND bar, UINT code, int thumb, int value, int minimum, int maximum);

// Names the parameter rows of a texture style or a line effect and shows as
// many rows as it takes, hiding the others.
void TextureParamLabels(HWND dialog, uint16_t style);
void EffectParamLabels(HWND dialog, uint16_t code);

// The effect list's entries (0 to 10) and the effect codes: an index outside
// the list gives 0, a code outside it -1.
uint16_t EffectIndexToCode(int index);
int EffectCodeToIndex(uint16_t code);
// The texture style list likewise: index k is code k + 1 up to 5 and k + 59
// from 6 on.
uint16_t TextureIndexToCode(int index);
int TextureCodeToIndex(uint16_t code);

// The steps and blends of a gradient or radial parameter atom after one of
// the three fields (steps, start blend, end blend) took a value; values
// outside 1 to 1000 change nothing. True when the end blend took the new
// step count too (its field then shows it).
enum BlendField : int { BF_STEPS = 0, BF_START_BLEND = 1, BF_END_BLEND = 2 };
bool SetBlendField(uint16_t* params, BlendField field, int value);

// The gradient angle (tenths of a degree, 0 to 3599) of a point dragged
// about the preview's centre; the radial offsets (percent) of a point in a
// preview of that size.
int16_t GradientAngleOfPoint(int x, int y, int centreX, int centreY);
void RadialOffsetsOfPoint(int x, int y, int width, int height, int16_t* offsetX, int16_t* offsetY);
