/*
 * Fills a table of function pointers from a library loaded at run time, all or nothing, and pops
 * that library's errors through the table.
 */
#include "exchange/cgilibrary.h"

namespace {
constexpr UINT kFirstLibraryHandle = 32;  // LoadLibrary answers errors below it
}  // namespace

bool LoadCgiLibrary(CgiLibrary* library) {
  *library = CgiLibrary{};
  // Keeps Windows from showing its own box for a missing file; the caller learns of it from the
  // false result.
  UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HINSTANCE module = LoadLibrary(kCgiLibraryName);
  SetErrorMode(oldMode);
  if (module.value < kFirstLibraryHandle) return false;
  library->module = module;
  bool complete = true;
#define KWZ_CGI_BIND(name)                                                                   \
  library->name = reinterpret_cast<decltype(&cgi::name)>(GetProcAddress(module, #name)); \
  complete = complete && library->name;
  KWZ_CGI_LIBRARY_CALLS(KWZ_CGI_BIND)
#undef KWZ_CGI_BIND
  if (!complete) FreeCgiLibrary(library);
  return complete;
}

void FreeCgiLibrary(CgiLibrary* library) {
  // The reset below clears the handle, so a repeated call unloads nothing.
  if (library->module.value >= kFirstLibraryHandle) FreeLibrary(library->module);
  *library = CgiLibrary{};
}

int16_t PopOneCgiError(const CgiLibrary& library, HGLOBAL instance) {
  int32_t count = 0;
  int16_t entry[2] = {};
  library._CPOPERRORSTACK(instance, 1, &count, entry);
  // The entry's second word is dropped.
  return count > 0 ? entry[0] : int16_t(0);
}
