// The Measure tool. The first press puts the rulers' zero on the first
// point and marks it; moving shows distance and angle from there; the
// release away from it ends the measurement and the X and Y fields keep
// the offsets. While measuring, snapping goes to object points only; the
// snap settings and the rulers' zero are put back when it is cancelled.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/toolevent.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "render/views.h"
#include "tools/handlers.h"
#include "tools/zoomtools.h"

namespace {

struct MeasureState {
  MeasureStep step;
  bool measuring;
  CoordPoint savedOrigin;  // the rulers' zero before measuring
  int16_t savedSnapToPoints;
  int16_t savedSnapToGrid;
  CoordPoint first;
  CoordPoint end;
  bool markerExists;
  bool markerDrawn;
  CoordPoint origin;  // the point the readout measures from
};
MeasureState g_measure{};

constexpr double kDegreesPerRadian = 57.29577951;
constexpr int kMarkerArm = 9;      // the cross reaches 9 pixels to the left and up, 10 beyond
constexpr int kMarkerRing = 5;     // the radius of the ring
constexpr int kRingShoulder = 2;   // where the ring's straight pieces bend
constexpr int16_t kAllRulerParts = 15;
constexpr int16_t kRulersMoveOrigin = 3;
constexpr int kReadoutTextChars = 160;

bool NoReadoutShown() { return false; }
void NoReadoutMessage(const char*, int16_t) {}
void NoReadoutPosition(CoordPoint) {}
void NoPositionHold(int16_t) {}

void Capture() { ViewWindows.setCapture(ActiveViewWindow); }
void Uncapture() { ViewWindows.releaseCapture(); }

bool WithinMoveThreshold(int16_t view, CoordPoint a, CoordPoint b) {
  int t = DeviceToPageLength(view, MovementThreshold);
  return std::abs(a.x - b.x) <= t && std::abs(a.y - b.y) <= t;
}

// Snapped as a press, with snapping forced on for this one call.
CoordPoint SnappedPoint(CoordPoint point) {
  int16_t was = SnapActive;
  SnapActive = 1;
  SnapPoint(kSnapPress, &point);
  SnapActive = was;
  return point;
}

void RedrawRulers() {
  for (short slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot)
    if (ViewSlots[slot].inUse) ViewWindows.manageRulers(kRulersMoveOrigin, slot, kAllRulerParts);
}

void EraseMarker() {
  if (g_measure.markerDrawn) DrawMeasureMarker(g_measure.first);
  g_measure.markerDrawn = false;
}

void ShowMarker() {
  if (g_measure.markerExists && !g_measure.markerDrawn) {
    DrawMeasureMarker(g_measure.first);
    g_measure.markerDrawn = true;
  }
}

void BeginMeasuring() {
  g_measure.savedOrigin = RulerOrigin;
  g_measure.savedSnapToPoints = SnapToPoints;
  g_measure.savedSnapToGrid = SnapToGrid;
  g_measure.measuring = true;
  SetSnapToPoints(1);
  SetSnapToGrid(0);
}

void Cancel() {
  g_measure.step = MS_IDLE;
  MeasureReadout.holdPosition(0);
  EraseMarker();
  g_measure.markerExists = false;
  RestoreMeasureOrigin();
  ShowMeasureReadout(CoordPoint{0, 0}, kMeasureReadoutClear);
  g_measure.measuring = false;
  SetSnapToPoints(g_measure.savedSnapToPoints);
  SetSnapToGrid(g_measure.savedSnapToGrid);
}

// A new first point: the marker moves there and the rulers' zero with it.
void StartAt(int16_t view, CoordPoint point) {
  g_measure.step = MS_DRAGGING;
  Capture();
  MeasureReadout.holdPosition(0);
  EraseMarker();
  g_measure.markerExists = false;
  SetRulerOrigin(g_measure.savedOrigin);
  point = SnappedPoint(point);
  SetLastPoint(view, point);
  g_measure.origin = g_measure.first = point;
  DrawMeasureMarker(point);
  g_measure.markerExists = g_measure.markerDrawn = true;
  SetMeasureOrigin(point);
  ShowMeasureReadout(point, kMeasureReadoutStart);
}

// The press, release and back-step of the event's view.
void LeftPress(int16_t view, CoordPoint point) {
  switch (g_measure.step) {
    case MS_FIRST_POINT:
      g_measure.step = MS_DRAGGING;
      Capture();
      return;
    case MS_DRAGGING: return;
    case MS_IDLE:
      if (!g_measure.measuring) BeginMeasuring();
      StartAt(view, point);
      return;
    case MS_MEASURED: StartAt(view, point); return;
  }
}

void LeftRelease(int16_t view, CoordPoint point) {
  Uncapture();
  if (g_measure.step == MS_MEASURED) {
    SetLastPoint(view, g_measure.end);
    return;
  }
  if (g_measure.step != MS_DRAGGING) return;
  if (WithinMoveThreshold(view, point, g_measure.first)) {
    // Too near the first point to be the end: wait for the next press.
    g_measure.step = MS_FIRST_POINT;
    SetLastPoint(view, g_measure.first);
    return;
  }
  g_measure.step = MS_MEASURED;
  point = SnappedPoint(point);
  SetLastPoint(view, point);
  g_measure.end = point;
  ShowMeasureReadout(point, kMeasureReadoutUpdate);
  // The rulers' zero lies on the first point, so X and Y are the offsets.
  MeasureReadout.showPosition(point);
  MeasureReadout.holdPosition(1);
}

// The back-step: after a measurement the next press measures again from
// the same first point; before one, it cancels.
void RightPress(int16_t view) {
  switch (g_measure.step) {
    case MS_MEASURED:
      g_measure.step = MS_FIRST_POINT;
      MeasureReadout.holdPosition(0);
      SetLastPoint(view, g_measure.first);
      return;
    case MS_IDLE:
    case MS_FIRST_POINT:
      if (g_measure.measuring) Cancel();
      return;
    case MS_DRAGGING: return;
  }
}

void Outside(int16_t side) {
  if (g_measure.step != MS_DRAGGING) return;
  EraseMarker();
  Uncapture();
  AutoScrollView(side);
  Capture();
  ShowMarker();
}

}  // namespace

MeasureReadoutTable MeasureReadout{NoReadoutShown, NoReadoutMessage, NoReadoutPosition, NoPositionHold};

void ResetMeasureReadout() {
  MeasureReadout = MeasureReadoutTable{NoReadoutShown, NoReadoutMessage, NoReadoutPosition, NoPositionHold};
}

void MeasureTool(int16_t kind, MouseEvent* event) {
  CoordPoint point{event->x, event->y};
  switch (kind) {
    case TE_LEFT_DOWN: LeftPress(event->view, point); return;
    case TE_MOVE:
      if (g_measure.step == MS_FIRST_POINT || g_measure.step == MS_DRAGGING)
        ShowMeasureReadout(point, kMeasureReadoutUpdate);
      return;
    case TE_LEFT_UP: LeftRelease(event->view, point); return;
    case TE_RIGHT_DOWN: RightPress(event->view); return;
    case TE_FINISH:
      if (!g_measure.measuring) return;
      if (g_measure.step == MS_DRAGGING) Uncapture();
      Cancel();
      return;
    case TE_OUTSIDE: Outside(event->keys); return;
    case TE_BEFORE_PAINT: EraseMarker(); return;
    case TE_AFTER_PAINT: ShowMarker(); return;
    default: return;
  }
}

void DrawMeasureMarker(CoordPoint point) {
  short slot = CurrentViewSlot;
  if (!IsViewSlotIndex(slot)) return;
  HDC dc = ViewWindows.getDC(ActiveViewWindow);
  if (!dc) return;
  ClipToViewArea(slot, dc);
  int oldRop = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ oldPen = FramePens.darkRed ? SelectObject(dc, FramePens.darkRed) : HGDIOBJ();
  short p[2];
  PageToDevicePoint(slot, point.x, point.y, p);
  int x = p[0], y = p[1];
  MoveTo(dc, x - kMarkerArm, y);
  LineTo(dc, x + kMarkerArm + 1, y);
  MoveTo(dc, x, y - kMarkerArm);
  LineTo(dc, x, y + kMarkerArm + 1);
  // One quarter of the ring in each quadrant, from the horizontal arm to
  // the vertical one; the arms themselves are left to the cross.
  for (int sx = -1; sx <= 1; sx += 2) {
    for (int sy = -1; sy <= 1; sy += 2) {
      MoveTo(dc, x + kMarkerRing * sx, y + sy);
      LineTo(dc, x + kMarkerRing * sx, y + kRingShoulder * sy);
      LineTo(dc, x + kRingShoulder * sx, y + kMarkerRing * sy);
      LineTo(dc, x, y + kMarkerRing * sy);
    }
  }
  if (oldPen) SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
  ViewWindows.releaseDC(ActiveViewWindow, dc);
}

void SetMeasureOrigin(CoordPoint point) {
  g_measure.origin = point;
  if (ViewHasOrigin(CurrentViewSlot)) SetRulerOrigin(point);
  RedrawRulers();
}

void RestoreMeasureOrigin() {
  SetRulerOrigin(g_measure.savedOrigin);
  RedrawRulers();
}

void ShowMeasureReadout(CoordPoint point, int16_t phase) {
  if (!MeasureReadout.shown()) return;
  double dx = static_cast<double>(point.x - g_measure.origin.x);
  double dy = static_cast<double>(point.y - g_measure.origin.y);
  double distance = WorldToUnitsD(std::sqrt(dx * dx + dy * dy));
  // Page y grows upward, so atan2 gives the angle counter-clockwise.
  double angle = dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx) * kDegreesPerRadian;
  char length[32], degrees[32], text[kReadoutTextChars];
  FormatReadoutValue(distance, length, sizeof length);
  FormatOneDecimal(angle, degrees, sizeof degrees);
  // Each word is copied out before the next one is loaded: the string
  // table hands out one buffer.
  char distanceWord[24], angleWord[24], degreeWord[16];
  std::snprintf(distanceWord, sizeof distanceWord, "%s", LoadStringStatic(IDS_READOUT_DISTANCE));
  std::snprintf(angleWord, sizeof angleWord, "%s", LoadStringStatic(IDS_READOUT_ANGLE));
  std::snprintf(degreeWord, sizeof degreeWord, "%s", LoadStringStatic(IDS_UNIT_DEGREES));
  std::snprintf(text, sizeof text, "%s:%s  %s:%s %s  ", distanceWord, length, angleWord, degrees, degreeWord);
  MeasureReadout.showMessage(text, phase);
}

void MoveRulerOrigin(CoordPoint origin) {
  if (g_measure.measuring)
    g_measure.savedOrigin = origin;
  else
    SetRulerOrigin(origin);
}

MeasureStep MeasureToolStep() { return g_measure.step; }
bool MeasuringNow() { return g_measure.measuring; }

void ResetMeasureTool() { g_measure = MeasureState{}; }
