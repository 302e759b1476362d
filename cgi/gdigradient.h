// The built-in device's gradient fill: a shape with the interpolated
// interior is painted as a ramp of solid bands (or rings) that an
// exclusive-or sandwich keeps inside the shape. The bands are drawn with
// R2_NOTXORPEN, the shape is painted white, and the bands are drawn again:
// outside the shape the two passes cancel, inside they leave the bands.
// On a PostScript printer the shape is also a clip path, and the first
// pass is kept out of the page. Metafile comments describe the gradient
// ("GINFO") and fence off the records a reader drawing it natively skips.
#pragma once

#include "cgi/gdidevice.h"

#include <cstdint>
#include <functional>

namespace cgi {

// The "GINFO" comment: the text, start and end points in device units,
// start and end colours, gradient type; 23 bytes little-endian.
constexpr int kGradientInfoBytes = 23;

// True when the current frame's shape is painted as a gradient.
bool FrameHasGradient();
// The band count, colours and geometry for a shape of the device points
// (its bounding box is what the bands or rings cover).
void PrepareGradient(const CgiPoint16* points, int n);
// One pass of the bands; the first pass writes "GINFO" first, the second
// puts the frame's background and pen back.
void DrawGradientFill(bool firstPass);
// The whole sequence for one shape of the device points: shape(dc) draws
// it with the DC's pen and brush (white, no edge) and reports success.
void DrawGradientShape(const CgiPoint16* points, int n, const std::function<bool(HDC)>& shape);

}  // namespace cgi
