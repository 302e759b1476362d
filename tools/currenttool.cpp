#include "base/frameservices.h"
#include "base/iconbarcalls.h"
#include "base/preferences.h"
#include "base/res/cursors.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "effects/extrude.h"
#include "model/select.h"
#include "render/views.h"
#include "text/ui/texttool.h"
#include "tools/handlers.h"
#include "tools/tools.h"

HCURSOR ToolCursor{};
int16_t DrawingToolActive = 0;
int16_t LastDrawingTool = kToolPen;

HCURSOR LoadToolCursor(UINT id) {
  RegisterProgramCursors();
  HCURSOR cursor = LoadCursor(AppInstance, MAKEINTRESOURCE(id));
  return cursor ? cursor : LoadCursor(HINSTANCE(), IDC_ARROW);
}

namespace {

// Set while SetCurrentTool runs (the toolbox reports the latch it is told
// to make, which must not choose a tool again) and while
// RevertToSelectionTool runs.
bool g_changingTool = false;
bool g_reverting = false;

// The tools that work in the symbol and pattern windows.
bool WorksInSymbolOrPattern(int16_t tool) { return tool == kToolSelection || tool == kToolZoom; }

bool IsDrawingTool(int16_t tool) { return tool >= kToolPen && tool <= kToolPolygon; }

// The hint stays up for the tools that draw or transform; the Selection,
// Select Points and Zoom hints give the title back after a while.
bool HintRestoresTitle(int16_t tool) {
  return tool == kToolSelection || tool == kToolSelectPoints || tool == kToolZoom;
}

void SwitchSelectionForm() {
  SelectionQuery query{};
  SelectObjects(SK_SWITCH_MODE, &query);
}

void ToObjectForm() {
  if (PointsSelected) SwitchSelectionForm();
}

void ToPointForm() {
  if (ObjectsSelected) SwitchSelectionForm();
}

// The active document window sets its cursor again, as after a real move.
void RefreshViewCursor() {
  HWND window = ActiveViewWindow;
  if (!window) return;
  POINT p{0, 0};
  ViewWindows.cursorClientPos(window, &p);
  SendMessage(window, WM_MOUSEMOVE, WPARAM(ViewWindows.mouseKeyState()), MAKELPARAM(p.x, p.y));
}

// The selection in the form the tool works on, and the drawing-tool flag.
void PrepareForTool(int16_t tool) {
  DrawingToolActive = IsDrawingTool(tool) ? 1 : 0;
  switch (tool) {
    case kToolSelection:
      ToObjectForm();
      RefreshViewCursor();
      break;
    case kToolSelectPoints:
      ToPointForm();
      break;
    case kToolText:
      ToObjectForm();
      if (ObjectsSelected) {
        MouseEvent request{};
        TextToolEvent(kTextTakeUpSelection, &request);
      }
      break;
    case kToolScale:
    case kToolRotate:
    case kToolSkew:
    case kToolMirror:
      RefreshViewCursor();
      break;
    default:
      break;
  }
}

void LatchToolboxButton(int16_t tool) {
  if (!ToolboxIconBar) return;
  IconBarRequest request{};
  request.barId = ToolboxIconBar;
  request.command = uint16_t(tool);
  IconBarCommand(IB_SELECT_COMMAND, &request);
}

void ShowToolHint(int16_t tool) {
  if (HintRestoresTitle(tool)) ShowCaptionHint(tool, 1);
  else ShowStatusLine(tool);
}

CursorId CursorOfTool(int16_t tool) {
  switch (tool) {
    case kToolSelection:
    case kToolExtrude: return IDC_SELECTION_TOOL;
    case kToolSelectPoints: return IDC_SELECT_POINTS_TOOL;
    case kToolText: return IDC_TEXT_TOOL;
    case kToolZoom: return IDC_ZOOM_IN;
    case kToolMeasure: return IDC_MEASURE_TOOL;
    case kToolArc: return IDC_ARC_MODE;
    default: return IDC_DRAWING_TOOL;
  }
}

// The zoom tool keeps its own cursor in force (in, out at the largest zoom,
// panning); the first time it is the zoom-in cursor.
HCURSOR ZoomCursorInForce() {
  HCURSOR cursor = ZoomToolCursor();
  if (cursor) return cursor;
  cursor = LoadToolCursor(IDC_ZOOM_IN);
  SetZoomToolCursor(cursor);
  return cursor;
}

}  // namespace

void SetToolCursor(int16_t tool) {
  if (!IsToolId(tool)) return;
  ToolCursor = tool == kToolZoom ? ZoomCursorInForce() : LoadToolCursor(CursorOfTool(tool));
  ViewWindows.setToolCursor(tool, ToolCursor);
}

void SetCurrentTool(int16_t tool) {
  if (!IsToolId(tool) || g_changingTool) return;
  if (IsSymbolOrPatternSlot(CurrentViewSlot) && !WorksInSymbolOrPattern(tool)) return;
  FinishCurrentTool();
  CurrentToolId = tool;
  if (ExtrudeDialogWindow && tool != kToolExtrude) SendMessage(ExtrudeDialogWindow, kExtrudeDropGizmo, 0, 0);
  // The extrude gizmo stays stored as itself but works as the Selection tool.
  int16_t acting = tool == kToolExtrude ? kToolSelection : tool;
  PrepareForTool(acting);
  SetToolCursor(acting);
  g_changingTool = true;
  LatchToolboxButton(tool);
  g_changingTool = false;
  ShowToolHint(tool);
}

void FinishCurrentTool() {
  MouseEvent event{0, 0, 0, CurrentViewSlot};
  DispatchToolEvent(TE_FINISH, &event);
}

void RevertToSelectionTool() {
  if (g_reverting || FramePreferences.toolLock) return;
  g_reverting = true;
  SetCurrentTool(kToolSelection);
  g_reverting = false;
}

void RememberDrawingTool(int16_t tool) {
  if (IsToolId(tool) && tool != kToolSelection && tool != kToolSelectPoints && tool != kToolZoom)
    LastDrawingTool = tool;
}

void ResetCurrentTool() {
  CurrentToolId = kToolSelection;
  DrawingToolActive = 0;
  LastDrawingTool = kToolPen;
  ToolCursor = HCURSOR();
  g_changingTool = false;
  g_reverting = false;
}

void InstallToolServices() {
  FrameServices.finishToolAction = FinishCurrentTool;
  // The text tool drags its frames with the Rectangle tool and snaps and
  // scrolls as the views do.
  TextToolHooks = TextToolHookTable{RectangleTool, SnapPoint, AutoScrollView};
}
