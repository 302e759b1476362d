// The small dialogs of the Help and Edit menus and of the OLE insert: the
// About box with the program's picture and version line, Paste Special's
// choice among the clipboard's formats, the Insert drawing question, and an
// empty procedure for boxes that only need OK.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The version line: string 5030 with its first "@v" replaced by string 5031
// and its first "@d" by string 5032 when the table holds one; cut to
// maximum - 1 characters. Nothing happens for a null out or a maximum
// below 1.
void FormatVersionString(char* out, int maximum);
constexpr int kVersionLineChars = 80;

BOOL ABOUTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the About box; 1 when it closed.
int RunAboutDialog(HWND owner);
// Where the About box draws its picture, in client coordinates.
RECT AboutPictureBox(HWND dialog);

// Paste Special over the result variable given as the creation parameter.
BOOL PASTESPECIALDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The clipboard format a list entry's text stands for; CF_METAFILEPICT when
// it names none.
UINT PasteFormatOfName(const char* name);

// Ends with IDOK on OK; answers WM_INITDIALOG; handles nothing else.
BOOL DUMMYDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The Insert drawing question over the client document's name (the
// creation parameter, a string; none is shown empty). It ends with the id
// of the button pressed: IDC_INSERT_NEW, IDC_INSERT_EXISTING or IDCANCEL.
BOOL QWOSINSOBJDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int RunInsertDrawingDialog(HWND owner, const char* documentName);

// Paste Special: IDOK with the chosen clipboard format.
int RunPasteSpecialDialog(UINT templateId, UINT* format);
