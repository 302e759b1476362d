/*
 * Routes the OLE server calls through a table of function pointers, whose defaults do nothing and
 * answer 0 at start-up.
 */
#include "base/oleservices.h"

namespace {

void NoRequests() {}
int16_t ServerReady() { return 0; }

}  // namespace

OleServerServiceTable OleServerServices{NoRequests, NoRequests, ServerReady, NoRequests};

void BlockOleServer() { OleServerServices.block(); }
void UnblockOleServer() { OleServerServices.unblock(); }
int16_t OleServerInit() { return OleServerServices.init(); }
void ShutDownOleServer() { OleServerServices.shutDown(); }
