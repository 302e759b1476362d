// The Rotate tool: the box of the selection with a handle at the middle of
// each side; dragging a handle turns the selection about the box centre in
// whole degrees (along the constraint directions with Shift), the right
// button turns a copy. Presses beside the handles go to the pick tool.
#include <cmath>
#include <cstdlib>

#include "base/uihelp.h"
#include "base/res/cursors.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "model/geometry.h"
#include "render/views.h"
#include "tools/selecttools.h"
#include "tools/handlers.h"
#include "tools/tools.h"
#include "tools/transformtools.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951;
constexpr double kRadiansPerDegree = 0.01745329252;
// A turn that moves the sine and cosine less than this redraws nothing.
constexpr double kTurnRedrawStep = 0.001;
constexpr int16_t kRotateHandles = 4;
// The handles' cursors: top, left, bottom, right.
constexpr UINT kRotateCursors[kRotateHandles] = {IDC_ROTATE_TOP, IDC_ROTATE_LEFT, IDC_ROTATE_BOTTOM, IDC_ROTATE_RIGHT};
constexpr int16_t kShiftBit = 4;
constexpr uint16_t kCopyFlag = 4;

struct RotateDragState {
  CoordPoint pointer;
  double sine;
  double cosine;
  int16_t keys;
};

struct RotateState : TransformToolCore {
  bool outline;
  Box box;
  CoordPoint centre;
  int16_t handle;
  CoordPoint handlePoint;
  RotateDragState dragState;
  double shownSine;
  double shownCosine;
  bool outlinesLag;  // the outlines on screen are behind the box
};

RotateState g{};

// The handle points of the box widened by the handle reach.
void RotateHandlePoints(const Box& box, CoordPoint out[kRotateHandles]) {
  Coord reach = HandleReach(TransformToolView());
  Coord xmin = RoundToShort(double(box.xmin) - reach), xmax = RoundToShort(double(box.xmax) + reach);
  Coord ymin = RoundToShort(double(box.ymin) - reach), ymax = RoundToShort(double(box.ymax) + reach);
  Coord mx = Coord(std::trunc((double(xmin) + xmax) * 0.5));
  Coord my = Coord(std::trunc((double(ymin) + ymax) * 0.5));
  out[0] = CoordPoint{mx, ymax};
  out[1] = CoordPoint{xmin, my};
  out[2] = CoordPoint{mx, ymin};
  out[3] = CoordPoint{xmax, my};
}

CoordPoint TurnPoint(CoordPoint p, CoordPoint centre, double sine, double cosine) {
  double dx = double(int32_t(p.x) - centre.x), dy = double(int32_t(p.y) - centre.y);
  return CoordPoint{RoundToShort(centre.x + double(RoundToShort(dx * cosine - dy * sine))),
                    RoundToShort(centre.y + double(RoundToShort(dx * sine + dy * cosine)))};
}

// The box and its handles turned about the centre; drawn twice on the XOR
// context it is gone.
void DrawRotatedBox(HDC dc, const Box& box, double sine, double cosine) {
  if (!dc) return;
  SelectViewMapping(TransformToolView());
  const CoordPoint corners[4] = {{box.xmin, box.ymax}, {box.xmin, box.ymin}, {box.xmax, box.ymin}, {box.xmax, box.ymax}};
  if (g.outline) {
    POINT outline[4];
    for (int i = 0; i < 4; ++i) outline[i] = ToDevice(TurnPoint(corners[i], g.centre, sine, cosine));
    DrawDottedOutline(dc, outline, 4);
  }
  CoordPoint handles[kRotateHandles];
  RotateHandlePoints(box, handles);
  for (const CoordPoint& h : handles) {
    POINT d = ToDevice(TurnPoint(h, g.centre, sine, cosine));
    DrawHandleSquare(dc, short(d.x), short(d.y));
  }
}

// Draws (or erases) the box on a context of its own when none is held.
void ToggleBox(double sine, double cosine) {
  if (g.heldDC) {
    DrawRotatedBox(g.heldDC, g.box, sine, cosine);
  } else {
    HDC dc = GetXorDC();
    DrawRotatedBox(dc, g.box, sine, cosine);
    if (dc) ReleaseXorDC(dc);
  }
}

void ShowRotateReadout(double sine, double cosine, int16_t phase) {
  if (phase != 1) {
    ShowTransformReadout(" ", phase);
    return;
  }
  double angle = std::acos(cosine) * kDegreesPerRadian;
  if (sine < 0) angle = -angle;
  char text[64];
  FormatAngleReadout(IDS_READOUT_ROTATE, angle, text, sizeof text);
  ShowTransformReadout(text, phase);
}

// The turn the pointer asks for: exact along the constraint directions with
// Shift, else rounded to a whole degree.
void TurnForPointer(CoordPoint pointer, int16_t keys, double* sine, double* cosine) {
  short p[2] = {pointer.x, pointer.y};
  if (keys & kShiftBit) ConstrainPoint(g.centre, p);
  TurnBetween(g.centre, g.handlePoint, CoordPoint{p[0], p[1]}, sine, cosine);
  if (!(keys & kShiftBit)) RoundTurnToDegree(sine, cosine);
}

// Shows or hides the outlines of the selection, text included; true when
// a showing was complete.
bool ToggleOutlines() {
  int16_t complete = 1;
  TransformToolHooks.toggleDragOutlines(1, &complete);
  return complete != 0;
}

enum RotatePhase : int16_t { RF_START = 0, RF_MOVE = 1, RF_END = 2 };

void RotateFeedback(int16_t phase, RotateDragState* state) {
  switch (phase) {
    case RF_START:
      SelectViewMapping(TransformToolView());
      if (ActiveViewWindow) ViewWindows.setCapture(ActiveViewWindow);
      g.shownSine = state->sine;
      g.shownCosine = state->cosine;
      ShowRotateReadout(0.0, 1.0, RF_START);
      ToggleOutlines();
      g.outlinesLag = true;
      return;
    case RF_MOVE: {
      double sine, cosine;
      TurnForPointer(state->pointer, state->keys, &sine, &cosine);
      ShowRotateReadout(sine, cosine, RF_MOVE);
      if (std::fabs(sine - g.shownSine) < kTurnRedrawStep && std::fabs(cosine - g.shownCosine) < kTurnRedrawStep &&
          !g.outlinesLag)
        return;
      ToggleBox(g.shownSine, g.shownCosine);
      ToggleBox(sine, cosine);
      g.shownSine = sine;
      g.shownCosine = cosine;
      g.outlinesLag = true;
      if (MouseMessageWaiting()) return;
      ToggleOutlines();
      RotateOutlineCopy(g.centre, sine, cosine);
      g.outlinesLag = !ToggleOutlines();
      return;
    }
    case RF_END:
      ToggleBox(g.shownSine, g.shownCosine);
      ToggleOutlines();
      state->sine = g.shownSine;
      state->cosine = g.shownCosine;
      ShowRotateReadout(0.0, 1.0, RF_END);
      ViewWindows.releaseCapture();
      return;
  }
}

void PrepareIdleBox() {
  TransformSelectionBox(&g.box);
  g.centre = CoordPoint{Midpoint(g.box.xmin, g.box.xmax), Midpoint(g.box.ymin, g.box.ymax)};
  g.outline = true;
}

void DrawIdleBox() { ToggleBox(0.0, 1.0); }

bool Press(CoordPoint point, int16_t keys) {
  if (g.drag != TD_NONE) return true;
  int16_t index;
  if (!HitTestRotateHandles(point, g.box, &g.handlePoint, &index)) return false;
  g.handle = index;
  g.drag = TD_HANDLE;
  g.dragState = RotateDragState{point, 0.0, 1.0, keys};
  g.heldDC = GetXorDC();
  RotateFeedback(RF_START, &g.dragState);
  return true;
}

void DragMove(CoordPoint point, int16_t keys) {
  g.dragState.keys = keys;
  g.dragState.pointer = point;
  RotateFeedback(RF_MOVE, &g.dragState);
}

void EndDrag() { RotateFeedback(RF_END, &g.dragState); }

void Apply(int16_t kind, int16_t) {
  double sine = g.dragState.sine, cosine = g.dragState.cosine;
  if (sine == 0.0 && cosine == 1.0) return;
  ModifyRequest rq{};
  rq.copyMode = kind == TE_RIGHT_UP ? kCopyFlag : 0;
  rq.centreX = g.centre.x;
  rq.centreY = g.centre.y;
  rq.sine = sine;
  rq.cosine = cosine;
  rq.angle = TurnAngleDegrees(sine, cosine);
  Modify(MK_ROTATE, &rq);
}

// A change of Shift or Ctrl, or the pointer outside the view: the feedback
// starts again at the last point with the exact turn.
void Restart(int16_t kind, MouseEvent* e, int16_t keys) {
  RotateFeedback(RF_END, &g.dragState);
  if (kind == TE_OUTSIDE) AutoScrollView(e->keys);
  short p[2] = {g.previous.x, g.previous.y};
  if (keys & kShiftBit) ConstrainPoint(g.centre, p);
  double sine, cosine;
  TurnBetween(g.centre, g.handlePoint, CoordPoint{p[0], p[1]}, &sine, &cosine);
  if (!g.heldDC) g.heldDC = GetXorDC();
  ToggleBox(sine, cosine);
  g.boxDrawn = true;
  RotateOutlineCopy(g.centre, sine, cosine);
  g.dragState = RotateDragState{g.previous, sine, cosine, keys};
  RotateFeedback(RF_START, &g.dragState);
}

void FinishDrag() {
  g.heldDC = GetXorDC();
  RotateFeedback(RF_END, &g.dragState);
  ReleaseToolDC(&g.heldDC);
}

void UpdateHoverCursor(int16_t kind, CoordPoint point) {
  if (g.drag != TD_NONE || !g.boxShown) return;
  CoordPoint handle;
  int16_t index;
  bool onHandle = HitTestRotateHandles(point, g.box, &handle, &index) != 0;
  if (kind == TE_LEFT_DOWN && onHandle) SetHandleCursor(0, IDC_ARROW);
  if (kind == TE_MOVE) {
    if (onHandle)
      SetHandleCursor(kRotateCursors[index], IDC_ARROW);
    else
      SetSelectionCursor();
  }
}

}  // namespace

int16_t HitTestRotateHandles(CoordPoint point, const Box& box, CoordPoint* handle, int16_t* index) {
  CoordPoint handles[kRotateHandles];
  RotateHandlePoints(box, handles);
  Coord reach = HandleReach(TransformToolView());
  for (int16_t i = 0; i < kRotateHandles; ++i) {
    if (!NearHandle(point, handles[i], reach)) continue;
    *handle = handles[i];
    *index = i;
    return 1;
  }
  *index = -1;
  return 0;
}

int16_t TurnBetween(CoordPoint centre, CoordPoint p1, CoordPoint p2, double* sine, double* cosine) {
  short direction = 0;
  double c = CosineBetween(centre, p1, p2, &direction);
  // A point on the centre has no direction: no turn rather than the root
  // of a negative number.
  if (c > 1.0 || c < -1.0) {
    *sine = 0.0;
    *cosine = 1.0;
    return 0;
  }
  double s = std::sqrt(1.0 - c * c);
  *cosine = c;
  *sine = direction == 0 && s != 0.0 ? -s : s;
  return 1;
}

void RoundTurnToDegree(double* sine, double* cosine) {
  double angle = std::acos(*cosine) * kDegreesPerRadian;
  if (*sine < 0) angle = -angle;
  double whole = angle < 0 ? -std::floor(-angle + 0.5) : std::floor(angle + 0.5);
  SineCosineOfDegrees(whole, sine, cosine);
}

void SineCosineOfDegrees(double degrees, double* sine, double* cosine) {
  // Quarter turns come out exact, so that a half turn is (0, -1).
  double quarters = degrees / 90.0;
  if (quarters == std::floor(quarters)) {
    static constexpr double kSines[4] = {0.0, 1.0, 0.0, -1.0};
    static constexpr double kCosines[4] = {1.0, 0.0, -1.0, 0.0};
    int q = int(std::fmod(quarters, 4.0));
    if (q < 0) q += 4;
    *sine = kSines[q];
    *cosine = kCosines[q];
    return;
  }
  double r = degrees * kRadiansPerDegree;
  *sine = std::sin(r);
  *cosine = std::cos(r);
}

double TurnAngleDegrees(double sine, double cosine) {
  double d = std::asin(sine) * kDegreesPerRadian;
  return cosine < 0.0 ? 180.0 - d : d;
}

void ResetRotateTool() { g = RotateState{}; }

void RotateTool(int16_t kind, MouseEvent* e) {
  static constexpr TransformToolSteps kSteps{PrepareIdleBox, DrawIdleBox, UpdateHoverCursor, nullptr, Press,
                                             DragMove,       EndDrag,     Apply,             Restart, FinishDrag};
  RunTransformTool(g, kSteps, kind, e);
}
