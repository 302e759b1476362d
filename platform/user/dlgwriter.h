// Writing Windows 3.x dialog templates, for the dialogs the platform
// itself shows (the file dialogs, the MDI window list): a header with
// DS_SETFONT, then items whose class is a predefined class byte.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <vector>

namespace user {

// Predefined control classes of a template item.
enum : int { kTemplateButton = 0x80, kTemplateEdit = 0x81, kTemplateStatic = 0x82, kTemplateListBox = 0x83,
             kTemplateComboBox = 0x85 };

struct DialogTemplateWriter {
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
  void Head(DWORD style, int x, int y, int cx, int cy, const char* caption, int points, const char* face) {
    Dword(style | DS_SETFONT);
    countAt = b.size();
    Byte(0);
    Word(x), Word(y), Word(cx), Word(cy);
    Byte(0);  // no menu
    Byte(0);  // the dialog class
    Str(caption);
    Word(points);
    Str(face);
  }
  void Item(int x, int y, int cx, int cy, int id, DWORD style, int cls, const char* text) {
    Word(x), Word(y), Word(cx), Word(cy), Word(id);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Byte(cls);
    Str(text);
    Byte(0);  // no creation data
    ++b[countAt];
  }
};

// Runs a modal dialog from template bytes: the bytes go into a global
// block for DialogBoxIndirectParam. Returns its result, or -1 (with
// *outOfMemory set when given) when the block cannot be had.
int DialogBoxFromBytes(const std::vector<uint8_t>& bytes, HWND owner, DLGPROC proc, LPARAM param,
                       bool* outOfMemory = nullptr);

}  // namespace user
