#include "cgi/library.h"

namespace cgi {

HINSTANCE OwnModule() { return GetModuleHandle(kModuleName); }

std::string LibraryIniPath() {
  char path[1024];
  HINSTANCE self = OwnModule();
  if (!self || GetModuleFileName(self, path, sizeof path) <= 0) return std::string(kModuleName) + ".INI";
  // The module's name, whatever the host calls its file, in the library's
  // directory.
  std::string file = path;
  size_t slash = file.find_last_of("/\\");
  std::string directory = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  return directory + kModuleName + ".INI";
}

}  // namespace cgi
