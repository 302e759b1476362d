// The standard File Open and Save As dialog template, in the dialog
// template format DialogBoxIndirect reads: file name field and file list
// on the left, the directory tree on the right, the file types and drives
// below them, and the buttons down the right-hand side.
#include "commdlg/commdlg_internal.h"
#include "user/dlgwriter.h"

namespace commdlg {
namespace {

using Writer = user::DialogTemplateWriter;
enum : int {
  kButton = user::kTemplateButton,
  kEdit = user::kTemplateEdit,
  kStatic = user::kTemplateStatic,
  kListBox = user::kTemplateListBox,
  kComboBox = user::kTemplateComboBox,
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
