/*
 * Answers the frame's calls with fixed results, such as a cancelled dialog, a null handle or an
 * error code, and notes many of them in a journal. Some entry points do real work instead: they
 * run the fill, text and pattern dialogs, register clipboard formats, or choose the output mode
 * and delete the palette. The journal is one list shared by the whole program and grows until it
 * is cleared, so a check clears it, triggers the command and then asks EntryCalled. Several
 * routines answer without leaving an entry, so a missing name does not prove that a routine was
 * not called.
 */
#include "app/entrypoints.h"

#include <cstdio>
#include <cstring>

#include "app/coloredit.h"
#include "app/document.h"
#include "app/filldlgs.h"
#include "base/viewtable.h"

#include "app/frame.h"
#include "app/frameinternal.h"
#include "app/coloredit.h"
#include "app/patternfill.h"
#include "app/textmenu.h"
#include "base/res/dialogs.h"
#include "model/atoms.h"
#include "model/currentattributes.h"
#include "render/palette.h"

namespace {

std::vector<EntryCall> g_calls;

void Reached(const char* name, int32_t arg = 0) { RecordEntryCall(name, arg); }

}  // namespace

// The reference is to the live list: later calls add to it, and may invalidate iterators and
// element references taken from it.
const std::vector<EntryCall>& EntryCallJournal() { return g_calls; }
void ClearEntryCallJournal() { g_calls.clear(); }
// Only the pointer is kept, not the text, so the name must outlive the journal; string literals
// do.
void RecordEntryCall(const char* name, int32_t arg) { g_calls.push_back(EntryCall{name, arg}); }

// Names are compared by their text, so the caller need not pass the same pointer that was
// recorded.
bool EntryCalled(const char* name) {
  for (const EntryCall& c : g_calls)
    if (std::strcmp(c.name, name) == 0) return true;
  return false;
}

// Calls noted without an argument are stored with 0, so asking for ("ImportMetafile", 0) finds
// them.
bool EntryCalled(const char* name, int32_t arg) {
  for (const EntryCall& c : g_calls)
    if (std::strcmp(c.name, name) == 0 && c.arg == arg) return true;
  return false;
}

// ---- Import and export ---------------------------------------------------------------
constexpr uint16_t kLeastImportFailed = 1;
// Falls under "another error" for the exporters, being neither 0, 1 nor 3.
constexpr uint16_t kLeastWriteError = 9;
uint16_t ImportIllustratorFile(const char*) {
  Reached("ImportIllustratorFile");
  return kLeastImportFailed;
}
uint16_t ImportMetafile(const char*) {
  Reached("ImportMetafile");
  return kLeastImportFailed;
}
// Success is 2 here, not 0 as with the importers above, so 0 says that nothing was read.
uint16_t ImportWithFilter(const char*, const char*, const char*, HWND) {
  Reached("ImportWithFilter");
  return 0;
}
// Follows the filter convention as well: 0 is not success. The journal keeps selectedOnly, not the
// paths.
uint16_t CgiExport(const char*, const char*, const char*, int16_t selectedOnly, HWND) {
  Reached("CgiExport", selectedOnly);
  return 0;
}
uint16_t ExportIllustratorFile(const char*) {
  Reached("ExportIllustratorFile");
  return kLeastWriteError;
}
uint16_t ExportEpsFile(const char*, int16_t preview) {
  Reached("ExportEpsFile", preview);
  return kLeastWriteError;
}
uint16_t ExportMetafileFile(const char*) {
  Reached("ExportMetafileFile");
  return kLeastWriteError;
}
uint16_t ExportBitmapFile(const char*, int16_t type) {
  Reached("ExportBitmapFile", type);
  return kLeastWriteError;
}
int RunBitmapOptionsDialog(UINT templateId, BOOL tiff) {
  // Packs both arguments into one number, with the TIFF flag as the last decimal digit: template
  // 120 with TRUE is noted as 1201.
  Reached("RunBitmapOptionsDialog", static_cast<int32_t>(templateId * 10 + (tiff ? 1 : 0)));
  return IDCANCEL;
}

// ---- Dialogs -------------------------------------------------------------------------
int RunCommandDialog(UINT templateId) {
  // The fill dialog reports acceptance as 1, and anything else becomes IDCANCEL. Neither this
  // branch nor the text dialogs' one below writes to the journal.
  if (IsFillDialogTemplate(templateId)) return RunFillDialog(templateId, Frame.frame) == 1 ? IDOK : IDCANCEL;
  // Relies on the text dialogs' template numbers being contiguous from IDD_SELECT_FONT to
  // IDD_TEXT_ATTRIBUTES.
  if (templateId >= IDD_SELECT_FONT && templateId <= IDD_TEXT_ATTRIBUTES) return RunTextDialog(templateId, GetActiveWindow());
  Reached("RunCommandDialog", static_cast<int32_t>(templateId));
  return IDCANCEL;
}
HWND CreateCommandDialog(UINT templateId) {
  Reached("CreateCommandDialog", static_cast<int32_t>(templateId));
  return HWND();
}

// ---- Clipboard and OLE ---------------------------------------------------------------
// The clipboard is not built yet: nothing goes on it, so Cut and Copy are
// greyed and nothing is cut.
constexpr uint16_t kClipboardNotBuilt = uint16_t(-1);
// The result is 0xFFFF, which is -1 when read as a signed 16-bit value and so counts as a
// negative, failed result.
uint16_t ClipboardCommand(uint16_t command) {
  Reached("ClipboardCommand", command);
  return kClipboardNotBuilt;
}
BOOL ClipboardAvailable() { return FALSE; }
void PasteClipboardFormat(UINT format) { Reached("PasteClipboardFormat", static_cast<int32_t>(format)); }
BOOL IsPrivateFormatOnClipboard() { return FALSE; }
// The two formats the program registers by name; the window system gives
// the same number to every registration of a name.
UINT ClipboardFormatOfSlot(int16_t slot) {
  if (slot == kPrivateFormatSlot) return RegisterClipboardFormat("ORLAVAN_DRAW");
  if (slot == kInterchangeFormatSlot) return RegisterClipboardFormat("ZMC Interchange");
  // 0 is not a valid clipboard format, so callers can test for it.
  return 0;
}
void SendPendingLinkUpdates() { Reached("SendPendingLinkUpdates"); }
BOOL IsOleFileDocument() { return FALSE; }
HGLOBAL RenderToMetafile(int16_t mode) {
  Reached("RenderToMetafile", mode);
  return HGLOBAL();
}
// Only the resolution is noted; the format argument is ignored.
HGLOBAL RenderToDib(int16_t dotsPerInch, int16_t) {
  Reached("RenderToDib", dotsPerInch);
  return HGLOBAL();
}
// The status is written without a null test, so the caller must pass a valid pointer. It is 0 even
// though no block is made; the null handle is what tells the caller so.
HGLOBAL ExportInterchange(const char*, const char*, uint16_t* status) {
  Reached("ExportInterchange");
  *status = 0;
  return HGLOBAL();
}
// TRUE lets the deletion go ahead without asking.
BOOL ConfirmDeleteLinkedPart() { return TRUE; }
void OleServerSaved() { Reached("OleServerSaved"); }
void OleServerRenamed() { Reached("OleServerRenamed"); }
void OleServerShutDown() { Reached("OleServerShutDown"); }
void PumpOleMessages(int16_t count) { Reached("PumpOleMessages", count); }
// TRUE lets the embedded drawing close, and the journal shows that the question was put.
BOOL ConfirmUpdateEmbedded() {
  Reached("ConfirmUpdateEmbedded");
  return TRUE;
}

// ---- Effects -------------------------------------------------------------------------
void ApplyTextEffect(int16_t code) { Reached("ApplyTextEffect", code); }
void PathCommand(uint16_t command) { Reached("PathCommand", command); }

// ---- Attributes ----------------------------------------------------------------------
int RunColorDialog(UINT templateId, HWND parent, const ColorDialogRequest*) {
  // The fill dialogs and Textured Line are built; the others are not yet.
  if (IsFillDialogTemplate(templateId)) return RunFillDialog(templateId, parent);
  // Noted before the pattern test, so Pattern Fill leaves an entry even though its dialog really
  // runs, while the fill dialogs above leave none.
  Reached("RunColorDialog", static_cast<int32_t>(templateId));
  if (templateId == CDT_PATTERN_FILL) return RunPatternFillDialog(parent);
  return 0;
}

// ---- Frame pieces --------------------------------------------------------------------
void RelayOutCurrentView() { Reached("RelayOutCurrentView"); }
void DestroyReadoutResources() {}
BOOL RaiseSymbolLibraryWindow() { return FALSE; }
// The output mode follows the display's colours; it makes the application
// palette where the display has one.
void CreateApplicationPalette(HDC) {
  Reached("CreateApplicationPalette");
  ChooseOutputMode();
}
void DeleteApplicationPalette() {
  Reached("DeleteApplicationPalette");
  DeleteAppPalette(HDC());
}
// The null handle means there is no copy, so the caller has nothing to delete.
HPALETTE CopyApplicationPalette() { return HPALETTE(); }
