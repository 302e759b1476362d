// The string-table texts of the filter status dialog: its title and lines,
// and the status messages filters report (ids 0x8000 + message code).
#pragma once

#include <win16/win16.h>

enum StatusTextId : UINT {
  IDS_STATUS_TITLE = 5056,
  IDS_STATUS_IMPORTING = 5057,
  IDS_STATUS_EXPORTING = 5058,
};
// The string id of a message code.
constexpr UINT kStatusMessageBase = 0x8000;

// Registers the texts under the program's module once.
void RegisterStatusTexts();
