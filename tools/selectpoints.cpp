// The Select Points tool: selects points, handles, segments and characters
// through the selection manager, moves them by drag or arrow key with the
// drag previews' working copy, selects by marquee, toggles points and
// segments with Ctrl-click and opens the Edit Point and Edit Segment
// dialogs on a double click.
#include <algorithm>
#include <cstdlib>

#include "base/atombuffer.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/globalblock.h"
#include "base/readoutcalls.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/geometry.h"
#include "model/modify.h"
#include "model/select.h"
#include "render/dragpreview.h"
#include "render/views.h"
#include "tools/feedback.h"
#include "tools/handlers.h"
#include "tools/pointedit.h"
#include "tools/selecttools.h"
#include "tools/tools.h"

namespace {

constexpr int kWorkBlockLocation = 7501;
// Largest drag offset, on either axis, at which MoveFeedback still updates the readout and the
// figure; an offset of exactly 27648 is still shown.
constexpr int kLargestShownOffset = 27648;
constexpr int16_t kSnapOnPress = 1;

// A left press goes from PT_IDLE to PT_PRESSED, and movement past the threshold turns that into
// PT_MARQUEE or PT_DRAG. Drawing depends on this value: ToggleFigure picks the box or the working
// copy by it, so it has to be set before BeginFeedback and kept until EndFeedback has erased.
enum PointsToolState : int16_t {
  PT_IDLE = 0,
  PT_PRESSED = 1,
  PT_DIALOG = 3,
  PT_MARQUEE = 4,
  PT_DRAG = 6,
};

struct PointsFeedback {
  // Null while no feedback runs; MoveFeedback and AroundRepaint do nothing then.
  HDC dc;
  bool shown;        // the marquee or the working copy is on screen
  CoordPoint end;    // where it was drawn to
  bool behind;       // the copy lags behind the pointer
};

struct PointsToolRecord {
  int16_t state;
  CoordPoint press, current, previous;
  int16_t keys;
  int16_t hitMode;   // PointDragModeCode
  CoordPoint anchor; // a handle's anchor, for Shift
  int16_t points[4]; // the press point, then the current one, for the queries
  SelectionQuery query;
  // Allocated by FillWorkBlock at the start of a drag or nudge and freed by FreeWorkBlock, which
  // also nulls it so that a repeated call does nothing.
  HGLOBAL work;
  PointsFeedback feedback;
  bool rightCaptured;  // a right press holds the mouse until its release
  int16_t view;        // the view of the tool's event (ToolView)
};
PointsToolRecord g_tool{};

// ---- Work block --------------------------------------------------------------------

void FreeWorkBlock() {
  if (g_tool.work) GlobalFree(g_tool.work);
  g_tool.work = HGLOBAL();
}

// The selected objects into the atom buffer and a copy of them into the
// work block; false (the drag does not start) when memory fails or the
// selection does not fit.
bool FillWorkBlock() {
  if (!g_tool.work) g_tool.work = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kAtomBufferBytes);
  if (!g_tool.work) {
    ErrorBox(IDS_CAP_MOVE_POINTS, IDS_OUT_OF_MEMORY, nullptr, kWorkBlockLocation, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  SelectionQuery q{};
  SelectObjects(SK_COPY_SELECTION, &q);
  GlobalLockRef bufferLock(AtomBuffer), workLock(g_tool.work);
  uint16_t* buffer = bufferLock.As<uint16_t>();
  uint16_t* work = workLock.As<uint16_t>();
  if (!buffer || !work) return false;
  if (!SelectionCopyFits(buffer[0])) {
    MessageBeep(0);
    return false;
  }
  // Word 0 counts the words used, itself included, so a count of 1 is an empty selection and the
  // first record would start at word 1.
  if (buffer[0] < 2) return false;  // nothing selected
  std::copy(buffer, buffer + std::min<uint16_t>(buffer[0], kAtomBufferBytes / 2), work);
  return true;
}

// The working copy into the work block, and the block's records to the
// editing engine, one for each object it visits.
uint16_t CommitPointDrag() {
  ModifyRequest rq{};
  rq.editCallback = PopDragRecordCallback;
  return CommitWorkingCopy(g_tool.work, &rq);
}

// ---- Feedback ----------------------------------------------------------------------

CoordPoint Offset(CoordPoint end) {
  return CoordPoint{Coord(end.x - g_tool.press.x), Coord(end.y - g_tool.press.y)};
}

// Drawing the same figure twice restores the screen, so one routine both shows and hides. That
// works only if nothing the figure is drawn from has changed in between: press and f.end for the
// marquee, the working copy for a drag.
void ToggleFigure() {
  PointsFeedback& f = g_tool.feedback;
  if (g_tool.state == PT_MARQUEE) {
    DrawDashedBox(f.dc, PackPoint(g_tool.press.x, g_tool.press.y), PackPoint(f.end.x, f.end.y));
  } else {
    DrawWorkBlockObjects(R2_NOTXORPEN);
  }
  f.shown = !f.shown;
}

// The offset is taken from the press point rather than from the last position, so successive moves
// do not add up rounding or skipped steps.
void RebuildAt(CoordPoint end) {
  CoordPoint d = Offset(end);
  MoveSelectedPoints(d.x, d.y, g_tool.press.x, g_tool.press.y, g_tool.work, g_tool.keys);
}

// Needs state, press and current to be final. For a drag the working copy is rebuilt before the
// first ToggleFigure, which draws whatever that copy holds.
void BeginFeedback() {
  PointsFeedback& f = g_tool.feedback;
  SelectViewMapping(g_tool.view);
  f.dc = GetXorDCDotted();
  f.end = g_tool.current;
  f.shown = f.behind = false;
  if (g_tool.state == PT_DRAG) {
    RebuildAt(f.end);
    MoveReadout(0, 0, kToolReadoutBegin);
  }
  ToggleFigure();
}

void MoveFeedback() {
  PointsFeedback& f = g_tool.feedback;
  if (!f.dc) return;
  const CoordPoint end = g_tool.current;
  if (g_tool.state == PT_MARQUEE) {
    // The end point may change only between the two toggles: the first must still see the old
    // corner to erase the old box.
    if (SameCoordPoint(end, f.end)) return;
    if (f.shown) ToggleFigure();
    f.end = end;
    ToggleFigure();
    return;
  }
  if (SameCoordPoint(end, f.end) && !f.behind) return;
  // The differences are formed as int because two 16-bit coordinates can lie further apart than a
  // Coord holds. For example, 20000 - (-20000) = 40000 is rejected here instead of wrapping to a
  // negative offset.
  const int dx = end.x - g_tool.press.x, dy = end.y - g_tool.press.y;
  if (std::abs(dx) > kLargestShownOffset || std::abs(dy) > kLargestShownOffset) return;
  MoveReadout(Coord(dx), Coord(dy), kToolReadoutUpdate);
  f.end = end;
  // With more mouse input queued, the costly redraw is skipped and the old figure stays up. The
  // readout and f.end are already current, so behind is what lets a later call at the same point
  // get past the equality test and catch up.
  if (SelectToolHooks.mouseMessageWaiting()) {
    f.behind = true;
    return;
  }
  // The old figure is erased before the rebuild, since rebuilding overwrites the shape that is
  // needed to erase it.
  if (f.shown) ToggleFigure();
  RebuildAt(end);
  ToggleFigure();
  f.behind = false;
}

void EndFeedback() {
  PointsFeedback& f = g_tool.feedback;
  if (f.shown) ToggleFigure();
  if (g_tool.state == PT_DRAG) {
    // MoveFeedback may have left the copy behind the pointer, so it is rebuilt for the final point
    // before CommitPointDrag uses it.
    RebuildAt(g_tool.current);
    MarkMovedParts(1);
    MoveReadout(0, 0, kToolReadoutClear);
  }
  if (f.dc) ReleaseXorDC(f.dc);
  f = PointsFeedback{};
}

// ---- Actions -----------------------------------------------------------------------

CoordPoint Constrained(CoordPoint p) {
  if (!(g_tool.keys & kKeyShiftBit)) return p;
  short q[2] = {p.x, p.y};
  ConstrainPoint(g_tool.hitMode == PDM_HANDLE ? g_tool.anchor : g_tool.press, q);
  return CoordPoint{q[0], q[1]};
}

// Finds what the press is on and leaves the answer in g_tool.query, which StartDrag and
// ToggleHitItem read later. With Shift the hit test is skipped and the query stays zeroed, so the
// press goes straight to the click query with extend set.
void Press() {
  CaptureToolMouse();
  g_tool.state = PT_PRESSED;
  g_tool.press = g_tool.current;
  g_tool.points[0] = g_tool.points[2] = g_tool.press.x;
  g_tool.points[1] = g_tool.points[3] = g_tool.press.y;
  SelectionQuery& q = g_tool.query;
  q = SelectionQuery{};
  q.data = g_tool.points;
  if (!(g_tool.keys & kKeyShiftBit)) SelectObjects(SK_HIT_TEST, &q);
  g_tool.hitMode = PDM_POINTS;
  if (!q.hit && !q.handle && !q.segment) {
    q.extend = (g_tool.keys & kKeyShiftBit) ? 1 : 0;
    SelectObjects(SK_POINTS_CLICK_TOP, &q);
    return;
  }
  if (q.handle) {
    g_tool.hitMode = PDM_HANDLE;
    // The hit test put the handle's own place in the query's point and its
    // anchor in the last point.
    g_tool.press = CoordPoint{g_tool.points[0], g_tool.points[1]};
    CoordPoint origin{};
    GetLastPointAndOrigin(g_tool.view, &g_tool.anchor, &origin);
  } else if (q.segment) {
    g_tool.hitMode = PDM_SEGMENT;
  }
}

void StartDrag() {
  // A press that hit or took nothing drags a marquee.
  if (g_tool.query.count == 0) {
    g_tool.state = PT_MARQUEE;
    BeginFeedback();
    return;
  }
  // Set before FillWorkBlock and the first rebuild. EndDrag puts it back to PDM_POINTS.
  PointDragMode = g_tool.hitMode;
  if (g_tool.hitMode == PDM_POINTS) {
    // Both ends of the offset are snapped, so a points drag is measured from a snapped start.
    // Handle and segment drags skip this.
    SelectToolHooks.setSnapActive(1);
    SelectToolHooks.snapPoint(kSnapOnPress, &g_tool.press);
    SelectToolHooks.snapPoint(kSnapOnPress, &g_tool.current);
  }
  g_tool.state = PT_DRAG;
  if (!FillWorkBlock()) {
    FreeWorkBlock();
    g_tool.state = PT_IDLE;
    SelectToolHooks.setSnapActive(0);
    return;
  }
  MarkMovedParts(0);
  BeginFeedback();
}

void Move() {
  switch (g_tool.state) {
    case PT_PRESSED: {
      // The movement threshold is a device length, so it is converted for the view before being
      // compared with page coordinates. If it came to 40 units, a move of 40 on both axes would
      // still be a click, while 41 on either axis would start a drag.
      const int threshold = DeviceToPageLength(g_tool.view, MovementThreshold);
      if (std::abs(g_tool.current.x - g_tool.press.x) <= threshold &&
          std::abs(g_tool.current.y - g_tool.press.y) <= threshold)
        return;
      g_tool.current = Constrained(g_tool.current);
      StartDrag();
      break;
    }
    case PT_MARQUEE:
    case PT_DRAG:
      g_tool.current = Constrained(g_tool.current);
      MoveFeedback();
      break;
  }
}

void EndDrag() {
  ReleaseToolMouse();
  FreeWorkBlock();
  SelectToolHooks.setSnapActive(0);
  PointDragMode = PDM_POINTS;
  g_tool.state = PT_IDLE;
}

// Ctrl-click: the point or segment hit switches between its two kinds.
void ToggleHitItem() {
  const SelectionQuery& q = g_tool.query;
  if (q.segment) {
    q.curve ? SegmentToLine() : SegmentToCurve();
  } else if (q.hit || q.count) {
    q.selectedPoint ? MakeSmoothPoint() : MakeCornerPoint(kCornerRetractHandles);
  }
}

void EndRightCapture() {
  if (g_tool.rightCaptured) ReleaseToolMouse();
  g_tool.rightCaptured = false;
}

void Release(int16_t kind) {
  if (kind == TE_RIGHT_UP) {
    SetLastPoint(g_tool.view, g_tool.current);
    EndRightCapture();
  }
  switch (g_tool.state) {
    case PT_PRESSED:
      // EndDrag leaves g_tool.query alone, so ToggleHitItem can still read what the press hit, now
      // with the tool idle and the mouse released.
      EndDrag();
      if (g_tool.keys & kKeyCtrlBit) ToggleHitItem();
      break;
    case PT_MARQUEE: {
      // The box is erased while the state is still PT_MARQUEE and before the query runs. Points 0
      // and 1 still hold the press corner; the release corner goes into 2 and 3.
      EndFeedback();
      g_tool.points[2] = g_tool.current.x;
      g_tool.points[3] = g_tool.current.y;
      SelectionQuery q{};
      q.data = g_tool.points;
      q.extend = (g_tool.keys & kKeyShiftBit) ? 1 : 0;
      SelectObjects(SK_POINTS_MARQUEE, &q);
      EndDrag();
      break;
    }
    case PT_DRAG:
      g_tool.current = Constrained(g_tool.current);
      // The order matters: the last move is shown, EndFeedback erases it and brings the copy up to
      // date, the commit reads the work block, and only then does EndDrag free that block.
      MoveFeedback();
      EndFeedback();
      CommitPointDrag();
      EndDrag();
      break;
  }
}

// The state stays PT_IDLE, so pointer moves are ignored until the release; rightCaptured is the
// only record that the mouse is held.
void RightPress() {
  CaptureToolMouse();
  g_tool.rightCaptured = true;
  g_tool.press = g_tool.current;
  g_tool.points[0] = g_tool.points[2] = g_tool.press.x;
  g_tool.points[1] = g_tool.points[3] = g_tool.press.y;
  SelectionQuery q{};
  q.data = g_tool.points;
  q.extend = (g_tool.keys & kKeyShiftBit) ? 1 : 0;
  SelectObjects(SK_POINTS_CLICK_FIRST, &q);
}

void DoubleClick() {
  // While a dialog is up the state is not PT_IDLE, so further presses, double clicks and nudges
  // reaching the tool are refused.
  g_tool.state = PT_DIALOG;
  SelectionQuery q{};
  q.data = g_tool.points;
  g_tool.points[0] = g_tool.current.x;
  g_tool.points[1] = g_tool.current.y;
  q.extend = (g_tool.keys & kKeyShiftBit) ? 1 : 0;
  SelectObjects(SK_HIT_TEST, &q);
  if (!q.handle && (q.hit || q.segment)) {
    HWND owner = FrameWindow;
    q.segment ? RunEditSegmentDialog(owner) : RunEditPointDialog(owner);
  }
  g_tool.state = PT_IDLE;
}

bool Dragging() { return g_tool.state == PT_MARQUEE || g_tool.state == PT_DRAG; }

// The finish event abandons a drag: nothing moves or is selected.
void Finish() {
  if (Dragging()) {
    const bool drag = g_tool.state == PT_DRAG;
    // Moving current back to the press point makes the rebuild in EndFeedback use an offset of 0,
    // and no commit follows.
    g_tool.current = g_tool.press;
    EndFeedback();
    if (drag) MoveSelectedPoints(0, 0, g_tool.press.x, g_tool.press.y, g_tool.work, g_tool.keys);
  }
  EndRightCapture();
  EndDrag();
}

// The figure is erased and its DC released before the view scrolls, because afterwards the same
// coordinates would fall elsewhere on screen and the old figure could not be erased. It is then
// drawn afresh in a new DC, and the mouse is captured again.
void Outside(int16_t side) {
  if (!Dragging()) return;
  ReleaseToolMouse();
  PointsFeedback& f = g_tool.feedback;
  if (f.shown) ToggleFigure();
  if (f.dc) ReleaseXorDC(f.dc);
  f = PointsFeedback{};
  AutoScrollView(side);
  g_tool.current = Constrained(g_tool.current);
  f.dc = GetXorDCDotted();
  f.end = g_tool.current;
  if (g_tool.state == PT_DRAG) RebuildAt(f.end);
  ToggleFigure();
  CaptureToolMouse();
}

void AroundRepaint(int16_t kind) {
  PointsFeedback& f = g_tool.feedback;
  if (!Dragging() || !f.dc) return;
  // Hides a shown figure before painting and shows a hidden one after it; in the other two
  // combinations nothing is toggled.
  if ((kind == TE_BEFORE_PAINT) == f.shown) ToggleFigure();
}

// Runs a whole drag in one call without drawing a figure: fill, move by a fixed offset, commit,
// free. Up is a positive dy. The press point and keys are passed as 0, so a held Shift has no
// effect.
void Nudge(int16_t direction) {
  if (g_tool.state != PT_IDLE) return;
  Coord dx = 0, dy = 0;
  switch (direction) {
    case kNudgeUp: dy = NudgeDistance; break;
    case kNudgeDown: dy = Coord(-NudgeDistance); break;
    case kNudgeRight: dx = NudgeDistance; break;
    case kNudgeLeft: dx = Coord(-NudgeDistance); break;
    default: break;
  }
  g_tool.state = PT_DRAG;
  PointDragMode = PDM_POINTS;
  if (FillWorkBlock()) {
    MoveSelectedPoints(dx, dy, 0, 0, g_tool.work, 0);
    MoveReadout(0, 0, kToolReadoutBegin);
    MoveReadout(dx, dy, kToolReadoutUpdate);
    CommitPointDrag();
    MoveReadout(0, 0, kToolReadoutClear);
  }
  FreeWorkBlock();
  g_tool.state = PT_IDLE;
}

// Kinds whose event->keys holds the modifiers. TE_OUTSIDE and TE_NUDGE are left out because they
// carry a side or a direction there, which would otherwise overwrite the stored modifiers.
bool TakesKeys(int16_t kind) {
  return kind == TE_LEFT_DOWN || kind == TE_LEFT_UP || kind == TE_RIGHT_DOWN || kind == TE_RIGHT_UP ||
         kind == TE_MODIFIERS || kind == TE_LEFT_DOUBLE;
}
bool TakesPoint(int16_t kind) { return (kind >= TE_LEFT_DOWN && kind <= TE_RIGHT_UP) || kind == TE_LEFT_DOUBLE; }

// ---- Marks of the moved parts --------------------------------------------------------

constexpr uint8_t kMovedPartBit = 0x80;
constexpr uint8_t kMovingMarks = PF_SEGMENT_SELECTED | PF_CONTROL2_ACTIVE | PF_CONTROL1_ACTIVE | PF_SELECTED;

bool IsMarkedAtom(uint8_t type) {
  return (type >= AT_START_POINT && type <= AT_CURVE_TO) || type == AT_BITMAP || type == AT_TEXT_CHAR;
}

// With all set, the bit is set on each child of a markable type. Otherwise it is cleared from
// those children that carry none of kMovingMarks, and children with such a mark keep their flags
// as they are.
void MarkChildren(uint16_t* container, bool all) {
  const int header = AtomTypeByte(container) == AT_TEXT_LINE ? kTextLineHeaderWords : kSubpathHeaderWords;
  for (uint16_t* a : ChildAtoms(container, header)) {
    const uint8_t flags = AtomFlagByte(a);
    if (IsMarkedAtom(AtomTypeByte(a))) {
      if (all) SetAtomFlagByte(a, uint8_t(flags | kMovedPartBit));
      else if (!(flags & kMovingMarks)) SetAtomFlagByte(a, uint8_t(flags & ~kMovedPartBit));
    }
  }
}

}  // namespace

void SelectPointsTool(int16_t kind, MouseEvent* event) {
  if (!event) return;
  g_tool.view = ToolView(kind, *event);
  const int16_t keys = TakesKeys(kind) ? int16_t(event->keys & kModifierBits) : g_tool.keys;
  // A modifier event that changes nothing, such as a repeating key, is dropped before it can cause
  // a redraw.
  if (kind == TE_MODIFIERS && keys == g_tool.keys) return;
  if (kind == TE_MOVE && g_tool.state == PT_IDLE) return;
  // Kinds without a point of their own work from the last stored point, so pressing Shift in
  // mid-drag can constrain the figure without a mouse move.
  g_tool.current = TakesPoint(kind) ? CoordPoint{event->x, event->y} : g_tool.previous;
  g_tool.keys = keys;
  switch (kind) {
    case TE_LEFT_DOWN:
      if (g_tool.state == PT_IDLE) Press();
      break;
    case TE_RIGHT_DOWN:
      if (g_tool.state == PT_IDLE) RightPress();
      break;
    case TE_MOVE: Move(); break;
    case TE_LEFT_UP:
    case TE_RIGHT_UP: Release(kind); break;
    case TE_LEFT_DOUBLE:
      if (g_tool.state == PT_IDLE) DoubleClick();
      break;
    case TE_MODIFIERS:
      if (Dragging()) {
        g_tool.current = Constrained(g_tool.previous);
        MoveFeedback();
      }
      break;
    case TE_FINISH: Finish(); break;
    case TE_OUTSIDE: Outside(event->keys); break;
    case TE_BEFORE_PAINT:
    case TE_AFTER_PAINT: AroundRepaint(kind); break;
    case TE_NUDGE: Nudge(event->keys); break;
    default: return;
  }
  if (kind >= TE_LEFT_DOWN && kind <= TE_LEFT_UP) g_tool.previous = g_tool.current;
}

int16_t SelectPointsToolState() { return g_tool.state; }

// Returns the tool to its starting values without erasing or committing anything. The DC and the
// work block are released first, since clearing the record would lose their handles.
void ResetSelectPointsTool() {
  if (g_tool.feedback.dc) ReleaseXorDC(g_tool.feedback.dc);
  FreeWorkBlock();
  PointDragMode = PDM_POINTS;
  g_tool = PointsToolRecord{};
}

// Walks the selection copy in the atom buffer: records from word 1, containers inside the instance
// records, then their children. Drags call it with 0 before the first drawing and with 1 at the
// end. Children of an AT_WARP container are marked whatever the flag.
void MarkMovedParts(int16_t flag) {
  GlobalLockRef lock(AtomBuffer);
  uint16_t* buffer = lock.As<uint16_t>();
  if (!buffer || !SelectionCopyFits(buffer[0])) return;
  const uint16_t words = std::min<uint16_t>(buffer[0], kAtomBufferBytes / 2);
  for (uint16_t at = 1; at < words;) {
    uint16_t* r = buffer + at;
    const uint16_t length = AtomLength(r);
    // A length below 2 would stall the walk or misread a record, and one past the end would leave
    // the buffer. With 10 words used, a record of length 5 at word 6 ends at 11 and stops the
    // walk. The same test on a container ends only the current object.
    if (length < 2 || uint32_t(at) + length > words) return;
    const uint8_t type = AtomTypeByte(r);
    if (type == AT_INST || type == AT_INSTTEXT) {
      for (uint16_t c = kInstHeaderWords; c < length;) {
        uint16_t* container = r + c;
        const uint16_t n = AtomLength(container);
        if (n < 2 || uint32_t(c) + n > length) break;
        const uint8_t ct = AtomTypeByte(container);
        if (ct == AT_SUBPATH || ct == AT_TEXT_LINE || ct == AT_WARP || ct == AT_PERSPECTIVE)
          MarkChildren(container, flag != 0 || ct == AT_WARP);
        c = uint16_t(c + n);
      }
    }
    at = uint16_t(at + length);
  }
}

void MoveReadout(Coord dx, Coord dy, int16_t mode) { ShowMoveReadout(mode, dx, dy); }
