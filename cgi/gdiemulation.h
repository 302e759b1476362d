// The built-in device's clipping, figures and emulated shapes: the clip
// rectangle around each GDI call, the nested clip levels and the polygon
// clip, the figure buffer that collects subpaths for one polygon set, and
// the wide and dashed lines, line ends, markers, arcs and curves that are
// built from the device's polyline and polygon procedures.
#pragma once

#include "cgi/gdidevice.h"

#include <cstdint>

namespace cgi {

// ---- Geometry helpers (gdiclip.cpp) -----------------------------------------------
struct GdiBox {
  int16_t x1, y1, x2, y2;
};
// The box of the points, pen-up marks (x = 32767) left out; (32767, 32767,
// -32767, -32767) when there is none.
GdiBox PointsBoundingBox(const CgiPoint16* points, int n);
// -1 when the box lies wholly outside the effective clip rectangle, 2 when
// it was clipped to it (box rewritten), else the clip-active word; the
// result is also stored as the clip-active word.
int16_t ClipBoxOutcode(GdiBox& box);
// The outcode of a point against the effective clip rectangle (bits 1 left,
// 2 right, 4 above, 8 below).
int ClipOutcode(int16_t x, int16_t y);

// ---- Clip rectangle and levels ------------------------------------------------------
// Recomputes the effective clip rectangle and the clip-active word from
// the indicator, the clip rectangle and the device viewport.
void UpdateEffectiveClip();
// Clips the output DC to the clip rectangle; true when the caller must
// RestoreDC afterwards.
bool SaveClipState();
// SaveClipState for the scope of one GDI drawing call.
class ClipScope {
 public:
  ClipScope();
  ~ClipScope();
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  bool saved_;
};
// A new clip level with a copy of the frame and no objects of its own;
// false (300 pushed) when the frames cannot grow.
bool PushClipLevel();
// Back to the level below, deleting the popped level's pen and brush.
void PopClipLevel();
// A clip level whose output is limited to the polygon (or the polygon set
// of the polygon-set counts), even-odd.
void ClipToPolygon(int16_t n, const CgiPoint16* points);

// ---- The figure buffer (gdifigures.cpp) ---------------------------------------------
constexpr uint32_t kFigureByteLimit = 32767;
constexpr uint16_t kFigureGrowth = 1024;
constexpr uint16_t kFigureOutlineGrowth = 300;
void AddFigurePoints(int16_t n, const CgiPoint16* points);
// Adds the points and closes the subpath behind them, repeating its first
// point when the last differs.
void AddClosedFigurePoints(int16_t n, const CgiPoint16* points);
void ResetFigure();
void ReleaseFigure();
// Makes the figure's block hold at least the bytes (held below the
// figure limit), for the outline text code, whose figures do not grow;
// false when out of memory.
bool ReserveFigure(uint32_t bytes);

// ---- Lines (gdilines.cpp) -----------------------------------------------------------
// The largest distance of a mitre point from its corner, in half line
// widths; past it (a corner sharper than about 29 degrees) the corner is
// bevelled. A mitre point outside the 16-bit range is bevelled too.
constexpr double kMitreLimit = 4.0;
// Draws the frame's line by emulation: line ends, the outline as filled
// polygons, and the dashes of a line type that is not solid.
void EmulateLine(int16_t n, CgiPoint16* points);
void EmulateLineEnds(int16_t n, CgiPoint16* points);
void OutlineWideLine(int16_t width, const GdiEndRecord& startCap, const GdiEndRecord& endCap, int16_t join,
                     int16_t mode, int16_t n, const CgiPoint16* points);
void DrawDashes(int16_t n, const CgiPoint16* points, int16_t type, double unit);
// The pattern of a line type in units (dash, gap, ...); empty for a solid
// line and type 0.
int DashPattern(int16_t type, const int16_t** entries);

// ---- Arcs, markers and curves (gdiarcs.cpp) ------------------------------------------
constexpr int16_t kClosureOpen = -1;
constexpr int16_t kClosurePie = 0;
constexpr int16_t kClosureChord = 1;
void DrawMarkers(int16_t n, const CgiPoint16* vdcPoints);
void DrawThreePointArc(const CgiPoint16 vdc[3], int16_t closure);
void DrawCentreArc(CgiPoint16 centre, int16_t radius, CgiPoint16 start, CgiPoint16 end, int16_t closure);
void DrawEllipticalArc(CgiPoint16 centre, CgiPoint16 axis1, CgiPoint16 axis2, CgiPoint16 start, CgiPoint16 end,
                       int16_t closure, bool fullEllipse);
// Curve GDPs -1 to -3 over VDC control points; kind is the points per
// Bézier segment.
void DrawCurveGdp(int16_t id, int16_t n, const CgiPoint16* vdcPoints, int16_t kind);
// A circle drawn as a closed arc, in at most 196 points.
void EmulateCircle(CgiPoint16 centre, int16_t radius);
void EmulateRoundRectangle(CgiPoint16 corner1, CgiPoint16 corner2, int16_t rx, int16_t ry);
// Whether the device draws circles and round rectangles itself.
bool DeviceDrawsBoxShapes();

}  // namespace cgi
