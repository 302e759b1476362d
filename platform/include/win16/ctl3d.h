// CTL3D: the 3-D dialog look, a built-in library that
// LoadLibrary("CTL3D.DLL") finds by name; programs bind its entries with
// GetProcAddress.
//
// An application registers itself, then either has every dialog it creates
// drawn in the grey 3-D look (Ctl3dAutoSubclass) or asks for it per dialog
// (Ctl3dSubclassDlg in WM_INITDIALOG). In that look the dialog and its
// buttons and static texts stand on the button face colour (Ctl3dCtlColorEx
// is the WM_CTLCOLOR answer), and bordered edit fields and list boxes sit in
// recessed frames. Ctl3dColorChange follows a change of the system colours;
// Ctl3dUnregister ends the look when the last application leaves.
#pragma once

#include <win16/user.h>

#pragma GCC visibility push(default)

// Ctl3dSubclassDlg: the kinds of controls to draw in the 3-D look.
#define CTL3D_BUTTONS 0x0001
#define CTL3D_LISTBOXES 0x0002
#define CTL3D_EDITS 0x0004
#define CTL3D_COMBOS 0x0008
#define CTL3D_STATICTEXTS 0x0010
#define CTL3D_STATICFRAMES 0x0020
#define CTL3D_ALL 0xFFFF

BOOL Ctl3dRegister(HINSTANCE instance);
BOOL Ctl3dUnregister(HINSTANCE instance);
// Every dialog created after this call gets the look; FALSE when the
// instance is not registered.
BOOL Ctl3dAutoSubclass(HINSTANCE instance);
BOOL Ctl3dSubclassDlg(HWND dialog, WORD kinds);
// The WM_CTLCOLOR answer in the 3-D look: the button face brush (text in
// the button text colour on the face colour) for dialogs, buttons and
// static texts; 0 (the default answer) for edit fields, list boxes and
// scroll bars and for other messages.
HBRUSH Ctl3dCtlColorEx(UINT message, WPARAM wParam, LPARAM lParam);
BOOL Ctl3dColorChange();

typedef BOOL (*CTL3DREGISTERPROC)(HINSTANCE);
typedef BOOL (*CTL3DSUBCLASSDLGPROC)(HWND, WORD);
typedef HBRUSH (*CTL3DCTLCOLOREXPROC)(UINT, WPARAM, LPARAM);
typedef BOOL (*CTL3DCOLORCHANGEPROC)();

#pragma GCC visibility pop
