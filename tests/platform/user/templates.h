// Writes Windows 3.x dialog template bytes for tests: a header with
// DS_SETFONT and items whose class is a predefined class byte or a name.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <vector>

namespace usertest {

struct DialogBytes {
  std::vector<uint8_t> b;
  size_t countAt = 0;
  void Byte(int v) { b.push_back(static_cast<uint8_t>(v)); }
  void Word(int v) {
    Byte(v & 0xFF);
    Byte((v >> 8) & 0xFF);
  }
  void Dword(DWORD v) {
    Word(static_cast<int>(v & 0xFFFF));
    Word(static_cast<int>(v >> 16));
  }
  void Str(const char* s) {
    for (; *s; ++s) Byte(*s);
    Byte(0);
  }
  void Head(DWORD style, int x, int y, int cx, int cy, const char* caption) {
    Dword(style | DS_SETFONT);
    countAt = b.size();
    Byte(0);
    Word(x), Word(y), Word(cx), Word(cy);
    Byte(0);  // no menu
    Byte(0);  // the dialog class
    Str(caption);
    Word(8);
    Str("Helv");
  }
  // `cls` 0x80 and up is a predefined class byte; a class name goes in `name`.
  void Item(int x, int y, int cx, int cy, int id, DWORD style, int cls, const char* text, const char* name = nullptr) {
    Word(x), Word(y), Word(cx), Word(cy), Word(id);
    Dword(style | WS_CHILD | WS_VISIBLE);
    if (name) Str(name);
    else Byte(cls);
    Str(text);
    Byte(0);
    ++b[countAt];
  }
};

}  // namespace usertest
