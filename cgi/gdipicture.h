// The built-in device's picture control, coordinate mapping, escapes and
// cell arrays: the routines its handlers share beyond the element handlers
// of gdihandlers.h.
#pragma once

#include "cgi/gdidevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cgi {

// ---- Picture control and mapping (gdipicture.cpp) --------------------------------
// The VDC extent back to its default and the largest square of the display
// surface, centred on its longer side, as the device viewport.
void DefaultDeviceViewport();
// The VDC-to-device transform from the VDC extent and the device viewport,
// fitted so that the extent's corners stay inside the viewport; 308 when
// that takes more than 256 steps on an axis.
void ComputeVdcTransform();

// ---- Escapes (gdiescapes.cpp) -----------------------------------------------------
// The PostScript the begin EPS data escape wraps an EPS in: the begin text
// (with the EPS's bounding box), the middle text and the end text.
std::string EpsBeginText(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
const char* EpsMiddleText();
const char* EpsEndText();
// The answer of the function-support inquiry for an opcode and, for GDPs
// and escapes, its identifier.
int16_t FunctionSupport(int16_t opcode, int16_t identifier);

// ---- Cell arrays and palette reduction (gdicellarray.cpp) -------------------------
// Begin cell array (GDP -5): the three corners and the descriptor record;
// end cell array (GDP -6) draws a gathered image.
void BeginCellArray(const CgiPoint16* pqr, const uint8_t* data, uint32_t bytes);
void EndCellArray();
// No image begun, the raster operation back to copy (open, begin picture);
// and the blocks freed (close).
void ResetCellArrays();
void FreeCellArrayState();
// At end of picture: the colours the picture used into the set-up's
// palette, reduced by median cut to 255 when there were more than 256 or
// a true-colour image was drawn.
void ReducePalette();

// The histogram median cut works on: 32768 counters addressed by the top
// five bits of red, green and blue (red highest), saturating at 65535.
constexpr int kHistogramCells = 32768;
inline int HistogramCell(uint8_t r, uint8_t g, uint8_t b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }
struct RgbColor {
  uint8_t r, g, b;
};
// Median cut over the histogram: exactly `wanted` colours, the boxes never
// filled giving black; fewer non-empty cells than wanted give one colour
// per cell instead.
std::vector<RgbColor> MedianCut(const uint16_t* histogram, int wanted);

}  // namespace cgi
