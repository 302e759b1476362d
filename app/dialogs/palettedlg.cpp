// Get Palette and Save Palette: the common file dialog over ".QWP" files in
// the palette directory; the chosen file is loaded into or saved from the
// drawing's palette, and its directory and name are remembered.
#include <cstdio>
#include <cstring>

#include "app/bars/colorbar.h"
#include "app/document/filedialogs.h"
#include "app/frame/framewindow.h"
#include "base/commandids.h"
#include "base/dlghelp.h"
#include "base/frameservices.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/dialogs.h"
#include "base/res/strings.h"
#include "model/documentrecord.h"

namespace {

constexpr int kFileChars = 256;
constexpr int kTitleChars = 20;
constexpr int kFilterChars = 32;
constexpr size_t kShortestTrimmedDirectory = 3;  // "C:\" keeps its separator
constexpr WPARAM kF1 = 0x70;
constexpr UINT kPaletteCaptionOffset = IDS_CAP_PALETTE - 3000;

uint16_t g_command;

bool HasWildcard(const char* s) { return std::strpbrk(s, "*?") != nullptr; }

// Copies the text when it fits with its terminator; false (and nothing
// copied) when it does not.
bool CopyIfFits(char* out, size_t size, const char* text) {
  size_t n = std::strlen(text);
  if (n >= size) return false;
  std::memcpy(out, text, n + 1);
  return true;
}

// The palette directory as the dialog's start: no trailing separator, and
// nothing when it holds wildcards.
void InitialDirectory(char* out, size_t size) {
  std::snprintf(out, size, "%s", ProgramPaths.colorPath);
  size_t n = std::strlen(out);
  if (n > kShortestTrimmedDirectory && (out[n - 1] == '\\' || out[n - 1] == '/')) out[n - 1] = 0;
  if (HasWildcard(out)) out[0] = 0;
}

// One filter pair: a blank description and "*.QWP".
void PaletteFilter(char* out, size_t size, const char* extension) {
  std::memset(out, 0, size);
  out[0] = ' ';
  std::snprintf(out + 2, size - 3, "*%s", extension);
}

void Remember(const char* path) {
  char directory[kFileChars], name[kFileChars];
  SplitPathName(directory, name, path);
  size_t n = std::strlen(directory);
  if (n && (directory[n - 1] == '\\' || directory[n - 1] == '/')) directory[n - 1] = 0;
  CopyIfFits(ProgramPaths.colorPath, sizeof ProgramPaths.colorPath, directory);
  if (!HasWildcard(name)) CopyIfFits(ProgramPaths.paletteName, sizeof ProgramPaths.paletteName, name);
}

// Loads or saves the chosen file; true when it worked.
bool ActOnFile(const char* path, bool save) {
  // A palette request holds names of up to 79 characters; a longer one is
  // refused and the dialog asks again.
  PaletteRequest rq{};
  if (!CopyIfFits(rq.fileName, sizeof rq.fileName, path)) {
    MessageBeep(0);
    return false;
  }
  if (save) {
    std::string checked;
    if (!CheckSaveFileName(&checked, path, FALSE, TRUE, TRUE, int16_t(kPaletteCaptionOffset))) return false;
    if (!CopyIfFits(rq.fileName, sizeof rq.fileName, checked.c_str())) {
      MessageBeep(0);
      return false;
    }
    PaletteCommand(PO_SAVE_FILE, &rq);
  } else {
    PaletteCommand(PO_LOAD_FILE, &rq);
    if (rq.result) SetDrawingSaved(0);
  }
  return rq.result == 1;
}

}  // namespace

UINT GETPALETTEHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CenterDialog(dialog);
      if (HWND label = GetDlgItem(dialog, stc2)) ShowWindow(label, SW_HIDE);
      if (HWND types = GetDlgItem(dialog, cmb1)) ShowWindow(types, SW_HIDE);
      return 1;
    case WM_COMMAND:
      if (wParam == WPARAM(pshHelp)) ShowHelp(kHelpContext, int16_t(g_command));
      return 0;
    case WM_KEYDOWN:
      if (wParam == kF1 && (g_command == CMD_PALETTE_GET || g_command == CMD_PALETTE_SAVE))
        ShowHelp(kHelpContext, int16_t(g_command));
      return 0;
  }
  return 0;
}

BOOL RunPaletteFileDialog(UINT templateId, uint16_t command) {
  RegisterProgramDialogs();
  const bool save = command == CMD_PALETTE_SAVE;
  g_command = command;
  static char file[kFileChars], title[kTitleChars], directory[kFileChars], filter[kFilterChars];
  char caption[64], extension[8];
  LoadStringInto(save ? IDS_TITLE_SAVE_PALETTE : IDS_TITLE_GET_PALETTE, caption, sizeof caption);
  LoadStringInto(IDS_PALETTE_EXTENSION, extension, sizeof extension);
  InitialDirectory(directory, sizeof directory);
  PaletteFilter(filter, sizeof filter, extension);
  std::snprintf(file, sizeof file, "*%s", extension);
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Frame.frame;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrInitialDir = directory[0] ? directory : nullptr;
  ofn.lpstrTitle = caption;
  ofn.lpstrDefExt = extension + 1;
  // A palette is loaded from a file that exists; it is saved into a new
  // file, or into an existing one once the user agrees to replace it.
  ofn.Flags = OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_SHOWHELP | OFN_HIDEREADONLY;
  ofn.Flags |= save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  ofn.lpTemplateName = MAKEINTRESOURCE(templateId);
  ofn.lpfnHook = GETPALETTEHOOKPROC;
  for (;;) {
    if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn))) break;
    if (ActOnFile(file, save)) {
      Remember(file);
      break;
    }
    // Shown again in the chosen file's directory, its name proposed.
    char name[kFileChars];
    SplitPathName(directory, name, file);
    std::snprintf(file, sizeof file, "%s", name);
    ofn.lpstrInitialDir = directory[0] ? directory : nullptr;
  }
  char windows[kFileChars];
  ChangeToWindowsDir(windows);
  return 0;
}
