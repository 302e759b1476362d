/*
 * Holds the state the drawing tools share, starting with selection.
 */
#include "base/toolevent.h"

int16_t CurrentToolId = kToolSelection;
int16_t RulerDragActive = 0;
