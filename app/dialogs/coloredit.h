// Editing a line colour or a fill of any kind through the dialog of its
// kind: the Mix Colors dialog for plain colours, Named Colors for named
// ones, the gradient, radial, pattern and textured fill dialogs and the
// Textured Line dialog. The current attributes are saved before and put
// back after; what the dialog chose goes into the caller's atom or record.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/colormodel.h"
#include "model/currentattributes.h"

// The colour the Mix Colors and Named Colors dialogs read and write.
extern ColorValue DialogColor;

// The dialogs' templates.
enum ColorDialogTemplate : UINT {
  CDT_MIX_COLORS = 2042,
  CDT_RADIAL_FILL = 2043,
  CDT_GRADIENT_FILL = 2044,
  CDT_TEXTURED_FILL = 2045,
  CDT_PATTERN_FILL = 2046,
  CDT_NAMED_COLORS = 2047,
  CDT_TEXTURED_LINE = 2050,
};

// What the colour dialogs are told: the Mix Colors dialog's mode (2: an
// attribute's colour, its name hidden), the target (1 line, 2 fill), the
// model (-1 the preferred one), the caption's string; the Named Colors
// dialog's set selector (1 the set of kind 11, 0 that of kind 17).
struct ColorDialogRequest {
  int16_t mode;
  int16_t target;
  int16_t model;
  ColorValue* colour;
  UINT caption;
  int16_t setSelector;
};

// Runs a colour dialog, modal under the frame: 1 when confirmed, 0 when
// cancelled, -1 when the dialog could not be made (reported, and taken as
// not confirmed). The default, RunColorDialogByTemplate, runs the Mix
// Colors and Named Colors dialogs and hands the other templates to
// RunColorDialog; tests put their own in.
extern int (*ColorDialogRunner)(UINT templateId, HWND parent, const ColorDialogRequest* request);
int RunColorDialogByTemplate(UINT templateId, HWND parent, const ColorDialogRequest* request);
// The colour dialogs by template that RunColorDialogByTemplate does not run
// itself (colordialogs.cpp): the fill dialogs, Textured Line and Pattern
// Fill run (their result); others answer as cancelled.
int RunColorDialog(UINT templateId, HWND parent, const ColorDialogRequest* request);

// 1 when confirmed, 0 when cancelled or the owner window went away while
// the dialog ran. The atom is a line style image; for a textured line
// (kind 15) the whole 19-word line effect atom.
int16_t EditLineColor(HWND owner, uint16_t* lineAtom);
// The dialog's result (nonzero when confirmed); the record takes the
// edited fill only then.
int16_t EditFillColor(HWND owner, ColorRecord* record);
