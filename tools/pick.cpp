// The pick tool: selecting by click and marquee, moving the selection by
// drag (a copy with the right button) and by nudge, and the double click.
// The handle tools hand it every press that misses their handles.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/atombuffer.h"
#include "base/commandids.h"
#include "base/dlghelp.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/uihelp.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "effects/extrude.h"
#include "model/atoms.h"
#include "model/attributes.h"
#include "model/currentattributes.h"
#include "model/geometry.h"
#include "model/modify.h"
#include "model/select.h"
#include "model/transform.h"
#include "render/dragpreview.h"
#include "render/renderer.h"
#include "render/views.h"
#include "tools/selecttools.h"
#include "tools/tools.h"

namespace {

constexpr int kWorkBlockLocation = 3301;
constexpr uint16_t kClipboardCopy = 263;
constexpr int16_t kPatternTakeSelection = 3;
constexpr int16_t kApplyMaskedAttributes = 4;
constexpr UINT kAttributesChanged = WM_USER + 13;
constexpr UINT kAttributesReload = WM_USER + 18;
constexpr UINT kAttributesDialogUpdate = 302;
constexpr int kLinkFrameNameChars = 32;
// Offsets beyond this are not shown: the moved box would wrap.
constexpr int kLargestShownOffset = 27648;

// The state runs from PS_IDLE to PS_PRESSED at a press, to PS_MARQUEE or PS_MOVE once the pointer
// passes the threshold, and back to PS_IDLE at the release. The event handlers share this one
// record, and a drag's figures are recorded apart from it in g_feedback.
struct PickToolRecord {
  int16_t state;
  int16_t keys;
  CoordPoint current;
  // The pointer as the last left press, move or left release gave it, before any snapping or Shift
  // constraint. It stands in for the point of events that carry none.
  CoordPoint previous;
  CoordPoint start;
  // The end of the drag after snapping and constraint; the offset of a move is drag minus start.
  CoordPoint drag;
  DWORD pressTime;
  // The query's points: the start point, then the drag point, so that a
  // marquee reads both.
  int16_t points[4];
  // The answer to the last press. Its hit decides between move and marquee, and it is kept after
  // the release because DoubleClick reads it.
  SelectionQuery query;
  int16_t box[4];  // xmin, ymax, xmax, ymin
  // Owned by this record from StartMoveDrag until FreeWorkBlock.
  HGLOBAL work;
  // A right press on the selection with the Selection tool: released
  // before the move threshold it edits the selection's attributes (502),
  // moved past it it drags a copy.
  bool rightOnSelection;
  // Pressed with the right button: the drag carries copies away, bitmap
  // frames with their images.
  bool copyDrag;
  // The work block holds the selection as the drag began, and the move
  // shows its outlines (not for a quick drag).
  bool copied;
  // True only while copied is true as well; a quick drag has copied without outlines.
  bool outlines;
  int16_t view;  // the view of the tool's event (ToolView)
};
PickToolRecord g_pick{};

// What PickFeedback has on screen.
struct PickFeedbackRecord {
  // Held from FP_START to FP_END. A null value tells AroundRepaint that there is nothing to take
  // off the screen.
  HDC dc;
  int16_t state;        // the pick state it draws for
  CoordPoint start;
  CoordPoint end;
  CoordPoint minMax;    // (xmin, ymax) of the selection box
  CoordPoint maxMin;    // (xmax, ymin)
  // Must match the screen exactly: the figures are drawn with XOR, so one drawing too many or too
  // few leaves a stray box behind.
  bool boxShown;
  bool outlinesShown;
  bool outlinesCurrent; // the outlines stand at the box's offset
  CoordPoint outlineOffset;
};
PickFeedbackRecord g_feedback{};

// ---- Small helpers ----------------------------------------------------------------------

bool InSymbolOrPatternWindow() { return IsSymbolOrPatternSlot(g_pick.view); }

int PasteboardHighX() { return CurrentPrintSettings.pageWidth - kEditFarEdgeMargin; }
int PasteboardHighY() { return CurrentPrintSettings.pageHeight - kEditFarEdgeMargin; }

// The sums are made in int, so a 16-bit edge plus an offset cannot wrap and pass the test. An edge
// exactly on a limit is still allowed.
bool BoxMoveStaysOnPasteboard(const int16_t box[4], int dx, int dy) {
  return box[kSelXMin] + dx >= kEditPasteboardLow && box[kSelXMax] + dx <= PasteboardHighX() &&
         box[kSelYMin] + dy >= kEditPasteboardLow && box[kSelYMax] + dy <= PasteboardHighY();
}

// An offset cut so that the moved box stays on the pasteboard.
int CutOffset(int d, int low, int high, int lowLimit, int highLimit) {
  // With a low edge at 100, a limit of 0 and d = -150, the edge would land at -50, so d becomes
  // -100. The high limit is applied second and wins when the box is too large for both.
  if (low + d < lowLimit) d = lowLimit - low;
  if (high + d > highLimit) d = highLimit - high;
  return d;
}

void Constrained(CoordPoint anchor, CoordPoint* point) {
  short p[2] = {point->x, point->y};
  ConstrainPoint(anchor, p);
  *point = CoordPoint{p[0], p[1]};
}

void DrawBox(HDC dc, CoordPoint a, CoordPoint b) { DrawDashedBox(dc, PackPoint(a.x, a.y), PackPoint(b.x, b.y)); }

// Calls fn(object) for every whole object of a copy of words (word 0 the
// count, itself included); an object running past the count ends the walk.
template <typename Fn>
void ForEachCopiedObject(const uint16_t* copy, uint16_t words, Fn fn) {
  // Word 0 is the count, so the first object starts at word 1. With words = 10 and lengths 4 and 5
  // the walk visits words 1 and 5 and ends at 10.
  uint16_t at = 1;
  while (at < words) {
    uint16_t length = AtomLength(copy + at);
    // A length below 2 ends the walk, since a zero length would repeat the same object for ever.
    // The sum is taken in 32 bits so that a huge length cannot wrap past the test.
    if (length < 2 || uint32_t(at) + length > words) return;
    if (!fn(copy + at, at)) return;
    at = uint16_t(at + length);
  }
}

// ---- The move drag's outlines ----------------------------------------------------------------

// The atom buffer holds the objects as the drag previews show them; the
// work block holds them as they were when the drag began.
void MoveWorkBlockCopy(int dx, int dy) {
  // dx and dy are the whole offset since the drag began, not the step since the last move, so
  // repeated moves add up no rounding or constraint errors.
  MoveSelectedPoints(Coord(dx), Coord(dy), g_pick.start.x, g_pick.start.y, g_pick.work, g_pick.keys,
                     g_pick.copyDrag ? FD_MOVE_FRAME : FD_SLIDE_IMAGE);
}

bool WorkBlockShowsOutlines() { return g_pick.work && g_pick.outlines; }

void ToggleMoveOutlines(bool show) {
  // Drawing twice erases, so a call that asks for the state already on screen must draw nothing.
  if (show == g_feedback.outlinesShown) return;
  DrawWorkBlockObjects(R2_NOTXORPEN);
  g_feedback.outlinesShown = show;
}

CoordPoint Offset(CoordPoint start, CoordPoint end) {
  return CoordPoint{Coord(end.x - start.x), Coord(end.y - start.y)};
}

void DrawMovedBox(CoordPoint offset) {
  CoordPoint a{Coord(g_feedback.minMax.x + offset.x), Coord(g_feedback.minMax.y + offset.y)};
  CoordPoint b{Coord(g_feedback.maxMin.x + offset.x), Coord(g_feedback.maxMin.y + offset.y)};
  DrawBox(g_feedback.dc, a, b);
}

// Draws from the recorded start and end. To move the figure, toggle it off, change end, then
// toggle it on; changing end first would leave the old figure on the screen.
void ToggleFigure() {
  if (g_feedback.state == PS_MARQUEE) {
    DrawBox(g_feedback.dc, g_feedback.start, g_feedback.end);
  } else {
    DrawMovedBox(Offset(g_feedback.start, g_feedback.end));
  }
  g_feedback.boxShown = !g_feedback.boxShown;
}

void StartFeedback(CoordPoint start, CoordPoint drag, CoordPoint maxMin, CoordPoint minMax) {
  SelectViewMapping(g_pick.view);
  g_feedback.dc = GetXorDCDotted();
  g_feedback.state = g_pick.state;
  g_feedback.start = start;
  g_feedback.end = drag;
  g_feedback.minMax = minMax;
  g_feedback.maxMin = maxMin;
  g_feedback.boxShown = false;
  g_feedback.outlinesShown = false;
  if (g_feedback.state == PS_MOVE) {
    CoordPoint offset = Offset(start, drag);
    // The objects are brought to the first offset before they are drawn, because the drag has
    // already passed the threshold when feedback starts.
    if (WorkBlockShowsOutlines()) {
      MoveWorkBlockCopy(offset.x, offset.y);
      ToggleMoveOutlines(true);
    }
    g_feedback.outlineOffset = offset;
    g_feedback.outlinesCurrent = true;
    ShowMoveReadout(RP_BEGIN, 0, 0);
  }
  ToggleFigure();
}

void MoveMarquee(CoordPoint drag) {
  if (drag.x == g_feedback.end.x && drag.y == g_feedback.end.y) return;
  ToggleFigure();
  g_feedback.end = drag;
  ToggleFigure();
}

void MoveDragFeedback(CoordPoint drag) {
  bool unchanged = drag.x == g_feedback.end.x && drag.y == g_feedback.end.y;
  // A repeat of the same point still goes on when the outlines lag behind the box, which lets them
  // catch up.
  if (unchanged && g_feedback.outlinesCurrent) return;
  int dx = drag.x - g_feedback.start.x, dy = drag.y - g_feedback.start.y;
  if (std::abs(dx) > kLargestShownOffset || std::abs(dy) > kLargestShownOffset) return;
  int16_t box[4] = {g_feedback.minMax.x, g_feedback.minMax.y, g_feedback.maxMin.x, g_feedback.maxMin.y};
  // Past the edge the box simply stays at its last allowed place. FinishMove does not refuse such
  // a drop but cuts its offset, so the objects can land closer to the edge than the box last
  // showed.
  if (!BoxMoveStaysOnPasteboard(box, dx, dy)) return;
  ShowMoveReadout(RP_SHOW, Coord(dx), Coord(dy));
  if (g_feedback.boxShown) ToggleFigure();
  g_feedback.end = drag;
  ToggleFigure();
  // With another mouse message waiting only the box follows the pointer. The outlines stay where
  // they were last drawn, and outlinesCurrent records that they are behind.
  if (SelectToolHooks.mouseMessageWaiting()) {
    g_feedback.outlinesCurrent = false;
    return;
  }
  if (WorkBlockShowsOutlines()) {
    // The old outlines must be erased before the copy is moved, since afterwards the points they
    // were drawn with are gone.
    ToggleMoveOutlines(false);
    MoveWorkBlockCopy(dx, dy);
    ToggleMoveOutlines(true);
  }
  g_feedback.outlineOffset = CoordPoint{Coord(dx), Coord(dy)};
  g_feedback.outlinesCurrent = true;
}

void EndFeedback() {
  // The box may already be off the screen, after a repaint notice for instance, and toggling it
  // then would draw it instead.
  if (g_feedback.boxShown) ToggleFigure();
  if (g_feedback.state == PS_MOVE) {
    ToggleMoveOutlines(false);
    ShowMoveReadout(RP_END, 0, 0);
  }
  // An open Extrude dialog hears of a finished marquee: a selection may exist now.
  if (g_feedback.state == PS_MARQUEE && ExtrudeDialogWindow)
    PostMessage(ExtrudeDialogWindow, kExtrudeSelectionNotice, 0, 0);
  ReleaseXorDC(g_feedback.dc);
  g_feedback.dc = HDC();
}

// ---- Pick actions ------------------------------------------------------------------------

void FreeWorkBlock() {
  if (g_pick.work) GlobalFree(g_pick.work);
  g_pick.work = HGLOBAL();
  // The flags are cleared with the handle, so that neither the outline drawing nor the drop looks
  // for a copy in a freed block.
  g_pick.copied = g_pick.outlines = false;
}

// Erases nothing. A caller with figures on screen sends FP_END first, because once the state is
// idle the repaint and modifier handlers ignore the drag.
void EndDrag() {
  g_pick.state = PS_IDLE;
  SelectToolHooks.setSnapActive(0);
  FreeWorkBlock();
}

// A pick in the symbol window copies the symbol to the clipboard; one in the
// pattern window makes the picked pattern the current fill of the selection.
void ActOnSpecialWindowPick() {
  if (g_pick.view == kSymbolSlot) {
    SelectToolHooks.clipboardCommand(kClipboardCopy);
  } else if (g_pick.view == kPatternSlot) {
    // A zero answer means no pattern was taken, and the current attributes and the selection are
    // left as they are.
    if (!SelectToolHooks.patternTileCommand(kPatternTakeSelection)) return;
    CurrentAttributes.fillKind = FK_PATTERN;
    AttributeMask mask;
    ClearAttributeMask(&mask);
    // Only the fill group is marked, so the other current attributes are not asked to be applied
    // along with the pattern.
    mask.group[AG_FILL] = 1;
    SelectToolHooks.applyAttributesToSelection(kApplyMaskedAttributes, &mask);
    if (HWND dialog = SelectToolHooks.attributesDialog()) SendMessage(dialog, kAttributesChanged, 0, 0);
  }
}

void PostFrameCommand(uint16_t command) {
  // Posted, not sent, so the command runs after the tool has finished with the present event and
  // its state is settled.
  if (FrameWindow) PostMessage(FrameWindow, WM_COMMAND, command, 0);
}

void Press(int16_t kind) {
  bool shift = g_pick.keys & kKeyShiftBit;
  g_pick.state = PS_PRESSED;
  g_pick.pressTime = SelectToolHooks.messageTime();
  g_pick.start = g_pick.drag = g_pick.current;
  g_pick.points[0] = g_pick.points[2] = g_pick.start.x;
  g_pick.points[1] = g_pick.points[3] = g_pick.start.y;
  g_pick.query = SelectionQuery{};
  g_pick.query.data = g_pick.points;
  // Without Shift the selection itself is tested first. A hit leaves it unchanged, so that a press
  // on one of several selected objects can drag them all. With Shift the test is skipped and the
  // press goes on to extend the selection.
  if (!shift) SelectObjects(SK_HIT_TEST, &g_pick.query);
  // Must be read before the click query below, which can set hit for an object that was not
  // selected when the button went down.
  g_pick.rightOnSelection = g_pick.query.hit && kind == TE_RIGHT_DOWN && CurrentToolId == kToolSelection;
  g_pick.copyDrag = kind == TE_RIGHT_DOWN;
  if (g_pick.query.hit) return;
  g_pick.query.extend = shift ? 1 : 0;
  SelectObjects(kind == TE_RIGHT_DOWN ? SK_CLICK_FIRST : SK_CLICK_TOP, &g_pick.query);
  if (g_pick.query.hit) ActOnSpecialWindowPick();
}

// Copies the selection into the work block; false (with the error shown)
// when the block cannot be had.
bool StartMoveDrag() {
  // Had before the selection is copied; on failure the state returns to idle and BeginDrag starts
  // no feedback.
  g_pick.work = GlobalAlloc(GMEM_MOVEABLE, kMoveWorkBlockBytes);
  if (!g_pick.work) {
    ErrorBox(IDS_CAP_MOVE, IDS_OUT_OF_MEMORY, nullptr, kWorkBlockLocation, MB_OK | MB_ICONEXCLAMATION);
    g_pick.state = PS_IDLE;
    return false;
  }
  SelectionQuery q{};
  // Fills the atom buffer with a copy of the selection, its word count in word 0, and gives the
  // bounding box that feedback, guide snapping and the pasteboard limits use.
  SelectObjects(SK_COPY_SELECTION, &q);
  std::copy(q.box, q.box + 4, g_pick.box);
  GlobalLockRef bufferLock(AtomBuffer);
  uint16_t* buffer = bufferLock.As<uint16_t>();
  GlobalLockRef workLock(g_pick.work);
  uint16_t* work = workLock.As<uint16_t>();
  g_pick.copied = g_pick.outlines = false;
  // Without access to both blocks the drag still goes on, with the box alone; copied stays false,
  // so the drop takes the plain move.
  if (!buffer || !work) return true;
  // A copy too large for the buffer, or a quick drag, shows only the box;
  // the quick drag's copy is kept for the drop.
  bool quick = SelectToolHooks.messageTime() - g_pick.pressTime < kQuickDragMs;
  if (!SelectionCopyFits(buffer[0])) {
    buffer[0] = work[0] = kSelectionTooLarge;
    return true;
  }
  // Word 0 counts words including itself, so it is also the length to copy. The cap is the buffer
  // size in bytes halved to give words.
  std::copy(buffer, buffer + std::min<uint16_t>(buffer[0], kAtomBufferBytes / 2), work);
  g_pick.copied = true;
  g_pick.outlines = !quick;
  // The atom buffer is marked as holding no usable copy while the work block keeps the real one,
  // from which DroppedWorkingCopy fills the buffer again.
  if (quick) buffer[0] = kSelectionTooLarge;
  return true;
}

// The working copy at the drop's offset; false when there is none.
bool DroppedWorkingCopy(int dx, int dy) {
  if (!g_pick.copied) return false;
  if (!g_pick.outlines) {
    GlobalLockRef bufferLock(AtomBuffer), workLock(g_pick.work);
    uint16_t* buffer = bufferLock.As<uint16_t>();
    const uint16_t* work = workLock.As<uint16_t>();
    if (!buffer || !work) return false;
    // A quick drag left the buffer marked as too large, so the objects are put back before they
    // can be moved.
    std::copy(work, work + work[0], buffer);
  }
  // Needed even when outlines were shown: snapping and the pasteboard cut can make the drop's
  // offset differ from the last one previewed.
  MoveWorkBlockCopy(dx, dy);
  return true;
}

void FeedbackAt(int16_t phase) {
  PickFeedback(phase, g_pick.start, g_pick.drag, CoordPoint{g_pick.box[kSelXMax], g_pick.box[kSelYMin]},
               CoordPoint{g_pick.box[kSelXMin], g_pick.box[kSelYMax]}, g_pick.keys);
}

void BeginDrag() {
  g_pick.drag = g_pick.current;
  if (!g_pick.query.hit) {
    g_pick.state = PS_MARQUEE;
    SelectToolHooks.setSnapActive(0);
    FeedbackAt(FP_START);
    return;
  }
  // The state stays PS_PRESSED, so nothing in these windows can be dragged and the release ends as
  // a plain click.
  if (InSymbolOrPatternWindow()) return;
  g_pick.state = PS_MOVE;
  SelectToolHooks.setSnapActive(1);
  // Both ends are snapped, since the move is their difference; snapping only one would add the
  // snap distance to the offset.
  SelectToolHooks.snapPoint(kSnapPress, &g_pick.start);
  SelectToolHooks.snapPoint(kSnapPress, &g_pick.drag);
  if (!StartMoveDrag()) return;
  FeedbackAt(FP_START);
}

void Move() {
  switch (g_pick.state) {
    case PS_PRESSED: {
      // The threshold is converted from device to page units, so it stays the same distance on
      // screen at different zooms. The pointer must go beyond it in x or y; reaching it exactly is
      // not enough.
      int threshold = DeviceToPageLength(g_pick.view, MovementThreshold);
      if (std::abs(g_pick.current.x - g_pick.start.x) > threshold ||
          std::abs(g_pick.current.y - g_pick.start.y) > threshold)
        BeginDrag();
      break;
    }
    case PS_MARQUEE:
      g_pick.drag = g_pick.current;
      FeedbackAt(FP_MOVE);
      break;
    case PS_MOVE:
      g_pick.drag = g_pick.current;
      if (g_pick.keys & kKeyShiftBit) Constrained(g_pick.start, &g_pick.drag);
      FeedbackAt(FP_MOVE);
      break;
  }
}

void FinishMarquee() {
  FeedbackAt(FP_END);
  // The first two values still hold the start point from Press, so only the far corner has to be
  // filled in.
  g_pick.points[2] = g_pick.drag.x;
  g_pick.points[3] = g_pick.drag.y;
  SelectionQuery q{};
  q.data = g_pick.points;
  q.extend = (g_pick.keys & kKeyShiftBit) ? 1 : 0;
  SelectObjects(SK_MARQUEE, &q);
  if (q.count) ActOnSpecialWindowPick();
  g_pick.state = PS_IDLE;
}

// A release on a guide puts the nearer edge of the selection box on it.
void SnapDropOntoGuide() {
  CoordPoint dropped = g_pick.drag;
  int16_t snapped = SelectToolHooks.snapPoint(kSnapPress, &dropped);
  g_pick.drag = dropped;
  const int16_t* b = g_pick.box;
  if (snapped == SNAP_VERTICAL_GUIDE) {
    // With a press at x = 500 and a box from 480 to 600, the left edge is nearer (20 against 100).
    // On a guide at 1000 the drag point becomes 1000 + 20 = 1020, the offset 520, and the left
    // edge lands on 480 + 520 = 1000. A tie takes the right edge.
    int toLeft = std::abs(g_pick.start.x - b[kSelXMin]), toRight = std::abs(g_pick.start.x - b[kSelXMax]);
    int edge = toLeft < toRight ? b[kSelXMin] : b[kSelXMax];
    g_pick.drag.x = Coord(g_pick.drag.x + (g_pick.start.x - edge));
  } else if (snapped == SNAP_HORIZONTAL_GUIDE) {
    int toTop = std::abs(g_pick.start.y - b[kSelYMax]), toBottom = std::abs(g_pick.start.y - b[kSelYMin]);
    int edge = toTop < toBottom ? b[kSelYMax] : b[kSelYMin];
    g_pick.drag.y = Coord(g_pick.drag.y + (g_pick.start.y - edge));
  }
}

void FinishMove(int16_t kind) {
  if (g_pick.keys & kKeyShiftBit) Constrained(g_pick.start, &g_pick.drag);
  SnapDropOntoGuide();
  FeedbackAt(FP_END);
  const int16_t* b = g_pick.box;
  int dx = CutOffset(g_pick.drag.x - g_pick.start.x, b[kSelXMin], b[kSelXMax], kEditPasteboardLow, PasteboardHighX());
  int dy = CutOffset(g_pick.drag.y - g_pick.start.y, b[kSelYMin], b[kSelYMax], kEditPasteboardLow, PasteboardHighY());
  // A drop with no offset left changes nothing, and with the right button it makes no copy either.
  if (dx || dy) {
    ModifyRequest rq{};
    rq.copyMode = kind == TE_RIGHT_UP ? 4 : 0;
    rq.centreX = Coord(dx);
    rq.centreY = Coord(dy);
    // A drag that slid or cropped a bitmap ends as its preview shows it;
    // the other objects move as the plain move does.
    if (kind != TE_RIGHT_UP && DroppedWorkingCopy(dx, dy) && DragReframesBitmaps(g_pick.work, Coord(dx), Coord(dy))) {
      // The tests above run in order: DroppedWorkingCopy first brings the atom buffer to the final
      // offset, and only then is the drag asked whether it reframed a bitmap.
      rq.editCallback = PopReframedRecordCallback;
      CommitWorkingCopy(g_pick.work, &rq);
    } else {
      Modify(MK_MOVE, &rq);
    }
  }
  // Comes last because CommitWorkingCopy takes the work block that this call frees.
  EndDrag();
}

void Release(int16_t kind) {
  if (kind == TE_RIGHT_UP) SetLastPoint(g_pick.view, g_pick.current);
  switch (g_pick.state) {
    case PS_PRESSED:
      g_pick.state = PS_IDLE;
      SelectToolHooks.setSnapActive(0);
      // The right button never passed the threshold, so the press counts as a click on the
      // selection and not as a copy.
      if (kind == TE_RIGHT_UP && g_pick.rightOnSelection) PostFrameCommand(CMD_EDIT_SELECTION_ATTRIBUTES);
      break;
    case PS_MARQUEE: FinishMarquee(); break;
    case PS_MOVE: FinishMove(kind); break;
  }
}

void DoubleClick() {
  if (g_pick.state != PS_IDLE) return;
  char frame[kLinkFrameNameChars * 2] = {};
  SelectionQuery q{};
  q.data = g_pick.points;
  q.buffer = frame;
  SelectObjects(SK_NOTHING_24, &q);
  if (q.count) {
    // The buffer holds two names of 32 characters, the second starting at frame + 32. This zero
    // ends the second one even if it fills its half.
    frame[sizeof frame - 1] = 0;
    char caption[64];
    LoadStringInto(IDS_CAP_LINK_FRAME_INFO, caption, sizeof caption);
    MessageBoxPrintf(MB_OK, caption, LoadStringStatic(IDS_LINK_FRAME_INFO), frame, frame + kLinkFrameNameChars);
  } else if (g_pick.query.hit && !InSymbolOrPatternWindow()) {
    HWND dialog = SelectToolHooks.attributesDialog();
    if (!dialog) {
      PostFrameCommand(CMD_ALL_ATTRIBUTES);
    } else {
      // An open dialog is brought up to date with three messages sent in this order; each is
      // handled before the next goes out.
      SendMessage(dialog, WM_COMMAND, kAttributesDialogUpdate, 0);
      SendMessage(dialog, kAttributesReload, 0, 0);
      SendMessage(dialog, kAttributesChanged, 0, 0);
    }
  }
  g_pick.state = PS_IDLE;
}

bool Dragging() { return g_pick.state == PS_MARQUEE || g_pick.state == PS_MOVE; }

void ModifiersChanged() {
  if (!Dragging()) return;
  // Starts from the unconstrained pointer, not from drag, so letting go of Shift gives the free
  // position back without a mouse move.
  CoordPoint p = g_pick.previous;
  if (g_pick.keys & kKeyShiftBit) Constrained(g_pick.start, &p);
  g_pick.drag = p;
  FeedbackAt(FP_MOVE);
}

// Ends the drag without a drop: the figures are erased and the work block is freed, but no object
// moves and no marquee selection is made.
void Finish() {
  if (Dragging()) {
    if (g_pick.keys & kKeyShiftBit) Constrained(g_pick.start, &g_pick.drag);
    FeedbackAt(FP_END);
  }
  EndDrag();
}

void Outside(int16_t side) {
  if (!Dragging()) return;
  // The figures must be off the screen before the view scrolls, or their pixels would move with
  // the picture and could not be erased. FP_START then draws them afresh under the new mapping,
  // and the work block is kept throughout.
  FeedbackAt(FP_END);
  AutoScrollView(side);
  CoordPoint p = g_pick.current;
  if (g_pick.keys & kKeyShiftBit) Constrained(g_pick.start, &p);
  g_pick.drag = g_pick.previous = p;
  FeedbackAt(FP_START);
}

// The feedback leaves the screen before a repaint and comes back after it,
// so that the XOR figures never outlive the pixels they were drawn on.
void AroundRepaint(int16_t kind) {
  if (!Dragging() || !g_feedback.dc) return;
  if (kind == TE_BEFORE_PAINT) {
    if (g_feedback.boxShown) ToggleFigure();
    ToggleMoveOutlines(false);
  } else {
    if (!g_feedback.boxShown) ToggleFigure();
    // Only a move has outlines, and only when its work block holds a copy to show; a marquee
    // brings back its box alone.
    if (g_feedback.state == PS_MOVE && WorkBlockShowsOutlines()) ToggleMoveOutlines(true);
  }
}

void Nudge(int16_t direction) {
  if (g_pick.state != PS_IDLE || InSymbolOrPatternWindow()) return;
  int dx = 0, dy = 0;
  switch (direction) {
    case kNudgeUp: dy = NudgeDistance; break;
    case kNudgeDown: dy = -NudgeDistance; break;
    case kNudgeRight: dx = NudgeDistance; break;
    case kNudgeLeft: dx = -NudgeDistance; break;
    default: break;
  }
  SelectionQuery q{};
  SelectObjects(SK_COPY_SELECTION, &q);
  // A nudge that would cross the edge is refused whole, unlike a drop, whose offset is cut to fit.
  if (!BoxMoveStaysOnPasteboard(q.box, dx, dy)) return;
  ShowMoveReadout(RP_BEGIN, 0, 0);
  ShowMoveReadout(RP_SHOW, Coord(dx), Coord(dy));
  ModifyRequest rq{};
  rq.centreX = Coord(dx);
  rq.centreY = Coord(dy);
  Modify(MK_MOVE, &rq);
  ShowMoveReadout(RP_END, 0, 0);
}

bool TakesKeys(int16_t kind) {
  return kind == TE_LEFT_DOWN || kind == TE_LEFT_UP || kind == TE_RIGHT_DOWN || kind == TE_RIGHT_UP ||
         kind == TE_MODIFIERS;
}

// Relies on the numeric order of the event kinds: a kind with a value between these two is taken
// to carry a point.
bool TakesPoint(int16_t kind) { return kind >= TE_LEFT_DOWN && kind <= TE_RIGHT_UP; }

}  // namespace

void PickTool(int16_t kind, MouseEvent* event) {
  if (!event) return;
  g_pick.view = ToolView(kind, *event);
  // For other kinds the last known modifiers hold. TE_OUTSIDE and TE_NUDGE use the keys field for
  // a side or a direction, which must not be stored as modifiers.
  int16_t keys = TakesKeys(kind) ? int16_t(event->keys & kModifierBits) : g_pick.keys;
  if (kind == TE_MODIFIERS && keys == g_pick.keys) return;
  g_pick.current = TakesPoint(kind) ? CoordPoint{event->x, event->y} : g_pick.previous;
  if (kind == TE_MOVE && g_pick.state == PS_IDLE) return;
  g_pick.keys = keys;
  switch (kind) {
    case TE_LEFT_DOWN:
    case TE_RIGHT_DOWN:
      // A second button pressed during a press or drag is ignored, so the start point and the
      // query stay those of the first.
      if (g_pick.state == PS_IDLE) Press(kind);
      break;
    case TE_MOVE: Move(); break;
    case TE_LEFT_UP:
    case TE_RIGHT_UP: Release(kind); break;
    case TE_LEFT_DOUBLE: DoubleClick(); break;
    case TE_MODIFIERS: ModifiersChanged(); break;
    case TE_FINISH: Finish(); break;
    case TE_OUTSIDE: Outside(event->keys); break;
    case TE_BEFORE_PAINT:
    case TE_AFTER_PAINT: AroundRepaint(kind); break;
    case TE_NUDGE: Nudge(event->keys); break;
    default: return;
  }
  if (kind == TE_LEFT_DOWN || kind == TE_MOVE || kind == TE_LEFT_UP) g_pick.previous = g_pick.current;
}

int16_t PickToolState() { return g_pick.state; }

void ResetPickTool() {
  // The block and the device context are released before the records are cleared, since the
  // records hold the only handles kept here. Nothing is erased from the screen.
  FreeWorkBlock();
  if (g_feedback.dc) ReleaseXorDC(g_feedback.dc);
  g_pick = PickToolRecord{};
  g_feedback = PickFeedbackRecord{};
}

void PickFeedback(int16_t phase, CoordPoint start, CoordPoint drag, CoordPoint maxMinCorner,
                  CoordPoint minMaxCorner, int16_t) {
  switch (phase) {
    case FP_START: StartFeedback(start, drag, maxMinCorner, minMaxCorner); break;
    case FP_MOVE:
      // A move that comes with no feedback started has nothing to erase or redraw.
      if (!g_feedback.dc && !g_feedback.boxShown) return;
      if (g_feedback.state == PS_MARQUEE) MoveMarquee(drag);
      else MoveDragFeedback(drag);
      break;
    case FP_END: EndFeedback(); break;
  }
}

void ShowMoveReadout(int16_t phase, Coord dx, Coord dy) {
  if (!SelectToolHooks.readoutShown()) return;
  if (phase != RP_SHOW) {
    SelectToolHooks.showReadoutMessage(" ", phase == RP_BEGIN ? 0 : 2);
    return;
  }
  char x[24], y[24], text[64];
  FormatReadoutValue(WorldToUnits(dx), x, sizeof x);
  FormatReadoutValue(WorldToUnits(dy), y, sizeof y);
  std::snprintf(text, sizeof text, "%s:%s %s  ", LoadStringStatic(IDS_READOUT_MOVE), x, y);
  SelectToolHooks.showReadoutMessage(text, 1);
}

// ---- Shared helpers ----------------------------------------------------------------------

namespace {

constexpr int kSmallestBoxSide = 32;

// Widens [low, high] to kSmallestBoxSide symmetrically, in 32 bits.
void Widen(Coord* low, Coord* high) {
  // An extent of 10, from 100 to 110, gives d = (32 - 10) / 2 = 11 and becomes 89 to 121, which is
  // 32 wide.
  int extent = std::abs(*high - *low);
  if (extent >= kSmallestBoxSide) return;
  int d = (kSmallestBoxSide - extent) / 2;
  *low = RoundToShort(double(*low) - d);
  *high = RoundToShort(double(*high) + d);
}

struct DragOutlineRecord {
  bool shown;
  // The hiding pass stops at this count, so that it erases just what an interrupted showing drew.
  int16_t drawn;  // objects the last showing drew
};
DragOutlineRecord g_outlines{};

void DrawOutlineObject(const uint16_t* object) {
  RenderRequest rq{};
  rq.rop = R2_NOTXORPEN;
  rq.records = object;
  rq.count = 1;
  RenderViewsAsOutline(RM_RECORDS, &rq);
}

}  // namespace

int16_t GetSelectionBox(Box* box) {
  SelectionQuery q{};
  SelectObjects(SK_COPY_SELECTION, &q);
  *box = Box{q.box[kSelXMin], q.box[kSelXMax], q.box[kSelYMin], q.box[kSelYMax]};
  // With nothing selected the caller still gets the box from the query, not widened, and no
  // outline copy is made.
  if (q.count == 0) return 0;
  SelectionStats stats{};
  SelectionQuery s{};
  s.data = &stats;
  SelectObjects(SK_STATISTICS, &s);
  Widen(&box->xmin, &box->xmax);
  Widen(&box->ymin, &box->ymax);
  GlobalLockRef bufferLock(AtomBuffer);
  uint16_t* buffer = bufferLock.As<uint16_t>();
  if (!buffer) return 0;
  uint16_t words = buffer[0];
  // Keeps the copy from running over the half it is read from. ToggleDragOutlines draws nothing
  // for a selection of this size or more.
  if (words > kOutlineCopyWord) words = kOutlineCopyWord;
  // A second copy of the selection in the same buffer, from which ToggleDragOutlines draws, so
  // this function has to run before the outlines are toggled.
  std::copy(buffer, buffer + words, buffer + kOutlineCopyWord);
  return int16_t(std::min<int32_t>(stats.selected, INT16_MAX));
}

int16_t ToggleDragOutlines(int16_t includeText, int16_t* complete) {
  GlobalLockRef bufferLock(AtomBuffer);
  uint16_t* buffer = bufferLock.As<uint16_t>();
  if (!buffer) return 0;
  uint16_t words = buffer[0];
  bool showing = !g_outlines.shown;
  // Flipped before the size test, so that show and hide calls stay paired even when the selection
  // is too large to draw.
  g_outlines.shown = showing;
  if (words >= kOutlineCopyWord) return 0;
  if (showing && complete) *complete = 1;
  int16_t walked = 0;
  const uint16_t* copy = buffer + kOutlineCopyWord;
  ForEachCopiedObject(copy, words, [&](const uint16_t* object, uint16_t) {
    if (showing) {
      // A waiting mouse message stops the showing between two objects and is reported through
      // complete; hiding is never cut short this way.
      if (SelectToolHooks.mouseMessageWaiting()) {
        if (complete) *complete = 0;
        return false;
      }
    } else if (walked >= g_outlines.drawn) {
      return false;
    }
    uint8_t type = AtomTypeByte(object);
    if (type == AT_INST || (includeText && type == AT_INSTTEXT)) DrawOutlineObject(object);
    // Counts objects passed over as well as drawn ones, so the count marks a place in the copy.
    // The hiding call needs the same includeText, or it would toggle different objects.
    ++walked;
    return true;
  });
  if (showing) g_outlines.drawn = walked;
  return walked;
}

// Forgets the outlines without erasing them; the next toggle is then a showing.
void ResetDragOutlines() { g_outlines = DragOutlineRecord{}; }

// ---- Hooks -------------------------------------------------------------------------------

namespace {

int16_t SnapInView(int16_t kind, CoordPoint* point) { return SnapPoint(kind, point); }
void SetSnapActive(int16_t active) { SnapActive = active; }
DWORD LastMessageTime() { return GetMessageTime(); }
uint16_t NoClipboard(uint16_t) { return 0; }
// Zero makes a pick in the pattern window end before any attribute is changed.
int16_t NoPatternTile(int16_t) { return 0; }
void NoApply(int16_t, const AttributeMask*) {}
// With no dialog, a double click on an object posts the command for all attributes instead of
// refreshing an open one.
HWND NoAttributesDialog() { return HWND(); }

// The entries are matched to the table's fields by position, so a field added or moved there needs
// the same change here.
constexpr SelectToolHookTable kDefaultHooks = {SnapInView,      SetSnapActive,      ShowToolReadoutText,   ReadoutBarShown,
                                               LastMessageTime, MouseMessageWaiting, NoClipboard, NoPatternTile,
                                               NoApply,         NoAttributesDialog};

}  // namespace

SelectToolHookTable SelectToolHooks = kDefaultHooks;

void ResetSelectToolHooks() { SelectToolHooks = kDefaultHooks; }
