// The bar engine's records, shared by its three files: the operations
// (iconbar.cpp), the painting (iconbarpaint.cpp) and the window procedure
// (iconbarwnd.cpp).
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <vector>

#include "base/iconbarcalls.h"

struct IconButton {
  uint8_t number;          // 1-based position in the bar; the buttons stay sorted by it
  uint16_t command;        // reported to the owner
  uint8_t group;           // radio group, kNoRadioGroup for none
  uint8_t marginTop;       // extra pixels around the button in the attached layout
  uint8_t marginBottom;
  uint8_t marginLeft;
  uint8_t marginRight;
  uint8_t kind;            // IconButtonKind
  uint8_t state;           // IconButtonState
  uint8_t cellWidth;
  uint8_t cellHeight;
  HBITMAP glyph;           // the button's own row: glyph, mask and shape side by side
  uint8_t stripCellWidth;  // the strip cell the row was cut with
  uint8_t stripCellHeight;
  uint8_t stateBeforePress;  // what a release of a toggle goes back from
};

struct IconBar {
  uint16_t id;
  HWND window;             // 0 before the window exists
  HWND parent;
  uint16_t visible;
  IconBarCallback callback;
  uint8_t mode;            // IconBarMode
  uint8_t highest;         // highest button number
  uint8_t cellWidth;       // neighbouring cells overlap by one pixel
  uint8_t cellHeight;
  uint8_t orientation;     // attached: 0 a row, 1 a column
  int16_t attachedX, attachedY, attachedWidth, attachedHeight;
  int16_t floatX, floatY, floatWidth, floatHeight;
  uint8_t columns;         // floating grid, 1 to kMaxColumns
  uint16_t active;         // the floating frame's look
  // Computed by the floating layout, in window coordinates.
  RECT whole, inner, closeBox, caption, grid;
  std::vector<IconButton> buttons;
};

constexpr uint8_t kMaxColumns = 17;
constexpr uint8_t kOrientationRow = 0;
constexpr uint8_t kOrientationColumn = 1;

IconBar* FindBar(uint16_t id);
IconBar* BarOfWindow(HWND window);
IconButton* FindButton(IconBar& bar, uint8_t number);

// The cell of a button in the bar's window for its current mode.
RECT ButtonCell(const IconBar& bar, const IconButton& button);

// Painting (iconbarpaint.cpp).
void PaintButton(const IconBar& bar, const IconButton& button, HDC dc);
void PaintWholeBar(const IconBar& bar, HDC dc);
void PaintFloatingFrame(const IconBar& bar, HDC dc);
// Cuts row `row` of a strip into a bitmap of its own (the three images of
// one row); 0 when it cannot be made.
HBITMAP CutGlyphRow(HBITMAP strip, int row, int stripCellWidth, int stripCellHeight);
void FreeSharedDrawingObjects();

// Press tracking of the window procedure, reset when a bar is deleted.
void ForgetPressOnBar(uint16_t barId);
