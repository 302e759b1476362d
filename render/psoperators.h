// The program's own PostScript, line by line: the operator layer that the
// page writer, the special fills, the line ends and the strokes share. Each
// operation formats one line that calls a procedure of the prolog's
// dictionary (@N newpath, @MT moveto, @FL even-odd fill, @CMYK ...) and
// sends it to the printer driver as one PASSTHROUGH escape, so the text
// lands inside the driver's own job. Drawing points are mapped here: the
// callers pass drawing units.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "model/colormodel.h"

// The state of the page being written; valid from the page's start to its
// end. The caches (last colour, join, cap, width, solid dash) keep an
// operator whose state did not change from being sent again.
struct PostScriptState {
  HDC hdc;                             // receives the escapes
  double originX, originY;             // the drawing point at device pixel (0, 0)
  double scaleX, scaleY;               // device pixels per drawing unit
  short outputOff;                     // set by PSSetColor: no paths or painting for a colour without ink
  short clipPath;                      // a clip path is being built: its path goes out whatever the colour
  short lastJoin, lastCap, lastWidth;  // -1: none sent yet
  short dashSolid;                     // a solid dash was sent last
  ColorValue lastColor;
  short pointCount;  // path points of the current path (a curve counts 3)
  short clipActive;
  short layerColorMode;  // the layer draws in its own colour
  COLORREF layerColorDisplay;
  ColorValue layerColor;
  short referenceBitmapLocked;
  short gradientSteps;  // colour steps the special fills may use, 1 to 256
};

extern PostScriptState PostScript;

// The longest line the layer sends, without its CR LF.
constexpr int kPSLineChars = 87;

// Sends one finished line (without CR LF). The default passes it to the
// page's DC with the PASSTHROUGH escape: a 16-bit byte count, then the
// characters and CR LF. A file export or a test installs its own writer.
using PSLineWriterFn = void (*)(HDC hdc, const char* line, int length);
extern PSLineWriterFn PSLineWriter;
void PSPassThroughLine(HDC hdc, const char* line, int length);

// A fresh page on hdc at the mapping given: output on, every cache empty.
void PSBeginPage(HDC hdc, double originX, double originY, double scaleX, double scaleY);

// Sends a line whatever the plate: graphics state, clips, caches, the
// prolog. Path construction and painting (@N @MT @LT @CT @CP @FL @S) are
// dropped while the output is off.
void PSWriteLine(const char* text);
// While one lives, path lines go out even with the output off: the path
// of a clip does not depend on the current colour.
class PSClipPathScope {
 public:
  PSClipPathScope();
  ~PSClipPathScope();
  PSClipPathScope(const PSClipPathScope&) = delete;
  PSClipPathScope& operator=(const PSClipPathScope&) = delete;

 private:
  short saved_;
};
void PSNewPath();
void PSGSave();
// Also empties the cap, join, width and colour caches: grestore brings back
// whatever the saved state held.
void PSGRestore();
void PSInitClip();
void PSClip();  // then PSNewPath
void PSFill();
void PSStroke();
void PSClosePath();
void PSMoveTo(Coord x, Coord y);
void PSLineTo(Coord x, Coord y);
void PSCurveTo(Coord x1, Coord y1, Coord x2, Coord y2, Coord x3, Coord y3);
void PSSetMiterLimit(double limit);
// Joins and caps are clamped to 0..2; -1 empties the cache and sends nothing.
void PSSetLineJoin(short join);
void PSSetLineCap(short cap);
// Width in drawing units; -1 empties the cache and sends nothing.
void PSSetLineWidth(short width);
// The 8-byte dash pattern of a line style (0 ends it; a first 0 is solid).
void PSSetDash(const uint8_t* dash);
// Composite: "c m y k @CMYK" scaled by the tint. With separations on (the
// print settings) the colour has been mapped to the plate already, its ink
// in the black byte, and goes out as an "@SG" grey; an ink-free colour whose
// last byte has bit 7 clear turns the output off until a colour with ink.
void PSSetColor(const ColorValue& colour);
// Output back on after a colour without ink on this plate (the printer
// marks print on every plate).
void PSOutputOn();
// A display form (blue, black, red, green; blue in the low byte) sent as a
// colour: converted to inks with half black.
void PSSetDisplayColor(uint32_t display);

void PSRectPath(Coord x0, Coord y0, Coord x1, Coord y1);
void PSPolylinePath(const POINT* points, short count);
void PSCirclePath(Coord cx, Coord cy, Coord r);

// Strokes the children of container from firstChild to its end in the line
// colour (a display form packed as by PackDisplayColor) and width, with the
// cap, join and dash of the line style atom; open subpaths (those begun by
// a start point) get their line ends through the renderer's line-end
// service in PostScript mode, as on the screen.
// Points are moved by the offset and, with the warp flag, through the
// active envelope. Returns -1.
short PSStrokeSubpath(HDC hdc, const uint16_t* container, const uint16_t* firstChild, uint32_t lineDisplay, short width,
                      const uint16_t* line, double scale, short offsetX, short offsetY, short warp);
