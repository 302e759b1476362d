// What the frame's own files share: closing, the clipboard messages, the
// popup lookup and the codes of the bars and the caption line.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/preferences.h"
#include "base/settingsaccess.h"

// WM_CLOSE and WM_QUERYENDSESSION (app/frameclose.cpp): 0 refuses.
LRESULT OnClose(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
// WM_ENDSESSION with TRUE: the tear-down the query left for the real end.
void EndSessionTearDown(HWND frame);

// The clipboard's delayed rendering (app/frameclipboard.cpp).
void RenderClipboardFormat(HWND frame, UINT format);
void RenderAllClipboardFormats(HWND frame);
// WM_DESTROYCLIPBOARD: the drawing's clipboard copy (list 257) goes.
void DeleteClipboardCopy();

// The saved frame rectangle; all zero when none was saved.
void ReadFramePlacement(RECT* place);

// ShowStatusLine's code that puts the title back.
constexpr int16_t kStatusRestoreTitle = -3;


// The program's settings file.
// WinExec and LoadLibrary results below this are errors.
constexpr UINT kExecSucceeded = 32;

// The drawing file's extension, for names without one.
extern const char* const kDrawingExtension;
