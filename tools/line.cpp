// The Line tool: one open or closed path of straight segments. The first
// press places the start point; every further click or drag adds a segment
// from the last point, shown as a rubber band with its length and direction
// in the readout while it is dragged. A release on the start point closes the
// path, a click on the last point or a double click ends it, and the right
// button takes the last segment back. Shift constrains the segment's
// direction.
#include "base/frameservices.h"
#include "base/preferences.h"
#include "base/readoutcalls.h"
#include "base/viewtable.h"
#include "model/curvebuild.h"
#include "model/geometry.h"
#include "render/views.h"
#include "tools/feedback.h"
#include "tools/handlers.h"
#include "tools/tools.h"

namespace {

enum LineState : int16_t {
  kLineIdle = 0,
  kLineFirstDown = 1,      // the start point pressed
  kLineFirstDrag = 2,      // dragging the first segment
  kLineAtEnd = 3,          // at the end point A, button up
  kLineNextDrag = 5,       // dragging a following segment
  kLineDoubleClicked = 6,  // the release after a double click ends the path
};

struct RubberBand {
  bool shown;
  CoordPoint a, b;
};

struct LineToolState {
  int16_t state;
  CoordPoint S, A;
  CoordPoint lastPoint;
  int16_t modifiers;
  bool initialised;  // PENINIT sent: the builder holds this path
  bool started;      // the path holds a segment
  CrossMarker cross;
  RubberBand band;
};

LineToolState g_line{};

// ---- Rubber band -------------------------------------------------------------------

void BeginBand(CoordPoint a, CoordPoint b) {
  RubberBand& r = g_line.band;
  r = RubberBand{true, a, b};
  CaptureToolMouse();
  DrawXorLine(a, b);
  ToolReadout(a, b, kToolReadoutBegin);
  ToolReadout(a, b, kToolReadoutUpdate);
}
void MoveBand(CoordPoint b) {
  RubberBand& r = g_line.band;
  if (!r.shown || SameCoordPoint(r.b, b)) return;
  DrawXorLine(r.a, r.b);
  r.b = b;
  DrawXorLine(r.a, r.b);
  ToolReadout(r.a, r.b, kToolReadoutUpdate);
}
void EndBand() {
  RubberBand& r = g_line.band;
  if (!r.shown) return;
  DrawXorLine(r.a, r.b);
  r.shown = false;
  ToolReadout(r.a, r.b, kToolReadoutClear);
  ReleaseToolMouse();
}

// Everything the tool shows off the screen around a repaint or a scroll,
// and back again.
void ShowFigures(bool show) {
  LineToolState& s = g_line;
  if (s.band.shown) DrawXorLine(s.band.a, s.band.b);
  if (s.started) CurveBuildEvent(PENDRAW);
  show ? ShowCross(s.cross) : HideCross(s.cross);
}

// ---- Path --------------------------------------------------------------------------

void FinishPath() {
  LineToolState& s = g_line;
  EndBand();
  EraseCross(s.cross);
  bool hadPath = s.initialised;
  s.state = kLineIdle;
  s.initialised = s.started = false;
  if (hadPath) CurveBuildEvent(PENEND);
  RevertToSelectionTool();
}

void StartPathAtA() {
  LineToolState& s = g_line;
  CurveBuildSegment(PENINIT, kCornerPointFlags, s.A, s.A, s.A, s.A);
  s.initialised = true;
}

// The release that ends a segment's drag or click at point p.
void ReleaseAt(CoordPoint p) {
  LineToolState& s = g_line;
  bool finish = false;
  if (s.state == kLineFirstDown) {
    StartPathAtA();
  } else if (s.state == kLineFirstDrag) {
    EndBand();
    StartPathAtA();
  } else {
    EndBand();
    if (WithinPixels(p, s.S, kToolPointTolerancePixels)) {
      p = s.S;
      finish = true;
    } else if (WithinPixels(p, s.A, kToolPointTolerancePixels)) {
      p = s.A;
      finish = true;
    }
  }
  s.state = kLineAtEnd;
  if (!WithinPixels(p, s.A, kToolPointTolerancePixels)) {
    bool taken = CurveBuildSegment(PENADDLINE, kCornerPointFlags, s.A, s.A, p, p) != 0;
    s.started = true;
    s.A = p;
    MarkCross(s.cross, p);
    if (!taken) finish = true;
  }
  if (finish) FinishPath();
}

void StepBack() {
  LineToolState& s = g_line;
  if (s.state != kLineAtEnd) return;
  EraseCross(s.cross);
  if (!s.started) {
    // Nothing left to take back: the path is abandoned.
    s.state = kLineIdle;
    if (s.initialised) CurveBuildEvent(PENEND);
    s.initialised = false;
    return;
  }
  s.started = CurveBuildBackUp(&s.A) != 0;
  MarkCross(s.cross, s.A);
}

// ---- Events ------------------------------------------------------------------------

// The event's point, constrained with Shift about A once a segment is under
// way, else about the view's last point.
CoordPoint PreparedPoint(int16_t kind, const MouseEvent* e, int16_t modifiers) {
  const LineToolState& s = g_line;
  CoordPoint p = kind >= TE_LEFT_DOWN && kind <= TE_LEFT_UP ? CoordPoint{e->x, e->y} : s.lastPoint;
  if (modifiers & kKeyShiftBit) {
    CoordPoint anchor = s.state != kLineIdle && s.state != kLineFirstDown ? s.A : ViewLastPoint();
    short q[2] = {p.x, p.y};
    ConstrainPoint(anchor, q);
    p = CoordPoint{q[0], q[1]};
  }
  return p;
}

void Press(CoordPoint p) {
  LineToolState& s = g_line;
  if (s.state == kLineIdle) {
    s.S = s.A = p;
    MarkCross(s.cross, p);
    s.state = kLineFirstDown;
    TellAttributesDialogToolStarts(CurrentToolId);
  } else if (s.state == kLineAtEnd) {
    s.state = kLineNextDrag;
    BeginBand(s.A, p);
  }
}

void Move(CoordPoint p) {
  LineToolState& s = g_line;
  if (s.state == kLineFirstDown) {
    if (WithinPixels(p, s.S, kToolDragThresholdPixels)) return;
    s.state = kLineFirstDrag;
    BeginBand(s.A, p);
  } else if (s.state == kLineFirstDrag || s.state == kLineNextDrag) {
    MoveBand(p);
  }
}

void Release(CoordPoint p) {
  LineToolState& s = g_line;
  if (s.state == kLineDoubleClicked) {
    FinishPath();
  } else if (s.state == kLineFirstDown || s.state == kLineFirstDrag || s.state == kLineNextDrag) {
    ReleaseAt(p);
  }
}

void ModifiersChanged(const MouseEvent* e) {
  LineToolState& s = g_line;
  s.modifiers = int16_t(e->keys & kModifierBits);
  if (s.state != kLineFirstDrag && s.state != kLineNextDrag) return;
  CoordPoint p = PreparedPoint(TE_MODIFIERS, e, s.modifiers);
  EndBand();
  BeginBand(s.A, p);
}

void Outside(const MouseEvent* e) {
  if (!g_line.band.shown) return;
  ShowFigures(false);
  AutoScrollView(e->keys);
  ShowFigures(true);
}

}  // namespace

void LineTool(int16_t kind, MouseEvent* event) {
  LineToolState& s = g_line;
  if (kind == TE_MODIFIERS) {
    if ((event->keys & kModifierBits) != s.modifiers) ModifiersChanged(event);
    return;
  }
  if (kind == TE_LEFT_DOWN || kind == TE_LEFT_UP) s.modifiers = int16_t(event->keys & kModifierBits);
  CoordPoint p = PreparedPoint(kind, event, s.modifiers);
  switch (kind) {
    case TE_LEFT_DOWN: Press(p); break;
    case TE_MOVE: Move(p); break;
    case TE_LEFT_UP: Release(p); break;
    case TE_LEFT_DOUBLE:
      if (s.state != kLineIdle) s.state = kLineDoubleClicked;
      break;
    case TE_RIGHT_DOWN: StepBack(); break;
    case TE_FINISH:
      if (s.state != kLineIdle || s.initialised) FinishPath();
      return;
    case TE_OUTSIDE: Outside(event); return;
    case TE_BEFORE_PAINT: ShowFigures(false); return;
    case TE_AFTER_PAINT: ShowFigures(true); return;
    default: return;
  }
  if ((kind == TE_LEFT_UP || kind == TE_RIGHT_DOWN) && s.cross.exists) SetLastPoint(event->view, s.A);
  if (kind >= TE_LEFT_DOWN && kind <= TE_LEFT_UP) s.lastPoint = p;
}
