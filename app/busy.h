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
