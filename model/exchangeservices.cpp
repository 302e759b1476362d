#include "model/exchangeservices.h"

#include "base/standins.h"

namespace {

constexpr char kTable[] = "ExchangeServices";

void NoState() { ServiceNotInstalled(kTable); }

// Without a reader no file is of a type it can read.
constexpr uint16_t kIncompatibleFile = 3;
uint16_t NoRasterReader(HINSTANCE, HFILE, HGLOBAL* header, HGLOBAL* bits) {
  ServiceNotInstalled(kTable);
  *header = HGLOBAL();
  *bits = HGLOBAL();
  return kIncompatibleFile;
}

}  // namespace

ExchangeServiceTable ExchangeServices{NoState, NoState, NoRasterReader};
