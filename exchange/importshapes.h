// The import device's road to the shape converters (exchange/metafilepaths.h):
// its points, in drawing units as the device's procedures carry them, go to
// PolyToPath and ShapeToPath, which append the path atoms of the object
// being imported.
#pragma once

#include "cgi/cgipoints.h"
#include "exchange/metafilepaths.h"

#include <cstdint>

// The converters' status: 0 when the shape was written.
uint16_t ConvertPoly(uint16_t shape, int16_t n, const CgiPoint16* points);
uint16_t ConvertShape(uint16_t shape, int16_t n, const CgiPoint16* points);
// Where the shape written last ends, and where the contour written last
// begins.
CgiPoint16 ConverterCurrentPoint();
CgiPoint16 ConverterContourStart();
