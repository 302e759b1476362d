// The nested busy state and the user's request to stop a long operation.
#pragma once

#include <cstdint>

void BeginWaitCursor();
// 1 while still nested, 0 when the busy state ended.
uint16_t EndWaitCursor();
// 1 when the user asked to stop the current long operation, else 0.
uint16_t CheckUserAbort();
// Asks the current long operation to stop (the zoom tool's clicks do this).
void SetUserAbort();
// Forgets a stop request (a new zoom starts a fresh redraw).
void ClearUserAbort();
// 1 while a stop request is pending, whether or not a busy period is open
// (the zoom tool reads it after a redraw was cut short).
uint16_t UserAbortRequested();
