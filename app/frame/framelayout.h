// The layout of the frame's client area: the attached toolbox down the
// left edge, the attached icon bar along the top, then the readout bar, the
// colour bar and the MDI client stacked below the icon bar and right of the
// toolbox. Neighbouring bars overlap by one pixel so that their borders
// share a line, and the stack runs one pixel past the client area on the
// left, right and bottom so that the outer borders fall outside it.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Places the frame's children; the frame's WM_SIZE calls it, and so does
// whoever docks, floats, shows or hides a bar or changes the display
// settings. A frame of 0 does nothing. The readout bar, the colour bar and
// the MDI client are the frame's children of the classes "READOUT",
// "CLRBAR" and "MDICLIENT"; a missing one takes no room.
void LayOutFrame(HWND frame);
