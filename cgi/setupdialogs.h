// The set-up's dialogs: the preference and profile dialog, its help box,
// the new-profile dialog and the font-table dialog a filter shows with its
// own template. Each works on the library's current set-up and runs
// modeless until the set-up's dialog result is set.
#pragma once

#include "cgi/setup.h"

#include <win16/win16.h>

#include <cstdint>

namespace cgi {

constexpr int16_t kDialogRunning = 0;
constexpr int16_t kDialogOk = 1;
constexpr int16_t kDialogCancel = 2;

// The host procedure of the preference dialog's set-up button:
// (host argument, 0, 0, dialog).
using PreferenceHostProc = int16_t (*)(int16_t argument, int16_t, int16_t, HWND dialog);
// The host hook the new-profile dialog notifies: (dialog, message, 1000, 0, 0).
using SetupHostHook = int16_t (*)(HWND dialog, UINT message, WPARAM code, LPARAM, LPARAM);
constexpr UINT kHookOpened = 272;  // WM_INITDIALOG
constexpr UINT kHookClosed = 16;   // WM_CLOSE

// Creates the dialog on the set-up (made current) and dispatches messages
// until its result is set or the application quits; the owner is disabled
// meanwhile. 0 when the dialog cannot be made.
int16_t RunSetupDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, FilterSetup* s);

BOOL PROFILEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL HELPDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL NEWPROFILEDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL FONTTBLDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace cgi
