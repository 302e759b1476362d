// The bar engine's operations: the bar set, the layouts, button states and
// the reports to each bar's owner.
#include "app/bars/iconbar.h"

#include <algorithm>
#include <cstring>

#include "app/bars/iconbarengine.h"
#include "base/frameservices.h"
#include "base/res/strings.h"

namespace {

constexpr uint16_t kOk = 0;
constexpr uint16_t kFailed = 1;
constexpr char kIconBarClass[] = "ICONBAR";

// The program's one bar set.
std::vector<IconBar>& Bars() {
  // The vector holds the bars by value, so adding or deleting a bar can move them all: an IconBar
  // pointer or reference is good until the set next changes.
  static std::vector<IconBar> bars;
  return bars;
}

// The owner may call the engine again from its callback and change the set. Code that goes on
// after a Notify must look its bar up again by id.
void Notify(const IconBar& bar, int16_t code, int16_t value) {
  if (bar.callback) bar.callback(code, value);
}

// ---- Layout -------------------------------------------------------------------

struct FrameMetrics {
  int band;        // m: width of the side bands
  int bandHeight;  // r: height of the top and bottom bands
  int caption;     // c: height of the caption strip
  int closeWidth;
};

FrameMetrics FloatingMetrics() {
  FrameMetrics fm;
  fm.band = GetSystemMetrics(SM_CXFRAME) - 1;
  fm.bandHeight = GetSystemMetrics(SM_CYFRAME) - 1;
  fm.caption = GetSystemMetrics(SM_CYSIZE) / 2;
  fm.closeWidth = GetSystemMetrics(SM_CXSIZE) * 3 / 4 + GetSystemMetrics(SM_CXFRAME);
  return fm;
}

int RowsOf(const IconBar& bar) {
  // Rounds up: highest 10 in 4 columns is 13 / 4, so 3 rows. An empty bar still gets one row.
  int rows = (bar.highest + bar.columns - 1) / bar.columns;
  return std::max(1, rows);
}

// Computes the floating window's size and its five rectangles.
void LayOutFloating(IconBar& bar) {
  bar.columns = std::clamp<uint8_t>(bar.columns, 1, kMaxColumns);
  FrameMetrics fm = FloatingMetrics();
  // Neighbouring cells share a border pixel, so each adds its width less one and the last border
  // is added once: 3 columns of 24 with bands of 3 give 6 + 69 + 1 = 76.
  int gridWidth = (bar.cellWidth - 1) * bar.columns;
  int gridHeight = RowsOf(bar) * (bar.cellHeight - 1);
  int width = 2 * fm.band + gridWidth + 1;
  int height = fm.caption + 2 * GetSystemMetrics(SM_CYFRAME) + gridHeight - (fm.caption % 2 == 0 ? 1 : 0);
  bar.floatWidth = int16_t(width);
  bar.floatHeight = int16_t(height);
  bar.whole = RECT{0, 0, int16_t(width), int16_t(height)};
  bar.inner = RECT{int16_t(fm.band), int16_t(fm.bandHeight), int16_t(width - fm.band), int16_t(height - fm.bandHeight)};
  int captionTop = fm.bandHeight;
  int captionBottom = captionTop + fm.caption;
  // A narrow bar cuts the close box off at the right band. The caption then starts on the box's
  // last column, so the two share a border.
  bar.closeBox = RECT{int16_t(fm.band), int16_t(captionTop), int16_t(std::min(width - fm.band, fm.closeWidth)),
                      int16_t(captionBottom + 1)};
  bar.caption = RECT{int16_t(bar.closeBox.right - 1), int16_t(captionTop), int16_t(width - fm.band),
                     int16_t(captionBottom + 1)};
  bar.grid = RECT{int16_t(fm.band), int16_t(captionBottom), int16_t(fm.band + gridWidth + 1),
                  int16_t(captionBottom + gridHeight + 1)};
}

RECT FloatingCell(const IconBar& bar, const IconButton& b) {
  // Numbers start at 1 and run row by row: number 5 in 3 columns is column 1 of row 1, counting
  // from 0.
  int col = (b.number - 1) % bar.columns;
  int row = (b.number - 1) / bar.columns;
  int x = bar.grid.left + col * (bar.cellWidth - 1);
  int y = bar.grid.top + row * (bar.cellHeight - 1);
  return RECT{int16_t(x), int16_t(y), int16_t(x + b.cellWidth), int16_t(y + b.cellHeight)};
}

// Buttons follow each other along the bar, each advanced by its margins and
// its cell less the shared pixel; a missing number leaves an empty cell.
RECT AttachedCell(const IconBar& bar, const IconButton& target) {
  int along = 0;
  uint8_t next = 1;
  const bool row = bar.orientation == kOrientationRow;
  for (const IconButton& b : bar.buttons) {
    // Needs the buttons in rising number order, which AddButton keeps. Cells 24 wide without
    // margins put button 1 at 0 and along at 23; if number 2 is missing, its gap of 23 puts button
    // 3 at 46.
    along += (b.number - next) * ((row ? bar.cellWidth : bar.cellHeight) - 1);
    next = uint8_t(b.number + 1);
    along += row ? b.marginLeft : b.marginTop;
    // Compared by address, so target must be an element of bar.buttons; a copy would give the
    // empty rectangle at the end.
    if (&b == &target) {
      int x = row ? along : b.marginLeft;
      int y = row ? b.marginTop : along;
      return RECT{int16_t(x), int16_t(y), int16_t(x + b.cellWidth), int16_t(y + b.cellHeight)};
    }
    along += (row ? b.cellWidth : b.cellHeight) - 1 + (row ? b.marginRight : b.marginBottom);
  }
  return RECT{};
}

// ---- Windows ------------------------------------------------------------------

HWND CreateBarWindow(IconBar& bar) {
  if (bar.mode == IBM_FLOATING) {
    // The size of a floating window follows from its grid, so the layout must come before the
    // window; an attached bar uses the size it was given.
    LayOutFloating(bar);
    return CreateWindow(kIconBarClass, "", WS_POPUP | WS_CLIPSIBLINGS, bar.floatX, bar.floatY, bar.floatWidth,
                        bar.floatHeight, bar.parent, HMENU(), AppInstance, nullptr);
  }
  return CreateWindow(kIconBarClass, "", WS_CHILD | WS_CLIPSIBLINGS, bar.attachedX, bar.attachedY, bar.attachedWidth,
                      bar.attachedHeight, bar.parent, HMENU(), AppInstance, nullptr);
}

void ShowBarWindow(const IconBar& bar) {
  if (bar.window) ShowWindow(bar.window, bar.visible ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void RepaintButton(const IconBar& bar, const IconButton& b) {
  // A hidden bar skips the painting, not the change: SetButtonState has stored the state already,
  // for a later paint to show.
  if (!bar.window || !bar.visible) return;
  HDC dc = GetDC(bar.window);
  if (!dc) return;
  PaintButton(bar, b, dc);
  ReleaseDC(bar.window, dc);
}

void SetButtonState(const IconBar& bar, IconButton& b, uint8_t state) {
  b.state = state;
  RepaintButton(bar, b);
}

// ---- Operations -----------------------------------------------------------------

uint16_t LowestFreeId() {
  // Starts at 1 because 0 means no bar in FindBar. The id of a deleted bar can be given out again.
  for (uint16_t id = 1;; ++id)
    if (!FindBar(id)) return id;
}

uint16_t CreateBar(IconBarRequest* rq) {
  IconBar bar{};
  bar.id = LowestFreeId();
  bar.parent = rq->parent;
  bar.visible = rq->flag;
  bar.callback = rq->callback;
  bar.mode = rq->mode;
  bar.cellWidth = rq->cellWidth;
  bar.cellHeight = rq->cellHeight;
  bar.orientation = rq->orientation;
  bar.attachedX = rq->attachedX;
  bar.attachedY = rq->attachedY;
  bar.attachedWidth = rq->attachedWidth;
  bar.attachedHeight = rq->attachedHeight;
  bar.floatX = rq->floatX;
  bar.floatY = rq->floatY;
  bar.columns = std::clamp<uint8_t>(rq->columns, 1, kMaxColumns);
  Bars().push_back(bar);
  rq->barId = bar.id;
  return kOk;
}

uint16_t AddButton(IconBar& bar, const IconBarRequest* rq) {
  IconButton b{};
  // Number 0 in the request asks for the place after the last button; past 255 the byte wraps to
  // 0, which is refused.
  b.number = rq->button ? rq->button : uint8_t(bar.highest + 1);
  if (b.number == 0) return kFailed;  // the bar is full
  b.command = rq->command;
  b.group = rq->group;
  b.marginTop = rq->marginTop;
  b.marginBottom = rq->marginBottom;
  b.marginLeft = rq->marginLeft;
  b.marginRight = rq->marginRight;
  b.kind = rq->kind;
  b.state = rq->state;
  b.cellWidth = rq->buttonWidth;
  b.cellHeight = rq->buttonHeight;
  b.stripCellWidth = rq->stripCellWidth;
  b.stripCellHeight = rq->stripCellHeight;
  b.glyph = CutGlyphRow(rq->strip, rq->glyphRow, rq->stripCellWidth, rq->stripCellHeight);
  // Checked before any renumbering, so a failed cut leaves the bar as it was. The glyph belongs to
  // the bar once the button is in, and DeleteBar frees it.
  if (!b.glyph) return kFailed;
  // A number that is taken moves the buttons from it onwards up by one.
  for (IconButton& other : bar.buttons)
    if (other.number >= b.number) ++other.number;
  // Keeps the list sorted: adding 2 to 1, 2, 3 first makes 1, 3, 4 and the new button goes in
  // before 3. highest is then the last button's number.
  auto at = std::find_if(bar.buttons.begin(), bar.buttons.end(),
                         [&](const IconButton& o) { return o.number > b.number; });
  bar.buttons.insert(at, b);
  bar.highest = bar.buttons.back().number;
  return kOk;
}

uint16_t CreateWindowOfBar(IconBar& bar) {
  if (bar.window) return kOk;
  HWND w = CreateBarWindow(bar);
  if (!w) return kFailed;
  bar.window = w;
  return kOk;
}

uint16_t SetPosition(IconBar& bar, const IconBarRequest* rq) {
  // Only the position of the current mode is stored; the other mode keeps its own, ready for
  // SetMode. The window itself is not moved here.
  if (bar.mode == IBM_FLOATING) {
    bar.floatX = rq->floatX;
    bar.floatY = rq->floatY;
  } else {
    bar.attachedX = rq->attachedX;
    bar.attachedY = rq->attachedY;
  }
  return kOk;
}

// Floating: the width chooses the columns (never more than the highest
// button number, so no column stays empty) and the size snaps to the grid.
uint16_t SetSize(IconBar& bar, IconBarRequest* rq) {
  if (bar.mode != IBM_FLOATING) {
    bar.attachedWidth = rq->attachedWidth;
    bar.attachedHeight = rq->attachedHeight;
    return kOk;
  }
  FrameMetrics fm = FloatingMetrics();
  // Undoes the width sum of LayOutFloating: a wish of 100 with bands of 3 and cells of 24 is 93 /
  // 23, so 4 columns if there are that many buttons, and the request gets back 99.
  int columns = (rq->floatWidth - 2 * fm.band - 1) / std::max(1, bar.cellWidth - 1);
  int limit = std::clamp<int>(bar.highest, 1, kMaxColumns);
  bar.columns = uint8_t(std::clamp(columns, 1, limit));
  LayOutFloating(bar);
  rq->floatWidth = bar.floatWidth;
  rq->floatHeight = bar.floatHeight;
  return kOk;
}

uint16_t SetMode(IconBar& bar, uint8_t mode) {
  if (mode == bar.mode && bar.window) return kOk;
  HWND old = bar.window;
  uint8_t oldMode = bar.mode;
  if (old) ShowWindow(old, SW_HIDE);
  bar.mode = mode;
  bar.window = HWND();  // the new window's creation messages are not the bar's yet
  HWND created = CreateBarWindow(bar);
  if (!created) {
    // Failure puts the old mode and window back and shows it again, so the caller still has its
    // bar.
    bar.mode = oldMode;
    bar.window = old;
    ShowBarWindow(bar);
    return kFailed;
  }
  bar.window = created;
  bar.active = 0;
  // The old window goes after bar.window names the new one, so messages from its destruction no
  // longer match this bar in BarOfWindow.
  if (old) DestroyWindow(old);
  ShowBarWindow(bar);
  return kOk;
}

uint16_t DeleteBar(uint16_t id) {
  IconBar* bar = FindBar(id);
  if (!bar) return kFailed;
  Notify(*bar, IBN_SAVE, 0);
  ForgetPressOnBar(id);
  // The owner may have looked the bar up again; find it anew.
  bar = FindBar(id);
  if (!bar) return kOk;
  HWND w = bar->window;
  for (IconButton& b : bar->buttons)
    if (b.glyph) DeleteObject(b.glyph);
  std::vector<IconBar>& bars = Bars();
  // The record goes before the window: messages sent by DestroyWindow then find no bar. bar and
  // its buttons must not be used after the erase, which is why the handle was copied.
  bars.erase(bars.begin() + (bar - bars.data()));
  if (w) DestroyWindow(w);
  return kOk;
}

uint16_t HitTest(IconBar& bar, IconBarRequest* rq) {
  POINT p{rq->hitX, rq->hitY};
  rq->button = 0;
  rq->hitCode = IBH_NOTHING;
  if (bar.mode == IBM_FLOATING) {
    if (!PtInRect(&bar.whole, p)) return kOk;
    // The order decides shared pixels: the close box wins over the caption where they overlap, the
    // upper corners count as top, and the lower corners as left or right.
    if (PtInRect(&bar.closeBox, p)) rq->hitCode = IBH_CLOSE_BOX;
    else if (PtInRect(&bar.caption, p)) rq->hitCode = IBH_CAPTION;
    else if (p.y < bar.inner.top) rq->hitCode = IBH_TOP;
    else if (p.x < bar.inner.left) rq->hitCode = IBH_LEFT;
    else if (p.x >= bar.inner.right) rq->hitCode = IBH_RIGHT;
    else if (p.y >= bar.inner.bottom) rq->hitCode = IBH_BOTTOM;
    else if (PtInRect(&bar.grid, p)) rq->hitCode = IBH_BUTTONS;
  } else {
    rq->hitCode = IBH_BUTTONS;
  }
  if (rq->hitCode != IBH_BUTTONS) return kOk;
  // The search goes on after a hit, so where two cells overlap by their shared pixel the later
  // button wins. A point between buttons leaves number 0.
  for (const IconButton& b : bar.buttons) {
    RECT cell = ButtonCell(bar, b);
    if (PtInRect(&cell, p)) {
      rq->button = b.number;
      rq->kind = b.kind;
      rq->state = b.state;
      rq->command = b.command;
    }
  }
  return kOk;
}

uint8_t PressedState(const IconButton& b) {
  switch (b.kind) {
    case IBK_PUSH: return IBS_PRESSED;
    case IBK_RADIO: return b.state == IBS_LATCHED ? IBS_LATCHED : IBS_PRESSED_LATCHED;
  }
  return IBS_PRESSED_LATCHED;
}

uint16_t Press(IconBar& bar, IconButton& b) {
  if (b.state == IBS_DISABLED) return kFailed;
  // Kept for ReleasedState, which needs to know whether a toggle was up before the press changed
  // its state.
  b.stateBeforePress = b.state;
  SetButtonState(bar, b, PressedState(b));
  return kOk;
}

// The button latches; every other latched or pressed button of its radio
// group goes up and its owner hears of it.
void ReleaseGroup(uint16_t barId, uint8_t group, uint8_t except) {
  if (group == kNoRadioGroup) return;
  IconBar* bar = FindBar(barId);
  // Counts by index and fetches the bar again after each report, because the owner's callback may
  // move or delete it; the loop then ends on null.
  for (size_t i = 0; bar && i < bar->buttons.size(); ++i) {
    IconButton& other = bar->buttons[i];
    if (other.number == except || other.group != group) continue;
    if (other.state == IBS_UP || other.state == IBS_DISABLED) continue;
    SetButtonState(*bar, other, IBS_UP);
    Notify(*bar, IBN_RADIO_UP, int16_t(other.command));
    bar = FindBar(barId);  // the owner may have changed the set
  }
}

uint8_t ReleasedState(const IconButton& b) {
  switch (b.kind) {
    case IBK_PUSH: return IBS_UP;
    // A toggle goes by its state before the press: up becomes latched, anything else becomes up.
    case IBK_TOGGLE: return b.stateBeforePress == IBS_UP ? IBS_LATCHED : IBS_UP;
  }
  return IBS_LATCHED;
}

uint16_t Release(IconBar& bar, IconButton& b, bool report) {
  if (b.state == IBS_DISABLED) return kFailed;
  // Copied first because ReleaseGroup calls the owner, after which bar and b may be gone.
  const uint16_t barId = bar.id;
  const uint8_t number = b.number;
  const uint8_t group = b.group;
  const uint16_t command = b.command;
  SetButtonState(bar, b, ReleasedState(b));
  // Lets a release without a press, as from SelectCommand, start from the state now shown: a
  // latched toggle goes up.
  b.stateBeforePress = b.state;
  if (b.kind == IBK_RADIO) ReleaseGroup(barId, group, number);
  if (!report) return kOk;
  if (IconBar* now = FindBar(barId)) Notify(*now, IBN_CLICK, int16_t(command));
  return kOk;
}

IconButton* ButtonOfCommand(IconBar& bar, uint16_t command) {
  for (IconButton& b : bar.buttons)
    if (b.command == command) return &b;
  return nullptr;
}

uint16_t GetBarState(const IconBar& bar, IconBarRequest* rq) {
  rq->mode = bar.mode;
  rq->flag = bar.visible;
  rq->attachedX = bar.attachedX;
  rq->attachedY = bar.attachedY;
  rq->attachedWidth = bar.attachedWidth;
  rq->attachedHeight = bar.attachedHeight;
  rq->floatX = bar.floatX;
  rq->floatY = bar.floatY;
  rq->floatWidth = bar.floatWidth;
  rq->floatHeight = bar.floatHeight;
  rq->columns = bar.columns;
  rq->orientation = bar.orientation;
  return kOk;
}

uint16_t SetActive(IconBar& bar, uint16_t active) {
  bar.active = active;
  // An attached bar has no frame to redraw; the flag is kept all the same.
  if (bar.mode != IBM_FLOATING || !bar.window) return kOk;
  HDC dc = GetDC(bar.window);
  if (!dc) return kOk;
  PaintFloatingFrame(bar, dc);
  ReleaseDC(bar.window, dc);
  return kOk;
}

uint16_t PaintBar(IconBar& bar, uint16_t focus) {
  if (!bar.window) return kFailed;
  bar.active = focus;
  HDC dc = GetDC(bar.window);
  if (!dc) return kFailed;
  PaintWholeBar(bar, dc);
  ReleaseDC(bar.window, dc);
  return kOk;
}

uint16_t ShowCloseMenu(IconBar& bar) {
  if (!bar.window || bar.mode != IBM_FLOATING) return kFailed;
  char text[64] = "&Close\tAlt+F4";
  if (HMENU system = GetSystemMenu(bar.parent, FALSE)) {
    char own[64];
    // Takes the parent's own wording for Close when its system menu has one. Both buffers are 64
    // bytes and GetMenuString ends the text within that size, so the copy fits.
    if (GetMenuString(system, SC_CLOSE, own, sizeof own, MF_BYCOMMAND) > 0) std::strcpy(text, own);
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return kFailed;
  AppendMenu(menu, MF_STRING, SC_CLOSE, text);
  POINT at{bar.closeBox.left, bar.closeBox.bottom};
  ClientToScreen(bar.window, &at);
  HDC dc = GetDC(bar.window);
  // The box stays inverted while the menu is open; painting the frame afterwards takes the
  // highlight off.
  if (dc) InvertRect(dc, &bar.closeBox);
  HWND window = bar.window;
  TrackPopupMenu(menu, TPM_LEFTALIGN, at.x, at.y, 0, window, nullptr);
  // The choice arrives as WM_COMMAND later; the bar may be gone by then.
  if (dc) {
    if (IconBar* still = BarOfWindow(window)) PaintFloatingFrame(*still, dc);
    ReleaseDC(window, dc);
  }
  DestroyMenu(menu);
  return kOk;
}

uint16_t ButtonOp(uint16_t op, IconBar& bar, IconBarRequest* rq) {
  IconButton* b = FindButton(bar, rq->button);
  if (!b) return kFailed;
  switch (op) {
    case IB_PAINT_BUTTON: RepaintButton(bar, *b); return kOk;
    case IB_GET_STATE: rq->state = b->state; return kOk;
    case IB_SET_STATE: SetButtonState(bar, *b, rq->state); return kOk;
    case IB_PRESS: return Press(bar, *b);
    case IB_RELEASE: return Release(bar, *b, true);
    case IB_DOUBLE_CLICK: Notify(bar, IBN_DOUBLE_CLICK, int16_t(b->command)); return kOk;
    case IB_COMMAND_OF: rq->command = b->command; return kOk;
  }
  return kFailed;
}

// Moves the latch to the command's button as a click would, without the
// click report: the caller is the one who selected the tool.
uint16_t SelectCommand(IconBar& bar, uint16_t command) {
  IconButton* b = ButtonOfCommand(bar, command);
  if (!b) return kFailed;
  return Release(bar, *b, false);
}

uint16_t Hover(IconBar& bar, IconBarRequest* rq) {
  if (HitTest(bar, rq) != kOk || rq->hitCode != IBH_BUTTONS) return kFailed;
  IconButton* b = FindButton(bar, rq->button);
  // Over the button area but on no button, number 0 finds nothing and the owner hears -1.
  Notify(bar, IBN_HOVER, b ? int16_t(b->command) : int16_t(-1));
  return kOk;
}

uint16_t BarOp(uint16_t op, IconBar& bar, IconBarRequest* rq) {
  switch (op) {
    case IB_ADD_BUTTON: return AddButton(bar, rq);
    case IB_CREATE_WINDOW: return CreateWindowOfBar(bar);
    case IB_SET_POSITION: return SetPosition(bar, rq);
    case IB_SET_SIZE: return SetSize(bar, rq);
    case IB_SET_MODE: return SetMode(bar, rq->mode);
    // Passes the id, not the reference, since the callback and the erase in DeleteBar can both
    // make the reference stale.
    case IB_DELETE: return DeleteBar(bar.id);
    case IB_PAINT: return PaintBar(bar, rq->flag);
    case IB_HIT_TEST: return HitTest(bar, rq);
    case IB_CLOSE_MENU:
    case IB_CLOSE_MENU_AGAIN: return ShowCloseMenu(bar);
    case IB_ATTACHED_SIZE:
      // A floating bar takes no room in its parent, so both sizes are 0.
      rq->attachedWidth = bar.mode == IBM_ATTACHED ? bar.attachedWidth : int16_t(0);
      rq->attachedHeight = bar.mode == IBM_ATTACHED ? bar.attachedHeight : int16_t(0);
      return kOk;
    case IB_GET_BAR_STATE: return GetBarState(bar, rq);
    case IB_SET_VISIBLE:
      bar.visible = rq->flag ? 1 : 0;
      ShowBarWindow(bar);
      return kOk;
    case IB_GET_VISIBLE: rq->flag = bar.visible; return kOk;
    case IB_FIND_COMMAND: {
      IconButton* b = ButtonOfCommand(bar, rq->command);
      if (!b) return kFailed;
      rq->button = b->number;
      return kOk;
    }
    case IB_SET_ACTIVE: return SetActive(bar, rq->flag);
    case IB_SELECT_COMMAND: return SelectCommand(bar, rq->command);
    case IB_HOVER: return Hover(bar, rq);
    case IB_PASS_CHAR: Notify(bar, IBN_CHAR, int16_t(rq->command)); return kOk;
    case IB_PASS_SAVE: Notify(bar, IBN_SAVE, 0); return kOk;
  }
  return ButtonOp(op, bar, rq);
}

}  // namespace

IconBar* FindBar(uint16_t id) {
  if (!id) return nullptr;
  for (IconBar& bar : Bars())
    if (bar.id == id) return &bar;
  return nullptr;
}

IconBar* BarOfWindow(HWND window) {
  // Without this test a null handle would match a bar whose window has not been created.
  if (!window) return nullptr;
  for (IconBar& bar : Bars())
    if (bar.window == window) return &bar;
  return nullptr;
}

IconButton* FindButton(IconBar& bar, uint8_t number) {
  for (IconButton& b : bar.buttons)
    if (b.number == number) return &b;
  return nullptr;
}

RECT ButtonCell(const IconBar& bar, const IconButton& button) {
  return bar.mode == IBM_FLOATING ? FloatingCell(bar, button) : AttachedCell(bar, button);
}

uint16_t IconBarEngine(uint16_t op, IconBarRequest* request) {
  if (!request) return kFailed;
  // Creating a bar and freeing the shared drawing objects need no existing bar; everything else
  // fails on an unknown id.
  if (op == IB_CREATE) return CreateBar(request);
  if (op == IB_FREE_SHARED) {
    FreeSharedDrawingObjects();
    return kOk;
  }
  IconBar* bar = FindBar(request->barId);
  if (!bar) return kFailed;
  return BarOp(op, *bar, request);
}

void InstallIconBarServices() { FrameServices.iconBarCommand = IconBarEngine; }

HWND IconBarWindow(uint16_t barId) {
  IconBar* bar = FindBar(barId);
  return bar ? bar->window : HWND();
}
