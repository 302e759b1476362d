/*
 * Answers FALSE at each call, without looking at any window.
 */
#include "app/frame/symbollibrary.h"

BOOL RaiseSymbolLibraryWindow() { return FALSE; }
