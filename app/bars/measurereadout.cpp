// The readout bar behind the Measure tool's readings.
#include "app/bars/readoutbar.h"
#include "app/services.h"
#include "base/readoutcalls.h"
#include "tools/zoomtools.h"

namespace {

// Passes 0 for repeatLast, so the given point becomes the last one shown.
void ShowMeasuredPosition(CoordPoint point) { ShowReadoutPosition(point, 0); }
// A nonzero hold stops the position display until 0 is passed.
void HoldReadoutPosition(int16_t hold) { ReadoutPositionSuppressed = hold; }

}  // namespace

void InstallMeasureReadout() {
  MeasureReadout = MeasureReadoutTable{ReadoutBarShown, ShowReadoutMessage, ShowMeasuredPosition, HoldReadoutPosition};
}
