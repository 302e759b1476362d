#include "cgi/library.h"

namespace cgi {

HINSTANCE OwnModule() { return GetModuleHandle(kModuleName); }

std::string LibraryIniPath() {
  char path[1024];
  HINSTANCE self = OwnModule();
  if (!self || GetModuleFileName(self, path, sizeof path) <= 0) return std::string(kModuleName) + ".INI";
  std::string file = path;
  // The extension of the file name, not a dot in one of its directories.
  size_t slash = file.find_last_of("/\\");
  size_t dot = file.find('.', slash == std::string::npos ? 0 : slash + 1);
  return file.substr(0, dot) + ".INI";
}

}  // namespace cgi
