// Arbitrary bytes as the host clipboard's text: the program takes it as
// CF_TEXT (UTF-8 with LF to ANSI with CR LF), and the same bytes, as ANSI
// text the program copies, go back to the host. What the host gets must be
// well-formed UTF-8.
#include "fuzz_support.h"

#include <cstdio>

namespace {

std::string g_hostText;  // what the host clipboard holds
bool g_hostHasText = false;

void HostSet(const char* text) {
  g_hostText = text;
  g_hostHasText = true;
}

BOOL HostGet(std::string* text) {
  if (!g_hostHasText) return FALSE;
  *text = g_hostText;
  return TRUE;
}

// True when the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool WellFormed(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 4;
    if (extra == 4 || s.size() - i <= extra) return false;
    uint32_t cp = extra ? b & (0x3F >> extra) : b;
    for (size_t k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

void Copy(const uint8_t* data, size_t size) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(size + 1));
  if (!g) return;
  auto* p = static_cast<char*>(GlobalLock(g));
  if (size) std::memcpy(p, data, size);
  p[size] = '\0';
  GlobalUnlock(g);
  OpenClipboard(HWND());
  EmptyClipboard();
  SetClipboardData(CF_TEXT, HANDLE(g.value));
  CloseClipboard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    UserTestSetHostClipboard(HostSet, HostGet);
    return !fuzzsupport::WindowsDir().empty();
  }();
  if (!ready || size > fuzzsupport::kMaxInput) return 0;

  // Host to program.
  g_hostText.assign(reinterpret_cast<const char*>(data), size);
  g_hostHasText = true;
  std::string taken;
  if (OpenClipboard(HWND())) {
    HGLOBAL g(GetClipboardData(CF_TEXT).value);
    if (const auto* p = static_cast<const char*>(GlobalLock(g))) {
      taken.assign(p, strnlen(p, GlobalSize(g)));
      GlobalUnlock(g);
    }
    CloseClipboard();
  }
  // Program to host: the text just taken, then the input as ANSI text.
  for (const std::string& ansi : {taken, std::string(reinterpret_cast<const char*>(data), size)}) {
    g_hostHasText = false;
    Copy(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size());
    if (g_hostHasText && !WellFormed(g_hostText)) {
      std::fprintf(stderr, "host clipboard got malformed UTF-8\n");
      std::abort();
    }
  }
  // The clipboard gives back what it holds, so nothing outlives the input.
  OpenClipboard(HWND());
  EmptyClipboard();
  CloseClipboard();
  return 0;
}
