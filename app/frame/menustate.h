// The frame's menus and the icon bar and toolbox buttons kept in step with
// the program's state (the selection, the current window and tool, the
// clipboard, the open modeless dialogs, the current attributes and the snap
// settings), the recent drawings of the File menu, and the two menu items
// that depend on outside programs. Nothing changes in help-pick mode, so
// that every item stays pickable for help.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// After each change of selection or tool (the selection manager's
// updateEditMenus service).
void UpdateEditMenus();
// When a popup of the frame's menu opens.
void UpdatePopupMenu(HMENU popup);
// When a document window's system menu opens: Close is greyed for the only
// drawing view, Next Window when there is no other window to go to.
void UpdateViewSystemMenu(HMENU systemMenu, bool drawingView);
// On every message of the frame: Save and Paste.
void UpdateIconBarButtons();
// When a view becomes current: in the symbol and pattern windows (told by
// their slots, as the pattern window's kind is that of a Preview view) only
// Selection and Zoom stay enabled, and another current tool gives way to
// Selection; in drawing views every tool is enabled.
void UpdateToolboxForView(int16_t slot);
// Puts the name (none: 0) at the top of the recent drawings and rebuilds
// their File menu items.
void UpdateRecentFiles(const char* newName, HWND frame);
// At start-up: the symbol library item when its program is registered, the
// online books item when [Utilities] "BookDir" names a directory.
void AddSymbolLibraryMenuItem();
void AddOnlineBooksMenuItem();
// Installs UpdateEditMenus as the selection manager's service, and the icon
// bar's question whether the presentation program is registered.
void InstallMenuStateServices();

// The registration library's question whether an OLE class is registered;
// tests replace it.
extern BOOL (*IsOleClassRegistered)(const char* className);
