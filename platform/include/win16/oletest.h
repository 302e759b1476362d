// A test hook of the in-process OLE libraries (win16/ole1.h).
#pragma once

#include <win16/types.h>

#pragma GCC visibility push(default)

// While held, OleUnblockServer keeps the releases the library owes, as a
// client that is slow to end its conversation would.
void OleTestHoldReleases(BOOL hold);

#pragma GCC visibility pop
