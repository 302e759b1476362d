// The readout bar: a thin child window of the frame, class "READOUT", below
// the icon bar. Left to right: the swatches of the current fill and line
// (buttons 144 and 145; a click edits that attribute), the pointer position
// as X and Y in the current unit, a message field that tools and long
// operations write into (also a progress gauge of up to four nested levels)
// and the zoom of the active view.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

constexpr char kReadoutClass[] = "READOUT";
constexpr int kFillSwatchId = 144;
constexpr int kLineSwatchId = 145;
// Asks the bar to repaint its swatches (wParam 0).
constexpr UINT kReadoutRefreshMessage = WM_USER + 13;

// The layout the bar keeps in its window words (GetWindowWord at these byte
// offsets), computed at creation and on every resize.
enum ReadoutWord : int {
  RW_GAP = 0,
  RW_SWATCH_AREA = 2,
  RW_X_WIDTH = 4,
  RW_Y_WIDTH = 6,
  RW_MESSAGE_WIDTH = 8,
  RW_ZOOM_WIDTH = 10,
  RW_BAR_HEIGHT = 12,
  RW_CHAR_WIDTH = 14,
  RW_X_LABEL = 16,
  RW_Y_LABEL = 18,
  RW_ZOOM_LABEL = 20,
  kReadoutWordBytes = 22,
};

// Puts the bar behind FrameServices.refreshReadout and the zoom field's
// painting and layout words behind ViewWindows.
void InstallReadoutServices();

// (Re)creates the bar as a child of the frame, hidden; the frame shows and
// places it. 0 when it cannot be created.
HWND CreateReadoutBar(HWND frame);
void DestroyReadout();

// Message field modes: show and mark in use, show, clear and mark free.
constexpr int16_t kReadoutShowInUse = 0;
constexpr int16_t kReadoutShow = 1;
constexpr int16_t kReadoutClear = 2;
// The field keeps at most this many characters of a text.
constexpr int kReadoutMessageChars = 35;
void ShowReadoutMessage(const char* text, int16_t mode);
// 1 while a tool's text holds the field (mode 0 until mode 2).
int16_t ReadoutMessageInUse();

// Progress of a long operation at level 0 (outermost) to 3: done of total.
// Level 0 at 0 starts the gauge and at its total ends it; the end returns
// the milliseconds the operation took when 15000 or fewer, else 0.
uint32_t ReadoutProgress(int16_t level, int32_t done, int32_t total);

// Shows a page point as X and Y relative to the ruler origin of the active
// view; with repeatLast the last point shown instead. Nothing while the bar
// is hidden or position display is suppressed.
void ShowReadoutPosition(CoordPoint point, int16_t repeatLast);
// The entry point of the document windows' mouse moves: the pointer's page
// point.
void ReadoutShowPoint(Coord x, Coord y);
// Drags that show readings of their own suppress the position (nonzero).
extern int16_t ReadoutPositionSuppressed;

// Clicking a swatch edits the current fill or line and applies it to the
// selection; those editors belong to the colour attributes, which install
// them here. The defaults do nothing.
struct ReadoutSwatchHookTable {
  void (*editFill)();
  void (*editLine)();
};
extern ReadoutSwatchHookTable ReadoutSwatchHooks;

// What the bar shows now, for its callers' checks: the X and Y texts, the
// message, and the gauge (active, its rectangle and the right edge of its
// filled part).
struct ReadoutShownState {
  char x[16];
  char y[16];
  char message[kReadoutMessageChars + 1];
  bool gaugeActive;
  RECT gauge;
  int gaugeFilledTo;
};
const ReadoutShownState& ReadoutShown();
// Frees what the bar keeps between windows when the frame goes (nothing
// yet: the bar frees its resources with its window).
void DestroyReadoutResources();
