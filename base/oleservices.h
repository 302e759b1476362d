// The OLE server's calls that the message boxes, the busy state and the
// start-up make. The server belongs to exchange/, which installs its
// routines into OleServerServices (base/upcalls.h); until then the defaults
// do nothing (no client can be connected) and start-up finds the server
// ready.
#pragma once

#include <cstdint>

#include "base/upcalls.h"


void BlockOleServer();
void UnblockOleServer();
int16_t OleServerInit();
void ShutDownOleServer();
