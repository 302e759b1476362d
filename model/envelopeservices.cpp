/*
 * Fills the envelope table with start-up defaults: the dispatcher calls ServiceNotInstalled and
 * returns 0, and the hit tests return 0.
 */
#include "model/envelopeservices.h"

#include "base/standins.h"

namespace {

int16_t NoEnvelope(uint16_t, WarpRequest*) {
  ServiceNotInstalled("EnvelopeServices");
  return 0;
}
uint16_t NoTextHit(const uint16_t*, Coord, Coord) { return 0; }
uint16_t NoNearHit(const uint16_t*, Coord, Coord, int16_t) { return 0; }

}  // namespace

EnvelopeServiceTable EnvelopeServices{NoEnvelope, NoTextHit, NoNearHit, NoNearHit};
