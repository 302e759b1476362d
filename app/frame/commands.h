// The frame's command vocabulary: the handler each command id
// (base/commandids.h) runs and whether the current tool's pending work is
// finished first.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/commandids.h"

// WM_COMMAND's lParam from an accelerator: MAKELONG(0, 1).
constexpr WORD kFromAccelerator = 1;

// What a handler is given: the frame, the command and the message's lParam
// (0 from a menu, kFromAccelerator in the high word from a key, the
// button's window from the icon bar).
struct CommandCall {
  HWND frame;
  uint16_t id;
  LPARAM lParam;
};
using CommandHandler = void (*)(const CommandCall& call);

struct CommandEntry {
  uint16_t first;
  uint16_t last;
  CommandHandler run;
  const char* name;  // the handler's name, for the trace
};

// The entry whose range holds the id; null for an id outside the vocabulary
// (the frame passes those on to the active document window).
const CommandEntry* FindCommandEntry(uint16_t id);

// Whether the command finishes the current tool's pending work first: the
// snap, point-store, view-switch and nudge commands never do; the text,
// attribute and clipboard commands leave an open text block to the text tool.
bool CommandFinishesTool(uint16_t id, int16_t currentTool);

// The help context of a command picked in help-pick mode; 0 for the ids
// that have no help of their own and leave help-pick mode on (the nudges
// and Shift+F1 itself).
int16_t HelpContextOfCommand(uint16_t id);
