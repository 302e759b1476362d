// The band engine of the blended fills (linear gradient, kind 12, and radial
// gradient, kind 13): how many bands a fill is drawn with, the colour of each
// band, and the geometry of the linear bands and the radial shapes. The
// renderers themselves are RenderGradientFill and RenderRadialFill
// (render/fills.h); what is here is exposed for them and for tests.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "model/colormodel.h"

// FillRenderMode: the target a special fill draws for.
enum FillRenderMode : short {
  FRM_SCREEN = 0,
  FRM_DEVICE = 1,        // printer band or bitmap, through the caller's scale
  FRM_POSTSCRIPT = 2,
  FRM_XOR_METAFILE = 3,  // plain metafile, the fill drawn twice with XOR
  FRM_OBJHANDLER = 5,
  FRM_BITMAP_GRADIENT = 6,  // each linear band runs to the far end of the fill
};

// The radial fill shapes.
enum RadialShape : uint8_t {
  RS_CIRCLE = 0,
  RS_SQUARE = 1,
  RS_CONTOUR = 2,
  RS_STAR4 = 3,
  RS_FAT_STAR4 = 4,
  RS_STAR5 = 5,
  RS_FAT_STAR5 = 6,
  RS_STAR12 = 7,
  RS_FAT_STAR12 = 8,
};

// N bands across the fill; the start colour covers the first S band widths
// and the blend reaches the end colour at band E.
struct BandPlan {
  short n;
  short s;
  short e;
};

// The two ends of a blend: display bytes (blue, black, red, green) or, when
// blending by hue, hue (degrees), saturation and lightness (0..200).
struct BlendEnds {
  bool byHue;
  int16_t from[4];
  int16_t to[4];
};

// A band's colour for GDI and for PostScript.
struct BandColour {
  COLORREF rgb;
  ColorValue ink;
};

// The band count of a smooth blend between two display forms (packed, blue
// in the low byte) at MaxFillSteps colour steps.
uint16_t GradientBandCount(uint32_t display1, uint32_t display2);

// The band plan of a fill from its steps, start and end blend and flags
// words, before the screen's reductions.
BandPlan PlanBands(uint16_t steps, uint16_t startBlend, uint16_t endBlend, bool byHue, uint32_t display1,
                   uint32_t display2);
// The colour form of the two ends.
BlendEnds MakeBlendEnds(bool byHue, uint32_t display1, uint32_t display2);
// The colour of step i of span (0 the start colour, span the end colour).
BandColour BlendColourAt(const BlendEnds& ends, int i, int span);

// The device point of a page point given in doubles, through the screen
// mapping given.
struct ViewMapping;
void PageToDeviceDouble(const ViewMapping& mapping, double x, double y, POINT* out);
// The double twin of ScalePoint.
void ScaleDoublePoint(double x, double y, POINT* out, double scale);

// The outline of a star band of radius r about (cx, cy), in page units;
// returns the point count (0 for a shape that is no star).
constexpr int kStarMaxPoints = 24;
int StarBandPoints(uint8_t shape, double cx, double cy, double r, double out[kStarMaxPoints][2]);
