// The Open and Save As dialogs and what happens to the chosen file: the
// dialog records, the hooks that adapt the common dialog to each mode, and
// the open and save routines by mode and file type.
#include "app/document/filedialogs.h"

#include <win16/win16.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/document/document.h"
#include "app/dialogs/commanddialogs.h"
#include "exchange/aireader.h"
#include "exchange/aiwriter.h"
#include "exchange/cgiexport.h"
#include "exchange/filterimport.h"
#include "exchange/importexport.h"
#include "exchange/renderexport.h"
#include "app/frame/framewindow.h"
#include "app/frame/framecommands.h"
#include "app/res/filestrings.h"
#include "base/busy.h"
#include "base/filename.h"
#include "base/dlghelp.h"
#include "base/threedlook.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "base/toolevent.h"
#include "base/status.h"
#include "base/viewtable.h"
#include "exchange/drawstate.h"
#include "model/exchangeservices.h"
#include "model/liststore.h"
#include "model/riff.h"
#include "render/bitmapobjects.h"
#include "tools/tools.h"
#include "app/document/docwindow.h"
#include "app/frame/menustate.h"
#include "text/ui/texttool.h"
#include "base/coord.h"
#include "exchange/metafileimport.h"

// Runs the common Open and Save dialogs in their modes and then opens, imports, saves or exports
// the file chosen. RunOpenDialog and RunSaveDialog reset g_dialog, fill an OPENFILENAME record and
// loop: the common dialog calls the hook while it is up, and the name it gives back goes to
// OpenChosenFile or SaveChosenFile. Those return 0 when the work is done, and another result puts
// the dialog up again with the same record. The hooks and the file routines share the mode, the
// type list and the record through g_dialog, so it must be set before the dialog starts.
// FileDialogChoices carries the user's choices from one run to the next.
FileDialogMemory FileDialogChoices;
// 1 only while a FileOperation object lives, that is while a chosen file is read or written; it is
// 0 while the dialog itself is up and the user is choosing.
int16_t FileOperationRunning;

// Only the choices held here go back to their initial values; the directories kept in ProgramPaths
// stay as they are.
void ResetFileDialogChoices() { FileDialogChoices = FileDialogMemory{}; }

namespace {

constexpr int kFileBufferBytes = 256;
constexpr int kFileTitleBytes = 20;
constexpr int kFilterBytes = 64;
constexpr int16_t kBusyFrame = 3;
constexpr uint8_t kWrittenVersion = 2;
constexpr int kHeaderBytes = 256;
constexpr int kHeaderVersionByte = 4;
// The longest typed name, in characters, that still gets a default extension in
// DefaultExtensionOfType.
constexpr int kImportNameChars = 12;
// The length of a root such as "C:\", whose separator has to stay because "C:" alone means the
// current directory of that drive.
constexpr int kDriveRootChars = 3;
constexpr UINT kFileDialogCaption = 2;  // + IDS_CAP_FILE_BASE: "Orlavan Vexo file"
// Posted to the dialog by its hook: the type combo's choice has been taken
// by the common dialog, so the name may follow it.
constexpr UINT kMsgTypeTaken = WM_USER + 200;
constexpr UINT kMsgOptionsDialogBitmap = 2009;

// The dialog that runs now (one at a time: they are modal).
struct RunningDialog {
  uint16_t mode;
  // Points into the static buffers of the running dialog and is null between runs, which is why
  // the file routines test it before they read the offset or the filter index.
  OPENFILENAME* ofn;
  // Gives the file type at each position of the type combo; it is filled only for import and
  // export and stays empty in the other modes.
  FileTypeMap types;
  HGLOBAL thumbnail;     // the highlighted drawing's, 0 for none
  int16_t noTemplate;    // New chose "<none>"
  int16_t typedPath;     // Open: the name was typed with a directory
  // Four characters without the dot and the closing null. The record's lpstrDefExt points here, so
  // the text must last as long as the dialog does.
  char defaultExtension[5];
};
// Both run functions overwrite this whole at their start. The thumbnail handle is not lost by
// that, because the DialogRun of the run before has already freed it.
RunningDialog g_dialog;
// 1 from the start of RunSaveDialog to its return, so a second save dialog cannot start inside the
// first and overwrite g_dialog.
int16_t g_saving;

// The modes that put another drawing in place of the current one; import, symbols and patterns add
// to what is already open.
bool IsOpenMode(uint16_t mode) { return mode == FDM_NEW || mode == FDM_OPEN || mode == FDM_OPEN_COPY; }
bool IsImportMode(uint16_t mode) { return mode == FDM_IMPORT; }
bool ShowsThumbnail(uint16_t mode) { return IsOpenMode(mode) || mode == FDM_GET_SYMBOLS || mode == FDM_GET_PATTERNS; }

void Copy(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// The directory a mode starts in and keeps.
char* RememberedDirectory(uint16_t mode, size_t* size) {
  switch (mode) {
    case FDM_NEW: *size = sizeof FileDialogChoices.templateDirectory; return FileDialogChoices.templateDirectory;
    case FDM_IMPORT: *size = sizeof ProgramPaths.importPath; return ProgramPaths.importPath;
    case FDM_EXPORT: *size = sizeof ProgramPaths.exportPath; return ProgramPaths.exportPath;
    case FDM_GET_SYMBOLS: *size = sizeof FileDialogChoices.symbolDirectory; return FileDialogChoices.symbolDirectory;
    case FDM_GET_PATTERNS: *size = sizeof ProgramPaths.patternPath; return ProgramPaths.patternPath;
    default: *size = sizeof ProgramPaths.documentPath; return ProgramPaths.documentPath;
  }
}

// The initial directory: the remembered one without its trailing separator
// (a drive root keeps it); none when it holds wildcards.
void InitialDirectory(uint16_t mode, char* out, size_t size) {
  size_t rememberedSize;
  const char* remembered = RememberedDirectory(mode, &rememberedSize);
  out[0] = 0;
  if (std::strpbrk(remembered, "*?")) return;
  Copy(out, size, remembered);
  size_t n = std::strlen(out);
  if (n > static_cast<size_t>(kDriveRootChars) && (out[n - 1] == '\\' || out[n - 1] == '/')) out[n - 1] = 0;
}

// A directory too long for its setting is not remembered (the one before it
// stays): a shortened one would name another directory.
void RememberDirectory(uint16_t mode, const char* path, UINT fileOffset) {
  // The file offset is where the name starts in the path, so the part before it is the directory.
  // For "C:\ART\A.KWZ" the offset is 7 and "C:\ART\" is kept, already ending in its separator.
  size_t size;
  char* directory = RememberedDirectory(mode, &size);
  size_t n = std::min<size_t>(fileOffset, std::strlen(path));
  bool separated = n && IsPathSeparator(path[n - 1]);
  // Room is needed for n characters, the closing null and, when the path has no separator there,
  // one added backslash.
  if (n + (separated ? 0 : 1) >= size) return;
  std::memcpy(directory, path, n);
  directory[n] = 0;
  if (n && !separated) std::strcat(directory, "\\");
}

// The combo entry of a type, -1 when the type is not listed.
int EntryOfType(const FileTypeMap& map, int16_t type) {
  for (int i = 0; i < map.count; ++i)
    if (map.types[i] == type) return i;
  return -1;
}

// The reverse of EntryOfType. An entry outside the list, such as the -1 of a combo without a
// selection, gives type -1, which callers take as "no type".
int16_t TypeOfEntry(const FileTypeMap& map, int entry) {
  return entry >= 0 && entry < map.count ? map.types[entry] : int16_t(-1);
}

UINT SectionOfMode(uint16_t mode) { return mode == FDM_EXPORT ? kExportSection : kImportSection; }

// The type selected in the combo (or chosen by the dialog's filter index).
int16_t SelectedType(HWND dialog) {
  // CB_GETCURSEL answers -1 when nothing is selected, and TypeOfEntry passes that on as type -1.
  int entry = static_cast<int>(SendDlgItemMessage(dialog, cmb1, CB_GETCURSEL, 0, 0));
  return TypeOfEntry(g_dialog.types, entry);
}

// A single pair of a blank description and the pattern.
void SinglePattern(char* filter, const char* extension) {
  // The pattern holds the star and up to six more characters; ".KWZ" gives "*.KWZ".
  char pattern[8];
  std::snprintf(pattern, sizeof pattern, "*%s", extension);
  MakeFileFilter(filter, " ", pattern);
}

void Hide(HWND dialog, int id) {
  if (HWND control = GetDlgItem(dialog, id)) ShowWindow(control, SW_HIDE);
}

void SetTitleById(HWND dialog, UINT id) { SetWindowText(dialog, LoadStringStatic(id)); }

// The name in the edit takes the extension (with its dot, lower-cased).
void ReplaceExtension(HWND dialog, const char* extension) {
  char name[kFileBufferBytes];
  GetDlgItemText(dialog, edt1, name, sizeof name);
  // The search for the dot starts after the directory, so a dot in a directory name is left alone:
  // "C:\MY.ART\LOGO.BMP" with ".TIF" becomes "C:\MY.ART\LOGO.tif". The cut is made at the first
  // dot of the file name, so "A.B.BMP" becomes "A.tif".
  char* file = name + PathDirectory(name).size();
  if (char* dot = std::strchr(file, '.')) *dot = 0;
  char lower[8];
  Copy(lower, sizeof lower, extension);
  AnsiLower(lower);
  size_t n = std::strlen(name);
  std::snprintf(name + n, sizeof name - n, "%s", lower);
  SetDlgItemText(dialog, edt1, name);
}

// A typed name without a '.' gets the selected type's extension.
void DefaultExtensionOfType(HWND dialog, int16_t type) {
  char name[kFileBufferBytes];
  GetDlgItemText(dialog, edt1, name, sizeof name);
  // A name that has a dot keeps what the user typed, and one longer than 12 characters, which
  // includes most full paths, is also left as it is.
  if (std::strlen(name) > static_cast<size_t>(kImportNameChars) || std::strchr(name, '.')) return;
  char extension[5];
  GetFileTypeExtension(type, SectionOfMode(g_dialog.mode), extension);
  // lpstrDefExt wants the extension without its dot, hence the step past the first character. The
  // edit is not changed here; the common dialog appends the extension itself when it goes on to
  // handle OK.
  Copy(g_dialog.defaultExtension, sizeof g_dialog.defaultExtension, extension[0] ? extension + 1 : "");
  g_dialog.ofn->lpstrDefExt = g_dialog.defaultExtension;
}

// ---- The thumbnail --------------------------------------------------------------------

void DropThumbnail() {
  if (g_dialog.thumbnail) GlobalFree(g_dialog.thumbnail);
  // The handle is cleared after the free so that a second call, or DrawPreview, does not use
  // memory that is gone.
  g_dialog.thumbnail = HGLOBAL();
}

// "CON", alone or with an extension, is the console, not a file.
bool IsConsoleName(const char* path) {
  std::string_view file = PathFileName(path);
  // The fourth character decides: "con" and "CON.KWZ" match, "CONE.KWZ" does not. Opening the
  // console as a file would read from the keyboard instead of the disk.
  return file.size() >= 3 && strncasecmp(file.data(), "CON", 3) == 0 && (file.size() == 3 || file[3] == '.');
}

// The drawing's thumbnail of the name in the edit (the dialog works in the
// process's current directory, so a bare name is found there).
void LoadThumbnail(HWND dialog) {
  // The old picture goes first, so a name that is empty, holds wildcards or has no thumbnail
  // leaves the preview blank and does not show the drawing highlighted before.
  DropThumbnail();
  char path[kFileBufferBytes];
  GetDlgItemText(dialog, edt1, path, sizeof path);
  if (!path[0] || std::strpbrk(path, "*?")) return;
  if (IsConsoleName(path)) return;
  g_dialog.thumbnail = ReadThumbnail(path);
}

void InvalidatePreview(HWND dialog) {
  if (HWND preview = GetDlgItem(dialog, IDC_FILEDLG_PREVIEW)) InvalidateRect(preview, nullptr, TRUE);
}

// White, with the 3-D look inside a sunken box, then the thumbnail
// stretched into the control inset by a pixel.
void DrawPreview(const DRAWITEMSTRUCT* item) {
  RECT r = item->rcItem;
  FillRect(item->hDC, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
  if (ThreeDLookOn()) DrawSunkenBox(item->hDC, &r);
  if (!g_dialog.thumbnail) return;
  const auto* dib = static_cast<const BITMAPINFO*>(GlobalLock(g_dialog.thumbnail));
  if (!dib) return;
  DWORD bytes = GlobalSize(g_dialog.thumbnail);
  const BITMAPINFOHEADER& h = dib->bmiHeader;
  // Sizes in 64 bits, so no crafted field wraps them below the block's size.
  uint64_t colors = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
  uint64_t header = uint64_t(h.biSize) + colors * sizeof(RGBQUAD);
  // Each DIB row is padded to a multiple of four bytes: 10 pixels at 24 bits are 240 bits, (240 +
  // 31) / 32 is 8 whole words, so 32 bytes.
  uint64_t stride = ((uint64_t(uint32_t(h.biWidth)) * h.biBitCount + 31) / 32) * 4;
  // A negative height marks a bitmap stored from the top row down; its size is the same, so the
  // sign is dropped for the sum.
  uint64_t height = h.biHeight < 0 ? uint64_t(-int64_t(h.biHeight)) : uint64_t(h.biHeight);
  // The picture is drawn only when the header, the colour table and all the rows fit in the memory
  // block; otherwise the box stays white.
  if (bytes >= sizeof(BITMAPINFOHEADER) && h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 &&
      h.biClrUsed <= 256 && header + stride * height <= bytes) {
    const auto* bits = reinterpret_cast<const uint8_t*>(dib) + header;
    StretchDIBits(item->hDC, r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2, 0, 0,
                  static_cast<int>(h.biWidth), static_cast<int>(height), bits, dib, DIB_RGB_COLORS, SRCCOPY);
  }
  GlobalUnlock(g_dialog.thumbnail);
}

// ---- The open hook --------------------------------------------------------------------

// The template list's own procedure while FILELISTBOXPROC stands in front.
WNDPROC g_listBoxProc = nullptr;

// Fits the one template to the mode by hiding, ticking or disabling controls. Hidden controls
// still exist and keep working: in New the name edit is hidden, but the common dialog goes on
// writing the highlighted template's name into it, and that is what loads the thumbnail.
BOOL InitOpenDialog(HWND dialog) {
  CenterDialog(dialog);
  uint16_t mode = g_dialog.mode;
  if (mode == FDM_NEW) {
    if (HWND list = GetDlgItem(dialog, lst1))
      g_listBoxProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtr(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&FILELISTBOXPROC)));
    Hide(dialog, IDC_FILEDLG_OPEN_COPY);
    Hide(dialog, edt1);
    // The entry for no template goes in at position 0 and is selected; OpenDialogOk recognises it
    // by that position alone.
    SendDlgItemMessage(dialog, lst1, LB_INSERTSTRING, 0,
                       reinterpret_cast<LPARAM>(LoadStringStatic(IDS_NO_TEMPLATE)));
    SendDlgItemMessage(dialog, lst1, LB_SETCURSEL, 0, 0);
  } else if (mode == FDM_OPEN) {
    // An embedded drawing can only take in a copy, so the box is ticked and then locked below,
    // whatever the remembered choice was.
    if (FileDialogChoices.openCopy || Frame.embedded) CheckDlgButton(dialog, IDC_FILEDLG_OPEN_COPY, 1);
    if (Frame.embedded) {
      EnableWindow(GetDlgItem(dialog, IDC_FILEDLG_OPEN_COPY), FALSE);
      SetTitleById(dialog, IDS_TITLE_REPLACE_EMBEDDED);
    }
  } else if (mode == FDM_OPEN_COPY) {
    CheckDlgButton(dialog, IDC_FILEDLG_OPEN_COPY, 1);
    EnableWindow(GetDlgItem(dialog, IDC_FILEDLG_OPEN_COPY), FALSE);
    SetTitleById(dialog, IDS_TITLE_OPEN_COPY);
  } else {
    Hide(dialog, IDC_FILEDLG_OPEN_COPY);
  }
  if (!IsImportMode(mode)) {
    Hide(dialog, stc2);
    Hide(dialog, cmb1);
  }
  if (!ShowsThumbnail(mode)) Hide(dialog, IDC_FILEDLG_PREVIEW);
  return TRUE;
}

// OK: the choices are taken before the common dialog checks the name; 1 when
// the hook dealt with the button itself.
UINT OpenDialogOk(HWND dialog) {
  uint16_t mode = g_dialog.mode;
  // Read while the controls still exist, since OpenDrawingByMode needs the choice after the dialog
  // has closed.
  if (IsOpenMode(mode)) FileDialogChoices.openCopy = IsDlgButtonChecked(dialog, IDC_FILEDLG_OPEN_COPY) ? 1 : 0;
  if (mode == FDM_NEW) {
    HWND list = GetDlgItem(dialog, lst1);
    HWND focus = GetFocus();
    bool noneChosen = SendMessage(list, LB_GETCURSEL, 0, 0) == 0;
    // The choice counts only when OK was meant for the template list: the focus is on the list, on
    // OK itself or nowhere. With the focus on another control, OK goes on to the common dialog.
    if ((focus == list || focus == GetDlgItem(dialog, IDOK) || !focus) && noneChosen) {
      SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      SetDlgItemText(dialog, edt1, "");
      // The common dialog cannot return success without a file, so it is closed by a posted
      // Cancel. This mark lets RunOpenDialog tell that from a real one and answer kFileNewEmpty;
      // it has to be set before the message arrives.
      g_dialog.noTemplate = 1;
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return 1;
    }
  }
  char typed[kFileBufferBytes];
  GetDlgItemText(dialog, edt1, typed, sizeof typed);
  // OpenChosenFile reads this so that a directory typed once with the name does not replace the
  // remembered one.
  if (mode == FDM_OPEN || mode == FDM_OPEN_COPY) g_dialog.typedPath = std::strpbrk(typed, ":\\/") ? 1 : 0;
  if (IsImportMode(mode)) DefaultExtensionOfType(dialog, SelectedType(dialog));
  return 0;
}

// Handles the commands before the common dialog does. A result of 0 lets the common dialog act on
// the command as well, and 1 keeps it from doing so.
UINT OpenDialogCommand(HWND dialog, WORD id, WORD code) {
  switch (id) {
    case IDOK: return OpenDialogOk(dialog);
    case IDCANCEL:
      // The Cancel posted for "no template" also comes through here; noTemplate keeps it apart
      // from the user's own Cancel.
      if (g_dialog.mode == FDM_NEW && !g_dialog.noTemplate) FileDialogChoices.openCopy = 0;
      return 0;
    case pshHelp:
      ShowHelp(kHelpContext, static_cast<int16_t>(g_dialog.mode));
      return 1;
    case cmb1:
      // At this moment the common dialog has not yet handled the new selection, and it may still
      // write to the name edit. The posted message arrives after that, so TypeTaken has the last
      // word.
      if (code == CBN_SELCHANGE) PostMessage(dialog, kMsgTypeTaken, 0, 0);
      return 0;
    case edt1:
      // EN_UPDATE comes for typing and for a name put in from the file list alike, so the preview
      // follows both.
      if (code != EN_UPDATE || !ShowsThumbnail(g_dialog.mode)) return 0;
      if (g_dialog.mode == FDM_NEW) CheckDlgButton(dialog, IDC_FILEDLG_OPEN_COPY, 0);
      LoadThumbnail(dialog);
      InvalidatePreview(dialog);
      return 0;
  }
  return 0;
}

// ---- The save hook --------------------------------------------------------------------

bool HasExportOptions(int16_t type) {
  // This is a range test on the type numbers, so the bitmap types must stay next to each other
  // from kTypeBmp to kTypeGif.
  if (type == kTypeEps || (type >= kTypeBmp && type <= kTypeGif)) return true;
  if (type < kFirstExportFilter) return false;
  char fileType[128], module[16];
  GetFilterEntry(type, kExportSection, fileType, module);
  // Among the filters, only those whose module name starts with these two letters have options;
  // the case of the letters counts.
  return std::strncmp(module, "RO", 2) == 0;
}

void EnableOptions(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_FILEDLG_OPTIONS), HasExportOptions(SelectedType(dialog)));
}

BOOL InitSaveDialog(HWND dialog) {
  CenterDialog(dialog);
  if (g_dialog.mode == FDM_SAVE_AS) {
    Hide(dialog, stc2);
    Hide(dialog, cmb1);
    return TRUE;
  }
  int entry = EntryOfType(g_dialog.types, FileDialogChoices.lastExportType);
  // Setting the selection from code sends no CBN_SELCHANGE, so the Options button has to be
  // brought into line by the EnableOptions call below. A remembered type that is not listed falls
  // back to the first entry.
  SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(entry < 0 ? 0 : entry), 0);
  CheckDlgButton(dialog, IDC_FILEDLG_SELECTED_ONLY, FileDialogChoices.selectedOnly ? 1 : 0);
  EnableOptions(dialog);
  return TRUE;
}

void RunExportOptions(HWND dialog, int16_t type) {
  if (type == kTypeEps)
    RunEpsOptionsDialog(dialog, &FileDialogChoices.epsPreview);
  else
    RunBitmapOptionsDialog(kMsgOptionsDialogBitmap, type == kTypeTiff);
}

UINT SaveDialogCommand(HWND dialog, WORD id, WORD code) {
  switch (id) {
    case IDOK:
      if (g_dialog.mode != FDM_EXPORT) return 0;
      // Both lines run before the common dialog handles OK: the default extension must be in the
      // record when the name is completed, and the tick box can no longer be read once the dialog
      // has closed.
      DefaultExtensionOfType(dialog, SelectedType(dialog));
      FileDialogChoices.selectedOnly = IsDlgButtonChecked(dialog, IDC_FILEDLG_SELECTED_ONLY) ? 1 : 0;
      return 0;
    case pshHelp:
      ShowHelp(kHelpContext, static_cast<int16_t>(g_dialog.mode));
      return 1;
    case IDC_FILEDLG_OPTIONS:
      if (code == BN_CLICKED) RunExportOptions(dialog, SelectedType(dialog));
      return 1;
    case cmb1:
      if (code == CBN_SELCHANGE) PostMessage(dialog, kMsgTypeTaken, 0, 0);
      return 0;
  }
  return 0;
}

// Runs from the posted message. It gives the name the extension of the new type and, for export,
// switches the Options button to suit.
void TypeTaken(HWND dialog) {
  int16_t type = SelectedType(dialog);
  if (type < 0) return;
  char extension[5];
  GetFileTypeExtension(type, SectionOfMode(g_dialog.mode), extension);
  ReplaceExtension(dialog, extension);
  if (g_dialog.mode == FDM_EXPORT) EnableOptions(dialog);
}

// ---- Acting on the chosen file --------------------------------------------------------

// The busy state with its cursor and the file-operation flag.
struct FileOperation {
  WaitCursor busy{kBusyFrame};
  FileOperation() { FileOperationRunning = 1; }
  ~FileOperation() { FileOperationRunning = 0; }
};

uint16_t RunDocumentCommand(int16_t mode, const char* path) {
  DocRequest rq = RequestForFile(path, kViewPreview);
  return DocumentCommand(mode, &rq);
}

// The drawing's version byte; 0 when the file has no drawing header.
uint8_t DrawingVersion(const char* path) {
  uint8_t header[kHeaderBytes] = {};
  return ReadDrawingHeader(path, header) ? header[kHeaderVersionByte] : 0;
}

// Handles a drawing file for every mode but save and export. The open modes replace the current
// drawing, import reads only the layer lists into it, and the last two load symbols or a pattern.
// The result is 0 when done and 1 when the dialog should come back.
int16_t OpenDrawingByMode(const char* path) {
  uint16_t mode = g_dialog.mode;
  if (IsOpenMode(mode)) {
    // A version byte of 3 or more brings the question, and any answer but Yes returns to the
    // dialog before the current drawing has been touched.
    if (DrawingVersion(path) > kWrittenVersion &&
        MessageBoxById(IDS_CAP_DRAWING_FILE, IDS_NEWER_VERSION, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
      return 1;
    CloseKeptFile();
    // Both cases load with DM_OPEN_COPY and differ in what follows. A copy is marked unsaved and
    // loses its link frames; a fresh drawing loses its path and so becomes untitled. In an
    // embedded session New satisfies both tests, and the copy branch is the one taken.
    bool copy = mode == FDM_OPEN_COPY || Frame.embedded;
    bool fresh = mode == FDM_NEW || (mode == FDM_OPEN && FileDialogChoices.openCopy);
    uint16_t st = RunDocumentCommand(copy || fresh ? DM_OPEN_COPY : DM_OPEN, path);
    if (IsStatusError(st)) return 1;
    if (copy) {
      SetDrawingSaved(0);
      ListRequest rq{};
      rq.owner = ListDocumentId;
      rq.list = LIST_LINK_FRAMES;
      if (const ListDescriptor* d = ListDescriptorOf(LIST_LINK_FRAMES); d && d->inUse) ListMgr(LM_DELETE_LIST, &rq);
    } else if (fresh) {
      SetDocumentPath({});
    }
    return 0;
  }
  if (mode == FDM_IMPORT) {
    KeptDrawingState kept;
    ListRequest rq{};
    rq.owner = ListDocumentId;
    rq.fileName = path;
    rq.firstList = LIST_FIRST_LAYER;
    rq.lastList = LIST_LAST_LAYER;
    uint16_t st = ListMgr(LM_READ_LISTS_FILE, &rq);
    // Done whatever the status was, so the views are repainted and the drawing counts as changed
    // even after a read that failed.
    SetDrawingSaved(0);
    RepaintAllViews();
    return IsStatusError(st) ? 1 : 0;
  }
  int16_t load = mode == FDM_GET_SYMBOLS ? DM_LOAD_SYMBOLS : DM_LOAD_PATTERN;
  return IsStatusError(RunDocumentCommand(load, path)) ? 1 : 0;
}

// Chooses the reader by type number: types from kFirstImportFilter up go to an import filter, the
// rest to the built-in readers, with bitmaps as the last case. A result of 0 closes the dialog as
// done.
int16_t ImportByType(int16_t type, const char* path) {
  if (type >= kFirstImportFilter) {
    char fileType[128], module[16];
    GetFilterEntry(type, kImportSection, fileType, module);
    // A busy answer (another import or export runs) is no failure to report.
    return ImportWithFilter(fileType, module, path, HGLOBAL(), Frame.frame) == kFilterFailed ? 1 : 0;
  }
  if (type == kTypeIllustrator || type == kTypeEps) return ImportIllustratorFile(path) ? 1 : 0;
  if (type == kTypeMetafile) return ImportMetafile(HGLOBAL(), path) ? 1 : 0;
  // The mode in g_dialog, not the type, decides what happens to the drawing; the modes without a
  // type list also arrive here, since OpenChosenFile starts from kTypeDrawing.
  if (type == kTypeDrawing) return OpenDrawingByMode(path);
  return ImportBitmapFile(path);
}

// Export's status: 1 out of memory, 3 a full disk, others a write error.
void ReportExportFailure(uint16_t status) {
  constexpr uint16_t kOutOfMemory = 1;
  constexpr uint16_t kDiskFull = 3;
  UINT text = status == kOutOfMemory ? IDS_OUT_OF_MEMORY : status == kDiskFull ? IDS_DISK_FULL : IDS_ERROR_WRITING_FILE;
  MessageBoxById(IDS_TITLE_EXPORT, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

int16_t ExportByType(int16_t type, const char* path) {
  if (type >= kFirstExportFilter) {
    char fileType[128], module[16];
    GetFilterEntry(type, kExportSection, fileType, module);
    // A busy answer (another import or export runs) is no failure to report.
    return CgiExport(fileType, module, path, FileDialogChoices.selectedOnly, nullptr, Frame.frame) == kExportFailed ? 1
                                                                                                          : 0;
  }
  // The Illustrator writer shows its own failures.
  if (type == kTypeIllustrator) return ExportIllustratorFile(path, FileDialogChoices.selectedOnly) ? 1 : 0;
  uint16_t status = 0;
  if (type == kTypeEps)
    status = ExportEpsFile(path, FileDialogChoices.epsPreview);
  else if (type == kTypeMetafile)
    status = ExportMetafileFile(path, FileDialogChoices.selectedOnly);
  else
    status = ExportBitmapFile(path, type, FileDialogChoices.selectedOnly);
  // kExportReported is still a failure and returns 1 below, but its message has been shown, so no
  // second one appears.
  if (status && status != kExportReported) ReportExportFailure(status);
  return status ? 1 : 0;
}

// ---- Running the dialogs --------------------------------------------------------------

struct DialogBuffers {
  char file[kFileBufferBytes];
  char title[kFileTitleBytes];
  char directory[kFileBufferBytes];
  char single[kFilterBytes];
  OPENFILENAME ofn;
};

// The directory buffer must be filled before this call, because an empty one becomes a null
// pointer here. Filter, title and default extension are left for the caller to set.
void PrepareRecord(DialogBuffers* b, HINSTANCE instance, UINT templateId, HWND owner, LPOFNHOOKPROC hook) {
  OPENFILENAME& ofn = b->ofn;
  ofn = OPENFILENAME{};
  ofn.lStructSize = sizeof(OPENFILENAME);
  ofn.hwndOwner = owner;
  ofn.hInstance = instance;
  ofn.lpTemplateName = MAKEINTRESOURCE(templateId);
  ofn.lpfnHook = hook;
  ofn.Flags = OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY;
  ofn.lpstrFile = b->file;
  ofn.nMaxFile = sizeof b->file;
  ofn.lpstrFileTitle = b->title;
  ofn.nMaxFileTitle = sizeof b->title;
  ofn.lpstrInitialDir = b->directory[0] ? b->directory : nullptr;
}

// Frees the filter list and puts the Windows directory back as the current
// one when a dialog's run ends.
struct DialogRun {
  HGLOBAL filters = HGLOBAL();
  ~DialogRun() {
    if (filters) {
      GlobalUnlock(filters);
      GlobalFree(filters);
    }
    DropThumbnail();
    char windows[128];
    ChangeToWindowsDir(windows);
    g_dialog.ofn = nullptr;
  }
};

// The first entry when the remembered type is not listed.
DWORD FilterIndexOfType(int16_t type) {
  int entry = EntryOfType(g_dialog.types, type);
  return static_cast<DWORD>(entry < 0 ? 1 : entry + 1);
}

// F1 reaching the dialog from any of its controls: the help of the mode.
UINT HelpKey(WPARAM key) {
  if (key != VK_F1) return 0;
  ShowHelp(kHelpContext, static_cast<int16_t>(g_dialog.mode));
  return 1;
}

}  // namespace

// LB_DIR is the message that fills the list with file names. The entry for no template is posted
// and not sent, so it is added after the original procedure has finished that fill.
LRESULT FILELISTBOXPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == LB_DIR) {
    // The text must outlive the post: a buffer of its own.
    static char none[32];
    LoadString(AppInstance, IDS_NO_TEMPLATE, none, sizeof none);
    PostMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none));
  }
  return g_listBoxProc ? CallWindowProc(g_listBoxProc, list, message, wParam, lParam) : 0;
}

UINT FILEOPENHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return InitOpenDialog(dialog);
    // In 16-bit Windows the control's id is in wParam and its notification code in the high word
    // of lParam.
    case WM_COMMAND: return OpenDialogCommand(dialog, static_cast<WORD>(wParam), HIWORD(lParam));
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (!item || item->CtlID != IDC_FILEDLG_PREVIEW) return 0;
      DrawPreview(item);
      return 1;
    }
    case kMsgTypeTaken: TypeTaken(dialog); return 1;
    case WM_KEYDOWN: return HelpKey(wParam);
  }
  return 0;
}

UINT FILESAVEHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return InitSaveDialog(dialog);
    case WM_COMMAND: return SaveDialogCommand(dialog, static_cast<WORD>(wParam), HIWORD(lParam));
    case kMsgTypeTaken: TypeTaken(dialog); return 1;
    case WM_KEYDOWN: return HelpKey(wParam);
  }
  return 0;
}

// Called with the dialog already closed, while g_dialog still describes it. The directory and the
// import type are remembered before the file is read, so they hold even when the import fails.
int16_t OpenChosenFile(const char* path) {
  uint16_t mode = g_dialog.mode;
  UINT offset = g_dialog.ofn ? g_dialog.ofn->nFileOffset : 0;
  if (!(mode == FDM_OPEN && g_dialog.typedPath)) RememberDirectory(mode, path, offset);
  int16_t type = kTypeDrawing;
  if (IsImportMode(mode) && g_dialog.ofn) {
    type = TypeOfEntry(g_dialog.types, static_cast<int>(g_dialog.ofn->nFilterIndex) - 1);
    if (type < 0) return 1;
    FileDialogChoices.lastImportType = type;
  }
  int16_t result;
  {
    FileOperation busy;
    result = ImportByType(type, path);
  }
  if (IsImportMode(mode)) SetCurrentTool(kToolSelection);
  return result;
}

int16_t SaveChosenFile(const char* chosen) {
  std::string checked;
  // No question about replacing and no added extension here, since the common dialog has already
  // dealt with both through OFN_OVERWRITEPROMPT and lpstrDefExt. The TRUE lets the current
  // drawing's own file pass without the write test.
  if (!CheckSaveFileName(&checked, chosen, FALSE, FALSE, TRUE, kFileDialogCaption)) return 1;
  uint16_t mode = g_dialog.mode;
  UINT offset = g_dialog.ofn ? g_dialog.ofn->nFileOffset : 0;
  int16_t type = kTypeDrawing;
  if (mode == FDM_EXPORT && g_dialog.ofn) {
    type = TypeOfEntry(g_dialog.types, static_cast<int>(g_dialog.ofn->nFilterIndex) - 1);
    if (type < 0) return 1;
    FileDialogChoices.lastExportType = type;
  }
  RememberDirectory(mode, checked.c_str(), offset);
  // Must come before the save command below, and after the check, so that a refused name leaves
  // the kept file open.
  if (mode == FDM_SAVE_AS) CloseKeptFile();
  FileOperation busy;
  if (mode == FDM_SAVE_AS) return IsStatusError(RunDocumentCommand(DM_SAVE, checked.c_str())) ? 1 : 0;
  return ExportByType(type, checked.c_str());
}

int16_t RunOpenDialog(HINSTANCE instance, UINT templateId, HWND owner, LPOFNHOOKPROC hook, uint16_t mode) {
  RegisterProgramDialogs();
  RegisterFileStrings();
  static DialogBuffers b;
  // Clears what the last run left, above all noTemplate and typedPath, which would otherwise
  // change the meaning of this run's result.
  g_dialog = RunningDialog{};
  g_dialog.mode = mode;
  DialogRun run;
  InitialDirectory(mode, b.directory, sizeof b.directory);
  PrepareRecord(&b, instance, templateId, owner, hook);
  b.ofn.Flags |= OFN_FILEMUSTEXIST;
  // With 0 the template's own caption stays, unless InitOpenDialog sets another for Open Copy or
  // an embedded drawing.
  UINT title = mode == FDM_NEW ? IDS_TITLE_NEW
               : mode == FDM_IMPORT ? IDS_TITLE_IMPORT
               : mode == FDM_GET_SYMBOLS ? IDS_TITLE_GET_SYMBOLS
               : mode == FDM_GET_PATTERNS ? IDS_TITLE_GET_PATTERNS : 0;
  char titleText[64];
  if (title) {
    LoadString(AppInstance, title, titleText, sizeof titleText);
    b.ofn.lpstrTitle = titleText;
  }
  if (IsImportMode(mode)) {
    b.ofn.lpstrFilter = BuildFileTypeFilters(kImportList, &run.filters, &g_dialog.types);
    b.ofn.nFilterIndex = FilterIndexOfType(FileDialogChoices.lastImportType);
    char extension[5];
    GetFileTypeExtension(FileDialogChoices.lastImportType, kImportSection, extension);
    // A wildcard as the starting name makes the dialog list the files of the remembered type at
    // once.
    std::snprintf(b.file, sizeof b.file, "*%s", extension);
  } else {
    const char* extension = mode == FDM_NEW ? LoadStringStatic(IDS_TEMPLATE_EXTENSION) : ".KWZ";
    SinglePattern(b.single, extension);
    b.ofn.lpstrFilter = b.single;
    b.ofn.nFilterIndex = 1;
    std::snprintf(b.file, sizeof b.file, "*%s", extension);
  }
  g_dialog.ofn = &b.ofn;
  for (;;) {
    // Cleared on each round because the hook may have pointed it at the last type's extension,
    // which the next choice may not share.
    b.ofn.lpstrDefExt = nullptr;
    if (!GetOpenFileName(&b.ofn)) return g_dialog.noTemplate ? kFileNewEmpty : kFileCancelled;
    if (OpenChosenFile(b.file) == 0) return kFileDone;
  }
}

int16_t RunSaveDialog(HINSTANCE instance, UINT templateId, HWND owner, LPOFNHOOKPROC hook, uint16_t mode) {
  // A save asked for while one runs is not made: "not saved".
  if (g_saving) return kFileCancelled;
  // Without an open view there is no drawing to save or export.
  if (OpenViewCount == 0) return kFileCancelled;
  RegisterProgramDialogs();
  RegisterFileStrings();
  g_saving = 1;
  // Declared before the DialogRun, so it is destroyed after it: the guard drops only when the
  // filters and the thumbnail have been released.
  struct SavingFlag {
    ~SavingFlag() { g_saving = 0; }
  } saving;
  static DialogBuffers b;
  g_dialog = RunningDialog{};
  g_dialog.mode = mode;
  DialogRun run;
  InitialDirectory(mode, b.directory, sizeof b.directory);
  PrepareRecord(&b, instance, templateId, owner, hook);
  b.ofn.Flags |= OFN_OVERWRITEPROMPT;
  char titleText[64];
  LoadString(AppInstance, mode == FDM_EXPORT ? UINT(IDS_TITLE_EXPORT) : UINT(IDS_TITLE_SAVE_AS), titleText, sizeof titleText);
  b.ofn.lpstrTitle = titleText;
  char extension[5] = ".KWZ";
  if (mode == FDM_EXPORT) {
    b.ofn.lpstrFilter = BuildFileTypeFilters(kExportList, &run.filters, &g_dialog.types);
    b.ofn.nFilterIndex = FilterIndexOfType(FileDialogChoices.lastExportType);
    GetFileTypeExtension(FileDialogChoices.lastExportType, kExportSection, extension);
  } else {
    SinglePattern(b.single, extension);
    b.ofn.lpstrFilter = b.single;
    b.ofn.nFilterIndex = 1;
  }
  Copy(g_dialog.defaultExtension, sizeof g_dialog.defaultExtension, extension[0] ? extension + 1 : "");
  if (!DocumentPath().empty() && !Frame.embedded) {
    std::string_view directory = PathDirectory(DocumentPath());
    // Save As offers the drawing's own directory when that is not the remembered one. With
    // "D:\DRAW\" remembered, "C:\ART\LOGO.KWZ" is offered in full, but an export to ".TIF" offers
    // just "LOGO.TIF" in the export directory.
    bool elsewhere = mode == FDM_SAVE_AS && directory != ProgramPaths.documentPath;
    std::string base(PathBaseName(DocumentPath()));
    std::snprintf(b.file, sizeof b.file, "%s%s%s", elsewhere ? std::string(directory).c_str() : "", base.c_str(),
                  extension);
  } else {
    std::snprintf(b.file, sizeof b.file, "*%s", extension);
  }
  g_dialog.ofn = &b.ofn;
  for (;;) {
    // Points at the buffer that DefaultExtensionOfType rewrites when an export is confirmed, so
    // after a failed export the next round starts with the type chosen last.
    b.ofn.lpstrDefExt = g_dialog.defaultExtension;
    if (!GetSaveFileName(&b.ofn)) return kFileCancelled;
    if (SaveChosenFile(b.file) == 0) return kFileDone;
  }
}
