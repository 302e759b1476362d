// WinHelp without a help viewer. A help file that does not exist is
// reported to the user in a message box owned by the asking window, as the
// help engine does, and the request fails; an existing file cannot be shown
// either, for want of a viewer, and fails with a line of debug output only.
// Closing help always succeeds. The debug line names every failed request
// so that a missing topic can still be traced.
#include "user/user_internal.h"

#include <sys/stat.h>

#include <string>

#include "kernel/paths.h"

namespace {

constexpr char kHelpCaption[] = "Help";

bool HelpFileExists(const std::string& file) {
  if (file.empty()) return false;
  struct stat st{};
  return stat(kernel::HostPath(kernel::HostNameFromAnsi(file)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, LONG_PTR) {
  if (command == HELP_QUIT) return TRUE;
  std::string file = helpFile ? helpFile : "";
  OutputDebugString(("WinHelp: no help viewer for \"" + file + "\" (command " + std::to_string(command) +
                     ")\n")
                        .c_str());
  if (!HelpFileExists(file)) {
    std::string text = "Cannot find the help file " + (file.empty() ? std::string("(none given)") : file) + ".";
    MessageBox(owner, text.c_str(), kHelpCaption, MB_OK | MB_ICONSTOP);
  }
  return FALSE;
}
