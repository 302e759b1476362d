// The rulers. Each ruler paints its label steps from the ruler origin
// outwards in steps taken from a table by unit and zoom, with the ticks of
// the step between them. The labels are drawn by the program from a small
// pixel font of its own (digits, the minus sign and the three fraction
// glyphs), so that the rulers look the same on every display.
//
// A press on a ruler of the active view arms a drag; once the pointer has
// moved the drag distance the capture goes back and the document window is
// asked to drag a guideline (or the origin) from there. A click that does
// not move adds nothing.
#include "app/document/rulers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/document/docwindow.h"
#include "app/dialogs/guidedlg.h"
#include "app/frame/helppick.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/settings.h"
#include "base/units.h"
#include "base/viewtable.h"
#include "model/layers.h"
#include "render/views.h"

namespace {

// ---- Tables -----------------------------------------------------------------------

constexpr RulerStep kSteps[3][kRulerZoomCount] = {
    {{90, 5}, {36, 1}, {54, 1}, {72, 1}, {108, 1}, {72, 0.5}, {54, 0.25}, {72, 0.25}, {108, 0.25}, {144, 0.25},
     {288, 0.25}},
    {{36, 12}, {36, 6}, {54, 6}, {72, 6}, {108, 6}, {24, 1}, {36, 1}, {48, 1}, {72, 1}, {96, 1}, {192, 1}},
    {{70.8661, 10}, {70.8661, 5}, {21.2598, 1}, {28.3465, 1}, {42.5197, 1}, {56.6929, 1}, {85.0394, 1},
     {113.3858, 1}, {170.0787, 1}, {226.7717, 1}, {453.5433, 1}},
};

// The ticks of a step: it is cut into `divisions` equal parts, and the
// ticks between them have these lengths (the step's own tick is 10).
struct TickPattern {
  // Also the number of ticks per step, counting the step's own; lengths holds one entry fewer, for
  // the ticks between.
  int divisions;
  int16_t lengths[kTickSlots - 1];
};
constexpr TickPattern kEighths{8, {3, 5, 3, 7, 3, 5, 3}};
constexpr TickPattern kQuarters{4, {5, 7, 5}};
constexpr TickPattern kHalves{2, {7}};
constexpr TickPattern kFifths{5, {5, 5, 5, 5}};
constexpr TickPattern kSixths{6, {3, 3, 7, 3, 3}};
constexpr TickPattern kTenths{10, {3, 3, 3, 3, 7, 3, 3, 3, 3}};
constexpr TickPattern kHalfTenths{10, {3, 7, 3, 7, 3, 7, 3, 7, 3}};
constexpr TickPattern kHalfTwelfths{12, {3, 7, 3, 7, 3, 7, 3, 7, 3, 7, 3}};
constexpr TickPattern kTwelfths{12, {3, 3, 5, 3, 3, 7, 3, 3, 5, 3, 3}};

// Indexed like kSteps, by unit and zoom, so the two tables must change together. Centimetres at
// zoom index 0 have 70.8661 pixels for 10 cm, and kTenths cuts that into ticks of 1 cm, about 7
// pixels apart.
const TickPattern* const kPatterns[3][kRulerZoomCount] = {
    // inches: half inches at 25 %, then quarters, eighths and sixteenths
    {&kHalfTenths, &kQuarters, &kEighths, &kEighths, &kEighths, &kEighths, &kEighths, &kEighths, &kEighths,
     &kEighths, &kEighths},
    // points labelled in picas: picas, half picas, then points
    {&kQuarters, &kSixths, &kSixths, &kHalfTwelfths, &kHalfTwelfths, &kQuarters, &kSixths, &kTwelfths,
     &kTwelfths, &kTwelfths, &kTwelfths},
    // centimetres: centimetres, half centimetres, then millimetres
    {&kTenths, &kFifths, &kHalves, &kFifths, &kFifths, &kTenths, &kTenths, &kTenths, &kTenths, &kTenths,
     &kTenths},
};

constexpr int16_t kStepTick = 10;
// Reaches from pixel 16 to pixel 0, the full depth inside the frame line, because a tick is drawn
// without its end point.
constexpr int16_t kWholeStepTick = 17;
// Ticks start here and run towards 0, next to the frame line at kFarEdge.
constexpr int kInnerEdge = 16;
constexpr int kFarEdge = 17;
constexpr int kLabelBox = 10;    // labels sit in the pixels before their tick
constexpr int kLabelBottom = 12;  // the row under a label's last pixel row
// Steps from this pixel on are not painted, which keeps positions within the range of 16-bit
// coordinates.
constexpr int kLastPixel = 32000;
constexpr int16_t kHintOrigin = 196;
constexpr int16_t kHintRuler = 198;
constexpr int16_t kHelpOriginBox = 196;
constexpr int16_t kHelpRulers = 1200;
// LineTo leaves out its end point, so a mark covers pixels 1 to 16 and stays clear of the light
// line at 0 and the frame line at 17.
constexpr int kMarkFirst = 1, kMarkLast = 17;
constexpr int kOctagon = 4;

// ---- The label font -----------------------------------------------------------------

// Each glyph is rows of pixels ('#'), bottom row last; all share the bottom.
struct Glyph {
  // The character that stands for the glyph in a label; the fractions use ':', ';' and '<', as
  // RulerLabel writes them.
  char code;
  int rows;
  // All rows of a glyph need the same width, since GlyphWidth measures the first one.
  const char* pixels[7];
};
constexpr Glyph kGlyphs[] = {
    {'0', 5, {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', 5, {".#", "##", ".#", ".#", ".#"}},
    {'2', 5, {"###", "..#", "###", "#..", "###"}},
    {'3', 5, {"###", "..#", ".##", "..#", "###"}},
    {'4', 5, {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', 5, {"###", "#..", "###", "..#", "###"}},
    {'6', 5, {"###", "#..", "###", "#.#", "###"}},
    {'7', 5, {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', 5, {"###", "#.#", "###", "#.#", "###"}},
    {'9', 5, {"###", "#.#", "###", "..#", "###"}},
    {'-', 5, {"..", "..", "##", "..", ".."}},
    // a quarter, a half and three quarters: numerator, stroke, denominator
    {':', 7, {"#....", "#...#", "#..#.", "..#..", ".#.##", "#..##", "....#"}},
    {';', 7, {"#....", "#...#", "#..#.", "..#..", ".#.##", "#...#", "...##"}},
    {'<', 7, {"##...", ".#..#", "##.#.", "..#..", ".#.##", "#..##", "....#"}},
};

// Null for a character the font lacks; both callers then skip it, so measured and drawn widths
// agree.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.code == c) return &g;
  return nullptr;
}

int GlyphWidth(const Glyph& g) { return static_cast<int>(std::strlen(g.pixels[0])); }

// Adds one blank column after each glyph and takes the last one off again: "12" is 2 + 1 + 3 + 1 -
// 1 = 6 pixels.
int TextWidth(const char* text) {
  int width = 0;
  for (const char* c = text; *c; ++c)
    if (const Glyph* g = FindGlyph(*c)) width += GlyphWidth(*g) + 1;
  return width > 0 ? width - 1 : 0;
}

// Draws the text with its right edge at `right` and its bottom row just above `bottom`.
void DrawLabel(HDC dc, const char* text, int right, int bottom, COLORREF colour) {
  // Labels are right-aligned, so the whole width must be known before the first glyph is drawn.
  int x = right - TextWidth(text);
  for (const char* c = text; *c; ++c) {
    const Glyph* g = FindGlyph(*c);
    if (!g) continue;
    // Counts rows up from the bottom, so tall and short glyphs share a base line: with bottom 12 a
    // digit fills rows 7 to 11 and a fraction rows 5 to 11.
    for (int row = 0; row < g->rows; ++row)
      for (int col = 0; g->pixels[row][col]; ++col)
        if (g->pixels[row][col] == '#') SetPixel(dc, x + col, bottom - g->rows + row, colour);
    x += GlyphWidth(*g) + 1;
  }
}

// ---- Drag state -----------------------------------------------------------------------

struct RulerDrag {
  bool originArmed;
  bool guideArmed;
  // In the pressed ruler's client pixels, the same coordinates that later mouse moves are compared
  // in.
  POINT press;
  HWND window;
};
RulerDrag g_drag{};

// Clamps, so a zoom index outside the tables uses the nearest end instead of reading past them.
int16_t TableZoomIndex(int16_t zoomIndex) { return std::clamp<int16_t>(zoomIndex, 0, kRulerZoomCount - 1); }
int16_t TableUnit(int16_t unit) { return std::clamp<int16_t>(unit, MU_INCHES, MU_CENTIMETRES); }

// The slot whose view owns the ruler, or -1. The null test matters because slots without rulers
// hold null handles, which a null window would match.
int16_t SlotOfRuler(HWND window) {
  for (int16_t s = 0; s < kViewSlotCount; ++s) {
    const ViewSlot& v = ViewSlots[s];
    if (v.inUse && window && (v.rulerH == window || v.rulerV == window || v.rulerO == window)) return s;
  }
  return -1;
}

// The longer side of the screen, so a ruler reaches across its view on a screen of that size
// without being stretched when the view grows.
int RulerLength() { return std::max(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)); }

// The caller owns the pen and must select it out of the device context before deleting it.
HPEN SysPen(int colour) { return CreatePen(PS_SOLID, 1, GetSysColor(colour)); }

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveTo(dc, x1, y1);
  LineTo(dc, x2, y2);
}

// ---- Pointer marks ------------------------------------------------------------------------

// Draws (or, drawn again, removes) a mark across a ruler at pos.
void XorMark(HWND ruler, bool horizontal, int pos) {
  // Position 0 stands for no mark, and a negative one lies outside the ruler, so neither is drawn.
  if (!ruler || pos <= 0) return;
  HDC dc = GetDC(ruler);
  if (!dc) return;
  // With this mode a second drawing at the same place restores the pixels. Each mark must
  // therefore be drawn an even number of times before its position is forgotten.
  int old = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  if (horizontal)
    Line(dc, pos, kMarkFirst, pos, kMarkLast);
  else
    Line(dc, kMarkFirst, pos, kMarkLast, pos);
  SelectObject(dc, oldPen);
  SetROP2(dc, old);
  ReleaseDC(ruler, dc);
}

// Zeroing the positions is part of erasing: a second call with the old values would draw the marks
// again.
void EraseMarks(ViewSlot& v) {
  XorMark(v.rulerH, true, v.rulerMarkX);
  XorMark(v.rulerV, false, v.rulerMarkY);
  v.rulerMarkX = v.rulerMarkY = 0;
}

void EraseAllMarks() {
  for (ViewSlot& v : ViewSlots)
    if (v.inUse && v.rulersShown) EraseMarks(v);
}

// Marks are kept in ruler pixels: the view's client point less the inset.
void MoveMarks(int16_t slot, int x, int y, bool moveX, bool moveY) {
  if (!IsViewSlotIndex(slot)) return;
  ViewSlot& v = ViewSlots[slot];
  if (!v.rulersShown) return;
  // Erases at the stored position, stores the new one, then draws there. The stored value must
  // match what is on the screen, or the erase leaves a stray line. An axis that is not asked for
  // keeps its mark.
  if (moveX) {
    XorMark(v.rulerH, true, v.rulerMarkX);
    v.rulerMarkX = static_cast<int16_t>(x - kRulerThickness);
    XorMark(v.rulerH, true, v.rulerMarkX);
  }
  if (moveY) {
    XorMark(v.rulerV, false, v.rulerMarkY);
    v.rulerMarkY = static_cast<int16_t>(y - kRulerThickness);
    XorMark(v.rulerV, false, v.rulerMarkY);
  }
}

// ---- Painting ---------------------------------------------------------------------------------

// The ruler origin in the ruler's own pixels along its length.
double OriginAlong(int16_t slot, bool horizontal) {
  CoordPoint o = RulerOrigin;
  GetViewOrigin(slot, &o);
  short device[2];
  PageToDevicePoint(slot, o.x, o.y, device);
  return horizontal ? device[0] - kRulerThickness : device[1] - kRulerThickness;
}

// A dark line with a light one a pixel further on gives an engraved look. With inner edge 16 and
// length 10 the tick covers pixels 16 down to 7.
void PaintTick(HDC dc, HPEN dark, HPEN light, bool horizontal, int pos, int length) {
  SelectObject(dc, dark);
  if (horizontal)
    Line(dc, pos, kInnerEdge, pos, kInnerEdge - length);
  else
    Line(dc, kInnerEdge, pos, kInnerEdge - length, pos);
  SelectObject(dc, light);
  if (horizontal)
    Line(dc, pos + 1, kInnerEdge, pos + 1, kInnerEdge - length);
  else
    Line(dc, kInnerEdge, pos + 1, kInnerEdge - length, pos + 1);
}

// Paints each step that can touch the window, from the one at or before pixel 0 up to the far end:
// its ticks first, then its label.
void PaintScale(HDC dc, int16_t slot, bool horizontal, int length) {
  const ViewSlot& v = ViewSlots[slot];
  const int16_t unit = CurrentMeasurementUnit();
  const RulerStep step = RulerLabelStep(unit, v.zoomIndex);
  RulerTick ticks[kTickSlots];
  RulerTicks(unit, v.zoomIndex, ticks);
  const double origin = OriginAlong(slot, horizontal);
  // Page y grows upward: the vertical ruler's values fall down the window.
  const double direction = horizontal ? 1.0 : -1.0;
  // Rounds down so that the step cut by the near edge is included. With the origin at pixel 100
  // and 72 pixels a step, -100 / 72 rounds down to -2, and the steps start at -44, 28 and 100.
  long k = static_cast<long>(std::floor(-origin / step.pixels));
  HPEN dark = SysPen(COLOR_BTNSHADOW), light = SysPen(COLOR_BTNHIGHLIGHT);
  HGDIOBJ oldPen = SelectObject(dc, dark);
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  for (;; ++k) {
    // Computed from the origin each time, so rounding does not add up: ten steps of 21.2598 pixels
    // end at 213, where adding a rounded 21 would reach 210.
    int start = static_cast<int>(std::lround(origin + k * step.pixels));
    if (start >= length || start >= kLastPixel) break;
    // On the vertical ruler step -2 of value 1 is labelled 2, as it lies above the origin.
    double value = direction * k * step.value;
    for (int i = 0; i < kTickSlots; ++i) {
      // Slots beyond the pattern's divisions have length 0.
      if (ticks[i].length == 0) continue;
      int len = ticks[i].length;
      // Whole values get the long tick. With steps of 0.25, step 4 is 1 and gets 17 pixels, while
      // steps 1 to 3 keep 10.
      if (i == 0 && value == std::trunc(value)) len = kWholeStepTick;
      PaintTick(dc, dark, light, horizontal, start + ticks[i].offset, len);
    }
    char label[16];
    RulerLabel(value, label, sizeof label);
    // The label goes before its tick: to the left on the horizontal ruler, above it on the
    // vertical one.
    if (horizontal)
      DrawLabel(dc, label, start - 2, kLabelBottom, text);
    else
      DrawLabel(dc, label, kInnerEdge - 2, start - 1, text);
  }
  // The pens can be deleted only after the old one is back in the device context.
  SelectObject(dc, oldPen);
  DeleteObject(dark);
  DeleteObject(light);
}

void PaintFrame(HDC dc, const RECT& r, bool horizontal) {
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  // Covers the whole client area, which is needed because the window procedure does not erase the
  // background itself.
  FillRect(dc, &r, face);
  DeleteObject(face);
  HPEN light = SysPen(COLOR_BTNHIGHLIGHT), frame = SysPen(COLOR_WINDOWFRAME);
  HGDIOBJ oldPen = SelectObject(dc, light);
  if (horizontal)
    Line(dc, r.left, 0, r.right, 0);
  else
    Line(dc, 0, r.top, 0, r.bottom);
  SelectObject(dc, frame);
  if (horizontal)
    Line(dc, r.left, kFarEdge, r.right, kFarEdge);
  else
    Line(dc, kFarEdge, r.top, kFarEdge, r.bottom);
  SelectObject(dc, oldPen);
  DeleteObject(light);
  DeleteObject(frame);
}

void PaintOriginBox(HDC dc) {
  RECT r{0, 0, kRulerThickness, kRulerThickness};
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &r, face);
  DeleteObject(face);
  HPEN light = SysPen(COLOR_BTNHIGHLIGHT), frame = SysPen(COLOR_WINDOWFRAME), text = SysPen(COLOR_BTNTEXT);
  HGDIOBJ oldPen = SelectObject(dc, light);
  Line(dc, 0, 0, kFarEdge, 0);
  Line(dc, 0, 0, 0, kFarEdge);
  SelectObject(dc, frame);
  // The extra pixel draws the corner, which LineTo would otherwise leave out.
  Line(dc, kFarEdge, 0, kFarEdge, kFarEdge + 1);
  Line(dc, 0, kFarEdge, kFarEdge + 1, kFarEdge);
  SelectObject(dc, text);
  const int c = kRulerThickness / 2;
  const int h = kOctagon / 2;
  // Eight corners around the centre at a distance of 2 pixels, with the first repeated as the
  // ninth because Polyline does not close the figure.
  POINT octagon[] = {{int16_t(c - 1), int16_t(c - h)}, {int16_t(c + 1), int16_t(c - h)},
                     {int16_t(c + h), int16_t(c - 1)}, {int16_t(c + h), int16_t(c + 1)},
                     {int16_t(c + 1), int16_t(c + h)}, {int16_t(c - 1), int16_t(c + h)},
                     {int16_t(c - h), int16_t(c + 1)}, {int16_t(c - h), int16_t(c - 1)},
                     {int16_t(c - 1), int16_t(c - h)}};
  Polyline(dc, octagon, 9);
  Line(dc, c, 0, c, kFarEdge);
  Line(dc, 0, c, kFarEdge, c);
  SelectObject(dc, oldPen);
  DeleteObject(light);
  DeleteObject(frame);
  DeleteObject(text);
}

// Paints one ruler window according to its class. A ruler that belongs to no slot gets its update
// region validated and nothing drawn.
void Paint(HWND window) {
  // Must come before the painting: a mark painted over but still stored as drawn would reappear at
  // the next attempt to erase it.
  EraseAllMarks();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  const RulerKind kind = GetRulerKind(window);
  const int16_t slot = SlotOfRuler(window);
  if (kind == RK_ORIGIN) {
    PaintOriginBox(dc);
  } else if (kind != RK_NONE && slot >= 0) {
    const bool horizontal = kind == RK_HORIZONTAL;
    RECT r;
    GetClientRect(window, &r);
    PaintFrame(dc, r, horizontal);
    SetBkMode(dc, TRANSPARENT);
    PaintScale(dc, slot, horizontal, horizontal ? r.right : r.bottom);
  }
  EndPaint(window, &ps);
  POINT cursor;
  GetCursorPos(&cursor);
  SetCursorPos(cursor.x, cursor.y);
}

// ---- Mouse --------------------------------------------------------------------------------------

void Disarm() {
  // The capture is given up only when this code took it, so a capture held for something else is
  // left alone.
  if (g_drag.originArmed || g_drag.guideArmed) ReleaseCapture();
  g_drag = RulerDrag{};
}

POINT PointOf(LPARAM lParam) {
  // The words are widened as signed values, because a captured pointer can lie left of or above
  // the ruler: 0xFFFB is -5, not 65531.
  return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

// The point in the client coordinates of the ruler's view window.
POINT InView(HWND ruler, POINT p) {
  ClientToScreen(ruler, &p);
  ScreenToClient(GetParent(ruler), &p);
  return p;
}

// Turns the armed press into a drag run by the view: the message tells the kind of drag, wParam
// carries the ruler's handle and lParam the point in view coordinates.
void HandDragOn(HWND window, RulerKind kind, POINT p) {
  const UINT message = kind == RK_ORIGIN       ? kRulerDragOrigin
                       : kind == RK_HORIZONTAL ? kRulerDragGuideH
                                               : kRulerDragGuideV;
  // Releases the capture before the message is sent, so that the receiver can take it for the
  // drag.
  Disarm();
  POINT inView = InView(window, p);
  // Arming requires the ruler's view to be the current slot; the ruler's parent is the fallback
  // when no active view window is set.
  HWND target = ActiveViewWindow ? ActiveViewWindow : GetParent(window);
  SendMessage(target, message, static_cast<WPARAM>(static_cast<uint16_t>(window)), MAKELPARAM(inView.x, inView.y));
}

void MouseMove(HWND window, RulerKind kind, LPARAM lParam) {
  ShowCaptionHint(kind == RK_ORIGIN ? kHintOrigin : kHintRuler, 1);
  const POINT p = PointOf(lParam);
  // While a press is armed the marks stay put. Reaching the threshold along either axis is enough
  // to start the drag.
  if (g_drag.originArmed || g_drag.guideArmed) {
    if (std::abs(p.x - g_drag.press.x) >= MovementThreshold || std::abs(p.y - g_drag.press.y) >= MovementThreshold)
      HandDragOn(window, kind, p);
    return;
  }
  if (kind == RK_ORIGIN) return;
  const int16_t slot = SlotOfRuler(window);
  if (slot < 0) return;
  POINT inView = InView(window, p);
  short page[2];
  DeviceToPagePoint2(slot, static_cast<short>(inView.x), static_cast<short>(inView.y), page);
  // The point goes from view pixels to page, is snapped there and comes back, so the mark shows
  // the snapped position and not the raw pointer.
  CoordPoint snapped{page[0], page[1]};
  SnapPoint(2, &snapped);
  short device[2];
  PageToDevicePoint(slot, snapped.x, snapped.y, device);
  // Moves just the mark of the ruler under the pointer.
  MoveMarks(slot, device[0], device[1], kind == RK_HORIZONTAL, kind == RK_VERTICAL);
}

// Handles a press in order: help picking takes it first, then a view that is not current is merely
// activated, and only a press in the current view arms a drag.
void ButtonDown(HWND window, RulerKind kind, LPARAM lParam) {
  if (HelpPickMode) {
    RefreshCommandState();
    ShowHelp(kHelpContext, kind == RK_ORIGIN ? kHelpOriginBox : kHelpRulers);
    return;
  }
  const int16_t slot = SlotOfRuler(window);
  if (slot < 0) return;
  if (slot != CurrentViewSlot) {
    ActivateView(ViewSlots[slot].window);
    return;
  }
  const POINT p = PointOf(lParam);
  if (kind == RK_ORIGIN) {
    g_drag = RulerDrag{true, false, p, window};
    SetCapture(window);
    return;
  }
  const int16_t viewKind = ViewSlots[slot].viewKind;
  // These two kinds of view allow the origin to be dragged, which was handled above, but no
  // guidelines.
  if (viewKind == kViewProjection || viewKind == kViewSymbol) return;
  g_drag = RulerDrag{false, true, p, window};
  // Keeps the moves coming after the pointer leaves the narrow ruler, so the threshold can still
  // be reached outside it.
  SetCapture(window);
  POINT inView = InView(window, p);
  short page[2];
  DeviceToPagePoint2(slot, static_cast<short>(inView.x), static_cast<short>(inView.y), page);
  CoordPoint snapped{page[0], page[1]};
  SnapPoint(1, &snapped);
  // Sent at the press itself, before it is known whether a drag follows. The position is snapped
  // first, and orientation is 1 for the horizontal ruler and 0 for the vertical one.
  GuideRequest g{};
  g.viewSlot = slot;
  g.orientation = kind == RK_HORIZONTAL ? 1 : 0;
  g.x = snapped.x;
  g.y = snapped.y;
  GuideCommand(GO_REMOVE_NEAR, &g);
}

// The second press of a double click arrives as this message and not as a button press, so
// ButtonDown does not run for it. The dialog's values are applied only after OK.
void DoubleClick(HWND window, RulerKind kind) {
  if (kind == RK_ORIGIN || g_drag.originArmed || g_drag.guideArmed) return;
  if (RunGuidelinesDialog(GetParent(window), kind == RK_HORIZONTAL) == IDOK) ApplyGuidelinesDialog();
}

}  // namespace

// ---- Tables -----------------------------------------------------------------------------

RulerStep RulerLabelStep(int16_t unit, int16_t zoomIndex) { return kSteps[TableUnit(unit)][TableZoomIndex(zoomIndex)]; }

// Offsets are in pixels from the step. Inches at zoom index 3 have 72 pixels cut into eighths:
// tick 1 lies at 9 with length 3, and tick 4 at 36 with length 7.
void RulerTicks(int16_t unit, int16_t zoomIndex, RulerTick out[kTickSlots]) {
  const RulerStep step = RulerLabelStep(unit, zoomIndex);
  const TickPattern& pattern = *kPatterns[TableUnit(unit)][TableZoomIndex(zoomIndex)];
  // Clears all slots first, since a length of 0 marks the end of the used ones for PaintScale.
  for (int i = 0; i < kTickSlots; ++i) out[i] = RulerTick{0, 0};
  out[0] = RulerTick{0, kStepTick};
  for (int i = 1; i < pattern.divisions && i < kTickSlots; ++i)
    out[i] = RulerTick{static_cast<int16_t>(std::lround(i * step.pixels / pattern.divisions)), pattern.lengths[i - 1]};
}

// A quarter, half or three-quarter value shows its glyph alone, without the whole number or a
// sign: 12 gives "12", 2.25 gives ":" and -0.5 gives ";". Zero gives "0".
void RulerLabel(double value, char* out, int size) {
  if (size <= 0) return;
  out[0] = '\0';
  const double whole = std::trunc(value);
  const double fraction = std::fabs(value - whole);
  if (whole != 0) std::snprintf(out, static_cast<size_t>(size), "%d", static_cast<int>(whole));
  // Allows for rounding in the value when it is compared with the three fractions.
  constexpr double kNear = 1e-6;
  const char glyph = std::fabs(fraction - 0.25) < kNear  ? ':'
                     : std::fabs(fraction - 0.5) < kNear  ? ';'
                     : std::fabs(fraction - 0.75) < kNear ? '<'
                                                          : '\0';
  // Replaces a whole number written above.
  if (glyph && size >= 2) {
    out[0] = glyph;
    out[1] = '\0';
  }
  if (!out[0] && size >= 2) std::snprintf(out, static_cast<size_t>(size), "0");
}

// ---- Windows ------------------------------------------------------------------------------

RulerKind GetRulerKind(HWND window) {
  char name[16] = "";
  if (!window || !GetClassName(window, name, sizeof name)) return RK_NONE;
  if (strcasecmp(name, kRulerHClass) == 0) return RK_HORIZONTAL;
  if (strcasecmp(name, kRulerVClass) == 0) return RK_VERTICAL;
  if (strcasecmp(name, kRulerOClass) == 0) return RK_ORIGIN;
  return RK_NONE;
}

BOOL RegisterRulerClasses(HINSTANCE instance) {
  for (const char* name : {kRulerHClass, kRulerVClass, kRulerOClass}) {
    WNDCLASS wc{};
    // Without this style the windows would get no double-click messages, and the guidelines dialog
    // could not be opened from a ruler.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RULERWNDPROC;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    wc.lpszClassName = name;
    WNDCLASS probe{};
    // A class that is already registered is accepted, so the function can be called again.
    if (!GetClassInfo(instance, name, &probe) && !RegisterClass(&wc)) return FALSE;
  }
  return TRUE;
}

namespace {

constexpr DWORD kRulerStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// The two long rulers start one thickness in, which leaves the corner to the origin box. Each
// window is placed behind the one before it.
void PlaceRulers(const ViewSlot& v) {
  const int length = RulerLength();
  SetWindowPos(v.rulerH, HWND(), kRulerThickness, 0, length, kRulerThickness, SWP_NOACTIVATE);
  SetWindowPos(v.rulerV, v.rulerH, 0, kRulerThickness, kRulerThickness, length, SWP_NOACTIVATE);
  SetWindowPos(v.rulerO, v.rulerV, 0, 0, kRulerThickness, kRulerThickness, SWP_NOACTIVATE);
}

// Returns the inset the rulers take from the view, or 0 when there are none. Calling it for a view
// that has rulers changes nothing.
int16_t CreateRulers(ViewSlot& v) {
  if (!v.window) return 0;
  if (v.rulerH) return kRulerInset;  // a view has one set of rulers
  HINSTANCE instance = HINSTANCE(static_cast<uint16_t>(GetWindowWord(v.window, GWW_HINSTANCE)));
  const int length = RulerLength();
  v.rulerH = CreateWindow(kRulerHClass, "", kRulerStyle, kRulerThickness, 0, length, kRulerThickness, v.window,
                          HMENU(), instance, nullptr);
  v.rulerV = CreateWindow(kRulerVClass, "", kRulerStyle, 0, kRulerThickness, kRulerThickness, length, v.window,
                          HMENU(), instance, nullptr);
  v.rulerO = CreateWindow(kRulerOClass, "", kRulerStyle, 0, 0, kRulerThickness, kRulerThickness, v.window,
                          HMENU(), instance, nullptr);
  // All three or none: if one window fails, the others are destroyed and the handles cleared, so a
  // later call can try again.
  if (!v.rulerH || !v.rulerV || !v.rulerO) {
    for (HWND w : {v.rulerH, v.rulerV, v.rulerO})
      if (w) DestroyWindow(w);
    v.rulerH = v.rulerV = v.rulerO = HWND();
    v.rulersShown = 0;
    return 0;
  }
  v.rulersShown = 1;
  v.rulerVWidth = v.rulerHHeight = kRulerInset;
  return kRulerInset;
}

void DestroyRulers(ViewSlot& v) {
  for (HWND w : {v.rulerH, v.rulerV, v.rulerO})
    if (w) DestroyWindow(w);
  v.rulerH = v.rulerV = v.rulerO = HWND();
  // The marks went with the windows, so the positions are reset without drawing.
  v.rulerMarkX = v.rulerMarkY = 0;
  v.rulersShown = 0;
}

void InvalidateRulers(const ViewSlot& v, int16_t flags) {
  if (!v.inUse || !v.rulersShown) return;
  // No erase is requested, since painting fills the whole ruler.
  if ((flags & RF_ORIGIN) && v.rulerO) InvalidateRect(v.rulerO, nullptr, FALSE);
  if ((flags & RF_HORIZONTAL) && v.rulerH) InvalidateRect(v.rulerH, nullptr, FALSE);
  if ((flags & RF_VERTICAL) && v.rulerV) InvalidateRect(v.rulerV, nullptr, FALSE);
}

}  // namespace

int16_t ManageRulers(int16_t op, const RulerRequest* request) {
  // A null request or a negative slot means the current view. Without a request the flags cover
  // all rulers of all drawing views.
  const int16_t slot = request && request->slot >= 0 ? request->slot : CurrentViewSlot;
  const int16_t flags = request ? request->flags : int16_t(kAllRulers | RF_ALL_VIEWS);
  // Handled before the slot test, because a request for all views does not need a valid slot.
  if (op == RO_INVALIDATE && (flags & RF_ALL_VIEWS)) {
    for (int16_t s = kFirstDrawingSlot; s <= kLastDrawingSlot; ++s) InvalidateRulers(ViewSlots[s], flags);
    return 0;
  }
  if (!IsViewSlotIndex(slot)) return 0;
  ViewSlot& v = ViewSlots[slot];
  switch (op) {
    case RO_CREATE: return CreateRulers(v);
    case RO_DESTROY: DestroyRulers(v); return 0;
    case RO_INVALIDATE: InvalidateRulers(v, flags); return 0;
    case RO_PLACE:
      // A view without visible rulers reports an inset of 0, so its drawing area starts at the
      // edge.
      if (!v.rulersShown || !v.rulerH) return 0;
      PlaceRulers(v);
      return kRulerInset;
  }
  return 0;
}

void ManageViewRulers(int16_t op, int16_t slot, int16_t flags) {
  RulerRequest rq{slot, flags};
  ManageRulers(op, &rq);
}

// Lets code that knows just the ViewWindows table reach the rulers; it has to run before that
// entry is used.
void InstallRulerServices() { ViewWindows.manageRulers = ManageViewRulers; }

// Takes a point in the current view's client coordinates and moves both marks.
void TrackRulerMarks(POINT point) { MoveMarks(CurrentViewSlot, point.x, point.y, true, true); }

LRESULT CALLBACK RULERWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const RulerKind kind = GetRulerKind(window);
  const bool armed = g_drag.originArmed || g_drag.guideArmed;
  switch (message) {
    case WM_PAINT: Paint(window); return 0;
    // Reports the background as done, because Paint fills it; erasing here as well would add
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      SetCursor(HelpPickMode ? HelpPickCursor() : LoadCursor(HINSTANCE(), IDC_ARROW));
      return TRUE;
    case WM_MOUSEMOVE: MouseMove(window, kind, lParam); return 0;
    case WM_LBUTTONDOWN: ButtonDown(window, kind, lParam); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(window, kind); return 0;
    // A release before the threshold, a key, a command or the right button cancels an armed press,
    // so no drag starts. Without an armed press these messages get default handling.
    case WM_LBUTTONUP:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_COMMAND:
    case WM_RBUTTONDOWN:
      if (armed) {
        Disarm();
        return 0;
      }
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
