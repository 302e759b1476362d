// The one drawing the program holds and its windows: new drawings, opening,
// saving, further views, the symbol and pattern windows, the full-screen
// preview and closing a view all go through DocumentCommand. The drawing's
// name (DocumentPath()), clean flag (DrawingSaved) and open file are the
// fields of its record, model/documentrecord.h.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "model/documentrecord.h"

// The request handed to DocumentCommand.
struct DocRequest {
  int16_t viewKind;     // the kind of the window to open (Preview for drawings)
  std::string path;     // the file, whole, as the user or the disk gave it
  HGLOBAL oleData;      // mode 14: the native data
  HWND window;          // mode 10: the window closing
  HWND nextWindow;      // mode 10: the view to activate afterwards, 0 for none
};

enum DocumentMode : int16_t {
  DM_NEW_SHOWN = 1,      // a new drawing, its window at its default size
  DM_OPEN = 2,           // open the named file
  DM_NEW = 3,            // a new untitled drawing, its window maximised
  DM_SAVE = 4,           // save under the request's name
  DM_LOAD_SYMBOLS = 5,   // a file into the symbol window
  DM_LOAD_PATTERN = 6,   // a file into the pattern window
  DM_CLOSE_VIEW = 10,    // forget a closing view window
  DM_NEW_PREVIEW = 11,
  DM_NEW_OUTLINE = 12,
  DM_OPEN_COPY = 13,     // open a file as an untitled copy
  DM_OPEN_OLE = 14,      // the drawing from OLE native data
  DM_FULL_SCREEN = 17,
  DM_SAVE_PLAIN = 18,    // save without keeping the file open
};

// 0 on success, else the store's or the file layer's status. Tool input is
// off while it runs and on again afterwards when a view is open.
uint16_t DocumentCommand(int16_t mode, DocRequest* request);
// Clears the drawing before a new (1, 3) or opened (2, 13, 14) one.
void ResetDocument(int16_t mode);
// Mode 1: every document list deleted, list 0 and the first layer (10)
// made; mode 2: deleted only. The first error, reported.
uint16_t ResetDocumentLists(int16_t mode);
// The message of a failed open or save of the named file; nothing for 0 to
// 0x4000.
void ReportDocumentStatus(uint16_t status, std::string_view path = {});

// A request for the file at the path, opened in a view of the kind.
DocRequest RequestForFile(std::string_view path, int16_t viewKind);
// The full host path of a file as it is spelt on the disk (a name typed in
// another case finds the file in that case); the name itself when it names
// no file.
std::string PathAsOnDisk(std::string_view path);
// Opens the drawing's file again, dropping the changes since it was saved;
// nothing for an untitled drawing (1).
uint16_t RevertDocument();
// Asks whether to save a changed drawing: 1 to go on (saved, or not to be
// saved), 0 to stop. An untitled drawing is saved through the Save As
// dialog.
int16_t AskToSaveChanges();

// The number of open drawing views (0 to 6).
extern int16_t OpenViewCount;
// 1 while repaints are postponed; RepaintDue notes one asked for meanwhile.
extern int16_t RepaintDue;

// The directories the symbol and pattern windows were loaded from.
constexpr int kWindowDirectoryChars = 128;
extern char SymbolDirectory[kWindowDirectoryChars];
extern char PatternDirectory[kWindowDirectoryChars];

// The start-up's document operation: mode 2 opens the named drawing, 3 makes
// a new untitled one.
uint16_t StartupDocumentCommand(int16_t mode, const char* name);
