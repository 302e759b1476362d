// Bends the selected objects through their envelopes for good and drops
// the envelopes.
// A stand-in (base/standins.h) until the effect is built: it changes
// nothing.
#pragma once

#include <cstdint>

void MakeEnvelopesPermanent(int16_t flags);
