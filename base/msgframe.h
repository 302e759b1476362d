// The "MSGFRAME" control: a plain child window that hands its painting and
// its mouse messages to its dialog, which draws it (the colour dialogs'
// swatches and colour fields). Each message goes to the parent as
// MSGFRAME_NOTIFY with wParam the message received and lParam a pointer to
// the one shared record, filled before every forwarded message.
#pragma once

#include <win16/win16.h>

#include <cstdint>

constexpr const char* kMsgFrameClass = "MSGFRAME";
constexpr UINT MSGFRAME_NOTIFY = WM_USER + 14;

struct MsgFrameRecord {
  WPARAM wParam;   // the message's own parameters (mouse messages)
  LPARAM lParam;
  HWND dialog;     // the parent
  HWND control;
  int16_t id;
  HDC dc;          // WM_PAINT: the paint DC and rectangle
  RECT paint;
};

// Registers the class once (CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS |
// CS_CLASSDC, the arrow cursor, the window colour as background).
BOOL RegisterMsgFrameClass(HINSTANCE instance);
LRESULT CALLBACK MSGFRAMEPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
