// The entry points through which the frame reaches subsystems that are not
// part of the program yet: documents, file and attribute dialogs, the tool
// dispatcher, the clipboard and OLE server, the text menu, the effects'
// commands, the bars and the caption line. Each is the least form of its
// routine: it does nothing that changes the drawing, answers as a cancelled
// dialog or an empty result would, and writes its name and first argument to
// a journal so that what reached it can be checked. The subsystem that owns
// a routine deletes its least form here when it lands: a static library
// does not report a second definition when the linker needs nothing else
// from the object that holds one of them.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <vector>

#include "app/docwindow.h"
#include "app/filedialogs.h"
#include "app/menustate.h"
#include "base/coord.h"
#include "base/toolevent.h"
#include "text/texttool.h"

struct ColorRecord;

struct EntryCall {
  const char* name;
  int32_t arg;
};
const std::vector<EntryCall>& EntryCallJournal();
void ClearEntryCallJournal();
// Adds a call to the journal (the entry points above do; tests note calls of
// services they replace).
void RecordEntryCall(const char* name, int32_t arg);
// Whether the journal holds a call of that name (with that argument).
bool EntryCalled(const char* name);
bool EntryCalled(const char* name, int32_t arg);

// ---- Import and export -----------------------------------------------------------------
// The importers: 0 when the file was read into the drawing; the least forms
// read nothing and fail (1).
uint16_t ImportIllustratorFile(const char* path);
uint16_t ImportMetafile(const char* path);
// A filter library's import or export: 2 on success.
uint16_t ImportWithFilter(const char* path, const char* fileType, const char* module, HWND frame);
uint16_t CgiExport(const char* path, const char* fileType, const char* module, int16_t selectedOnly, HWND frame);
// The exporters: 0 when written, else 1 out of memory, 3 disk full or
// another error; the least forms write nothing and report a write error.
uint16_t ExportIllustratorFile(const char* path);
uint16_t ExportEpsFile(const char* path, int16_t preview);
uint16_t ExportMetafileFile(const char* path);
uint16_t ExportBitmapFile(const char* path, int16_t type);
// The bitmap export options (the TIFF flag for TIFF files); IDOK or IDCANCEL.
int RunBitmapOptionsDialog(UINT templateId, BOOL tiff);

// ---- Dialogs of other subsystems ------------------------------------------------------
// Runs the modal dialog of the template for its command; IDOK or IDCANCEL.
int RunCommandDialog(UINT templateId);
// Creates the modeless dialog of the template; 0 when it was not created.
HWND CreateCommandDialog(UINT templateId);
// Paste Special: IDOK with the chosen clipboard format.
int RunPasteSpecialDialog(UINT templateId, UINT* format);
// The Line Width dialog over a width in points (0 to 72); the width it
// ends with, the one given when cancelled.
double RunLineWidthDialog(double points);



// ---- Clipboard and OLE server ----------------------------------------------------------
// 0 when the command was done, a negative result when it failed.
uint16_t ClipboardCommand(uint16_t command);
// Whether Cut and Copy can put the selection on the clipboard.
BOOL ClipboardAvailable();
void PasteClipboardFormat(UINT format);
BOOL IsPrivateFormatOnClipboard();
// The clipboard format of a slot of the format table: 5 the program's
// private drawing format, 6 the interchange format; 0 for other slots.
constexpr int16_t kPrivateFormatSlot = 5;
constexpr int16_t kInterchangeFormatSlot = 6;
UINT ClipboardFormatOfSlot(int16_t slot);
// Sends the link updates held back while Hotlink was off.
void SendPendingLinkUpdates();
// Whether the drawing is an OLE file document (a link frame can be made).
BOOL IsOleFileDocument();
// The drawing rendered for the clipboard: a metafile picture block, a DIB
// block, the interchange format's memory block (status out); 0 when none.
HGLOBAL RenderToMetafile(int16_t mode);
HGLOBAL RenderToDib(int16_t dotsPerInch, int16_t format);
HGLOBAL ExportInterchange(const char* filter, const char* driverModule, uint16_t* status);
// TRUE when deleting does not cut a linked part, or the user agrees.
BOOL ConfirmDeleteLinkedPart();
// The OLE server: told of a save, a new name and the shut-down; the
// container asked whether the embedded drawing may close.
void OleServerSaved();
void OleServerRenamed();
void OleServerShutDown();
void PumpOleMessages(int16_t count);
BOOL ConfirmUpdateEmbedded();

// ---- Effects ---------------------------------------------------------------------------
void ApplyTextEffect(int16_t code);
void PathCommand(uint16_t command);

// ---- Attributes ------------------------------------------------------------------------
// The colour dialogs by template that RunColorDialogByTemplate does not run
// itself: the fill dialogs, Textured Line and Pattern Fill run (their
// result); others answer as cancelled.
struct ColorDialogRequest;
int RunColorDialog(UINT templateId, HWND parent, const ColorDialogRequest* request);
// The text menu's items (op 2 font, 3 size, 4 style) and their popups.
void TextMenuCommand(int16_t op, uint16_t command, HMENU menu);
// The text attributes dialog over the selected text's attributes.
int RunTextAttributesForSelection();

// ---- Frame pieces of other parts -------------------------------------------------------
void RelayOutCurrentView();
void DestroyReadoutResources();
void MeasureFontMenuItem(MEASUREITEMSTRUCT* item, HWND window);
// Brings a running symbol library program to the front; FALSE when none runs.
BOOL RaiseSymbolLibraryWindow();
// Gives a view window the title of its view kind.
void RetitleView(short slot);
void CreateApplicationPalette(HDC dc);
void DeleteApplicationPalette();
// A copy of the program's palette with its basic colours; 0 when none.
HPALETTE CopyApplicationPalette();
