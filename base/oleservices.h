// The OLE server's calls that the message boxes, the busy state and the
// start-up make. The server belongs to exchange/, which installs its
// routines into OleServerServices; until then the defaults do nothing (no
// client can be connected) and start-up finds the server ready.
#pragma once

#include <cstdint>

struct OleServerServiceTable {
  void (*block)();       // hold back OLE requests
  void (*unblock)();     // release the requests held back
  int16_t (*init)();     // register the server; negative after its own message
  void (*shutDown)();    // revoke the documents and the server
};

extern OleServerServiceTable OleServerServices;

void BlockOleServer();
void UnblockOleServer();
int16_t OleServerInit();
void ShutDownOleServer();
