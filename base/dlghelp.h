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

// The modeless dialogs return to where they were last closed: slot 0 the
// quick effects, 2 the line and fill attributes, 3 extrude (1 is unused).
// The positions are read from the settings file ([AppWindow] "ModelessPos")
// at the first placement of the run; a slot at (0, 0) has none and is
// placed as CenterDialog places it. Either way it is kept on the desktop.
constexpr int kModelessSlots = 4;
void PlaceModelessDialog(HWND dialog, int slot);
// Keeps the dialog's top-left for its slot and writes all four positions.
void SaveModelessDialogPos(HWND dialog, int slot);
// Makes the next placement read the settings file again (tests).
void ForgetModelessPositions();

// A modeless dialog rolls up to its caption and back in place: the
// caption's minimize box rolls it up, its maximize box rolls it down.
struct RollUpState {
  int16_t rolledUp;  // 1 while rolled up
  int16_t rolledWidth;
  int16_t rolledHeight;
  int16_t fullWidth;
  int16_t fullHeight;
};
// Unrolled, with a minimize box, sizes measured.
void InitRollUp(HWND dialog, RollUpState* state);
// The full size from the window; rolled up, the caption text's width with
// room for the boxes (at least the smallest window, at most the full width)
// and the caption's height. Without a DC the rolled size is the full size.
void MeasureRollUp(HWND dialog, RollUpState* state);
void ToggleRollUp(HWND dialog, RollUpState* state);
// Posted to a roll-up dialog to toggle it.
constexpr UINT kRollUpToggleMessage = WM_USER + 17;
// A press on the caption's minimize or maximize box, or a double click on
// the caption, posts the toggle; TRUE (the press answered) when it did.
BOOL PostRollUpForCaptionPress(HWND dialog, UINT message, WPARAM hit);
// The modeless dialogs' own queries 4591 and 4592: the word lParam points
// to is cleared and the dialog answers 1.
constexpr UINT kClearWordMessage = 4591;
constexpr UINT kClearWordMessage2 = 4592;
BOOL AnswerClearWord(HWND dialog, LPARAM lParam);
// A dialog procedure's answer to a message: stored as the result, TRUE.
BOOL DialogAnswer(HWND dialog, LRESULT result);

// The id of the first checked button from first to last, last + 1 when none
// is checked.
int FirstCheckedButton(HWND dialog, int first, int last);

// Whether the message asks a dialog for its help: its Help button (303)
// or the F1 key.
bool IsDialogHelpRequest(UINT message, WPARAM wParam);

// Help kinds: 1 the topic of a context number, 2 close help, 3 the
// contents, 4 help on using help, 257 the search dialog; any other kind
// does nothing.
constexpr int16_t kHelpContext = 1;
constexpr int16_t kHelpQuit = 2;
constexpr int16_t kHelpContents = 3;
constexpr int16_t kHelpOnHelp = 4;
constexpr int16_t kHelpSearch = 257;
// A tool's help context is this base plus its tool id.
constexpr int16_t kToolHelpContextBase = 1000;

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

// Help-pick mode: while it is on, the next menu command, button or click
// shows that element's help instead of acting. Every window procedure of
// the program tests the flag before it acts on a click or a command, and
// shows HelpPickCursor() meanwhile. The frame enters and leaves the mode
// (EnterHelpPickMode and RefreshCommandState).
extern int16_t HelpPickMode;
// The help-pick cursor (3020); the arrow when it is missing.
HCURSOR HelpPickCursor();
