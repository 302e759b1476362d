// The OLE server: links and embedded drawings. Until it is built these are
// stand-ins (base/standins.h): no drawing is linked or embedded.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Sends the link updates held back while Hotlink was off.
void SendPendingLinkUpdates();
// Whether the drawing is an OLE file document (a link frame can be made).
BOOL IsOleFileDocument();
// TRUE when deleting does not cut a linked part, or the user agrees.
BOOL ConfirmDeleteLinkedPart();
// The OLE server: told of a save, a new name and the shut-down; the
// container asked whether the embedded drawing may close.
void OleServerSaved();
void OleServerRenamed();
void OleServerShutDown();
void PumpOleMessages(int16_t count);
BOOL ConfirmUpdateEmbedded();
