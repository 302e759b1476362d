// The envelope dispatcher as far as the drawing model needs it before the
// envelope grids are built: the grid stack is kept (at most four entries),
// but no grid is computed, so mapping leaves every point where it is. That
// is exact for an envelope whose outline still lies on its mesh box, which
// is how the add commands make it; a bent envelope draws unbent.
#include "effects/envelope.h"

namespace {

constexpr int kGridStackEntries = 4;

int stackTop = -1;  // index of the top grid, -1 when empty
std::vector<uint16_t> journal;

int16_t PushGrid(WarpRequest* request) {
  if (!request || !request->data || stackTop + 1 >= kGridStackEntries) return 0;
  ++stackTop;
  return 0;
}

// Activating makes the top grid the one points are mapped through; without
// computed grids there is nothing to hold.
int16_t ActivateTopGrid() { return 0; }

int16_t MapPoints(WarpRequest*) { return 0; }

int16_t PopGrid() {
  if (stackTop < 0) return 0;
  --stackTop;
  return 0;
}

int16_t FreeAll() {
  stackTop = -1;
  return 0;
}

}  // namespace

int16_t WarpCommand(uint16_t code, WarpRequest* request) {
  journal.push_back(code);
  switch (code) {
    case WC_BUILD_WARP:
    case WC_BUILD_PERSPECTIVE:
      return PushGrid(request);
    case WC_ACTIVATE:
    case WC_ACTIVATE_2:
      return ActivateTopGrid();
    case WC_MAP_POINTS:
    case WC_MAP_POINTS_2:
      return MapPoints(request);
    case WC_POP:
    case WC_POP_2:
      return PopGrid();
    case WC_FREE_ALL:
      return FreeAll();
  }
  return kWarpNotBuilt;  // adding, removing, copying and pasting envelopes
}

const std::vector<uint16_t>& WarpCommandJournal() { return journal; }
void WarpCommandJournalClear() { journal.clear(); }
int WarpStackDepth() { return stackTop + 1; }

void InstallEnvelopeServices() { EnvelopeServices.warpCommand = WarpCommand; }
