// The program's own module and its export table: what a library reaches in
// the program by ordinal or name (the element-stream receiver's DD_ENTRY,
// the OLE server's callbacks).
#pragma once

#include <win16/win16.h>

// Registers the program's module "KWZ" with its exports; its handle.
HINSTANCE RegisterProgramModule();
