/*
 * Copies the caller's points into a temporary array of the converters' point type for each call,
 * and reads positions back from global points.
 */
#include "exchange/importshapes.h"

#include <cstddef>
#include <vector>

namespace {

// A count of zero or below, say -3, gives an empty array, and points is never read.
std::vector<CoordPoint> ToCoords(int16_t n, const CgiPoint16* points) {
  std::vector<CoordPoint> out(std::size_t(n > 0 ? n : 0));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {points[i].x, points[i].y};
  return out;
}

}  // namespace

// Passes the copy's size, not n, so a negative count arrives as 0.
uint16_t ConvertPoly(uint16_t shape, int16_t n, const CgiPoint16* points) {
  std::vector<CoordPoint> coords = ToCoords(n, points);
  return PolyToPath(shape, int32_t(coords.size()), coords.data());
}

uint16_t ConvertShape(uint16_t shape, int16_t n, const CgiPoint16* points) {
  std::vector<CoordPoint> coords = ToCoords(n, points);
  return ShapeToPath(shape, int32_t(coords.size()), coords.data());
}

CgiPoint16 ConverterCurrentPoint() { return {ImportCurrentPoint.x, ImportCurrentPoint.y}; }
CgiPoint16 ConverterContourStart() { return {ContourStartPoint.x, ContourStartPoint.y}; }
