// Helpers that the program's dialog procedures share: placing a dialog over
// the frame, reading a radio group, and asking for help.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The main frame window (0 until the frame exists; dialogs then centre on
// the screen).
extern HWND FrameWindow;

// Puts the dialog half-way across and a third of the way down the frame,
// kept on the desktop; neither its size nor its Z order change otherwise.
void CenterDialog(HWND dialog);

// The id of the first checked button from first to last, last + 1 when none
// is checked.
int FirstCheckedButton(HWND dialog, int first, int last);

// Help kinds: 1 the topic of a context number, 2 close help, 3 the
// contents, 4 help on using help, 257 the search dialog; any other kind
// does nothing.
constexpr int16_t kHelpContext = 1;
constexpr int16_t kHelpQuit = 2;
constexpr int16_t kHelpContents = 3;
constexpr int16_t kHelpOnHelp = 4;
constexpr int16_t kHelpSearch = 257;

// Asks WinHelp, with the frame as owner, for the help file beside the
// program (the module's directory and KWZ.HLP). Each request is also kept
// (the last one, and a count) for the callers to be checked.
void ShowHelp(int16_t kind, int16_t context);
constexpr int kMaxHelpPath = 260;

struct HelpRequest {
  int16_t kind;
  int16_t context;
};
extern HelpRequest LastHelpRequest;
extern uint32_t HelpRequestCount;
