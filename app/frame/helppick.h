// Help-pick mode across the frame and its button bars: entering it makes
// every menu item and bar button pickable; leaving it puts back the states
// it overrode. The flag itself is HelpPickMode (base/dlghelp.h).
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Sets the flag, enables every item of every popup of the frame's menu bar
// (and of the popups nested one level below) and every button of the
// toolbox and the icon bar. The states it changed are kept for
// RefreshCommandState; a second entry keeps the first one's.
void EnterHelpPickMode();
// Sets every button of the bar to the up, enabled state; a bar id of 0 (or
// a bar that does not exist) does nothing.
void EnableAllBarButtons(uint16_t barId);
// Ends a help pick or a bar click: clears the flag, puts back the menu
// items and buttons that help-pick mode enabled, refreshes the edit menus
// and makes the current tool current again (which latches its button).
void RefreshCommandState();
// Esc in help-pick mode: the mode ends and the window under the pointer
// is told to set its cursor again. The message loop calls it for an Esc
// whichever window has the focus.
void CancelHelpPickMode();
