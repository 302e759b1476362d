// The document windows: the view table's windows, their titles, their
// activation and closing, and the messages that become tool events,
// repaints and scrolls.
#include "app/document/docwindow.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/document/document.h"
#include "base/filename.h"
#include "app/frame/framewindow.h"
#include "app/frame/frameinternal.h"
#include "app/frame/helppick.h"
#include "app/frame/menustate.h"
#include "app/bars/readoutbar.h"
#include "app/document/rulers.h"
#include "app/document/viewhelpers.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "model/drawfileparts.h"
#include "model/layers.h"
#include "model/modify.h"
#include "model/select.h"
#include "render/renderer.h"
#include "render/views.h"
#include "text/ui/texttool.h"
#include "tools/pointedit.h"
#include "tools/tools.h"
#include "tools/zoomtools.h"
#include "app/document/filedialogs.h"
#include "base/coord.h"
#include "base/toolevent.h"

namespace {

constexpr int kErrorLocationViews = 5101;
constexpr int16_t kHiddenLeft = 5000;
constexpr int kHiddenTop = 10000;
constexpr int kScrollRange = 10000;
constexpr int kTitleChars = sizeof(ViewSlot{}.title);
constexpr int kKindNameChars = 8;
constexpr int kDocumentPartChars = 23;
constexpr WPARAM kTileCommand = 221;
constexpr int16_t kNextSlot = 2;
constexpr int16_t kPreviousSlot = 3;
constexpr WordRect kDefaultClient{50, 40, 100, 150};
// Snap kinds of the mouse messages.

// The slot whose window is being created; its WM_CREATE takes the handle.
int16_t g_creatingSlot = -1;
// Set while CloseAllViews destroys the windows: their own close
// bookkeeping does not run, the table is reset afterwards.
bool g_closingAll = false;
// Which ruler drag runs (the message that started it), 0 for none.
UINT g_rulerDrag = 0;
bool g_middleCaptured = false;

void MakeCurrent(int16_t slot) {
  CurrentViewSlot = slot;
  ActiveViewWindow = IsViewSlotIndex(slot) ? ViewSlots[slot].window : HWND();
}

void Lower(char* text) {
  for (; *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

void StoreClientRect(ViewSlot& v) {
  RECT r;
  GetClientRect(v.window, &r);
  v.client = WordRect{static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                      static_cast<int16_t>(r.bottom)};
}

MouseEvent EventAt(int16_t slot, WPARAM keys, LPARAM lParam) {
  return MouseEvent{static_cast<int16_t>(keys), static_cast<int16_t>(LOWORD(lParam)),
                    static_cast<int16_t>(HIWORD(lParam)), slot};
}

void SendToolEvent(int16_t kind, int16_t slot) {
  MouseEvent e{0, 0, 0, slot};
  DispatchToolEvent(kind, &e);
}

// ------------------------------------------------------------------ mouse

// The button whose press in the drawing area holds the capture until its
// release (MK_LBUTTON or MK_RBUTTON), 0 for none: a drag ends at the
// release wherever the pointer is then.
UINT g_dragButton = 0;

// After the press was handled: the window keeps the mouse until the
// release, unless the press already ended (a dialog it opened took the
// release).
void HoldMouseForDrag(HWND window, UINT button, int vk) {
  if (GetKeyState(vk) >= 0) return;
  if (GetCapture() != window) SetCapture(window);
  g_dragButton = button;
}

void EndDragCapture(HWND window, UINT button) {
  if (g_dragButton != button) return;
  g_dragButton = 0;
  if (GetCapture() == window) ReleaseCapture();
}

// A button message's point lies in the drawing area and no other window
// covers it there.
bool InDrawingAreaUncovered(HWND window, POINT p) {
  int16_t side = 0;
  if (!IsInsideDrawingArea(p, &side)) return false;
  POINT screen = p;
  ClientToScreen(window, &screen);
  return WindowFromPoint(screen) == window;
}

int16_t ButtonEventKind(UINT message) {
  switch (message) {
    case WM_LBUTTONUP: return TE_LEFT_UP;
    case WM_LBUTTONDBLCLK: return TE_LEFT_DOUBLE;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return TE_RIGHT_DOWN;
    case WM_RBUTTONUP: return TE_RIGHT_UP;
    default: return TE_LEFT_DOWN;
  }
}

// A left or right button message in the current view. A press outside the
// drawing area, and a release outside it or over another window, finish
// the tool's operation instead of reaching it as a press or release.
void ButtonInView(HWND window, int16_t slot, UINT message, WPARAM keys, LPARAM lParam) {
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  const bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP;
  const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK;
  const UINT button = left ? MK_LBUTTON : MK_RBUTTON;
  // The release gives the mouse back before the tool hears it: the tool's
  // work (a repaint that looks at the queue) may take later mouse messages.
  if (up) EndDragCapture(window, button);
  if (!InDrawingAreaUncovered(window, p)) {
    SendToolEvent(TE_FINISH, slot);
    return;
  }
  MouseEvent e = EventAt(slot, keys, lParam);
  // The right button's points are converted, not snapped.
  MouseToPage(!left ? 0 : up ? kSnapRelease : kSnapPress, &e);
  if (left) {
    ReadoutShowPoint(e.x, e.y);
    TrackRulerMarks(p);
  }
  DispatchToolEvent(ButtonEventKind(message), &e);
  if (!up) HoldMouseForDrag(window, button, left ? VK_LBUTTON : VK_RBUTTON);
}

void MouseMoved(HWND window, int16_t slot, WPARAM keys, LPARAM lParam) {
  if (slot != CurrentViewSlot) return;
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  int16_t side = 0;
  if (!IsInsideDrawingArea(p, &side)) {
    if (GetCapture() == window) {
      MouseEvent e = EventAt(slot, keys, lParam);
      e.keys = side;
      DispatchToolEvent(TE_OUTSIDE, &e);
    }
    return;
  }
  MouseEvent e = EventAt(slot, keys, lParam);
  MouseToPage(kSnapMove, &e);
  ReadoutShowPoint(e.x, e.y);
  TrackRulerMarks(p);
  DispatchToolEvent(TE_MOVE, &e);
}

// A press in a view that is not the current one activates it; with the
// Zoom tool it first centres the current view on the point.
void PressInOtherView(HWND window, int16_t slot, UINT message, WPARAM keys, LPARAM lParam) {
  if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK) return;
  if (CurrentToolId == kToolZoom) {
    MouseEvent e = EventAt(slot, keys, lParam);
    MouseToPage(kSnapPress, &e);
    DispatchToolEvent(message == WM_LBUTTONDOWN ? TE_OTHER_VIEW_CLICK : TE_OTHER_VIEW_DOUBLE, &e);
  }
  ActivateView(window);
}

// With the Zoom tool a left press in the drawing area of another view
// centres the current view before the pressed one becomes current
// (PressInOtherView): the activation that comes first waits for it.
bool ZoomPressInOtherView(HWND window, int16_t slot) {
  if (CurrentToolId != kToolZoom || slot < 0 || slot == CurrentViewSlot || GetKeyState(VK_LBUTTON) >= 0) return false;
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(window, &p);
  const WordRect& d = ViewSlots[slot].drawing;
  return p.x >= d.left && p.x < d.right && p.y >= d.top && p.y < d.bottom;
}

void ButtonMessage(HWND window, int16_t slot, UINT message, WPARAM keys, LPARAM lParam) {
  if (slot != CurrentViewSlot) {
    if (message == WM_LBUTTONUP) EndDragCapture(window, MK_LBUTTON);
    if (message == WM_RBUTTONUP) EndDragCapture(window, MK_RBUTTON);
    PressInOtherView(window, slot, message, keys, lParam);
    return;
  }
  ButtonInView(window, slot, message, keys, lParam);
}

// While a guide or the origin is dragged out of a ruler, a dotted line
// across the view (a cross for the origin) follows the pointer. It is drawn
// inverted, so drawing it again at the same place takes it away.
struct RulerFeedback {
  bool shown;
  POINT at;
};
RulerFeedback g_rulerFeedback{};

void ToggleRulerFeedback(HWND window, int16_t slot, POINT at) {
  if (!IsViewSlotIndex(slot)) return;
  const WordRect& area = ViewSlots[slot].drawing;
  HDC dc = GetDC(window);
  if (!dc) return;
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  const int oldRop = SetROP2(dc, R2_NOT);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  if (g_rulerDrag != kRulerDragGuideV) {
    MoveTo(dc, area.left, at.y);
    LineTo(dc, area.right, at.y);
  }
  if (g_rulerDrag != kRulerDragGuideH) {
    MoveTo(dc, at.x, area.top);
    LineTo(dc, at.x, area.bottom);
  }
  SetBkMode(dc, oldMode);
  SetROP2(dc, oldRop);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(window, dc);
}

void HideRulerFeedback(HWND window, int16_t slot) {
  if (g_rulerFeedback.shown) ToggleRulerFeedback(window, slot, g_rulerFeedback.at);
  g_rulerFeedback.shown = false;
}

void MoveRulerFeedback(HWND window, int16_t slot, LPARAM lParam) {
  HideRulerFeedback(window, slot);
  g_rulerFeedback = RulerFeedback{true, POINT{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))}};
  ToggleRulerFeedback(window, slot, g_rulerFeedback.at);
}

// A guide or the ruler origin is dragged out of a ruler: the release puts
// it where the pointer is.
void BeginRulerDrag(HWND window, UINT which) {
  g_rulerDrag = which;
  RulerDragActive = 1;
  g_rulerFeedback = RulerFeedback{};
  SetCapture(window);
}

void EndRulerDrag(HWND window, int16_t slot, LPARAM lParam) {
  HideRulerFeedback(window, slot);
  UINT which = g_rulerDrag;
  g_rulerDrag = 0;
  RulerDragActive = 0;
  ReleaseCapture();
  short page[2];
  DeviceToPagePoint2(slot, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)), page);
  if (which == kRulerDragOrigin) {
    // While measuring the rulers' zero is the measure's; the move is kept
    // for when measuring ends.
    MoveRulerOrigin(CoordPoint{page[0], page[1]});
  } else {
    GuideRequest g{};
    g.viewSlot = slot;
    g.orientation = which == kRulerDragGuideH ? 1 : 0;
    g.x = page[0];
    g.y = page[1];
    if (GuideCommand(GO_ADD, &g) >= 0) DrawGuidesAllViews(1);
  }
  ManageRulers(RO_INVALIDATE);
}

LRESULT MouseMessage(HWND window, int16_t slot, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_rulerDrag) {
    if (message == WM_MOUSEMOVE) MoveRulerFeedback(window, slot, lParam);
    if (message == WM_LBUTTONUP) EndRulerDrag(window, slot, lParam);
    return 0;
  }
  switch (message) {
    case WM_MOUSEMOVE: MouseMoved(window, slot, wParam, lParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP: ButtonMessage(window, slot, message, wParam, lParam); return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      FinishToolAction();
      Modify(MK_UNDO, nullptr);
      SetCapture(window);
      g_middleCaptured = true;
      return 0;
    case WM_MBUTTONUP:
      if (g_middleCaptured) ReleaseCapture();
      g_middleCaptured = false;
      PostMessage(window, WM_MOUSEMOVE, wParam, lParam);
      return 0;
  }
  return 0;
}

// -------------------------------------------------------------- keyboard

void ToggleTool(int16_t tool) {
  if (CurrentToolId == tool) {
    SetCurrentTool(LastDrawingTool);
  } else {
    RememberDrawingTool(CurrentToolId);
    SetCurrentTool(tool);
  }
}

// The point editing keys, while points are selected and no point edit
// (a drag or a dialog) is under way; true when the key was one of them.
bool PointEditKey(WPARAM character) {
  if (!PointsSelected || SelectPointsToolState() != 0) return false;
  switch (character) {
    case 'a': AddPointToSegment(); return true;
    case 'c': SegmentToCurve(); return true;
    case 'j': JoinPaths(); return true;
    case 'k': MakeCornerPoint(kCornerKeepHandles); return true;
    case 'l': SegmentToLine(); return true;
    case 'n': SnipPath(); return true;
    case 's': MakeSmoothPoint(); return true;
  }
  return false;
}

void Character(int16_t slot, WPARAM character) {
  if (TextBlockOpen()) {
    MouseEvent e = CharacterEvent(static_cast<int16_t>(character));
    DispatchToolEvent(TE_CHARACTER, &e);
    return;
  }
  if (PointEditKey(character)) return;
  switch (character) {
    case ' ': ToggleTool(kToolSelection); return;
    case 'z':
    case 'Z': ToggleTool(kToolZoom); return;
    case 'x':
    case 'X': ToggleTool(kToolSelectPoints); return;
    case 'B': Modify(MK_BACKWARD_ONE, nullptr); return;
    case 'F': Modify(MK_FORWARD_ONE, nullptr); return;
    case 'p':
    case 'P':
      if (CurrentToolId == kToolZoom) {
        ZoomToFit(slot);
        return;
      }
      break;
  }
  MouseEvent e = CharacterEvent(static_cast<int16_t>(character));
  DispatchToolEvent(TE_CHARACTER, &e);
}

void Modifiers(int16_t slot) {
  int16_t keys = static_cast<int16_t>((GetKeyState(VK_SHIFT) < 0 ? kKeyShiftBit : 0) |
                                      (GetKeyState(VK_CONTROL) < 0 ? kKeyCtrlBit : 0));
  MouseEvent e{keys, 0, 0, slot};
  DispatchToolEvent(TE_MODIFIERS, &e);
}

// ---------------------------------------------------------------- painting

void Paint(HWND window, int16_t slot) {
  bool painting = !RepaintSuppressed && slot >= 0;
  // The exclusive-or figures come off before BeginPaint erases the
  // background: drawn again over the erased area they would stay there.
  if (painting) {
    DrawPointMarker(-1);
    SendToolEvent(TE_BEFORE_PAINT, slot);
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (!painting) {
    if (RepaintSuppressed) RepaintDue = 1;
    EndPaint(window, &ps);
    return;
  }
  // The desk, pasteboard, page, margins and grid lie under the drawing.
  DrawPageArea(slot, dc);
  RenderRequest rq{};
  rq.viewSlot = slot;
  rq.dc = dc;
  rq.rect[0] = static_cast<int16_t>(ps.rcPaint.left);
  rq.rect[1] = static_cast<int16_t>(ps.rcPaint.top);
  rq.rect[2] = static_cast<int16_t>(ps.rcPaint.right);
  rq.rect[3] = static_cast<int16_t>(ps.rcPaint.bottom);
  RenderView(1, &rq);
  // The guides lie over the drawing; the paint's clip keeps them to the
  // region being painted.
  DrawGuides(slot, 1, dc);
  SendToolEvent(TE_AFTER_PAINT, slot);
  DrawPointMarker(slot);
  EndPaint(window, &ps);
}

LRESULT EraseBackground(HWND window, HDC dc) {
  if (RepaintSuppressed) {
    RepaintDue = 1;
    return 1;
  }
  RECT r;
  GetClientRect(window, &r);
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
  FillRect(dc, &r, brush ? brush : HBRUSH(GetStockObject(WHITE_BRUSH)));
  if (brush) DeleteObject(brush);
  return 1;
}

// ---------------------------------------------------------- activation

void Activated(HWND window, int16_t slot) {
  if (slot < 0) return;
  // (A new window is current from its creation on, before it is activated.)
  UpdateToolboxForView(slot);
  if (slot == CurrentViewSlot) return;
  FinishToolAction();
  MakeCurrent(slot);
  DrawZoomReadout();
  SetFocus(window);
}

void Destroyed(HWND window) {
  FinishToolAction();
  if (g_closingAll || Frame.closing) return;
  DocRequest rq{};
  rq.window = window;
  rq.nextWindow = NextViewWindow(window, kNextSlot);
  DocumentCommand(DM_CLOSE_VIEW, &rq);
  bool windowListOpen = ViewSlots[kSymbolSlot].inUse || ViewSlots[kPatternSlot].inUse;
  if (OpenViewCount >= 2 || windowListOpen) {
    if (Frame.frame) PostMessage(Frame.frame, WM_COMMAND, kTileCommand, 0);
  } else if (rq.nextWindow) {
    PostMessage(rq.nextWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  }
}

// Sizing, minimising, maximising and restoring keep the page point at the
// middle of the view there: the MDI does the command, then the drawing area
// follows the new client area and the view is centred on that point again.
LRESULT SystemCommand(HWND window, int16_t slot, WPARAM wParam, LPARAM lParam) {
  UINT command = wParam & 0xFFF0;
  bool resizes = command == SC_SIZE || command == SC_MINIMIZE || command == SC_MAXIMIZE || command == SC_RESTORE;
  if (!resizes || !IsViewSlotIndex(slot)) return DefMDIChildProc(window, WM_SYSCOMMAND, wParam, lParam);
  CoordPoint centre{};
  CentreOfView(slot, &centre);
  DefMDIChildProc(window, WM_SYSCOMMAND, wParam, lParam);
  if (!ViewSlots[slot].inUse) return 0;
  UpdateDrawingRect(slot);
  CenterViewAt(centre, slot);
  return 0;
}

void Resized(int16_t slot) {
  if (slot < 0) return;
  FinishToolAction();
  ViewSlot& v = ViewSlots[slot];
  RECT r;
  GetClientRect(v.window, &r);
  ViewWindowResized(slot, r.right, r.bottom);
}

}  // namespace

// ---------------------------------------------------------------- classes

BOOL RegisterDocumentWindowClasses(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;  // a new size redraws the whole view
  wc.lpfnWndProc = DOCUWNDPROC;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.lpszClassName = kDocumentWindowClass;
  WNDCLASS probe{};
  if (!GetClassInfo(instance, kDocumentWindowClass, &probe) && !RegisterClass(&wc)) return FALSE;
  wc.lpfnWndProc = FULLSCRWNDPROC;
  wc.cbWndExtra = sizeof(WORD);
  wc.lpszClassName = kFullScreenClass;
  wc.hCursor = HCURSOR();
  if (!GetClassInfo(instance, kFullScreenClass, &probe) && !RegisterClass(&wc)) return FALSE;
  return RegisterRulerClasses(instance);
}

void CentreOfView(short slot, CoordPoint* centre) {
  const WordRect& area = ViewSlots[slot].drawing;
  short page[2];
  DeviceToPagePoint(slot, static_cast<short>((area.left + area.right) / 2),
                    static_cast<short>((area.top + area.bottom) / 2), page);
  *centre = CoordPoint{page[0], page[1]};
}

void SetWindowColourBackground(ViewSlot& v) {
  COLORREF c = GetSysColor(COLOR_WINDOW);
  v.background[0] = GetBValue(c);
  v.background[1] = 0;
  v.background[2] = GetRValue(c);
  v.background[3] = GetGValue(c);
}

// ---------------------------------------------------------------- titles

void BuildViewTitle(int16_t slot, int16_t kind) {
  if (!IsViewSlotIndex(slot)) return;
  ViewSlot& v = ViewSlots[slot];
  if (IsSymbolOrPatternSlot(slot)) {
    char directory[kWindowDirectoryChars];
    std::snprintf(directory, sizeof directory, "%s", slot == kSymbolSlot ? SymbolDirectory : PatternDirectory);
    Lower(directory);
    char name[kDocumentPartChars + 1];
    LoadStringInto(slot == kSymbolSlot ? IDS_SYMBOLS_TITLE : IDS_PATTERN_TITLE, name, sizeof name);
    char title[kTitleChars + kWindowDirectoryChars];
    std::snprintf(title, sizeof title, "%s - %s", name, directory);
    std::snprintf(v.title, sizeof v.title, "%.*s", kTitleChars - 1, title);
    return;
  }
  char kindName[kKindNameChars + 1];
  LoadStringInto(IDS_VIEW_KIND_FIRST + static_cast<UINT>(kind), kindName, sizeof kindName);
  char document[kTitleChars];
  // The drawing's file name shows as it is on the disk, with its case; the
  // window's title has room for the start of a long one.
  std::string file(PathFileName(DocumentPath()));
  if (Frame.embedded) {
    char embedded[13];
    LoadStringInto(IDS_EMBEDDED_IN, embedded, sizeof embedded);
    std::string base(PathBaseName(DocumentPath()));
    std::snprintf(document, sizeof document, "%s%.12s", embedded, base.c_str());
  } else if (!file.empty()) {
    std::snprintf(document, sizeof document, "%s", file.c_str());
  } else {
    LoadStringInto(IDS_UNTITLED, document, sizeof document);
    Lower(document);
  }
  char title[kTitleChars * 2];
  std::snprintf(title, sizeof title, "%s - %s", kindName, document);
  // Views showing the same drawing as the same kind are told apart by a
  // number after the title.
  char unique[kTitleChars * 2];
  std::snprintf(unique, sizeof unique, "%s", title);
  for (int n = 2;; ++n) {
    bool taken = false;
    for (int other = kFirstDrawingSlot; other <= kLastDrawingSlot; ++other)
      if (other != slot && ViewSlots[other].inUse && std::strcmp(ViewSlots[other].title, unique) == 0) taken = true;
    if (!taken) break;
    std::snprintf(unique, sizeof unique, "%.30s:%d", title, n);
  }
  std::snprintf(v.title, sizeof v.title, "%.*s", kTitleChars - 1, unique);
}

void RetitleDocumentWindows() {
  for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot) ViewSlots[slot].title[0] = 0;
  for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot) {
    ViewSlot& v = ViewSlots[slot];
    if (!v.inUse) continue;
    BuildViewTitle(slot, v.viewKind);
    if (v.window) SetWindowText(v.window, v.title);
  }
}

void RetitleView(short slot) {
  if (!IsViewSlotIndex(slot) || !ViewSlots[slot].inUse) return;
  ViewSlots[slot].title[0] = 0;
  BuildViewTitle(slot, ViewSlots[slot].viewKind);
  if (ViewSlots[slot].window) SetWindowText(ViewSlots[slot].window, ViewSlots[slot].title);
}

// ------------------------------------------------------------ view windows

uint16_t CreateViewWindow(int16_t kind, int16_t show, int16_t maximise, int16_t slot) {
  bool windowList = IsSymbolOrPatternSlot(slot);
  if (!windowList) {
    slot = -1;
    for (int16_t s = kFirstDrawingSlot; s <= kLastDrawingSlot && slot < 0; ++s)
      if (!ViewSlots[s].inUse) slot = s;
    if (slot < 0) {
      ErrorBox(IDS_CAP_DRAWING, IDS_TOO_MANY_VIEWS, nullptr, kErrorLocationViews, MB_ICONEXCLAMATION);
      return 1;
    }
  }
  ViewSlot& v = ViewSlots[slot];
  v = ViewSlot{};
  v.rulersShown = windowList ? 0 : RulersPreference();
  if (!windowList) ++OpenViewCount;
  BuildViewTitle(slot, kind);
  v.inUse = 1;
  v.viewKind = kind;
  v.zoomIndex = 1;
  SetWindowColourBackground(v);
  DrawingOpen = 1;
  MakeCurrent(slot);

  MDICREATESTRUCT mc{};
  mc.szClass = kDocumentWindowClass;
  mc.szTitle = v.title;
  mc.hOwner = HINSTANCE();
  mc.x = show ? CW_USEDEFAULT : kHiddenLeft;
  mc.y = mc.cx = mc.cy = CW_USEDEFAULT;
  mc.style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL;
  g_creatingSlot = slot;
  HWND window(static_cast<uint16_t>(SendMessage(Frame.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc))));
  g_creatingSlot = -1;
  if (!window) {
    v = ViewSlot{};
    if (!windowList) --OpenViewCount;
    MakeCurrent(-1);
    return 1;
  }
  v.window = window;
  ActiveViewWindow = window;
  ShowWindow(window, SW_HIDE);
  SetWindowPos(window, HWND(), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (maximise) SendMessage(Frame.mdiClient, WM_MDIMAXIMIZE, static_cast<WPARAM>(window), 0);
  StoreClientRect(v);
  if (v.rulersShown) {
    RulerRequest rulers{slot, 0};  // the new view's, whichever view is current now
    ManageRulers(RO_CREATE, &rulers);
  }
  UpdateDrawingRect(slot);
  SetScrollRange(window, SB_HORZ, 0, kScrollRange, FALSE);
  SetScrollRange(window, SB_VERT, 0, kScrollRange, FALSE);
  CenterPageInView(slot);
  DrawZoomReadout();
  if (show) {
    ShowWindow(window, SW_SHOW);
    SendMessage(Frame.mdiClient, WM_MDIACTIVATE, static_cast<WPARAM>(window), 0);
  } else {
    v.client.left = kHiddenLeft;
  }
  return 0;
}

HWND NextViewWindow(HWND window, int16_t direction) {
  short from = ViewFromHwnd(window);
  int step = direction == kPreviousSlot ? kViewSlotCount - 1 : 1;
  int start = from < 0 ? 0 : from;
  for (int i = 1; i <= kViewSlotCount; ++i) {
    int s = (start + i * step) % kViewSlotCount;
    const ViewSlot& v = ViewSlots[s];
    if (v.inUse && v.window && v.window != window) return v.window;
  }
  return HWND();
}

void ActivateView(HWND window) {
  SendMessage(window, kActivateViewMessage, 0, 0);
  SendMessage(GetParent(window), WM_MDIACTIVATE, static_cast<WPARAM>(window), 0);
}

void CloseAllViews() {
  g_closingAll = true;
  for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot) {
    HWND window = ViewSlots[slot].window;
    if (!ViewSlots[slot].inUse || !window || !IsWindow(window)) continue;
    SetWindowPos(window, HWND(), 0, kHiddenTop, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessage(GetParent(window), WM_MDIDESTROY, static_cast<WPARAM>(window), 0);
  }
  g_closingAll = false;
  // The symbol and pattern windows stay with their slots.
  ViewSlot windowLists[2] = {ViewSlots[kSymbolSlot], ViewSlots[kPatternSlot]};
  ResetViewTable();
  ViewSlots[kSymbolSlot] = windowLists[0];
  ViewSlots[kPatternSlot] = windowLists[1];
  OpenViewCount = 0;
  if (!Frame.embedded) {
    drawfile::ReleaseDocumentFile();
    SetDocumentPath({});
    SetDrawingSaved(1);
  }
  for (int16_t slot = kFirstDrawingSlot; slot <= kLastDrawingSlot; ++slot) {
    ViewSlot& v = ViewSlots[slot];
    v.client = kDefaultClient;
    v.zoomIndex = 3;
    SetWindowColourBackground(v);
    if (!Frame.embedded) {
      char kindName[kKindNameChars + 1], untitled[kDocumentPartChars + 1];
      LoadStringInto(IDS_VIEW_KIND_FIRST, kindName, sizeof kindName);
      LoadStringInto(IDS_UNTITLED, untitled, sizeof untitled);
      std::snprintf(v.title, sizeof v.title, "%s - %s", kindName, untitled);
    }
  }
}

BOOL CloseViewWindow(HWND window) {
  short slot = ViewFromHwnd(window);
  if (slot < 0) return FALSE;
  bool lastView = !IsSymbolOrPatternSlot(slot) && OpenViewCount <= 1;
  if (!lastView) {
    SendMessage(GetParent(window), WM_MDIDESTROY, static_cast<WPARAM>(window), 0);
    return TRUE;
  }
  if (!AskToSaveChanges()) return FALSE;
  // The last view closes the drawing with it.
  FinishToolAction();
  ResetDocument(DM_NEW);
  RepaintSuppressed = 0;
  RepaintDue = 0;
  return TRUE;
}


// F1 asks for the current tool's help; Shift+F1 starts a help pick.
void HelpKey() {
  if (GetKeyState(VK_SHIFT) < 0)
    EnterHelpPickMode();
  else
    ShowHelp(kHelpContext, int16_t(kToolHelpContextBase + CurrentToolId));
}

// ---------------------------------------------------------- the procedure

LRESULT CALLBACK DOCUWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  int16_t slot = message == WM_CREATE || message == WM_NCCREATE ? g_creatingSlot : ViewFromHwnd(window);
  switch (message) {
    case WM_CREATE:
      if (IsViewSlotIndex(slot)) {
        ViewSlots[slot].window = window;
        MakeCurrent(slot);
      }
      SetFocus(window);
      return 0;
    case WM_DESTROY: Destroyed(window); return 0;
    case WM_CLOSE: CloseViewWindow(window); return 0;
    case WM_SIZE:
      DefMDIChildProc(window, message, wParam, lParam);
      Resized(slot);
      return 0;
    case WM_PAINT: Paint(window, slot); return 0;
    case WM_ERASEBKGND: return EraseBackground(window, HDC(wParam));
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && ToolCursor && slot == CurrentViewSlot) {
        SetCursor(ToolCursor);
        return 1;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_SHIFT || wParam == VK_CONTROL) Modifiers(slot);
      else if (wParam == VK_ESCAPE) HelpPickMode ? CancelHelpPickMode() : FinishToolAction();
      else if (wParam == VK_F1) HelpKey();
      else break;
      return 0;
    case WM_INITMENU:
      if (HelpPickMode) SetCursor(HelpPickCursor());
      UpdateViewSystemMenu(GetSystemMenu(window, FALSE), !IsSymbolOrPatternSlot(slot));
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SHIFT || wParam == VK_CONTROL) {
        Modifiers(slot);
        return 0;
      }
      break;
    case WM_CHAR: Character(slot, wParam); return 0;
    case WM_COMMAND: FinishToolAction(); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      SendToolEvent(TE_BEFORE_PAINT, slot);
      ScrollViewWindow(slot, message == WM_VSCROLL ? kScrollBarVert : kScrollBarHorz, static_cast<int>(wParam),
                       static_cast<int16_t>(LOWORD(lParam)));
      SendToolEvent(TE_AFTER_PAINT, slot);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return MouseMessage(window, slot, message, wParam, lParam);
    case kRulerDragGuideH:
    case kRulerDragGuideV:
    case kRulerDragOrigin: BeginRulerDrag(window, message); return 0;
    case kActivateViewMessage: Activated(window, slot); return 0;
    case WM_CHILDACTIVATE:
      if (ZoomPressInOtherView(window, slot)) return 0;
      break;
    case WM_MDIACTIVATE:
      if (wParam) Activated(window, slot);
      break;
    case WM_SYSCOMMAND: return SystemCommand(window, slot, wParam, lParam);
    case WM_QUERYDRAGICON: return static_cast<LRESULT>(static_cast<uint16_t>(LoadIcon(HINSTANCE(), IDI_APPLICATION)));
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}
