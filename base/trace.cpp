#include "base/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
// The first message of a run replaces an older trace; later ones append.
bool firstMessage = true;
}  // namespace

void Trace(const char* format, ...) {
  const char* path = std::getenv("WOLPEX");
  if (!path || !*path) return;
  // A message and its CR LF stay within 256 bytes; longer ones are cut.
  char line[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line - 2, format, args);
  va_end(args);
  if (n < 0) return;
  size_t length = static_cast<size_t>(n) < sizeof line - 3 ? static_cast<size_t>(n) : sizeof line - 3;
  line[length++] = '\r';
  line[length++] = '\n';
  const char* mode = firstMessage ? "wb" : "ab+";
  firstMessage = false;
  std::FILE* f = std::fopen(path, mode);
  if (!f) return;
  std::fwrite(line, 1, length, f);
  std::fclose(f);
}
