// The message-filter hook of the program's task: dialogs see the keys
// pressed in their controls (F1 for help among them), and moving through a
// menu shows each command's hint in the frame's caption.
#pragma once

#include <win16/win16.h>

// 1 when the hook is in place; without it the program runs on without the
// key forwarding and the menu hints.
BOOL InstallMessageFilter(HINSTANCE instance);
// The unhook result; 0 when no hook was installed.
BOOL RemoveMessageFilter();
// The WH_MSGFILTER procedure; every message is passed on.
LRESULT MessageFilterProc(int code, WPARAM wParam, LPARAM lParam);
