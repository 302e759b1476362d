#include "effects/autotrace.h"

void AutotraceTool(int16_t, MouseEvent*) {}
