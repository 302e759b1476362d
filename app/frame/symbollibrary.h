// The symbol library program the frame's command starts.
#pragma once

#include <win16/win16.h>

// Brings a running symbol library program to the front; FALSE when none
// runs (a stand-in, base/standins.h, until the program is looked for).
BOOL RaiseSymbolLibraryWindow();
