// Blend: a series of intermediate path objects between two paths. Each
// step's outline lies part of the way from the first path to the second,
// and its fill, line colour, line width and fill parameters part of the
// way from the first path's attributes to the second's.
//
// Paths whose point atoms match in number and kind are blended point for
// point; otherwise the first figure of each is resampled into a start
// point and curves, both with as many points as the larger figure, and
// those are blended. The step count, the pace of the colour change, the
// line and the colour model come from BlendSettings (base/settings.h),
// which the Blend Two Paths dialog edits and the drawing keeps.
//
// The editing engine's blend (Modify kind 15, sub-operation 4) calls
// BlendPaths with a copy of the first selected path and the second one;
// the steps go to the end of the current layer, selected, inside the
// engine's undo step.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Makes BlendPaths the engine's blend.
void InstallBlendServices();

// Builds and appends the steps from the first path to the second; nothing
// when either is not a path object.
void BlendPaths(const uint16_t* first, const uint16_t* second);

// Colour models of a blend: the ink components, or hue, saturation and
// lightness.
constexpr int16_t kBlendByComponents = 1;
constexpr int16_t kBlendByHue = 2;

// The steps proper: firstPoints and secondPoints are the resampled objects
// whose point atoms stand in for those of the two paths, or null.
void BuildBlendSteps(const uint16_t* first, const uint16_t* second, const uint16_t* firstPoints,
                     const uint16_t* secondPoints, int16_t steps, int16_t startColorBlend, int16_t endColorBlend,
                     int16_t model);

// Writes into buffer (kResampleWords words) a path object whose one figure
// has n point atoms, a start point and n - 1 curves along the first figure
// of source; ratio is (source points - 1) / (n - 1). A figure of one point
// gives n points on that point.
constexpr uint16_t kResampleWords = 16256;
void ResampleFigure(const uint16_t* source, uint16_t* buffer, int n, double ratio);

// ---- Walking the point atoms of a path object ------------------------------------------
// Point atoms (types 3 to 6) are counted across all the object's subpaths;
// a figure runs from one start atom (3 or 4) to the next. With firstOnly,
// only the first figure counts. Objects other than paths have none.
int CountFigurePoints(const uint16_t* object, bool firstOnly);
// The k-th point atom (from 0), or null.
const uint16_t* NthPointAtom(const uint16_t* object, int k, bool firstOnly);
// The type of the k-th point atom, 0 beyond the last.
uint8_t PointKindAt(const uint16_t* object, int k);
// Whether both are paths and every point atom of a has the type of b's
// point atom of the same index.
bool SamePointKinds(const uint16_t* a, const uint16_t* b);
// Whether one of the object's own atoms is a warp or perspective envelope.
bool HasEnvelope(const uint16_t* object);
// The object's first subpath, or null.
const uint16_t* FirstSubpath(const uint16_t* object);

// A working colour: in the component model cyan, magenta, yellow, black,
// tint and the colour value's last byte; in the hue model hue (degrees),
// saturation and lightness, the rest unused.
struct BlendColor {
  int16_t w[6];
};
// The fill's start and end colours and the line colour of a subpath in the
// model: no fill gives black, a fill of kind 0 leaves both as they are, a
// gradient, radial or textured fill gives its two colours, a solid fill its
// colour twice; no line style gives white.
void GetBlendColors(const uint16_t* subpath, int16_t model, BlendColor* fillStart, BlendColor* fillEnd,
                    BlendColor* line);

// ---- The Blend Two Paths dialog ----------------------------------------------------------
// The dialog procedure of template IDD_BLEND: on OK the fields go into
// BlendSettings (steps 1 to 999, the colour blends 1 to the steps).
BOOL BLENDDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog modally: 1 after OK, 0 after Cancel, -1 when it could
// not be shown.
int RunBlendDialog(HWND owner);
