// The Autotrace tool's handler. Until tracing is built this is its least
// form, which takes no event.
#pragma once

#include <cstdint>

#include "base/toolevent.h"

void AutotraceTool(int16_t kind, MouseEvent* event);
