// The frame's menu items that the drawing model renames and greys. Until
// the window manager and the frame window exist, this is their least form:
// the frame's menu is a small table of item texts and greyed states that the
// frame (and the tests) read back.
#pragma once

#include <cstdint>

#include <win16/win16.h>

#include "base/commandids.h"


// 1 while the frame window (and with it its menu) exists.
extern int16_t FrameMenuPresent;

// The frame's menu, 0 while there is no frame window.
HMENU FrameMenu();
// Changes the text of an item in place (flags kMenuChange plus kMenuGrayed
// or kMenuEnabled). Returns FALSE for a null menu or text.
BOOL ChangeFrameMenuItem(HMENU menu, UINT item, const char* text, UINT flags);
// The stand-ins for the two above (FrameServices' defaults): one menu handle
// while FrameMenuPresent, and a table of item texts and greyed states.
HMENU StandInFrameMenu();
BOOL StandInChangeFrameMenuItem(HMENU menu, UINT item, const char* text, UINT flags);
// The item's text ("" when it was never set) and greyed state.
const char* FrameMenuItemText(UINT item);
bool FrameMenuItemGrayed(UINT item);
// Forgets every item text (a new frame).
void ResetFrameMenu();
