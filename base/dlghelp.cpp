#include "base/dlghelp.h"

#include <cstdio>

#include "base/res/strings.h"

HWND FrameWindow;
HelpRequest LastHelpRequest{0, 0};
uint32_t HelpRequestCount = 0;

void CenterDialog(HWND dialog) {
  RECT d;
  GetWindowRect(dialog, &d);
  RECT frame;
  if (FrameWindow && IsWindow(FrameWindow))
    GetWindowRect(FrameWindow, &frame);
  else
    GetWindowRect(GetDesktopWindow(), &frame);
  RECT desk;
  GetClientRect(GetDesktopWindow(), &desk);
  int w = d.right - d.left, h = d.bottom - d.top;
  int x = frame.left + (frame.right - frame.left - w) / 2;
  int y = frame.top + (frame.bottom - frame.top - h) / 3;
  // Clamped to the desktop: the far edge first, so that a dialog larger
  // than the desktop keeps its top-left corner on it.
  if (x > desk.right - w) x = desk.right - w;
  if (y > desk.bottom - h) y = desk.bottom - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(dialog, HWND(), x, y, 0, 0, SWP_NOSIZE | SWP_NOREDRAW);
}

int FirstCheckedButton(HWND dialog, int first, int last) {
  for (int id = first; id <= last; ++id)
    if (IsDlgButtonChecked(dialog, id)) return id;
  return last + 1;
}

namespace {

// The program's module and its help file are named in the string table;
// these are the names when the strings are not there.
constexpr UINT kProgramModuleString = 593;
constexpr UINT kHelpFileString = 620;
constexpr char kProgramModule[] = "KWZ";
constexpr char kHelpFile[] = "KWZ.HLP";
constexpr int kHelpFileChars = 13;  // an 8.3 name
constexpr int kModuleNameChars = 16;
constexpr char kEmptyKey[] = "";

UINT HelpCommand(int16_t kind) {
  switch (kind) {
    case kHelpContext: return HELP_CONTEXT;
    case kHelpQuit: return HELP_QUIT;
    case kHelpContents: return HELP_INDEX;
    case kHelpOnHelp: return HELP_HELPONHELP;
    case kHelpSearch: return HELP_PARTIALKEY;
  }
  return 0;
}

// The help file sits beside the program: the program module's directory
// and the help file's name.
void HelpFilePath(char* path, int size) {
  char module[kModuleNameChars];
  if (!LoadString(AppInstance, kProgramModuleString, module, sizeof module)) std::snprintf(module, sizeof module, "%s", kProgramModule);
  char name[kHelpFileChars];
  if (!LoadString(AppInstance, kHelpFileString, name, sizeof name)) std::snprintf(name, sizeof name, "%s", kHelpFile);
  char directory[kMaxHelpPath] = "";
  if (HINSTANCE program = GetModuleHandle(module)) GetModuleFileName(program, directory, sizeof directory);
  char* cut = directory;
  for (char* p = directory; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') cut = p + 1;
  *cut = 0;
  // The path is cut at the buffer's end; WinHelp then reports it missing.
  int used = std::snprintf(path, size, "%s", directory);
  if (used >= 0 && used < size) std::snprintf(path + used, size - used, "%s", name);
}

}  // namespace

void ShowHelp(int16_t kind, int16_t context) {
  const UINT command = HelpCommand(kind);
  if (!command) return;
  LastHelpRequest = HelpRequest{kind, context};
  ++HelpRequestCount;
  char path[kMaxHelpPath];
  HelpFilePath(path, sizeof path);
  LONG_PTR data = 0;
  if (kind == kHelpContext) data = context;
  if (kind == kHelpSearch) data = reinterpret_cast<LONG_PTR>(kEmptyKey);
  WinHelp(FrameWindow, path, command, data);
}
