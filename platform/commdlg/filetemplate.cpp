// The standard File Open and Save As dialog template, in the dialog
// template format DialogBoxIndirect reads: file name field and file list
// on the left, the directory tree on the right, the file types and drives
// below them, and the buttons down the right-hand side.
#include "commdlg/commdlg_internal.h"

namespace commdlg {
namespace {

enum : int { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85 };

struct Writer {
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

}  // namespace

std::vector<uint8_t> StandardFileTemplate(bool save, bool multi) {
  Writer t;
  t.Head(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 36, 24, 264, 134, save ? "Save As" : "Open", 8,
         "Helv");
  t.Item(6, 6, 76, 9, stc3, SS_LEFT, kStatic, "File &Name:");
  t.Item(6, 16, 90, 12, edt1, ES_AUTOHSCROLL | ES_OEMCONVERT | WS_BORDER | WS_TABSTOP | WS_GROUP, kEdit, "");
  t.Item(6, 32, 90, 68, lst1,
         LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | LBS_DISABLENOSCROLL | (multi ? LBS_EXTENDEDSEL : 0) | WS_VSCROLL |
             WS_BORDER | WS_TABSTOP | WS_GROUP,
         kListBox, "");
  t.Item(110, 6, 92, 9, stc5, SS_LEFT, kStatic, "&Directories:");
  t.Item(110, 18, 92, 9, stc1, SS_LEFT | SS_NOPREFIX, kStatic, "");
  t.Item(110, 32, 92, 68, lst2,
         LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_DISABLENOSCROLL | WS_VSCROLL | WS_BORDER |
             WS_TABSTOP | WS_GROUP,
         kListBox, "");
  t.Item(6, 104, 90, 9, stc2, SS_LEFT, kStatic, save ? "Save File as &Type:" : "List Files of &Type:");
  t.Item(6, 114, 90, 36, cmb1, CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
         kComboBox, "");
  t.Item(110, 104, 92, 9, stc4, SS_LEFT, kStatic, "Dri&ves:");
  t.Item(110, 114, 92, 68, cmb2,
         CBS_DROPDOWNLIST | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
         kComboBox, "");
  t.Item(208, 6, 50, 14, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, kButton, "OK");
  t.Item(208, 24, 50, 14, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, kButton, "Cancel");
  t.Item(208, 46, 50, 14, pshHelp, BS_PUSHBUTTON | WS_TABSTOP, kButton, "&Help");
  t.Item(208, 68, 50, 12, chx1, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kButton, "&Read Only");
  return t.b;
}

}  // namespace commdlg
