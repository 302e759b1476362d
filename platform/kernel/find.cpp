// DOS directory search: _dos_findfirst and _dos_findnext.
//
// A search lists the directory once, at find-first, and keeps the matches
// in a slot of a small table; the caller's find buffer holds the slot number
// and a serial number in its reserved bytes, as DOS keeps its own state
// there. DOS has no call to end a search, so a slot is freed when its search
// runs out, and the oldest one is taken over when the table is full.
#include <win16/kernel.h>

#include "kernel/files.h"
#include "kernel/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Match {
  std::string name;  // 8.3, upper case
  unsigned attrib;
  unsigned short time, date;
  int32_t size;
};

struct Search {
  bool inUse = false;
  uint32_t serial = 0;
  std::vector<Match> matches;
  size_t next = 0;
};

constexpr size_t kSlots = 64;
Search g_searches[kSlots];
uint32_t g_serial = 0;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool ShortNameChar(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// True when the host name is a valid DOS 8.3 name: one to eight characters,
// optionally a dot and up to three more.
bool IsShortName(const std::string& name) {
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  for (char c : base + ext)
    if (!ShortNameChar(static_cast<unsigned char>(c))) return false;
  return true;
}

// The 11-character FCB form of a name or a pattern: eight name characters
// and three extension characters, blank-padded, '*' expanded to '?'.
std::string FcbForm(const std::string& name) {
  std::string out(11, ' ');
  size_t dot = name == "." || name == ".." ? std::string::npos : name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto fill = [&](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0, o = 0; i < part.size() && o < width; ++i) {
      if (part[i] == '*') {
        while (o < width) out[at + o++] = '?';
        break;
      }
      out[at + o++] = UpperAscii(part[i]);
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

bool Matches(const std::string& pattern, const std::string& name) {
  std::string p = FcbForm(pattern), n = FcbForm(name);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

void Fill(find_t* find, const Match& m) {
  find->attrib = static_cast<char>(m.attrib);
  find->wr_time = m.time;
  find->wr_date = m.date;
  find->size = m.size;
  std::memset(find->name, 0, sizeof find->name);
  std::memcpy(find->name, m.name.c_str(), std::min(m.name.size(), sizeof find->name - 1));
}

void StoreState(find_t* find, size_t slot, uint32_t serial) {
  std::memset(find->reserved, 0, sizeof find->reserved);
  find->reserved[0] = 'K';
  find->reserved[1] = 'W';
  find->reserved[2] = static_cast<char>(slot);
  for (int i = 0; i < 4; ++i) find->reserved[3 + i] = static_cast<char>(serial >> (8 * i));
}

Search* LoadState(const find_t* find) {
  if (find->reserved[0] != 'K' || find->reserved[1] != 'W') return nullptr;
  size_t slot = static_cast<unsigned char>(find->reserved[2]);
  uint32_t serial = 0;
  for (int i = 0; i < 4; ++i) serial |= static_cast<uint32_t>(static_cast<unsigned char>(find->reserved[3 + i])) << (8 * i);
  if (slot >= kSlots || !g_searches[slot].inUse || g_searches[slot].serial != serial) return nullptr;
  return &g_searches[slot];
}

size_t TakeSlot() {
  size_t best = 0;
  for (size_t i = 0; i < kSlots; ++i) {
    if (!g_searches[i].inUse) return i;
    if (g_searches[i].serial < g_searches[best].serial) best = i;
  }
  return best;
}

unsigned Advance(Search* s, find_t* find) {
  if (s->next >= s->matches.size()) {
    *s = Search{};
    return DOSERR_NO_MORE_FILES;
  }
  Fill(find, s->matches[s->next++]);
  return 0;
}

}  // namespace

unsigned _dos_findfirst(LPCSTR pattern, unsigned attrib, find_t* find) {
  if (!pattern || !find) return DOSERR_FILE_NOT_FOUND;
  std::string full = pattern;
  size_t cut = full.find_last_of("/\\");
  std::string dirPart = cut == std::string::npos ? "" : full.substr(0, cut + 1);
  std::string namePattern = cut == std::string::npos ? full : full.substr(cut + 1);
  if (namePattern.empty()) return DOSERR_FILE_NOT_FOUND;
  std::string dir = dirPart.empty() ? "." : kernel::HostPath(kernel::HostNameFromAnsi(dirPart));
  DIR* d = opendir(dir.c_str());
  if (!d) return DOSERR_PATH_NOT_FOUND;
  std::string root = kernel::FullHostPath(dir);
  std::vector<Match> matches;
  while (dirent* e = readdir(d)) {
    std::string hostName = e->d_name;
    // A name ANSI cannot spell could be neither shown nor opened.
    std::string name;
    if (!kernel::AnsiNameFromHost(hostName, &name)) continue;
    bool dots = name == "." || name == "..";
    if (dots ? root == "/" : !IsShortName(name)) continue;
    if (!Matches(namePattern, name)) continue;
    struct stat st;
    if (stat((dir + "/" + hostName).c_str(), &st) != 0) continue;
    Match m;
    m.attrib = S_ISDIR(st.st_mode) ? _A_SUBDIR : 0;
    if ((st.st_mode & S_IWUSR) == 0) m.attrib |= _A_RDONLY;
    // Directories are listed only when asked for, as DOS does.
    if ((m.attrib & _A_SUBDIR) && !(attrib & _A_SUBDIR)) continue;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    m.name = name;
    std::transform(m.name.begin(), m.name.end(), m.name.begin(), UpperAscii);
    kernel::DosTimeDate(st.st_mtime, &m.time, &m.date);
    m.size = static_cast<int32_t>(std::min<long long>(st.st_size, INT32_MAX));
    matches.push_back(m);
  }
  closedir(d);
  if (matches.empty()) return DOSERR_FILE_NOT_FOUND;
  // One order for every listing of the same directory, whatever the host's.
  std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) { return a.name < b.name; });
  size_t slot = TakeSlot();
  g_searches[slot] = Search{true, ++g_serial, std::move(matches), 0};
  StoreState(find, slot, g_serial);
  return Advance(&g_searches[slot], find);
}

unsigned _dos_findnext(find_t* find) {
  if (!find) return DOSERR_NO_MORE_FILES;
  Search* s = LoadState(find);
  if (!s) return DOSERR_NO_MORE_FILES;
  return Advance(s, find);
}
