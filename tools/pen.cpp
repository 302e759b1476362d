// The Pen tool: one open or closed path of Bezier curves and straight
// segments, point by point. A click places a point, a drag at a point gives
// the direction of the curve through it, Ctrl makes the next segment
// straight, Shift constrains the pointer, a double click makes the point a
// corner and the right button steps back one segment.
//
// The tool writes no atoms itself: every segment goes to the curve builder,
// which grows the path in the atom buffer, draws each new segment and hands
// the finished path to the editing engine as one drawing step. While the
// path grows the tool shows its own feedback with not-exclusive-or in the
// active view: crosses at the points in work, red arrows for the handles and
// the grey outline of the segment being shaped. Every figure is drawn again
// to erase it, so each one remembers where it was drawn.
//
// Handles always have the length d = 0.39052429175127 x the chord of the
// segment being shaped; the mouse gives only their direction.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/frameservices.h"
#include "base/preferences.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/curvebuild.h"
#include "model/geometry.h"
#include "render/views.h"
#include "tools/feedback.h"
#include "tools/handlers.h"
#include "tools/tools.h"

namespace {

// ---- Constants ---------------------------------------------------------------------------

// 0.552284749830794 (the quarter-circle handle) divided by the square root of 2.
constexpr double kHandleFactor = 0.39052429175127;
constexpr short kDragThresholdPixels = 6;
constexpr short kPointTolerancePixels = 3;
constexpr double kRadiansPerDegree = 0.01745329252;
constexpr double kDegreesPerRadian = 57.29577951;
constexpr double kTwoPi = 6.28318530717959;
constexpr double kTinyChord = 1e-10;
constexpr int16_t kMaxFeedbackLevel = 5;

// Flag bytes sent with a segment: its end point smooth, or a corner.
constexpr uint8_t kSmoothFlags = 0x80;
constexpr uint8_t kCornerFlags = 0x90;
constexpr uint8_t kCornerBit = 0x10;

// How a segment is committed.
enum SegmentMode : uint16_t {
  kCurveSegment = 0,            // a curve; its end is a corner when nextCorner says so
  kLineSegment = 1,             // a straight segment, always ending in a corner
  kCornerCurveSegment = 0x8000  // a curve ending in a corner
};

// The pen states.
enum PenState : int16_t {
  kFirstDown = 0,       // a point down, no drag yet
  kDragBothHandles = 1, // dragging the two-sided handle of P0
  kAtCorner = 2,        // at corner point P0, button up
  kAtSmooth = 4,        // at smooth point P0 with handle C1, button up
  kCornerDown = 5,      // corner made by a double click, button still down
  kDragAfterCorner = 6, // dragging the tangent at P1 after a corner P0
  kPlacedAfterCorner = 7,
  kDragTangent = 8,     // dragging the tangent at P1 after a smooth P0 or a commit
  kPlacedAfterSmooth = 9,
  kDragCornerHandle = 10
};

// ---- State -------------------------------------------------------------------------------

// A figure drawn with not-exclusive-or: whether it exists, whether it is on
// screen, and the points it was drawn with.
struct Marker {
  bool exists;
  bool shown;
  CoordPoint at;
  CoordPoint toward;  // arrows only
};

// A drag figure: an arrow from `at` toward the pointer, or a curve.
struct ArrowFeedback {
  bool on;
  bool twoSided;
  CoordPoint from;
  CoordPoint toward;
};
struct CurveFeedback {
  bool on;
  CoordPoint p[4];
};

struct PenToolState {
  bool active;
  int16_t state;
  bool started;      // PENINIT sent for this path
  bool drawn;        // the builder's path is shown in the views
  bool pathHidden;   // ...and hidden for a repaint
  bool startCorner;
  bool nextCorner;
  CoordPoint S, F, P0, C1, P1, C2, H;
  bool pressed;
  bool pressSpent;   // a move committed during this press; the rest of it does nothing
  CoordPoint pressPoint;
  int16_t modifiers;
  CoordPoint lastPoint;
  double d;
  Marker crossP0, crossP1, crossH, handle;
  ArrowFeedback arrow;
  CurveFeedback curve;
};

PenToolState g_pen{};

// ---- Arithmetic --------------------------------------------------------------------------

CoordPoint FromShorts(const short p[2]) { return CoordPoint{p[0], p[1]}; }
bool Same(CoordPoint a, CoordPoint b) { return a.x == b.x && a.y == b.y; }

// 2A - B, kept within the coordinate range instead of wrapping.
CoordPoint Reflect(CoordPoint a, CoordPoint b) {
  return CoordPoint{RoundToShort(2.0 * a.x - b.x), RoundToShort(2.0 * a.y - b.y)};
}

CoordPoint AtDistance(CoordPoint a, CoordPoint b, double d) {
  short out[2];
  PointAtDistance(a, b, d, out);
  return FromShorts(out);
}

double HandleLength(CoordPoint a, CoordPoint b) { return kHandleFactor * std::hypot(double(b.x) - a.x, double(b.y) - a.y); }

// The length of the handles of the segment P0 -> P1.
double ShapeSegment() {
  g_pen.d = HandleLength(g_pen.P0, g_pen.P1);
  return g_pen.d;
}

// C2 reflected in the perpendicular bisector of the chord P0 P1, so that a
// curve from a corner gets a symmetric shape.
CoordPoint MirrorControlPoint(CoordPoint p0, CoordPoint p1, CoordPoint c2) {
  double vx = double(p1.x) - p0.x, vy = double(p1.y) - p0.y;
  double fx = p0.x, fy = p0.y;
  if (std::fabs(vx) >= kTinyChord || std::fabs(vy) >= kTinyChord) {
    double t = ((c2.x - p0.x) * vx + (c2.y - p0.y) * vy) / (vx * vx + vy * vy);
    fx = p0.x + t * vx;
    fy = p0.y + t * vy;
  }
  return CoordPoint{RoundToShort(double(p0.x) + p1.x + c2.x - 2 * fx), RoundToShort(double(p0.y) + p1.y + c2.y - 2 * fy)};
}

// The direction of A -> B in degrees, 0 to 360; 0 for A = B.
double LineDirection(CoordPoint a, CoordPoint b) {
  if (Same(a, b)) return 0.0;
  double r = std::atan2(double(b.y) - a.y, double(b.x) - a.x);
  if (r < 0) r += kTwoPi;
  return r * kDegreesPerRadian;
}

// The direction of a smooth point P1 between P0 and H: the mean of the
// directions in and out, turned round when it points against P0 -> H.
double SmoothTangentAngle(CoordPoint p0, CoordPoint p1, CoordPoint h) {
  double e = 0.5 * (LineDirection(p1, h) + LineDirection(p0, p1));
  double off = std::fabs(e - LineDirection(p0, h));
  if (off > 90 && off < 270) e += 180;
  if (e > 360) e -= 360;
  return e;
}

CoordPoint PointAtAngle(CoordPoint p, double degrees, double d) {
  if (d < 0) return p;
  double r = degrees * kRadiansPerDegree;
  return CoordPoint{RoundToShort(p.x + d * std::cos(r)), RoundToShort(p.y + d * std::sin(r))};
}

// The incoming control at the pending P1, along its tangent towards H.
CoordPoint TangentControl() {
  const PenToolState& s = g_pen;
  return Reflect(s.P1, PointAtAngle(s.P1, SmoothTangentAngle(s.P0, s.P1, s.H), s.d));
}

// The control that a drag to the pointer gives at P1: opposite the pointer.
CoordPoint ControlFromPointer(CoordPoint pointer) { return AtDistance(g_pen.P1, Reflect(g_pen.P1, pointer), g_pen.d); }

short PointTolerance() { return DeviceToPageLength(CurrentViewSlot, kPointTolerancePixels); }

bool Near(CoordPoint a, CoordPoint b, short tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}
bool NearPoint(CoordPoint a, CoordPoint b) { return Near(a, b, PointTolerance()); }

// ---- Drawing -----------------------------------------------------------------------------

int16_t FeedbackLevel(const CoordPoint p[4]) {
  int level = BezierLevel(p[0], p[1], p[2], p[3]) + FramePreferences.bezierOnScreen;
  return int16_t(std::clamp(level, 0, int(kMaxFeedbackLevel)));
}

// The curve as one grey polyline, flattened in the active view's mapping.
void DrawCurve(const CoordPoint p[4]) {
  HDC dc = GetXorDC();
  if (!dc) return;
  SelectViewMapping(CurrentViewSlot);
  int16_t level = FeedbackLevel(p);
  POINT points[(1 << kMaxFeedbackLevel) + 1];
  FlattenBezierTo(p[0], p[1], p[2], p[3], level, points);
  Polyline(dc, points, (1 << level) + 1);
  ReleaseXorDC(dc);
}

// ---- Markers: crosses and the handle arrow ----------------------------------------------

void DrawMarker(const Marker& m, bool isHandle) {
  if (isHandle)
    DrawXorArrow(m.at, m.toward);
  else
    XorCrossMark(m.at);
}

void Hide(Marker& m, bool isHandle = false) {
  if (m.shown) DrawMarker(m, isHandle);
  m.shown = false;
}
void ShowAgain(Marker& m, bool isHandle = false) {
  if (m.exists && !m.shown) DrawMarker(m, isHandle);
  m.shown = m.exists;
}
void Erase(Marker& m, bool isHandle = false) {
  Hide(m, isHandle);
  m.exists = false;
}
void Mark(Marker& m, CoordPoint at) {
  Erase(m);
  m = Marker{true, false, at, at};
  ShowAgain(m);
}

void ShowHandle() {
  Erase(g_pen.handle, true);
  g_pen.handle = Marker{true, false, g_pen.P0, g_pen.C1};
  ShowAgain(g_pen.handle, true);
}
void EraseHandle() { Erase(g_pen.handle, true); }

void EraseCrosses() {
  Erase(g_pen.crossP0);
  Erase(g_pen.crossP1);
  Erase(g_pen.crossH);
}

// ---- Drag feedback -----------------------------------------------------------------------

bool FeedbackOn() { return g_pen.arrow.on || g_pen.curve.on; }

// The first figure of a drag takes the mouse; the last one to end frees it.
void TakeCapture() {
  if (!FeedbackOn()) ViewWindows.setCapture(ActiveViewWindow);
}
void FreeCapture() {
  if (!FeedbackOn()) ViewWindows.releaseCapture();
}

void BeginArrow(CoordPoint from, CoordPoint toward, bool twoSided) {
  TakeCapture();
  g_pen.arrow = ArrowFeedback{true, twoSided, from, toward};
  DrawXorArrow(from, toward, twoSided);
}
void MoveArrow(CoordPoint toward) {
  ArrowFeedback& a = g_pen.arrow;
  if (!a.on || Same(a.toward, toward)) return;
  DrawXorArrow(a.from, a.toward, a.twoSided);
  a.toward = toward;
  DrawXorArrow(a.from, a.toward, a.twoSided);
}
void EndArrow() {
  ArrowFeedback& a = g_pen.arrow;
  if (!a.on) return;
  DrawXorArrow(a.from, a.toward, a.twoSided);
  a.on = false;
  FreeCapture();
}

void BeginCurve(CoordPoint p0, CoordPoint c1, CoordPoint c2, CoordPoint p1) {
  TakeCapture();
  g_pen.curve = CurveFeedback{true, {p0, c1, c2, p1}};
  DrawCurve(g_pen.curve.p);
}
void MoveCurve(CoordPoint c1, CoordPoint c2) {
  CurveFeedback& c = g_pen.curve;
  if (!c.on || (Same(c.p[1], c1) && Same(c.p[2], c2))) return;
  DrawCurve(c.p);
  c.p[1] = c1;
  c.p[2] = c2;
  DrawCurve(c.p);
}
void EndCurve() {
  CurveFeedback& c = g_pen.curve;
  if (!c.on) return;
  DrawCurve(c.p);
  c.on = false;
  FreeCapture();
}

void EndFeedback() {
  EndArrow();
  EndCurve();
}

// ---- Path drawing and the whole picture --------------------------------------------------

void RedrawPath() {
  CurveRequest rq{};
  CurveBuild(PENDRAW, &rq);
}

// Takes everything the tool shows off the screen (for a repaint or a
// scroll), keeping what exists, or puts it back.
void ShowEverything(bool show) {
  PenToolState& s = g_pen;
  if (s.drawn && s.pathHidden == show) {
    RedrawPath();
    s.pathHidden = !show;
  }
  if (s.arrow.on) DrawXorArrow(s.arrow.from, s.arrow.toward, s.arrow.twoSided);
  if (s.curve.on) DrawCurve(s.curve.p);
  for (Marker* m : {&s.crossP0, &s.crossP1, &s.crossH}) show ? ShowAgain(*m) : Hide(*m);
  show ? ShowAgain(s.handle, true) : Hide(s.handle, true);
}
void HideAll() { ShowEverything(false); }
void ShowAll() { ShowEverything(true); }

// ---- Committing --------------------------------------------------------------------------

// Commits one segment, starting the path with it when none is started.
// Returns 0 when the builder refuses to grow the path further.
bool PenAddSegment(uint16_t mode, CoordPoint p0, CoordPoint c1, CoordPoint c2, CoordPoint p1) {
  PenToolState& s = g_pen;
  if (!s.started) {
    CurveBuildSegment(PENINIT, s.startCorner ? kCornerFlags : kSmoothFlags, s.S, s.S, s.S, s.S);
    s.F = mode == kLineSegment ? p1 : c1;
  }
  uint16_t answer;
  if (mode == kLineSegment)
    answer = CurveBuildSegment(PENADDLINE, kCornerFlags, p0, p0, p1, p1);
  else
    answer = CurveBuildSegment(PENADDBEZ, mode == kCornerCurveSegment || s.nextCorner ? kCornerFlags : kSmoothFlags, p0,
                            c1, c2, p1);
  s.nextCorner = false;
  s.drawn = true;
  s.started = true;
  return answer != 0;
}

bool AddLine(CoordPoint from, CoordPoint to) { return PenAddSegment(kLineSegment, from, from, to, to); }

// After a commit ending at `end`: the path goes on only when the builder
// took the segment and the end is not back on the start point.
void ClosingTest(bool ok, CoordPoint end) { g_pen.active = ok && !NearPoint(end, g_pen.S); }

// The path goes on from `point` (the end of what was committed), smooth,
// with its handle toward `handle`.
void ContinueSmoothAt(CoordPoint point, CoordPoint handle) {
  PenToolState& s = g_pen;
  EraseCrosses();
  s.C1 = handle;
  s.state = kAtSmooth;
  s.P0 = point;
  Mark(s.crossP0, s.P0);
  ShowHandle();
}
void AdvanceSmooth(CoordPoint handle) { ContinueSmoothAt(g_pen.P1, handle); }

// The straight segment P0 -> P1; unless that ends the path, P1 goes on
// smooth with its handle toward `handle`.
void LineToP1(CoordPoint handle) {
  PenToolState& s = g_pen;
  bool ok = AddLine(s.P0, s.P1);
  ClosingTest(ok, s.P1);
  if (s.active) AdvanceSmooth(handle);
}

// The pending P1 committed as a corner (the path is finishing, or a line
// or a corner follows).
bool CommitPendingAsCorner(bool smoothStart) {
  PenToolState& s = g_pen;
  ShapeSegment();
  s.C1 = smoothStart ? AtDistance(s.P0, s.C1, s.d) : AtDistance(s.P0, s.P1, s.d);
  s.C2 = MirrorControlPoint(s.P0, s.P1, s.C1);
  return PenAddSegment(kCornerCurveSegment, s.P0, s.C1, s.C2, s.P1);
}

// The pending P1 committed as a corner, then the straight segment P1 -> H.
void CommitCornerThenLine(bool smoothStart) {
  PenToolState& s = g_pen;
  ShapeSegment();
  s.C2 = Reflect(s.P1, AtDistance(s.P1, s.H, s.d));
  s.C1 = smoothStart ? AtDistance(s.P0, s.C1, s.d) : MirrorControlPoint(s.P0, s.P1, s.C2);
  bool ok = PenAddSegment(kCornerCurveSegment, s.P0, s.C1, s.C2, s.P1) && AddLine(s.P1, s.H);
  ClosingTest(ok, s.H);
  // H goes on smooth along the line.
  if (s.active) ContinueSmoothAt(s.H, Reflect(s.H, s.P1));
}

// The pending P1 committed smooth along its tangent toward H.
bool CommitPendingSmooth(bool smoothStart) {
  PenToolState& s = g_pen;
  ShapeSegment();
  if (smoothStart) s.C1 = AtDistance(s.P0, s.C1, s.d);
  s.C2 = TangentControl();
  if (!smoothStart) s.C1 = MirrorControlPoint(s.P0, s.P1, s.C2);
  return PenAddSegment(kCurveSegment, s.P0, s.C1, s.C2, s.P1);
}

// H becomes the pending P1 after the committed P1, which is now P0.
void ShiftToH() {
  PenToolState& s = g_pen;
  EraseCrosses();
  s.P0 = s.P1;
  s.P1 = s.H;
  ShapeSegment();
  Mark(s.crossP0, s.P0);
  Mark(s.crossP1, s.P1);
}

bool CtrlHeld() { return (g_pen.modifiers & kKeyCtrlBit) != 0; }

// ---- Kind 9: finish; kind 1: left down --------------------------------------------------

// Ends the drag shown and commits a placed P1 as a corner; the path ends.
void Finish() {
  PenToolState& s = g_pen;
  EndFeedback();
  if (s.state == kPlacedAfterCorner) CommitPendingAsCorner(false);
  if (s.state == kPlacedAfterSmooth) {
    EraseHandle();
    CommitPendingAsCorner(true);
  }
  s.active = false;
}

void LeftDown(CoordPoint point) {
  PenToolState& s = g_pen;
  if (!s.active) {
    int16_t modifiers = s.modifiers;
    s = PenToolState{};
    s.modifiers = modifiers;
    s.S = s.P0 = point;
    s.state = kFirstDown;
    s.active = true;
    Mark(s.crossP0, s.P0);
    TellAttributesDialogToolStarts(CurrentToolId);
  } else if (s.state == kAtCorner || s.state == kAtSmooth) {
    if (NearPoint(point, s.S)) point = s.S;
    s.P1 = point;
    Mark(s.crossP1, s.P1);
    if (NearPoint(s.P1, s.P0)) Finish();
  } else if (s.state == kPlacedAfterCorner || s.state == kPlacedAfterSmooth) {
    if (NearPoint(point, s.S)) point = s.S;
    s.H = point;
    Mark(s.crossH, s.H);
    if (NearPoint(s.H, s.P1)) Finish();
  }
  s.pressed = true;
  s.pressSpent = false;
  s.pressPoint = point;
}

// ---- Kind 2: move -------------------------------------------------------------------------

// A press at H after a placed P1, dragged: P1 is committed and H becomes
// the new P1 whose tangent the drag sets.
void DragFromH(CoordPoint pointer, bool smoothStart) {
  PenToolState& s = g_pen;
  if (smoothStart) EraseHandle();
  if (CtrlHeld()) {
    CommitCornerThenLine(smoothStart);
    s.pressSpent = true;
    return;
  }
  CommitPendingSmooth(smoothStart);
  CoordPoint c2 = s.C2;
  ShiftToH();
  s.C1 = AtDistance(s.P0, Reflect(s.P0, c2), s.d);
  s.state = kDragTangent;
  s.C2 = ControlFromPointer(pointer);
  BeginCurve(s.P0, s.C1, s.C2, s.P1);
  BeginArrow(s.P1, pointer, true);
}

// A press at P1 dragged with Ctrl: the line to P1, and P1 becomes a smooth
// point whose handle points where the drag went.
void CtrlDragFromP1(CoordPoint pointer) {
  LineToP1(pointer);
  g_pen.pressSpent = true;
}

void Move(CoordPoint pointer) {
  PenToolState& s = g_pen;
  if (s.pressSpent) return;
  switch (s.state) {
    case kFirstDown:
      s.state = kDragBothHandles;
      BeginArrow(s.P0, pointer, true);
      break;
    case kDragBothHandles: MoveArrow(pointer); break;
    case kAtCorner:
      if (!s.pressed) break;
      if (CtrlHeld()) {
        CtrlDragFromP1(pointer);
        break;
      }
      s.state = kDragAfterCorner;
      ShapeSegment();
      s.C2 = ControlFromPointer(pointer);
      s.C1 = MirrorControlPoint(s.P0, s.P1, s.C2);
      BeginCurve(s.P0, s.C1, s.C2, s.P1);
      BeginArrow(s.P1, pointer, true);
      break;
    case kAtSmooth:
      if (!s.pressed) break;
      EraseHandle();
      if (CtrlHeld()) {
        CtrlDragFromP1(pointer);
        break;
      }
      s.state = kDragTangent;
      ShapeSegment();
      s.C1 = AtDistance(s.P0, s.C1, s.d);
      s.C2 = ControlFromPointer(pointer);
      BeginCurve(s.P0, s.C1, s.C2, s.P1);
      BeginArrow(s.P1, pointer, true);
      break;
    case kCornerDown:
      s.state = kDragCornerHandle;
      s.nextCorner = true;
      BeginArrow(s.P0, pointer, false);
      break;
    case kDragAfterCorner:
      MoveArrow(pointer);
      s.C2 = ControlFromPointer(pointer);
      s.C1 = MirrorControlPoint(s.P0, s.P1, s.C2);
      MoveCurve(s.C1, s.C2);
      break;
    case kPlacedAfterCorner:
      if (s.pressed) DragFromH(pointer, false);
      break;
    case kDragTangent:
      s.C2 = ControlFromPointer(pointer);
      MoveCurve(s.C1, s.C2);
      MoveArrow(pointer);
      break;
    case kPlacedAfterSmooth:
      if (s.pressed) DragFromH(pointer, true);
      break;
    case kDragCornerHandle: MoveArrow(pointer); break;
    default: break;
  }
}

// ---- Kind 3: left up ----------------------------------------------------------------------

// A click at P1 with Ctrl: the line to P1, which continues smooth along it.
void CtrlClickAtP1() { LineToP1(Reflect(g_pen.P1, g_pen.P0)); }

// P1 clicked on the start point after a corner P0: the closing curve.
void CloseFromCorner() {
  PenToolState& s = g_pen;
  if (!s.started) {
    s.active = false;
    return;
  }
  ShapeSegment();
  if (s.startCorner) {
    s.C1 = AtDistance(s.P0, s.P1, s.d);
    s.C2 = MirrorControlPoint(s.P0, s.P1, s.C1);
  } else {
    s.C2 = AtDistance(s.S, Reflect(s.S, s.F), s.d);
    s.C1 = MirrorControlPoint(s.P0, s.S, s.C2);
  }
  s.nextCorner = s.nextCorner || s.startCorner;
  PenAddSegment(kCurveSegment, s.P0, s.C1, s.C2, s.P1);
  s.active = false;
}

// P1 clicked on the start point after a smooth P0: the closing curve,
// leaving the start point smooth along its first handle.
void CloseFromSmooth() {
  PenToolState& s = g_pen;
  ShapeSegment();
  s.F = AtDistance(s.S, Reflect(s.S, s.F), s.d);
  s.C1 = AtDistance(s.P0, s.C1, s.d);
  s.nextCorner = s.nextCorner || s.startCorner;
  PenAddSegment(kCurveSegment, s.P0, s.C1, s.F, s.S);
  s.active = false;
}

// H clicked after a placed P1: P1 is committed smooth and H is pending; on
// the start point the path closes.
void ClickAtH(bool smoothStart) {
  PenToolState& s = g_pen;
  if (smoothStart) EraseHandle();
  bool closing = NearPoint(s.H, s.S);
  if (closing && !s.started && !smoothStart) {
    Finish();
    return;
  }
  bool ok = CommitPendingSmooth(smoothStart);
  if (closing) {
    CoordPoint c1 = Reflect(s.P1, s.C2), c2 = Reflect(s.S, s.F);
    if (smoothStart) {
      double d = HandleLength(s.P1, s.S);
      c1 = AtDistance(s.P1, c1, d);
      c2 = AtDistance(s.S, c2, d);
    }
    s.nextCorner = s.nextCorner || s.startCorner;
    if (ok) PenAddSegment(kCurveSegment, s.P1, c1, c2, s.S);
    s.active = false;
    return;
  }
  if (!ok) {
    s.active = false;
    return;
  }
  CoordPoint c2 = s.C2;
  ShiftToH();
  s.C1 = Reflect(s.P0, c2);
  s.state = kPlacedAfterSmooth;
  ShowHandle();
}

// The end of a drag that shaped the segment to P1: commit it, and P1 goes
// on smooth with its handle toward the pointer.
void CommitDraggedSegment(CoordPoint pointer) {
  PenToolState& s = g_pen;
  bool ok = PenAddSegment(kCurveSegment, s.P0, s.C1, s.C2, s.P1);
  ClosingTest(ok, s.P1);
  if (s.active) AdvanceSmooth(pointer);
}

void Release(CoordPoint pointer) {
  PenToolState& s = g_pen;
  // A release without its press (the press fell off the pasteboard, or the
  // tool came in between) places nothing.
  bool hadPress = s.pressed;
  s.pressed = false;
  if (!hadPress || s.pressSpent) {
    s.pressSpent = false;
    return;
  }
  switch (s.state) {
    case kFirstDown:
    case kCornerDown: s.state = kAtCorner; break;
    case kDragBothHandles:
      s.C1 = pointer;
      EndArrow();
      s.state = kAtSmooth;
      ShowHandle();
      break;
    case kAtCorner:
      if (CtrlHeld())
        CtrlClickAtP1();
      else if (!NearPoint(s.P1, s.S))
        s.state = kPlacedAfterCorner;
      else
        CloseFromCorner();
      break;
    case kAtSmooth:
      if (CtrlHeld()) {
        EraseHandle();
        CtrlClickAtP1();
      } else if (!NearPoint(s.P1, s.S)) {
        s.state = kPlacedAfterSmooth;
      } else {
        CloseFromSmooth();
      }
      break;
    case kDragAfterCorner:
      EndFeedback();
      ShapeSegment();
      s.C2 = ControlFromPointer(pointer);
      s.C1 = MirrorControlPoint(s.P0, s.P1, s.C2);
      CommitDraggedSegment(pointer);
      break;
    case kPlacedAfterCorner:
      if (CtrlHeld())
        CommitCornerThenLine(false);
      else
        ClickAtH(false);
      break;
    case kDragTangent:
      EndFeedback();
      ShapeSegment();
      s.C2 = ControlFromPointer(pointer);
      if (NearPoint(s.P1, s.S)) s.nextCorner = s.nextCorner || s.startCorner;
      CommitDraggedSegment(pointer);
      break;
    case kPlacedAfterSmooth:
      if (CtrlHeld()) {
        EraseHandle();
        CommitCornerThenLine(true);
      } else {
        ClickAtH(true);
      }
      break;
    case kDragCornerHandle:
      EndArrow();
      s.state = kAtSmooth;
      s.C1 = pointer;
      ShowHandle();
      s.nextCorner = true;
      break;
    default: break;
  }
}

// ---- Kind 4: step back; kind 7: double click ----------------------------------------------

void StepBack() {
  PenToolState& s = g_pen;
  switch (s.state) {
    case kAtCorner:
    case kAtSmooth: {
      EraseHandle();
      Erase(s.crossP0);
      s.active = s.started;
      if (!s.started) return;
      uint32_t points[4] = {PackPoint(s.P0.x, s.P0.y), PackPoint(s.C1.x, s.C1.y), 0, 0};
      CurveRequest rq{};
      rq.points = points;
      s.started = CurveBuild(PENBACKUP, &rq) != 0;
      s.drawn = s.started;
      s.P0 = CoordPoint{PointX(points[0]), PointY(points[0])};
      s.C1 = CoordPoint{PointX(points[1]), PointY(points[1])};
      Mark(s.crossP0, s.P0);
      if (rq.pointFlags & kCornerBit) {
        s.state = kAtCorner;
      } else {
        s.state = kAtSmooth;
        ShowHandle();
      }
      break;
    }
    case kPlacedAfterCorner:
      s.state = kAtCorner;
      Erase(s.crossP1);
      break;
    case kPlacedAfterSmooth:
      s.state = kAtSmooth;
      Erase(s.crossP1);
      break;
    default: break;
  }
}

// The pending P1 made a corner by a double click; the button is still down.
void MakeCorner(bool smoothStart) {
  PenToolState& s = g_pen;
  if (smoothStart) EraseHandle();
  if (!CommitPendingAsCorner(smoothStart)) {
    s.active = false;
    return;
  }
  Erase(s.crossP0);
  Erase(s.crossP1);
  s.state = kCornerDown;
  s.P0 = s.P1;
  Mark(s.crossP0, s.P0);
}

void DoubleClick() {
  PenToolState& s = g_pen;
  s.pressed = true;
  switch (s.state) {
    case kAtSmooth: EraseHandle(); [[fallthrough]];
    case kAtCorner:
      s.state = kFirstDown;
      s.startCorner = true;
      break;
    case kPlacedAfterCorner: MakeCorner(false); break;
    case kPlacedAfterSmooth: MakeCorner(true); break;
    default: break;
  }
}

// ---- Kind 12: dragging outside the drawing area ------------------------------------------

void ScrollOutside(int16_t side) {
  if (!FeedbackOn()) return;
  HideAll();
  AutoScrollView(side);
  ShowAll();
}

// ---- The event ----------------------------------------------------------------------------

bool HasPoint(int16_t kind) { return kind == TE_LEFT_DOWN || kind == TE_MOVE || kind == TE_LEFT_UP; }

// The point constraints are measured from: the newest point in work, else
// the last point of the event's view.
CoordPoint ConstraintAnchor(int16_t view) {
  const PenToolState& s = g_pen;
  if (s.crossH.exists) return s.crossH.at;
  if (s.crossP1.exists) return s.crossP1.at;
  if (s.crossP0.exists) return s.crossP0.at;
  CoordPoint last{0, 0}, origin{0, 0};
  GetLastPointAndOrigin(view, &last, &origin);
  return last;
}

// Ends the path once the tool is no longer active: the feedback goes, the
// builder records what was built, and the tool gives way to the Selection
// tool unless Tool Lock is on.
void EndPath() {
  PenToolState& s = g_pen;
  EndFeedback();
  EraseCrosses();
  EraseHandle();
  bool started = s.started, drawn = s.drawn, pathHidden = s.pathHidden;
  CoordPoint lastPoint = s.lastPoint;
  int16_t modifiers = s.modifiers;
  s = PenToolState{};
  s.lastPoint = lastPoint;
  s.modifiers = modifiers;
  if (started) {
    // The builder's drawing of the path goes before the path is recorded:
    // the views then show the new object as their repaint draws it, with
    // no trace of the preview wherever the two differ by a pixel.
    if (drawn && !pathHidden) RedrawPath();
    CurveRequest rq{};
    CurveBuild(PENEND, &rq);
  }
  RevertToSelectionTool();
}

void RecordLastPoint(int16_t view) {
  const PenToolState& s = g_pen;
  const Marker* newest = s.crossH.exists ? &s.crossH : s.crossP1.exists ? &s.crossP1 : s.crossP0.exists ? &s.crossP0 : nullptr;
  if (newest) SetLastPoint(view, newest->at);
}

bool IsHandledKind(int16_t kind) {
  switch (kind) {
    case TE_LEFT_DOWN:
    case TE_MOVE:
    case TE_LEFT_UP:
    case TE_RIGHT_DOWN:
    case TE_LEFT_DOUBLE:
    case TE_MODIFIERS:
    case TE_FINISH:
    case TE_OUTSIDE:
    case TE_BEFORE_PAINT:
    case TE_AFTER_PAINT: return true;
    default: return false;
  }
}

bool IsDragState(int16_t state) {
  return state == kDragBothHandles || state == kDragAfterCorner || state == kDragTangent || state == kDragCornerHandle;
}

}  // namespace

void PenTool(int16_t kind, MouseEvent* event) {
  PenToolState& s = g_pen;
  if (!event || !IsHandledKind(kind)) return;
  if (!s.active && kind != TE_LEFT_DOWN) return;
  bool takesKeys = HasPoint(kind) || kind == TE_MODIFIERS;
  int16_t keys = takesKeys ? int16_t(event->keys & kModifierBits) : s.modifiers;
  if (kind == TE_MODIFIERS && keys == s.modifiers) return;
  CoordPoint point = HasPoint(kind) ? CoordPoint{event->x, event->y} : s.lastPoint;
  if (kind == TE_MOVE && s.pressed && Near(point, s.pressPoint, DeviceToPageLength(event->view, kDragThresholdPixels)))
    return;
  if (keys & kKeyShiftBit) {
    short p[2] = {point.x, point.y};
    ConstrainPoint(ConstraintAnchor(event->view), p);
    point = FromShorts(p);
  }
  s.modifiers = keys;

  switch (kind) {
    case TE_LEFT_DOWN: LeftDown(point); break;
    case TE_MOVE: Move(point); break;
    case TE_LEFT_UP: Release(point); break;
    case TE_RIGHT_DOWN: StepBack(); break;
    case TE_LEFT_DOUBLE: DoubleClick(); break;
    // A change of Shift or Ctrl during a drag reshapes it at the last point.
    case TE_MODIFIERS:
      if (IsDragState(s.state)) Move(point);
      break;
    case TE_FINISH: Finish(); break;
    case TE_OUTSIDE: ScrollOutside(event->keys); break;
    case TE_BEFORE_PAINT: HideAll(); break;
    case TE_AFTER_PAINT: ShowAll(); break;
    default: break;
  }

  if (kind == TE_LEFT_DOWN || kind == TE_LEFT_UP || kind == TE_RIGHT_DOWN) RecordLastPoint(event->view);
  if (HasPoint(kind)) s.lastPoint = point;
  if (!s.active) EndPath();
}
