// The frame's class, creation and window procedure. Menu commands are run
// through the command table (app/commands.cpp); closing is in
// app/frameclose.cpp and the clipboard messages in app/frameclipboard.cpp.
#include "app/frame/framewindow.h"

#include <cstring>

#include "app/dialogs/attributesdlg.h"
#include "app/frame/captionhint.h"
#include "app/bars/colorbar.h"
#include "app/frame/commands.h"
#include "app/dialogs/textmenu.h"
#include "app/document/docwindow.h"
#include "exchange/clipboard.h"
#include "exchange/oleserver.h"
#include "render/applicationpalette.h"
#include "app/dialogs/ownerdraw.h"
#include "base/settingsaccess.h"
#include "app/bars/readoutbar.h"
#include "app/frame/framecommands.h"
#include "app/frame/frameinternal.h"
#include "app/frame/framelayout.h"
#include "app/frame/helppick.h"
#include "app/frame/msgfilter.h"
#include "app/bars/iconbar.h"
#include "app/res/menuresources.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/uihelp.h"
#include "base/iconbarcalls.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/threedlook.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "render/hooks.h"
#include "render/print.h"
#include "tools/tools.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "base/toolevent.h"

// Static storage starts as zeros, which leaves keptFile at 0 rather than HFILE_ERROR;
// ResetFrameState sets the proper empty value.
FrameState Frame;
void (*ShutDownRoutine)() = nullptr;

namespace {

// Set by both RegisterFrameClasses and CreateFrameWindow, since a second instance does not
// register the classes but still loads its accelerators through it.
HINSTANCE g_instance;
HACCEL g_accelerators;
// The services the lower folders reached before this frame existed; they
// come back when it goes.
FrameServiceTable g_servicesBefore;
HWND (*g_attributesDialogBefore)() = nullptr;
ReadoutSwatchHookTable g_swatchHooksBefore{};
// True while the saved copies above hold the earlier services. It keeps a repeated install from
// saving the frame's own functions as the ones to go back to.
bool g_servicesInstalled = false;

constexpr int kIconResource = 3301;
constexpr int kMenuTextSize = 144;
constexpr int16_t kHelpBottomStrip = 1202;
constexpr UINT kMenuIdleFromMenu = 2;  // WM_ENTERIDLE's wParam while a menu waits

// Default size of an owner-drawn menu item without a DC.
constexpr int kDefaultItemWidth = 108;
constexpr int kDefaultItemHeight = 18;
constexpr int kItemWidthInChars = 6;

// The frame's own services for the lower folders. The repaint hides the
// current tool's feedback first and shows it again after.
void RepaintEveryView() {
  // There is room for the two bars and one window per view slot, so count cannot run past the end.
  HWND windows[2 + kViewSlotCount];
  int count = 0;
  for (HWND bar : {Frame.colorBar, Frame.readout})
    if (bar) windows[count++] = bar;
  for (const ViewSlot& slot : ViewSlots)
    if (slot.inUse && slot.window) windows[count++] = slot.window;
  MouseEvent event{0, 0, 0, CurrentViewSlot};
  DispatchToolEvent(TE_BEFORE_PAINT, &event);
  for (int i = 0; i < count; ++i) InvalidateRect(windows[i], nullptr, TRUE);
  // UpdateWindow paints at once instead of waiting for the message queue, so the windows are
  // finished before TE_AFTER_PAINT brings the tool's feedback back.
  for (int i = 0; i < count; ++i) UpdateWindow(windows[i]);
  DispatchToolEvent(TE_AFTER_PAINT, &event);
}
HMENU MenuOfFrame() { return Frame.frame ? GetMenu(Frame.frame) : HMENU(); }
BOOL ChangeMenuItemText(HMENU menu, UINT item, const char* text, UINT flags) {
  if (!menu || !text) return FALSE;
  // ModifyMenu replaces the item's state along with its text, so a greyed or disabled item must be
  // passed with that flag again. Other bits in flags are dropped.
  UINT state = flags & (MF_GRAYED | MF_DISABLED);
  return ModifyMenu(menu, item, MF_BYCOMMAND | MF_STRING | state, item, text);
}
void RefreshReadoutBar() {
  if (Frame.readout) SendMessage(Frame.readout, FM_REFRESH_ATTRIBUTES, 0, 0);
}

HWND FrameAttributesDialog() { return Frame.attributesDialog; }

const char* RecentFileName(int16_t index) {
  return index >= 0 && index < RecentFiles.count ? RecentFiles.names[index] : "";
}

// The frame serves the lower folders' calls and draws the caption hints
// (which name the recent files) while it exists.
void InstallFrameServices() {
  if (!g_servicesInstalled) {
    g_servicesBefore = FrameServices;
    g_attributesDialogBefore = OpenAttributesDialog;
    g_swatchHooksBefore = ReadoutSwatchHooks;
  }
  g_servicesInstalled = true;
  FrameServices.repaintAllViews = RepaintEveryView;
  FrameServices.frameMenu = MenuOfFrame;
  FrameServices.changeMenuItem = ChangeMenuItemText;
  FrameServices.refreshReadout = RefreshReadoutBar;
  OpenAttributesDialog = FrameAttributesDialog;
  ReadoutSwatchHooks = {EditFillFromSwatch, EditLineFromSwatch};
  InstallCaptionHintServices();
  InstallMenuStateServices();
  CaptionHintRecentFile = RecentFileName;
}

void RemoveFrameServices() {
  if (g_servicesInstalled) FrameServices = g_servicesBefore;
  // This pointer is put back only if it is still the frame's own function; one that somebody else
  // installed in the meantime stays.
  if (OpenAttributesDialog == FrameAttributesDialog) OpenAttributesDialog = g_attributesDialogBefore;
  if (g_servicesInstalled) ReadoutSwatchHooks = g_swatchHooksBefore;
  g_servicesInstalled = false;
  CaptionHintRecentFile = nullptr;
}

// Adds whichever of the two items has a text, behind one separator; with neither text the menu is
// left as it was. Passing FALSE to GetSystemMenu gives a copy that belongs to this window and may
// be changed. OnSysCommand runs the items.
void AddSystemMenuItems(HWND window) {
  HMENU system = GetSystemMenu(window, FALSE);
  char controlPanel[kMenuTextSize], printManager[kMenuTextSize];
  bool haveControlPanel = LoadString(AppInstance, IDS_CONTROL_PANEL, controlPanel, kMenuTextSize) > 0;
  bool havePrintManager = LoadString(AppInstance, IDS_PRINT_MANAGER, printManager, kMenuTextSize) > 0;
  if (!system || !(haveControlPanel || havePrintManager)) return;
  AppendMenu(system, MF_SEPARATOR, 0, nullptr);
  if (haveControlPanel) AppendMenu(system, MF_STRING, CMD_CONTROL_PANEL, controlPanel);
  if (havePrintManager) AppendMenu(system, MF_STRING, CMD_PRINT_MANAGER, printManager);
}

HWND CreateMdiClient(HWND frame) {
  // Windows appends the list of open children to the menu named here and numbers the children
  // upwards from kFirstMdiChildId. The client is created with no size, because LayOutFrame places
  // it.
  CLIENTCREATESTRUCT client{FindSubMenu(IDS_MENU_WINDOW, GetMenu(frame)), kFirstMdiChildId};
  return CreateWindow("MDICLIENT", nullptr,
                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES,
                      0, 0,
                      0, 0, frame, HMENU(kMdiClientId), g_instance, &client);
}

LRESULT OnCreate(HWND window) {
  // The handles are set before the services and child windows are made, so that code called during
  // the creation already finds the frame.
  Frame.frame = window;
  Frame.closing = 0;  // (a frame closed earlier in this process left its mark)
  FrameWindow = window;
  InstallFrameServices();
  Frame.nextViewer = SetClipboardViewer(window);
  AddSystemMenuItems(window);
  Frame.mdiClient = CreateMdiClient(window);
  Frame.readout = CreateReadoutBar(window);
  ReadoutWindow = Frame.readout;
  Frame.colorBar = CreateColorBar(window);
  CreateButtonBars(window);
  // The layout comes after the MDI client and all the bars exist, since it places them together.
  LayOutFrame(window);
  if (HDC dc = GetDC(window)) {
    CreateApplicationPalette(dc);
    ReleaseDC(window, dc);
  }
  UpdateRecentFiles(nullptr, window);
  return 0;
}

// Takes down what OnCreate set up. The tool action is finished and the placement read while the
// window still exists, and the services are removed after ShutDownRoutine so that it can still
// call them. The frame handles are cleared last, before the quit message is posted.
void OnDestroy(HWND window) {
  FinishToolAction();
  DestroyReadoutResources();
  FramePlacement placement{};
  // A frame started by OLE does not save its placement, so the one from the user's own session is
  // kept.
  if (!Frame.startedByOle && GetFramePlacement(window, &placement) == 0) SaveFramePlacement(&placement);
  // The frame has to leave the viewer chain while it still knows its successor; otherwise the
  // viewers before it would go on sending to a window that is gone.
  ChangeClipboardChain(window, Frame.nextViewer);
  Frame.nextViewer = HWND();
  ShowHelp(kHelpQuit, 0);
  RemoveMessageFilter();
  ShutDownOleServer();
  if (ShutDownRoutine) ShutDownRoutine();
  RemoveFrameServices();
  FrameWindow = HWND();
  Frame.frame = HWND();
  PostQuitMessage(0);
}

void OnSize(HWND window) {
  LayOutFrame(window);
  // The current view's layout waits while the frame is hidden or an icon. The flag stays set until
  // a size message finds the frame visible and at a real size.
  if (Frame.sizePending && IsWindowVisible(window) && !IsIconic(window)) {
    RelayOutCurrentView();
    Frame.sizePending = 0;
  }
}

void OnSysColorChange() {
  // The bars' shared drawing objects are made again in the new colours.
  IconBarRequest request{};
  // The old objects are freed before the repaints are asked for; in the other order a bar could
  // still be painted with the old colours.
  IconBarCommand(IB_FREE_SHARED, &request);
  for (uint16_t bar : {CommandIconBar, ToolboxIconBar})
    if (HWND window = IconBarWindow(bar)) InvalidateRect(window, nullptr, TRUE);
  if (Frame.readout) InvalidateRect(Frame.readout, nullptr, TRUE);
  for (const ViewSlot& slot : ViewSlots) {
    if (!slot.inUse) continue;
    for (HWND ruler : {slot.rulerH, slot.rulerV, slot.rulerO})
      if (ruler) InvalidateRect(ruler, nullptr, TRUE);
  }
}

void OnWinIniChange(LPARAM lParam) {
  const char* section = reinterpret_cast<const char*>(lParam);
  // A null section means that the change is not tied to one section, so the printer is looked up
  // again as it is for "devices".
  if (!section || lstrcmpi(section, "devices") == 0) {
    PrinterRecord& p = CurrentPrinter;
    ResolvePrinterDevice(p.device, p.driver, p.port);
  }
}

// Selects and realises the program's palette on a DC of the frame; false
// when there is no DC.
bool RealiseFramePalette(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return false;
  RenderServices.selectRealizePalette(dc);
  RenderServices.restoreOldPalette(dc);
  ReleaseDC(window, dc);
  return true;
}

LRESULT OnSetCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  int hit = LOWORD(lParam);
  // The help cursor covers the client area, empty space and the menu. Over the borders and caption
  // the default cursors remain, so resizing and moving still look as usual.
  if (HelpPickMode && (hit == HTCLIENT || hit == HTNOWHERE || hit == HTMENU)) {
    SetCursor(HelpPickCursor());
    return 1;
  }
  return DefFrameProc(window, Frame.mdiClient, message, wParam, lParam);
}

// Shows help for the strip at the bottom of the client area, one menu line high. With a client
// bottom of 400, a menu height of 20 and an average character width of 7, a click must have y
// above 380 and x above 8 when the client's left is 0. Without a DC the width counts as 0.
void OnHelpPickClick(HWND window, LPARAM lParam) {
  if (!HelpPickMode) return;
  RECT client;
  GetClientRect(window, &client);
  int averageWidth = 0;
  if (HDC dc = GetDC(window)) {
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    averageWidth = metrics.tmAveCharWidth;
    ReleaseDC(window, dc);
  }
  int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
  if (y > client.bottom - GetSystemMetrics(SM_CYMENU) && x > client.left + averageWidth + 1) {
    RefreshCommandState();
    ShowHelp(kHelpContext, kHelpBottomStrip);
  }
}

void OnEnterIdle(HWND window, WPARAM wParam) {
  // GetKeyState is negative while the key is down, so a value of 0 or more means that F1 is not
  // pressed.
  if (wParam != kMenuIdleFromMenu || GetKeyState(VK_F1) >= 0) return;
  EnterHelpPickMode();
  // The Return key picks the highlighted menu item. Help-pick mode is already on by then, so
  // OnCommand shows help for the item instead of running it.
  PostMessage(window, WM_KEYDOWN, VK_RETURN, 0);
}

// The frame's painting drew the title over a hint that is shown: the hint is
// drawn again. (The caption line's code -2 would step on to the next hint.)
void RedrawCaptionHint(HWND window) {
  int16_t shown = CurrentCaptionHint();
  if (shown == kHintRestoreTitle) return;
  ResetCaptionHint();
  DrawCaptionHint(window, shown);
}

LRESULT OnNonClient(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The default or 3-D handling runs first: its result is needed for the hit test, and its
  // painting would cover a hint drawn before it. The result is returned unchanged.
  LRESULT result = ThreeDLookOn() ? ThreeDFrameHook(window, message, wParam, lParam)
                                  : DefFrameProc(window, Frame.mdiClient, message, wParam, lParam);
  if (message == WM_NCHITTEST) {
    // With the pointer over the menu, the caption or its buttons, the title replaces any hint
    // still shown.
    if (result == HTMENU || result == HTCAPTION || result == HTMAXBUTTON || result == HTMINBUTTON ||
        result == HTSYSMENU)
      ShowStatusLine(kStatusRestoreTitle);
  } else if (message == WM_NCPAINT) {
    RedrawCaptionHint(window);
  }
  return result;
}

LRESULT OnDrawItem(LPARAM lParam) {
  const DRAWITEMSTRUCT* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // Requests that merely move the focus are answered with 0, without drawing.
  if (!item || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 0;
  return DrawOwnerDrawItem(item);
}

LRESULT OnMeasureItem(HWND window, LPARAM lParam) {
  MEASUREITEMSTRUCT* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  if (!item || item->CtlType != ODT_MENU) return 0;
  if (item->itemID >= CMD_FONT_FIRST && item->itemID <= CMD_FONT_LAST) {
    MeasureFontMenuItem(item, window);
  } else if (item->itemID >= CMD_SIMPLIFY && item->itemID <= CMD_PUNCH) {
    MeasurePathEffectItem(item, window);
  } else if (HDC dc = GetDC(window)) {
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    // The size comes from the DC's font: a height of 20 and a widest character of 18 give 6 * 18 =
    // 108 by 20 - 20 / 8 = 18, which equals the defaults used without a DC.
    item->itemWidth = static_cast<UINT>(kItemWidthInChars * metrics.tmMaxCharWidth);
    item->itemHeight = static_cast<UINT>(metrics.tmHeight - metrics.tmHeight / 8);
    ReleaseDC(window, dc);
  } else {
    item->itemWidth = kDefaultItemWidth;
    item->itemHeight = kDefaultItemHeight;
  }
  return 1;
}

// The two utilities arrive here rather than in OnCommand because their items are in the system
// menu. In help-pick mode they are not started, and the message goes to the default handling.
LRESULT OnSysCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!HelpPickMode && (wParam == CMD_CONTROL_PANEL || wParam == CMD_PRINT_MANAGER)) {
    CmdLaunchUtility(CommandCall{window, static_cast<uint16_t>(wParam), lParam});
    return 0;
  }
  return DefFrameProc(window, Frame.mdiClient, message, wParam, lParam);
}

// Help-pick mode is tested first, so that a picked command is explained and not run. Otherwise the
// tool's action is finished where the command calls for it, before the command can change the
// drawing under it. Ids without a table entry go to the active child and then to DefFrameProc,
// which handles the window list's child ids.
LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  uint16_t id = static_cast<uint16_t>(wParam);
  if (HelpPickMode) {
    HelpOnCommand(id);
    return 0;
  }
  if (CommandFinishesTool(id, CurrentToolId)) FinishToolAction();
  if (const CommandEntry* entry = FindCommandEntry(id)) {
    entry->run(CommandCall{window, id, lParam});
    return 0;
  }
  // The low word of the reply is the active child; the high word tells whether it is maximised and
  // is cut off by the cast.
  HWND child = HWND(static_cast<uint16_t>(SendMessage(Frame.mdiClient, WM_MDIGETACTIVE, 0, 0)));
  if (child && IsWindow(child)) SendMessage(child, WM_COMMAND, wParam, lParam);
  return DefFrameProc(window, Frame.mdiClient, WM_COMMAND, wParam, lParam);
}

// The messages of the symbol library program, checked before the switch.
bool OnSymbolLibraryMessage(UINT message, LRESULT* result) {
  if (message == Frame.canPasteMessage) {
    *result = 1;
    return true;
  }
  // The flag stops a second paste request from starting a paste inside the first one. The function
  // still returns false, so the message goes on through the switch to the default handling.
  if (message == Frame.pasteMessage && !Frame.inGlyphPaste) {
    Frame.inGlyphPaste = 1;
    ClipboardCommand(CMD_PASTE);
    Frame.inGlyphPaste = 0;
  }
  return false;
}

}  // namespace


void CreateButtonBars(HWND frame) {
  CreateCommandBar(frame);
  CreateToolbox(frame);
}

// This also wipes the registered message ids and the clipboard format, so it must run before
// RegisterFrameClasses, not after it. Clearing the accelerator handle makes FrameAccelerators load
// the table again.
void ResetFrameState() {
  Frame = FrameState{};
  HelpPickMode = 0;
  Frame.keptFile = HFILE_ERROR;
  RecentFiles = RecentFileValues{};
  g_accelerators = HACCEL();
}

BOOL RegisterFrameClasses(HINSTANCE instance) {
  g_instance = instance;
  RegisterProgramStrings();
  RegisterFrameStrings(AppInstance);
  RegisterFrameMenuResources(instance);
  // Windows gives the same number to each program that registers the same text, which is how the
  // symbol library program and the frame agree on these messages.
  Frame.canPasteMessage = RegisterWindowMessage("CanPasteGlyphbox");
  Frame.pasteMessage = RegisterWindowMessage("PasteGlyphbox");
  Frame.interchangeFormat = RegisterClipboardFormat("ZMC Interchange");
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MAINWNDPROC;
  wc.hInstance = instance;
  wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(kIconResource));
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.hbrBackground = HBRUSH(static_cast<uint16_t>(COLOR_WINDOW + 1));
  wc.lpszMenuName = kFrameMenuName;
  wc.lpszClassName = kFrameClassName;
  // The first registration that fails ends the chain and makes the result FALSE, so the later
  // classes are then not registered.
  return RegisterClass(&wc) != 0 && RegisterDocumentWindowClasses(instance) && RegisterColorBarClass();
}

// The frame's normal rectangle saved at the last shut-down; zeros when
// none was saved.
void ReadFramePlacement(RECT* place) {
  FramePlacement saved;
  LoadFramePlacement(&saved);
  *place = RECT{saved.left, saved.top, saved.right, saved.bottom};
}

HWND CreateFrameWindow(HINSTANCE instance, int showCommand) {
  // A second instance of the program finds the class and resources the
  // first registered.
  g_instance = instance;
  RECT place{};
  ReadFramePlacement(&place);
  // Each axis is judged by itself, and both edges at zero mean that nothing was saved. On a 640 by
  // 480 screen, zeros give a frame of 640 by 480, while a saved 20, 10, 620, 470 gives one of 600
  // by 460.
  if (place.left == 0 && place.right == 0) place.right = GetSystemMetrics(SM_CXSCREEN);
  if (place.top == 0 && place.bottom == 0) place.bottom = GetSystemMetrics(SM_CYSCREEN);
  HWND frame = CreateWindow(kFrameClassName, LoadStringStatic(IDS_PROGRAM_TITLE), WS_OVERLAPPEDWINDOW, place.left,
                            place.top, place.right - place.left, place.bottom - place.top, HWND(), HMENU(), instance,
                            nullptr);
  if (!frame) return HWND();
  ShowWindow(frame, showCommand);
  return frame;
}

HACCEL FrameAccelerators() {
  // Loaded at the first request and kept; a failed load leaves the handle 0 and is tried again at
  // the next call.
  if (!g_accelerators) g_accelerators = LoadAccelerators(g_instance, kFrameAcceleratorsName);
  return g_accelerators;
}

void HelpOnCommand(uint16_t id) {
  int16_t context = HelpContextOfCommand(id);
  // A command without a help context leaves help-pick mode on, so the user can pick another one.
  if (!context) return;
  RefreshCommandState();
  ShowHelp(kHelpContext, context);
}

// A case that returns has dealt with the message; one that breaks hands it to DefFrameProc
// together with the MDI client. The symbol library's messages are compared beforehand because
// their numbers are known only at run time and cannot be case labels.
LRESULT CALLBACK MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT early = 0;
  if (OnSymbolLibraryMessage(message, &early)) return early;
  // Help-pick mode keeps every button enabled until it ends.
  if (CommandIconBar && !HelpPickMode) UpdateIconBarButtons();
  switch (message) {
    case WM_CREATE:
      return OnCreate(window);
    case WM_DESTROY:
      OnDestroy(window);
      return 0;
    case WM_ENDSESSION:
      // A wParam of 0 means that the session goes on after all, so nothing is torn down.
      if (wParam) EndSessionTearDown(window);
      return 0;
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
      return OnClose(window, message, wParam, lParam);
    case WM_SIZE:
      OnSize(window);
      // The message is not passed to DefFrameProc, which would stretch the MDI client over the
      // whole client area and under the bars.
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn here, but the BeginPaint and EndPaint pair marks the area as valid;
      // without it WM_PAINT would keep coming.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      if (IsIconic(window)) break;
      // Returning 1 says that the background is done, which avoids flicker behind the bars and the
      // MDI client. An icon takes the default path.
      return 1;
    case WM_SYSCOLORCHANGE:
      OnSysColorChange();
      return 0;
    case WM_WININICHANGE:
      OnWinIniChange(lParam);
      return 0;
    case WM_ACTIVATEAPP:
      if (wParam && RealiseFramePalette(window)) RepaintAllViews();
      return 1;
    case WM_QUERYNEWPALETTE:
      return RealiseFramePalette(window) ? 1 : 0;
    case WM_SETCURSOR:
      return OnSetCursor(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
      SetCursor(HelpPickMode ? HelpPickCursor() : LoadCursor(HINSTANCE(), IDC_ARROW));
      return 0;
    case WM_LBUTTONDOWN:
      OnHelpPickClick(window, lParam);
      return 0;
    case WM_INITMENU:
      if (HelpPickMode) SetCursor(HelpPickCursor());
      return 0;
    case WM_INITMENUPOPUP:
      // In help-pick mode every item stays enabled, so that any can be picked.
      if (!HelpPickMode) UpdatePopupMenu(HMENU(static_cast<uint16_t>(wParam)));
      return 0;
    case WM_ENTERIDLE:
      OnEnterIdle(window, wParam);
      return 0;
    case WM_TIMER:
      if (wParam != kCaptionTimerId) break;
      ShowStatusLine(kStatusRestoreTitle);
      return 0;
    case WM_SYSCOMMAND:
      return OnSysCommand(window, message, wParam, lParam);
    case WM_NCCALCSIZE:
    case WM_NCACTIVATE:
    case WM_SETTEXT:
    case WM_NCHITTEST:
    case WM_NCPAINT:
      return OnNonClient(window, message, wParam, lParam);
    case WM_DRAWITEM:
      return OnDrawItem(lParam);
    case WM_MEASUREITEM:
      return OnMeasureItem(window, lParam);
    case WM_RENDERFORMAT:
      RenderClipboardFormat(window, wParam);
      return 0;
    case WM_RENDERALLFORMATS:
      RenderAllClipboardFormats(window);
      return 0;
    case WM_DESTROYCLIPBOARD:
      DeleteClipboardCopy();
      return 0;
    case WM_DRAWCLIPBOARD:
      // The next viewer is told first. The frame's own reaction is posted, so it runs after this
      // message has returned to the chain.
      if (Frame.nextViewer) SendMessage(Frame.nextViewer, message, wParam, lParam);
      PostMessage(window, FM_CLIPBOARD_CHANGED, 0, 0);
      return 0;
    case WM_CHANGECBCHAIN:
      // When the window leaving the chain is the next viewer, its successor in the low word takes
      // its place. Otherwise the stored handle stays and the message is passed along.
      if (HWND(static_cast<uint16_t>(wParam)) == Frame.nextViewer)
        Frame.nextViewer = HWND(static_cast<uint16_t>(LOWORD(lParam)));
      if (Frame.nextViewer) SendMessage(Frame.nextViewer, message, wParam, lParam);
      return 0;
    case WM_COMMAND:
      return OnCommand(window, wParam, lParam);
    case WM_COMPACTING:
      return 0;
    default:
      break;
  }
  return DefFrameProc(window, Frame.mdiClient, message, wParam, lParam);
}
