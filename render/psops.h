// The PostScript line and operator layer: every operation formats one line
// of the program's own PostScript and hands it to PSWriteLine, which sends it
// to the printer driver as one PASSTHROUGH escape. Coordinates are drawing
// units, mapped to device pixels with the page's origin and scale (y grows
// downward on the device). The special fills, line ends and printer marks
// draw their paths through these helpers.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "model/colormodel.h"

// The longest line the driver is sent, without CR LF.
constexpr int kPSLineLimit = 87;

struct PostScriptState {
  HDC dc;              // the printer DC that receives the escapes
  double originX;      // the drawing point at device pixel (0, 0)
  double originY;
  double scaleX;       // device pixels per drawing unit
  double scaleY;
  int16_t outputOff;   // while set nothing is sent
  int16_t separations; // colour separations are printed (one plate per page)
  uint8_t lastColor[6];
  bool haveLastColor;
  int16_t pointCount;  // path points of the current path (a curve-to counts 3)
  // Where the lines go; null sends them to dc. Tests record here.
  void (*lineSink)(const char* line);
};

extern PostScriptState PostScript;

// Starts a page's state: output on, no colour sent, unit scale at the origin.
void ResetPostScriptState(HDC dc, double originX, double originY, double scaleX, double scaleY);

void PSWriteLine(const char* text);
void PSNewPath();
void PSFill();
void PSMoveTo(Coord x, Coord y);
void PSLineTo(Coord x, Coord y);
void PSCurveTo(Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3);
// Sends the colour unless it equals the last one sent.
void PSSetColor(const ColorValue& colour);

// Path helpers: an unclosed rectangle, a polyline of count points, and a
// circle as four Bezier quarters from its top.
void PSRectPath(Coord x0, Coord y0, Coord x1, Coord y1);
void PSPolylinePath(const CoordPoint* points, int count);
void PSCirclePath(Coord cx, Coord cy, Coord r);
