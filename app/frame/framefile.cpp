// The File menu's commands and the handlers' shared helpers.
#include <win16/win16.h>

#include <cstdio>
#include <cstring>

#include "app/dialogs/aboutdlg.h"
#include "app/document/document.h"
#include "app/frame/symbollibrary.h"
#include "exchange/oleserver.h"
#include "base/filename.h"
#include "base/utilities.h"
#include "app/frame/framewindow.h"
#include "app/frame/framecommands.h"
#include "app/frame/frameinternal.h"
#include "base/busy.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/res/strings.h"
#include "base/viewtable.h"
#include "model/drawfileparts.h"
#include "model/upcalls.h"
#include "tools/tools.h"
#include "render/ui/printdlg.h"
#include "render/views.h"
#include "app/document/docwindow.h"
#include "app/document/filedialogs.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "base/toolevent.h"

namespace {

constexpr int kInsertNewDrawing = 102;

constexpr UINT kCapEmbeddedOpen = 3049;
constexpr UINT kMsgEmbeddedOpen = 4093;
constexpr UINT kCapSymbolLibrary = 3012;
constexpr UINT kMsgSymbolLibraryMissing = 4032;

constexpr int16_t kSoundImport = 18;
constexpr int16_t kSoundGetSymbols = 17;
constexpr int16_t kOlePumpCount = 5;

constexpr const char* kPresentationSettings = "jyr3.ini";
constexpr const char* kUtilities = "Utilities";
constexpr int kPathSize = 144;
constexpr UINT kExecSilentFailure = 16;

constexpr short kLastDrawingSlot = 5;
constexpr int16_t kDrawingCaptionOffset = 2;  // "Orlavan Vexo file"

// The recent files are packed in the first RecentFiles.count entries, most
// recent first.
void PutRecentFirst(int index) {
  // The name is copied out first because the shift below overwrites its entry. With A, B, C and
  // index 2, B moves to entry 2, A to entry 1, and the saved C goes into entry 0. Index 0 leaves
  // the order as it was.
  char name[sizeof RecentFiles.names[0]];
  std::memcpy(name, RecentFiles.names[index], sizeof name);
  for (int i = index; i > 0; --i) std::memcpy(RecentFiles.names[i], RecentFiles.names[i - 1], sizeof name);
  std::memcpy(RecentFiles.names[0], name, sizeof name);
}

// Closes the gap to keep the entries packed, and needs an index below the count. Removing entry 1
// of 4 moves entries 2 and 3 down by one, sets the count to 3 and blanks entry 3.
void RemoveRecent(int index) {
  for (int i = index; i + 1 < RecentFiles.count; ++i)
    std::memcpy(RecentFiles.names[i], RecentFiles.names[i + 1], sizeof RecentFiles.names[i]);
  --RecentFiles.count;
  RecentFiles.names[RecentFiles.count][0] = 0;
}

// A drawing that has no path yet is not listed.
void RememberDocumentName(HWND frame) {
  if (DocumentPath().empty()) return;
  UpdateRecentFiles(DocumentPath().c_str(), frame);
}

void InvalidateDrawingViews() {
  for (short slot = 0; slot <= kLastDrawingSlot; ++slot) InvalidateDrawingArea(slot);
}

}  // namespace

const char* const kDrawingExtension = "KWZ";

// An embedded drawing gets an OK/Cancel question with its base name instead of the save prompt.
// Callers must ask before they touch the current drawing, since a false answer has to leave it as
// it is.
bool ConfirmReplaceDrawing(HWND) {
  if (Frame.embedded) {
    std::string name(PathBaseName(DocumentPath()));
    return MessageBoxById(kCapEmbeddedOpen, kMsgEmbeddedOpen, name.c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
  }
  return SaveChangesPrompt(AppInstance, Frame.frame) != 0;
}

// The drawing's own file, held open since it was opened or saved, is let go
// too, so that it can be written again.
void CloseKeptFile() {
  // Comes before the test below, so the document's file is released even when no kept handle is
  // open.
  drawfile::ReleaseDocumentFile();
  if (Frame.keptFile == HFILE_ERROR) return;
  _lclose(Frame.keptFile);
  // Marks the handle as gone, so a second call does not close it again.
  Frame.keptFile = HFILE_ERROR;
}

void RepaintReadout() {
  if (Frame.readout) InvalidateRect(Frame.readout, nullptr, TRUE);
}

void CmdNew(const CommandCall& call) {
  if (!ConfirmReplaceDrawing(call.frame)) return;
  CloseKeptFile();
  DocRequest rq = RequestForFile({}, kViewPreview);
  DocumentCommand(DM_NEW, &rq);
  // Both stored points belong to the drawing just replaced, so they go back to the page corner.
  Frame.storedOrigin = CoordPoint{kPageCorner, kPageCorner};
  Frame.storedLastPoint = CoordPoint{kPageCorner, kPageCorner};
  RepaintReadout();
  UpdateRecentFiles(nullptr, call.frame);
}

void CmdOpen(const CommandCall& call) {
  if (!ConfirmReplaceDrawing(call.frame)) return;
  // While embedded, the dialog runs under the same command id that CmdOleInsert gives it.
  uint16_t id = Frame.embedded ? CMD_OLE_INSERT : CMD_OPEN;
  if (RunOpenDialog(AppInstance, kTemplateFileOpen, call.frame, FILEOPENHOOKPROC, id) != kFileDone) return;
  RepaintReadout();
  RememberDocumentName(call.frame);
}

void CmdSave(const CommandCall& call) {
  NotifyOleDocumentSaved();
  CloseKeptFile();
  // An embedded drawing is not written to a file here: after the notification above it is only
  // marked as saved.
  if (Frame.embedded) {
    SetDrawingSaved(1);
    return;
  }
  if (!DocumentPath().empty()) {
    std::string checked;
    // A drawing without a path, or one whose name fails this check, falls through to Save As.
    if (CheckSaveFileName(&checked, DocumentPath(), FALSE, TRUE, TRUE, kDrawingCaptionOffset)) {
      DocRequest rq = RequestForFile(checked, kViewPreview);
      WaitCursor busy;
      DocumentCommand(DM_SAVE, &rq);
      return;
    }
  }
  CmdSaveAs(CommandCall{call.frame, CMD_SAVE_AS, 0});
}

void CmdSaveAs(const CommandCall& call) {
  if (RunSaveDialog(AppInstance, kTemplateFileSaveAs, call.frame, FILESAVEHOOKPROC, CMD_SAVE_AS) != kFileDone ||
      DocumentPath().empty())
    return;
  RememberDocumentName(call.frame);
  // The server document takes the new file name only when the drawing is not embedded.
  if (!Frame.embedded) RenameServerDocument(DocumentPath().c_str());
}

void CmdPageSetup(const CommandCall& call) {
  if (RunPageSetupDialog(call.frame) == IDOK) InvalidateDrawingViews();
}

void CmdPrint(const CommandCall& call) {
  RunPrintDialog(call.frame);
  if (!Frame.printAndClose) return;
  // Cleared before the close is posted: if the user then refuses to close, the next print does not
  // ask to close again.
  Frame.printAndClose = 0;
  PostMessage(call.frame, WM_CLOSE, 0, 0);
}

void CmdPrintSetup(const CommandCall& call) { RunPrintSetupDialog(call.frame); }

// Goes through OnClose, so Exit asks the same questions as closing the window and can be refused
// there.
void CmdExit(const CommandCall& call) { SendMessage(call.frame, WM_CLOSE, 0, 0); }

void CmdExport(const CommandCall& call) {
  RunSaveDialog(AppInstance, kTemplateFileExport, call.frame, FILESAVEHOOKPROC, CMD_EXPORT);
}

void CmdImport(const CommandCall& call) {
  PlayEventSound(kSoundImport);
  RunOpenDialog(AppInstance, kTemplateFileOpen, call.frame, FILEOPENHOOKPROC, CMD_IMPORT);
}

void CmdGetSymbols(const CommandCall& call) {
  PlayEventSound(kSoundGetSymbols);
  short view = CurrentView();
  CoordPoint centre{};
  // Taken before the dialog runs, because the symbol window and the tiling change the view.
  // CurrentView gives -1 when there is no drawing view, and the centre is then not used.
  if (view >= 0) CentreOfView(view, &centre);
  if (CurrentToolId != kToolSelection) {
    Frame.returnTool = CurrentToolId;
    SetCurrentTool(kToolSelection);
  }
  // The recentring and tiling below are done only when this command brought the symbol window up;
  // if it was already open, the user's window layout stays.
  bool wasOpen = ViewSlots[kSymbolSlot].inUse != 0;
  if (RunOpenDialog(AppInstance, kTemplateFileOpen, call.frame, FILEOPENHOOKPROC, CMD_GET_SYMBOLS) == kFileDone &&
      !wasOpen && view >= 0) {
    CenterViewAt(centre, view);
    CmdArrangeWindows(CommandCall{call.frame, CMD_TILE, 0});
  }
  // Runs after a cancelled dialog too, so a symbol window that was already open still gets the
  // focus.
  if (ViewSlots[kSymbolSlot].inUse && ViewSlots[kSymbolSlot].window) SetFocus(ViewSlots[kSymbolSlot].window);
}

void CmdSymbolLibrary(const CommandCall&) {
  // A library window that is already there is raised instead of starting the program a second
  // time.
  if (RaiseSymbolLibraryWindow()) return;
  char directory[kPathSize];
  GetPrivateProfileString(kUtilities, "GlyphboxDir", "", directory, kPathSize, kPresentationSettings);
  size_t length = std::strlen(directory);
  char command[kPathSize * 2];
  std::snprintf(command, sizeof command, "%s%sglyphbox.exe %s QWW", directory,
                length && directory[length - 1] != '\\' ? "\\" : "", kPresentationSettings);
  UINT result = WinExec(command, SW_SHOWNORMAL);
  // A result above the limit is the program's instance handle. It is kept so that
  // SymbolLibraryAgrees can tell this program's window from another of the same class when the
  // frame closes.
  if (result > kExecSucceeded)
    Frame.symbolLibrary = HINSTANCE(static_cast<uint16_t>(result));
  else if (result != kExecSilentFailure)
    MessageBoxById(kCapSymbolLibrary, kMsgSymbolLibraryMissing, nullptr, MB_ICONEXCLAMATION);
}

void CmdRecentFile(const CommandCall& call) {
  int index = call.id - CMD_RECENT_FIRST;
  // The index is tested first, so an id past the end of the list returns without asking about the
  // drawing.
  if (index >= RecentFiles.count || !ConfirmReplaceDrawing(call.frame)) return;
  DocRequest rq = RequestForFile(RecentFiles.names[index], kViewPreview);
  // Zero means the file opened and its entry moves to the front; any other status drops the entry
  // from the list.
  if (DocumentCommand(DM_OPEN, &rq) == 0)
    PutRecentFirst(index);
  else
    RemoveRecent(index);
  RepaintReadout();
  UpdateRecentFiles(nullptr, call.frame);
}

void CmdOleInsert(const CommandCall& call) {
  PumpOleMessages(kOlePumpCount);
  int answer = RunInsertDrawingDialog(call.frame, ServerDocumentName());
  // Cancel shuts the server down and marks the embedded data as current and the drawing as saved.
  // The answer for a new drawing needs no step here, and any other answer goes on to choose a
  // file.
  if (answer == IDCANCEL) {
    ShutDownOleServer();
    EmbeddedDataCurrent = 1;
    SetDrawingSaved(1);
  } else if (answer != kInsertNewDrawing) {
    RunOpenDialog(AppInstance, kTemplateFileOpen, call.frame, FILEOPENHOOKPROC, CMD_OLE_INSERT);
  }
}
