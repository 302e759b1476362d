// The envelope dispatcher: warp (type 14) and perspective (type 15)
// envelopes bend the points of the object they stand in front of. Whoever
// walks such an object builds and pushes the envelope's grid (12 or 22),
// activates it (14), maps every point through it (15) and pops it (16) when
// the object is done.
#pragma once

#include <cstdint>
#include <vector>

#include "model/envelopeservices.h"


// -1 when an add command refused the selection, otherwise 0.
int16_t WarpCommand(uint16_t code, WarpRequest* request);
// Makes WarpCommand the model's envelope service.
void InstallEnvelopeServices();

// The codes WarpCommand has been called with, oldest first (for tests).
const std::vector<uint16_t>& WarpCommandJournal();
void WarpCommandJournalClear();
// The number of grids on the stack (for tests).
int WarpStackDepth();
