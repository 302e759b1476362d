// Host paths for the KERNEL layer and the rest of the platform. Programs
// written for DOS spell paths with '\' and in any letter case; here both
// separators are accepted, and an existing file is found case-insensitively
// when the exact name is missing.
#pragma once

#include <string>

namespace kernel {

// The host path for a DOS- or host-style path: '\' becomes '/', and each
// component that does not exist as spelt is replaced by an entry of its
// directory that matches it case-insensitively. Components that match
// nothing stay as given (so a new file is created as named). Relative paths
// stay relative.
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

// ASCII case-insensitive equality, as file systems of DOS compare names.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace kernel
