// The readout bar is not built yet: there is never a window to tell, so the
// refresh has nothing to do until the bar sends itself its own message.
#include "app/readout.h"

HWND ReadoutWindow;

void RefreshReadout() {}
