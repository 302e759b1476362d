// The two button bars on the bar engine: the command icon bar and the
// toolbox, their buttons, their owner callbacks and their keys in the
// settings file.
#include <win16/win16.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/bars/iconbar.h"
#include "app/res/barglyphs.h"
#include "app/dialogs/textmenu.h"
#include "base/frameservices.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/settingsaccess.h"
#include "base/toolevent.h"
#include "base/viewtable.h"
#include "render/ui/zoomdlg.h"
#include "render/views.h"
#include "tools/box.h"
#include "tools/autotracedlg.h"
#include "tools/freehand.h"
#include "tools/polygon.h"
#include "tools/tools.h"
#include "tools/transformtools.h"

// Holds the template id most recently passed to RecordToolDialog. It is set before the dialog
// opens, and ResetBarHooks clears it to 0. A replacement hook that bypasses RecordToolDialog
// leaves it unchanged.
uint16_t LastToolDialogTemplate = 0;

namespace {

constexpr char kPreferences[] = "Preferences";
constexpr char kSmallIcons[] = "Small icons";
constexpr char kToolboxSection[] = "Toolbox";
constexpr char kIconbarSection[] = "Iconbar";
constexpr char kStateKey[] = "State";
constexpr char kPositionKey[] = "WindowPos";
constexpr char kColumnsKey[] = "Columns";
constexpr char kHiddenKey[] = "Hidden";
constexpr char kAttached[] = "Attached";
constexpr char kFloating[] = "Floating";
constexpr char kYes[] = "Yes";
constexpr char kNo[] = "No";
constexpr char kOff[] = "Off";
constexpr char kDefaultColumns[] = "2";
constexpr int kPositionMargin = 50;  // a saved position off the screen comes back this far inside
constexpr uint8_t kAttachedExtra = 4;  // the attached icon bar is this much higher than a cell

constexpr uint16_t kNoCommand = 255;
constexpr uint16_t kPresentationCommand = 490;
constexpr uint16_t kSymbolLibraryCommand = 113;
constexpr char kPresentationTitle[] = "Orlavan Graphics";

// The toolbox's command ids are the tool ids (base/toolevent.h); the Measure
// tool is the last one with a button.
constexpr int16_t kLastToolboxTool = kToolMeasure;

// ---- Defaults of the hooks -----------------------------------------------------------


constexpr uint16_t kZoomDialog = 2112;

// The default runToolDialog hook. Templates named in the switch have runners of their own, and any
// other id goes to the transform dialog. A negative answer from that dialog becomes 0, so -1
// reaches the caller as 0.
int16_t RecordToolDialog(HWND owner, uint16_t templateId) {
  LastToolDialogTemplate = templateId;
  switch (templateId) {
    case kZoomDialog: return RunZoomDialog(owner);
    case IDD_RECTANGLE_TOOL: return RunRectangleDialog(owner);
    case IDD_FREEHAND_TOOL: return RunFreehandDialog(owner);
    case IDD_AUTOTRACE_TOOL: return RunAutotraceDialog(owner);
    case IDD_POLYGON_TOOL: return RunPolygonDialog(owner);
    case IDD_TEXT_ATTRIBUTES: return int16_t(RunTextDialog(IDD_TEXT_ATTRIBUTES, owner));
  }
  int16_t transform = RunTransformDialog(owner, templateId);
  return transform < 0 ? 0 : transform;
}

// The default answer to presentationRegistered. With it in place CreateCommandBar disables command
// 113 and leaves out command 490.
int16_t NotRegistered() { return 0; }

}  // namespace

// The initialisers are positional, so their order must follow the fields of BarHookTable.
// ResetBarHooks repeats the same three defaults, and the two lists have to stay equal.
BarHookTable BarHooks{SetCurrentTool, RecordToolDialog, NotRegistered};

void ResetBarHooks() {
  BarHooks = BarHookTable{SetCurrentTool, RecordToolDialog, NotRegistered};
  LastToolDialogTemplate = 0;
}

// Returns the number of characters copied, without the terminator. When the section or key is
// missing, the buffer receives defaultValue, cut to size.
int ReadBarSetting(const char* section, const char* key, const char* defaultValue, char* buffer, int size) {
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, kSettingsFile);
}

// Nothing is written while another program holds the settings file.
void WriteBarSetting(const char* section, const char* key, const char* value) {
  if (IsIniFileBusy()) return;
  WritePrivateProfileString(section, key, value, kSettingsFile);
}

int BarSizeClass(int screenHeight, bool smallIcons) {
  // Both limits are inclusive: a height of 350 gives class 1, 480 gives 2 and 600 gives 3. Small
  // icons lower the class by one but not below 1, so 600 lines with small icons give 2 and a 30 by
  // 22 cell.
  int sizeClass = screenHeight <= 350 ? 1 : screenHeight <= 480 ? 2 : 3;
  if (smallIcons && sizeClass > 1) --sizeClass;
  return sizeClass;
}

// Cell width and height in pixels for a size class. The strip bitmap picked by StripOf must have
// cells of this size, because BuildBar passes the same numbers as button size and strip cell size.
BarCell BarCellOfClass(int sizeClass) {
  switch (sizeClass) {
    case 1: return BarCell{30, 16};
    case 2: return BarCell{30, 22};
  }
  return BarCell{37, 27};
}

namespace {

// ---- Settings ---------------------------------------------------------------------

struct BarSettings {
  uint8_t mode;
  uint16_t visible;
  int16_t x, y;
  uint8_t columns;
};

// Brings a saved coordinate back onto the screen. On a screen 640 wide, -20 becomes 50 and 700
// becomes 590, while 300 is kept.
int ClampPosition(int value, int screen) {
  if (value < 0) return kPositionMargin;
  if (value > screen) return screen - kPositionMargin;
  return value;
}

// Reads one bar's section, with a usable value for each key that is missing or unreadable. A bar
// that is not hideable ignores the Hidden key and is always reported visible.
BarSettings ReadSettings(const char* section, const char* defaultPosition, bool hideable) {
  BarSettings s{};
  char text[64];
  ReadBarSetting(section, kStateKey, kAttached, text, sizeof text);
  // The comparison ignores case, and text other than "Attached" means floating.
  s.mode = lstrcmpi(text, kAttached) == 0 ? IBM_ATTACHED : IBM_FLOATING;
  s.visible = 1;
  if (hideable) {
    ReadBarSetting(section, kHiddenKey, kNo, text, sizeof text);
    s.visible = lstrcmpi(text, kYes) == 0 ? 0 : 1;
  }
  int x = 0, y = 0;
  ReadBarSetting(section, kPositionKey, defaultPosition, text, sizeof text);
  // Both numbers must parse. With only "70" stored, x has already been set to 70, but the default
  // position then replaces both values.
  if (std::sscanf(text, "%d %d", &x, &y) != 2) std::sscanf(defaultPosition, "%d %d", &x, &y);
  s.x = int16_t(ClampPosition(x, GetSystemMetrics(SM_CXSCREEN)));
  s.y = int16_t(ClampPosition(y, GetSystemMetrics(SM_CYSCREEN)));
  int columns = 0;
  ReadBarSetting(section, kColumnsKey, kDefaultColumns, text, sizeof text);
  if (std::sscanf(text, "%d", &columns) != 1) columns = 2;
  // Clamping comes before the narrowing to uint8_t, so a stored 300 becomes 17 instead of wrapping
  // round, and 0 becomes 1.
  s.columns = uint8_t(std::clamp(columns, 1, 17));
  return s;
}

// Saves what the bar engine reports now, not what ReadSettings loaded, so moves and mode changes
// made since then are kept. Nothing is written when the engine does not know the bar.
void WriteSettings(uint16_t barId, const char* section, bool hideable) {
  IconBarRequest rq{};
  rq.barId = barId;
  if (IconBarCommand(IB_GET_BAR_STATE, &rq) != 0) return;
  bool floating = rq.mode == IBM_FLOATING;
  WriteBarSetting(section, kStateKey, floating ? kFloating : kAttached);
  // Position and columns are written just for a floating bar. An attached bar leaves the stored
  // values alone, so the last floating place survives while the bar is attached.
  if (floating) {
    char text[32];
    std::snprintf(text, sizeof text, "%d %d", rq.floatX, rq.floatY);
    WriteBarSetting(section, kPositionKey, text);
    std::snprintf(text, sizeof text, "%d", rq.columns);
    WriteBarSetting(section, kColumnsKey, text);
  }
  // The key says hidden while the flag says visible, so the two are inverted here, as they are in
  // ReadSettings.
  if (hideable) WriteBarSetting(section, kHiddenKey, rq.flag ? kNo : kYes);
}

bool SmallIcons() {
  char text[16];
  ReadBarSetting(kPreferences, kSmallIcons, kOff, text, sizeof text);
  // Text other than "Off" switches small icons on, and a missing key counts as "Off".
  return lstrcmpi(text, kOff) != 0;
}

// ---- Building a bar -------------------------------------------------------------------

struct ButtonEntry {
  uint16_t command;
  uint16_t glyphRow;
  uint8_t marginTop, marginLeft, marginRight;
  uint8_t state;
};

// What differs between the two bars, gathered by CreateCommandBar and CreateToolbox and only read
// by BuildBar.
struct BarSetup {
  HWND frame;
  IconBarCallback callback;
  BarSettings settings;
  BarCell cell;
  UINT strip;
  uint8_t kind;
  uint8_t group;
  uint8_t orientation;
  RECT attached;  // x, y, width, height in left, top, right, bottom
};

// Builds a bar in a fixed order: create the bar, add its buttons, create the window, then set its
// visibility. The result is the window, or null on failure with *barId at 0, provided the caller
// cleared it first, as both callers do through DeleteBar.
HWND BuildBar(const BarSetup& setup, const ButtonEntry* buttons, size_t count, uint16_t* barId) {
  IconBarRequest rq{};
  rq.parent = setup.frame;
  rq.flag = setup.settings.visible;
  rq.callback = setup.callback;
  rq.mode = setup.settings.mode;
  rq.cellWidth = setup.cell.width;
  rq.cellHeight = setup.cell.height;
  rq.attachedX = setup.attached.left;
  rq.attachedY = setup.attached.top;
  rq.attachedWidth = setup.attached.right;
  rq.attachedHeight = setup.attached.bottom;
  rq.orientation = setup.orientation;
  rq.floatX = setup.settings.x;
  rq.floatY = setup.settings.y;
  rq.columns = setup.settings.columns;
  if (IconBarCommand(IB_CREATE, &rq) != 0) return HWND();
  *barId = rq.barId;
  // One strip serves all buttons of the bar. It is owned here, so it is deleted after the loop,
  // whether or not each button could be added.
  HBITMAP strip = LoadBitmap(AppInstance, MAKEINTRESOURCE(setup.strip));
  for (size_t i = 0; i < count; ++i) {
    const ButtonEntry& b = buttons[i];
    IconBarRequest add{};
    add.barId = *barId;
    add.command = b.command;
    add.kind = setup.kind;
    add.state = b.state;
    add.buttonWidth = setup.cell.width;
    add.buttonHeight = setup.cell.height;
    add.group = setup.group;
    add.marginTop = b.marginTop;
    add.marginLeft = b.marginLeft;
    add.marginRight = b.marginRight;
    add.strip = strip;
    add.glyphRow = b.glyphRow;
    add.stripCellWidth = setup.cell.width;
    add.stripCellHeight = setup.cell.height;
    IconBarCommand(IB_ADD_BUTTON, &add);  // a button whose glyph cannot be made is left out
  }
  if (strip) DeleteObject(strip);
  IconBarRequest make{};
  make.barId = *barId;
  if (IconBarCommand(IB_CREATE_WINDOW, &make) != 0) {
    // The bar already exists in the engine at this point, so it is deleted again; otherwise a bar
    // without a window would remain under an id that nobody keeps.
    IconBarCommand(IB_DELETE, &make);
    *barId = 0;
    return HWND();
  }
  // The same request is reused: it already carries the bar id, and flag now holds the wanted
  // visibility.
  make.flag = setup.settings.visible;
  IconBarCommand(IB_SET_VISIBLE, &make);
  return IconBarWindow(*barId);
}

// The strips for the three size classes must have consecutive resource ids, smallest first. Class
// 1 gives the base id and class 3 the base id plus 2.
UINT StripOf(UINT smallest, int sizeClass) { return smallest + UINT(sizeClass - 1); }

int LargerScreenSide() { return std::max(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); }

BarCell CurrentCell(int* sizeClass) {
  *sizeClass = BarSizeClass(GetSystemMetrics(SM_CYSCREEN), SmallIcons());
  return BarCellOfClass(*sizeClass);
}

// Does nothing for id 0, so it can be called before a bar was ever created and twice in a row.
// Clearing the id afterwards is what makes the second call harmless.
void DeleteBar(uint16_t* barId) {
  if (!*barId) return;
  IconBarRequest rq{};
  rq.barId = *barId;
  IconBarCommand(IB_DELETE, &rq);
  *barId = 0;
}

// ---- Reports both bars share ---------------------------------------------------------

HWND CurrentViewWindow() {
  // The slot number is checked against the table before it is used as an index, and a slot not in
  // use gives null, so callers need to test just the window.
  if (CurrentViewSlot < 0 || CurrentViewSlot >= kViewSlotCount) return HWND();
  const ViewSlot& v = ViewSlots[CurrentViewSlot];
  return v.inUse ? v.window : HWND();
}

void ShowHint(int16_t command) {
  // The hint of a button is string 7000 + its command id, shown for 3000 ms.
  if (command >= 0) ShowCaptionHint(command, 1);
}

// A key typed while a bar has the focus is meant for the drawing. The focus moves to the current
// view first, so the following keys go there directly, and then this character is delivered.
// Without a view it is dropped.
void PassCharacter(int16_t character) {
  HWND view = CurrentViewWindow();
  if (!view) return;
  SetFocus(view);
  // Going through uint16_t keeps a negative character code from being widened with its sign bits.
  SendMessage(view, WM_CHAR, WPARAM(uint16_t(character)), 0);
}

// ---- Toolbox ------------------------------------------------------------------------

struct ToolDialog {
  int16_t tool;
  uint16_t templateId;
};
// Tools that are not listed have no dialog, and OpenToolDialog ignores a double click on them.
constexpr ToolDialog kToolDialogs[] = {
    {kToolSelection, 2108}, {kToolText, 2063},   {kToolFreehand, 2104}, {kToolRectangle, 2105},
    {kToolPolygon, 2106},   {kToolAutotrace, 2107}, {kToolRotate, 2109}, {kToolSkew, 2110},
    {kToolMirror, 2111},    {kToolZoom, kZoomDialog},
};
constexpr int16_t kZoomFirstResult = 100;
constexpr int16_t kZoomLastResult = 110;
constexpr int16_t kZoomShowPage = 111;

// Turns the zoom dialog's answer into a change of the current view. Answers 100 to 110 become zoom
// steps 0 to 10, 111 fits the page, and other values, such as 0, change nothing.
void ApplyZoomResult(int16_t result) {
  int16_t slot = CurrentViewSlot;
  if (slot < 0 || slot >= kViewSlotCount || !ViewSlots[slot].inUse) return;
  if (result >= kZoomFirstResult && result <= kZoomLastResult) {
    // The middle of the drawing area stays the centre of the new zoom. With left 20 and right 420
    // the device x is 220, which is converted to page units before the zoom changes.
    const WordRect& d = ViewSlots[slot].drawing;
    short centre[2];
    DeviceToPagePoint(slot, short((d.left + d.right) / 2), short((d.top + d.bottom) / 2), centre);
    SetViewZoom(short(result - kZoomFirstResult), centre[0], centre[1], slot);
  } else if (result == kZoomShowPage) {
    ZoomToFit(slot);
  }
}

void OpenToolDialog(int16_t tool, HWND frame) {
  const ToolDialog* d = std::find_if(std::begin(kToolDialogs), std::end(kToolDialogs),
                                     [&](const ToolDialog& t) { return t.tool == tool; });
  if (d == std::end(kToolDialogs)) return;
  if (tool == kToolText) FinishToolAction();  // the text tool's open edit ends before its attributes change
  // Both bars stay disabled while the dialog runs, so a click on them cannot select another tool
  // or open a second dialog. The call that enables them must follow on each path after this one.
  EnableButtonBars(FALSE);
  int16_t result = BarHooks.runToolDialog(frame, d->templateId);
  EnableButtonBars(TRUE);
  if (tool == kToolZoom) ApplyZoomResult(result);
}

HWND BarFrame(uint16_t barId) {
  HWND w = IconBarWindow(barId);
  if (!w) return HWND();
  // An attached bar is a child window and has the frame as its parent; a floating one is a popup,
  // and there the frame is its owner. The style is read on each call because the bar can change
  // mode.
  return (GetWindowLong(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : GetWindow(w, GW_OWNER);
}

void ToolboxCallback(int16_t code, int16_t value) {
  switch (code) {
    case IBN_CLICK:
      // Button values are tool ids, and values outside the toolbox's range are ignored before they
      // reach the selectTool hook.
      if (value < kToolSelection || value > kLastToolboxTool) return;
      BarHooks.selectTool(value);
      RememberDrawingTool(value);
      return;
    case IBN_DOUBLE_CLICK: OpenToolDialog(value, BarFrame(ToolboxIconBar)); return;
    case IBN_HOVER: ShowHint(value); return;
    case IBN_CHAR: PassCharacter(value); return;
    // The toolbox is not hideable, so its Hidden key is neither written here nor read by
    // CreateToolbox.
    case IBN_SAVE: WriteSettings(ToolboxIconBar, kToolboxSection, false); return;
  }
}

// ---- Command icon bar ---------------------------------------------------------------

struct FoundWindow {
  HWND window;
};

// EnumWindows calls this for each top-level window. The title only has to begin with the expected
// text, so a document name after it does no harm. Returning FALSE ends the search at the first
// visible match, which is left in the FoundWindow behind param.
BOOL FindPresentationWindow(HWND window, LPARAM param) {
  char title[64];
  int n = GetWindowText(window, title, sizeof title);
  size_t prefix = std::strlen(kPresentationTitle);
  if (n >= int(prefix) && std::strncmp(title, kPresentationTitle, prefix) == 0 && IsWindowVisible(window)) {
    reinterpret_cast<FoundWindow*>(param)->window = window;
    return FALSE;
  }
  return TRUE;
}

void StartPresentationProgram() {
  FoundWindow found{};
  EnumWindows(FindPresentationWindow, LPARAM(reinterpret_cast<uintptr_t>(&found)));
  if (found.window) {
    // A minimized window is restored first, since bringing an icon to the top would not open it.
    if (IsIconic(found.window)) ShowWindow(found.window, SW_RESTORE);
    BringWindowToTop(found.window);
    return;
  }
  // The server's command line comes from the registration database, which
  // the program does not reach yet; without it there is nothing to start.
}

void SendCommand(uint16_t command) {
  HWND frame = BarFrame(CommandIconBar);
  if (!frame) return;
  // SendMessage returns only when the frame has finished the command, so the bars stay disabled
  // for its whole duration, including a dialog it may open.
  EnableButtonBars(FALSE);
  SendMessage(frame, WM_COMMAND, command, 0);
  EnableButtonBars(TRUE);
}

void CommandBarCallback(int16_t code, int16_t value) {
  switch (code) {
    case IBN_CLICK:
      // The focus goes back to the view before the command runs, so that keys typed afterwards
      // reach the drawing and not the bar.
      if (HWND view = CurrentViewWindow()) SetFocus(view);
      if (uint16_t(value) == kNoCommand) return;
      if (uint16_t(value) == kPresentationCommand) return StartPresentationProgram();
      SendCommand(uint16_t(value));
      return;
    case IBN_HOVER: ShowHint(value); return;
    case IBN_CHAR: PassCharacter(value); return;
    case IBN_SAVE: WriteSettings(CommandIconBar, kIconbarSection, true); return;
  }
}

constexpr uint8_t kIconTopMargin = 2;
constexpr uint8_t kGroupGap = 8;
constexpr uint8_t kToolGroupGap = 8;

}  // namespace

HWND CreateCommandBar(HWND frame) {
  InstallIconBarServices();  // the drawing model's button calls must reach these bars
  RegisterBarBitmaps();
  RegisterIconBarClass(AppInstance);
  // Creating the bar again replaces the old one. This also sets the id to 0, which BuildBar relies
  // on when it fails early.
  DeleteBar(&CommandIconBar);
  int sizeClass;
  BarCell cell = CurrentCell(&sizeClass);
  bool presentation = BarHooks.presentationRegistered() != 0;
  // The space before the first button is nearly one cell: 28 pixels for a 30 pixel cell, 35 for a
  // 37 pixel one.
  const uint8_t lead = uint8_t(cell.width - 2);
  // Rows are in the order of the bar. The second number is the glyph row and does not follow that
  // order: command 477 stands near the end but uses row 0. The entry for 490 must remain last,
  // because it is left out by shortening the count.
  const ButtonEntry buttons[] = {
      {101, 1, kIconTopMargin, lead, 0, IBS_UP},
      {103, 3, kIconTopMargin, 0, 0, IBS_UP},
      {106, 4, kIconTopMargin, 0, kGroupGap, IBS_UP},
      {260, 5, kIconTopMargin, 0, 0, IBS_UP},
      {261, 6, kIconTopMargin, 0, 0, IBS_UP},
      {262, 7, kIconTopMargin, 0, 0, IBS_UP},
      {263, 8, kIconTopMargin, 0, 0, IBS_UP},
      {264, 9, kIconTopMargin, 0, kGroupGap, IBS_UP},
      {126, 10, kIconTopMargin, 0, 0, IBS_UP},
      {127, 11, kIconTopMargin, 0, 0, IBS_UP},
      {135, 12, kIconTopMargin, 0, 0, IBS_UP},
      {128, 13, kIconTopMargin, 0, 0, IBS_UP},
      {129, 14, kIconTopMargin, 0, 0, IBS_UP},
      {136, 15, kIconTopMargin, 0, 0, IBS_UP},
      {137, 16, kIconTopMargin, 0, kGroupGap, IBS_UP},
      {111, 18, kIconTopMargin, 0, 0, IBS_UP},
      {kSymbolLibraryCommand, 17, kIconTopMargin, 0, 0, presentation ? IBS_UP : IBS_DISABLED},
      {477, 0, kIconTopMargin, kGroupGap, 0, IBS_UP},
      {kPresentationCommand, 2, kIconTopMargin, 0, 0, IBS_UP},
  };
  BarSetup setup{};
  setup.frame = frame;
  setup.callback = CommandBarCallback;
  setup.settings = ReadSettings(kIconbarSection, "50 50", true);
  setup.cell = cell;
  setup.strip = StripOf(IDB_ICONBAR_SMALL, sizeClass);
  setup.kind = IBK_PUSH;
  setup.group = kNoRadioGroup;
  setup.orientation = 0;
  // The larger screen side is used as the length, so the bar covers the frame's width on either
  // screen shape. With a 22 pixel cell the height is 26.
  setup.attached = RECT{0, 0, int16_t(LargerScreenSide()), int16_t(cell.height + kAttachedExtra)};
  // Without the class 18 of the 19 entries are passed on. Command 113 is still shown then, but
  // disabled.
  size_t count = std::size(buttons) - (presentation ? 0 : 1);  // 490 exists only with the class
  return BuildBar(setup, buttons, count, &CommandIconBar);
}

HWND CreateToolbox(HWND frame) {
  InstallIconBarServices();
  RegisterBarBitmaps();
  RegisterIconBarClass(AppInstance);
  DeleteBar(&ToolboxIconBar);
  int sizeClass;
  BarCell cell = CurrentCell(&sizeClass);
  const int16_t tools[] = {kToolSelection, kToolSelectPoints, kToolText,    kToolFreehand, kToolPen,
                           kToolLine,      kToolArc,           kToolRectangle, kToolOval,   kToolPolygon,
                           kToolAutotrace, kToolRotate,        kToolSkew,    kToolMirror,   kToolZoom};
  ButtonEntry buttons[std::size(tools)];
  for (size_t i = 0; i < std::size(tools); ++i) {
    int16_t t = tools[i];
    bool startsGroup = t == kToolText || t == kToolAutotrace || t == kToolRotate || t == kToolZoom;
    // The tool id serves both as command and as glyph row, so the rows of the toolbox strip have
    // to be in tool id order.
    buttons[i] = ButtonEntry{uint16_t(t), uint16_t(t), startsGroup ? kToolGroupGap : uint8_t(0), 0, 0, IBS_UP};
  }
  BarSetup setup{};
  setup.frame = frame;
  setup.callback = ToolboxCallback;
  setup.settings = ReadSettings(kToolboxSection, "590 50", false);
  setup.cell = cell;
  setup.strip = StripOf(IDB_TOOLBOX_SMALL, sizeClass);
  // Radio buttons in one group, so that one tool at a time appears pressed; the command bar uses
  // push buttons without a group.
  setup.kind = IBK_RADIO;
  setup.group = 0;
  setup.orientation = 1;
  // The toolbox starts below the icon bar, at the same cell height plus 4 that CreateCommandBar
  // uses. PlaceAttachedToolbox moves it later when the layout changes.
  setup.attached = RECT{0, int16_t(cell.height + kAttachedExtra), int16_t(cell.width - 1), int16_t(LargerScreenSide())};
  return BuildBar(setup, buttons, std::size(buttons), &ToolboxIconBar);
}

void DestroyButtonBars() {
  DeleteBar(&ToolboxIconBar);
  DeleteBar(&CommandIconBar);
  IconBarRequest rq{};
  // The shared resources are released last, after both bars that may use them are gone.
  IconBarCommand(IB_FREE_SHARED, &rq);
}

// Reports the room the attached bars take from the frame. A bar that does not exist, or whose
// query fails, leaves its field at 0.
ButtonBarSpace ButtonBarLayout() {
  ButtonBarSpace space{};
  IconBarRequest rq{};
  rq.barId = ToolboxIconBar;
  if (ToolboxIconBar && IconBarCommand(IB_ATTACHED_SIZE, &rq) == 0) space.toolboxWidth = rq.attachedWidth;
  // The request is cleared because the first command may have filled its fields.
  rq = IconBarRequest{};
  rq.barId = CommandIconBar;
  // Only a visible, attached icon bar takes room. Its height counts one pixel more, so 26 is
  // reported as 27.
  if (CommandIconBar && IconBarCommand(IB_GET_BAR_STATE, &rq) == 0 && rq.flag && rq.mode == IBM_ATTACHED)
    space.iconBarHeight = int16_t(rq.attachedHeight + 1);
  return space;
}

// Moves the attached toolbox to height y in the frame; a floating or missing one is left alone.
// The position and size are stored in the engine first, then the window itself is moved.
void PlaceAttachedToolbox(int16_t y) {
  IconBarRequest rq{};
  rq.barId = ToolboxIconBar;
  if (!ToolboxIconBar || IconBarCommand(IB_GET_BAR_STATE, &rq) != 0 || rq.mode != IBM_ATTACHED) return;
  // An x of -1 puts the leftmost pixel column outside the parent's client area. SetWindowPos below
  // must use the same value.
  rq.attachedX = -1;
  rq.attachedY = y;
  IconBarCommand(IB_SET_POSITION, &rq);
  rq.attachedHeight = int16_t(LargerScreenSide());
  IconBarCommand(IB_SET_SIZE, &rq);
  if (HWND w = IconBarWindow(ToolboxIconBar))
    SetWindowPos(w, HWND(), -1, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// OpenToolDialog and SendCommand call this in pairs around work that must not be interrupted by
// the bars. A bar without a window is passed over.
void EnableButtonBars(BOOL enable) {
  for (uint16_t id : {CommandIconBar, ToolboxIconBar})
    if (HWND w = IconBarWindow(id)) EnableWindow(w, enable);
}
