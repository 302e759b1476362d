// Helpers the Rotate, Skew and Mirror tools share: the selection's box,
// the handle squares and their hit test, cursors and the readout.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/uihelp.h"
#include "base/atombuffer.h"
#include "base/busy.h"
#include "base/globalblock.h"
#include "base/readoutcalls.h"
#include "base/res/cursors.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/select.h"
#include "model/transform.h"
#include "render/views.h"
#include "tools/selecttools.h"
#include "tools/tools.h"
#include "tools/transformtools.h"

namespace {

bool ReadoutHidden() { return false; }
// Reports the showing as complete although nothing was drawn, so a caller doesn't take it for one
// that a waiting mouse message cut short.
int16_t NoOutlines(int16_t, int16_t* complete) {
  if (complete) *complete = 1;
  return 0;
}

// With these defaults ShowTransformReadout stops at readoutShown and never reaches
// ShowToolReadoutText.
constexpr TransformToolHookTable kDefaultHooks{ShowToolReadoutText, ReadoutHidden, NoOutlines};

// Copies the first half's objects, one at a time, into the outline copy
// and transforms each with the transform set up; stops before an object
// when a mouse message waits.
int16_t TransformOutlineCopy(int16_t kind) {
  GlobalLockRef lock(AtomBuffer);
  auto* buffer = lock.As<uint16_t>();
  if (!buffer) return 0;
  uint16_t used = buffer[0];
  if (used >= kOutlineCopyWord) return 0;
  int16_t count = 0;
  // Word 0 holds the count and counts itself, so objects start at word 1 and a count of 0 or 1
  // means there is nothing to copy.
  for (uint16_t at = 1; at < used;) {
    uint16_t length = AtomLength(buffer + at);
    // A zero length would never advance the loop, and an object reaching past the used words isn't
    // whole; both end the walk with the count so far.
    if (length == 0 || at + length > used) break;
    if (MouseMessageWaiting()) break;
    // Each object keeps its offset in the second half. It is copied afresh from the first half,
    // which stays unchanged, so repeated calls during a drag don't add one transform to another.
    uint16_t* copy = buffer + kOutlineCopyWord + at;
    std::copy(buffer + at, buffer + at + length, copy);
    Box before{}, after{};
    TransformObject(kind, copy, &before, &after, 0);
    ++count;
    at = uint16_t(at + length);
  }
  return count;
}


// The handle size less the 2 pixels the squares keep inside it.
short HandleExtent() { return short(HandleHalfSize - 2); }

// The view of the last event the three tools took.
short g_toolView = 0;

}  // namespace

TransformToolHookTable TransformToolHooks = kDefaultHooks;
void ResetTransformToolHooks() { TransformToolHooks = kDefaultHooks; }

int16_t TransformSelectionBox(Box* box) {
  int16_t selected = GetSelectionBox(box);
  if (selected == 0) *box = kOffPageBox;
  return selected;
}

int16_t RotateOutlineCopy(CoordPoint centre, double sine, double cosine) {
  // The setup must come first, because the copy loop passes no angle or centre of its own.
  SetupRotate(centre.x, centre.y, sine, cosine, TurnAngleDegrees(sine, cosine));
  return TransformOutlineCopy(MK_ROTATE);
}

int16_t SkewOutlineCopy(const Box& box, int16_t code, Coord amount) {
  SetupSkew(box, uint16_t(code), amount);
  return TransformOutlineCopy(MK_SKEW);
}

// The squares have a fixed pixel size, so their reach in drawing units changes with the view's
// zoom.
Coord HandleReach(short view) { return DeviceToPageLength(view, HandleExtent()); }

bool NearHandle(CoordPoint point, CoordPoint handle, Coord reach) {
  // The 32-bit difference matters for far points: 32000 less -32000 is 64000, which would wrap to
  // -1536 in 16 bits and could pass for a hit.
  return std::abs(int32_t(point.x) - handle.x) <= reach && std::abs(int32_t(point.y) - handle.y) <= reach;
}

void DrawHandleSquare(HDC dc, short x, short y) {
  short e = HandleExtent();
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DKGRAY_BRUSH));
  // Rectangle leaves out the right and bottom edges, so the added 1 centres the square: with e = 3
  // and x = 100 it covers pixels 97 to 103.
  Rectangle(dc, x - e, y - e, x + e + 1, y + e + 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

POINT ToDevice(CoordPoint p) {
  short d[2];
  PageToDevicePoint(g_toolView, p.x, p.y, d);
  return POINT{d[0], d[1]};
}

void DrawDottedOutline(HDC dc, const POINT* points, int count) {
  constexpr int kMaxOutline = 8;
  if (count < 2 || count > kMaxOutline) return;
  POINT closed[kMaxOutline + 1];
  for (int i = 0; i < count; ++i) closed[i] = points[i];
  // Polyline doesn't close a figure, so the first point is repeated: 4 corners become 5 points,
  // and 8 fill the array.
  closed[count] = points[0];
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(dc, dotted);
  Polyline(dc, closed, count + 1);
  // The pen must be out of the context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(dotted);
}

// 30000 and 32000 sum to 62000, beyond 16 bits, and give 31000. An odd sum is cut toward 0: -3 and
// 0 give -1.
Coord Midpoint(Coord a, Coord b) { return Coord((int32_t(a) + int32_t(b)) / 2); }

void SetHandleCursor(UINT programCursor, LPCSTR standardCursor) {
  RegisterProgramCursors();
  HCURSOR cursor = LoadCursor(AppInstance, MAKEINTRESOURCE(programCursor));
  // A null instance makes LoadCursor look among the system's standard cursors.
  if (!cursor) cursor = LoadCursor(HINSTANCE(), standardCursor);
  SetAppCursor(cursor);
}

void SetSelectionCursor() {
  RegisterProgramCursors();
  SetAppCursor(LoadCursor(AppInstance, MAKEINTRESOURCE(IDC_SELECTION_TOOL)));
}

// On false, out may be untouched or hold only the keys, so the caller must not use it.
bool BeginTransformEvent(int16_t kind, const MouseEvent* e, int16_t keptKeys, CoordPoint previous,
                         TransformEvent* out) {
  switch (kind) {
    case TE_LEFT_DOWN: case TE_MOVE: case TE_LEFT_UP: case TE_RIGHT_DOWN: case TE_RIGHT_UP:
    case TE_LEFT_DOUBLE: case TE_MODIFIERS: case TE_FINISH: case TE_OUTSIDE:
    case TE_BEFORE_PAINT: case TE_AFTER_PAINT: case TE_NUDGE:
      break;
    default:
      return false;
  }
  // A move keeps the old keys; a modifier change reaches the tool through a press, a release or
  // TE_MODIFIERS.
  bool takesKeys = kind == TE_LEFT_DOWN || kind == TE_LEFT_UP || kind == TE_MODIFIERS || kind == TE_RIGHT_DOWN ||
                   kind == TE_RIGHT_UP;
  out->keys = takesKeys ? int16_t(e->keys & kModifierBits) : keptKeys;
  if (kind == TE_MODIFIERS && out->keys == keptKeys) return false;
  // This range test relies on the press, move and release kinds being numbered in one unbroken
  // run.
  bool pointKind = kind >= TE_LEFT_DOWN && kind <= TE_RIGHT_UP;
  out->point = pointKind ? CoordPoint{e->x, e->y} : previous;
  out->view = ToolView(kind, *e);
  // Set only for an accepted event, so a refused one doesn't change the view ToDevice converts in.
  g_toolView = out->view;
  return true;
}

short TransformToolView() { return g_toolView; }

bool WithinMoveThreshold(short view, CoordPoint point, CoordPoint previous) {
  Coord threshold = DeviceToPageLength(view, MovementThreshold);
  return std::abs(int32_t(point.x) - previous.x) <= threshold && std::abs(int32_t(point.y) - previous.y) <= threshold;
}

void EndTransformEvent(int16_t kind, const TransformEvent& event, int16_t* keptKeys, CoordPoint* previous) {
  *keptKeys = event.keys;
  if (kind == TE_LEFT_DOWN || kind == TE_MOVE || kind == TE_LEFT_UP) *previous = event.point;
  if (kind == TE_LEFT_UP || kind == TE_RIGHT_UP) RevertToSelectionTool();
}

void ReleaseToolDC(HDC* dc) {
  // Clearing the handle makes a second call harmless, so both Release and Finish can call this.
  if (*dc) ReleaseXorDC(*dc);
  *dc = HDC();
}

namespace {

// Clears only boxDrawn. With boxShown still set, the box counts as current and TE_AFTER_PAINT can
// draw it again without measuring.
void EraseIdleBox(TransformToolCore& core, const TransformToolSteps& steps) {
  if (!core.boxDrawn) return;
  steps.drawIdle();
  core.boxDrawn = false;
}

// Draws without looking at boxDrawn, so the box must be off the screen: every path here that
// clears boxShown leaves boxDrawn false too.
void ShowIdleBox(TransformToolCore& core, const TransformToolSteps& steps) {
  steps.prepareIdle();
  steps.drawIdle();
  core.boxDrawn = true;
  core.boxShown = true;
  core.drag = TD_NONE;
}

// The tool's own step is asked first. If it declines, the idle box is erased before the pick tool
// gets the press, and stays off during that drag.
void Press(TransformToolCore& core, const TransformToolSteps& steps, int16_t kind, MouseEvent* e, CoordPoint point,
           int16_t keys) {
  if (steps.press(point, keys)) return;
  EraseIdleBox(core, steps);
  core.drag = TD_PICK;
  PickTool(kind, e);
}

void Release(TransformToolCore& core, const TransformToolSteps& steps, int16_t kind, MouseEvent* e, int16_t keys) {
  if (core.drag == TD_PICK) {
    PickTool(kind, e);
    core.drag = TD_NONE;
    core.boxShown = false;
    return;
  }
  if (core.drag != TD_HANDLE) return;
  // endDrag needs the held context, so it runs before the release. The drag state is back to idle
  // before apply starts the operation.
  steps.endDrag();
  core.boxShown = false;
  core.boxDrawn = false;
  core.drag = TD_NONE;
  ReleaseToolDC(&core.heldDC);
  steps.apply(kind, keys);
}

void Finish(TransformToolCore& core, const TransformToolSteps& steps, MouseEvent* e) {
  // Unlike endDrag, finishDrag runs once the context has been released and can't draw on
  // core.heldDC.
  ReleaseToolDC(&core.heldDC);
  if (core.drag == TD_PICK) {
    core.drag = TD_NONE;
    PickTool(TE_FINISH, e);
  } else if (core.drag == TD_HANDLE) {
    steps.finishDrag();
    core.drag = TD_NONE;
    core.boxDrawn = false;
  } else {
    EraseIdleBox(core, steps);
  }
  core.boxShown = false;
}

}  // namespace

void RunTransformTool(TransformToolCore& core, const TransformToolSteps& steps, int16_t kind, MouseEvent* e) {
  TransformEvent ev;
  if (!BeginTransformEvent(kind, e, core.keys, core.previous, &ev)) return;
  int16_t keys = ev.keys;
  CoordPoint point = ev.point;
  if (steps.hoverFirst) steps.hoverFirst(kind, point);
  // Returns before previous is updated, so small moves add up: with a threshold of 3, a move of 2
  // is dropped, but another 2 the same way makes 4 and is handled.
  if (core.boxShown && core.drag == TD_NONE && kind == TE_MOVE && WithinMoveThreshold(ev.view, point, core.previous)) return;
  // Clearing boxShown elsewhere makes the next event measure the selection anew here. TE_FINISH is
  // left out, as its box would be erased at once.
  if (!core.boxShown && kind != TE_FINISH) ShowIdleBox(core, steps);
  if (steps.hoverShown && kind == TE_MOVE && core.drag == TD_NONE) steps.hoverShown(point);

  switch (kind) {
    case TE_LEFT_DOWN:
    case TE_RIGHT_DOWN: Press(core, steps, kind, e, point, keys); break;
    case TE_MOVE:
      if (core.drag == TD_PICK)
        PickTool(kind, e);
      else if (core.drag == TD_HANDLE && steps.dragMove)
        steps.dragMove(point, keys);
      break;
    case TE_LEFT_UP:
    case TE_RIGHT_UP: Release(core, steps, kind, e, keys); break;
    case TE_LEFT_DOUBLE: PickTool(kind, e); break;
    case TE_MODIFIERS:
    case TE_OUTSIDE:
      if (core.drag == TD_PICK)
        PickTool(kind, e);
      else if (core.drag == TD_HANDLE && steps.restart)
        steps.restart(kind, e, keys);
      break;
    case TE_FINISH: Finish(core, steps, e); break;
    case TE_BEFORE_PAINT:
      if (core.drag == TD_PICK) PickTool(kind, e);
      else if (core.drag == TD_NONE) EraseIdleBox(core, steps);
      break;
    case TE_AFTER_PAINT:
      if (core.drag == TD_PICK) {
        PickTool(kind, e);
      } else if (core.drag == TD_NONE && core.boxShown && !core.boxDrawn) {
        // Reached only while the box is off the screen, since a second drawing would erase it.
        steps.drawIdle();
        core.boxDrawn = true;
      }
      break;
    case TE_NUDGE:
      // The box is erased and marked not shown before the pick tool takes the nudge, so the next
      // event measures the selection again.
      EraseIdleBox(core, steps);
      core.drag = TD_NONE;
      core.boxShown = false;
      PickTool(kind, e);
      break;
  }
  EndTransformEvent(kind, ev, &core.keys, &core.previous);
}

void ShowTransformReadout(const char* text, int16_t mode) {
  if (!TransformToolHooks.readoutShown()) return;
  TransformToolHooks.showReadoutMessage(text, mode);
}

void FormatAngleReadout(UINT wordId, double degrees, char* out, size_t size) {
  // The buffers start empty, so a string that fails to load leaves a gap in the text, not stray
  // characters.
  char word[32] = "";
  char unit[16] = "";
  char number[16] = "";
  RegisterProgramStrings();
  LoadString(AppInstance, wordId, word, sizeof word);
  LoadString(AppInstance, IDS_UNIT_DEGREES, unit, sizeof unit);
  FormatOneDecimal(degrees, number, sizeof number);
  // Word "W", number "45.0" and unit "deg" give "W:45.0 deg" and two spaces; longer text is cut to
  // fit size, terminator included.
  std::snprintf(out, size, "%s:%s %s  ", word, number, unit);
}
