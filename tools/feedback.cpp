/*
 * Converts pixel tolerances, draws figures that a second identical drawing removes, and hands
 * readings and curve segments on to the readout bar and the curve builder. Points arrive in page
 * coordinates, and lines and arrows are mapped to device points of the view in CurrentViewSlot
 * just before drawing. A cross is remembered in the caller's CrossMarker; whoever draws a line or
 * an arrow must repeat it with the same points, in the same view, to take it off.
 */
#include "tools/feedback.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/curvebuild.h"
#include "render/views.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951;
constexpr int kArrowShaftPixels = 24;
constexpr int kArrowBarbPixels = 6;
const COLORREF kArrowColour = RGB(255, 0, 0);
constexpr int kNumberChars = 16;

}  // namespace

short ViewPixels(short view, short pixels) { return DeviceToPageLength(view, pixels); }

bool WithinViewPixels(short view, CoordPoint a, CoordPoint b, short pixels) {
  int tolerance = ViewPixels(view, pixels);
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

short ToolPixels(short pixels) { return ViewPixels(CurrentViewSlot, pixels); }

bool WithinPixels(CoordPoint a, CoordPoint b, short pixels) { return WithinViewPixels(CurrentViewSlot, a, b, pixels); }

bool SameCoordPoint(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

CoordPoint ViewLastPoint() {
  CoordPoint last{0, 0}, origin{0, 0};
  GetLastPointAndOrigin(CurrentViewSlot, &last, &origin);
  return last;
}

// The old cross goes first, while its position is still known: with one shown at (10, 10), marking
// (20, 5) draws at (10, 10) to erase and then at (20, 5).
void MarkCross(CrossMarker& cross, CoordPoint at) {
  EraseCross(cross);
  cross = CrossMarker{true, true, at};
  XorCrossMark(at);
}
void EraseCross(CrossMarker& cross) {
  HideCross(cross);
  cross.exists = false;
}
// Draws only if shown is set, because drawing a hidden cross would put it on screen. The exists
// flag stays, so that ShowCross can bring the cross back.
void HideCross(CrossMarker& cross) {
  if (cross.shown) XorCrossMark(cross.at);
  cross.shown = false;
}
void ShowCross(CrossMarker& cross) {
  if (cross.exists && !cross.shown) XorCrossMark(cross.at);
  cross.shown = cross.exists;
}

void DrawXorLine(CoordPoint a, CoordPoint b) {
  HDC dc = GetXorDC();
  if (!dc) return;
  short pa[2], pb[2];
  PageToDevicePoint(CurrentViewSlot, a.x, a.y, pa);
  PageToDevicePoint(CurrentViewSlot, b.x, b.y, pb);
  MoveTo(dc, pa[0], pa[1]);
  LineTo(dc, pb[0], pb[1]);
  ReleaseXorDC(dc);
}

void DrawXorArrow(CoordPoint from, CoordPoint toward, bool twoSided) {
  short a[2], b[2];
  PageToDevicePoint(CurrentViewSlot, from.x, from.y, a);
  PageToDevicePoint(CurrentViewSlot, toward.x, toward.y, b);
  double dx = double(b[0]) - a[0], dy = double(b[1]) - a[1], length = std::hypot(dx, dy);
  // Works in device pixels, so the arrow has the same size at every zoom; equal device points give
  // no direction and would divide by zero below.
  if (length == 0) return;
  HDC dc = GetXorDC();
  if (!dc) return;
  HPEN red = CreatePen(PS_SOLID, 1, kArrowColour);
  HGDIOBJ old = red ? SelectObject(dc, red) : HGDIOBJ();
  auto tipAndBarbs = [&](double ux, double uy) {
    int tx = int(std::lround(a[0] + ux * kArrowShaftPixels)), ty = int(std::lround(a[1] + uy * kArrowShaftPixels));
    MoveTo(dc, a[0], a[1]);
    LineTo(dc, tx, ty);
    const double half = std::sqrt(0.5);
    // From (0, 0) toward the right the tip is (24, 0) and the barbs end at (20, -4) and (20, 4),
    // as 6 * 0.7071 is 4.24 each way.
    for (int side : {-1, 1}) {
      // The shaft's direction turned back by 135 degrees either way.
      double bx = -(ux * half) - side * (uy * half), by = -(uy * half) + side * (ux * half);
      MoveTo(dc, tx, ty);
      LineTo(dc, int(std::lround(tx + bx * kArrowBarbPixels)), int(std::lround(ty + by * kArrowBarbPixels)));
    }
  };
  tipAndBarbs(dx / length, dy / length);
  if (twoSided) tipAndBarbs(-dx / length, -dy / length);
  // The old pen goes back first, since a pen must not be deleted while it is selected into a DC.
  if (old) SelectObject(dc, old);
  if (red) DeleteObject(red);
  ReleaseXorDC(dc);
}

void CaptureToolMouse() { ViewWindows.setCapture(ActiveViewWindow); }
void ReleaseToolMouse() { ViewWindows.releaseCapture(); }

// From (0, 0) to (300, 400) the length is 500 before conversion to the current unit, and the angle
// is 53.1.
void FormatDistanceAngle(CoordPoint a, CoordPoint b, char* out, size_t size) {
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  Coord length = RoundToShort(std::trunc(std::hypot(dx, dy) + 0.5));
  double angle = a.x == b.x && a.y == b.y ? 0.0 : std::atan2(dy, dx) * kDegreesPerRadian;
  char distance[kNumberChars], degrees[kNumberChars];
  FormatReadoutValue(WorldToUnits(length), distance, sizeof distance);
  FormatOneDecimal(angle, degrees, sizeof degrees);
  // The strings come through one static buffer: each is copied before the next.
  char distanceWord[kNumberChars], angleWord[kNumberChars];
  std::snprintf(distanceWord, sizeof distanceWord, "%s", LoadStringStatic(IDS_READOUT_DISTANCE));
  std::snprintf(angleWord, sizeof angleWord, "%s", LoadStringStatic(IDS_READOUT_ANGLE));
  std::snprintf(out, size, "%s:%s  %s:%s %s  ", distanceWord, distance, angleWord, degrees,
                LoadStringStatic(IDS_UNIT_DEGREES));
}

void ToolReadout(CoordPoint a, CoordPoint b, int16_t mode) {
  if (mode != kToolReadoutUpdate) {
    ShowToolReadoutText(" ", mode);
    return;
  }
  char text[80];
  FormatDistanceAngle(a, b, text, sizeof text);
  ShowToolReadoutText(text, mode);
}

uint16_t CurveBuildSegment(uint16_t event, uint8_t flags, CoordPoint p0, CoordPoint c1, CoordPoint c2, CoordPoint p1) {
  uint32_t points[4] = {PackPoint(p0.x, p0.y), PackPoint(c1.x, c1.y), PackPoint(c2.x, c2.y), PackPoint(p1.x, p1.y)};
  CurveRequest rq{};
  rq.pointFlags = flags;
  rq.points = points;
  return CurveBuild(event, &rq);
}

// points[0] takes the old end in and is read back after the call. *end is overwritten whatever the
// answer, so the answer must be checked.
uint16_t CurveBuildBackUp(CoordPoint* end) {
  uint32_t points[2] = {PackPoint(end->x, end->y), 0};
  CurveRequest rq{};
  rq.points = points;
  uint16_t answer = CurveBuild(PENBACKUP, &rq);
  *end = CoordPoint{PointX(points[0]), PointY(points[0])};
  return answer;
}

uint16_t CurveBuildEvent(uint16_t event) {
  CurveRequest rq{};
  return CurveBuild(event, &rq);
}
