// The nested busy state with its animated wait cursor, the user's request
// to stop a long operation, and the one way the program sets its cursor.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Enters the busy state; the outermost entry clears a stop request and
// starts the cursor animation 500 ms from now.
void BeginWaitCursor();
// As BeginWaitCursor, showing busy cursor `frame` (modulo 8) at once at the
// outermost entry; the animation goes on from the next frame.
void BeginWaitCursorFrame(int16_t frame);
// 1 while still nested, 0 when the busy state ended (the cursor that showed
// before it is back).
uint16_t EndWaitCursor();
// The busy state for one scope: entered when made, left when it ends, on
// every way out.
class WaitCursor {
 public:
  WaitCursor() { BeginWaitCursor(); }
  explicit WaitCursor(int16_t frame) { BeginWaitCursorFrame(frame); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  ~WaitCursor() { EndWaitCursor(); }
};
// Polled by long loops: while busy, 500 ms after the outermost begin and
// then at most every 600 ms, shows the next busy cursor and looks for Esc
// or F9 held or queued. 1 while busy once the user asked to stop, else 0.
uint16_t CheckUserAbort();
// Asks the current long operation to stop (the zoom tool's clicks do this).
void SetUserAbort();
// Forgets a stop request (a new zoom starts a fresh redraw).
void ClearUserAbort();
// 1 while a stop request is pending, whether or not a busy period is open
// (the zoom tool reads it after a redraw was cut short).
uint16_t UserAbortRequested();
// 1 while the busy state is open.
uint16_t IsBusy();

// The eight frames of the busy animation; the start-up loads them from the
// program's cursors. A frame that is 0 shows the standard hourglass.
constexpr int kBusyCursorFrames = 8;
extern HCURSOR BusyCursors[kBusyCursorFrames];

// Sets the cursor, or the standard hourglass while the program is still
// starting up (StartingUp). Returns the cursor it replaced.
HCURSOR SetAppCursor(HCURSOR cursor);
