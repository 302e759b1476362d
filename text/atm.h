// The binding to the Type 1 manager: found by module name when it is
// loaded (never loaded by the program) and asked through its named entries.
#pragma once

#include <cstdint>

#include <win16/win16.h>

// True when the manager is loaded and answers that it runs.
bool AtmIsUp();
// Its version word (major version in the low byte), 0 when it is not up.
uint16_t AtmGetVersion();
// True when the font selected into the context is one of the manager's.
bool AtmFontSelected(HDC dc);
