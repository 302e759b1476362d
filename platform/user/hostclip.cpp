// The bridge between CF_TEXT and the host's clipboard. The clipboard holds
// ANSI text (Windows 1252) with CR LF line ends; the host speaks UTF-8 with
// LF. The display that can reach the host clipboard (sdl) lends its two
// calls; without one, the clipboard stays private to the program.
//
// A change on the host is told apart from our own text by remembering the
// host text as it was when we last wrote or read it.
#include "user/user_internal.h"

#include <cstdint>

namespace user {
namespace {

const HostClipboard* g_host = nullptr;
std::string g_lastHostText;  // UTF-8, LF
bool g_known = false;        // g_lastHostText holds what the host has

// The code points of 0x80..0x9F in Windows 1252; the five unassigned bytes
// keep their C1 code points.
const uint16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char AnsiOf(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string HostTextFromAnsi(const std::string& ansi) {
  std::string out;
  for (size_t i = 0; i < ansi.size(); ++i) {
    auto c = static_cast<uint8_t>(ansi[i]);
    if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') continue;
    AppendUtf8(&out, c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
  }
  return out;
}

// Malformed UTF-8 costs a '?' per bad byte, never a read past the end.
std::string AnsiFromHostText(const std::string& utf8) {
  std::string out;
  size_t i = 0, n = utf8.size();
  while (i < n) {
    auto c = static_cast<uint8_t>(utf8[i]);
    uint32_t cp = 0;
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    bool ok = len > 0 && i + len <= n;
    if (ok) {
      cp = len == 1 ? c : c & (0x7F >> len);
      for (size_t k = 1; k < len && ok; ++k) {
        auto t = static_cast<uint8_t>(utf8[i + k]);
        ok = (t & 0xC0) == 0x80;
        cp = (cp << 6) | (t & 0x3F);
      }
    }
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    i += len;
    if (cp == '\n') {
      out += "\r\n";
    } else if (cp == '\r') {
      // A host CR LF stays one line end.
      out += "\r\n";
      if (i < n && utf8[i] == '\n') ++i;
    } else {
      out.push_back(AnsiOf(cp));
    }
  }
  return out;
}

void SetHostClipboard(const HostClipboard* host) {
  g_host = host;
  g_known = false;
  g_lastHostText.clear();
}

bool HostClipboardPresent() { return g_host != nullptr; }

void HostClipboardPut(const std::string& ansi) {
  if (!g_host || !g_host->setText) return;
  g_lastHostText = HostTextFromAnsi(ansi);
  g_known = true;
  g_host->setText(g_lastHostText.c_str());
}

bool HostClipboardTake(std::string* ansi) {
  if (!g_host || !g_host->getText) return false;
  std::string text;
  if (!g_host->getText(&text)) text.clear();
  if (g_known && text == g_lastHostText) return false;
  // The first look takes whatever text the host already holds.
  g_known = true;
  g_lastHostText = text;
  if (text.empty()) return false;
  *ansi = AnsiFromHostText(text);
  return true;
}

}  // namespace user

void UserTestSetHostClipboard(void (*setText)(const char* text), BOOL (*getText)(std::string* text)) {
  static user::HostClipboard stand_in;
  stand_in = user::HostClipboard{setText, getText};
  user::SetHostClipboard(setText || getText ? &stand_in : nullptr);
}
