// This library's own module: its handle once loaded, its file and the
// settings file beside it.
#pragma once

#include <win16/win16.h>

#include <string>

namespace cgi {

constexpr const char* kModuleName = "ZMGDSF_2";

// 0 while the library is not loaded as a module (linked into a test).
HINSTANCE OwnModule();
// "ZMGDSF_2.INI" in the directory of the module file; in the Windows
// directory when the file is unknown.
std::string LibraryIniPath();

}  // namespace cgi
