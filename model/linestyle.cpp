/*
 * Translates line-style menu commands to dash patterns by table lookup, and patterns back to
 * commands by comparing bytes; a new style must be added in both places.
 */
#include "model/linestyle.h"

uint16_t CurrentLineStyleCommand = CMD_LINE_SOLID;

namespace {

struct DashCommand {
  uint16_t id;
  uint8_t dash[kDashPatternBytes];
};
// Bytes left out are zero and end the pattern, so solid yields a pointer to zeros, not null.
constexpr DashCommand kDashes[] = {
    {CMD_LINE_SOLID, {0}},        {CMD_LINE_32_16, {32, 16}}, {CMD_LINE_16_16, {16, 16}},
    {CMD_LINE_8_8, {8, 8}},       {CMD_LINE_4_4, {4, 4}},     {CMD_LINE_8_32, {8, 32}},
    {CMD_LINE_48_8_8_8, {48, 8, 8, 8}},
};

}  // namespace

const uint8_t* DashPatternOfCommand(uint16_t command) {
  for (const DashCommand& d : kDashes)
    if (d.id == command) return d.dash;
  return nullptr;
}

uint16_t DashPatternToCommand(const uint8_t dash[8]) {
  // A pattern ends at its first zero byte; a zero first byte is a solid line.
  if (dash[0] == 0) return CMD_LINE_SOLID;
  // Bytes 8, 8, 0 give CMD_LINE_8_8, but 8, 8, 8, 8, 0 fail the dash[2] test and end as
  // CMD_LINE_OTHER.
  if (dash[0] == dash[1] && dash[2] == 0) {
    if (dash[0] == 4) return CMD_LINE_4_4;
    if (dash[0] == 8) return CMD_LINE_8_8;
    if (dash[0] == 16) return CMD_LINE_16_16;
  }
  if (dash[0] == 32 && dash[1] == 16 && dash[2] == 0) return CMD_LINE_32_16;
  if (dash[0] == 8 && dash[1] == 32 && dash[2] == 0) return CMD_LINE_8_32;
  if (dash[0] == 48 && dash[1] == 8 && dash[2] == 8 && dash[3] == 8 && dash[4] == 0) return CMD_LINE_48_8_8_8;
  return CMD_LINE_OTHER;
}
