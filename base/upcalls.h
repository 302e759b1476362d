// The calls base/ makes on folders above it, one table each, and who
// installs them. The owners install their entries at start-up
// (InstallProgramServices, app/services.cpp, and the frame window when it is
// created); tests install recorders or stand-ins. Every default does the
// least a missing owner allows, and tests rely on that: most of them run
// without the frame's windows.
//
//   FrameServices           the frame window (app/frame/framewindow.cpp), the
//                           caption hints (InstallCaptionHintServices), the
//                           icon bars (InstallIconBarServices), the readout bar
//                           (InstallReadoutServices) and the tools' finish
//                           (InstallToolServices); the defaults are the
//                           stand-ins of base/menuitems.h, base/iconbarcalls.h
//                           and base/readoutcalls.h, which tests read back
//   OpenAttributesDialog    the frame window; the default knows no dialog
//   ReadoutMessageService,  the readout bar (InstallReadoutServices); the
//   ReadoutProgressService  message stand-in keeps the last reading, the
//                           gauge shows nothing
//   OleServerServices       the OLE server (exchange/) once built; the
//                           defaults find no client and the server ready
//   SoundServices           the event sounds' output: no multimedia library
//                           yet, so the default only looks the file up; tests
//                           install a recorder
//   ViewWindows             the window calls of the view code: the USER calls
//                           by default; the rulers (InstallRulerServices) and
//                           the readout field and words (InstallReadoutServices)
//                           are the frame's, the tool cursor entry does
//                           nothing until an owner needs it; tests without
//                           windows use UseStandInViewWindows
//                           (base/viewtable.h)
#pragma once

#include <win16/win16.h>

#include <cstdint>

// ---- FrameServices (base/frameservices.h) -------------------------------------------

struct IconBarRequest;

struct FrameServiceTable {
  void (*repaintAllViews)();
  void (*finishToolAction)();
  HMENU (*frameMenu)();
  BOOL (*changeMenuItem)(HMENU menu, UINT item, const char* text, UINT flags);
  uint16_t (*iconBarCommand)(uint16_t op, IconBarRequest* request);
  void (*refreshReadout)();
  // Draws hint n (string 7000 + n; -3 puts the title back) over the frame's
  // title; with autoRestore the title returns after 3000 ms.
  void (*showCaptionHint)(int16_t n, int16_t autoRestore);
};

extern FrameServiceTable FrameServices;

// The Line and Fill Attributes dialog while it is open, else 0
// (TellAttributesDialogToolStarts, base/frameservices.h).
extern HWND (*OpenAttributesDialog)();

// ---- The readout bar (base/readoutcalls.h) ------------------------------------------

// The tools' readings (ShowToolReadoutText) and the progress gauge
// (ShowReadoutProgress).
extern void (*ReadoutMessageService)(const char* text, int16_t mode);
extern uint32_t (*ReadoutProgressService)(int16_t level, int32_t done, int32_t total);

// ---- The OLE server (base/oleservices.h) ---------------------------------------------

struct OleServerServiceTable {
  void (*block)();       // hold back OLE requests
  void (*unblock)();     // release the requests held back
  int16_t (*init)();     // register the server; negative after its own message
  void (*shutDown)();    // revoke the documents and the server
};

extern OleServerServiceTable OleServerServices;

// ---- Event sounds (base/utilities.h) -------------------------------------------------

struct SoundServiceTable {
  BOOL (*playSound)(const char* fileName, UINT flags);
};
extern SoundServiceTable SoundServices;

// ---- View windows (base/viewtable.h) -------------------------------------------------

// The window calls of the view code.
struct ViewWindowServices {
  HDC (*getDC)(HWND window);
  void (*releaseDC)(HWND window, HDC dc);
  void (*invalidateRect)(HWND window, const RECT* rect, BOOL erase);
  void (*updateWindow)(HWND window);
  void (*setScrollPos)(HWND window, int bar, int position, BOOL redraw);
  int (*getScrollPos)(HWND window, int bar);
  void (*scrollWindow)(HWND window, int dx, int dy, const RECT* rect);
  void (*setCapture)(HWND window);
  void (*releaseCapture)();
  // The cursor position in the window's client coordinates.
  void (*cursorClientPos)(HWND window, POINT* out);
  // The key state bits above of the buttons and keys held down now.
  UINT (*mouseKeyState)();
  void (*postMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The rulers of a view follow its origin: op 3 with flags bit 0 the origin
  // box, bit 1 the horizontal ruler, bit 2 the vertical ruler.
  void (*manageRulers)(int16_t op, int16_t slot, int16_t flags);
  // Makes the given cursor shape the one of a tool (15 the zoom tool).
  void (*setToolCursor)(int16_t tool, HCURSOR cursor);
  // Paints the zoom field of the readout bar on its DC: off-screen, the
  // field (less one pixel left and right) filled in the button face colour,
  // the text in the button text colour, transparent, single line,
  // vertically centred and right-aligned in textRect.
  void (*paintReadoutField)(HDC dc, const RECT* field, const RECT* textRect, const char* text);
  // The readout bar's layout words (GetWindowWord at the byte offset) and
  // the menu-bar height.
  WORD (*readoutWord)(int offset);
  int (*menuBarHeight)();
  // Whether the window is shown: visible and not iconic.
  BOOL (*windowShown)(HWND window);
};

extern ViewWindowServices ViewWindows;
