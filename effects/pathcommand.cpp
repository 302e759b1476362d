#include "effects/pathcommand.h"

#include "base/standins.h"

void PathCommand(uint16_t command) { RecordEntryCall("PathCommand", command); }
