// The Preferences dialog (menu command 183), whose choices take effect at
// OK, and the Display dialog (command 192), which applies every change at
// once behind itself and puts everything back on Cancel. Both write their
// keys to the settings file at OK.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The dialog procedures; the dialogs end with 1 for OK and 0 for Cancel.
BOOL PREFDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL DISPLAYDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int RunPreferencesDialog(HWND owner);
int RunDisplayDialog(HWND owner);

// The help contexts of the two dialogs: their menu commands.
constexpr int16_t kPreferencesHelpContext = 183;
constexpr int16_t kDisplayHelpContext = 192;
// The readout bar's two attribute samples, repainted when the palette
// changes.
constexpr int kReadoutFillSample = 144;
constexpr int kReadoutLineSample = 145;
