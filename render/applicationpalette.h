// The frame's calls on the application palette: made when the frame is
// created (the output mode follows the display's colours, and the palette
// is made where the display has one), deleted when it closes.
#pragma once

#include <win16/win16.h>

void CreateApplicationPalette(HDC dc);
void DeleteApplicationPalette();
// A copy of the program's palette with its basic colours; 0 when none (a
// stand-in, base/standins.h, until the clipboard puts palettes on it).
HPALETTE CopyApplicationPalette();
