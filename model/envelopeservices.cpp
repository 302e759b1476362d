#include "model/envelopeservices.h"

namespace {

int16_t NoEnvelope(uint16_t, WarpRequest*) { return 0; }

}  // namespace

EnvelopeServiceTable EnvelopeServices{NoEnvelope};
