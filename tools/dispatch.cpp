#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/settings.h"
#include "base/viewtable.h"
#include "render/views.h"
#include "text/ui/texttool.h"
#include "tools/extrudetool.h"
#include "tools/handlers.h"
#include "tools/tools.h"

int16_t ToolInputEnabled = 1;

namespace {

// Indexed by ToolId; the Scale tool is the Selection tool's handler.
constexpr ToolHandler kOwnHandlers[kToolCount] = {
    SelectionTool, SelectPointsTool, TextToolEvent, FreehandTool, PenTool,    LineTool,
    ArcTool,       RectangleTool,    OvalTool,      PolygonTool,  AutotraceTool, SelectionTool,
    RotateTool,    SkewTool,         MirrorTool,    ZoomTool,     MeasureTool, ExtrudeTool,
};

ToolHandler g_handlers[kToolCount] = {};
bool g_handlersSet = false;

ToolHandler* Handlers() {
  if (!g_handlersSet) {
    std::copy(std::begin(kOwnHandlers), std::end(kOwnHandlers), g_handlers);
    g_handlersSet = true;
  }
  return g_handlers;
}

bool IsDroppedKind(int16_t kind) {
  return kind < kFirstToolEventKind || kind > kLastToolEventKind || kind == TE_UNUSED_16 ||
         kind == TE_UNUSED_17 || kind == TE_ENABLE || kind == TE_UNUSED_22 || kind == TE_UNUSED_23;
}

bool IsPointKind(int16_t kind) {
  return (kind >= TE_LEFT_DOWN && kind <= TE_RIGHT_UP) || kind == TE_LEFT_DOUBLE;
}

bool IsPressKind(int16_t kind) { return kind == TE_LEFT_DOWN || kind == TE_RIGHT_DOWN; }

// The tools that work off the pasteboard too: they take their points as sent.
bool ToolTakesAnyPoint(int16_t tool) {
  return tool == kToolSelection || tool == kToolSelectPoints || tool == kToolZoom;
}

// In the symbol and pattern windows only the Selection and Zoom tools work,
// and nothing there has a pending operation to finish.
bool DroppedInSymbolOrPattern(int16_t kind, const MouseEvent& event) {
  if (!IsSymbolOrPatternSlot(ToolView(kind, event))) return false;
  if (kind == TE_FINISH) return true;
  return CurrentToolId != kToolSelection && CurrentToolId != kToolZoom;
}

bool OnPasteboard(int v, int high) { return v >= kLowestPasteboardCoord && v <= high; }

// Drops a press off the pasteboard (false) and pulls the other points onto it.
bool KeepOnPasteboard(int16_t kind, MouseEvent* event) {
  int highX = PasteboardHigh(CurrentPrintSettings.pageWidth);
  int highY = PasteboardHigh(CurrentPrintSettings.pageHeight);
  if (OnPasteboard(event->x, highX) && OnPasteboard(event->y, highY)) return true;
  if (IsPressKind(kind)) return false;
  event->x = int16_t(std::clamp<int>(event->x, kLowestPasteboardCoord, highX));
  event->y = int16_t(std::clamp<int>(event->y, kLowestPasteboardCoord, highY));
  return true;
}

}  // namespace

// A page size read from a damaged drawing may be negative: the pasteboard
// then shrinks to its low edge rather than turning inside out.
int PasteboardHigh(int pageExtent) {
  return std::max(kLowestPasteboardCoord, kPageCorner + pageExtent + kPasteboardBeyondPage);
}

int16_t ToolView(int16_t kind, const MouseEvent& event) {
  switch (kind) {
    case TE_BEFORE_PAINT:
    case TE_AFTER_PAINT:
    case TE_CHARACTER:
    case TE_OTHER_VIEW_CLICK:
    case TE_OTHER_VIEW_DOUBLE:
    case TE_DISABLE:
    case TE_ENABLE: return CurrentViewSlot;
    default: return event.view;
  }
}

void DispatchToolEvent(int16_t kind, MouseEvent* event) {
  if (kind == TE_ENABLE) ToolInputEnabled = 1;
  if (!ToolInputEnabled) return;
  if (kind == TE_DISABLE) {
    ToolInputEnabled = 0;
    return;
  }
  if (IsDroppedKind(kind) || !event) return;
  // A release records the last point even when no tool hears of it.
  if (kind == TE_LEFT_UP) SetLastPoint(event->view, CoordPoint{event->x, event->y});
  if (RulerDragActive) return;
  if (DroppedInSymbolOrPattern(kind, *event)) return;
  if (IsPointKind(kind) && !ToolTakesAnyPoint(CurrentToolId) && !KeepOnPasteboard(kind, event)) return;
  ToolHandler handler = HandlerOfTool(CurrentToolId);
  if (handler) handler(kind, event);
}

ToolHandler HandlerOfTool(int16_t tool) { return IsToolId(tool) ? Handlers()[tool] : nullptr; }

ToolHandler ReplaceToolHandler(int16_t tool, ToolHandler handler) {
  if (!IsToolId(tool)) return nullptr;
  ToolHandler old = Handlers()[tool];
  Handlers()[tool] = handler;
  return old;
}

void ResetToolDispatcher() {
  g_handlersSet = false;
  ToolInputEnabled = 1;
}

const char* CurveEventName(int16_t code) {
  static const char* const kNames[] = {"PENINIT   ", "PENADDBEZ ", "PENADDLINE", "PENEND    ",
                                       "PENBACKUP ", "PENDRAW   ", "FREEADDBEZ", "PENADDARC "};
  constexpr int16_t kFirstCurveEvent = 201;
  constexpr size_t kNameLength = 10;
  static char buffer[kNameLength + 1] = "";
  int index = code - kFirstCurveEvent;
  if (index >= 0 && index < int(std::size(kNames))) std::memcpy(buffer, kNames[index], kNameLength + 1);
  return buffer;
}
