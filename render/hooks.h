// Services of other subsystems that the renderer calls through pointers:
// the user's request to stop, the error box, the separation colour of the
// plate being printed, the envelope mapping of points, the line-end
// decorations, the palette-aware pens and brushes and the plate label text and text output.
// Each pointer starts at a plain default (no stop, no box, colours and
// points unchanged, no decoration, ordinary GDI objects, no label), so the
// renderer works and can be tested on its own; the subsystem that owns a
// service installs its routine at start-up, and tests install recorders.
#pragma once

#include <win16/win16.h>

#include <cstdint>

struct RenderHooks {
  // 1 when the user asked to stop a long drawing, else 0.
  uint16_t (*checkUserAbort)();
  // The error box: caption and text string ids, extra text, location, type.
  int (*errorBox)(UINT captionId, UINT textId, const char* extra, int location, UINT type);
  // The colour of the current separation plate for an RGB colour.
  COLORREF (*separateRgbColor)(COLORREF colour);
  // Maps one drawing-unit point through the active envelope, in place.
  void (*envelopePoint)(short* x, short* y);
  // Draws the line-end decoration `style` at end point (x2, y2) whose
  // neighbouring point is (x1, y1); mode 0 screen, 1 device with the scale.
  void (*drawLineEnd)(HDC dc, short x1, short y1, short x2, short y2, int32_t size, double scale,
                      short style, short mode);
  // Pens and brushes in the colour form of the current output mode.
  HPEN (*createPalettePen)(int style, int width, COLORREF colour);
  HBRUSH (*createPaletteBrush)(COLORREF colour);
  // Writes the label of the plate being printed into buffer (size bytes)
  // and returns its length.
  short (*plateLabelText)(char* buffer, short size);
  // The ColorValue (6 bytes: magenta, cyan, black, yellow, tint, marker)
  // of a colour's 4-byte display form (blue, black, red, green).
  void (*rgbkToCmyk)(const uint8_t display[4], uint8_t value[6]);
  // Text output, until the GDI's text calls are linked.
  BOOL (*textOut)(HDC dc, int x, int y, const char* text, int length);
};

extern RenderHooks RenderServices;

// Puts every pointer back to its default.
void ResetRenderHooks();
