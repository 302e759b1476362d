// The program's start-up, its command line and its shut-down.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <string>

#include "base/threedlook.h"  // Ctl3dActive, which the start-up sets

// ---- Services of the start-up whose owners come later ----------------------------------

// A seam for tests, not an upward call (app/ is the top level): the
// document operation and the start-up box, which tests replace with
// recorders. The document operation is installed with the program's
// services (InstallProgramServices); until then it fails loudly
// (base/standins.h). The message filter and the first tool are plain calls.
struct StartupServiceTable {
  // The document operation: mode 2 opens the named drawing, 3 makes a new
  // untitled one; 0 on success.
  uint16_t (*documentCommand)(int16_t mode, const char* name);
  // The modeless splash box (modal false) or the modal start-up box.
  void (*showStartupBox)(HWND frame, bool modal);
};
extern StartupServiceTable StartupServices;

// ---- Application state -----------------------------------------------------------------------

extern HWND MdiClientWindow;
extern HACCEL FrameAcceleratorTable;
// The modeless dialogs the message loop offers messages to; 0 while closed
// (the Extrude dialog's is ExtrudeDialogWindow, effects/extrude.h).
extern HWND AllAttributesDialog;
extern HWND QuickEffectsDialog;
// Set while the next WM_SIZE of the frame is to lay the current view out.
extern int16_t SizePending;
// The messages and the atom shared with the symbol library program.
extern UINT CanPasteGlyphboxMessage;
extern UINT PasteGlyphboxMessage;
extern ATOM ProgramModuleAtom;
// The default pattern of the file dialogs, "*." and the program's extension.
extern char DefaultFilePattern[8];

// ---- The command line ------------------------------------------------------------------------

// Words are separated by blanks and tabs; a word in double quotes keeps its
// blanks (the program's entry quotes each argument that has one). Only the
// two options are options; every other word, one starting with "/" too, is
// a file name, and the first of them is the drawing, taken whole.
struct CommandLine {
  bool embedding;  // started by OLE: -Embedding or /Embedding, any case, any tail
  bool print;      // -p or /p alone: print the drawing and close
  // The first other word, with the default extension when it has none and
  // no file of the bare name exists; empty when there is none.
  std::string drawing;
};
CommandLine ParseCommandLine(const char* line);
// The command line of this run.
extern CommandLine StartCommandLine;

// ---- Start-up and shut-down --------------------------------------------------------------

// Starts the program, runs its message loop and shuts it down; the exit
// code (the quit message's wParam, 0 when start-up fails).
int AppMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
// Initialises every subsystem and creates the frame (hidden); 0 when ready,
// 1 on failure after its own message.
uint16_t InitApplication(HINSTANCE previous);
void RegisterWindowClasses(HINSTANCE instance);
// Shows the bars and the MDI client as the settings ask.
void ShowButtonBars(int showCommand);
// The OLE server's request to show the frame that OLE started hidden.
void ShowFrameForServer();
// The shut-down work, once, from the frame's WM_DESTROY or at the latest
// when the message loop has ended.
void ShutDownApplication();

// Tests and benchmarks follow the start-up and shut-down by their steps: a
// recorder, when set, gets the name of each step as it is taken.
extern void (*StartupStepRecorder)(const char* step);
