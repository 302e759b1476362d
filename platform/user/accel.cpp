// Accelerator tables.
#include "user/menu_internal.h"

HACCEL LoadAccelerators(HINSTANCE, LPCSTR) { return HACCEL(); }
int TranslateAccelerator(HWND, HACCEL, MSG*) { return 0; }
