// The embedding switch of a server's command line: OLE clients start the
// server with "-Embedding" (or "/Embedding") and, for a linked or embedded
// file, its name after the switch.
#include "ole/c/zmcreg.h"

#include <cstring>

namespace {

// The line is looked at as far as the work copy reaches.
constexpr size_t kWorkChars = kOleParseBufferBytes - 2;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int OLESWINPARSE(LPSTR line, LPSTR out, int16_t blank) {
  if (out) out[0] = '\0';
  if (!line || !out) return 0;
  char work[kOleParseBufferBytes];
  size_t length = 0;
  for (; length < kWorkChars && line[length]; ++length) work[length] = UpperLetter(line[length]);
  work[length] = '\0';
  const char* found = std::strstr(work, "-EMBEDDING");
  if (!found) found = std::strstr(work, "/EMBEDDING");
  if (!found) return 0;
  size_t at = static_cast<size_t>(found - work);
  // Every character passed over is blanked in the caller's line when asked.
  auto pass = [&] {
    if (blank) line[at] = ' ';
    ++at;
  };
  while (at < length && !IsBlank(work[at])) pass();
  while (at < length && IsBlank(work[at])) pass();
  if (at < length && work[at] != '-' && work[at] != '/') {
    size_t n = 0;
    while (at < length && !IsBlank(work[at])) {
      out[n++] = work[at];
      pass();
    }
    out[n] = '\0';
  }
  return 1;
}
