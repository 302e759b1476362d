/*
 * Imitates the button bar engine with a list of command ids and states. A caller creates the bar,
 * finds a command's button number, then sets a state with the same request. While CommandIconBar
 * is 0, engine operations fail with 1.
 */
#include "base/iconbarcalls.h"

#include <vector>

uint16_t CommandIconBar = 0;
uint16_t ToolboxIconBar = 0;

namespace {

struct Button {
  uint16_t command;
  uint8_t state;
};

std::vector<Button>& Buttons() {
  static std::vector<Button> buttons;
  return buttons;
}

constexpr uint16_t kCommandBarId = 1;

uint16_t FindCommand(IconBarRequest* rq) {
  const std::vector<Button>& b = Buttons();
  for (size_t i = 0; i < b.size(); ++i) {
    if (b[i].command == rq->command) {
      rq->button = uint8_t(i + 1);  // numbers are 1-based, as on a real bar
      return 0;
    }
  }
  return 1;
}

uint16_t SetState(IconBarRequest* rq) {
  std::vector<Button>& b = Buttons();
  // Button 0 is refused too, as numbers start at 1: button 3 is element 2.
  if (rq->button < 1 || rq->button > b.size()) return 1;
  b[rq->button - 1].state = rq->state;
  return 0;
}

}  // namespace

uint16_t StandInIconBarCommand(uint16_t op, IconBarRequest* request) {
  if (!request || !CommandIconBar || request->barId != CommandIconBar) return 1;
  switch (op) {
    case IB_FIND_COMMAND: return FindCommand(request);
    case IB_SET_STATE: return SetState(request);
  }
  return 1;
}

// Replaces the previous buttons instead of adding to them.
void CreateCommandIconBar(const uint16_t* commands, int count) {
  Buttons().clear();
  for (int i = 0; i < count; ++i) Buttons().push_back(Button{commands[i], kIconNormal});
  CommandIconBar = kCommandBarId;
}

void DestroyCommandIconBar() {
  Buttons().clear();
  CommandIconBar = 0;
}

int IconButtonState(uint16_t command) {
  for (const Button& b : Buttons())
    if (b.command == command) return b.state;
  return -1;
}
