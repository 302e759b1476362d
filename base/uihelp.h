// Running modal dialogs, finding a popup menu by its title, formatted dialog
// items, and painting off-screen so that a repaint does not flicker.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Runs the dialog of the template id modally over the owner; the dialog's
// result. RunDialogParam hands the parameter to WM_INITDIALOG.
int RunDialog(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc);
int RunDialogParam(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM param);

// Whether a mouse message waits in the queue (it is left there): long
// feedback loops stop early so that the pointer keeps up.
bool MouseMessageWaiting();

// The popup of the menu whose item text is exactly the string of stringId
// (compared over 32 characters); 0 for a null menu or no match.
HMENU FindSubMenu(UINT stringId, HMENU menu);

// Sets the control's text from the format (cut to 257 characters).
void SetDlgItemPrintf(HWND dialog, int controlId, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Copies the source with every '&' doubled, so that a name shows its
// ampersands in a menu or a static text; at most size - 1 characters and
// the terminator are written.
void EscapeAmpersands(char* destination, int size, const char* source);
// Adds the string of the id to the combo box; the new item's index, 0xFFFF
// when the string does not load.
uint16_t AddComboStringById(HINSTANCE instance, HWND comboBox, UINT stringId);

// begin 1: a memory DC holding a copy of the rectangle's screen content,
// the rectangle moved to start at 0, 0; painting goes there. When anything
// fails the DC itself is returned and painting goes to the screen.
// begin 0: copies the memory DC's picture back to the remembered place,
// restores the rectangle, frees the memory DC and returns the target DC.
HDC OffscreenPaint(HDC dc, RECT* rect, BOOL begin);
