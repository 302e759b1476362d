// The readout bar's window procedure is not built yet, so there is no bar
// to tell; the refresh has nothing to do until it answers message 1037.
#include "app/readout.h"

void RefreshReadout() {}
