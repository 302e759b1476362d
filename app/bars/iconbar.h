// The button bars: one engine (IconBarCommand's operations, base/iconbar.h)
// that keeps every bar's description and buttons, lays them out, paints
// them, hit-tests and tracks presses, and the window class "ICONBAR" whose
// procedure turns mouse and keys into engine operations. Two bars are built
// on it: the command icon bar (push buttons sending menu commands) and the
// toolbox (one radio group of tool buttons), in app/toolbox.cpp.
//
// A bar is attached (a child of the frame: the icon bar a row along the top,
// the toolbox a column at the left) or floating (a popup with a frame band,
// a half-height caption strip with a close box, and its buttons on a grid of
// 1 to 17 columns). Closing a floating bar docks it.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/iconbarcalls.h"

// ---- The engine ---------------------------------------------------------------

// The engine's dispatcher; InstallIconBarServices puts it into FrameServices
// in place of the stand-in, so IconBarCommand (base/frame.h) reaches it.
uint16_t IconBarEngine(uint16_t op, IconBarRequest* request);
void InstallIconBarServices();

// Registers the window class "ICONBAR" once (CS_VREDRAW | CS_HREDRAW |
// CS_DBLCLKS | CS_SAVEBITS, background COLOR_BTNSHADOW).
BOOL RegisterIconBarClass(HINSTANCE instance);
LRESULT ICONBARWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Draws row `row` of a glyph strip transparently at (x, y): the strip's rows
// are cellHeight - 1 pixels high and hold three images cellWidth - 1 wide
// (the colour glyph, its mask black where the glyph is opaque, and the
// shape of the disabled look). State 4 draws the disabled look. FALSE when
// a drawing object could not be made.
BOOL DrawButtonGlyph(HDC dc, HBITMAP strip, int row, int x, int y, int cellWidth, int cellHeight, int state);

// The window of a bar, 0 when the bar or its window does not exist.
HWND IconBarWindow(uint16_t barId);

// ---- The two bars ---------------------------------------------------------------

// The bars' ids are CommandIconBar and ToolboxIconBar (base/iconbar.h); the
// last drawing tool the toolbox selected is the tools' LastDrawingTool.

// Creates the command icon bar, and the toolbox, as children or popups of
// the frame from their [Iconbar] and [Toolbox] settings, each shown as its
// settings ask; an existing bar is deleted first. They return the bar's
// window, 0 when the bar could not be made.
HWND CreateCommandBar(HWND frame);
HWND CreateToolbox(HWND frame);
// Deletes both bars (toolbox first; each writes its settings as it goes)
// and frees the engine's shared drawing objects, as at shut-down.
void DestroyButtonBars();

// What the frame's layout needs of the bars: the attached toolbox's width
// (0 when it floats or is missing) and the height the attached, visible
// icon bar takes including the one pixel of overlap (0 otherwise).
struct ButtonBarSpace {
  int16_t toolboxWidth;
  int16_t iconBarHeight;
};
ButtonBarSpace ButtonBarLayout();
// Puts the attached toolbox at (-1, y), as high as the larger screen side.
void PlaceAttachedToolbox(int16_t y);

// The size class of the bars' cells (1, 2 or 3) for a screen height, one
// smaller with small icons; and the cell of each class.
int BarSizeClass(int screenHeight, bool smallIcons);
struct BarCell {
  uint8_t width;
  uint8_t height;
};
BarCell BarCellOfClass(int sizeClass);

// Enables or disables the windows of both bars; a tool dialog or a command
// started from a bar runs with both disabled.
void EnableButtonBars(BOOL enable);

// ---- Settings of the bars ---------------------------------------------------------

// The bars' keys live in the program's settings file; these two calls are
// the bars' only way to it.
int ReadBarSetting(const char* section, const char* key, const char* defaultValue, char* buffer, int size);
void WriteBarSetting(const char* section, const char* key, const char* value);

// ---- Calls the bars make into other units -------------------------------------------

// The bars reach units that are built apart from them through these
// pointers; each default does the least and records what it was asked, so
// that the bars work (and can be checked) before their owners are linked.
struct BarHookTable {
  // Selects a tool: the tool dispatcher's SetCurrentTool(toolId).
  void (*selectTool)(int16_t toolId);
  // Runs a tool's dialog modally by its template id and returns its result.
  // The Zoom dialog (2112) is the view code's and the transform dialogs
  // (2108 to 2111) the tools'; for the others the default
  // returns 0, as a cancelled dialog does.
  int16_t (*runToolDialog)(HWND owner, uint16_t templateId);
  // 1 when the presentation program's OLE class is registered (the
  // registration library's); the default answers 0.
  int16_t (*presentationRegistered)();
};
extern BarHookTable BarHooks;
void ResetBarHooks();

// What the defaults were last asked (tests read them).
extern uint16_t LastToolDialogTemplate;  // 0 before any
