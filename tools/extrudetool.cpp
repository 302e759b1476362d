/*
 * Shows the extrusion of the selection as a wire box with a vanishing point and a light handle,
 * and turns drags of these into the values in LiveExtrude. SetUp measures the selection once and
 * stays in force until a pick, a dialog event or a finish clears it. A press then chooses a drag
 * mode, moves change the live values and redraw through ExtrudeDragStep, and the release ends the
 * mode. Parts are drawn in exclusive-or and remembered in device pixels, so a part must be erased
 * before it is drawn anew. Presses that hit no handle go to PickTool.
 */
#include "tools/extrudetool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/res/cursors.h"
#include "base/upcalls.h"
#include "base/viewtable.h"
#include "effects/extrude.h"
#include "model/select.h"
#include "render/views.h"
#include "tools/selecttools.h"
#include "tools/tools.h"

namespace {

constexpr double kRadiansPerDegree = 0.01745329252;
constexpr double kDegreesPerRadian = 57.29577951;
constexpr double kTwoPi = 6.28318530717959;
constexpr double kLightRadiusShare = 0.7;
constexpr double kShallowestShare = 0.01;  // the box dragged onto the vanishing point: depth D x 99
constexpr int16_t kToleranceBeyondHandle = 3;

// What a part of the gizmo was drawn with, in device pixels: drawing the
// same again erases it, whatever the live values are by then.
struct DrawnBox {
  bool drawn;
  POINT p1, p2, p3, p4;
};
struct DrawnMarker {
  bool drawn;
  POINT at;
};

// The front rectangle has top as its greatest y. backFirst is the back of its left top corner and
// backSecond the back of its right bottom one.
struct ExtrudeToolRecord {
  bool setUp;
  bool noSelection;
  int16_t dragMode;
  Coord left, top, right, bottom;
  CoordPoint backFirst, backSecond;
  Box hitBox;
  // Offset from the pointer to backFirst, used only in a parallel box drag.
  CoordPoint grab;
  CoordPoint last;
  int16_t keys;
  DrawnBox box;
  DrawnMarker vanish;
  DrawnMarker light;
  int16_t drawnView;  // the view the drawn parts are in
  // Held from a press to its release, and during SetUp; otherwise null, and WithXorDC gets a
  // context for the one call.
  HDC dc;
};
ExtrudeToolRecord g;

ExtrudeDrawingSettings& Live() { return LiveExtrude.values; }
bool Parallel() { return Live().projection == 1; }
bool Shaded() { return Live().shaded != 0; }

// ---- Device context ----------------------------------------------------------------------

// Draws through the held context, or one of its own for the call.
template <class Draw>
void WithXorDC(Draw draw) {
  if (g.dc) {
    draw(g.dc);
    return;
  }
  if (!ActiveViewWindow) return;
  HDC dc = GetXorDC();
  if (!dc) return;
  draw(dc);
  ReleaseXorDC(dc);
}

// Does nothing when a context is already held, so a second call cannot lose the first one.
void HoldDC() {
  if (!g.dc && ActiveViewWindow) g.dc = GetXorDC();
}

void ReleaseHeldDC() {
  if (g.dc) ReleaseXorDC(g.dc);
  g.dc = HDC();
}

POINT ToDevice(Coord x, Coord y) { return MappingOfView(CurrentViewSlot).Map(x, y); }

// ---- The parts -----------------------------------------------------------------------------

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveTo(dc, x1, y1);
  LineTo(dc, x2, y2);
}

// The null brush leaves the inside untouched, so only the outline is inverted. The corners are
// sorted because callers pass a bottom that lies above the top.
void Circle(HDC dc, int left, int top, int right, int bottom) {
  HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Ellipse(dc, std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
  SelectObject(dc, old);
}

void VanishMarker(HDC dc, POINT p) {
  const int x = p.x, y = p.y;
  Circle(dc, x - 7, y + 7, x + 8, y - 8);
  Line(dc, x, y, x + 10, y + 10);
  Line(dc, x, y, x + 11, y - 11);
  Line(dc, x, y, x - 10, y + 10);
  Line(dc, x, y, x - 11, y - 11);
}

// The offsets are device pixels, so the marker keeps its size at any zoom.
void LightMarker(HDC dc, POINT p) {
  const int x = p.x, y = p.y;
  Circle(dc, x - 7, y + 7, x + 8, y - 8);
  Arc(dc, x - 4, y - 6, x + 5, y + 5, x - 4, y, x + 5, y - 1);
  Circle(dc, x - 2, y + 2, x + 3, y - 3);
  Line(dc, x - 4, y - 4, x - 1, y - 4);
  Line(dc, x + 2, y - 4, x + 5, y - 4);
  // Start and end offsets from the centre: the first ray runs from 7 to 12 pixels below it.
  static constexpr int kRays[8][4] = {{0, 7, 0, 12},  {0, -9, 0, -14}, {8, -1, 13, -1},   {-8, -1, -13, -1},
                                      {6, 6, 10, 10}, {-7, -7, -11, -11}, {7, -7, 11, -11}, {-6, 6, -10, 10}};
  for (const auto& r : kRays) Line(dc, x + r[0], y + r[1], x + r[2], y + r[3]);
}

// The back rectangle from its two corners, its hit box, and the four
// device corners to draw.
void SetBackCorners(CoordPoint first, CoordPoint second) {
  g.backFirst = first;
  // Sorted, because PointInBox needs minimum below maximum, and the back corners follow whatever
  // the drag gives.
  g.backSecond = second;
  g.hitBox = Box{std::min(first.x, second.x), std::max(first.x, second.x), std::min(first.y, second.y),
                 std::max(first.y, second.y)};
}

CoordPoint Centre() { return ExtrudeCircle.centre; }

// Pulls the front corners toward the vanishing point by the scale: with the point at x 0 and a
// scale of 0.5, a corner at x 100 goes to 50. A scale of 1 would leave the back on the front.
void PerspectiveBackCorners() {
  const CoordPoint v{Live().vanishX, Live().vanishY};
  const double scale = ExtrudeBackScale(v, Centre(), Live().perspectiveDepth);
  LiveExtrude.backScale = scale;
  auto back = [&](Coord x, Coord y) {
    return CoordPoint{RoundToShort((double(x) - v.x) * scale + v.x), RoundToShort((double(y) - v.y) * scale + v.y)};
  };
  SetBackCorners(back(g.left, g.top), back(g.right, g.bottom));
}

// Shifts the front rectangle by the depth along the angle: 90 degrees and a depth of 50 move it 50
// toward greater y. DragParallelBox does the reverse.
void ParallelBackCorners() {
  const double a = Live().angle * kRadiansPerDegree;
  const double d = Live().parallelDepth;
  const int dx = RoundToShort(std::cos(a) * d), dy = RoundToShort(std::sin(a) * d);
  SetBackCorners(CoordPoint{RoundToShort(double(g.left) + dx), RoundToShort(double(g.top) + dy)},
                 CoordPoint{RoundToShort(double(g.right) + dx), RoundToShort(double(g.bottom) + dy)});
}

void DrawBoxPart() {
  // A box that is already up is left as it is, even if the live values have changed, so callers
  // erase first. The back corners and hit box are computed only here and thus match the drawn box.
  if (g.box.drawn) return;
  if (Parallel()) ParallelBackCorners();
  else PerspectiveBackCorners();
  g.box = DrawnBox{true, ToDevice(g.left, g.top), ToDevice(g.right, g.bottom), ToDevice(g.backFirst.x, g.backFirst.y),
                   ToDevice(g.backSecond.x, g.backSecond.y)};
  WithXorDC([](HDC dc) { DrawBoxEdges(dc, g.box.p1, g.box.p2, g.box.p3, g.box.p4); });
}

void EraseBoxPart() {
  if (!g.box.drawn) return;
  WithXorDC([](HDC dc) { DrawBoxEdges(dc, g.box.p1, g.box.p2, g.box.p3, g.box.p4); });
  g.box.drawn = false;
}

template <class Marker>
void DrawMarkerPart(DrawnMarker& part, CoordPoint at, Marker marker) {
  if (part.drawn) return;
  // Stores the pixel position before drawing, so EraseMarkerPart repeats the same strokes after
  // the handle has moved or the view has scrolled.
  part = DrawnMarker{true, ToDevice(at.x, at.y)};
  WithXorDC([&](HDC dc) { marker(dc, part.at); });
}

template <class Marker>
void EraseMarkerPart(DrawnMarker& part, Marker marker) {
  if (!part.drawn) return;
  WithXorDC([&](HDC dc) { marker(dc, part.at); });
  part.drawn = false;
}

// ---- Hit tests and cursor ------------------------------------------------------------------

int Tolerance() { return DeviceToPageLength(CurrentViewSlot, int16_t(HandleHalfSize + kToleranceBeyondHandle)); }

bool Near(CoordPoint a, CoordPoint p) {
  const int t = Tolerance();
  return std::abs(int(a.x) - p.x) <= t && std::abs(int(a.y) - p.y) <= t;
}

CoordPoint LightPoint() { return CoordPoint{Live().lightX, Live().lightY}; }
CoordPoint VanishPoint() { return CoordPoint{Live().vanishX, Live().vanishY}; }

// A handle that is not displayed cannot be grabbed: the light counts only with shading on, the
// vanishing point only in perspective.
bool OnLight(CoordPoint p) { return Shaded() && Near(LightPoint(), p); }
bool OnVanish(CoordPoint p) { return !Parallel() && Near(VanishPoint(), p); }
// Tests the back rectangle, not the front one, since the back is what a box drag moves.
bool InBox(CoordPoint p) { return PointInBox(p.x, p.y, g.hitBox) != 0; }

void ShowCursor(HCURSOR cursor) {
  ToolCursor = cursor;
  SetCursor(cursor);
}

void SetExtrudeHoverCursor(CoordPoint p) {
  // Uses the same three tests as Press, so the cursor announces what a press there would take hold
  // of.
  const bool over = OnLight(p) || OnVanish(p) || InBox(p);
  ShowCursor(over ? LoadToolCursor(IDC_EXTRUDE_HANDLE) : LoadCursor(HINSTANCE(), IDC_ARROW));
}

// ---- Steps -------------------------------------------------------------------------------

void NotifyDialog(UINT message) {
  if (ExtrudeDialogWindow) SendMessage(ExtrudeDialogWindow, message, 0, 0);
}

void CaptureView() {
  if (IsViewSlotIndex(CurrentViewSlot)) ViewWindows.setCapture(ViewSlots[CurrentViewSlot].window);
}

// 0, 3, 6 capture the mouse; 2, 5, 8 release it; 1 draws the box and the
// light again, 4 and 7 everything, and the dialog then shows the values.
void ExtrudeDragStep(int step) {
  // The steps come in threes of begin, move and end: 0 to 2 for the box, 3 to 5 for the vanishing
  // point, 6 to 8 for the light.
  switch (step) {
    case 0:
    case 3:
    case 6: CaptureView(); break;
    case 2:
    case 5:
    case 8: ViewWindows.releaseCapture(); break;
    case 1:
      // The vanishing point stays up, as a box drag does not move it.
      EraseExtrudeGizmo(true, true, false);
      DrawExtrudeGizmo(true, true, false);
      NotifyDialog(kExtrudeRefresh);
      break;
    case 4:
    case 7:
      EraseExtrudeGizmo(true, true, true);
      DrawExtrudeGizmo(true, true, true);
      NotifyDialog(kExtrudeRefresh);
      break;
    default: break;
  }
}

// The light handle goes onto the circle about the box centre at the live
// light angle.
void PlaceLightPoint() {
  const CoordPoint p = ExtrudeLightPoint(Live().lightAngle, ExtrudeCircle.centre, ExtrudeCircle.radius);
  Live().lightX = p.x;
  Live().lightY = p.y;
}

void SetUp() {
  HoldDC();
  Box box{};
  if (GetSelectionBox(&box) > 0) {
    g.left = box.xmin;
    g.top = box.ymax;
    g.right = box.xmax;
    g.bottom = box.ymin;
    // Halves before adding, which drops a unit when both edges are odd: 101 and 201 give 150, not
    // 151.
    ExtrudeCircle.centre = CoordPoint{Coord((g.left >> 1) + (g.right >> 1)), Coord((g.top >> 1) + (g.bottom >> 1))};
    const int width = int(g.right) - g.left, height = int(g.top) - g.bottom;
    // A selection 200 wide and 100 high gets a radius of 140.
    ExtrudeCircle.radius = kLightRadiusShare * std::max(width, height);
    PlaceLightPoint();
    // Must be cleared before the two calls below, which return at once while it is set.
    g.noSelection = false;
    EraseExtrudeGizmo(true, true, true);
    DrawExtrudeGizmo(true, true, true);
  } else {
    g.noSelection = true;
  }
  // Set even without a selection, so that later events do not measure again; a press then goes to
  // HandToPick.
  g.setUp = true;
  g.dragMode = kExtrudeNoDrag;
  ReleaseHeldDC();
}

void HandToPick(int16_t kind, MouseEvent* event) {
  EraseExtrudeGizmo(true, true, true);
  // With this mode Move and Release pass their events on to PickTool until the button comes up.
  g.dragMode = kExtrudeDragPick;
  PickTool(kind, event);
  if (ObjectsSelected) {
    NotifyDialog(kExtrudeSelectionNotice);
    g.noSelection = false;
  }
}

void Press(int16_t kind, MouseEvent* event) {
  // Ignores a press of the other button while a drag is under way.
  if (g.dragMode != kExtrudeNoDrag) return;
  const CoordPoint p{event->x, event->y};
  if (g.noSelection) {
    HandToPick(kind, event);
    return;
  }
  int step = -1;
  // The order decides between overlapping parts: the light comes before the vanishing point, and
  // both before the box, which may lie under them.
  if (OnLight(p)) {
    g.dragMode = kExtrudeDragLight;
    step = 6;
  } else if (OnVanish(p)) {
    g.dragMode = kExtrudeDragVanish;
    step = 3;
  } else if (InBox(p)) {
    g.dragMode = kExtrudeDragBox;
    // Keeps the box from jumping to the pointer: with backFirst at (300,400) and a press at
    // (320,380) the offset is (-20,20), and a move to (330,390) puts the corner at (310,410).
    if (Parallel()) g.grab = CoordPoint{Coord(g.backFirst.x - p.x), Coord(g.backFirst.y - p.y)};
    step = 0;
  }
  if (step < 0) {
    HandToPick(kind, event);
    return;
  }
  HoldDC();
  ExtrudeDragStep(step);
}

// Takes the pointer's share f of the way from the vanishing point to the box centre, along the
// axis where the two lie further apart. With the vanishing point at x 400, the centre at 0 and the
// pointer at 100, f is 300/400 = 0.75, and the depth is a third of the dominant distance.
void DragPerspectiveBox(CoordPoint m) {
  const CoordPoint v = VanishPoint(), c = Centre();
  const bool alongX = std::abs(int(v.x) - c.x) >= std::abs(int(v.y) - c.y);
  double divisor = alongX ? double(v.x) - c.x : double(v.y) - c.y;
  // Avoids a division by zero when the vanishing point lies on the centre.
  if (divisor == 0.0) divisor = 1.0;
  double f = (alongX ? double(v.x) - m.x : double(v.y) - m.y) / divisor;
  // A pointer at or past the vanishing point gives the deepest box allowed, which keeps the
  // division by f below finite. A pointer on the near side of the centre is held at 1, a depth of
  // zero.
  if (f <= 0.0) f = kShallowestShare;
  else if (f > 1.0) f = 1.0;
  Live().perspectiveDepth = ExtrudeDominantDistance(v, c) * (1.0 - f) / f;
}

void DragParallelBox(CoordPoint m) {
  const int bx = m.x + g.grab.x, by = m.y + g.grab.y;
  // Angle and depth come from the line between the front left top corner and its back: from
  // (100,200) to (130,240) the depth is 50 and the angle about 53 degrees.
  Live().angle = AngleDegrees(g.left, g.top, bx, by);
  Live().parallelDepth = std::hypot(double(bx) - g.left, double(by) - g.top);
}

void Move(int16_t kind, MouseEvent* event) {
  const CoordPoint p{event->x, event->y};
  if (g.noSelection) ShowCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
  else if (g.dragMode < kExtrudeDragBox || g.dragMode > kExtrudeDragLight) SetExtrudeHoverCursor(p);
  switch (g.dragMode) {
    case kExtrudeDragPick: PickTool(kind, event); break;
    case kExtrudeDragBox:
      if (Parallel()) DragParallelBox(p);
      else DragPerspectiveBox(p);
      ExtrudeDragStep(1);
      break;
    case kExtrudeDragVanish:
      // Takes the pointer itself, with no grab offset, so the marker centres on it at the first
      // move.
      Live().vanishX = p.x;
      Live().vanishY = p.y;
      ExtrudeDragStep(4);
      break;
    case kExtrudeDragLight:
      // Only the direction from the centre matters; PlaceLightPoint puts the handle back on its
      // circle however far out the pointer is.
      Live().lightAngle = AngleDegrees(Centre().x, Centre().y, p.x, p.y);
      PlaceLightPoint();
      ExtrudeDragStep(7);
      break;
    default: break;
  }
}

void Release(int16_t kind, MouseEvent* event) {
  switch (g.dragMode) {
    case kExtrudeDragPick:
      EraseExtrudeGizmo(true, true, true);
      // The pick may change the selection, so the next event must measure it again.
      g.setUp = false;
      g.dragMode = kExtrudeNoDrag;
      PickTool(kind, event);
      break;
    case kExtrudeDragBox:
    case kExtrudeDragVanish:
    case kExtrudeDragLight: {
      const int step = g.dragMode == kExtrudeDragBox ? 2 : g.dragMode == kExtrudeDragVanish ? 5 : 8;
      // The step is chosen first, since it depends on the mode cleared here.
      g.dragMode = kExtrudeNoDrag;
      ExtrudeDragStep(step);
      break;
    }
    default: break;
  }
  ReleaseHeldDC();
}

void DialogEvent(int16_t kind) {
  // Comes before the switch, so the old gizmo is gone before projection or shading changes which
  // parts are drawn.
  EraseExtrudeGizmo(true, true, true);
  switch (kind) {
    case kExtrudeParallelChosen: Live().projection = 1; break;
    case kExtrudePerspectiveChosen: Live().projection = 0; break;
    case kExtrudeShadingOn: Live().shaded = 1; break;
    case kExtrudeShadingOff: Live().shaded = 0; break;
    case kExtrudeEnd:
      g.setUp = false;
      g.dragMode = kExtrudeNoDrag;
      ReleaseHeldDC();
      return;
    default: break;
  }
  g.setUp = false;
  g.dragMode = kExtrudeNoDrag;
  // Measures the selection again and draws with the new settings. kExtrudeEnd returns before this,
  // so the gizmo stays off.
  SetUp();
}

bool TakesPoint(int16_t kind) { return kind == TE_LEFT_DOWN || kind == TE_MOVE || kind == TE_LEFT_UP; }

// The kinds the tool hears of; the set-up runs before any of them.
bool Accepted(int16_t kind) {
  switch (kind) {
    case TE_LEFT_DOWN:
    case TE_MOVE:
    case TE_LEFT_UP:
    case TE_RIGHT_DOWN:
    case TE_RIGHT_UP:
    case TE_MODIFIERS:
    case TE_FINISH:
    case TE_OUTSIDE:
    case TE_BEFORE_PAINT:
    case TE_AFTER_PAINT:
    case TE_NUDGE: return true;
    default: return false;
  }
}

// Drawn parts are in the view that was active when they were drawn; when
// that view is no longer the active one, they are forgotten and its window
// repainted, rather than erased over another view.
bool InDrawnView() {
  const bool anyDrawn = g.box.drawn || g.vanish.drawn || g.light.drawn;
  // False means that nothing is left to erase here, and EraseExtrudeGizmo then stops.
  if (!anyDrawn || (g.drawnView == CurrentViewSlot && ActiveViewWindow)) return true;
  if (IsViewSlotIndex(g.drawnView) && ViewSlots[g.drawnView].window)
    ViewWindows.invalidateRect(ViewSlots[g.drawnView].window, nullptr, TRUE);
  g.box.drawn = g.vanish.drawn = g.light.drawn = false;
  return false;
}

}  // namespace

// Result from 0 up to 360: atan2 gives -90 for the line from (0,0) to (0,-10), and the added turn
// makes it 270. Coinciding points give 0.
double AngleDegrees(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return 0.0;
  double a = std::atan2(double(y2) - y1, double(x2) - x1);
  if (a < 0) a += kTwoPi;
  return a * kDegreesPerRadian;
}

// The borders count as outside, so a box without width or height contains no point.
int16_t PointInBox(int x, int y, const Box& box) {
  return x > box.xmin && x < box.xmax && y > box.ymin && y < box.ymax ? 1 : 0;
}

// p1 and p2 are opposite corners of the front, p3 and p4 of the back. Both are sorted in device
// pixels, where the top has the smaller y. The twelve edges are listed once, as a repeated one
// would erase itself.
void DrawBoxEdges(HDC dc, POINT p1, POINT p2, POINT p3, POINT p4) {
  const int fl = std::min(p1.x, p2.x), fr = std::max(p1.x, p2.x), ft = std::min(p1.y, p2.y), fb = std::max(p1.y, p2.y);
  const int bl = std::min(p3.x, p4.x), br = std::max(p3.x, p4.x), bt = std::min(p3.y, p4.y), bb = std::max(p3.y, p4.y);
  Line(dc, fl, ft, fl, fb);  // front left
  Line(dc, fl, fb, fr, fb);  // front bottom
  Line(dc, fr, fb, br, bb);  // bottom right connector
  Line(dc, br, bb, br, bt);  // back right
  Line(dc, br, bt, bl, bt);  // back top
  Line(dc, bl, bt, fl, ft);  // top left connector
  Line(dc, fl, ft, fr, ft);  // front top
  Line(dc, fr, ft, fr, fb);  // front right
  Line(dc, fl, fb, bl, bb);  // bottom left connector
  Line(dc, bl, bb, bl, bt);  // back left
  Line(dc, bl, bb, br, bb);  // back bottom
  Line(dc, br, bt, fr, ft);  // top right connector
}

void DrawExtrudeGizmo(bool box, bool light, bool marker) {
  if (g.noSelection || !ActiveViewWindow || !IsViewSlotIndex(CurrentViewSlot)) return;
  // Called for its effect: parts left in another view are marked as not drawn, so they can be
  // drawn in this one.
  InDrawnView();
  g.drawnView = CurrentViewSlot;
  if (box) DrawBoxPart();
  if (marker && !Parallel()) DrawMarkerPart(g.vanish, VanishPoint(), VanishMarker);
  if (light && Shaded()) DrawMarkerPart(g.light, LightPoint(), LightMarker);
}

// Asks neither for projection nor shading, as these may have changed since the drawing; the drawn
// flags decide.
void EraseExtrudeGizmo(bool box, bool light, bool marker) {
  if (g.noSelection || !InDrawnView()) return;
  if (box) EraseBoxPart();
  if (marker) EraseMarkerPart(g.vanish, VanishMarker);
  if (light) EraseMarkerPart(g.light, LightMarker);
}

void ExtrudeTool(int16_t kind, MouseEvent* event) {
  // Requests from the dialog are taken before the null check, as they use no event.
  if (kind >= kExtrudeRedraw && kind <= kExtrudeEnd) {
    DialogEvent(kind);
    return;
  }
  if (!Accepted(kind) || !event) return;
  if (kind == TE_MODIFIERS) {
    const int16_t keys = int16_t(event->keys & kModifierBits);
    if (keys == g.keys) return;
    g.keys = keys;
  }
  // Covers the first event after a finish or a pick, so the handles exist before Press tests them.
  if (!g.setUp) SetUp();
  if (TakesPoint(kind)) g.last = CoordPoint{event->x, event->y};
  switch (kind) {
    case TE_LEFT_DOWN:
    case TE_RIGHT_DOWN: Press(kind, event); break;
    case TE_MOVE: Move(kind, event); break;
    case TE_LEFT_UP:
    case TE_RIGHT_UP: Release(kind, event); break;
    case TE_FINISH:
      EraseExtrudeGizmo(true, true, true);
      // Makes the next use of the tool measure the selection then in force.
      g.setUp = false;
      break;
    case TE_BEFORE_PAINT: EraseExtrudeGizmo(true, true, true); break;
    case TE_AFTER_PAINT: DrawExtrudeGizmo(true, true, true); break;
    default: break;
  }
}

ExtrudeToolView ExtrudeToolState() {
  return ExtrudeToolView{g.setUp,  g.noSelection, g.dragMode,  g.left,         g.top,          g.right,
                         g.bottom, g.hitBox,      g.backFirst, g.box.drawn, g.vanish.drawn, g.light.drawn};
}

void ResetExtrudeTool() {
  // Must precede the reset, which would otherwise overwrite the handle of a context still held.
  ReleaseHeldDC();
  g = ExtrudeToolRecord{};
}
