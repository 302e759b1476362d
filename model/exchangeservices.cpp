#include "model/exchangeservices.h"

namespace {

void NoState() {}

// Without a reader no file is of a type it can read.
constexpr uint16_t kIncompatibleFile = 3;
uint16_t NoRasterReader(HINSTANCE, HFILE, HGLOBAL* header, HGLOBAL* bits) {
  *header = HGLOBAL();
  *bits = HGLOBAL();
  return kIncompatibleFile;
}

}  // namespace

ExchangeServiceTable ExchangeServices{NoState, NoState, NoRasterReader};
