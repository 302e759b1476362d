// The frame's table of views: one record per window that shows the drawing
// (slots 0 to 5 drawing views, 6 the symbol window, 7 the pattern window,
// 8 a temporary preview, 9 the full-screen preview), the view globals
// beside it, and the window calls the view code makes.
//
// The window calls go through `ViewWindows`, a table of routine pointers.
// The plain window-manager calls start at the real USER functions; the
// rulers, the tool cursor and the readout field belong to the frame, which
// installs its own (until then they do nothing). Tests and benchmarks that
// run the view code without windows install the stand-ins instead, bind a
// memory DC to a window handle and read its pixels, or install recorders.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/upcalls.h"

// A rectangle of four 16-bit words, as the view record keeps it.
struct WordRect {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

// View kinds.
constexpr int16_t kViewOutline = 0;
constexpr int16_t kViewFront = 1;
constexpr int16_t kViewRight = 2;
constexpr int16_t kViewTop = 3;
constexpr int16_t kViewProjection = 4;
constexpr int16_t kViewProjection2D = 5;
constexpr int16_t kViewSymbol = 6;
constexpr int16_t kViewPreview = 7;

// One window's record, 90 bytes of 16-bit fields in this order.
struct ViewSlot {
  int16_t inUse;          // 0 free, 1 used
  HWND window;
  char title[38];
  WordRect client;        // as GetClientRect gives it; left 5000: created hidden, not shown yet
  WordRect drawing;       // the client area less the rulers
  int16_t viewKind;
  int16_t zoomIndex;      // 0 to 10 for shown views (11 only for thumbnails)
  int16_t originX;        // the page point at the client area's top-left pixel
  int16_t originY;
  uint8_t background[4];  // display form: blue, black, red, green
  int16_t rulersShown;
  HWND rulerH;
  HWND rulerV;
  HWND rulerO;
  int16_t rulerMarkX;     // last cursor marks on the rulers, 0 when none
  int16_t rulerMarkY;
  int16_t rulerLayout[2];
  int16_t rulerVWidth;
  int16_t rulerHHeight;
};
static_assert(sizeof(ViewSlot) == 90, "the view record is 90 bytes");

constexpr int kViewSlotCount = 10;
extern ViewSlot ViewSlots[kViewSlotCount];

// The slots with a fixed use.
constexpr int16_t kFirstDrawingSlot = 0;
constexpr int16_t kLastDrawingSlot = 5;
constexpr int16_t kSymbolSlot = 6;
constexpr int16_t kPatternSlot = 7;
constexpr int16_t kTemporaryPreviewSlot = 8;
constexpr int16_t kFullScreenPreviewSlot = 9;
// The symbol and pattern windows are not views of the drawing.
inline bool IsSymbolOrPatternSlot(int slot) { return slot == kSymbolSlot || slot == kPatternSlot; }

// The current (active) view's slot index, -1 when none, and its window.
// The event a view window sends a tool carries the same slot in its view
// field.
extern int16_t CurrentViewSlot;
extern HWND ActiveViewWindow;
// 1 while a drawing is open.
extern int16_t DrawingOpen;
// 1 from load until the message loop starts.
extern int16_t StartingUp;
// The readout bar's window.
extern HWND ReadoutWindow;
// The colour bar's window.
extern HWND ColorBarWindow;

// The Preferences dialog's combo indices (0, 1, 2; 1 "Medium" by default)
// for "Sensitivity" and "Handle size".
extern int16_t SensitivityChoice;
extern int16_t HandleSizeChoice;

// Pixel sizes that follow those choices (the view code's UpdateHandleSizes).
extern int16_t MovementThreshold;  // 6, 4, 2 by mouse sensitivity
extern int16_t PickTolerance;      // 4, 3, 2
extern int16_t HandleHalfSize;     // 4, 5, 6 by handle size

// Clears every slot and the view globals (no drawing open, no active view).
void ResetViewTable();

// A slot index that names a slot of the table.
inline bool IsViewSlotIndex(int slot) { return slot >= 0 && slot < kViewSlotCount; }

// Scroll bar codes (SB_HORZ, SB_VERT), the mouse-move message and its key
// state bits, as Windows numbers them.
constexpr int kScrollBarHorz = 0;
constexpr int kScrollBarVert = 1;
constexpr UINT kMouseMoveMessage = 0x0200;
constexpr UINT kKeyLButton = 0x0001;
constexpr UINT kKeyRButton = 0x0002;
constexpr UINT kKeyShift = 0x0004;
constexpr UINT kKeyControl = 0x0008;
constexpr UINT kKeyMButton = 0x0010;


// Puts every pointer back to its default (the USER calls) and forgets the
// bound DCs and scroll positions.
void ResetViewWindowServices();
// Installs the stand-ins for running without windows: GetDC gives the DC
// bound to the window (0 when none), saving its state so that ReleaseDC
// hands it back as it was, like a window's common DC; the scroll positions
// are kept per window; every window counts as shown; the rest do nothing.
void UseStandInViewWindows();
// Binds a DC (a memory DC in tests) as the given window's DC; 0 unbinds.
void BindWindowDC(HWND window, HDC dc);
