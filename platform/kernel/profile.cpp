// INI files: the profile calls of Windows over plain text files.
//
// A file is read whole on every call, so other programs' changes are seen at
// once, and written whole through a temporary file and a rename, so a reader
// never sees half a file. Lines are "[section]" headers, "key=value" pairs,
// ";" comments and anything else, which is kept but never matched. The
// reader takes any bytes: a final ^Z of a DOS text file is dropped, and a NUL
// ends the name or value it is in.
#include <win16/kernel.h>

#include "kernel/files.h"
#include "kernel/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class LineKind { kOther, kSection, kKey };

struct Line {
  std::string text;
  LineKind kind = LineKind::kOther;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value as written (after '=')
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Names and values handed back as C strings end at a NUL, as they would in
// the Windows file cache.
std::string CString(const std::string& s) { return s.substr(0, std::min(s.size(), std::strlen(s.c_str()))); }

// A value as Windows returns it: without surrounding blanks and without one
// pair of matching surrounding quotes.
std::string CleanValue(const std::string& raw) {
  std::string v = Trim(CString(raw));
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return v;
}

Line Classify(std::string text) {
  Line line;
  line.text = std::move(text);
  std::string t = Trim(line.text);
  if (!t.empty() && t[0] == '[') {
    size_t close = t.find(']');
    line.kind = LineKind::kSection;
    line.name = Trim(CString(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
  } else if (!t.empty() && t[0] != ';') {
    size_t eq = t.find('=');
    if (eq != std::string::npos) {
      line.kind = LineKind::kKey;
      line.name = Trim(CString(t.substr(0, eq)));
      line.value = t.substr(eq + 1);
    }
  }
  return line;
}

// The whole file as bytes. A missing file reads as empty; a file that cannot
// be opened or read to its end is a failure, so that a write never replaces
// it with the part that was read.
bool ReadBytes(const std::string& path, std::string* data) {
  data->clear();
  int fd = kernel::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return errno == ENOENT;
  char chunk[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = kernel::ReadHost(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    data->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return ok;
}

std::vector<Line> SplitLines(std::string data) {
  std::vector<Line> lines;
  // DOS editors end text files with ^Z; a ^Z anywhere else is just a byte,
  // so a rewrite never drops what follows it.
  while (!data.empty() && data.back() == '\x1A') data.pop_back();
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string text = data.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back(Classify(std::move(text)));
    start = end + 1;
  }
  return lines;
}

// The lines of the file; false when it could not be read whole.
bool ReadLines(const std::string& path, std::vector<Line>* lines) {
  std::string data;
  bool ok = ReadBytes(path, &data);
  *lines = SplitLines(std::move(data));
  return ok;
}

bool SameName(const std::string& a, const char* b) { return kernel::SameNameIgnoringCase(a, b); }

// The line range [first, end) of the section's body; false when absent.
bool FindSection(const std::vector<Line>& lines, const char* section, size_t* header, size_t* end) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != LineKind::kSection || !SameName(lines[i].name, section)) continue;
    size_t j = i + 1;
    while (j < lines.size() && lines[j].kind != LineKind::kSection) ++j;
    *header = i;
    *end = j;
    return true;
  }
  return false;
}

bool FindKey(const std::vector<Line>& lines, size_t header, size_t end, const char* key, size_t* at) {
  for (size_t i = header + 1; i < end; ++i)
    if (lines[i].kind == LineKind::kKey && SameName(lines[i].name, key)) return *at = i, true;
  return false;
}

// The host path of a profile: WIN.INI without a name, the Windows directory
// for a name without a directory.
std::string ProfilePath(LPCSTR fileName) {
  std::string name = fileName && *fileName ? fileName : "WIN.INI";
  if (kernel::HasDirectory(name)) return kernel::FullHostPathOfAnsi(name);
  return kernel::HostPath(kernel::WindowsDirectory() + "/" + kernel::HostNameFromAnsi(name));
}

int CopyText(const std::string& text, LPSTR buffer, int size) {
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

// A list of names, each zero-terminated, with a second zero at the end. A
// list too long for the buffer is cut, still ends in two zeros, and the
// result is size - 2 as in Windows.
int CopyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  size_t cap = static_cast<size_t>(size), pos = 0;
  for (const std::string& name : names) {
    if (name.empty()) continue;
    if (pos + name.size() + 2 > cap) {
      size_t room = cap - 2 - pos;
      std::memcpy(buffer + pos, name.data(), room);
      buffer[cap - 2] = '\0';
      buffer[cap - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + pos, name.data(), name.size());
    pos += name.size();
    buffer[pos++] = '\0';
  }
  buffer[pos] = '\0';
  if (pos == 0 && cap > 1) buffer[1] = '\0';
  return static_cast<int>(pos);
}

bool LookUp(const std::vector<Line>& lines, LPCSTR section, LPCSTR key, std::string* value) {
  size_t header, end, at;
  if (!FindSection(lines, section, &header, &end) || !FindKey(lines, header, end, key, &at)) return false;
  *value = CleanValue(lines[at].value);
  return true;
}

// The lines of a file another handle does not forbid us to read. After a
// read error the lines that were read are still looked up.
std::vector<Line> ReadProfile(const std::string& path) {
  std::vector<Line> lines;
  if (kernel::SharingForbids(path, true, false)) return lines;
  ReadLines(path, &lines);
  return lines;
}

bool WriteLines(const std::string& path, const std::vector<Line>& lines) {
  std::string target = path;
  char real[PATH_MAX];
  if (realpath(path.c_str(), real)) target = real;  // replace a link's target, not the link
  struct stat st;
  mode_t mode = 0644;
  if (stat(target.c_str(), &st) == 0) {
    if ((st.st_mode & S_IWUSR) == 0) return false;  // read-only profile
    mode = st.st_mode & 07777;
  }
  if (kernel::SharingForbids(target, false, true)) return false;
  std::string text;
  for (const Line& line : lines) text += line.text + "\r\n";
  return kernel::ReplaceFileWithText(target, text, mode);
}

// Text that goes into one line of the file: it ends at a line break, so a
// value can never add lines of its own.
std::string OneLine(const char* text) {
  std::string s = text;
  if (size_t br = s.find_first_of("\r\n"); br != std::string::npos) s.resize(br);
  return s;
}

}  // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName) {
  if (!buffer || size <= 0) return 0;
  std::vector<Line> lines = ReadProfile(ProfilePath(fileName));
  std::vector<std::string> names;
  if (!section) {
    for (const Line& line : lines)
      if (line.kind == LineKind::kSection) names.push_back(line.name);
    return CopyList(names, buffer, size);
  }
  if (!key) {
    size_t header, end;
    if (FindSection(lines, section, &header, &end))
      for (size_t i = header + 1; i < end; ++i)
        if (lines[i].kind == LineKind::kKey) names.push_back(lines[i].name);
    return CopyList(names, buffer, size);
  }
  std::string value;
  if (!LookUp(lines, section, key, &value)) {
    // The default loses its trailing blanks, as in Windows.
    value = defaultValue ? defaultValue : "";
    while (!value.empty() && IsBlank(value.back())) value.pop_back();
  }
  return CopyText(value, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  std::string value;
  if (!LookUp(ReadProfile(ProfilePath(fileName)), section, key, &value) || value.empty())
    return static_cast<UINT>(defaultValue);
  // Leading digits with an optional sign; a value without digits is 0. The
  // result is 16 bits wide and wraps like the original's arithmetic.
  size_t i = 0;
  bool negative = false;
  if (value[i] == '-' || value[i] == '+') negative = value[i++] == '-';
  uint32_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) n = n * 10 + static_cast<uint32_t>(value[i] - '0');
  return static_cast<UINT>(negative ? 0u - n : n);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section) return !key && !value;  // all null: flush the (absent) cache
  std::string path = ProfilePath(fileName);
  std::vector<Line> lines;
  // A file that cannot be read whole is left as it is: rewriting it from
  // the part that was read would lose the rest.
  if (!ReadLines(path, &lines)) return FALSE;
  size_t header = 0, end = 0;
  bool hasSection = FindSection(lines, section, &header, &end);
  if (!key) {
    if (!hasSection) return TRUE;
    lines.erase(lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(end));
    return WriteLines(path, lines);
  }
  std::string keyText = Trim(OneLine(key));
  if (keyText.empty() || keyText.find('=') != std::string::npos) return FALSE;
  size_t at = 0;
  bool hasKey = hasSection && FindKey(lines, header, end, keyText.c_str(), &at);
  if (!value) {
    if (!hasKey) return TRUE;
    lines.erase(lines.begin() + static_cast<long>(at));
    return WriteLines(path, lines);
  }
  std::string valueText = OneLine(value);
  if (hasKey) {
    // The key keeps the spelling it has in the file.
    lines[at] = Classify(lines[at].name + "=" + valueText);
  } else if (hasSection) {
    size_t insert = end;
    while (insert > header + 1 && Trim(lines[insert - 1].text).empty()) --insert;
    lines.insert(lines.begin() + static_cast<long>(insert), Classify(keyText + "=" + valueText));
  } else {
    if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(Classify(""));
    std::string header(1, '[');
    header += Trim(OneLine(section));
    header += ']';
    lines.push_back(Classify(header));
    lines.push_back(Classify(keyText + "=" + valueText));
  }
  return WriteLines(path, lines);
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
  return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
  return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, "WIN.INI");
}
