#include "base/readout.h"

// Without a frame there is no readout bar to tell.
void StandInRefreshReadout() {}
