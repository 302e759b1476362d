// The colour bar: a one-cell-high strip of the drawing's palette, class
// "CLRBAR". Left to right: page-left and step-left buttons, the cells (the
// fixed entries none, white and black, then the scrolled ones), step-right
// and page-right buttons. In the frame's bar a left click applies an entry
// as the fill of the selection and a right click as its line; with Shift
// the objects of that colour are selected, with Ctrl (or a double click)
// the entry is edited, with Shift+Ctrl the selection's attribute is stored
// in it. A second bar of the class lives in the Mix Colors dialog (window
// word 10 = 1), where a click hands the colour to that dialog.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "color/drawingpalette.h"

constexpr char kColorBarClass[] = "CLRBAR";
// The auto-repeat of a held step button.
constexpr UINT kColorBarTimer = 101;
constexpr UINT kColorBarRepeatMs = 50;
// The most cells that fit, counting the three fixed ones.
constexpr int16_t kColorBarMaxCells = 34;
// Palette indices 10 to 43 belong to the bar's scrolled cells.
constexpr int kColorBarFirstIndex = 10;
// The help context of a help pick on the bar, and its caption hint.
constexpr int16_t kColorBarHelp = 1236;

BOOL RegisterColorBarClass();
// (Re)creates the frame's bar, hidden; the frame's layout places it and
// the start-up shows it. 0 when it cannot be created.
HWND CreateColorBar(HWND frame);
void DestroyColorBar();

// The step button bitmap's width and height less one (the button size),
// or the menu bar height in both when the bitmap cannot be loaded.
void GetColorBarCellSize(int16_t* width, int16_t* height);

// The bar's geometry as its window words hold it.
struct ColorBarGeometry {
  int16_t cellWidth;  // w
  int16_t button;     // s
  int16_t first;      // first scrolled entry shown, 3 when not scrolled
  int16_t count;      // palette entries
  int16_t cells;      // n
  int16_t leftover;   // pixels spread over the cells
  int16_t spread;     // their divisor (n)
};
ColorBarGeometry ColorBarGeometryOf(HWND bar);
// The geometry for a client width and button size.
ColorBarGeometry LayOutColorBar(int clientWidth, int16_t button);

// What an x of the bar hits.
enum ColorBarHit : int16_t {
  CBH_NOTHING = 0,
  CBH_PAGE_LEFT,
  CBH_STEP_LEFT,
  CBH_CELL,
  CBH_STEP_RIGHT,
  CBH_PAGE_RIGHT,
};
ColorBarHit ColorBarHitAt(const ColorBarGeometry& g, int x, int16_t* cell);
// The left edge of cell k's rectangle and its width to the next cell's left
// edge, as the bar paints it.
void ColorBarCellSpan(const ColorBarGeometry& g, int16_t cell, int* left, int* width);
// The palette entry a cell shows.
int16_t ColorBarEntryOfCell(const ColorBarGeometry& g, int16_t cell);
// The first scrolled entry after a scroll button.
int16_t ColorBarScrolled(const ColorBarGeometry& g, ColorBarHit button);

// The palette-file dialog: Get (command 173) or Save (174) a palette file;
// 0 always.
BOOL RunPaletteFileDialog(UINT templateId, uint16_t command);
UINT GETPALETTEHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
