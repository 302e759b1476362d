// The import device's road to the shape converters: its points (drawing
// units, as the device's procedures carry them) go to PolyToPath and
// ShapeToPath, which append the path atoms of the object being imported.
#pragma once

#include "cgi/cgipoints.h"

#include <cstdint>

// The converters' shape codes the import device uses.
constexpr uint16_t kShapeBezier = 0;
constexpr uint16_t kShapeLine = 0x213;
constexpr uint16_t kShapePolygon = 0x324;
constexpr uint16_t kShapePolyline = 0x325;
constexpr uint16_t kShapeEllipse = 0x418;
constexpr uint16_t kShapeRectangle = 0x41B;
constexpr uint16_t kShapeRoundRectangle = 0x61C;

// The converters' status: 0 when the shape was written.
uint16_t ConvertPoly(uint16_t code, int16_t n, const CgiPoint16* points);
uint16_t ConvertShape(uint16_t code, int16_t n, const CgiPoint16* points);
// Where the shape written last ends, and where the contour written last
// begins.
CgiPoint16 ConverterCurrentPoint();
CgiPoint16 ConverterContourStart();
