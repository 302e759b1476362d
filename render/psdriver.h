// The program's own PostScript page: the comment header and the procedure
// dictionary from the string table, the page's mapping, every object of
// the drawing as path operators (special fills inside a clip of their
// outline, clipping paths, strokes with their line ends), text as device
// fonts or glyph outlines, the printer marks and the closing "end". Each
// line goes to the printer driver through PASSTHROUGH, inside the driver's
// own job (render/psoperators.h).
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// Writes one page (one plate with separations) on hdc between the driver's
// start and end of page. scale is the user's print scale; the job name
// "EPS" marks an Encapsulated PostScript export (no printing offset); the
// four numbers are the drawing's extent in device pixels of the printable
// area (y downwards). Returns 0 or the object store error that ended the
// walk.
short PSPrintPage(HDC hdc, double scale, const char* jobName, short left, short top, short right, short bottom);
// The print command's seam for the page above.
short PostScriptPageService(HDC hdc, double scale, const char* jobName, const RECT& bounds);

// The comment header and the prolog; the extent is given in device pixels
// at resolution pixels per inch and written as points.
void PSWriteHeader(short left, short top, short right, short bottom, short resolution);
// The flatness text of the prolog's clip procedure: the settings file's
// [Print] "Flatness" when it is a number from 1 to 50, else "2" (which is
// then written back).
void PSFlatnessText(char* out, int size);

// The printer marks round a page of pageWidth x pageHeight drawing units,
// each kept at its physical size whatever the print scale; resolution is
// the device's pixels per inch (the label's text is set in points).
void PSPrinterMarks(HDC hdc, short pageWidth, short pageHeight, double scale, short resolution);
void PSRegistrationMark(Coord x, Coord y, double scale);
void PSGreyBar(Coord cx, Coord cy, double scale);
void PSColorBar(Coord cx, Coord cy, double scale);
void PSPlateLabel(Coord x, Coord y, short resolution);
// Text as a PostScript string body: each backslash and parenthesis escaped;
// cut so that the result has at most size - 1 characters.
void PSEscapeString(const char* text, char* out, int size);
