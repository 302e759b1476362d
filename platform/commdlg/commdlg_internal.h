// Shared pieces of the file dialogs: the standard template, filter lists
// and patterns, the host directories, and the directory list's drawing.
#pragma once

#include <win16/win16.h>
#include <win16/commdlg.h>

#include <string>
#include <vector>

namespace commdlg {

// ---- The standard template -------------------------------------------------------------
// Dialog template bytes of the standard File Open (or Save As) dialog;
// `multi` lets the file list select several files.
std::vector<uint8_t> StandardFileTemplate(bool save, bool multi);

// ---- Filters and patterns -----------------------------------------------------------------
struct Filter {
  std::string description;
  std::string pattern;  // "*.QWZ;*.BAK"
};
// The pairs of a filter list; a description without its pattern ends it.
std::vector<Filter> ParseFilterList(LPCSTR list);
// A string of at most `max` characters from caller memory (which may
// lack its NUL inside that size).
std::string BoundedString(LPCSTR s, size_t max);
std::string Trim(std::string s);  // without leading and trailing blanks
bool HasWildcards(const std::string& s);
// True when `name` matches one of the ';'-separated patterns, without
// regard to letter case; "*.*" matches names without an extension too.
bool MatchesPatterns(const std::string& patterns, const std::string& name);

// ---- Host paths and directories -----------------------------------------------------------------
std::string CurrentDirectory();  // absolute, no trailing '/' except for the root
// A host name or path as the dialog shows it: in ANSI, a character ANSI
// lacks as '?'.
std::string AnsiForShow(const std::string& host);
// An absolute host path for what the user typed (ANSI; '\' or '/'), relative
// to the current directory, "." and ".." folded, existing components found
// whatever their letter case.
std::string ResolvePath(const std::string& typed);
std::string DirectoryOf(const std::string& path);  // "/" for a file at the root
std::string NameOf(const std::string& path);
std::string JoinPath(const std::string& dir, const std::string& name);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
bool IsReadOnlyFile(const std::string& path);
// Visible regular files (or subdirectories) of a directory, sorted without
// regard to case; names starting with '.' are hidden, as on this host.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& patterns);
std::vector<std::string> ListDirectories(const std::string& dir);

// ---- The directory list -------------------------------------------------------------------
// Item data of the directory list: the depth of the folder in the tree
// and whether it is drawn open (the root, the current directory and the
// folders between them).
constexpr DWORD kFolderOpen = 0x100;
constexpr UINT kFolderItemHeight = 16;
void DrawFolderItem(const DRAWITEMSTRUCT* di);
// The text of a list box item, whatever its length.
std::string ListItemText(HWND list, int index);

}  // namespace commdlg
