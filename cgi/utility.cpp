// Drives and directories, file names by 8.3 rules, the bounded copy, the
// special reals, window centring and the removal of repeated points.
// Formatted output is in fsprintf.cpp.
#include "cgi/utility.h"

#include <cgicurves.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// The drive names without a drive letter take. The host has one file system,
// which every letter names; the letter only comes back in composed names.
char g_currentDrive = 'C';

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char UpperLetter(int c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The ANSI (Windows 1252) byte of a character; -1 when it has none.
int AnsiByteOf(uint32_t cp) {
  static const uint16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

// The host's UTF-8 name in ANSI, as the library's callers spell names;
// false when a character has no ANSI byte or the UTF-8 is broken.
bool AnsiFromUtf8(const std::string& utf8, std::string* out) {
  out->clear();
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) return false;
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    int b = AnsiByteOf(cp);
    if (b < 0) return false;
    out->push_back(static_cast<char>(b));
    i += 1 + extra;
  }
  return true;
}

// "\" and the host's current directory with '\' separators.
bool CurrentDirectoryText(std::string* out) {
  std::error_code ec;
  std::string host = std::filesystem::current_path(ec).string();
  if (ec || host.empty() || host[0] != '/') return false;
  std::string ansi;
  if (!AnsiFromUtf8(host, &ansi)) return false;
  for (char& c : ansi)
    if (c == '/') c = '\\';
  *out = ansi;
  return true;
}

// Where the last component of a path starts: after its last separator or,
// without one, after a drive's colon.
size_t LastComponentStart(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  if (cut != std::string_view::npos) return cut + 1;
  cut = path.rfind(':');
  return cut == std::string_view::npos ? 0 : cut + 1;
}

std::string_view NameOf(std::string_view component) { return component.substr(0, component.find('.')); }

// The text after a '.' among the last four characters of the component.
std::string_view ExtensionOf(std::string_view component) {
  size_t from = component.size() > 4 ? component.size() - 4 : 0;
  for (size_t i = component.size(); i > from; --i)
    if (component[i - 1] == '.') return component.substr(i, 3);
  return {};
}

char* WriteOut(char* out, std::string_view text) {
  if (!out) return out;
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return out;
}

// Characters DOS allows in a name besides letters, digits and 128 and above.
bool IsNameCharacter(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 128) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// The pieces of a name as ComposeFileName reads it.
struct ParsedName {
  char drive = 0;
  bool absolute = false;
  std::string directories;  // components each ending in '\'
  std::string last;         // the file's name part, at most 8 characters
  std::string extension;    // at most 3 characters
  bool hasExtension = false;
};

// Up to `most` name characters from *p on; the rest of a longer run is cut.
// Returns how many name characters the run had.
size_t TakeRun(const char** p, size_t most, bool wildcards, bool* sawWildcard, std::string* into) {
  size_t count = 0;
  for (; **p && (IsNameCharacter(**p) || (wildcards && IsWildcard(**p))); ++*p, ++count) {
    if (IsWildcard(**p)) *sawWildcard = true;
    if (count < most) into->push_back(**p);
  }
  return count;
}

uint16_t ParseName(const char* p, bool wildcards, ParsedName* out) {
  if (IsLetter(p[0]) && p[1] == ':') {
    out->drive = UpperLetter(p[0]);
    p += 2;
  }
  if (IsSeparator(*p)) {
    out->absolute = true;
    ++p;
  }
  for (;;) {
    // "." and ".." name the directory itself and its parent, as in DOS.
    if (p[0] == '.' && (IsSeparator(p[1]) || (p[1] == '.' && IsSeparator(p[2])))) {
      size_t dots = p[1] == '.' ? 2 : 1;
      out->directories.append(p, dots).push_back('\\');
      p += dots + 1;
      continue;
    }
    std::string name, ext;
    bool wild = false, hasExt = false;
    if (TakeRun(&p, 8, wildcards, &wild, &name) == 0) return kNameInvalid;
    if (*p == '.') {
      ++p;
      hasExt = TakeRun(&p, 3, wildcards, &wild, &ext) > 0;
    }
    if (IsSeparator(*p)) {
      if (wild) return kPathInvalid;
      out->directories += name;
      if (hasExt) out->directories += "." + ext;
      out->directories.push_back('\\');
      if (out->directories.size() > 128) return kPathInvalid;
      ++p;
      continue;
    }
    if (*p != 0) return kNameInvalid;  // a character no name may hold
    out->last = name;
    out->extension = ext;
    out->hasExtension = hasExt;
    return kNameOk;
  }
}

}  // namespace

int GetDefaultDrive() { return g_currentDrive; }

int SetDefaultDrive(int letter) {
  if (!IsLetter(letter)) return -1;
  g_currentDrive = UpperLetter(letter);
  return 0;
}

int GetCurrentDir(int letter, char* out) {
  if (!out) return -1;
  out[0] = 0;
  std::string dir;
  if (!IsLetter(letter) || !CurrentDirectoryText(&dir) || dir.size() >= kCgiPathBuffer) return -1;
  WriteOut(out, dir);
  return 0;
}

char* GetPathPart(char* out, const char* path) {
  std::string_view p = path ? path : "";
  size_t cut = p.find_last_of("\\/");
  if (cut == std::string_view::npos) cut = p.rfind(':');
  return WriteOut(out, cut == std::string_view::npos ? std::string_view() : p.substr(0, cut + 1));
}

char* GetNamePart(char* out, const char* path) {
  std::string_view p = path ? path : "";
  return WriteOut(out, NameOf(p.substr(LastComponentStart(p))));
}

char* GetExtensionPart(char* out, const char* path) {
  std::string_view p = path ? path : "";
  return WriteOut(out, ExtensionOf(p.substr(LastComponentStart(p))));
}

char* GetBodyPart(char* out, const char* path) {
  std::string_view p = path ? path : "";
  std::string_view component = p.substr(LastComponentStart(p));
  std::string body(NameOf(component));
  std::string_view ext = ExtensionOf(component);
  if (!ext.empty()) body.append(".").append(ext);
  return WriteOut(out, body);
}

uint16_t ComposeFileName(const char* name, const char* defaultDir, const char* defaultExt, char* out,
                         size_t outSize) {
  if (out && outSize > 0) out[0] = 0;
  if (!name || !out || outSize == 0) return kNameInvalid;
  const char* ext = defaultExt ? defaultExt : "";
  bool wildcards = *ext == '+';
  if (wildcards) ++ext;
  bool forced = *ext == '=';
  if (forced) ++ext;
  if (*ext == '.') ++ext;

  ParsedName parsed;
  if (uint16_t st = ParseName(name, wildcards, &parsed); st != kNameOk) return st;
  if (forced || !parsed.hasExtension) {
    std::string given;
    for (; *ext && *ext != ' ' && given.size() < 3 && (IsNameCharacter(*ext) || (wildcards && IsWildcard(*ext)));
         ++ext)
      given.push_back(*ext);
    parsed.extension = given;
    parsed.hasExtension = !given.empty();
  }

  std::string_view dir = defaultDir ? defaultDir : "";
  char dirDrive = g_currentDrive;
  if (dir.size() >= 2 && IsLetter(dir[0]) && dir[1] == ':') {
    dirDrive = UpperLetter(dir[0]);
    dir.remove_prefix(2);
  }
  char drive = parsed.drive ? parsed.drive : dirDrive;

  std::string path(1, drive);
  path.push_back(':');
  if (parsed.absolute) {
    path.push_back('\\');
  } else {
    std::string base;
    if (defaultDir && *defaultDir && dirDrive == drive) {
      // A default directory longer than the record keeps is refused, never cut.
      if (dir.size() > 126) return kPathInvalid;
      if (dir.empty() || !IsSeparator(dir[0])) {
        if (!CurrentDirectoryText(&base)) return kPathInvalid;
        if (!dir.empty() && base.back() != '\\') base.push_back('\\');
      }
      base += dir;
    } else if (!CurrentDirectoryText(&base)) {
      return kPathInvalid;
    }
    for (char& c : base)
      if (c == '/') c = '\\';
    if (base.empty() || base.back() != '\\') base.push_back('\\');
    path += base;
  }
  path += parsed.directories + parsed.last;
  if (parsed.hasExtension) path += "." + parsed.extension;
  if (path.size() > kCgiMaxPath || path.size() >= outSize) return kPathInvalid;
  WriteOut(out, path);
  AnsiLowerBuff(out, static_cast<UINT>(path.size()));
  return kNameOk;
}

char* PutName(const char* name, const char* defaultDir, const char* defaultExt, char* out) {
  return ComposeFileName(name, defaultDir, defaultExt, out, kCgiPathBuffer) == kNameOk ? out : nullptr;
}

int CopyCounted(char* dest, const char* src, int count) {
  if (!dest) return 0;
  int n = 0;
  if (src)
    for (; n < count && src[n]; ++n) dest[n] = src[n];
  dest[n] = 0;
  return n;
}

namespace {
uint64_t BitsOf(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}
}  // namespace

int IsErrValue(double v) { return BitsOf(v) == 0x7FF0000000000000ull ? 1 : 0; }
int IsNaValue(double v) { return BitsOf(v) == 0xFFF0000000000000ull ? 1 : 0; }
int IsNanValue(double v) {
  uint64_t bits = BitsOf(v);
  return (bits >> 52) == 0xFFF && (bits & 0x000FFFFFFFFFFFFFull) != 0 ? 1 : 0;
}

void CenterWindow(HWND parent, HWND window) {
  if (!window) return;
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  RECT area{0, 0, screenW, screenH};
  if (parent) {
    GetClientRect(parent, &area);
    POINT origin{0, 0};
    ClientToScreen(parent, &origin);
    area.left += origin.x;
    area.right += origin.x;
    area.top += origin.y;
    area.bottom += origin.y;
  }
  RECT wr;
  GetWindowRect(window, &wr);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  POINT at{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
  if (at.x + w > screenW) at.x = screenW - w;
  if (at.y + h > screenH) at.y = screenH - h;
  if (at.x < 0) at.x = 0;
  if (at.y < 0) at.y = 0;
  if (GetWindowLong(window, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(window), &at);
  SetWindowPos(window, HWND(), at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int16_t EliminateRepeatedPoints(int16_t n, CgiPoint16* points) {
  return int16_t(cgicurves::EliminateRepeated(points, n));
}
