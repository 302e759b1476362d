// The screen point at the middle of a bar button's cell, for the tests that
// click the button bars.
#pragma once

#include <gtest/gtest.h>

#include "app/bars/iconbarengine.h"

inline POINT BarButtonPoint(uint16_t barId, uint16_t command) {
  IconBar* bar = FindBar(barId);
  IconBarRequest rq{};
  rq.barId = barId;
  rq.command = command;
  EXPECT_EQ(IconBarCommand(IB_FIND_COMMAND, &rq), 0u) << command;
  RECT cell = ButtonCell(*bar, *FindButton(*bar, rq.button));
  POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ClientToScreen(bar->window, &p);
  return p;
}
