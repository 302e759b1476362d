#include "model/exchangeservices.h"

namespace {

void NoState() {}

}  // namespace

ExchangeServiceTable ExchangeServices{NoState, NoState};
