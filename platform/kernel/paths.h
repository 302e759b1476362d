// Host paths for the KERNEL layer and the rest of the platform. Programs
// written for DOS spell paths with '\' and in any letter case; here both
// separators are accepted, and an existing file is found case-insensitively
// when the exact name is missing.
#pragma once

#include <cstdint>
#include <string>

namespace kernel {

// The host path for a DOS- or host-style path: '\' becomes '/', and each
// component that does not exist as spelt is replaced by an entry of its
// directory that matches it case-insensitively. Components that match
// nothing stay as given (so a new file is created as named). Relative paths
// stay relative. A leading drive ("C:") is dropped: every letter names the
// one file system.
std::string HostPath(const std::string& path);
// HostPath made absolute against the current directory, with "." and ".."
// folded.
std::string FullHostPath(const std::string& path);
// True when the path has a directory part ('/', '\' or a drive colon).
bool HasDirectory(const std::string& path);
// The last component of a path (after the last '/', '\' or ':').
std::string BaseName(const std::string& path);

// DOS wildcards in a file name: '*' any run of characters, '?' any one
// character, letters compared without regard to case; a pattern ending in
// ".*" also matches a name without an extension.
bool MatchesWildcards(const std::string& pattern, const std::string& name);

// The Windows directory (no trailing '/'), created and seeded on first use.
std::string WindowsDirectory();
std::string SystemDirectory();
// The directory of the running program.
std::string ProgramDirectory();
// The host's directory for what the platform may keep between runs and
// rebuild at will: $XDG_CACHE_HOME/kwz, else ~/.cache/kwz. Created on
// use; empty when it cannot be.
std::string HostCacheDirectory();

// Creates a directory and those above it; false when one cannot be made.
bool MakeDirectories(const std::string& path);
// Writes a whole file through a temporary file and a rename, so a reader
// never sees half of it.
bool WriteFileAtomically(const std::string& path, const std::string& text);

// The program's strings are ANSI (Windows 1252), the host's UTF-8.
// AnsiCodePoint is the character of an ANSI byte (the five bytes 1252
// leaves unassigned keep their C1 code points); AnsiByteOf the byte of a
// character, -1 when ANSI has none.
uint32_t AnsiCodePoint(unsigned char c);
int AnsiByteOf(uint32_t codePoint);
void AppendUtf8(std::string* out, uint32_t codePoint);
// The character of the UTF-8 sequence at *at, moving *at past it; a
// malformed or cut sequence gives false and moves one byte.
bool NextUtf8(const std::string& text, size_t* at, uint32_t* codePoint);
// A file name (or path) of the program as the host spells it, and a host
// name as the program does: false when the host name is not valid UTF-8 or
// has a character ANSI lacks, a name the program can neither show nor open.
std::string HostNameFromAnsi(const std::string& ansi);
bool AnsiNameFromHost(const std::string& host, std::string* ansi);
// FullHostPath of a path the program gives (ANSI).
std::string FullHostPathOfAnsi(const std::string& ansi);

// ASCII case-insensitive equality, as file systems of DOS compare names.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace kernel
