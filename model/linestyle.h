// The line-style menu commands and the dash patterns they stand for.
#pragma once

#include <cstdint>

enum LineStyleCommand : uint16_t {
  CMD_LINE_SOLID = 420,
  CMD_LINE_32_16 = 421,
  CMD_LINE_16_16 = 422,
  CMD_LINE_8_8 = 423,
  CMD_LINE_4_4 = 424,
  CMD_LINE_8_32 = 425,
  CMD_LINE_48_8_8_8 = 426,
  CMD_LINE_OTHER = 427,
};

// The dash and gap bytes, in quarter points, of the commands 420 to 426
// (a zero byte ends the pattern); null for any other command.
constexpr int kDashPatternBytes = 8;
const uint8_t* DashPatternOfCommand(uint16_t command);

// The menu command of a pattern of 8 dash and gap bytes.
uint16_t DashPatternToCommand(const uint8_t dash[8]);

// The line-style command the menus show as current.
extern uint16_t CurrentLineStyleCommand;
