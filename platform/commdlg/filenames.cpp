// File names for the file dialogs: filter lists, DOS-style
// patterns, and the host's files and directories as the lists show them.
#include "commdlg/commdlg_internal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "kernel/paths.h"

namespace commdlg {
namespace {

// A filter list is caller memory with no stated size; one longer than
// this is taken as unterminated and read no further.
constexpr size_t kMaxFilterList = 0x10000;

// The cast to unsigned char matters because tolower is undefined for negative values, which a
// plain char above 0x7F can be.
char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]);
  if (a.size() != b.size()) return a.size() < b.size();
  // Reached only when the names differ at most in case. Comparing the raw bytes keeps the order
  // fixed: "README" sorts before "readme".
  return a < b;
}

// A host name with a control character (a newline, say), or one ANSI
// cannot spell, cannot be typed or shown in the dialog, nor opened through
// it: it is not offered.
bool Offerable(const std::string& name) {
  std::string ansi;
  return kernel::AnsiNameFromHost(name, &ansi) &&
         std::none_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// An empty or all-blank pattern matches nothing, so the stray end of "*.txt;" adds no names.
bool MatchOne(const std::string& pattern, const std::string& name) {
  std::string p = Trim(pattern);
  return !p.empty() && kernel::MatchesWildcards(p, name);
}

// Returns bare names, sorted without regard to case. A directory that can't be opened gives an
// empty list, the same as one with nothing to show.
std::vector<std::string> List(const std::string& dir, bool directories, const std::string& patterns) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // The leading dot test drops "." and ".." along with hidden names.
    if (name.empty() || name[0] == '.' || !Offerable(name)) continue;
    struct stat st;
    // stat follows symbolic links, so a link is listed as whatever it points to, and a dangling
    // one is skipped.
    if (stat(JoinPath(dir, name).c_str(), &st) != 0) continue;
    if (directories ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) continue;
    if (!directories && !MatchesPatterns(patterns, name)) continue;
    out.push_back(name);
  }
  closedir(d);
  std::sort(out.begin(), out.end(), LessIgnoringCase);
  return out;
}

}  // namespace

// The count is tested before the byte is read, so nothing at or past max is touched. Null gives an
// empty string.
std::string BoundedString(LPCSTR s, size_t max) {
  if (!s) return std::string();
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return std::string(s, n);
}

// The list is pairs of terminated strings, ended by an empty description. For "Text\0*.txt\0\0",
// the description ends at 4, the pattern starts at 5, and the next pair would start at 11, where
// the null stops the loop.
std::vector<Filter> ParseFilterList(LPCSTR list) {
  std::vector<Filter> out;
  if (!list) return out;
  size_t at = 0;
  while (at < kMaxFilterList && list[at]) {
    Filter f;
    f.description = BoundedString(list + at, kMaxFilterList - at);
    at += f.description.size() + 1;
    // A description with no pattern after it is dropped. The bound has to be tested before
    // list[at] is read.
    if (at >= kMaxFilterList || !list[at]) break;
    f.pattern = BoundedString(list + at, kMaxFilterList - at);
    at += f.pattern.size() + 1;
    out.push_back(f);
  }
  return out;
}

std::string Trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool MatchesPatterns(const std::string& patterns, const std::string& name) {
  size_t at = 0;
  for (;;) {
    size_t cut = patterns.find(';', at);
    if (MatchOne(patterns.substr(at, cut == std::string::npos ? std::string::npos : cut - at), name)) return true;
    if (cut == std::string::npos) return false;
    // After a trailing ';' this equals the string's size, which substr accepts, giving an empty
    // last pattern.
    at = cut + 1;
  }
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  for (;;) {
    if (getcwd(buf.data(), buf.size())) return buf.data();
    // Only ERANGE means the buffer was too small. Doubling from 4096 stops after a try at 2 MiB,
    // and the root stands in on failure.
    if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
    buf.resize(buf.size() * 2);
  }
}

std::string AnsiForShow(const std::string& host) {
  std::string out;
  for (size_t i = 0; i < host.size();) {
    uint32_t cp = 0;
    // NextUtf8 must advance i even when it fails, since the loop has no step of its own.
    int b = kernel::NextUtf8(host, &i, &cp) ? kernel::AnsiByteOf(cp) : -1;
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

std::string ResolvePath(const std::string& typed) {
  std::string path = kernel::HostNameFromAnsi(typed);
  // A DOS drive ("C:") names the one file system there is.
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    // "C:" alone becomes "/", while "C:notes.txt" becomes the relative "notes.txt".
    path = path.size() > 2 ? path.substr(2) : std::string("/");
  }
  return kernel::FullHostPath(path);
}

// "/etc" gives "/", "a/b" gives "a", and a bare name gives ".".
std::string DirectoryOf(const std::string& path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// A path ending in '/' gives an empty name.
std::string NameOf(const std::string& path) {
  size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Directories, missing files and failed attribute reads all answer false.
bool IsReadOnlyFile(const std::string& path) {
  unsigned attrib = 0;
  return IsRegularFile(path) && _dos_getfileattr(path.c_str(), &attrib) == 0 && (attrib & _A_RDONLY);
}

std::vector<std::string> ListFiles(const std::string& dir, const std::string& patterns) {
  return List(dir, false, patterns);
}

// List ignores the patterns for directories; for files, an empty string would match nothing.
std::vector<std::string> ListDirectories(const std::string& dir) { return List(dir, true, std::string()); }

}  // namespace commdlg
