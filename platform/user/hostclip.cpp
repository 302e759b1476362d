// The bridge between CF_TEXT and the host's clipboard. The clipboard holds
// ANSI text (Windows 1252) with CR LF line ends; the host speaks UTF-8 with
// LF. The display that can reach the host clipboard (sdl) lends its two
// calls; without one, the clipboard stays private to the program.
//
// A change on the host is told apart from our own text by remembering the
// host text as it was when we last wrote or read it.
#include "kernel/paths.h"
#include "user/user_internal.h"

#include <cstdint>

namespace user {
namespace {

const HostClipboard* g_host = nullptr;
std::string g_lastHostText;  // UTF-8, LF
bool g_known = false;        // g_lastHostText holds what the host has

char AnsiOf(uint32_t cp) {
  int b = kernel::AnsiByteOf(cp);
  return b < 0 ? '?' : static_cast<char>(b);
}

}  // namespace

std::string HostTextFromAnsi(const std::string& ansi) {
  std::string out;
  for (size_t i = 0; i < ansi.size(); ++i) {
    auto c = static_cast<uint8_t>(ansi[i]);
    if (c == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') continue;
    kernel::AppendUtf8(&out, kernel::AnsiCodePoint(c));
  }
  return out;
}

// Malformed UTF-8 costs a '?' per bad byte, never a read past the end.
std::string AnsiFromHostText(const std::string& utf8) {
  std::string out;
  size_t i = 0, n = utf8.size();
  while (i < n) {
    uint32_t cp = 0;
    if (!kernel::NextUtf8(utf8, &i, &cp)) {
      out.push_back('?');
      continue;
    }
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
