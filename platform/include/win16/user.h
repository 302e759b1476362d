// USER: windows, messages, dialogs and message boxes.
#pragma once

#include <win16/types.h>

#pragma GCC visibility push(default)

// ---- Message boxes -----------------------------------------------------------
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void MessageBeep(UINT type);

#pragma GCC visibility pop

// ---- Message box journal (tests) ----------------------------------------------
// Without a display, message boxes are recorded here and answered from a
// script (by default the first button of the box's type).
#include <string>
#include <vector>

#pragma GCC visibility push(default)

struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};
const std::vector<MessageBoxRecord>& MessageBoxJournal();
void MessageBoxJournalClear();
// The answers the next message boxes give, first one first.
void MessageBoxScriptAnswers(const std::vector<int>& answers);
// Beeps heard so far (their types), for tests.
const std::vector<UINT>& MessageBeepJournal();

#pragma GCC visibility pop
