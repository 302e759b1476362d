// The Selection and Scale tool: the box of the selection with its eight
// handles; dragging a handle scales the selection (Shift keeps the
// proportions, Ctrl scales about the centre, the right button scales a
// copy). Every other press goes to the pick tool. The Scale tool behaves the
// same and gives way to the Selection tool after each operation.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/strings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/modify.h"
#include "model/transform.h"
#include "render/dragpreview.h"
#include "render/views.h"
#include "tools/handlers.h"
#include "tools/selecttools.h"
#include "tools/tools.h"
#include "tools/transformtools.h"

namespace {

// Decides who gets the events. DRAG_PICK means a press missed the handles, and pointer, modifier
// and repaint events go on to PickTool until the release. DRAG_HANDLE keeps them here and turns
// them into ScaleFeedback calls.
enum DragCode : int16_t { DRAG_NONE = 0, DRAG_HANDLE = 1, DRAG_PICK = 2 };

constexpr double kFlatExtent = 1e-10;
constexpr uint16_t kCopyMode = 4;
// The box of an empty selection lies off every page, so its handles are
// never hit.
constexpr CoordPoint kOffPageTopLeft{-32767, -32757};
// The two points differ by 10 units in both x and y on purpose. ComputeHandleRects returns without
// writing for a flat box, and the handles of the previous selection would stay in the table.
constexpr CoordPoint kOffPageBottomRight{-32757, -32767};

// The state kept between events. Clearing boxShown is how an operation asks for a fresh start: the
// next event other than TE_FINISH then measures the selection again through ShowSelectionBox.
struct SelectionToolRecord {
  int16_t boxShown;
  int16_t drag;
  // Follows what is on screen. A second XOR drawing of the handles removes the first, so each
  // erase must use the same corners as the drawing before it.
  int16_t handlesDrawn;
  int16_t frameFlag;
  int16_t outlinesShown;
  HDC heldDC;
  CoordPoint corners[2];   // corner 1 fixed, corner 2 dragged (after the swap)
  CoordPoint initial[2];
  // Signed extents from the fixed to the dragged corner at the start of the drag, negative for a
  // left or bottom handle. Dividing by them gives 1.0 for an untouched box and a negative factor
  // once the pointer passes the fixed corner.
  double initialWidth;
  double initialHeight;
  int16_t handle;
  CoordPoint handles[kHandleCount];
  int16_t keys;
  CoordPoint current;
  // The last point taken from a left press, a left release or a move that was not ignored. Events
  // without a point of their own act here.
  CoordPoint previous;
  ScaleDragState scale;
  // Can differ from corners, which already holds the newest pointer position while this still
  // holds the drawn box. Erasing and the final factors must therefore use this one.
  CoordPoint moving[2];    // the box as the feedback shows it
  int16_t view;            // the view of the tool's event (ToolView)
};
SelectionToolRecord g_sel{};

// The range is symmetric, so -32768 is never returned.
Coord ClampCoord(int v) { return Coord(std::clamp(v, -32767, 32767)); }

// The middle of a side without a sum that could overflow.
Coord Middle(Coord a, Coord b) {
  Coord low = std::min(a, b), high = std::max(a, b);
  int both = (low & 1) && (high & 1) ? 1 : 0;
  return ClampCoord(low / 2 + high / 2 + both);
}

// Relies on the order in ComputeHandleRects, where corners have the even indices 0, 2, 4 and 6 and
// side middles the odd ones.
bool IsCornerHandle(int16_t handle) { return handle % 2 == 0; }

// Follows the handle order from top left down the left side and round, so opposite handles, four
// apart, share a cursor. The mask keeps the index inside the table.
HCURSOR HandleCursor(int16_t handle) {
  static LPCSTR const kCursors[kHandleCount] = {IDC_SIZENWSE, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENS,
                                                IDC_SIZENWSE, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENS};
  return LoadCursor(HINSTANCE(), kCursors[handle & 7]);
}

bool InSymbolOrPatternWindow() { return IsSymbolOrPatternSlot(g_sel.view); }

// Draws the handles on dc, or on a fresh XOR context when dc is 0.
void ToggleHandlesAt(HDC dc, CoordPoint c1, CoordPoint c2) {
  HDC use = dc ? dc : GetXorDC();
  DrawSelectionHandles(use, c1, c2, &g_sel.handlesDrawn);
  if (!dc) ReleaseXorDC(use);
}

// Drawing again at unchanged corners removes the handles. Without the test, a call with nothing on
// screen would draw them instead.
void EraseBoxHandles() {
  if (g_sel.handlesDrawn) ToggleHandlesAt(HDC(), g_sel.corners[0], g_sel.corners[1]);
}

// The flag flips whether or not the drawing was complete, because the value returned in complete
// is not used here.
void ToggleOutlines() {
  int16_t complete = 1;
  ToggleDragOutlines(1, &complete);
  g_sel.outlinesShown = !g_sel.outlinesShown;
}

// Corner 0 is the top left and corner 1 the bottom right, with y growing upwards.
// SwapCornersForHandle counts on this order.
void ShowSelectionBox() {
  Box box;
  if (GetSelectionBox(&box) > 0) {
    g_sel.corners[0] = CoordPoint{box.xmin, box.ymax};
    g_sel.corners[1] = CoordPoint{box.xmax, box.ymin};
  } else {
    g_sel.corners[0] = kOffPageTopLeft;
    g_sel.corners[1] = kOffPageBottomRight;
  }
  g_sel.frameFlag = 1;
  // Cleared before the toggle so that DrawSelectionHandles, which flips the flag, leaves it set.
  // In a symbol or pattern window nothing is drawn and it stays 0.
  g_sel.handlesDrawn = 0;
  if (!InSymbolOrPatternWindow()) {
    ToggleHandlesAt(HDC(), g_sel.corners[0], g_sel.corners[1]);
    ComputeHandleRects(g_sel.view, g_sel.corners[0], g_sel.corners[1], g_sel.handles);
  }
  g_sel.boxShown = 1;
  g_sel.drag = DRAG_NONE;
}

// Gives 1.0 for an extent of zero so that the scale factors can be divided by it. Other extents
// keep their value and sign.
double NonFlat(double extent) { return std::fabs(extent) < kFlatExtent ? 1.0 : extent; }

// The midpoint of two corners, in 32 bits.
CoordPoint Midpoint(CoordPoint fixed, CoordPoint moving) {
  return CoordPoint{ClampCoord((int(moving.x) - fixed.x) / 2 + fixed.x),
                    ClampCoord((int(moving.y) - fixed.y) / 2 + fixed.y)};
}

void ConstrainDraggedCorner() { ConstrainScaleCorner(g_sel.keys, &g_sel.corners[1]); }

void StartHandleDrag(int16_t handle) {
  // The copy the outlines are drawn from is taken afresh: the atom buffer
  // may have served others since the box was shown.
  Box box;
  GetSelectionBox(&box);
  g_sel.handle = handle;
  // From here corner 0 is the one that stays and corner 1 the one under the pointer. The initial
  // corners and extents must be taken after this swap, and before the constraint, which reads the
  // extents.
  SwapCornersForHandle(g_sel.corners, handle);
  g_sel.initial[0] = g_sel.corners[0];
  g_sel.initial[1] = g_sel.corners[1];
  g_sel.initialWidth = NonFlat(double(g_sel.corners[1].x) - g_sel.corners[0].x);
  g_sel.initialHeight = NonFlat(double(g_sel.corners[1].y) - g_sel.corners[0].y);
  g_sel.drag = DRAG_HANDLE;
  ConstrainDraggedCorner();
  g_sel.heldDC = GetXorDC();
  // A pointer to the array, not a copy. Later changes to g_sel.corners reach ScaleFeedback without
  // being passed again.
  g_sel.scale.corners = g_sel.corners;
  g_sel.scale.keys = g_sel.keys;
  ScaleFeedback(SP_START, handle, &g_sel.scale);
}

void ReleaseHeldDC() {
  if (g_sel.heldDC) ReleaseXorDC(g_sel.heldDC);
  g_sel.heldDC = HDC();
}

void Press(int16_t kind, MouseEvent* event) {
  // A press of the other button during a drag is ignored, so it cannot start a second drag over
  // the first.
  if (g_sel.drag != DRAG_NONE) return;
  int16_t handle = 0;
  if (!InSymbolOrPatternWindow() && HitTestHandles(g_sel.view, g_sel.current, g_sel.handles, &handle)) {
    StartHandleDrag(handle);
    return;
  }
  EraseBoxHandles();
  g_sel.drag = DRAG_PICK;
  PickTool(kind, event);
}

// Works from the box and factors ScaleEnd left behind, which are those of the last feedback shown,
// and not from the point of the release.
void ApplyScale(int16_t kind) {
  const CoordPoint a = g_sel.moving[0], b = g_sel.moving[1];
  int minimum = DeviceToPageLength(g_sel.view, PickTolerance);
  // One direction longer than the pick tolerance is enough. A box collapsed in either direction is
  // refused by the next test, as its factor would be 0.
  bool bigEnough = std::abs(b.x - a.x) > minimum || std::abs(b.y - a.y) > minimum;
  bool flat = a.x == b.x || a.y == b.y;
  // The exact comparison holds for an untouched box, since an extent divided by itself is exactly
  // 1.0.
  bool unchanged = g_sel.scale.sx == 1.0 && g_sel.scale.sy == 1.0;
  if (!bigEnough || flat || unchanged) return;
  // With Ctrl both corners have moved by opposite amounts, so the middle of the final box is the
  // centre to scale about. Otherwise it is the corner that stayed.
  CoordPoint centre = (g_sel.keys & kKeyCtrlBit) ? Midpoint(g_sel.scale.fixed, b) : g_sel.scale.fixed;
  ModifyRequest rq{};
  rq.copyMode = kind == TE_RIGHT_UP ? kCopyMode : 0;
  rq.centreX = centre.x;
  rq.centreY = centre.y;
  rq.scaleX = g_sel.scale.sx;
  rq.scaleY = g_sel.scale.sy;
  // The Scale dialog's "Scale line width" holds for the handle drag too.
  rq.scaleLineWidths = uint16_t(TransformDialogs.scaleShared ? 1 : 0);
  Modify(MK_SCALE, &rq);
}

void Release(int16_t kind, MouseEvent* event) {
  if (g_sel.drag == DRAG_PICK) {
    PickTool(kind, event);
    g_sel.drag = DRAG_NONE;
    g_sel.boxShown = 0;
    return;
  }
  if (g_sel.drag == DRAG_HANDLE) {
    g_sel.corners[1] = g_sel.current;
    ConstrainDraggedCorner();
    g_sel.scale.keys = g_sel.keys;
    // The feedback erases through the held context and fills in the factors, so it must run before
    // ReleaseHeldDC and ApplyScale.
    ScaleFeedback(SP_END, g_sel.handle, &g_sel.scale);
    g_sel.boxShown = 0;
    ReleaseHeldDC();
    ApplyScale(kind);
    g_sel.drag = DRAG_NONE;
  }
  SelectToolHooks.setSnapActive(0);
}

// The drag taken up again at the previous point with the modifier bits now
// held (after a Shift or Ctrl change or an automatic scroll).
void RestartHandleDrag() {
  CoordPoint p = g_sel.previous;
  // The left and right handles change only the width, the bottom and top ones only the height, so
  // the other coordinate returns to its initial value.
  if (g_sel.handle == 1 || g_sel.handle == 5) p.y = g_sel.initial[1].y;
  if (g_sel.handle == 3 || g_sel.handle == 7) p.x = g_sel.initial[1].x;
  g_sel.corners[1] = p;
  ConstrainDraggedCorner();
  CoordPoint c2 = g_sel.corners[1];
  CoordPoint fixed = g_sel.initial[0];
  // The fixed corner moves as far the other way as the dragged one. With x from 0 to 100 and the
  // pointer at 120 it becomes 100 - 120 + 0 = -20, which gives a width of 140, a factor of 1.4 and
  // a centre still at 50.
  if (g_sel.keys & kKeyCtrlBit)
    fixed = CoordPoint{ClampCoord(int(g_sel.initial[1].x) - c2.x + g_sel.initial[0].x),
                       ClampCoord(int(g_sel.initial[1].y) - c2.y + g_sel.initial[0].y)};
  g_sel.corners[0] = fixed;
  double sx = (double(c2.x) - fixed.x) / g_sel.initialWidth;
  double sy = (double(c2.y) - fixed.y) / g_sel.initialHeight;
  CoordPoint centre = (g_sel.keys & kKeyCtrlBit) ? Midpoint(fixed, c2) : fixed;
  // The copy is scaled before SP_START because ScaleStart draws the outlines from it. The readout
  // comes after, since ScaleStart blanks it.
  ScaleOutlineCopy(centre, sx, sy);
  g_sel.scale.keys = g_sel.keys;
  ScaleFeedback(SP_START, g_sel.handle, &g_sel.scale);
  ShowScaleReadout(sx, sy, RP_SHOW);
  ToggleHandlesAt(g_sel.heldDC, g_sel.corners[0], g_sel.corners[1]);
}

void ModifiersChanged(MouseEvent* event) {
  if (g_sel.drag == DRAG_PICK) {
    PickTool(TE_MODIFIERS, event);
  } else if (g_sel.drag == DRAG_HANDLE) {
    ScaleFeedback(SP_END, g_sel.handle, &g_sel.scale);
    RestartHandleDrag();
  }
}

// Ends the tool without applying a drag in progress: the feedback is erased but ApplyScale is not
// called.
void Finish(MouseEvent* event) {
  if (!g_sel.boxShown) return;
  if (g_sel.drag == DRAG_HANDLE) ScaleFeedback(SP_END, g_sel.handle, &g_sel.scale);
  ReleaseHeldDC();
  if (g_sel.drag == DRAG_PICK) {
    g_sel.drag = DRAG_NONE;
    PickTool(TE_FINISH, event);
    g_sel.boxShown = 0;
    return;
  }
  // ScaleEnd has already erased the handles of a drag, so only the idle box needs erasing here.
  if (g_sel.drag == DRAG_HANDLE) {
    g_sel.drag = DRAG_NONE;
  } else {
    EraseBoxHandles();
  }
  g_sel.boxShown = 0;
  SelectToolHooks.setSnapActive(0);
}

void Outside(MouseEvent* event) {
  if (g_sel.drag == DRAG_PICK) {
    PickTool(TE_OUTSIDE, event);
  } else if (g_sel.drag == DRAG_HANDLE) {
    // The figures leave the screen before the view scrolls, because an XOR drawing at the new
    // scroll position would no longer cover the old one.
    ScaleFeedback(SP_END, g_sel.handle, &g_sel.scale);
    AutoScrollView(event->keys);
    RestartHandleDrag();
  }
}

// Before a repaint every XOR figure leaves the screen, after it they come
// back: the handle drag's handles and outlines as well as the idle box.
void AroundRepaint(int16_t kind, MouseEvent* event) {
  if (g_sel.drag == DRAG_PICK) {
    PickTool(kind, event);
    return;
  }
  bool before = kind == TE_BEFORE_PAINT;
  CoordPoint c1 = g_sel.drag == DRAG_HANDLE ? g_sel.moving[0] : g_sel.corners[0];
  CoordPoint c2 = g_sel.drag == DRAG_HANDLE ? g_sel.moving[1] : g_sel.corners[1];
  // Toggles only when the screen is in the wrong state: drawn before a paint, or absent after it.
  // A repeated notification of the same kind therefore changes nothing.
  if (before == bool(g_sel.handlesDrawn) && !InSymbolOrPatternWindow()) ToggleHandlesAt(HDC(), c1, c2);
  if (g_sel.drag == DRAG_HANDLE && before == bool(g_sel.outlinesShown)) ToggleOutlines();
}

void Nudge(MouseEvent* event) {
  EraseBoxHandles();
  // With boxShown cleared, the next event measures the selection anew instead of showing the box
  // from before the nudge.
  g_sel.drag = DRAG_NONE;
  g_sel.boxShown = 0;
  PickTool(TE_NUDGE, event);
}

void Move(MouseEvent* event) {
  if (g_sel.drag == DRAG_PICK) {
    PickTool(TE_MOVE, event);
  } else if (g_sel.drag == DRAG_HANDLE) {
    g_sel.corners[1] = g_sel.current;
    ConstrainDraggedCorner();
    g_sel.scale.keys = g_sel.keys;
    ScaleFeedback(SP_MOVE, g_sel.handle, &g_sel.scale);
  }
}

void ShowPointerCursor() {
  int16_t handle = 0;
  if (HitTestHandles(g_sel.view, g_sel.current, g_sel.handles, &handle)) {
    SetAppCursor(HandleCursor(handle));
  } else {
    // The Selection tool's cursor is asked for even while the Scale tool is current.
    SetToolCursor(kToolSelection);
    SetAppCursor(ToolCursor);
  }
}

// Other kinds, moves and the right button among them, go on with the stored bits. A change during
// a drag comes in through TE_MODIFIERS.
bool TakesKeys(int16_t kind) { return kind == TE_LEFT_DOWN || kind == TE_LEFT_UP || kind == TE_MODIFIERS; }
// The right button's press and release carry their points too: a right
// press with no move before it would otherwise act at a stale point.
bool TakesPoint(int16_t kind) { return kind >= TE_LEFT_DOWN && kind <= TE_RIGHT_UP; }
// The kept point is the reference for the idle move threshold and the place where
// RestartHandleDrag resumes.
bool KeepsPoint(int16_t kind) { return kind == TE_LEFT_DOWN || kind == TE_MOVE || kind == TE_LEFT_UP; }

// The range tests here and in TakesPoint depend on the numeric order of the TE_ values, so a kind
// inserted between them would be let through.
bool IsHandledKind(int16_t kind) {
  return (kind >= TE_LEFT_DOWN && kind <= TE_RIGHT_UP) || kind == TE_LEFT_DOUBLE || kind == TE_MODIFIERS ||
         kind == TE_FINISH || (kind >= TE_OUTSIDE && kind <= TE_NUDGE);
}

// Within the move threshold of the previous point, a move changes nothing.
bool IdleMoveWithinThreshold(int16_t kind) {
  // An ignored move does not update the previous point, so slow moves add up. With a threshold of
  // 3, a first step of 2 is dropped and a second one, now 4 away, gets through.
  if (!g_sel.boxShown || g_sel.drag != DRAG_NONE || kind != TE_MOVE) return false;
  int threshold = DeviceToPageLength(g_sel.view, MovementThreshold);
  return std::abs(g_sel.current.x - g_sel.previous.x) <= threshold &&
         std::abs(g_sel.current.y - g_sel.previous.y) <= threshold;
}

}  // namespace

void SelectionTool(int16_t kind, MouseEvent* event) {
  if (!event || !IsHandledKind(kind)) return;
  g_sel.view = ToolView(kind, *event);
  int16_t keys = TakesKeys(kind) ? int16_t(event->keys & kModifierBits) : g_sel.keys;
  // Leaves before anything is erased, so a repeated modifier event with the same bits does not
  // restart the drag.
  if (kind == TE_MODIFIERS && keys == g_sel.keys) return;
  g_sel.current = TakesPoint(kind) ? CoordPoint{event->x, event->y} : g_sel.previous;
  // Comes before the threshold test so that the cursor follows even the smallest move onto or off
  // a handle.
  if (kind == TE_MOVE && g_sel.drag == DRAG_NONE) ShowPointerCursor();
  if (IdleMoveWithinThreshold(kind)) return;
  g_sel.keys = keys;
  // The box is set up by whichever event arrives first. TE_FINISH is left out, as it would draw
  // the box only to erase it.
  if (!g_sel.boxShown && kind != TE_FINISH) ShowSelectionBox();
  switch (kind) {
    case TE_LEFT_DOWN:
    case TE_RIGHT_DOWN: Press(kind, event); break;
    case TE_MOVE: Move(event); break;
    case TE_LEFT_UP:
    case TE_RIGHT_UP: Release(kind, event); break;
    case TE_LEFT_DOUBLE: PickTool(kind, event); break;
    case TE_MODIFIERS: ModifiersChanged(event); break;
    case TE_FINISH: Finish(event); break;
    case TE_OUTSIDE: Outside(event); break;
    case TE_BEFORE_PAINT:
    case TE_AFTER_PAINT: AroundRepaint(kind, event); break;
    case TE_NUDGE: Nudge(event); break;
    default: break;
  }
  if (KeepsPoint(kind)) g_sel.previous = g_sel.current;
  if ((kind == TE_LEFT_UP || kind == TE_RIGHT_UP) && CurrentToolId == kToolScale) RevertToSelectionTool();
}

void ResetSelectionTool() {
  // Must come before the record is cleared, which would lose the only reference to the context.
  if (g_sel.heldDC) ReleaseXorDC(g_sel.heldDC);
  g_sel = SelectionToolRecord{};
  ResetPickTool();
  ResetDragOutlines();
}

// ---- Handles -------------------------------------------------------------------------------

int16_t ComputeHandleRects(short view, CoordPoint corner1, CoordPoint corner2, CoordPoint out[kHandleCount]) {
  if (corner1.x == corner2.x || corner1.y == corner2.y) return 0;
  int g = HandleReach(view);
  int left = std::min(corner1.x, corner2.x) - g, right = std::max(corner1.x, corner2.x) + g;
  int bottom = std::min(corner1.y, corner2.y) - g, top = std::max(corner1.y, corner2.y) + g;
  Coord midX = Middle(corner1.x, corner2.x), midY = Middle(corner1.y, corner2.y);
  Coord l = ClampCoord(left), r = ClampCoord(right), b = ClampCoord(bottom), t = ClampCoord(top);
  // This order fixes the meaning of a handle index for the cursors, the corner swap and the side
  // locks: top left, left, bottom left, bottom, bottom right, right, top right, top.
  const CoordPoint handles[kHandleCount] = {{l, t}, {l, midY}, {l, b}, {midX, b},
                                            {r, b}, {r, midY}, {r, t}, {midX, t}};
  std::copy(handles, handles + kHandleCount, out);
  return 1;
}

int16_t HitTestHandles(short view, CoordPoint point, const CoordPoint handles[kHandleCount], int16_t* index) {
  int g = HandleReach(view);
  // On a small box the handles' squares overlap and the lowest index wins. index is written only
  // on a hit.
  for (int16_t i = 0; i < kHandleCount; ++i) {
    if (std::abs(point.x - handles[i].x) <= g && std::abs(point.y - handles[i].y) <= g) {
      *index = i;
      return 1;
    }
  }
  return 0;
}

// Expects top left and bottom right. For handle 2, (0,100) and (200,0) become (200,100) and (0,0):
// the top right stays and the bottom left is dragged. Handles 3, 4 and 5 already have the right
// corners.
void SwapCornersForHandle(CoordPoint corners[2], int16_t handle) {
  switch (handle) {
    case 0: case 1: case 7: std::swap(corners[0], corners[1]); break;
    case 2: std::swap(corners[0].x, corners[1].x); break;
    case 6: std::swap(corners[0].y, corners[1].y); break;
    default: break;
  }
}

// Returns 0 only for a flat box. The flag behind drawn flips just when something is really drawn,
// so it remains a true record of the screen even when a drag passes through zero width.
int16_t DrawSelectionHandles(HDC dc, CoordPoint corner1, CoordPoint corner2, int16_t* drawn) {
  if (corner1.x == corner2.x || corner1.y == corner2.y) return 0;
  if (InSymbolOrPatternWindow() || !dc) return 1;
  *drawn = !*drawn;
  const SelectedMapping mapping = MappingOfView(g_sel.view);
  CoordPoint centres[kHandleCount];
  ComputeHandleRects(g_sel.view, corner1, corner2, centres);
  if (g_sel.frameFlag) {
    const POINT a = mapping.Map(corner1.x, corner1.y), b = mapping.Map(corner2.x, corner2.y);
    DrawDashedRect(dc, short(a.x), short(a.y), short(b.x), short(b.y));
  }
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DKGRAY_BRUSH));
  int h = HandleHalfSize - 2;
  for (const CoordPoint& c : centres) {
    const POINT p = mapping.Map(c.x, c.y);
    // Rectangle leaves out its right and bottom edges, so the extra 1 centres the square: h = 2
    // gives 5 pixels.
    Rectangle(dc, p.x - h, p.y - h, p.x + h + 1, p.y + h + 1);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  return 1;
}

// ---- Scaling ---------------------------------------------------------------------------------

void ConstrainScaleCorner(int16_t keys, CoordPoint* corner2) {
  // Also keeps r above zero for the division by it below.
  if (std::fabs(g_sel.initialWidth) < kFlatExtent || std::fabs(g_sel.initialHeight) < kFlatExtent) return;
  if (!(keys & kKeyShiftBit)) return;
  double r = std::fabs(g_sel.initialHeight / g_sel.initialWidth);
  CoordPoint fixed = g_sel.corners[0];
  double dx = std::fabs(double(corner2->x) - fixed.x), dy = std::fabs(double(corner2->y) - fixed.y);
  // The nearer of two candidates to the pointer; the second on a tie.
  auto nearer = [](double a, double b, double pointer) {
    return std::fabs(a - pointer) < std::fabs(b - pointer) ? a : b;
  };
  if (dx * r < dy) {
    // Both signs are tried so that the box can be mirrored to whichever side of the fixed corner
    // the pointer is on.
    corner2->x = RoundToShort(nearer(fixed.x + dy / r, fixed.x - dy / r, g_sel.current.x));
  } else {
    double d = (double(corner2->x) - fixed.x) * r;
    corner2->y = RoundToShort(nearer(fixed.y + d, fixed.y - d, g_sel.current.y));
  }
}

namespace {

void ScaleStart(ScaleDragState* state) {
  SelectViewMapping(g_sel.view);
  g_sel.moving[0] = state->corners[0];
  g_sel.moving[1] = state->corners[1];
  ShowScaleReadout(1.0, 1.0, RP_BEGIN);
  if (!g_sel.outlinesShown) ToggleOutlines();
  SelectToolHooks.setSnapActive(1);
}

void ScaleMove(int16_t handle, ScaleDragState* state) {
  bool shift = state->keys & kKeyShiftBit, ctrl = state->keys & kKeyCtrlBit;
  CoordPoint moving = state->corners[1];
  // A side handle keeps its other coordinate from the box on screen. With Shift the constraint has
  // already worked out both coordinates, and locking one would spoil the proportions.
  if (!IsCornerHandle(handle) && !shift) {
    if (handle == 1 || handle == 5) moving.y = g_sel.moving[1].y;
    else moving.x = g_sel.moving[1].x;
  }
  CoordPoint fixed = state->corners[0];
  // The sum of the two corners stays the same from move to move, which holds the centre still
  // while both corners travel.
  if (ctrl)
    fixed = CoordPoint{ClampCoord(int(g_sel.moving[1].x) + g_sel.moving[0].x - moving.x),
                       ClampCoord(int(g_sel.moving[1].y) + g_sel.moving[0].y - moving.y)};
  double sy = (double(moving.y) - fixed.y) / g_sel.initialHeight;
  double sx = (double(moving.x) - fixed.x) / g_sel.initialWidth;
  ShowScaleReadout(sx, sy, RP_SHOW);
  // A flat box was never drawn and left the flag at 0, so it must not be erased, as that would
  // draw it.
  if (g_sel.handlesDrawn) ToggleHandlesAt(g_sel.heldDC, g_sel.moving[0], g_sel.moving[1]);
  ToggleHandlesAt(g_sel.heldDC, fixed, moving);
  // While more mouse input waits, only the handles follow the pointer and the slower outlines stay
  // where they were.
  if (!SelectToolHooks.mouseMessageWaiting()) {
    CoordPoint centre = ctrl ? Midpoint(fixed, moving) : fixed;
    // The old outlines are erased before the copy is rescaled, because erasing has to draw the
    // same figures once more.
    if (g_sel.outlinesShown) ToggleOutlines();
    ScaleOutlineCopy(centre, sx, sy);
    ToggleOutlines();
  }
  g_sel.moving[0] = fixed;
  g_sel.moving[1] = moving;
}

void ScaleEnd(ScaleDragState* state) {
  g_sel.initialWidth = NonFlat(g_sel.initialWidth);
  g_sel.initialHeight = NonFlat(g_sel.initialHeight);
  // Computed from the shown box, so what is applied matches what was seen: an initial width of 200
  // shown as 300 gives 1.5.
  state->sy = (double(g_sel.moving[1].y) - g_sel.moving[0].y) / g_sel.initialHeight;
  state->sx = (double(g_sel.moving[1].x) - g_sel.moving[0].x) / g_sel.initialWidth;
  state->fixed = g_sel.moving[0];
  if (g_sel.handlesDrawn) ToggleHandlesAt(g_sel.heldDC, g_sel.moving[0], g_sel.moving[1]);
  if (g_sel.outlinesShown) ToggleOutlines();
  ShowScaleReadout(state->sx, state->sy, RP_END);
}

}  // namespace

void ScaleFeedback(int16_t phase, int16_t handle, ScaleDragState* state) {
  if (!state || !state->corners) return;
  switch (phase) {
    case SP_START: ScaleStart(state); break;
    case SP_MOVE: ScaleMove(handle, state); break;
    case SP_END: ScaleEnd(state); break;
  }
}

// Each call scales fresh copies of the original atoms, so rounding does not build up over a drag
// and the factors always refer to the initial size. Returns the number of objects scaled.
int16_t ScaleOutlineCopy(CoordPoint centre, double sx, double sy) {
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  if (!buffer) return 0;
  uint16_t words = buffer[0];
  // Word 0 holds the length in use. Atoms reaching kOutlineCopyWord would be overwritten by their
  // own copies, so no copy is made then.
  if (words >= kOutlineCopyWord || !SetupScale(centre.x, centre.y, sx, sy, 0)) return 0;
  int16_t done = 0;
  Box before{}, after{};
  uint16_t at = 1;
  while (at < words) {
    const uint16_t* original = buffer + at;
    uint16_t length = AtomLength(original);
    // A length below 2 or one past the end stops the walk, as a length of 0 would never advance.
    // The sum is taken in 32 bits so that it cannot wrap.
    if (length < 2 || uint32_t(at) + length > words) break;
    // Gives up early when the mouse has moved on. The atoms not reached keep their earlier copy.
    if (SelectToolHooks.mouseMessageWaiting()) break;
    uint8_t type = AtomTypeByte(original);
    if (type == AT_INST || type == AT_INSTTEXT) {
      uint16_t* copy = buffer + kOutlineCopyWord + at;
      std::copy(original, original + length, copy);
      TransformObject(TK_SCALE, copy, &before, &after, 0);
      ++done;
    }
    at = uint16_t(at + length);
  }
  return done;
}

void ShowScaleReadout(double sx, double sy, int16_t phase) {
  if (!SelectToolHooks.readoutShown()) return;
  // The start and end phases only blank the readout, and the factors passed with them are ignored.
  if (phase != RP_SHOW) {
    SelectToolHooks.showReadoutMessage(" ", phase == RP_BEGIN ? 0 : 2);
    return;
  }
  char x[16], y[16], text[64];
  FormatOneDecimal(100.0 * sx, x, sizeof x);
  FormatOneDecimal(100.0 * sy, y, sizeof y);
  std::snprintf(text, sizeof text, "%s:%s%% %s%%  ", LoadStringStatic(IDS_READOUT_SCALE), x, y);
  SelectToolHooks.showReadoutMessage(text, 1);
}
