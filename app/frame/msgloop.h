// The program's one message loop.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The windows and state the loop routes by.
struct LoopTargets {
  HWND frame;
  HWND mdiClient;
  HACCEL accelerators;
  HWND modeless[3];     // All attributes, Extrude, Quick effects; 0 while closed
  int16_t currentTool;  // system keys of the keypad are dropped while the text tool is current
};

// What became of a message.
enum class MessageRoute { ToDialog, Accelerated, Dropped, Dispatched };

// Routes one message: an Esc in help-pick mode ends the mode; the others go
// first to the open modeless dialogs; a control
// character typed with Ctrl to the accelerators, one typed without Ctrl
// straight to its window; every other message to the accelerators and the
// MDI system keys; then TranslateMessage and DispatchMessage.
MessageRoute RouteMessage(const LoopTargets& targets, MSG* msg);

// Runs the loop until WM_QUIT, releasing OLE requests held back before each
// message; returns the quit message's wParam.
int RunMessageLoop();
