// The Path menu's commands on the selection.
// A stand-in (base/standins.h) until the effect is built: it changes
// nothing.
#pragma once

#include <cstdint>

void PathCommand(uint16_t command);
