// The MDI frame window: its class, its creation, its window procedure with
// the menu-command dispatch, and the frame state the commands work on.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "effects/extrude.h"

// Registers the frame's window class (APP_MAIN_WIN, with the menu
// MELK_MENU) and the program's menu and accelerator resources.
BOOL RegisterFrameClasses(HINSTANCE instance);
// Creates the frame at its saved placement (hidden until shown with
// showCommand by the caller's ShowWindow); 0 on failure.
HWND CreateFrameWindow(HINSTANCE instance, int showCommand);
// The accelerator table MelkAccel.
HACCEL FrameAccelerators();
LRESULT CALLBACK MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Help for a command picked in help-pick mode; the mode ends first.
void HelpOnCommand(uint16_t id);
// Creates the command icon bar and the toolbox.
void CreateButtonBars(HWND frame);

constexpr const char* kFrameClassName = "APP_MAIN_WIN";
constexpr const char* kFrameMenuName = "MELK_MENU";
constexpr const char* kFrameAcceleratorsName = "MelkAccel";
constexpr UINT kMdiClientId = 1;
constexpr UINT kFirstMdiChildId = 1000;
constexpr UINT kCaptionTimerId = 100;

// Private messages of the frame and of the windows it talks to.
enum FrameMessage : UINT {
  FM_CLIPBOARD_CHANGED = 1032,   // posted to itself after WM_DRAWCLIPBOARD
  FM_REFRESH_ATTRIBUTES = 1037,  // WM_USER + 13: show the current attributes again
  FM_ATTRIBUTES_ROLL = 1042,     // to the attributes dialog: come forward
  // To the Extrude dialog after an undo: the drawing changed under it. It
  // has its own id, since 1045 tells the dialog that a selection exists.
  FM_EXTRUDE_UNDONE = kExtrudeUndoneNotice,
  FM_SYMBOL_LIBRARY_QUERY_CLOSE = 4210,  // 0 refuses the close
};

// The window class of the symbol library program's main window.
constexpr const char* kSymbolLibraryClass = "GlyphboxMain";

// The frame state the commands read and write.
struct FrameState {
  HWND frame;
  HWND mdiClient;
  HWND nextViewer;       // the next window of the clipboard viewer chain
  HWND readout;
  HWND colorBar;
  // The modeless dialogs, 0 while closed.
  HWND attributesDialog;
  HWND progressDialog;   // an import's or export's progress, 0 while none
  HWND progressCancel;   // its Cancel button
  int16_t returnTool;    // the tool to go back to after the symbol window
  HFILE keptFile;        // the drawing file kept open, HFILE_ERROR when none
  int16_t embedded;      // the drawing is embedded in an OLE container
  int16_t serverDocumentClosed;
  int16_t containerClosed;
  int16_t startedByOle;
  int16_t printAndClose; // started with -p
  int16_t sizePending;
  int16_t closing;
  int16_t savedSnap[2];  // snap to grid, snap to points as the toggles saved them
  CoordPoint storedLastPoint;
  CoordPoint storedOrigin;
  int16_t lastPointStored;
  int16_t originStored;
  HINSTANCE symbolLibrary;
  int16_t inGlyphPaste;
  int16_t inPasteSpecial;
  UINT canPasteMessage;  // the registered "CanPasteGlyphbox"
  UINT pasteMessage;     // the registered "PasteGlyphbox"
  UINT interchangeFormat;
};
extern FrameState Frame;

// The recent drawings of the File menu are RecentFiles (base/preferences.h),
// most recent first.

// The program's shut-down, run when the frame is destroyed; the start-up
// installs it (nothing until then).
extern void (*ShutDownRoutine)();

// Puts the frame state back to the state before the frame was created.
void ResetFrameState();
