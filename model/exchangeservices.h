// ExchangeServices, the calls the drawing model makes on import and export,
// is declared with the other tables of model/ in model/upcalls.h. This name
// stays for the exchange folder's includes.
#pragma once

#include "model/upcalls.h"
