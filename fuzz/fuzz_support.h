// Shared by the fuzz targets: a private Windows directory and the headless
// screen, set up once before the first input, and a global block holding a
// copy of an input.
#pragma once

#include <win16/win16.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fuzzsupport {

constexpr size_t kMaxInput = 1u << 16;

// The Windows directory every target works in: $KWZ_WINDIR when set, else
// one made under /tmp and removed at exit. The screen is the headless one.
inline const std::string& WindowsDir() {
  static const std::string dir = [] {
    setenv("KWZ_DISPLAY", "headless:640x480x24", 0);
    if (const char* given = std::getenv("KWZ_WINDIR")) return std::string(given);
    static char pattern[] = "/tmp/kwz-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) return std::string("/tmp");
    setenv("KWZ_WINDIR", pattern, 1);
    std::atexit([] { std::filesystem::remove_all(pattern); });
    return std::string(pattern);
  }();
  return dir;
}

// Writes the bytes to a file of the Windows directory; its host path.
inline std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::string path = WindowsDir() + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

// A moveable global block of exactly the input's bytes (at least one byte).
inline HGLOBAL BlockOf(const uint8_t* data, size_t size) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size ? size : 1));
  if (!g) return g;
  if (size) std::memcpy(GlobalLock(g), data, size);
  GlobalUnlock(g);
  return g;
}

}  // namespace fuzzsupport
