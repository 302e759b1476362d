// The OLE server of the class "OrlavanVexo": client programs embed
// drawings (Native data), link to drawing files and to named areas of a
// drawing, and ask for pictures of the whole drawing. The program holds one
// drawing, so the server keeps at most one document record; the OLE server
// library (win16/ole1.h) calls the callbacks of the three tables handed to
// it at start-up.
//
// The block, unblock, start-up and shut-down calls of base/oleservices.h
// reach this server once InstallOleServerServices ran; the frame's own
// routines the server calls (the document operations, showing and titling
// the frame) come through OleServerHost, which the program installs.
#pragma once

#include <win16/win16.h>

#include <cstdint>
#include <vector>

#include "base/oleservices.h"

// ---- The frame's routines the server calls ------------------------------------------

struct OleServerHostTable {
  HWND (*frame)();
  // DocumentCommand on a request for the path (mode 2 open, 4 save, 13 open
  // as an untitled copy) or with the native data (mode 14); 0 on success.
  uint16_t (*documentCommand)(int16_t mode, const char* path, HGLOBAL native);
  // Shows the frame that was started hidden for a client.
  void (*showFrame)();
  // The drawing becomes embedded (or not) under the name, and the document
  // windows are retitled; a null name keeps the drawing's own.
  void (*setEmbeddedTitle)(const char* name, bool embedded);
  // The drawing's title as the windows show it.
  void (*drawingTitle)(char* out, int size);
  // The document operations opened the drawing for a client (/Embedding).
  bool (*openedForClient)();
};
extern OleServerHostTable OleServerHost;

void InstallOleServerServices();

// The server's callbacks under their own names, for the program module's
// export table (all but the protocol query, reached only through its table).
std::vector<KwzExport> OleServerCallbackExports();

// ---- The server's operations -----------------------------------------------------

// The formats by slot (exchange/clipboard.h ClipboardFormatSlot), filled by
// OleServerInit: Native, OwnerLink, CF_METAFILEPICT, CF_DIB, ObjectLink,
// the private extents format and the interchange format.
extern UINT ClipboardFormatTable[7];

// Registers the document of the drawing made new, opened or copied (path or
// empty); 0, -1 or -2 after the failure box.
int16_t RegisterOleDocument(const char* name);
// The program throws the drawing away: its document is revoked.
void CloseServerDocument();
// The document is an embedded object (1) / a file that may be linked to.
BOOL IsEmbeddedDocument();
BOOL IsOleFileDocument();
// The drawing changed: linked clients are told, now (Hotlink) or at the next
// save; an embedded drawing's client no longer holds its current state.
void NotifyLinkClients();
void DrawingChangedForOle();
// The changes held back while Hotlink was off go to the linked clients.
void SendPendingLinkUpdates();
// The frame's Update (an embedded drawing) or Save: the client is told.
void NotifyOleDocumentSaved();
// After Save As of a drawing that is not embedded.
void RenameServerDocument(const char* name);
// Before an embedded drawing whose client is still open closes: 0 when the
// user cancels.
BOOL ConfirmUpdateEmbedded();
// OleUnblockServer until no request waits, then count - 1 rounds of
// draining the message queue.
void PumpOleMessages(int16_t count);
BOOL IsServerDocClosed();
BOOL IsInOleCallback();
BOOL IsServerObjectShown();

// Whether the drawing is registered with the server as a document.
BOOL HasServerDocument();
// The OwnerLink / ObjectLink data of the document (and item) on the opened
// clipboard; FALSE without a document or when the block was not put.
BOOL PutOwnerLinkData();
BOOL PutObjectLinkData(const char* item);
// The link data block: the class, the document name and the item, each
// ended by a zero, and one more zero. 0 without a document.
HGLOBAL MakeLinkData(const char* item);

// The "embedded data current" flag: the client holds the drawing as it is.
extern int16_t EmbeddedDataCurrent;

// ---- For tests -------------------------------------------------------------------
// The server's state, to look at and to reset between tests.
struct OleServerState {
  LHSERVER server;
  int16_t nesting;
  int16_t blocks;
  int16_t docClosed;
  int16_t objectShown;
  int16_t askOnShow;
  int16_t failureShown;
  int16_t everRegistered;
};
const OleServerState& OleServerStateForTests();
// The document's kind (0 none), name and client name.
int16_t ServerDocumentKind();
const char* ServerDocumentName();
const char* ServerClientName();
// The number of objects the client asked for, and how many wait for the
// next save.
int ServerObjectCount();
int PendingServerObjects();
// Forgets the records without calling the library and frees the tables.
void ResetOleServerForTests();
// The registration record OleServerInit writes (the strings are the
// server's own until the next call).
struct OleServerInfo;
void FillOleServerInfo(OleServerInfo* info);
