// WinHelp without a help viewer: every request that would show help fails
// the way a help file that cannot be opened does, and closing help always
// succeeds. The debug line names the request so that a missing topic can
// still be traced.
#include "user/user_internal.h"

#include <string>

BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, LONG_PTR) {
  if (command == HELP_QUIT) return TRUE;
  std::string file = helpFile ? helpFile : "";
  OutputDebugString(("WinHelp: no help viewer for \"" + file + "\" (command " + std::to_string(command) +
                     ")\n")
                        .c_str());
  return FALSE;
}
