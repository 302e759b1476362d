// The command icon bar's engine, as far as the drawing model uses it: find
// the button of a command and set its state. Until the icon bar exists this
// is its least form: the command bar is a table of command ids with one
// state byte each, and "redrawing" a button only records its state.
#pragma once

#include <cstdint>

#include <win16/win16.h>

// The fields of the engine's argument block that these operations read and
// write, in their order.
struct IconBarRequest {
  uint16_t barId;
  uint16_t command;
  uint8_t state;   // 4 disabled, 0 normal
  uint8_t button;  // out of op 24: the button's index
};

enum IconBarOp : uint16_t {
  IB_SET_STATE = 12,     // the request's state for the button given by index
  IB_FIND_COMMAND = 24,  // the index of the button whose command id is the request's
};

constexpr uint8_t kIconDisabled = 4;
constexpr uint8_t kIconNormal = 0;

// The id of the command icon bar, 0 while it does not exist.
extern uint16_t CommandIconBar;

// 0 on success, 1 when there is no such bar or button.
uint16_t IconBarCommand(uint16_t op, IconBarRequest* request);
// The stand-in (FrameServices' default): a table of command ids with one
// state byte each, below.
uint16_t StandInIconBarCommand(uint16_t op, IconBarRequest* request);

// Creates the command bar with buttons for the given command ids, all in
// the normal state (the frame does this at start-up).
void CreateCommandIconBar(const uint16_t* commands, int count);
void DestroyCommandIconBar();
// The state byte of the command's button; -1 when there is none.
int IconButtonState(uint16_t command);
