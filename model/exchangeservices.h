// ExchangeServices, the calls the drawing model makes on import and export,
// is declared with the other tables of model/ in model/upcalls.h. This name
// stays for the exchange folder's includes and holds the scoped pair of the
// drawing state's save and restore.
#pragma once

#include "base/busy.h"
#include "model/upcalls.h"

// The drawing state kept for one scope, busy all the while: saved when
// made, put back when it ends, on every way out.
class KeptDrawingState {
 public:
  KeptDrawingState() { ExchangeServices.saveDrawingState(); }
  ~KeptDrawingState() { ExchangeServices.restoreDrawingState(); }
  KeptDrawingState(const KeptDrawingState&) = delete;
  KeptDrawingState& operator=(const KeptDrawingState&) = delete;

 private:
  WaitCursor busy_;  // made before the state is saved, ended after it is back
};
