// The parts of a file name as every part of the program splits and joins
// them. A name is a host path; '/' and '\' both separate directories (the
// program's own texts and older settings use '\'), and a ':' ends a DOS
// drive. Nothing here shortens, pads or changes the case of a name.
#pragma once

#include <string>
#include <string_view>

// The directory with its last separator; empty when the name has none.
std::string_view PathDirectory(std::string_view path);
// What follows the directory: the file's own name with its extension.
std::string_view PathFileName(std::string_view path);
// The file's name without its extension.
std::string_view PathBaseName(std::string_view path);
// The extension without its dot (what follows the file name's last '.');
// empty when there is none.
std::string_view PathExtension(std::string_view path);
// The name with the extension (given with its dot) added when its file name
// has no '.'.
std::string WithDefaultExtension(std::string_view path, std::string_view extension);
// Whether the character separates directories (or ends a drive).
bool IsPathSeparator(char c);
// Whether a file of that name is there, found as the file layer finds it
// (another case, the Windows and program directories), whoever holds it.
bool FileExists(const char* path);
