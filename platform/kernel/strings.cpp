// String helpers over the ANSI character set (Windows code page 1252).
#include <win16/kernel.h>

#include <cstring>

namespace {

// Maps the case of single-byte characters and compares, converts and steps through strings. Upper
// and Lower are the two mappings; Convert applies either one in place for AnsiUpper and AnsiLower,
// while the Buff variants run them over a counted length, zeros included. Both comparisons treat a
// null pointer as an empty string, and nothing is kept between calls.
unsigned char Upper(unsigned char c) {
  // 0xF7 is the division sign and has no capital. 0xFF is left to the switch, since 0xFF - 0x20
  // would give 0xDF, the sharp s.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
  }
}

unsigned char Lower(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

// A Win16 "string" argument whose selector is zero is a single character.
bool IsCharArgument(LPCSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

LPSTR Convert(LPSTR text, unsigned char (*f)(unsigned char)) {
  if (IsCharArgument(text)) {
    // The character travels in the pointer's low byte and nothing is dereferenced: 0x61 ('a')
    // comes back as 0x41 ('A') from Upper.
    auto c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(text));
    return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(f(c)));
  }
  for (char* p = text; *p; ++p) *p = static_cast<char>(f(static_cast<unsigned char>(*p)));
  return text;
}

}  // namespace

int lstrcmp(LPCSTR a, LPCSTR b) {
  int r = std::strcmp(a ? a : "", b ? b : "");
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
  auto* p = reinterpret_cast<const unsigned char*>(a ? a : "");
  auto* q = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (;; ++p, ++q) {
    unsigned char x = Lower(*p), y = Lower(*q);
    // The order is that of the lower-case codes, so "_" (0x5F) sorts before "A", which compares as
    // 0x61.
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

LPSTR AnsiUpper(LPSTR text) { return Convert(text, Upper); }
LPSTR AnsiLower(LPSTR text) { return Convert(text, Lower); }

UINT AnsiUpperBuff(LPSTR text, UINT length) {
  if (!text) return 0;
  for (UINT i = 0; i < length; ++i) text[i] = static_cast<char>(Upper(static_cast<unsigned char>(text[i])));
  return length;
}

UINT AnsiLowerBuff(LPSTR text, UINT length) {
  if (!text) return 0;
  for (UINT i = 0; i < length; ++i) text[i] = static_cast<char>(Lower(static_cast<unsigned char>(text[i])));
  return length;
}

// One byte is one character in this character set; neither moves past the
// terminator or before the start.
LPSTR AnsiNext(LPCSTR current) {
  if (!current) return nullptr;
  return const_cast<LPSTR>(*current ? current + 1 : current);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
  if (!current) return nullptr;
  return const_cast<LPSTR>(current > start ? current - 1 : start);
}

void AnsiToOem(LPCSTR ansi, LPSTR oem) {
  if (!ansi || !oem || ansi == oem) return;
  // The count includes the terminator, and memmove allows the two buffers to overlap.
  std::memmove(oem, ansi, std::strlen(ansi) + 1);
}

void OemToAnsi(LPCSTR oem, LPSTR ansi) { AnsiToOem(oem, ansi); }
