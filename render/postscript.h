// The PostScript output's line and operator layer: every operator writes one
// line (at most kPSLineChars characters, then CR LF) through PSLineWriter,
// which sends it to the printer as a PASSTHROUGH escape. Coordinates are
// drawing units, mapped to device pixels by the page's origin and scales
// (y grows downward on the device). The fill, line-end and stroke renderers
// build their paths from these operators; the page procedure defines the
// operators' short names (@N, @MT, ...) in its prolog.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "model/colormodel.h"

constexpr int kPSLineChars = 87;

struct PostScriptState {
  HDC hdc;
  double originX, originY;  // the drawing point at device pixel (0, 0)
  double scaleX, scaleY;    // device pixels per drawing unit
  short outputOff;          // while set nothing is sent (an ink-free plate colour)
  short lastJoin, lastCap, lastWidth;  // -1: none sent yet
  short dashSolid;          // a solid dash was sent last
  ColorValue lastColor;
  short pointCount;         // points of the current path: move and line 1, curve 3
  short separations;        // a separation plate is being printed
};
extern PostScriptState PS;

// Sends one finished line (without CR LF). The default passes it to PS.hdc
// with the PASSTHROUGH escape: a 16-bit byte count, then the characters and
// CR LF. A file export or a test installs its own writer.
using PSLineWriterFn = void (*)(HDC hdc, const char* line, int length);
extern PSLineWriterFn PSLineWriter;
void PSPassThroughLine(HDC hdc, const char* line, int length);

// Starts a page's state: the DC, the mapping, every cache reset, output on.
void PSBeginState(HDC hdc, double originX, double originY, double scaleX, double scaleY);

void PSWriteLine(const char* text);
void PSNewPath();
void PSGSave();
void PSGRestore();
void PSFill();
void PSStroke();
void PSClosePath();
void PSMoveTo(Coord x, Coord y);
void PSLineTo(Coord x, Coord y);
void PSCurveTo(Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3);
void PSSetLineJoin(short join);
void PSSetLineCap(short cap);
void PSSetLineWidth(short width);
// The 8-byte dash pattern of a line style atom (first byte 0: solid).
void PSSetDash(const uint8_t dash[8]);
void PSSetColor(const ColorValue& colour);

// A display form (blue, black, red, green; blue in the low byte) sent as a
// colour: converted to inks with half black.
void PSSetDisplayColor(uint32_t display);

// Strokes the children of a subpath or glyph outline from firstChild to the
// container's end, with the line style's width, cap, join, dash and line
// ends, the points offset and, with warp set, mapped through the envelope.
// Returns -1 (no point buffer is filled).
short PSStrokeSubpath(HDC hdc, const uint16_t* container, const uint16_t* firstChild, uint32_t display,
                      int16_t width, const uint16_t* line, double scale, int16_t offsetX, int16_t offsetY,
                      uint16_t warp);
