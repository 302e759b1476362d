// The readout bar below the drawing views.
#pragma once

// Asks the readout bar to show the current attributes again (message 1037,
// WM_USER + 13, wParam 0); nothing when the bar does not exist.
void RefreshReadout();
// The stand-in (FrameServices' default): there is no bar to tell.
void StandInRefreshReadout();
