// The Open and Save As dialogs over COMMDLG with the program's templates and
// hooks: one open routine for New (a template), Open, Open as a copy, Import,
// Get Symbols and Get Patterns, one save routine for Save As and Export; the
// file-type tables and the filter list of the type combo; the checks made
// before a file is written; the save-changes question; small path helpers.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <string>

// The menu command that opened a file dialog.
enum FileDialogMode : uint16_t {
  FDM_NEW = 100,  // choose a template
  FDM_OPEN = 101,
  FDM_SAVE_AS = 104,
  FDM_EXPORT = 110,
  FDM_IMPORT = 111,
  FDM_GET_SYMBOLS = 112,
  FDM_GET_PATTERNS = 170,
  FDM_OPEN_COPY = 276,
};

// What the dialogs answer.
constexpr int16_t kFileDone = 0;
constexpr int16_t kFileCancelled = 1;
constexpr int16_t kFileNewEmpty = 1000;  // New chose "<none>": an empty drawing

// Templates of the dialogs.
constexpr UINT kTemplateFileOpen = 2001;
constexpr UINT kTemplateFileSaveAs = 2002;
constexpr UINT kTemplateFileExport = 2008;
constexpr UINT kTemplateFileNew = 2012;

// File types. Import: 0 .AI, 1 .EPS, 2 .WMF, 3 .BMP, 4 .TIF, 5 .PCX, 6 .GIF,
// 7 .MAC, 8 the drawing, 9 on the keys of [Import Filters]. Export: 0 .AI,
// 1 .EPS, 2 .WMF, 3 .BMP, 4 .TIF, 5 .PCX, 6 .GIF, 7 on the keys of
// [Export Filters].
constexpr int16_t kTypeIllustrator = 0;
constexpr int16_t kTypeEps = 1;
constexpr int16_t kTypeMetafile = 2;
constexpr int16_t kTypeBmp = 3;
constexpr int16_t kTypeTiff = 4;
constexpr int16_t kTypeGif = 6;
constexpr int16_t kTypeMacPaint = 7;
constexpr int16_t kTypeDrawing = 8;
constexpr int16_t kFirstImportFilter = 9;
constexpr int16_t kFirstExportFilter = 7;
// The filter sections (string ids).
constexpr UINT kImportSection = 472;
constexpr UINT kExportSection = 473;
constexpr int16_t kImportList = 0;
constexpr int16_t kExportList = 1;

// Runs the open dialog for the mode until a file was opened (kFileDone), the
// user cancelled (kFileCancelled) or New chose "<none>" (kFileNewEmpty).
int16_t RunOpenDialog(HINSTANCE instance, UINT templateId, HWND owner, LPOFNHOOKPROC hook, uint16_t mode);
// Runs the save dialog (Save As or Export) until the file was written
// (kFileDone) or the user cancelled; kFileCancelled too when no drawing is
// open and when another save is running.
int16_t RunSaveDialog(HINSTANCE instance, UINT templateId, HWND owner, LPOFNHOOKPROC hook, uint16_t mode);
UINT FILEOPENHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT FILESAVEHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The New dialog's template list: every message goes on to the list box;
// a refill from a directory (LB_DIR) also posts "<none>" to be added, so the
// list always offers the empty drawing.
LRESULT FILELISTBOXPROC(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
// Acts on the chosen file for the running dialog's mode; 0 on success, else
// the dialog shows again with the name typed.
int16_t OpenChosenFile(const char* path);
int16_t SaveChosenFile(const char* path);

// 1 when the file may be written (out gets the path, with the drawing's
// extension when addExtension asked for it), else 0 after telling the user
// why. The writability test leaves an existing file as it is.
int16_t CheckSaveFileName(std::string* out, const std::string& path, BOOL askReplace, BOOL addExtension,
                          BOOL allowCurrent, int16_t captionOffset);
// Asks whether to save a changed drawing and saves it: 1 to go on, 0 to stop.
int16_t SaveChangesPrompt(HINSTANCE instance, HWND frame);

// ---- File types and the filter list --------------------------------------------------
// The list entry behind each item of a type combo: entry i of the list is
// type types[i] (Export leaves type 1 out; keys whose library is missing are
// left out and the entries after them keep their own keys' types).
constexpr int kMaxFileTypeEntries = 64;
struct FileTypeMap {
  int16_t count;
  int16_t types[kMaxFileTypeEntries];
};
// The extension with its dot (out, 5 bytes) of a type of the section's list.
void GetFileTypeExtension(int16_t type, UINT section, char* out);
// The key (file-type text) and module name of a filter type; both empty when
// the section has no such key. Texts of 128 and 16 bytes.
void GetFilterEntry(int16_t type, UINT section, char* fileType, char* module);
// The common-dialog filter list for import (0) or export (1) in a new
// moveable block (handle out), locked; map gets the type of each entry.
// Null when there is no memory.
LPSTR BuildFileTypeFilters(int16_t direction, HGLOBAL* handle, FileTypeMap* map);
// Writes a description and its pattern and the list's final NUL; the length
// without that NUL.
int MakeFileFilter(char* out, const char* description, const char* pattern);
// One pair from two string ids (the extension's string gives "*" + it).
int AppendFilterPair(UINT descriptionId, UINT extensionId, char* out);

// ---- Path helpers --------------------------------------------------------------------
// Splits at the last '\', '/' or ':'; the directory keeps the separator.
void SplitPathName(char* directory, char* name, const char* path);
// Appends the extension (with its dot) to a name without a '.' (size bytes).
void AddDefaultExtension(char* name, size_t size, const char* extension);
// Makes the Windows directory the current one and writes it, with its
// separator, into the buffer (128 bytes).
void ChangeToWindowsDir(char* buffer);

// ---- Remembered choices --------------------------------------------------------------
// Directories kept for the run beside the [Paths] ones (ProgramPaths).
struct FileDialogMemory {
  char templateDirectory[128];
  char symbolDirectory[128];
  int16_t lastImportType;
  int16_t lastExportType;
  int16_t openCopy;      // "Open a copy" as last chosen in Open
  int16_t selectedOnly;  // "Selected objects only" as last chosen in Export
  int16_t epsPreview;    // the EPS options' preview choice
  int16_t bitmapResolution;
  int16_t bitmapColorMode;
  int16_t bitmapSmoothing;
};
extern FileDialogMemory FileDialogChoices;
void ResetFileDialogChoices();
// 1 while a file is opened or saved through the dialogs.
extern int16_t FileOperationRunning;
