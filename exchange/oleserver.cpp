/*
 * Makes the program an OLE 1 server, so that other programs can embed its drawings or link to
 * them. ServerInit registers the clipboard formats and the server and builds three callback
 * tables; from then on the OLE library calls the CB functions, which reach the rest of the program
 * through the OleServerHost hooks. All of them share one document record, g_document, with a list
 * of the objects clients asked for, and a single state record g. In the other direction a change
 * of the drawing runs from DrawingChangedForOle through NotifyLinkClients to the clients' own
 * callbacks. Shutting down revokes the document before the server, and the callback tables are
 * freed only when no release is still awaited.
 */
#include "exchange/oleserver.h"

#include <oleserverinfo.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/busy.h"
#include "base/commandids.h"
#include "base/globalblock.h"
#include "base/msgbox.h"
#include "base/preferences.h"
#include "base/res/settingstrings.h"
#include "base/res/strings.h"
#include "base/settingsaccess.h"
#include "exchange/clipboard.h"
#include "exchange/linkframes.h"
#include "exchange/renderexport.h"
#include "model/atoms.h"
#include "model/bounds.h"
#include "model/drawfile.h"
#include "model/liststore.h"
#include "model/select.h"
#include "model/upcalls.h"
#include "render/hooks.h"

// ServerInit fills the table, which holds zeros before that. The slot order is also the order in
// which CBOBJENUMFORMATS offers the formats to a client.
UINT ClipboardFormatTable[7];
// 1 while the embedding client is taken to hold the drawing as it is now. Any change of the
// drawing clears it, and ConfirmUpdateEmbedded asks the user only while it is 0.
int16_t EmbeddedDataCurrent = 0;

namespace {

// The same text goes into the server registration, the registration record and the link data, and
// a client finds the server of a link by it, so all three have to keep using this constant.
constexpr char kClassName[] = "OrlavanVexo";
constexpr char kProtocol[] = "StdFileEditing";
constexpr int kNameChars = 128;  // at most 127 and a zero
constexpr int kItemChars = 40;   // at most 39 and a zero
constexpr int kTitleChars = 23;
// These are bits, tested with &. The callbacks pass 3 (1 | 2) for an embedded drawing and 5 (1 |
// 4) for a linked file.
constexpr int16_t kKindEmbedded = 2, kKindLinkable = 4;
constexpr int16_t kFirstOfferedSlots = 5;
constexpr char kRegistrationLibrary[] = "ZMCREG.DLL";
constexpr WORD kOrdinalRegisterDatabase = 4;
// In 16-bit Windows LoadLibrary answers an error code below 32 instead of a null handle.
constexpr UINT kFirstLibraryHandle = 32;
// Its number is the export dialog's title in the program's table.
constexpr char kCapEmbeddedUpdate[] = "File update of Orlavan Vexo embedded drawing";
constexpr int16_t kDibDotsPerInch = 75, kDibColourType = 7;

struct ServerObject;

// The document the library knows (its far address is the OLESERVERDOC).
struct ServerDocument {
  OLESERVERDOCVTBL* vtbl;  // first, as the library requires
  int16_t kind;
  // 0 once the document was revoked or released. The record can outlive the handle, which is why
  // IsEmbeddedDocument and IsOleFileDocument test both.
  LHSERVERDOC handle;
  // Newest first, since CBDOCGETOBJECT puts each new object at the head.
  ServerObject* firstObject;
  char name[kNameChars];
  char clientName[kNameChars];
  HGLOBAL self;  // the block the record lives in
};

// An object a client asked for (the OLEOBJECT the library holds).
struct ServerObject {
  OLEOBJECTVTBL* vtbl;  // first
  // Null after the client released the object or the program began to revoke the document;
  // NotifyObjectClient then does nothing.
  LPOLECLIENT client;
  // Set instead of a notification while the hotlink preference is off; SendPendingLinkUpdates
  // delivers pendingCode later and clears it.
  int16_t pending;
  int16_t pendingCode;
  ServerDocument* document;
  ServerObject* next;
  // Empty when the client named no item; showing the object then leaves the selection alone.
  char item[kItemChars];
  HGLOBAL self;
};

// A server handle of 0 in here means that the program is not registered, or has given its
// registration up.
OleServerState g{};
// There is at most one document at a time: CreateServerDocument frees the old record and its
// objects before it makes a new one.
ServerDocument* g_document = nullptr;
// 1 while WaitForOleRelease runs for the server or the document. CBRELEASE and CBDOCRELEASE set
// them back to 0, which ends the wait.
int16_t g_serverReleaseWait = 0, g_documentReleaseWait = 0;
// Tells the next CBRELEASE that the program itself closed the document, so that the server
// registration survives it. That callback also clears the flag, so it counts once.
int16_t g_closingByProgram = 0;
// Nonzero while NotifyLinkClients walks the objects, so that a client's answer that changes the
// drawing does not start a second walk.
int16_t g_notifyGuard = 0;

OLESERVERVTBL ServerTable{};
OLESERVERDOCVTBL DocumentTable{};
OLEOBJECTVTBL ObjectTable{};
// The library keeps the address of this structure while the server is registered, so it has static
// lifetime.
OLESERVER ServerStructure{&ServerTable};

// Every callback that does work counts itself while it runs.
struct InCallback {
  // A count and not a flag, because callbacks nest: CBOBJDOVERB calls the Show entry and brings it
  // to 2. The destructor lowers it on early returns too, and NotifyLinkClients stays silent until
  // it is back at 0.
  InCallback() { ++g.nesting; }
  ~InCallback() { --g.nesting; }
  InCallback(const InCallback&) = delete;
  InCallback& operator=(const InCallback&) = delete;
};

// Cuts a long name to size - 1 characters and always ends it with a zero; a null source gives an
// empty string.
void CopyName(char* to, const char* from, int size) {
  std::snprintf(to, size_t(size), "%s", from ? from : "");
}

HWND Frame() { return OleServerHost.frame ? OleServerHost.frame() : HWND(); }

// The block stays locked for the record's whole life, because the library holds the record's
// address as its document or object pointer. No constructor runs and the zero fill stands in for
// one, so a record may hold plain data only. Null when memory is short.
template <class Record>
Record* AllocRecord() {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, sizeof(Record));
  if (!block) return nullptr;
  auto* r = static_cast<Record*>(GlobalLock(block));
  if (!r) {
    GlobalFree(block);
    return nullptr;
  }
  r->self = block;
  return r;
}

template <class Record>
void FreeRecord(Record* r) {
  // The handle lies in the block it names, so it is copied out before the block is unlocked and
  // freed.
  HGLOBAL block = r->self;
  GlobalUnlock(block);
  GlobalFree(block);
}

// Compares addresses only and does not read through the pointer, so a pointer to a freed document
// is refused without being touched.
bool IsCurrentDocument(LPOLESERVERDOC doc) {
  return g_document && reinterpret_cast<ServerDocument*>(doc) == g_document;
}

// Finds the pointer in the current document's list before anything reads through it; an object
// freed together with its document gives null.
ServerObject* LiveObject(LPOLEOBJECT object) {
  if (!g_document) return nullptr;
  for (ServerObject* o = g_document->firstObject; o; o = o->next)
    if (reinterpret_cast<ServerObject*>(object) == o) return o;
  return nullptr;
}

// ---- Records and tables --------------------------------------------------------

void FreeServerRecords() {
  if (!g_document) return;
  for (ServerObject* o = g_document->firstObject; o;) {
    // The link is read before the record that holds it is freed.
    ServerObject* next = o->next;
    FreeRecord(o);
    o = next;
  }
  ServerDocument* d = g_document;
  g_document = nullptr;
  FreeRecord(d);
}

// Skips an empty entry and clears a freed one, so a half-filled table can be freed, and freeing a
// table twice does nothing the second time.
template <class Entry>
void FreeEntry(Entry& entry) {
  if (!entry) return;
  FreeProcInstance(reinterpret_cast<FARPROC>(entry));
  entry = nullptr;
}

void FreeOleCallbackTables() {
  FreeEntry(ServerTable.Open);
  FreeEntry(ServerTable.Create);
  FreeEntry(ServerTable.CreateFromTemplate);
  FreeEntry(ServerTable.Edit);
  FreeEntry(ServerTable.Exit);
  FreeEntry(ServerTable.Release);
  FreeEntry(ServerTable.Execute);
  FreeEntry(DocumentTable.Save);
  FreeEntry(DocumentTable.Close);
  FreeEntry(DocumentTable.SetHostNames);
  FreeEntry(DocumentTable.SetDocDimensions);
  FreeEntry(DocumentTable.GetObject);
  FreeEntry(DocumentTable.Release);
  FreeEntry(DocumentTable.SetColorScheme);
  FreeEntry(DocumentTable.Execute);
  FreeEntry(ObjectTable.QueryProtocol);
  FreeEntry(ObjectTable.Release);
  FreeEntry(ObjectTable.Show);
  FreeEntry(ObjectTable.DoVerb);
  FreeEntry(ObjectTable.GetData);
  FreeEntry(ObjectTable.SetData);
  FreeEntry(ObjectTable.SetTargetDevice);
  FreeEntry(ObjectTable.SetBounds);
  FreeEntry(ObjectTable.EnumFormats);
  FreeEntry(ObjectTable.SetColorScheme);
}

// ---- Menus, failures and warnings --------------------------------------------------

void SetMenuText(HMENU menu, UINT id, const char* text) {
  if (menu) ModifyMenu(menu, id, MF_BYCOMMAND | MF_STRING, id, text);
}

void UpdateServerMenus(const char* documentName, const char*, bool embedded) {
  HMENU menu = Frame() ? GetMenu(Frame()) : HMENU();
  char text[kNameChars + 64];
  if (embedded) {
    // The menu text from the resources is itself the format string and takes the document's name.
    std::snprintf(text, sizeof text, LoadStringStatic(IDS_MENU_UPDATE), documentName);
    SetMenuText(menu, CMD_SAVE, text);
    SetMenuText(menu, CMD_SAVE_AS, LoadStringStatic(IDS_MENU_SAVE_COPY_AS));
    std::snprintf(text, sizeof text, LoadStringStatic(IDS_MENU_EXIT_RETURN), documentName);
    SetMenuText(menu, CMD_EXIT, text);
    char title[kTitleChars + 1];
    // The window title gets at most 23 characters of the name, while the menu texts take it in
    // full.
    CopyName(title, documentName, sizeof title);
    if (OleServerHost.setEmbeddedTitle) OleServerHost.setEmbeddedTitle(title, true);
  } else {
    SetMenuText(menu, CMD_SAVE, LoadStringStatic(IDS_MENU_SAVE));
    SetMenuText(menu, CMD_SAVE_AS, LoadStringStatic(IDS_MENU_SAVE_AS));
    SetMenuText(menu, CMD_EXIT, LoadStringStatic(IDS_MENU_EXIT));
    if (OleServerHost.setEmbeddedTitle) OleServerHost.setEmbeddedTitle(nullptr, false);
  }
}

// A system-modal box once a server had been registered; the first failure
// ends the program. The frame is destroyed through its close, so that the
// save prompt still comes first.
void ShowOleFailure(const char* text) {
  // everRegistered is set only at the successful end of ServerInit, so a failure during start-up
  // is recorded in failureShown without a box and without closing the program.
  if (g.everRegistered) {
    MessageBox(HWND(), text, "OLE FAILURE", MB_SYSTEMMODAL | MB_ICONHAND);
    if (!g.failureShown && Frame()) PostMessage(Frame(), WM_CLOSE, 0, 0);
  }
  g.failureShown = 1;
}

std::string DrawingTitle() {
  char title[kNameChars] = "";
  if (OleServerHost.drawingTitle) OleServerHost.drawingTitle(title, sizeof title);
  return title;
}

void WarnClientNotUpdated() {
  // Without a registered server there is no client that could have missed an update.
  if (!g.server) return;
  std::string title = DrawingTitle();
  if (IsEmbeddedDocument()) {
    MessageBoxPrintf(MB_ICONEXCLAMATION, kCapEmbeddedUpdate, LoadStringStatic(IDS_EMBEDDED_NOT_UPDATED),
                     title.c_str());
  } else {
    char caption[64];
    LoadStringInto(IDS_CAP_DRAWING_FILE, caption, sizeof caption);
    MessageBoxPrintf(MB_ICONEXCLAMATION, caption, LoadStringStatic(IDS_CLIENT_NOT_NOTIFIED),
                     g_document ? g_document->clientName : "", title.c_str());
  }
}

// ---- Revocation and waiting -----------------------------------------------------

// Dispatches messages until the library's release clears the flag. A quit
// taken meanwhile ends the wait and is posted again for the program's loop.
void WaitForOleRelease(int16_t* flag, LHSERVER server) {
  *flag = 1;
  while (*flag == 1) {
    BOOL more = FALSE;
    // Lets the library deliver a request it has queued, which may be the very release that is
    // awaited.
    OleUnblockServer(server, &more);
    // While more requests are queued the loop goes straight round again; GetMessage would sleep
    // until an unrelated message came, and the flag is tested first because the call above may
    // have cleared it.
    if (*flag != 1 || more) continue;
    MSG msg;
    if (!GetMessage(&msg, HWND(), 0, 0)) {
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

OLESTATUS RevokeServerDocument() {
  // A document that is missing or already revoked counts as done, so revoking twice does no harm.
  if (!g_document || !g_document->handle) return OLE_OK;
  LHSERVERDOC handle = g_document->handle;
  OLESTATUS st = OleRevokeServerDoc(handle);
  DropPendingLinkFrame();
  // Callbacks can run during the revocation and CBRELEASE can free the records, so the pointer is
  // tested again here and the handle was copied beforehand.
  if (g_document) g_document->handle = 0;
  return st;
}

void RevokeDocumentAndWait() {
  // Cutting the clients off first keeps NotifyObjectClient from calling them while messages are
  // dispatched during the wait.
  if (g_document)
    for (ServerObject* o = g_document->firstObject; o; o = o->next) o->client = nullptr;
  // Only this status means that the release is still to come; any other one returns at once, and
  // waiting for a callback then would not end.
  if (RevokeServerDocument() == OLE_WAIT_FOR_RELEASE) WaitForOleRelease(&g_documentReleaseWait, g.server);
}

OLESTATUS RevokeOleServer() {
  if (Frame()) ShowWindow(Frame(), SW_HIDE);
  LHSERVER server = g.server;
  // Cleared before the library is called, because CBRELEASE reads it: with 0 it frees the records
  // and closes the frame, with a handle it could revoke the server a second time.
  g.server = 0;
  return OleRevokeServer(server);
}

// Replaces the current document. A nonzero handle comes from a callback, where the library has
// already made the document; with 0 the program registers the name itself. A null or long name is
// handled by CopyName. Any failure also gives up the server registration, so later calls find
// g.server 0 and return early.
OLESTATUS CreateServerDocument(const char* name, LHSERVERDOC handle, int16_t kind, int16_t isNew) {
  if (!g.server) return OLE_ERROR_HANDLE;
  FreeServerRecords();
  OLESTATUS st = OLE_OK;
  ServerDocument* d = AllocRecord<ServerDocument>();
  if (!d) {
    st = OLE_ERROR_MEMORY;
  } else {
    CopyName(d->name, name, kNameChars);
    LoadStringInto(IDS_CLIENT_APPLICATION, d->clientName, kNameChars);
    d->kind = kind;
    d->vtbl = &DocumentTable;
    g_document = d;
    // The kind decides between the embedded menu texts, which name the client's document, and the
    // ordinary Save, Save As and Exit.
    UpdateServerMenus(d->name, d->clientName, (kind & kKindEmbedded) != 0);
    if (handle)
      d->handle = handle;
    else
      st = OleRegisterServerDoc(g.server, d->name, reinterpret_cast<LPOLESERVERDOC>(d), &d->handle);
  }
  if (st != OLE_OK) {
    if (g.server) {
      LHSERVER server = g.server;
      // As in RevokeOleServer, the handle is cleared before the call so that a release arriving
      // meanwhile sees the server as gone.
      g.server = 0;
      OleRevokeServer(server);
      FreeOleCallbackTables();
    }
    return st;
  }
  // A newly created drawing has not reached its client yet, so closing it asks about the update;
  // one the client already stores counts as current until it changes.
  EmbeddedDataCurrent = isNew ? 0 : 1;
  return OLE_OK;
}

OLESTATUS NotifyObjectClient(ServerObject* o, OLE_NOTIFICATION code) {
  // An object without a client is no error, so callers can walk the list without testing each
  // entry.
  if (!o || !o->client || !o->client->lpvtbl) return OLE_OK;
  return OLESTATUS(o->client->lpvtbl->CallBack(o->client, code, reinterpret_cast<LPOLEOBJECT>(o)));
}

// ---- The renditions -----------------------------------------------------------------

HGLOBAL NativeData() {
  // Saves the lists from LIST_DOCUMENT to LIST_DOCUMENT_END into a memory block, which goes to the
  // caller; null when the list manager reports an error.
  ListRequest rq = StoreRequest(0);
  rq.firstList = LIST_DOCUMENT;
  rq.lastList = LIST_DOCUMENT_END;
  rq.filter = DF_GUIDES | DF_METAFILE;
  rq.flags = DW_ALL_OBJECTS;
  return ListMgr(LM_SAVE_MEMORY, &rq) == 0 ? rq.memory : HGLOBAL();
}

// The whole drawing as a CF_METAFILEPICT block whose metafile can be handed
// to another program.
HGLOBAL RenderPictureForOle() {
  HGLOBAL picture;
  if (RenderToMetafile(kMetafilePicture, nullptr, &picture, 0) != 0 || !picture) return HGLOBAL();
  GlobalLockRef lock(picture);
  if (!lock.data) {
    GlobalFree(picture);
    return HGLOBAL();
  }
  METAFILEPICT* mfp = lock.As<METAFILEPICT>();
  HGLOBAL bits = GetMetaFileBits(mfp->hMF);
  // Turning the metafile into bits and back makes GDI its owner instead of this program, so the
  // picture stays usable in the client after the program has ended. The old handle is void once
  // its bits were taken.
  mfp->hMF = bits ? SetMetaFileBitsBetter(bits) : HMETAFILE();
  return picture;
}

// ---- The server's callbacks ----------------------------------------------------------

void SetOut(LPOLESERVERDOC FAR* out, OLESTATUS st) {
  // On a failure the client gets a null document, even if a record exists.
  if (out) *out = st == OLE_OK ? reinterpret_cast<LPOLESERVERDOC>(g_document) : nullptr;
}

uint16_t Document(int16_t mode, const char* path, HGLOBAL native) {
  // Nonzero means failure, and so does a missing hook, so a host without document commands refuses
  // to open, save or load.
  return OleServerHost.documentCommand ? OleServerHost.documentCommand(mode, path, native) : 1;
}

OLESTATUS CALLBACK CBOPEN(LPOLESERVER, LHSERVERDOC handle, LPCSTR path, LPOLESERVERDOC FAR* out) {
  InCallback in;
  // The file is opened first, and a document record is made only when that worked. Kind 5 carries
  // the linkable bit and not the embedded one.
  OLESTATUS st = Document(2, path, HGLOBAL()) ? OLE_ERROR_OPEN : CreateServerDocument(path, handle, 5, 0);
  SetOut(out, st);
  return st;
}

OLESTATUS CALLBACK CBCREATE(LPOLESERVER, LHSERVERDOC handle, LPCSTR, LPCSTR name, LPOLESERVERDOC FAR* out) {
  InCallback in;
  OLESTATUS st = CreateServerDocument(name, handle, 3, 1);
  // Remembered until the object is first shown, since there is no window to ask in yet; CBOBJSHOW
  // takes the flag and posts the insert command.
  if (st == OLE_OK) g.askOnShow = 1;
  SetOut(out, st);
  return st;
}

OLESTATUS CALLBACK CBCREATEFROMTEMPLATE(LPOLESERVER, LHSERVERDOC handle, LPCSTR, LPCSTR name, LPCSTR templatePath,
                                        LPOLESERVERDOC FAR* out) {
  InCallback in;
  // The drawing starts from the template's contents, but counts as new, because the client does
  // not hold them yet.
  OLESTATUS st =
      Document(13, templatePath, HGLOBAL()) ? OLE_ERROR_OPEN : CreateServerDocument(name, handle, 3, 1);
  SetOut(out, st);
  return st;
}

OLESTATUS CALLBACK CBEDIT(LPOLESERVER, LHSERVERDOC handle, LPCSTR, LPCSTR name, LPOLESERVERDOC FAR* out) {
  InCallback in;
  // No drawing is loaded here; the client sends its stored data afterwards through CBOBJSETDATA.
  OLESTATUS st = CreateServerDocument(name, handle, 3, 0);
  SetOut(out, st);
  return st;
}

OLESTATUS CALLBACK CBEXIT(LPOLESERVER) {
  InCallback in;
  if (g.server) RevokeOleServer();
  return OLE_OK;
}

// True while the user works in a visible window on a drawing that is not embedded; the last client
// going away must not end the server then.
bool FileDocumentShowing() {
  return g_document && !(g_document->kind & kKindEmbedded) && Frame() && IsWindowVisible(Frame());
}

// Called in two situations. With the server still registered, the last client has let go, and the
// server is revoked unless the program closed the document itself or a file drawing is on screen.
// With g.server already 0 this is the release that follows a revocation: it ends the wait, frees
// the records and closes the frame through a posted message, so that the callback returns first.
OLESTATUS CALLBACK CBRELEASE(LPOLESERVER) {
  InCallback in;
  if (g.server) {
    if (!g_closingByProgram && !FileDocumentShowing()) RevokeOleServer();
    g_closingByProgram = 0;
  } else {
    g_serverReleaseWait = 0;
    FreeServerRecords();
    if (Frame()) PostMessage(Frame(), WM_CLOSE, 0, 0);
  }
  return OLE_OK;
}

OLESTATUS CALLBACK CBEXECUTE(LPOLESERVER, HGLOBAL) { return OLE_ERROR_COMMAND; }

OLESTATUS CALLBACK CBDOCSAVE(LPOLESERVERDOC doc) {
  InCallback in;
  if (!IsCurrentDocument(doc)) return OLE_ERROR_HANDLE;
  // An embedded drawing has no file of its own, its data lives in the client's document, so there
  // is nothing to write and the save succeeds.
  if (g_document->kind & kKindEmbedded) return OLE_OK;
  return Document(4, g_document->name, HGLOBAL()) ? OLE_ERROR_STREAM : OLE_OK;
}

OLESTATUS CALLBACK CBDOCCLOSE(LPOLESERVERDOC doc) {
  InCallback in;
  if (!IsCurrentDocument(doc)) return OLE_ERROR_HANDLE;
  OLESTATUS st = RevokeServerDocument();
  // IsServerDocClosed reports this to the rest of the program; only a new ServerInit or the test
  // reset clears it.
  g.docClosed = 1;
  return st;
}

OLESTATUS CALLBACK CBDOCSETHOSTNAMES(LPOLESERVERDOC doc, LPCSTR clientName, LPCSTR documentName) {
  InCallback in;
  if (!IsCurrentDocument(doc)) return OLE_ERROR_HANDLE;
  CopyName(g_document->name, documentName, kNameChars);
  CopyName(g_document->clientName, clientName, kNameChars);
  UpdateServerMenus(g_document->name, g_document->clientName, true);
  return OLE_OK;
}

OLESTATUS CALLBACK CBDOCSETDOCDIMENSIONS(LPOLESERVERDOC, const RECT FAR*) { return OLE_OK; }
OLESTATUS CALLBACK CBDOCSETCOLORSCHEME(LPOLESERVERDOC, const LOGPALETTE FAR*) { return OLE_OK; }
OLESTATUS CALLBACK CBDOCEXECUTE(LPOLESERVERDOC, HGLOBAL) { return OLE_ERROR_COMMAND; }

OLESTATUS CALLBACK CBDOCGETOBJECT(LPOLESERVERDOC doc, LPCSTR item, LPOLEOBJECT FAR* out, LPOLECLIENT client) {
  InCallback in;
  // Cleared first, so that the client holds no stray pointer after one of the error returns.
  if (out) *out = nullptr;
  if (!IsCurrentDocument(doc)) return OLE_ERROR_HANDLE;
  // The item's frame is made now when it is missing (the pending frame of a
  // Copy when the client connects to its name).
  if (item && *item) {
    // The buffer's contents are not used here; the call is made for the frame it creates.
    uint16_t frame[kLinkFrameWords];
    FindLinkFrame(item, frame, 1);
  }
  ServerObject* o = AllocRecord<ServerObject>();
  if (!o) return OLE_ERROR_MEMORY;
  o->client = client;
  CopyName(o->item, item, kItemChars);
  o->document = g_document;
  // Linked in at the head, which makes firstObject the object requested last.
  o->next = g_document->firstObject;
  g_document->firstObject = o;
  o->vtbl = &ObjectTable;
  if (out) *out = reinterpret_cast<LPOLEOBJECT>(o);
  return OLE_OK;
}

OLESTATUS CALLBACK CBDOCRELEASE(LPOLESERVERDOC doc) {
  InCallback in;
  // The wait ends even when the record is no longer the current one; otherwise WaitForOleRelease
  // would go on for a release that has already come.
  g_documentReleaseWait = 0;
  if (IsCurrentDocument(doc)) g_document->handle = 0;
  return OLE_OK;
}

// Hands the object back for the one protocol it speaks, compared without regard to case, and null
// for any other name or none.
void FAR* CALLBACK QueryObjectProtocol(LPOLEOBJECT object, LPCSTR protocol) {
  return protocol && lstrcmpi(protocol, kProtocol) == 0 ? object : nullptr;
}

OLESTATUS CALLBACK CBOBJRELEASE(LPOLEOBJECT object) {
  InCallback in;
  // Only the link to the client is cut. The record stays in the list until the document is
  // replaced or freed, so ServerObjectCount still includes it.
  if (ServerObject* o = LiveObject(object)) o->client = nullptr;
  return OLE_OK;
}

void SelectLinkFrame(const char* item) {
  uint16_t frame[kLinkFrameWords];
  FindLinkFrame(item, frame, 0);
  const Box box = AtomBox(frame, kFrameBox);
  int16_t corners[4] = {box.xmin, box.ymin, box.xmax, box.ymax};
  SelectionQuery q{};
  q.data = corners;
  // The selection is made by area, from the box of the item's frame, so it takes in what lies
  // there now and not what was there when the link was made.
  SelectObjects(SK_MARQUEE_GROWN, &q);
}

OLESTATUS CALLBACK CBOBJSHOW(LPOLEOBJECT object, BOOL takeFocus) {
  InCallback in;
  ServerObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  // The frame comes up with the program's palette realised, so that the
  // drawing shows in its own colours at once.
  HWND frame = Frame();
  HDC dc = frame ? GetDC(frame) : HDC();
  // The old palette goes back before the device context is released below, and both steps hang on
  // the same test because there is no context without a frame.
  if (dc) RenderServices.selectRealizePalette(dc);
  if (OleServerHost.showFrame) OleServerHost.showFrame();
  g.objectShown = 1;
  if (frame && IsIconic(frame)) ShowWindow(frame, SW_SHOWNORMAL);
  if (dc) {
    RenderServices.restoreOldPalette(dc);
    ReleaseDC(frame, dc);
  }
  if (o->item[0]) SelectLinkFrame(o->item);
  if (takeFocus && frame) SetFocus(frame);
  if (g.askOnShow) {
    // Cleared before the command goes out, so the question comes once for each created drawing.
    // The command is posted and not sent, so its dialog runs after this callback has returned to
    // the library.
    g.askOnShow = 0;
    if (frame) PostMessage(frame, WM_COMMAND, CMD_OLE_INSERT, 0);
  }
  return OLE_OK;
}

OLESTATUS CALLBACK CBOBJDOVERB(LPOLEOBJECT object, UINT, BOOL show, BOOL takeFocus) {
  InCallback in;
  if (!LiveObject(object)) return OLE_ERROR_OBJECT;
  // The verb number is ignored, since editing is the only verb registered. The call goes through
  // the object's own table, so it takes the same entry a client's call would.
  return show ? object->lpvtbl->Show(object, takeFocus) : OLE_OK;
}

OLESTATUS CALLBACK CBOBJGETDATA(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE FAR* out) {
  InCallback in;
  if (out) *out = HANDLE();
  ServerObject* o = LiveObject(object);
  if (!o || !out) return OLE_ERROR_OBJECT;
  WaitCursor busy;
  const Box box = StrokedDrawingBox();
  HGLOBAL data;
  // The registered formats are known only at run time, so they are compared one after the other
  // instead of in a switch.
  if (format == ClipboardFormatTable[kObjectLinkFormatSlot]) {
    data = MakeLinkData(o->item);
  } else if (format == ClipboardFormatTable[kNativeFormatSlot]) {
    data = NativeData();
  } else if (format == ClipboardFormatTable[kOwnerLinkFormatSlot]) {
    // An owner link is the same block as an object link, but with an empty item name.
    data = MakeLinkData("");
  } else if (format == CF_METAFILEPICT) {
    data = RenderPictureForOle();
  } else if (format == CF_DIB) {
    data = RenderToDib(kDibDotsPerInch, kDibColourType, &box);
  } else {
    return OLE_ERROR_FORMAT;
  }
  // A rendition that failed for whatever reason reaches the client as a memory error.
  if (!data) return OLE_ERROR_MEMORY;
  *out = data;
  return OLE_OK;
}

OLESTATUS CALLBACK CBOBJSETDATA(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data) {
  InCallback in;
  OLESTATUS st;
  if (!LiveObject(object)) {
    st = OLE_ERROR_OBJECT;
  } else if (format == ClipboardFormatTable[kNativeFormatSlot] && format) {
    // Loads the client's native data as the current drawing; missing data and a failed load both
    // answer OLE_ERROR_MEMORY.
    st = data && Document(14, nullptr, data) == 0 ? OLE_OK : OLE_ERROR_MEMORY;
    // Embedded drawings carry no link frames.
    if (st == OLE_OK && ListInUse(LIST_LINK_FRAMES)) {
      ListRequest rq = StoreRequest(LIST_LINK_FRAMES);
      ListMgr(LM_DELETE_LIST, &rq);
    }
  } else {
    st = OLE_ERROR_SETDATA_FORMAT;
  }
  // The server owns the block once it is passed in. It is freed on every path, also when the
  // object or the format was refused, so nothing may hold on to it after this call.
  if (data) GlobalFree(data);
  EmbeddedDataCurrent = 1;
  return st;
}

OLESTATUS CALLBACK CBOBJSETTARGETDEVICE(LPOLEOBJECT, HGLOBAL device) {
  // Unused, but the block belongs to the callee all the same and would leak if it were not freed.
  if (device) GlobalFree(device);
  return OLE_OK;
}
OLESTATUS CALLBACK CBOBJSETBOUNDS(LPOLEOBJECT, const RECT FAR*) { return OLE_OK; }
OLESTATUS CALLBACK CBOBJSETCOLORSCHEME(LPOLEOBJECT, const LOGPALETTE FAR*) { return OLE_OK; }

// The format after `format` among the first `count` slots of the table; the
// first for 0, 0 after the last.
OLECLIPFORMAT NextFormatInTable(OLECLIPFORMAT format, const UINT* table, int count) {
  if (!format) return table[0];
  // With 5 slots i runs from 0 to 3, so table[3] leads to table[4], while table[4] matches nothing
  // and gives the closing 0. An unknown format ends the enumeration in the same way.
  for (int i = 0; i + 1 < count; ++i)
    if (table[i] == format) return table[i + 1];
  return 0;
}

OLECLIPFORMAT CALLBACK CBOBJENUMFORMATS(LPOLEOBJECT, OLECLIPFORMAT format) {
  // Only slots 0 to 4 are offered; the last two of the seven are left out.
  return NextFormatInTable(format, ClipboardFormatTable, kFirstOfferedSlots);
}

// ---- Start-up and the base services -------------------------------------------------

template <class Entry, class Proc>
bool MakeEntry(Entry& entry, Proc proc) {
  // Windows calls the entry from another program's context; the instance thunk sets up this
  // program's data segment first. Each thunk needs its FreeProcInstance, which FreeEntry does.
  entry = reinterpret_cast<Entry>(MakeProcInstance(reinterpret_cast<FARPROC>(proc), AppInstance));
  return entry != nullptr;
}

// Each call stands before && ok, so it runs even after an earlier one failed; the result is true
// only if all entries were made. ServerInit frees the partly filled tables in that case.
bool MakeServerTable() {
  bool ok = MakeEntry(ServerTable.Open, CBOPEN);
  ok = MakeEntry(ServerTable.Create, CBCREATE) && ok;
  ok = MakeEntry(ServerTable.CreateFromTemplate, CBCREATEFROMTEMPLATE) && ok;
  ok = MakeEntry(ServerTable.Edit, CBEDIT) && ok;
  ok = MakeEntry(ServerTable.Exit, CBEXIT) && ok;
  ok = MakeEntry(ServerTable.Release, CBRELEASE) && ok;
  return MakeEntry(ServerTable.Execute, CBEXECUTE) && ok;
}

bool MakeDocumentTable() {
  bool ok = MakeEntry(DocumentTable.Save, CBDOCSAVE);
  ok = MakeEntry(DocumentTable.Close, CBDOCCLOSE) && ok;
  ok = MakeEntry(DocumentTable.SetHostNames, CBDOCSETHOSTNAMES) && ok;
  ok = MakeEntry(DocumentTable.SetDocDimensions, CBDOCSETDOCDIMENSIONS) && ok;
  ok = MakeEntry(DocumentTable.GetObject, CBDOCGETOBJECT) && ok;
  ok = MakeEntry(DocumentTable.Release, CBDOCRELEASE) && ok;
  ok = MakeEntry(DocumentTable.SetColorScheme, CBDOCSETCOLORSCHEME) && ok;
  return MakeEntry(DocumentTable.Execute, CBDOCEXECUTE) && ok;
}

bool MakeObjectTable() {
  bool ok = MakeEntry(ObjectTable.QueryProtocol, QueryObjectProtocol);
  ok = MakeEntry(ObjectTable.Release, CBOBJRELEASE) && ok;
  ok = MakeEntry(ObjectTable.Show, CBOBJSHOW) && ok;
  ok = MakeEntry(ObjectTable.DoVerb, CBOBJDOVERB) && ok;
  ok = MakeEntry(ObjectTable.GetData, CBOBJGETDATA) && ok;
  ok = MakeEntry(ObjectTable.SetData, CBOBJSETDATA) && ok;
  ok = MakeEntry(ObjectTable.SetTargetDevice, CBOBJSETTARGETDEVICE) && ok;
  ok = MakeEntry(ObjectTable.SetBounds, CBOBJSETBOUNDS) && ok;
  ok = MakeEntry(ObjectTable.EnumFormats, CBOBJENUMFORMATS) && ok;
  return MakeEntry(ObjectTable.SetColorScheme, CBOBJSETCOLORSCHEME) && ok;
}

// The strings of the registration record, kept until the next fill.
struct InfoStrings {
  char description[80];
  char serverPath[128];
  char handlerPath[128];
  char setFormats[64];
  char requestFormats[64];
  char verb[32];
  char extension[31];
  std::string openCommand, printCommand;
  LPCSTR extensions[1];
};
InfoStrings g_info;

bool RegisterInDatabase(OleServerInfo* info) {
  // Keeps Windows from showing its own box when the library is not found; the old mode is put back
  // as soon as the load returns.
  UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HINSTANCE library = LoadLibrary(kRegistrationLibrary);
  SetErrorMode(oldMode);
  if (static_cast<UINT>(library) < kFirstLibraryHandle) return false;
  auto registerDatabase = reinterpret_cast<int (*)(OleServerInfo*)>(
      GetProcAddress(library, MAKEINTRESOURCE(kOrdinalRegisterDatabase)));
  // The function is looked up by ordinal and may be missing; that counts as a failed registration,
  // as does an answer of 0.
  bool ok = registerDatabase && registerDatabase(info) != 0;
  FreeLibrary(library);
  return ok;
}

// Runs its steps in order and stops at the first failure: -1 for the clipboard formats, -100 for
// the registration database, -2, -3 and -4 for the server, document and object tables, -5 for the
// server registration, 0 for success. The tables have to be complete before OleRegisterServer,
// since the library may call into them from then on.
int16_t ServerInit() {
  // Each start of the program begins without a server and without a
  // failure shown.
  FreeServerRecords();
  FreeOleCallbackTables();
  g = OleServerState{};
  int16_t result = 0;
  ClipboardFormatTable[kObjectLinkFormatSlot] = RegisterClipboardFormat("Objectlink");
  ClipboardFormatTable[kOwnerLinkFormatSlot] = RegisterClipboardFormat("Ownerlink");
  ClipboardFormatTable[kNativeFormatSlot] = RegisterClipboardFormat("Native");
  ClipboardFormatTable[kPrivateFormatSlot] = RegisterClipboardFormat("OrlavanVexoPrivate");
  ClipboardFormatTable[kInterchangeFormatSlot] = RegisterClipboardFormat("ZMC Interchange");
  ClipboardFormatTable[kMetafileFormatSlot] = CF_METAFILEPICT;
  ClipboardFormatTable[kDibFormatSlot] = CF_DIB;
  if (!ClipboardFormatTable[kObjectLinkFormatSlot] || !ClipboardFormatTable[kOwnerLinkFormatSlot] ||
      !ClipboardFormatTable[kNativeFormatSlot] || !ClipboardFormatTable[kPrivateFormatSlot])
    result = -1;
  if (!result) {
    char hotlink[32];
    ReadSetting(IDS_SECTION_PREFERENCES, IDS_KEY_HOTLINK, "Off", hotlink, sizeof hotlink);
    // Links are updated at once only when the setting reads as the program's word for on, in any
    // case; everything else leaves updates pending.
    FramePreferences.hotlink = lstrcmpi(hotlink, LoadStringStatic(IDS_ON)) == 0 ? 1 : 0;
    OleServerInfo info{};
    FillOleServerInfo(&info);
    if (!RegisterInDatabase(&info)) result = -100;
  }
  if (!result && !MakeServerTable()) result = -2;
  if (!result && !MakeDocumentTable()) result = -3;
  if (!result && !MakeObjectTable()) result = -4;
  if (!result) {
    // OLE_SERVER_MULTI tells the library that several instances of the program may run, each with
    // its own document, which fits the single g_document.
    if (OleRegisterServer(kClassName, &ServerStructure, &g.server, AppInstance, OLE_SERVER_MULTI) != OLE_OK) {
      g.server = 0;
      result = -5;
    } else {
      g.everRegistered = 1;
    }
  }
  if (result) {
    FreeOleCallbackTables();
    ShowOleFailure("Can't initialize server for OLE");
  }
  return result;
}

// Holds client requests back in the library's queue. Each call needs a ServerUnblock to match it,
// and without a server neither call does anything.
void ServerBlock() {
  if (!g.server) return;
  ++g.blocks;
  OleBlockServer(g.server);
}

void ServerUnblock() {
  if (!g.server || g.blocks == 0) return;
  // One unblock call delivers at most one queued request, so it is repeated until none is left. A
  // request may revoke the server, hence the test of g.server in each round.
  BOOL more = TRUE;
  while (more && g.server)
    if (OleUnblockServer(g.server, &more) != OLE_OK) break;
  --g.blocks;
}

void ServerShutDown() {
  // The document goes first, because waiting for its release needs g.server, which RevokeOleServer
  // clears.
  RevokeDocumentAndWait();
  if (g.server && RevokeOleServer() == OLE_WAIT_FOR_RELEASE) WaitForOleRelease(&g_serverReleaseWait, g.server);
  // A wait cut short by a quit leaves the tables for the releases still owed.
  if (!g_serverReleaseWait && !g_documentReleaseWait) FreeOleCallbackTables();
}

}  // namespace

// All hooks start out null and are tested before each call, so the server also runs without a
// host, with no window and with document commands failing.
OleServerHostTable OleServerHost{};

// Lists the same CB functions that the three Make tables use, so a callback added there belongs
// here as well.
std::vector<KwzExport> OleServerCallbackExports() {
  // The object table's protocol query is reached only through its entry.
  return {
      {0, "CBOPEN", KWZ_PROC(CBOPEN)},
      {0, "CBCREATE", KWZ_PROC(CBCREATE)},
      {0, "CBCREATEFROMTEMPLATE", KWZ_PROC(CBCREATEFROMTEMPLATE)},
      {0, "CBEDIT", KWZ_PROC(CBEDIT)},
      {0, "CBEXIT", KWZ_PROC(CBEXIT)},
      {0, "CBRELEASE", KWZ_PROC(CBRELEASE)},
      {0, "CBEXECUTE", KWZ_PROC(CBEXECUTE)},
      {0, "CBDOCSAVE", KWZ_PROC(CBDOCSAVE)},
      {0, "CBDOCCLOSE", KWZ_PROC(CBDOCCLOSE)},
      {0, "CBDOCSETHOSTNAMES", KWZ_PROC(CBDOCSETHOSTNAMES)},
      {0, "CBDOCSETDOCDIMENSIONS", KWZ_PROC(CBDOCSETDOCDIMENSIONS)},
      {0, "CBDOCGETOBJECT", KWZ_PROC(CBDOCGETOBJECT)},
      {0, "CBDOCRELEASE", KWZ_PROC(CBDOCRELEASE)},
      {0, "CBDOCSETCOLORSCHEME", KWZ_PROC(CBDOCSETCOLORSCHEME)},
      {0, "CBDOCEXECUTE", KWZ_PROC(CBDOCEXECUTE)},
      {0, "CBOBJRELEASE", KWZ_PROC(CBOBJRELEASE)},
      {0, "CBOBJSHOW", KWZ_PROC(CBOBJSHOW)},
      {0, "CBOBJDOVERB", KWZ_PROC(CBOBJDOVERB)},
      {0, "CBOBJGETDATA", KWZ_PROC(CBOBJGETDATA)},
      {0, "CBOBJSETDATA", KWZ_PROC(CBOBJSETDATA)},
      {0, "CBOBJSETTARGETDEVICE", KWZ_PROC(CBOBJSETTARGETDEVICE)},
      {0, "CBOBJSETBOUNDS", KWZ_PROC(CBOBJSETBOUNDS)},
      {0, "CBOBJENUMFORMATS", KWZ_PROC(CBOBJENUMFORMATS)},
      {0, "CBOBJSETCOLORSCHEME", KWZ_PROC(CBOBJSETCOLORSCHEME)},
  };
}

// Connects the program's other layers to this code: the base gets start-up, shut-down and
// blocking, and the model reports each change to DrawingChangedForOle.
void InstallOleServerServices() {
  OleServerServices.block = ServerBlock;
  OleServerServices.unblock = ServerUnblock;
  OleServerServices.init = ServerInit;
  OleServerServices.shutDown = ServerShutDown;
  ModifyServices.notifyLinkClients = DrawingChangedForOle;
}

// Fills the record with pointers into g_info. They stay valid only until the next call, which
// overwrites the same buffers and strings.
void FillOleServerInfo(OleServerInfo* info) {
  InfoStrings& s = g_info;
  LoadStringInto(IDS_CLASS_DESCRIPTION, s.description, sizeof s.description);
  char module[32];
  LoadStringInto(IDS_PROGRAM_MODULE, module, sizeof module);
  s.serverPath[0] = 0;
  GetModuleFileName(GetModuleHandle(module), s.serverPath, sizeof s.serverPath);
  char useHandler[32];
  ReadSetting(IDS_SECTION_PREFERENCES, IDS_KEY_USE_OBJECT_HANDLER, "", useHandler, sizeof useHandler);
  // The object handler is registered unless the setting says no, so a different or unknown word
  // keeps it on.
  bool handler = lstrcmpi(useHandler, LoadStringStatic(IDS_NO)) != 0;
  if (handler) {
    const char* slash = std::strrchr(s.serverPath, '\\');
    // Keeps the directory with its backslash: in C:\VEXO\VEXO.EXE the last one is at index 7, so 8
    // characters, C:\VEXO\, are taken and the handler's file name follows them. A path without a
    // backslash gives the bare file name.
    std::string directory = slash ? std::string(s.serverPath, size_t(slash - s.serverPath + 1)) : std::string();
    std::snprintf(s.handlerPath, sizeof s.handlerPath, "%s%s", directory.c_str(),
                  LoadStringStatic(IDS_HANDLER_LIBRARY));
  }
  LoadStringInto(IDS_SET_DATA_FORMATS, s.setFormats, sizeof s.setFormats);
  LoadStringInto(IDS_REQUEST_DATA_FORMATS, s.requestFormats, sizeof s.requestFormats);
  // The shell puts the file's name in place of %1.
  s.openCommand = std::string(s.serverPath) + " %1";
  s.printCommand = std::string(s.serverPath) + " /p %1";
  LoadStringInto(IDS_VERB_EDIT, s.verb, sizeof s.verb);
  LoadStringInto(IDS_DEFAULT_EXTENSION, s.extension, sizeof s.extension);
  s.extensions[0] = s.extension;
  *info = OleServerInfo{};
  info->className = kClassName;
  info->description = s.description;
  info->serverPath = s.serverPath;
  info->handlerPath = handler ? s.handlerPath : nullptr;
  info->setDataFormats = s.setFormats;
  info->requestDataFormats = s.requestFormats;
  // Taken after both command strings have been assigned, because an assignment may move their
  // text.
  info->openCommand = s.openCommand.c_str();
  info->printCommand = s.printCommand.c_str();
  info->verbCount = 1;
  info->verbs[0] = s.verb;
  info->extensionCount = 1;
  info->extensions = s.extensions;
}

// Registers the drawing just opened or started. When the user opened it, a named file gets kind 4
// and an untitled drawing kind 0; a file opened for a client gets kind 5. For a client without a
// file nothing is registered, since the library's own create or edit callback makes that document.
// A failure gives -2 or -1.
int16_t RegisterOleDocument(const char* name) {
  std::string docName = name && *name ? name : LoadStringStatic(IDS_UNTITLED);
  bool hasPath = name && *name;
  int16_t result = 0;
  bool forClient = OleServerHost.openedForClient && OleServerHost.openedForClient();
  if (!forClient) {
    if (CreateServerDocument(docName.c_str(), 0, hasPath ? kKindLinkable : 0, 0) != OLE_OK) result = -2;
  } else if (hasPath) {
    if (CreateServerDocument(docName.c_str(), 0, 5, 0) != OLE_OK) result = -1;
  }
  if (result) ShowOleFailure("Can't initialize document for OLE server");
  return result;
}

void CloseServerDocument() {
  g_closingByProgram = 1;
  RevokeDocumentAndWait();
}

BOOL IsEmbeddedDocument() {
  return g_document && g_document->handle && (g_document->kind & kKindEmbedded) ? TRUE : FALSE;
}

BOOL IsOleFileDocument() {
  return g_document && g_document->handle && (g_document->kind & kKindLinkable) ? TRUE : FALSE;
}

// Tells the clients of a linked drawing that it changed, or only marks their objects when the
// hotlink preference is off. Embedded drawings are skipped, because their client is updated when
// the user asks for it.
void NotifyLinkClients() {
  // While a library callback runs the change comes from the client's own request, such as loading
  // its data, and must not be reported back to it.
  if (g_notifyGuard || g.nesting) return;
  if (!g_document || (g_document->kind & kKindEmbedded)) return;
  ++g_notifyGuard;
  for (ServerObject* o = g_document->firstObject; o; o = o->next) {
    uint16_t frame[kLinkFrameWords];
    if (o->item[0]) FindLinkFrame(o->item, frame, 0);
    if (FramePreferences.hotlink) {
      NotifyObjectClient(o, OLE_CHANGED);
    } else {
      o->pending = 1;
      o->pendingCode = OLE_CHANGED;
    }
    // A client's answer can lead to the records being freed; leaving here avoids reading the next
    // link from a freed object.
    if (!g_document) break;
  }
  --g_notifyGuard;
}

void DrawingChangedForOle() {
  // Cleared even when the notification below is held back, so that an embedded drawing still asks
  // for its update on closing.
  EmbeddedDataCurrent = 0;
  NotifyLinkClients();
}

void SendPendingLinkUpdates() {
  if (!g_document || (g_document->kind & kKindEmbedded)) return;
  for (ServerObject* o = g_document->firstObject; o && g_document; o = o->next) {
    if (!o->pending) continue;
    // Cleared before the client is called, so that a change made during the call marks the object
    // again and is not lost.
    o->pending = 0;
    NotifyObjectClient(o, OLE_NOTIFICATION(o->pendingCode));
  }
}

void NotifyOleDocumentSaved() {
  if (!g.server) return;
  // The library passes the save on to the clients. Without a document the error status leads to
  // the warning below.
  OLESTATUS st = g_document ? OleSavedServerDoc(g_document->handle) : OLE_ERROR_BLANK;
  if (st != OLE_OK)
    WarnClientNotUpdated();
  else if (IsEmbeddedDocument())
    EmbeddedDataCurrent = 1;  // the user updated the client
}

void RenameServerDocument(const char* name) {
  if (!g.server) return;
  OLESTATUS st = OLE_ERROR_BLANK;
  if (g_document) {
    st = OleRenameServerDoc(g_document->handle, name);
    // Renaming can run callbacks, so the document is tested again. After the rename the clients
    // also have to hear of the save under the new name.
    if (st == OLE_OK && g_document) {
      CopyName(g_document->name, name, kNameChars);
      st = OleSavedServerDoc(g_document->handle);
    }
  }
  // A drawing that got a file name can be linked to: an untitled one of kind 0 becomes 0 | 1 | 4 =
  // 5.
  if (st != OLE_OK) WarnClientNotUpdated();
  else if (g_document) g_document->kind |= 1 | kKindLinkable;
}

// Asks whether the client should get the changed drawing before it is closed. FALSE only for
// Cancel, and the caller must then keep the drawing open; No drops the changes for the client and
// still answers TRUE.
BOOL ConfirmUpdateEmbedded() {
  if (EmbeddedDataCurrent) return TRUE;
  std::string title = DrawingTitle();
  char caption[64];
  LoadStringInto(IDS_CAP_EMBEDDED_DRAWING, caption, sizeof caption);
  int answer = MessageBoxPrintf(MB_YESNOCANCEL, caption, LoadStringStatic(IDS_EMBEDDED_CHANGED), title.c_str());
  if (answer == IDCANCEL) return FALSE;
  // Goes to the object requested last, and does nothing if that one has no client any more.
  if (answer == IDYES && g_document) NotifyObjectClient(g_document->firstObject, OLE_CLOSED);
  return TRUE;
}

void PumpOleMessages(int16_t count) {
  BOOL more = TRUE;
  while (more && OleUnblockServer(g.server, &more) == OLE_OK) {
  }
  // The rounds run from 1 to count - 1: a count of 3 empties the message queue twice, a count of 1
  // only serves the library's requests. A later round picks up messages that the earlier one
  // caused.
  for (int16_t round = 1; round < count; ++round) {
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

BOOL IsServerDocClosed() { return g.docClosed ? TRUE : FALSE; }
BOOL IsInOleCallback() { return g.nesting > 0 ? TRUE : FALSE; }
BOOL IsServerObjectShown() { return g.objectShown ? TRUE : FALSE; }

// Builds the text block of the link formats: class name, document name and item, each with its
// zero, and one more zero at the end. The caller owns the block; null without a document or
// without memory. A null item counts as an empty one.
HGLOBAL MakeLinkData(const char* item) {
  if (!g_document) return HGLOBAL();
  const size_t cls = std::strlen(kClassName) + 1, doc = std::strlen(g_document->name) + 1;
  const size_t it = std::strlen(item ? item : "") + 1;
  // For a document named A.DRW and no item this is 12 + 6 + 1 + 1 = 20 bytes. The last byte is
  // never copied to; the zero fill provides it.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, DWORD(cls + doc + it + 1));
  GlobalLockRef lock(block);
  if (!lock.data) {
    if (block) GlobalFree(block);
    return HGLOBAL();
  }
  char* p = lock.As<char>();
  std::memcpy(p, kClassName, cls);
  std::memcpy(p + cls, g_document->name, doc);
  std::memcpy(p + cls + doc, item ? item : "", it);
  return block;
}

namespace {
BOOL PutLinkData(UINT format, const char* item) {
  HGLOBAL data = MakeLinkData(item);
  if (!data) return FALSE;
  // On success the clipboard owns the block and it must not be freed here; only a refused block is
  // still ours. The caller has to have the clipboard open.
  if (SetClipboardData(format, data)) return TRUE;
  GlobalFree(data);
  return FALSE;
}
}  // namespace

BOOL HasServerDocument() { return g_document != nullptr; }
BOOL PutOwnerLinkData() { return PutLinkData(ClipboardFormatTable[kOwnerLinkFormatSlot], ""); }
BOOL PutObjectLinkData(const char* item) { return PutLinkData(ClipboardFormatTable[kObjectLinkFormatSlot], item); }

// ---- For tests ------------------------------------------------------------------------

const OleServerState& OleServerStateForTests() { return g; }
int16_t ServerDocumentKind() { return g_document ? g_document->kind : 0; }
const char* ServerDocumentName() { return g_document ? g_document->name : ""; }
const char* ServerClientName() { return g_document ? g_document->clientName : ""; }

// Counts every record in the list, including objects whose client has already released them.
int ServerObjectCount() {
  int n = 0;
  for (ServerObject* o = g_document ? g_document->firstObject : nullptr; o; o = o->next) ++n;
  return n;
}

int PendingServerObjects() {
  int n = 0;
  for (ServerObject* o = g_document ? g_document->firstObject : nullptr; o; o = o->next) n += o->pending ? 1 : 0;
  return n;
}

// Drops the local state only; nothing is revoked, so the library is not told.
void ResetOleServerForTests() {
  FreeServerRecords();
  FreeOleCallbackTables();
  g = OleServerState{};
  g_serverReleaseWait = g_documentReleaseWait = g_closingByProgram = g_notifyGuard = 0;
  EmbeddedDataCurrent = 0;
}
