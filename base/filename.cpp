/*
 * Splits a path at one cut, just after its last separator, and divides the file name again at its
 * last dot. Because the dot is sought only in the file name, one in a directory name starts no
 * extension. The views returned point into the caller's text and must not outlive it.
 */
#include "base/filename.h"

#include <win16/win16.h>

bool IsPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

std::string_view PathDirectory(std::string_view path) {
  size_t cut = path.size();
  while (cut && !IsPathSeparator(path[cut - 1])) --cut;
  return path.substr(0, cut);
}

std::string_view PathFileName(std::string_view path) { return path.substr(PathDirectory(path).size()); }

namespace {

// Where the extension's dot is; npos when there is none. A name's leading
// dot (a hidden file) starts no extension.
size_t ExtensionDot(std::string_view file) {
  size_t dot = file.rfind('.');
  return dot == 0 ? std::string_view::npos : dot;
}

}  // namespace

std::string_view PathBaseName(std::string_view path) {
  std::string_view file = PathFileName(path);
  return file.substr(0, ExtensionDot(file));
}

std::string_view PathExtension(std::string_view path) {
  std::string_view file = PathFileName(path);
  size_t dot = ExtensionDot(file);
  return dot == std::string_view::npos ? std::string_view() : file.substr(dot + 1);
}

// A trailing dot counts as an extension here, so "NAME." stays as it is.
std::string WithDefaultExtension(std::string_view path, std::string_view extension) {
  std::string out(path);
  if (ExtensionDot(PathFileName(path)) == std::string_view::npos) out += extension;
  return out;
}

bool FileExists(const char* path) {
  OFSTRUCT of{};
  // OF_EXIST closes the file again, so no handle is left to release.
  return path && *path && OpenFile(path, &of, OF_EXIST | OF_SHARE_DENY_NONE) != HFILE_ERROR;
}
