// Host paths, the Windows directory and its first-use seeding.
#include "kernel/paths.h"

#include <cctype>
#include <win16/kernel.h>

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kernel {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The entry of dir that matches name ignoring case; the smallest such name
// when several do, so the choice does not depend on the directory's order.
bool FindIgnoringCase(const std::string& dir, const std::string& name, std::string* found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (!SameNameIgnoringCase(entry, name)) continue;
    if (!any || entry < *found) *found = entry;
    any = true;
  }
  closedir(d);
  return any;
}

std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// A single-byte setting from the locale, or the fallback when the locale
// gives none or a multibyte one.
std::string LocaleChar(const char* value, const char* fallback) {
  if (value && std::strlen(value) == 1 && static_cast<unsigned char>(value[0]) < 0x80) return value;
  return fallback;
}

// [intl] as Windows' Control Panel would write it for the user's locale.
// The C and POSIX locales are no one's locale and give the US settings.
std::string IntlSection() {
  bool metric = false;
  std::string decimal = ".", thousand = ",";
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      name = v;
      break;
    }
  }
  bool userLocale = name && std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0 &&
                    std::strncmp(name, "C.", 2) != 0;
  if (userLocale) {
    if (locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr))) {
      const char* m = nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
      metric = m && m[0] == 1;
      decimal = LocaleChar(nl_langinfo_l(RADIXCHAR, loc), ".");
      thousand = LocaleChar(nl_langinfo_l(THOUSEP, loc), decimal == "," ? "." : ",");
      freelocale(loc);
    }
  }
  std::string list = decimal == "," ? ";" : ",";
  return std::string("[intl]\r\niMeasure=") + (metric ? "0" : "1") + "\r\nsDecimal=" + decimal + "\r\nsThousand=" + thousand +
         "\r\nsList=" + list + "\r\n";
}

// The first WIN.INI of a Windows directory: the locale's [intl], and the two
// printers of this platform (a PostScript printer, the default, and a raster
// printer), both printing to a file unless the user picks another port.
std::string SeedWinIni() {
  return "[windows]\r\n"
         "device=PostScript Printer,PSCRIPT,FILE:\r\n"
         "NullPort=None\r\n"
         "\r\n"
         "[devices]\r\n"
         "PostScript Printer=PSCRIPT,FILE:,LPT1:\r\n"
         "Raster Printer=RASTER,FILE:\r\n"
         "\r\n" +
         IntlSection();
}

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool MakeDirectories(const std::string& path) {
  std::string cur;
  for (const std::string& part : SplitComponents(path)) {
    cur += "/" + part;
    if (mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Writes a whole file through a temporary file and a rename, so a reader
// never sees half of it.
bool WriteFileAtomically(const std::string& path, const std::string& text) {
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  fchmod(fd, 0644);
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(name.data(), path.c_str()) == 0;
  if (!ok) unlink(name.data());
  return ok;
}

namespace {
// The characters of 0x80..0x9F in Windows 1252.
const uint16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

uint32_t AnsiCodePoint(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kAnsiHigh[c - 0x80] : c; }

int AnsiByteOf(uint32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  for (int i = 0; i < 32; ++i)
    if (kAnsiHigh[i] == codePoint) return 0x80 + i;
  return -1;
}

void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool NextUtf8(const std::string& text, size_t* at, uint32_t* codePoint) {
  size_t i = *at, n = text.size();
  auto c = static_cast<uint8_t>(text[i]);
  size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  bool ok = len > 0 && i + len <= n;
  uint32_t cp = 0;
  if (ok) {
    cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len && ok; ++k) {
      auto t = static_cast<uint8_t>(text[i + k]);
      ok = (t & 0xC0) == 0x80;
      cp = (cp << 6) | (t & 0x3F);
    }
  }
  // Overlong forms and surrogates spell no character.
  constexpr uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (ok && len > 1) ok = cp >= kShortest[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
  *at = ok ? i + len : i + 1;
  *codePoint = ok ? cp : 0;
  return ok;
}

std::string HostNameFromAnsi(const std::string& ansi) {
  std::string out;
  for (char c : ansi) AppendUtf8(&out, AnsiCodePoint(static_cast<unsigned char>(c)));
  return out;
}

bool AnsiNameFromHost(const std::string& host, std::string* ansi) {
  std::string out;
  for (size_t i = 0; i < host.size();) {
    uint32_t cp = 0;
    if (!NextUtf8(host, &i, &cp)) return false;
    int b = AnsiByteOf(cp);
    if (b < 0) return false;
    out.push_back(static_cast<char>(b));
  }
  *ansi = std::move(out);
  return true;
}

std::string FullHostPathOfAnsi(const std::string& ansi) { return FullHostPath(HostNameFromAnsi(ansi)); }

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

bool MatchesWildcards(const std::string& pattern, const std::string& name) {
  // Only the last star is remembered: on a mismatch it takes one more
  // character, so the work stays within the pattern's length times the
  // name's, however many stars there are.
  auto glob = [](const char* p, const char* n) {
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
      if (*p == '*') {
        star = p++;
        resume = n;
      } else if (*p == '?' || (*p && FoldAscii(*p) == FoldAscii(*n))) {
        ++p;
        ++n;
      } else if (star) {
        p = star + 1;
        n = ++resume;
      } else {
        return false;
      }
    }
    while (*p == '*') ++p;
    return *p == 0;
  };
  if (glob(pattern.c_str(), name.c_str())) return true;
  // As on DOS, "NAME.*" also matches a name without an extension.
  size_t n = pattern.size();
  return n >= 2 && pattern.compare(n - 2, 2, ".*") == 0 && name.find('.') == std::string::npos &&
         glob(pattern.substr(0, n - 2).c_str(), name.c_str());
}

bool HasDirectory(const std::string& path) { return path.find_first_of("/\\:") != std::string::npos; }

std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string HostPath(const std::string& spelt) {
  // Every drive letter names the one file system there is: "C:\\dir\\f" is
  // "/dir/f", and "C:f" is f in the current directory.
  bool drive = spelt.size() >= 2 && spelt[1] == ':' && std::isalpha(static_cast<unsigned char>(spelt[0]));
  const std::string path = drive ? spelt.substr(2) : spelt;
  bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
  std::string cur = absolute ? "/" : "";
  bool missing = false;  // once a component is missing, the rest cannot exist
  for (const std::string& part : SplitComponents(path)) {
    std::string dir = cur.empty() ? "." : cur;
    std::string joined = cur.empty() ? part : (cur == "/" ? "/" + part : cur + "/" + part);
    if (!missing && part != "." && part != ".." && !Exists(joined)) {
      std::string found;
      if (FindIgnoringCase(dir, part, &found))
        joined = cur.empty() ? found : (cur == "/" ? "/" + found : cur + "/" + found);
      else
        missing = true;
    }
    cur = joined;
  }
  if (cur.empty()) return absolute ? "/" : "";
  // A trailing separator names a directory; keep it so callers see it.
  if (!path.empty() && (path.back() == '/' || path.back() == '\\') && cur != "/") cur += '/';
  return cur;
}

std::string FullHostPath(const std::string& path) {
  std::string resolved = HostPath(path);
  if (resolved.empty() || resolved[0] != '/') {
    char cwd[4096];
    std::string base = getcwd(cwd, sizeof cwd) ? cwd : "/";
    resolved = base + "/" + resolved;
  }
  std::vector<std::string> out;
  for (const std::string& part : SplitComponents(resolved)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  std::string full;
  for (const std::string& part : out) full += "/" + part;
  return full.empty() ? "/" : full;
}

std::string WindowsDirectory() {
  std::string dir;
  if (const char* w = std::getenv("KWZ_WINDIR"); w && *w)
    dir = w;
  else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    dir = std::string(x) + "/kwz";
  else
    dir = HomeDirectory() + "/.config/kwz";
  dir = StripTrailingSlashes(dir);
  if (!dir.empty() && dir[0] != '/') dir = FullHostPath(dir);
  // The directory is asked for on every profile call: while the WIN.INI
  // found last time is still there, one look at it stands for making the
  // directory and searching it.
  static std::mutex lastLock;
  static std::string lastFound;
  std::lock_guard<std::mutex> hold(lastLock);
  if (!lastFound.empty() && lastFound.compare(0, dir.size() + 1, dir + "/") == 0 &&
      lastFound.find('/', dir.size() + 1) == std::string::npos && Exists(lastFound))
    return dir;
  MakeDirectories(dir);
  std::string found;
  if (!FindIgnoringCase(dir, "WIN.INI", &found)) {
    found = "WIN.INI";
    if (!WriteFileAtomically(dir + "/" + found, SeedWinIni())) found.clear();
  }
  lastFound = found.empty() ? std::string() : dir + "/" + found;
  return dir;
}

std::string HostCacheDirectory() {
  std::string dir;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/')
    dir = std::string(x) + "/kwz";
  else
    dir = HomeDirectory() + "/.cache/kwz";
  dir = StripTrailingSlashes(dir);
  return MakeDirectories(dir) ? dir : std::string();
}

std::string SystemDirectory() {
  std::string windows = WindowsDirectory();
  std::string found;
  std::string dir = windows + "/" + (FindIgnoringCase(windows, "SYSTEM", &found) ? found : "SYSTEM");
  mkdir(dir.c_str(), 0777);
  return dir;
}

std::string ProgramDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string exe(buf, static_cast<size_t>(n));
  size_t cut = exe.rfind('/');
  return cut == 0 ? "/" : exe.substr(0, cut);
}

}  // namespace kernel

namespace {

// The program is given the directory in ANSI, as it gives paths back to
// the file calls; one ANSI cannot spell goes as the host spells it.
UINT CopyDirectory(const std::string& host, LPSTR buffer, UINT size) {
  std::string dir;
  if (!kernel::AnsiNameFromHost(host, &dir)) dir = host;
  if (dir.size() + 1 > size) {
    if (buffer && size > 0) buffer[0] = '\0';
    return static_cast<UINT>(std::min<size_t>(dir.size() + 1, 0xFFFF));
  }
  std::memcpy(buffer, dir.c_str(), dir.size() + 1);
  return static_cast<UINT>(dir.size());
}

}  // namespace

bool KernelAnsiFromHost(const std::string& host, std::string* ansi) { return kernel::AnsiNameFromHost(host, ansi); }

UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return CopyDirectory(kernel::WindowsDirectory(), buffer, size); }

UINT GetSystemDirectory(LPSTR buffer, UINT size) { return CopyDirectory(kernel::SystemDirectory(), buffer, size); }
