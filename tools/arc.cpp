// The Arc tool: one path of circular arcs and, with Ctrl, straight
// segments. From the current point P a press places the centre Q of the next
// arc (the circle about Q through P follows the pointer while it is
// dragged), the next press gives the arc's end R on that circle, and a drag
// from R chooses which way round the arc runs (a click takes the
// counter-clockwise side). Reaching the start point closes the path, a click
// on P ends it, and the right button steps back.
#include "tools/arc.h"

#include <cmath>
#include <cstdlib>

#include "base/busy.h"
#include "base/frameservices.h"
#include "base/preferences.h"
#include "base/readoutcalls.h"
#include "base/res/cursors.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/curvebuild.h"
#include "model/geometry.h"
#include "render/renderer.h"
#include "render/views.h"
#include "tools/feedback.h"
#include "tools/handlers.h"
#include "tools/tools.h"

namespace {

constexpr double kQuarterHandle = 0.552284749830794;
constexpr int16_t kMaxFeedbackLevel = 5;
const COLORREF kCircleColour = RGB(255, 0, 0);
constexpr int kShortMin = -32768, kShortMax = 32767;

enum ArcState : int16_t {
  kArcIdle = 0,
  kArcFirstDown = 1,
  kArcAtP = 2,            // at P, button up
  kArcCentreDrag = 3,
  kArcCentreDown = 4,
  kArcCentrePlaced = 5,
  kArcDirectionDrag = 6,  // dragging from R for the arc's side
  kArcEndDown = 7,
  kArcLineDrag = 8,
  kArcLineDown = 9,
  kArcFirstDownCtrl = 10,
};

struct ArcFeedbackState {
  bool shown;
  int16_t side;
  CoordPoint Q, P, R;
};

struct ArcToolState {
  int16_t state;
  CoordPoint S, P, Q, R;
  CoordPoint pressPoint;
  CoordPoint lastPoint;
  int16_t modifiers;
  bool initialised;  // PENINIT sent
  bool started;      // the path holds a segment
  bool closing;      // the press of R was on S
  bool endedByPress; // this click's press ended the path: its release starts none
  bool hidden;       // everything taken off the screen for a repaint
  CrossMarker crossP, crossQ, crossR;
  bool circleShown;  // the circle about Q through P
  CoordPoint circleQ, circleP;
  bool lineShown;    // the line P-Q
  CoordPoint lineQ;
  bool readoutOn;
  ArcFeedbackState arc;
};

ArcToolState g_arc{};

// ---- Arc geometry ------------------------------------------------------------------

// The unit direction of the axis point at a multiple of a quarter turn.
void AxisDirection(int quarter, int* ux, int* uy) {
  static const int kx[4] = {1, 0, -1, 0}, ky[4] = {0, 1, 0, -1};
  *ux = kx[quarter & 3];
  *uy = ky[quarter & 3];
}

bool FitsShort(long v) { return v >= kShortMin && v <= kShortMax; }

CoordPoint Mirrored(CoordPoint c, CoordPoint p) { return CoordPoint{RoundToShort(2.0 * c.x - p.x), p.y}; }

// Counter-clockwise from a to b.
int16_t CounterClockwiseArc(CoordPoint c, CoordPoint a, CoordPoint b, int16_t* count, CoordPoint* out) {
  short clamped = 0;
  Coord r = RoundToShortChecked(std::hypot(double(a.x) - c.x, double(a.y) - c.y), &clamped);
  if (clamped || r == 0) return 0;
  if (!FitsShort(long(c.x) - r) || !FitsShort(long(c.x) + r) || !FitsShort(long(c.y) - r) || !FitsShort(long(c.y) + r))
    return 0;
  Coord k = RoundToShort(kQuarterHandle * r);
  int a0 = PseudoAngle(c, a), a1 = PseudoAngle(c, b);
  if (std::abs(a0 - a1) < 2) return 0;
  if (a1 < a0) a1 += kFullTurn;
  int n = 0;
  CoordPoint from = a;
  int firstCut = (a0 / kQuarterTurn + 1) * kQuarterTurn;
  for (int cut = firstCut;; cut += kQuarterTurn) {
    bool last = cut >= a1;
    CoordPoint to = b;
    int ux, uy;
    AxisDirection(cut / kQuarterTurn, &ux, &uy);
    if (!last) to = CoordPoint{Coord(c.x + ux * r), Coord(c.y + uy * r)};
    CoordPoint* piece = out + 3 * n;
    // A piece between two axis points is a whole quarter.
    if (!last && n > 0) {
      // From the axis point before along the tangent there, to this one.
      int px, py;
      AxisDirection(cut / kQuarterTurn - 1, &px, &py);
      piece[0] = CoordPoint{Coord(from.x + ux * k), Coord(from.y + uy * k)};
      piece[1] = CoordPoint{Coord(to.x + px * k), Coord(to.y + py * k)};
    } else {
      short c1[2], c2[2];
      if (ArcControlPoints(c, from, to, c1, c2)) {
        piece[0] = CoordPoint{c1[0], c1[1]};
        piece[1] = CoordPoint{c2[0], c2[1]};
      } else {
        piece[0] = from;  // too short to bend
        piece[1] = to;
      }
    }
    piece[2] = to;
    ++n;
    from = to;
    if (last) break;
  }
  *count = int16_t(n);
  return 1;
}

// ---- Figures -----------------------------------------------------------------------

void DrawCircleFigure(CoordPoint q, CoordPoint p) {
  HDC dc = GetXorDC();
  if (!dc) return;
  HPEN red = CreatePen(PS_SOLID, 1, kCircleColour);
  HGDIOBJ old = red ? SelectObject(dc, red) : HGDIOBJ();
  DrawCircle(dc, q.x, q.y, p.x, p.y);
  if (old) SelectObject(dc, old);
  if (red) DeleteObject(red);
  ReleaseXorDC(dc);
}
void ShowCircle(CoordPoint q) {
  ArcToolState& s = g_arc;
  if (s.circleShown && SameCoordPoint(s.circleQ, q)) return;
  if (s.circleShown) DrawCircleFigure(s.circleQ, s.circleP);
  s.circleQ = q;
  s.circleP = s.P;
  s.circleShown = true;
  DrawCircleFigure(q, s.P);
}
void EraseCircle() {
  ArcToolState& s = g_arc;
  if (s.circleShown) DrawCircleFigure(s.circleQ, s.circleP);
  s.circleShown = false;
}

void ShowLine(CoordPoint q) {
  ArcToolState& s = g_arc;
  if (s.lineShown && SameCoordPoint(s.lineQ, q)) return;
  if (s.lineShown) DrawXorLine(s.P, s.lineQ);
  s.lineQ = q;
  s.lineShown = true;
  DrawXorLine(s.P, q);
}
void EraseLine() {
  ArcToolState& s = g_arc;
  if (s.lineShown) DrawXorLine(s.P, s.lineQ);
  s.lineShown = false;
}

void Readout(int16_t mode, CoordPoint to) {
  ArcToolState& s = g_arc;
  if (mode == kToolReadoutBegin) s.readoutOn = true;
  if (!s.readoutOn) return;
  if (mode == kToolReadoutClear) s.readoutOn = false;
  ToolReadout(s.P, to, mode);
}

int16_t FeedbackLevel(const CoordPoint* p) {
  int level = BezierLevel(p[0], p[1], p[2], p[3]) + FramePreferences.bezierOnScreen;
  return int16_t(level < 0 ? 0 : level > kMaxFeedbackLevel ? kMaxFeedbackLevel : level);
}

// The arc of the side in grey with the red arrow at R along the way it runs.
void DrawArcFigure(const ArcFeedbackState& f) {
  int16_t count = 0;
  CoordPoint pieces[3 * kMaxArcPieces];
  if (!ArcBeziers(f.Q, f.P, f.R, f.side, &count, pieces)) return;
  HDC dc = GetXorDC();
  if (!dc) return;
  SelectViewMapping(CurrentViewSlot);
  POINT points[(1 << kMaxFeedbackLevel) + 1];
  CoordPoint from = f.P;
  for (int i = 0; i < count; ++i) {
    const CoordPoint q[4] = {from, pieces[3 * i], pieces[3 * i + 1], pieces[3 * i + 2]};
    int16_t level = FeedbackLevel(q);
    FlattenBezierTo(q[0], q[1], q[2], q[3], level, points);
    Polyline(dc, points, (1 << level) + 1);
    from = q[3];
  }
  ReleaseXorDC(dc);
  // The tangent at R: R - Q turned a quarter turn the way the arc runs.
  int dx = f.R.x - f.Q.x, dy = f.R.y - f.Q.y;
  CoordPoint tip = f.side == 1 ? CoordPoint{RoundToShort(double(f.R.x) - dy), RoundToShort(double(f.R.y) + dx)}
                               : CoordPoint{RoundToShort(double(f.R.x) + dy), RoundToShort(double(f.R.y) - dx)};
  DrawXorArrow(f.R, tip);
}

void BeginArcFeedback(CoordPoint pointer) {
  ArcToolState& s = g_arc;
  s.arc = ArcFeedbackState{true, ArcSideOfDrag(s.Q, s.R, pointer), s.Q, s.P, s.R};
  DrawArcFigure(s.arc);
}
void MoveArcFeedback(CoordPoint pointer) {
  ArcToolState& s = g_arc;
  if (!s.arc.shown) return;
  int16_t side = ArcSideOfDrag(s.Q, s.R, pointer);
  if (side == s.arc.side) return;
  DrawArcFigure(s.arc);
  s.arc.side = side;
  DrawArcFigure(s.arc);
}
int16_t EndArcFeedback() {
  ArcToolState& s = g_arc;
  if (s.arc.shown) DrawArcFigure(s.arc);
  s.arc.shown = false;
  return s.arc.side;
}

void ShowFigures(bool show) {
  ArcToolState& s = g_arc;
  if (s.hidden != show) return;
  s.hidden = !show;
  if (s.started) CurveBuildEvent(PENDRAW);
  if (s.circleShown) DrawCircleFigure(s.circleQ, s.circleP);
  if (s.lineShown) DrawXorLine(s.P, s.lineQ);
  if (s.arc.shown) DrawArcFigure(s.arc);
  for (CrossMarker* m : {&s.crossP, &s.crossQ, &s.crossR}) show ? ShowCross(*m) : HideCross(*m);
}

void EraseEverything() {
  ArcToolState& s = g_arc;
  ShowFigures(true);
  EndArcFeedback();
  EraseCircle();
  EraseLine();
  for (CrossMarker* m : {&s.crossP, &s.crossQ, &s.crossR}) EraseCross(*m);
  Readout(kToolReadoutClear, s.P);
  ReleaseToolMouse();
}

// ---- Path --------------------------------------------------------------------------

// Between segments the cursor tells what the next press adds: a line with
// Ctrl held, an arc without.
void ShowSegmentModeCursor(bool lineMode) {
  ToolCursor = LoadToolCursor(lineMode ? IDC_ARC_LINE_MODE : IDC_ARC_MODE);
  SetAppCursor(ToolCursor);
}

void FinishPath() {
  ArcToolState& s = g_arc;
  EraseEverything();
  if (CurrentToolId == kToolArc) SetToolCursor(kToolArc);
  bool hadPath = s.initialised;
  s.state = kArcIdle;
  s.initialised = s.started = s.closing = false;
  if (hadPath) CurveBuildEvent(PENEND);
  RevertToSelectionTool();
}

void Abandon() {
  ArcToolState& s = g_arc;
  EraseEverything();
  if (CurrentToolId == kToolArc) SetToolCursor(kToolArc);
  s.state = kArcIdle;
  if (s.initialised) CurveBuildEvent(PENEND);
  s.initialised = s.started = false;
}

// The arc about Q from P to R on the side, or the line P -> Q; false when it
// cannot be built or the builder refuses more.
bool AddSegment(bool line, int16_t side) {
  ArcToolState& s = g_arc;
  int16_t count = 0;
  CoordPoint pieces[3 * kMaxArcPieces];
  if (!line && !ArcBeziers(s.Q, s.P, s.R, side, &count, pieces)) return false;
  if (!s.initialised) {
    CurveBuildSegment(PENINIT, kCornerPointFlags, s.S, s.S, s.S, s.S);
    s.initialised = true;
  }
  s.started = true;
  if (line) return CurveBuildSegment(PENADDLINE, kCornerPointFlags, s.P, s.P, s.Q, s.Q) != 0;
  uint32_t packed[1 + 3 * kMaxArcPieces];
  packed[0] = PackPoint(s.P.x, s.P.y);
  for (int i = 0; i < 3 * count; ++i) packed[1 + i] = PackPoint(pieces[i].x, pieces[i].y);
  CurveRequest rq{};
  rq.pointFlags = kSmoothPointFlags;
  rq.arcCount = count;
  rq.points = packed;
  return CurveBuild(PENADDARC, &rq) != 0;
}

// ---- Events ------------------------------------------------------------------------

CoordPoint PreparedPoint(int16_t kind, const MouseEvent* e) {
  ArcToolState& s = g_arc;
  CoordPoint p = kind >= TE_LEFT_DOWN && kind <= TE_LEFT_UP ? CoordPoint{e->x, e->y} : s.lastPoint;
  if (s.modifiers & kKeyShiftBit) {
    CoordPoint anchor = kind == TE_LEFT_UP && s.state == kArcCentreDrag ? s.S : ViewLastPoint();
    short q[2] = {p.x, p.y};
    ConstrainPoint(anchor, q);
    p = CoordPoint{q[0], q[1]};
  }
  if (s.state != kArcIdle && WithinPixels(p, s.S, kToolPointTolerancePixels)) p = s.S;
  return p;
}

// A press on P, or where a press on P would have snapped to, ends the path.
bool PressIsOnP(CoordPoint p) {
  const ArcToolState& s = g_arc;
  if (WithinPixels(p, s.P, kToolPointTolerancePixels)) return true;
  CoordPoint snapped = s.P;
  SnapPoint(kSnapPress, &snapped);
  return snapped.x == p.x && snapped.y == p.y;
}

void Press(CoordPoint p) {
  ArcToolState& s = g_arc;
  bool ctrl = s.modifiers & kKeyCtrlBit;
  switch (s.state) {
    case kArcIdle:
      s.S = s.P = p;
      MarkCross(s.crossP, p);
      TellAttributesDialogToolStarts(CurrentToolId);
      s.Q = p;
      s.state = ctrl ? kArcFirstDownCtrl : kArcFirstDown;
      break;
    case kArcAtP:
      if (PressIsOnP(p)) {
        FinishPath();
        break;
      }
      s.Q = p;
      if (ctrl) {
        s.state = kArcLineDown;
      } else {
        MarkCross(s.crossQ, p);
        ShowCircle(p);
        s.state = kArcCentreDown;
      }
      break;
    case kArcCentrePlaced: {
      if (WithinPixels(p, s.Q, kToolPointTolerancePixels) || WithinPixels(p, s.P, kToolPointTolerancePixels)) {
        FinishPath();
        break;
      }
      short r[2];
      PointAtDistance(s.Q, p, std::hypot(double(s.P.x) - s.Q.x, double(s.P.y) - s.Q.y), r);
      s.R = CoordPoint{r[0], r[1]};
      if (WithinPixels(s.R, s.P, kToolPointTolerancePixels)) {
        FinishPath();
        break;
      }
      MarkCross(s.crossR, s.R);
      s.closing = WithinPixels(p, s.S, kToolPointTolerancePixels);
      s.state = kArcEndDown;
      break;
    }
    default: break;
  }
}

// The centre and its circle follow the pointer, with the readout P -> Q.
void FollowCentre(CoordPoint p) {
  ArcToolState& s = g_arc;
  s.Q = p;
  ShowCircle(p);
  MarkCross(s.crossQ, p);
  Readout(kToolReadoutUpdate, p);
}

void Move(CoordPoint p) {
  ArcToolState& s = g_arc;
  switch (s.state) {
    case kArcFirstDown:
    case kArcCentreDown:
      s.state = kArcCentreDrag;
      Readout(kToolReadoutBegin, p);
      CaptureToolMouse();
      FollowCentre(p);
      break;
    case kArcCentreDrag: FollowCentre(p); break;
    case kArcEndDown:
      s.state = kArcDirectionDrag;
      EraseCircle();
      BeginArcFeedback(p);
      CaptureToolMouse();
      break;
    case kArcDirectionDrag: MoveArcFeedback(p); break;
    case kArcLineDown:
    case kArcFirstDownCtrl:
      s.state = kArcLineDrag;
      Readout(kToolReadoutBegin, p);
      CaptureToolMouse();
      [[fallthrough]];
    case kArcLineDrag:
      s.Q = p;
      ShowLine(p);
      MarkCross(s.crossQ, p);
      Readout(kToolReadoutUpdate, p);
      break;
    default: break;
  }
}

// After a segment ending at `end`: the path goes on from there unless it
// was refused or closed.
void ContinueOrFinish(bool taken, CoordPoint release, CoordPoint end) {
  ArcToolState& s = g_arc;
  if (!taken || WithinPixels(release, s.S, kToolPointTolerancePixels) || s.closing) {
    FinishPath();
    return;
  }
  s.P = end;
  MarkCross(s.crossP, end);
  Readout(kToolReadoutClear, end);
  ReleaseToolMouse();
  s.state = kArcAtP;
}

void Release(CoordPoint p) {
  ArcToolState& s = g_arc;
  switch (s.state) {
    case kArcIdle:
      // A release whose press went elsewhere (the tool was chosen with the
      // button down) starts the path as the press would have; not the
      // release of the click that has just ended a path.
      if (s.endedByPress) {
        s.endedByPress = false;
        break;
      }
      Press(p);
      [[fallthrough]];
    case kArcFirstDown:
    case kArcFirstDownCtrl: s.state = kArcAtP; break;
    case kArcCentreDrag:
      s.Q = p;
      ShowCircle(p);
      MarkCross(s.crossQ, p);
      Readout(kToolReadoutClear, p);
      ReleaseToolMouse();
      s.state = kArcCentrePlaced;
      break;
    case kArcCentreDown: s.state = kArcCentrePlaced; break;
    case kArcDirectionDrag:
    case kArcEndDown: {
      int16_t side = s.state == kArcDirectionDrag ? EndArcFeedback() : int16_t(1);
      EraseCross(s.crossP);
      EraseCross(s.crossQ);
      EraseCross(s.crossR);
      EraseCircle();
      bool taken = AddSegment(false, side);
      ContinueOrFinish(taken, p, s.R);
      break;
    }
    case kArcLineDrag:
    case kArcLineDown: {
      EraseLine();
      EraseCross(s.crossQ);
      bool taken = AddSegment(true, 0);
      EraseCross(s.crossP);
      ContinueOrFinish(taken, p, s.Q);
      break;
    }
    default: break;
  }
}

void StepBack() {
  ArcToolState& s = g_arc;
  if (s.state == kArcFirstDown) {
    Abandon();
  } else if (s.state == kArcAtP) {
    EraseCross(s.crossP);
    if (!s.started) {
      Abandon();
      return;
    }
    s.started = CurveBuildBackUp(&s.P) != 0;
    MarkCross(s.crossP, s.P);
  } else if (s.state == kArcCentrePlaced) {
    EraseCross(s.crossQ);
    EraseCircle();
    s.state = kArcAtP;
  }
}

void Outside(const MouseEvent* e) {
  if (g_arc.state != kArcCentreDrag && g_arc.state != kArcLineDrag) return;
  ShowFigures(false);
  AutoScrollView(e->keys);
  ShowFigures(true);
}

}  // namespace

int16_t ArcBeziers(CoordPoint c, CoordPoint a, CoordPoint b, int16_t side, int16_t* count,
                   CoordPoint out[3 * kMaxArcPieces]) {
  *count = 0;
  if (side == 1) return CounterClockwiseArc(c, a, b, count, out);
  // Clockwise: the counter-clockwise arc between the points mirrored in x
  // about the centre, mirrored back.
  if (!CounterClockwiseArc(c, Mirrored(c, a), Mirrored(c, b), count, out)) return 0;
  for (int i = 0; i < 3 * *count; ++i) out[i] = Mirrored(c, out[i]);
  return 1;
}

int16_t ArcSideOfDrag(CoordPoint q, CoordPoint r, CoordPoint pointer) {
  int d = PseudoAngle(r, q) - PseudoAngle(r, pointer);
  return int16_t((d > 0 && d < kHalfTurn) || (d > -kFullTurn && d < -kHalfTurn) ? 1 : 0);
}

void ArcTool(int16_t kind, MouseEvent* event) {
  ArcToolState& s = g_arc;
  int16_t keys = int16_t(event->keys & kModifierBits);
  if (kind == TE_MODIFIERS) {
    if (keys == s.modifiers) return;
    s.modifiers = keys;
    if (s.state == kArcAtP) ShowSegmentModeCursor(keys & kKeyCtrlBit);
    return;
  }
  // The second press of a double-click is a press: on P it ends the path.
  if (kind == TE_LEFT_DOUBLE) kind = TE_LEFT_DOWN;
  if (kind == TE_LEFT_DOWN || kind == TE_LEFT_UP) s.modifiers = keys;
  CoordPoint p = PreparedPoint(kind, event);
  if (kind == TE_MOVE && s.state != kArcIdle && WithinPixels(p, s.pressPoint, kToolDragThresholdPixels)) return;
  switch (kind) {
    case TE_LEFT_DOWN:
      s.pressPoint = p;
      Press(p);
      s.endedByPress = s.state == kArcIdle;
      break;
    case TE_MOVE: Move(p); break;
    case TE_LEFT_UP: Release(p); break;
    case TE_RIGHT_DOWN: StepBack(); break;
    case TE_FINISH:
      if (s.state != kArcIdle || s.initialised) FinishPath();
      return;
    case TE_OUTSIDE: Outside(event); return;
    case TE_BEFORE_PAINT: ShowFigures(false); return;
    case TE_AFTER_PAINT: ShowFigures(true); return;
    default: return;
  }
  if (kind != TE_MOVE) {
    if (kind != TE_LEFT_DOWN && s.crossQ.exists)
      SetLastPoint(event->view, s.Q);
    else if (s.crossP.exists)
      SetLastPoint(event->view, s.P);
  }
  if (kind >= TE_LEFT_DOWN && kind <= TE_LEFT_UP) s.lastPoint = p;
}
