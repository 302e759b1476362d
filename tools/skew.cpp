// The Skew tool: the box of the selection with eight handles. Dragging the
// middle of a side shears the selection (that side slides along itself, the
// opposite side stays); dragging a corner tapers it (the side the drag runs
// along grows or shrinks at both ends). The shear angle steps in whole
// degrees, or follows the constraint directions with Shift; the right
// button skews a copy. Other presses go to the pick tool.
#include <cmath>
#include <cstdlib>

#include "base/uihelp.h"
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
constexpr double kRightAngle = 90.0;
constexpr double kSteepestTangent = 1e12;
constexpr int16_t kSkewHandles = 8;
constexpr int16_t kSideHandles = 4;
constexpr int16_t kShiftBit = 4;
constexpr uint16_t kCopyFlag = 4;
// Corner handles: top-left, top-right, bottom-left, bottom-right.
constexpr int16_t kCornerTopLeft = 4;
constexpr int16_t kCornerTopRight = 5;
constexpr int16_t kCornerBottomLeft = 6;
constexpr int16_t kCornerBottomRight = 7;
// Pseudo-angle directions along the axes.
constexpr int16_t kEast = 0, kNorth = 8000, kWest = 16000, kSouth = 24000, kFullCircle = 32000;

struct SkewDragState {
  Coord amount;
  int16_t keys;
};

struct SkewState : TransformToolCore {
  bool outline;
  Box box;
  CoordPoint handlePoint;
  int16_t code;
  int16_t corner;
  bool sideHandle;
  SkewDragState dragState;
  Coord shownAmount;
  int16_t shownCode;
  bool outlinesLag;  // the outlines on screen are behind the box
};

SkewState g{};

// Corner points in the order TL, BL, BR, TR.
enum Corner { TL = 0, BL = 1, BR = 2, TR = 3 };

struct Quad {
  int32_t x[4], y[4];
};

Quad SkewedCorners(const Box& b, int16_t code, Coord c) {
  Quad q{{b.xmin, b.xmin, b.xmax, b.xmax}, {b.ymax, b.ymin, b.ymin, b.ymax}};
  switch (code) {
    case SC_TOP: q.x[TL] += c; q.x[TR] += c; break;
    case SC_LEFT: q.y[TL] += c; q.y[BL] += c; break;
    case SC_BOTTOM: q.x[BL] += c; q.x[BR] += c; break;
    case SC_RIGHT: q.y[TR] += c; q.y[BR] += c; break;
    case SC_TAPER_TOP: q.x[TL] -= c; q.x[TR] += c; break;
    case SC_TAPER_LEFT: q.y[TL] += c; q.y[BL] -= c; break;
    case SC_TAPER_BOTTOM: q.x[BL] -= c; q.x[BR] += c; break;
    case SC_TAPER_RIGHT: q.y[TR] += c; q.y[BR] -= c; break;
  }
  return q;
}

POINT DeviceOf(int32_t x, int32_t y) { return ToDevice(CoordPoint{RoundToShort(double(x)), RoundToShort(double(y))}); }

// The skewed outline and its eight handles, each moved outward from the
// corner or side it marks; on the XOR context a second call erases it.
void DrawSkewedBox(HDC dc, const Box& box, int16_t code, Coord amount) {
  if (!dc) return;
  SelectViewMapping(TransformToolView());
  Quad q = SkewedCorners(box, code, amount);
  POINT p[4];
  for (int i = 0; i < 4; ++i) p[i] = DeviceOf(q.x[i], q.y[i]);
  if (g.outline) DrawDottedOutline(dc, p, 4);
  short out = short(HandleHalfSize - 1);  // e + 1 pixels outward
  // Corners: outward in x and in y (device y grows downward).
  const int cornerDx[4] = {-1, -1, 1, 1}, cornerDy[4] = {-1, 1, 1, -1};
  for (int i = 0; i < 4; ++i) DrawHandleSquare(dc, short(p[i].x + cornerDx[i] * out), short(p[i].y + cornerDy[i] * out));
  // Side middles (left TL-BL, bottom BL-BR, right BR-TR, top TR-TL):
  // outward across the side.
  const int sideDx[4] = {-1, 0, 1, 0}, sideDy[4] = {0, 1, 0, -1};
  for (int i = 0; i < 4; ++i) {
    const POINT& a = p[i];
    const POINT& b = p[(i + 1) % 4];
    DrawHandleSquare(dc, short((a.x + b.x) / 2 + sideDx[i] * out), short((a.y + b.y) / 2 + sideDy[i] * out));
  }
}

void ToggleBox(int16_t code, Coord amount) {
  if (g.heldDC) {
    DrawSkewedBox(g.heldDC, g.box, code, amount);
  } else {
    HDC dc = GetXorDC();
    DrawSkewedBox(dc, g.box, code, amount);
    if (dc) ReleaseXorDC(dc);
  }
}

// The handle points of the box widened by the handle reach: the side
// middles 0 to 3 (top, left, bottom, right), then the corners 4 to 7.
void SkewHandlePoints(const Box& box, CoordPoint out[kSkewHandles]) {
  Coord r = HandleReach(TransformToolView());
  Coord xmin = RoundToShort(double(box.xmin) - r), xmax = RoundToShort(double(box.xmax) + r);
  Coord ymin = RoundToShort(double(box.ymin) - r), ymax = RoundToShort(double(box.ymax) + r);
  Coord mx = Coord(std::trunc((double(xmin) + xmax) * 0.5));
  Coord my = Coord(std::trunc((double(ymin) + ymax) * 0.5));
  const CoordPoint points[kSkewHandles] = {{mx, ymax},   {xmin, my},   {mx, ymin},   {xmax, my},
                                           {xmin, ymax}, {xmax, ymax}, {xmin, ymin}, {xmax, ymin}};
  for (int i = 0; i < kSkewHandles; ++i) out[i] = points[i];
}

// 1 on a handle, with its point and index (0 to 3 the sides, whose index
// is their code; 4 to 7 the corners).
int16_t HitTestSkewHandles(CoordPoint point, const Box& box, CoordPoint* handle, int16_t* index) {
  CoordPoint handles[kSkewHandles];
  SkewHandlePoints(box, handles);
  Coord reach = HandleReach(TransformToolView());
  for (int16_t i = 0; i < kSkewHandles; ++i) {
    if (!NearHandle(point, handles[i], reach)) continue;
    *handle = handles[i];
    *index = i;
    return 1;
  }
  return 0;
}

void SetCursorOfCode(int16_t code) {
  switch (code) {
    case SC_TOP:
    case SC_BOTTOM: SetHandleCursor(0, IDC_SIZEWE); return;
    case SC_LEFT:
    case SC_RIGHT: SetHandleCursor(0, IDC_SIZENS); return;
  }
  SetHandleCursor(0, IDC_SIZE);
}

void SetSkewCursor() { SetCursorOfCode(g.code); }

// The amount a pointer gives along the side of a code 0 to 3; with Shift
// the pointer is first put on a constraint direction from the fixed side.
int32_t SideAmount(int16_t sideCode, CoordPoint p, bool shift) {
  const Box& b = g.box;
  CoordPoint h = g.handlePoint;
  if (shift) {
    switch (sideCode) {
      case SC_TOP: p.y = b.ymax; ConstrainSkewPoint({h.x, b.ymin}, &p, false); break;
      case SC_BOTTOM: p.y = b.ymin; ConstrainSkewPoint({h.x, b.ymax}, &p, false); break;
      case SC_LEFT: p.x = b.xmin; ConstrainSkewPoint({b.xmax, h.y}, &p, true); break;
      case SC_RIGHT: p.x = b.xmax; ConstrainSkewPoint({b.xmin, h.y}, &p, true); break;
    }
  }
  bool horizontal = sideCode == SC_TOP || sideCode == SC_BOTTOM;
  return horizontal ? int32_t(p.x) - h.x : int32_t(p.y) - h.y;
}

// A corner drag: mostly vertical drags taper the left or right side, the
// others the top or bottom; the dragged corner follows the pointer.
int32_t CornerAmount(CoordPoint p, bool shift) {
  int32_t dx = int32_t(p.x) - g.handlePoint.x, dy = int32_t(p.y) - g.handlePoint.y;
  bool left = g.corner == kCornerTopLeft || g.corner == kCornerBottomLeft;
  bool top = g.corner == kCornerTopLeft || g.corner == kCornerTopRight;
  bool negate;
  if (std::abs(dx) < std::abs(dy)) {
    g.code = left ? SC_TAPER_LEFT : SC_TAPER_RIGHT;
    negate = !top;
  } else {
    g.code = top ? SC_TAPER_TOP : SC_TAPER_BOTTOM;
    negate = left;
  }
  int32_t amount = SideAmount(int16_t(g.code - SC_TAPER_TOP), p, shift);
  return negate ? -amount : amount;
}

Coord DragAmount(CoordPoint p, int16_t keys) {
  bool shift = (keys & kShiftBit) != 0;
  int32_t amount = g.sideHandle ? SideAmount(g.code, p, shift) : CornerAmount(p, shift);
  return RoundToShort(double(amount));
}

void ShowSkewReadout(double degrees, int16_t phase) {
  if (phase != 1) {
    ShowTransformReadout(" ", phase);
    return;
  }
  char text[64];
  FormatAngleReadout(IDS_READOUT_SKEW, degrees, text, sizeof text);
  ShowTransformReadout(text, phase);
}

// Shows or hides the outlines of the selection, text left out; true when a
// showing was complete.
bool ToggleOutlines() {
  int16_t complete = 1;
  TransformToolHooks.toggleDragOutlines(0, &complete);
  return complete != 0;
}

enum SkewPhase : int16_t { KF_START = 0, KF_MOVE = 1, KF_END = 2 };

void SkewFeedback(int16_t phase, SkewDragState* state) {
  switch (phase) {
    case KF_START:
      SelectViewMapping(TransformToolView());
      if (ActiveViewWindow) ViewWindows.setCapture(ActiveViewWindow);
      g.shownAmount = state->amount;
      g.shownCode = g.code;
      ShowSkewReadout(0.0, KF_START);
      ToggleOutlines();
      SetSkewCursor();
      g.outlinesLag = true;
      return;
    case KF_MOVE: {
      double degrees = SkewAngleOf(g.box, g.code, state->amount);
      if (!(state->keys & kShiftBit)) {
        degrees = degrees < 0 ? -std::floor(-degrees + 0.5) : std::floor(degrees + 0.5);
        state->amount = SkewAmountFor(g.box, g.code, degrees);
      }
      ShowSkewReadout(degrees, KF_MOVE);
      if (state->amount == g.shownAmount && g.code == g.shownCode && !g.outlinesLag) return;
      ToggleBox(g.shownCode, g.shownAmount);
      ToggleBox(g.code, state->amount);
      g.shownAmount = state->amount;
      g.shownCode = g.code;
      SetSkewCursor();
      g.outlinesLag = true;
      if (MouseMessageWaiting()) return;
      ToggleOutlines();
      SkewOutlineCopy(g.box, g.code, state->amount);
      g.outlinesLag = !ToggleOutlines();
      return;
    }
    case KF_END:
      ToggleBox(g.shownCode, g.shownAmount);
      ToggleOutlines();
      state->amount = g.shownAmount;
      ShowSkewReadout(0.0, KF_END);
      SetSelectionCursor();
      ViewWindows.releaseCapture();
      return;
  }
}

void PrepareIdleBox() {
  TransformSelectionBox(&g.box);
  g.outline = true;
}

void DrawIdleBox() { ToggleBox(SC_TOP, 0); }

bool Press(CoordPoint point, int16_t keys) {
  if (g.drag != TD_NONE) return true;
  int16_t index;
  if (!HitTestSkewHandles(point, g.box, &g.handlePoint, &index)) return false;
  g.sideHandle = index < kSideHandles;
  g.code = g.sideHandle ? index : int16_t(SC_CORNER);
  g.corner = index;
  g.drag = TD_HANDLE;
  g.dragState = SkewDragState{0, keys};
  g.heldDC = GetXorDC();
  SkewFeedback(KF_START, &g.dragState);
  return true;
}

void DragMove(CoordPoint point, int16_t keys) {
  g.dragState.amount = DragAmount(point, keys);
  g.dragState.keys = keys;
  SkewFeedback(KF_MOVE, &g.dragState);
}

void EndDrag() { SkewFeedback(KF_END, &g.dragState); }

void Apply(int16_t kind, int16_t) {
  if (g.dragState.amount == 0 || g.code == SC_CORNER) return;
  ModifyRequest rq{};
  rq.copyMode = kind == TE_RIGHT_UP ? kCopyFlag : 0;
  rq.skewBox[0] = g.box.xmin;
  rq.skewBox[1] = g.box.xmax;
  rq.skewBox[2] = g.box.ymin;
  rq.skewBox[3] = g.box.ymax;
  rq.skewMode = uint16_t(g.code);
  rq.skewAmount = g.dragState.amount;
  Modify(MK_SKEW, &rq);
}

void Restart(int16_t kind, MouseEvent* e, int16_t keys) {
  SkewFeedback(KF_END, &g.dragState);
  if (kind == TE_OUTSIDE) AutoScrollView(e->keys);
  Coord amount = DragAmount(g.previous, keys);
  if (!g.heldDC) g.heldDC = GetXorDC();
  ToggleBox(g.code, amount);
  SkewOutlineCopy(g.box, g.code, amount);
  g.dragState = SkewDragState{amount, keys};
  SkewFeedback(KF_START, &g.dragState);
}

void FinishDrag() {
  g.heldDC = GetXorDC();
  SkewFeedback(KF_END, &g.dragState);
  ReleaseToolDC(&g.heldDC);
}

void UpdateHoverCursor(CoordPoint point) {
  CoordPoint handle;
  int16_t index;
  if (!HitTestSkewHandles(point, g.box, &handle, &index)) {
    SetSelectionCursor();
    return;
  }
  SetCursorOfCode(index < kSideHandles ? index : int16_t(SC_CORNER));
}

// The pseudo-angle directions of the constraint table, in rising order,
// closed by a full circle.
int CollectDirections(int16_t out[kConstraintTableSize + 1]) {
  int16_t table[kConstraintTableSize];
  GetConstraintTable(table);
  int n = 0;
  out[n++] = table[0];
  // Unused words are 0; a direction may stand twice (45 degrees).
  for (int i = 1; i < kConstraintTableSize && table[i] != 0; ++i)
    if (table[i] > out[n - 1]) out[n++] = table[i];
  if (out[n - 1] != kFullCircle) out[n++] = kFullCircle;
  return n;
}

bool AlongSlidingSide(int16_t direction, bool vertical) {
  if (vertical) return direction == kNorth || direction == kSouth;
  return direction == kEast || direction == kWest || direction == kFullCircle;
}

}  // namespace

void ConstrainSkewPoint(CoordPoint anchor, CoordPoint* point, bool vertical) {
  int16_t directions[kConstraintTableSize + 1];
  int n = CollectDirections(directions);
  int16_t a = PseudoAngle(anchor, *point);
  int i = 0;
  while (i + 2 < n && directions[i + 1] <= a) ++i;
  int16_t low = directions[i], high = directions[i + 1];
  int16_t nearer = a - low <= high - a ? low : high;
  int16_t other = nearer == low ? high : low;
  int16_t chosen = AlongSlidingSide(nearer, vertical) ? other : nearer;
  if (AlongSlidingSide(chosen, vertical)) return;
  short v[2];
  PseudoAngleToDirection(chosen, v);
  if (vertical) {
    double offset = double(int32_t(point->x) - anchor.x);
    if (v[0] == 0) return;
    point->y = RoundToShort(anchor.y + double(RoundToShort(offset * v[1] / v[0])));
  } else {
    double offset = double(int32_t(point->y) - anchor.y);
    if (v[1] == 0) return;
    point->x = RoundToShort(anchor.x + double(RoundToShort(offset * v[0] / v[1])));
  }
}

double SkewAngleOf(const Box& box, int16_t code, Coord amount) {
  double height = double(int32_t(box.ymax) - box.ymin), width = double(int32_t(box.xmax) - box.xmin);
  double y, x;
  switch (code) {
    case SC_TOP: case SC_TAPER_TOP: y = -amount; x = height; break;
    case SC_LEFT: case SC_TAPER_LEFT: y = -amount; x = width; break;
    case SC_BOTTOM: case SC_TAPER_BOTTOM: y = amount; x = height; break;
    case SC_RIGHT: case SC_TAPER_RIGHT: y = amount; x = width; break;
    default: return 0.0;
  }
  if (x == 0.0 && y == 0.0) return 0.0;
  return std::atan2(y, x) * kDegreesPerRadian;
}

Coord SkewAmountFor(const Box& box, int16_t code, double degrees) {
  double height = double(int32_t(box.ymax) - box.ymin), width = double(int32_t(box.xmax) - box.xmin);
  // At a right angle or beyond the tangent would change sign: the steepest
  // shear keeps the direction the angle asks for.
  double t = std::fabs(degrees) >= kRightAngle ? std::copysign(kSteepestTangent, degrees)
                                                : std::tan(degrees * kRadiansPerDegree);
  double amount;
  switch (code) {
    case SC_TOP: case SC_TAPER_TOP: amount = -(height * t); break;
    case SC_LEFT: case SC_TAPER_LEFT: amount = -(width * t); break;
    case SC_BOTTOM: case SC_TAPER_BOTTOM: amount = height * t; break;
    case SC_RIGHT: case SC_TAPER_RIGHT: amount = width * t; break;
    default: return 0;
  }
  // Near 90 degrees the amount grows past 16 bits: it stops at the end of
  // the range instead of wrapping round to the other side.
  return RoundToShort(amount);
}

void ResetSkewTool() { g = SkewState{}; }

void SkewTool(int16_t kind, MouseEvent* e) {
  static constexpr TransformToolSteps kSteps{PrepareIdleBox, DrawIdleBox, nullptr, UpdateHoverCursor, Press,
                                             DragMove,       EndDrag,     Apply,   Restart,           FinishDrag};
  RunTransformTool(g, kSteps, kind, e);
}
