/*
 * Creates, lays out and paints the readout bar and keeps its state in g_readout. ComputeLayout
 * measures the font and stores the cell widths in the window words, at creation and on each
 * WM_SIZE; painting derives the rectangles from those words again. Message, position and progress
 * calls store what they show in g_readout.shown and draw it at once, so a later WM_PAINT can
 * repeat it. The message text and the progress gauge share one box. Other modules reach the bar
 * through function pointers that InstallReadoutServices sets.
 */
#include "app/bars/readoutbar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/readoutcalls.h"
#include "base/res/strings.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/atoms.h"
#include "model/colormodel.h"
#include "model/currentattributes.h"
#include "render/views.h"

int16_t ReadoutPositionSuppressed = 0;

namespace {

void NoEditor() {}

}  // namespace

// The empty defaults let SwatchClicked call the hooks without testing for null.
ReadoutSwatchHookTable ReadoutSwatchHooks{NoEditor, NoEditor};

namespace {

constexpr int kProgressLevels = 4;
// A gauge that ran longer than this ends with a sound and reports 0.
constexpr DWORD kLongOperationMs = 15000;
// Above this denominator the gauge's fraction is scaled down by 1024.
constexpr int64_t kFractionLimit = int64_t{1} << 21;
constexpr int64_t kFractionScale = 1024;
// The last point before any was shown.
constexpr Coord kNoPoint = -23040;
// The page centre of the drawing coordinates: the page is centred on it.
constexpr int16_t kHintFillSwatch = IDS_HINT_FILL_SWATCH - IDS_HINT_BASE;
constexpr int16_t kHintLineSwatch = IDS_HINT_LINE_SWATCH - IDS_HINT_BASE;
constexpr int kLabelChars = 16;

// done and total hold the latest report of each level. Reports deeper than deepestAllowed are
// ignored. step and nextThreshold count in units of the level that last reported 0 done.
struct ProgressState {
  int32_t done[kProgressLevels];
  int32_t total[kProgressLevels];
  int16_t deepestAllowed;
  int64_t step;
  int64_t nextThreshold;
  bool active;
  DWORD start;
};

// window is null while there is no bar. The font belongs to this state and is deleted by
// DestroyReadout, not with the window.
struct ReadoutState {
  HWND window;
  HFONT font;
  WNDPROC swatchProc;  // the button procedure the swatches pass messages on to
  bool messageInUse;
  ProgressState progress;
  CoordPoint lastPoint{kNoPoint, kNoPoint};
  ReadoutShownState shown;
};
ReadoutState g_readout{};

int MenuHeight() { return GetSystemMetrics(SM_CYMENU); }
// Reads the word as signed, from the current bar.
int Word(int offset) { return static_cast<int16_t>(GetWindowWord(g_readout.window, offset)); }

// ------------------------------------------------------------------ layout

// The cells from left to right: swatches, two gaps, the "X" label cell and
// its box, a character, the "Y" label cell and its box, a gap, the message
// box, a gap, the "Zoom" label cell and its box. The zoom field's left edge
// is the sum that the zoom readout computes from the same words.
struct ReadoutCells {
  RECT xLabel, xBox, yLabel, yBox, message, zoomLabel, zoomBox;
};

RECT Cell(int left, int width) { return RECT{left, 2, left + width, MenuHeight() + 2}; }

// Each cell starts at the right edge of the one before, plus a gap or a character width. With gap
// 10, swatch area 59, character width 8 and an X label of 8, the X label cell runs from 79 to 95
// and its box starts at 95.
ReadoutCells LayoutCells() {
  int gap = Word(RW_GAP), o = Word(RW_CHAR_WIDTH);
  ReadoutCells c;
  int x = 2 * gap + Word(RW_SWATCH_AREA);
  c.xLabel = Cell(x, Word(RW_X_LABEL) + o);
  c.xBox = Cell(c.xLabel.right, Word(RW_X_WIDTH));
  c.yLabel = Cell(c.xBox.right + o, Word(RW_Y_LABEL) + o);
  c.yBox = Cell(c.yLabel.right, Word(RW_Y_WIDTH));
  c.message = Cell(c.yBox.right + gap, Word(RW_MESSAGE_WIDTH));
  c.zoomLabel = Cell(c.message.right + gap, Word(RW_ZOOM_LABEL) + o);
  c.zoomBox = Cell(c.zoomLabel.right, Word(RW_ZOOM_WIDTH));
  return c;
}

// GetTextExtent packs the width into the low word and the height into the high word.
int TextWidth(HDC dc, const char* text) { return LOWORD(GetTextExtent(dc, text, static_cast<int>(std::strlen(text)))); }

int LabelWidth(HDC dc, UINT id) {
  char label[kLabelChars] = "";
  LoadStringInto(id, label, sizeof label);
  return TextWidth(dc, label);
}

void ComputeLayout(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return;
  // The widths hold only for the font they are measured with, so the bar's own font is selected
  // first.
  HGDIOBJ old = g_readout.font ? SelectObject(dc, g_readout.font) : HGDIOBJ();
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  int a = MenuHeight(), o = tm.tmAveCharWidth;
  // The room for both swatches. With a menu height of 20 each is 30 wide and they overlap by one
  // pixel: 30 + 30 - 1 = 59.
  int swatch = a % 2 == 0 ? 3 * a - 1 : 3 * a;
  // The extra character width is the half character that PaintPosition leaves free on each side of
  // the text.
  int value = TextWidth(dc, "-00.000") + o;
  int zoom = TextWidth(dc, "0000%") + o;
  int labelX = LabelWidth(dc, IDS_READOUT_X), labelY = LabelWidth(dc, IDS_READOUT_Y);
  int labelZoom = LabelWidth(dc, IDS_READOUT_ZOOM);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  RECT client;
  GetClientRect(window, &client);
  int width = client.right - client.left;
  // What lies left of the middle of the message box, without gaps: 18 of its 36 characters, three
  // single character widths, the labels, values and swatches. right is the same for the other
  // side.
  int left = labelX + labelY + 21 * o + 2 * value + swatch;
  int right = 18 * o + labelZoom + o + zoom;
  // If both sides fit into half the bar, the three gaps on the left are chosen so that the message
  // box is centred: width 1000 and left 380 give (500 - 380) / 3 = 40, and 3 * 40 + 380 = 500.
  // Otherwise the spare room is shared by five gaps: width 700, left 380 and right 300 give 20 / 5
  // = 4. A bar that is too narrow gets gap 0, and its cells run past the right edge.
  int gap = width / 2 < left || width / 2 < right ? std::max(0, width - right - left) / 5
                                                   : std::max(0, width / 2 - left) / 3;
  const int words[][2] = {{RW_GAP, gap},           {RW_SWATCH_AREA, swatch},  {RW_X_WIDTH, value},
                          {RW_Y_WIDTH, value},     {RW_MESSAGE_WIDTH, 36 * o}, {RW_ZOOM_WIDTH, zoom},
                          {RW_BAR_HEIGHT, a + 6},  {RW_CHAR_WIDTH, o},        {RW_X_LABEL, labelX},
                          {RW_Y_LABEL, labelY},    {RW_ZOOM_LABEL, labelZoom}};
  for (const auto& w : words) SetWindowWord(window, w[0], static_cast<WORD>(w[1]));
  MoveWindow(GetDlgItem(window, kFillSwatchId), gap, 2, 3 * a / 2, a, TRUE);
  // Starts on the last pixel column of the fill swatch, so the two black frames share an edge.
  MoveWindow(GetDlgItem(window, kLineSwatchId), gap + 3 * a / 2 - 1, 2, 3 * a / 2, a, TRUE);
}

// ---------------------------------------------------------------- painting

void FillWithColour(HDC dc, const RECT& r, int colourIndex) {
  HBRUSH brush = CreateSolidBrush(GetSysColor(colourIndex));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Lines are rectangles one pixel thick, so no pen has to be selected into the DC.
void HorizontalLine(HDC dc, int x0, int x1, int y, int colourIndex) { FillWithColour(dc, RECT{x0, y, x1, y + 1}, colourIndex); }
void VerticalLine(HDC dc, int x, int y0, int y1, int colourIndex) { FillWithColour(dc, RECT{x, y0, x + 1, y1}, colourIndex); }

// A 1-pixel frame round the rectangle: light left and top when raised, dark
// when recessed.
void FrameBox(HDC dc, const RECT& r, bool recessed) {
  // The names fit a raised box; for a recessed one the two colours change places.
  int lightEdge = recessed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
  int darkEdge = recessed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
  HorizontalLine(dc, r.left, r.right, r.top, lightEdge);
  VerticalLine(dc, r.left, r.top, r.bottom, lightEdge);
  // Drawn after the top and left lines, so the bottom and right lines own the corners where they
  // meet.
  HorizontalLine(dc, r.left, r.right, r.bottom - 1, darkEdge);
  VerticalLine(dc, r.right - 1, r.top, r.bottom, darkEdge);
}

// Negative distances enlarge the rectangle, which is how the gauge gets a frame outside itself.
RECT Inset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy}; }

// Draws text on the readout's DC with its font, in the button text colour.
void DrawReadoutText(HDC dc, const char* text, RECT r, UINT format) {
  HGDIOBJ old = g_readout.font ? SelectObject(dc, g_readout.font) : HGDIOBJ();
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, text, -1, &r, format | DT_SINGLELINE | DT_VCENTER);
  // The old font goes back in, so the bar's font is not left selected in a DC when it is deleted.
  if (old) SelectObject(dc, old);
}

void PaintField(HDC dc, const RECT* field, const RECT* textRect, const char* text) {
  // Leaves the first and last pixel columns of the field untouched but clears its full height.
  FillWithColour(dc, RECT{field->left + 1, field->top, field->right - 1, field->bottom}, COLOR_BTNFACE);
  DrawReadoutText(dc, text, *textRect, DT_RIGHT);
}

// Gives 0 without a bar, and unlike Word returns the value unsigned.
WORD ReadoutWordOf(int offset) { return g_readout.window ? GetWindowWord(g_readout.window, offset) : 0; }

RECT MessageField() {
  RECT box = LayoutCells().message;
  // The message cell less its one-pixel frame: the cell spans 2 to MenuHeight() + 2, the field 3
  // to MenuHeight() + 1.
  return RECT{box.left + 1, 3, box.right - 1, MenuHeight() + 1};
}

void PaintMessage(HDC dc) {
  RECT field = MessageField();
  // Clearing first removes the former text or the gauge, also when the new text is empty.
  FillWithColour(dc, field, COLOR_BTNFACE);
  if (g_readout.shown.message[0]) DrawReadoutText(dc, g_readout.shown.message, field, DT_CENTER);
}

void PaintPosition(HDC dc) {
  ReadoutCells c = LayoutCells();
  int half = Word(RW_CHAR_WIDTH) / 2;
  const RECT* boxes[2] = {&c.xBox, &c.yBox};
  const char* texts[2] = {g_readout.shown.x, g_readout.shown.y};
  for (int i = 0; i < 2; ++i) {
    RECT inner = Inset(*boxes[i], 1, 1);
    FillWithColour(dc, inner, COLOR_BTNFACE);
    DrawReadoutText(dc, texts[i], Inset(inner, half, 0), DT_RIGHT);
  }
}

void PaintGauge(HDC dc) {
  const RECT& g = g_readout.shown.gauge;
  // The two fills meet at gaugeFilledTo, so the filled part is not cleared before it is drawn
  // again.
  FillWithColour(dc, RECT{g.left, g.top, g_readout.shown.gaugeFilledTo, g.bottom}, COLOR_BTNTEXT);
  FillWithColour(dc, RECT{g_readout.shown.gaugeFilledTo, g.top, g.right, g.bottom}, COLOR_BTNFACE);
}

// Runs paint on the bar's DC; nothing without a bar.
template <typename Paint>
void WithReadoutDC(Paint paint) {
  if (!g_readout.window) return;
  HDC dc = GetDC(g_readout.window);
  if (!dc) return;
  paint(dc);
  ReleaseDC(g_readout.window, dc);
}

void PaintLabel(HDC dc, UINT id, const RECT& cell) {
  char label[kLabelChars] = "";
  LoadStringInto(id, label, sizeof label);
  DrawReadoutText(dc, label, cell, DT_CENTER);
}

void PaintBar(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  ReadoutCells c = LayoutCells();
  PaintLabel(dc, IDS_READOUT_X, c.xLabel);
  FrameBox(dc, c.xBox, true);
  PaintLabel(dc, IDS_READOUT_Y, c.yLabel);
  FrameBox(dc, c.yBox, true);
  FrameBox(dc, c.message, true);
  PaintLabel(dc, IDS_READOUT_ZOOM, c.zoomLabel);
  FrameBox(dc, c.zoomBox, true);
  PaintPosition(dc);
  // The gauge and the message occupy the same box, so only one of them is painted.
  if (g_readout.progress.active) {
    FrameBox(dc, Inset(g_readout.shown.gauge, -1, -1), false);
    PaintGauge(dc);
  } else {
    PaintMessage(dc);
  }
  EndPaint(window, &ps);
  // Takes no DC from here, so it is called once the paint cycle is closed.
  DrawZoomReadout();
  POINT cursor;
  GetCursorPos(&cursor);
  SetCursorPos(cursor.x, cursor.y);
}

// The window class has no background brush, so the bar's ground is filled here.
void EraseBar(HWND window, HDC dc) {
  RECT r;
  GetClientRect(window, &r);
  FillWithColour(dc, r, COLOR_BTNFACE);
  HorizontalLine(dc, r.left, r.right, r.top, COLOR_BTNHIGHLIGHT);
  HorizontalLine(dc, r.left, r.right, r.bottom - 1, COLOR_BTNSHADOW);
}

COLORREF ScreenColourOf(const uint16_t* solidFill) {
  return DisplayScreenColor(AtomDisplayColor(solidFill, kColorDisplayByte));
}

// The fill swatch is the fill's colour (white with a cross when there is no
// fill); the line swatch a bar of the line's colour across white.
void DrawSwatch(const DRAWITEMSTRUCT* item) {
  // A change of focus alone draws nothing, since the swatch has no focus look.
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
  FrameRect(dc, &r, frame);
  DeleteObject(frame);
  RECT inner = Inset(r, 1, 1);
  bool fill = item->CtlID == kFillSwatchId;
  uint16_t kind = fill ? CurrentAttributes.fillKind : CurrentAttributes.lineKind;
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &inner, white);
  DeleteObject(white);
  // Applies to the line swatch as well: a line of kind FK_NONE shows the same cross.
  if (kind == FK_NONE) {
    MoveTo(dc, inner.left, inner.top);
    LineTo(dc, inner.right, inner.bottom);
    MoveTo(dc, inner.right - 1, inner.top);
    // LineTo leaves out its end point, so the line aims one pixel beyond the left edge to reach
    // the last column.
    LineTo(dc, inner.left - 1, inner.bottom);
    return;
  }
  COLORREF colour = ScreenColourOf(fill ? CurrentAttributes.startColour : CurrentAttributes.lineColour);
  // The fill keeps a one-pixel white rim. The line is a bar three pixels high: with inner from 1
  // to 19 the middle is 10, and the bar covers rows 9, 10 and 11.
  RECT painted = fill ? Inset(inner, 1, 1) : RECT{inner.left + 1, (inner.top + inner.bottom) / 2 - 1, inner.right - 1,
                                                   (inner.top + inner.bottom) / 2 + 2};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &painted, brush);
  DeleteObject(brush);
  // While the button is held down the inside is inverted; the black frame stays.
  if (item->itemState & ODS_SELECTED) InvertRect(dc, &inner);
}

void SwatchClicked(int id) {
  if (id == kFillSwatchId) ReadoutSwatchHooks.editFill();
  if (id == kLineSwatchId) ReadoutSwatchHooks.editLine();
  // The click has moved the focus to the button, so it is given back to the document view for the
  // keyboard. The window is tested because the handle may outlive it.
  if (ActiveViewWindow && IsWindow(ActiveViewWindow)) SetFocus(ActiveViewWindow);
}

void RepaintSwatches() {
  if (!g_readout.window) return;
  // No erase is asked for, because DrawSwatch covers the whole button itself.
  for (int id : {kFillSwatchId, kLineSwatchId}) InvalidateRect(GetDlgItem(g_readout.window, id), nullptr, FALSE);
}

// Stands in front of the button's own procedure: it adds the hint on mouse moves and passes each
// message on.
LRESULT SwatchProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE)
    ShowCaptionHint(GetDlgCtrlID(button) == kFillSwatchId ? kHintFillSwatch : kHintLineSwatch, 1);
  return CallWindowProc(g_readout.swatchProc, button, message, wParam, lParam);
}

// The button starts at x 0 and gets its place from ComputeLayout, which therefore has to run after
// both swatches exist.
void CreateSwatch(HWND bar, int id) {
  int a = MenuHeight();
  HWND button = CreateWindow("BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 2, 3 * a / 2, a, bar,
                             HMENU(static_cast<uint16_t>(id)), AppInstance, nullptr);
  if (!button) return;
  WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(button, GWL_WNDPROC));
  // Both swatches are of the same window class and share one saved procedure. SwatchProc itself
  // must not be saved here, or it would call itself without end.
  if (previous != SwatchProc) g_readout.swatchProc = previous;
  SetWindowLongPtr(button, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SwatchProc));
}

LRESULT READOUTWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      EraseBar(window, HDC(static_cast<uint16_t>(wParam)));
      // Tells Windows that the background has been erased.
      return 1;
    case WM_PAINT:
      PaintBar(window);
      return 0;
    case WM_SIZE:
      // While CreateWindow runs, g_readout.window is not set yet, so an early WM_SIZE is ignored;
      // CreateReadoutBar lays the bar out itself.
      if (window == g_readout.window) ComputeLayout(window);
      return 0;
    case WM_DRAWITEM:
      DrawSwatch(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      // The notification code is in the high word of lParam, and wParam is the button's id.
      if (HIWORD(lParam) == BN_CLICKED) SwatchClicked(static_cast<int>(wParam));
      return 0;
    case WM_MOUSEMOVE:
      // Once the pointer is on the bar's own ground, the hint of a swatch no longer applies.
      ShowStatusLine(kHintRestoreTitle);
      return 0;
    case kReadoutRefreshMessage:
      RepaintSwatches();
      return 0;
    case WM_DESTROY:
      // Covers a bar that goes down with its frame instead of through DestroyReadout. The font is
      // kept until DestroyReadout runs.
      if (window == g_readout.window) {
        g_readout.window = HWND();
        ReadoutWindow = HWND();
      }
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

BOOL RegisterReadoutClass() {
  WNDCLASS wc{};
  // A class that is already registered counts as success, so the bar can be created repeatedly.
  if (GetClassInfo(AppInstance, kReadoutClass, &wc)) return TRUE;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = READOUTWNDPROC;
  // Reserves the bytes in which ComputeLayout stores the RW_ words.
  wc.cbWndExtra = kReadoutWordBytes;
  wc.hInstance = AppInstance;
  wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
  wc.lpszClassName = kReadoutClass;
  return RegisterClass(&wc) != 0;
}

void RefreshReadoutBar() {
  if (g_readout.window) SendMessage(g_readout.window, kReadoutRefreshMessage, 0, 0);
}

CoordPoint PageCentre() {
  return CoordPoint{static_cast<Coord>(CurrentPrintSettings.pageWidth / 2 - kPageBias),
                    static_cast<Coord>(CurrentPrintSettings.pageHeight / 2 - kPageBias)};
}

// ---------------------------------------------------------------- progress

void StartGauge() {
  // Empties the field and ends any tool's claim on it before the gauge is drawn there.
  ShowReadoutMessage("", kReadoutClear);
  RECT box = LayoutCells().message;
  int inset = 3, height = (box.bottom - box.top) / 6;
  RECT& g = g_readout.shown.gauge;
  // With a menu height of 20 the box spans 2 to 22, so the gauge starts at 2 + 3 + 1 = 6 and is 20
  // / 6 = 3 pixels high.
  g = RECT{box.left + inset, box.top + MenuHeight() / 6 + 1, box.right - inset, 0};
  g.bottom = g.top + height;
  g_readout.shown.gaugeFilledTo = g.left;
  WithReadoutDC([&](HDC dc) { FrameBox(dc, Inset(g, -1, -1), false); });
  g_readout.progress.active = true;
  g_readout.shown.gaugeActive = true;
  g_readout.progress.start = GetTickCount();
}

// Works out how many units of this level make one pixel of the gauge. With a width of 200, a level
// 0 total of 1000 gives step 5, and deeper levels are shut out. A total of 50 gives less than 1,
// raised to 1, so level 1 is let in; if that level has a total of 20, its step is 50 * 20 / 200 =
// 5.
void ChooseStep(int16_t level) {
  ProgressState& p = g_readout.progress;
  const RECT& g = g_readout.shown.gauge;
  int width = g.right - g.left;
  // The product of several 32-bit totals can exceed 64 bits, so it is formed as a double and
  // capped before the cast.
  double units = p.total[level];
  for (int i = 0; i < level; ++i) units *= p.total[i];
  p.step = width > 0 ? static_cast<int64_t>(std::min(units / width, 9.0e18)) : 1;
  if (p.step < 1) p.step = 1;
  p.nextThreshold = 0;
  // At the innermost level this can name a level beyond the arrays; the range test in
  // ReadoutProgress still rejects it.
  p.deepestAllowed = static_cast<int16_t>(p.step < 2 ? level + 1 : level);
}

// Joins the levels into one fraction, each level dividing one unit of the level above. Level 0 at
// 2 of 4 and level 1 at 5 of 10 give (2 * 10 + 5) / 40 = 25/40, which fills 125 of 200 pixels.
void FillGauge(int16_t level) {
  ProgressState& p = g_readout.progress;
  int64_t num = p.done[0], den = p.total[0];
  for (int i = 1; i <= level; ++i) {
    num = num * p.total[i] + p.done[i];
    den = den * p.total[i];
    // Dividing both parts keeps the ratio, apart from rounding, and makes room for the next
    // level's factor.
    if (den >= kFractionLimit) {
      num /= kFractionScale;
      den /= kFractionScale;
    }
  }
  RECT& g = g_readout.shown.gauge;
  g_readout.shown.gaugeFilledTo = den > 0 ? g.left + static_cast<int>((g.right - g.left) * num / den) : g.left;
  WithReadoutDC(PaintGauge);
}

uint32_t EndGauge() {
  ProgressState& p = g_readout.progress;
  p.active = false;
  g_readout.shown.gaugeActive = false;
  // Shuts out the inner levels until level 0 starts anew and lets them in again.
  p.deepestAllowed = 0;
  ShowReadoutMessage("", kReadoutClear);
  // The unsigned difference stays right when the tick counter wraps round once.
  DWORD elapsed = GetTickCount() - p.start;
  // The frame's event sounds are not built yet; a long operation only
  // reports 0 then.
  return elapsed > kLongOperationMs ? 0 : elapsed;
}

}  // namespace

// The tools' readings reach the field only while the bar is shown.
static void ToolReadoutIntoBar(const char* text, int16_t mode) {
  if (g_readout.window && IsWindowVisible(g_readout.window)) ShowReadoutMessage(text, mode);
}

// Only sets pointers and needs no window, so it can run before the bar exists and be repeated.
void InstallReadoutServices() {
  FrameServices.refreshReadout = RefreshReadoutBar;
  ReadoutMessageService = ToolReadoutIntoBar;
  ReadoutProgressService = ReadoutProgress;
  ViewWindows.paintReadoutField = PaintField;
  ViewWindows.readoutWord = ReadoutWordOf;
}

HWND CreateReadoutBar(HWND frame) {
  InstallReadoutServices();
  // Removes the former bar with its font and state, so that there is at most one.
  DestroyReadout();
  if (!RegisterReadoutClass()) return HWND();
  int a = MenuHeight();
  int width = GetSystemMetrics(SM_CXSCREEN);
  HWND bar = CreateWindow(kReadoutClass, "", WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER, 0, -1, width, a + 6, frame,
                          HMENU(), AppInstance, nullptr);
  if (!bar) return HWND();
  // From here on WM_SIZE computes the layout and the drawing functions find the bar.
  g_readout.window = bar;
  ReadoutWindow = bar;
  // A negative height asks for the height of the characters rather than of the line: a menu height
  // of 20 gives 15 pixels.
  g_readout.font = CreateFont(-(3 * a / 4), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "System");
  CreateSwatch(bar, kFillSwatchId);
  CreateSwatch(bar, kLineSwatchId);
  // Comes last because it measures with the font and moves the swatches.
  ComputeLayout(bar);
  return bar;
}

// Also works without a bar, in which case it just resets the state. The swatches are children and
// go with the window.
void DestroyReadout() {
  if (g_readout.window) DestroyWindow(g_readout.window);
  // Deleted after the window is gone, so no painting can still need it.
  if (g_readout.font) DeleteObject(g_readout.font);
  HFONT none{};
  g_readout.font = none;
  g_readout.window = HWND();
  ReadoutWindow = HWND();
  g_readout.progress = ProgressState{};
  g_readout.messageInUse = false;
  g_readout.lastPoint = CoordPoint{kNoPoint, kNoPoint};
  g_readout.shown = ReadoutShownState{};
}

// Stores the text even when there is no bar to draw it on. kReadoutShow leaves the in-use mark as
// it was.
void ShowReadoutMessage(const char* text, int16_t mode) {
  char* shown = g_readout.shown.message;
  if (mode == kReadoutClear) {
    shown[0] = 0;
    g_readout.messageInUse = false;
  } else {
    // Cuts the text to kReadoutMessageChars characters plus the closing zero; a null text counts
    // as empty.
    std::snprintf(shown, kReadoutMessageChars + 1, "%s", text ? text : "");
    if (mode == kReadoutShowInUse) g_readout.messageInUse = true;
  }
  WithReadoutDC(PaintMessage);
}

int16_t ReadoutMessageInUse() { return g_readout.messageInUse ? 1 : 0; }

uint32_t ReadoutProgress(int16_t level, int32_t done, int32_t total) {
  ProgressState& p = g_readout.progress;
  // Levels too fine to move the gauge by a pixel end here, before any state changes.
  if (level < 0 || level >= kProgressLevels || level > p.deepestAllowed) return 0;
  // A total of 0 or less becomes 1, which avoids dividing by zero; done is then held between 0 and
  // the total.
  if (total <= 0) total = 1;
  done = std::clamp(done, 0, total);
  p.done[level] = done;
  p.total[level] = total;
  // The gauge must have its rectangle before ChooseStep, which divides by its width. The totals
  // are stored above because ChooseStep multiplies them.
  if (level == 0 && done == 0) StartGauge();
  if (done == 0) ChooseStep(level);
  // Levels above the deepest one always redraw. The deepest redraws about once per pixel: with
  // step 5 the reports 0, 5 and 10 draw, while 1 to 4 do not.
  if (p.active && (level < p.deepestAllowed || done >= p.nextThreshold)) {
    FillGauge(level);
    p.nextThreshold = done + p.step;
  }
  if (level == 0 && done == total && p.active) return EndGauge();
  return 0;
}

void ShowReadoutPosition(CoordPoint point, int16_t repeatLast) {
  // Returns before lastPoint is touched, so points that come while the bar is hidden or suppressed
  // are not remembered.
  if (!g_readout.window || !IsWindowVisible(g_readout.window) || ReadoutPositionSuppressed) return;
  // A repeat before any point was shown gives the centre of the page.
  if (g_readout.lastPoint.x == kNoPoint && g_readout.lastPoint.y == kNoPoint) g_readout.lastPoint = PageCentre();
  if (!repeatLast) g_readout.lastPoint = point;
  double units[2];
  WorldPointToUnits(CurrentViewSlot, g_readout.lastPoint.x, g_readout.lastPoint.y, units);
  FormatReadoutValue(units[0], g_readout.shown.x, sizeof g_readout.shown.x);
  FormatReadoutValue(units[1], g_readout.shown.y, sizeof g_readout.shown.y);
  WithReadoutDC(PaintPosition);
}

void ReadoutShowPoint(Coord x, Coord y) { ShowReadoutPosition(CoordPoint{x, y}, 0); }

const ReadoutShownState& ReadoutShown() { return g_readout.shown; }
void DestroyReadoutResources() {}
