// Walks along a line of device pixels in 4-connected steps (a Bresenham
// line whose diagonal steps are split in two), calling back at every pixel,
// both ends included. The dab effects place their stamps with WalkLine; the
// freehand tool's nib feedback walks with a width that changes along the
// line (WalkLineWithValue).
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The direction of the line scaled to this length.
constexpr int kWalkDirectionLength = 32670;

// stamp(x, y, ux, uy) with (ux, uy) the line's direction, (0, 0) for a
// line of length 0.
using WalkStamp = void (*)(int x, int y, int ux, int uy);
void WalkLine(POINT from, POINT to, WalkStamp stamp);

// plot(x, y, value, ux, uy, dv): the value moves from startValue to
// endValue along the major axis in 8.8 fixed point; dv is the change of
// the value over the direction's length.
using WalkPlot = void (*)(int x, int y, int value, int ux, int uy, int dv);
void WalkLineWithValue(POINT from, int startValue, POINT to, int endValue, WalkPlot plot);
