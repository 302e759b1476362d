#include "base/busy.h"

namespace {
int32_t nesting = 0;
bool abortFlag = false;
}  // namespace

void BeginWaitCursor() {
  if (nesting == 0) abortFlag = false;
  ++nesting;
}

uint16_t EndWaitCursor() {
  if (nesting > 0) --nesting;
  return nesting > 0 ? 1 : 0;
}

// Until the window manager delivers keys, the abort flag is the only way a
// stop request arrives; it counts only while a busy period is open.
uint16_t CheckUserAbort() { return nesting > 0 && abortFlag ? 1 : 0; }

void SetUserAbort() { abortFlag = true; }

void ClearUserAbort() { abortFlag = false; }

uint16_t UserAbortRequested() { return abortFlag ? 1 : 0; }
