#include "model/envelopeservices.h"

#include "base/standins.h"

namespace {

int16_t NoEnvelope(uint16_t, WarpRequest*) {
  ServiceNotInstalled("EnvelopeServices");
  return 0;
}

}  // namespace

EnvelopeServiceTable EnvelopeServices{NoEnvelope};
