/*
 * Ignores both arguments and returns at once; the event pointer may be null.
 */
#include "text/texttool.h"

void TextToolEvent(int16_t, MouseEvent*) {}
