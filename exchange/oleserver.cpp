#include "exchange/oleserver.h"

#include "base/standins.h"

void SendPendingLinkUpdates() { RecordEntryCall("SendPendingLinkUpdates"); }
BOOL IsOleFileDocument() { return FALSE; }
// No part is linked, so nothing linked is cut.
BOOL ConfirmDeleteLinkedPart() { return TRUE; }
void OleServerSaved() { RecordEntryCall("OleServerSaved"); }
void OleServerRenamed() { RecordEntryCall("OleServerRenamed"); }
void OleServerShutDown() { RecordEntryCall("OleServerShutDown"); }
void PumpOleMessages(int16_t count) { RecordEntryCall("PumpOleMessages", count); }
// No drawing is embedded, so no container has an update to refuse.
BOOL ConfirmUpdateEmbedded() {
  RecordEntryCall("ConfirmUpdateEmbedded");
  return TRUE;
}
