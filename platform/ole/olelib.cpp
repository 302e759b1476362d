// OLE 1 in the process: the server library's registry of servers and
// documents, and the client library's objects that reach them. The
// client's requests call the server's procedures directly; a blocked
// server's requests wait in its queue. The client's objects answer through
// their method table, which the default handler fills and an object
// handler may change. See win16/ole1.h.
#include <win16/win16.h>
#include <win16/ole1.h>
#include <win16/oletest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Connects client objects to server documents inside one process, with the records held in the one
// Library that Lib() returns. A creation or activation call finds the server by class and hands
// its work to Request, which runs it at once or queues it while the server is blocked; Finish then
// gives a new object out or frees it. The server's notifications come back through the ProxyClient
// inside the object. Calls into a server or client may revoke documents or free objects, so
// handles are looked up again afterwards and objects are tested with Live.
struct ClientObject;

// A document as the library knows it, whether the server registered it or the library asked for
// it. Clients refer to it by handle, so one that has been revoked is simply not found.
struct LibDocument {
  LHSERVERDOC handle = 0;
  LHSERVER server = 0;
  LPOLESERVERDOC doc = nullptr;  // null until the server's procedure gave it
  std::string name;
  // The objects now connected, not owned. Connect adds to the list and Disconnect removes; an
  // empty list lets DefClose close a document the library opened.
  std::vector<ClientObject*> clients;
  bool openedByLibrary = false;  // made for a client, not registered by the server
};

// A registered server. While blocked is set, Request appends client work to requests, and
// OleUnblockServer takes it off the front, one piece per call.
struct LibServer {
  LHSERVER handle = 0;
  std::string className;
  LPOLESERVER server = nullptr;
  OLE_SERVER_USE use = OLE_SERVER_MULTI;
  bool blocked = false;
  std::deque<std::function<void()>> requests;
};

// The client document's names. NewObject copies them into the object, so revoking the document
// later leaves existing objects with their names.
struct ClientDocument {
  std::string className;
  std::string name;
};

// The proxy client given to the server: it forwards the server's
// notifications to the client's own callback, naming the client's object.
struct ProxyClient {
  // First in the struct, so that ProxyCallBack can cast the LPOLECLIENT it is called with back to
  // the ProxyClient.
  OLECLIENT base;
  ClientObject* owner;
};

// The record behind an LPOLEOBJECT. NewObject enters it in Library::objects and FreeObject takes
// it out, and that list decides whether a pointer from a caller is accepted. It owns its global
// blocks; the client and the server object are not its own to free.
struct ClientObject {
  OLEOBJECT base{nullptr};  // first, so the LPOLEOBJECT is the record
  LPOLECLIENT client = nullptr;
  std::string className;
  std::string clientApp;
  std::string clientDoc;
  std::string objectName;
  std::string path;  // a link's file
  std::string item;
  bool linked = false;
  HGLOBAL native;  // the embedded object's kept data
  // The presentation the render option keeps: a METAFILEPICT block (draw)
  // or the data of the format asked for (format); 0 for none.
  OLEOPT_RENDER render = olerender_none;
  // Filled by SetRender for olerender_format and 0 for the other options, so a stray format
  // argument is dropped.
  OLECLIPFORMAT renderFormat = 0;
  OLECLIPFORMAT presentationFormat = 0;
  HGLOBAL presentation;
  OLEOPT_UPDATE updateOptions = oleupdate_always;
  HINSTANCE handlerModule;  // the object handler that made it, loaded for it
  HGLOBAL linkData;         // a link's ObjectLink data, made when first asked for
  // The data a connected server last gave for each format: the object's,
  // as every answer of GetData is, until the next request of that format.
  std::map<OLECLIPFORMAT, HGLOBAL> served;
  // Set together with serverObject by Connect and cleared together by Disconnect. 0 matches no
  // document, because handles start at 1.
  LHSERVERDOC document = 0;
  // Non-null exactly while the object is connected; the default methods test this to choose
  // between the server's data and the kept data.
  LPOLEOBJECT serverObject = nullptr;
  // Stored in the object because the server is given its address in GetObject and calls back
  // through it later.
  ProxyClient proxy{};
  // True from the moment Request queues work for the object until that work has run;
  // DefQueryReleaseStatus reports it as OLE_BUSY.
  bool waiting = false;
  // The result of the last queued request. Work that runs at once returns its status directly and
  // leaves this field as it was.
  OLESTATUS lastError = OLE_OK;
};

// The state shared by the server and client halves of the library. It lives in one static inside
// Lib(), with no locking around it.
struct Library {
  // One counter serves servers, server documents and client documents, so their handles do not
  // coincide: registering a server, a document and a client document in a fresh library gives 1, 2
  // and 3. 0 is left to mean none.
  LONG nextHandle = 1;
  std::map<LHSERVER, LibServer> servers;
  std::map<LHSERVERDOC, LibDocument> documents;
  std::map<LHCLIENTDOC, ClientDocument> clientDocs;
  std::vector<ClientObject*> objects;
  // Releases owed to servers whose clients were told OLE_CLOSED, with the
  // server they belong to.
  std::deque<std::pair<LHSERVER, std::function<void()>>> releases;
  // While true, OleUnblockServer leaves the owed releases in the queue; OleTestHoldReleases
  // switches it.
  bool holdReleases = false;
};

Library& Lib() {
  static Library lib;
  return lib;
}

// The pointer stays good while other servers come and go, as map nodes do not move, but not once
// this server is revoked. Look it up again after a call into client or server code.
LibServer* ServerOf(LHSERVER h) {
  auto it = Lib().servers.find(h);
  return it == Lib().servers.end() ? nullptr : &it->second;
}
LibDocument* DocumentOf(LHSERVERDOC h) {
  auto it = Lib().documents.find(h);
  return it == Lib().documents.end() ? nullptr : &it->second;
}
// Ignores case. OleRegisterServer refuses a class that is already taken, so at most one server can
// match.
LibServer* ServerOfClass(const std::string& className) {
  for (auto& [h, s] : Lib().servers)
    if (lstrcmpi(s.className.c_str(), className.c_str()) == 0) return &s;
  return nullptr;
}
// Compares addresses and never reads through the pointer, so a pointer to an object already freed
// can be passed here.
bool Live(const ClientObject* o) {
  return o && std::find(Lib().objects.begin(), Lib().objects.end(), o) != Lib().objects.end();
}

void FreeNative(ClientObject* o) {
  if (o->native) GlobalFree(o->native);
  o->native = HGLOBAL();
}

// A METAFILEPICT block owns its metafile.
void FreeData(OLECLIPFORMAT format, HGLOBAL data) {
  if (!data) return;
  if (format == CF_METAFILEPICT) {
    if (auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(data))) {
      // The metafile handle is stored only inside the block, so it has to be deleted before the
      // block is freed.
      if (mfp->hMF) DeleteMetaFile(mfp->hMF);
      GlobalUnlock(data);
    }
  }
  GlobalFree(data);
}

void FreePresentation(ClientObject* o) {
  FreeData(o->presentationFormat, o->presentation);
  o->presentation = HGLOBAL();
  o->presentationFormat = 0;
}

void FreeServed(ClientObject* o) {
  // The map's key tells FreeData whether the block carries a metafile that must go with it.
  for (auto& [format, data] : o->served) FreeData(format, data);
  o->served.clear();
}

// Takes ownership of data. The old presentation is freed first, so data must not be the block
// already kept; a null handle leaves the object without a presentation.
void KeepPresentation(ClientObject* o, OLECLIPFORMAT format, HGLOBAL data) {
  FreePresentation(o);
  if (!data) return;
  o->presentationFormat = format;
  o->presentation = data;
}

// The format the render option keeps beside the Native data: 0 for none.
OLECLIPFORMAT PresentationFormatOf(const ClientObject* o) {
  if (o->render == olerender_draw) return CF_METAFILEPICT;
  if (o->render == olerender_format) return o->renderFormat;
  return 0;
}

// Copies raw bytes and gives a null handle for a null or empty block. Handles stored in the bytes
// are shared with the original; CopyData is the one that duplicates a metafile.
HGLOBAL CopyBlock(HGLOBAL from) {
  DWORD bytes = from ? GlobalSize(from) : 0;
  if (!bytes) return HGLOBAL();
  HGLOBAL to = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
  void* d = to ? GlobalLock(to) : nullptr;
  const void* s = GlobalLock(from);
  if (d && s) std::memcpy(d, s, bytes);
  if (s) GlobalUnlock(from);
  if (d) GlobalUnlock(to);
  // Covers a failed allocation and a failed lock on either side, so a block with unset contents is
  // not returned.
  if (!d || !s) {
    if (to) GlobalFree(to);
    return HGLOBAL();
  }
  return to;
}

// An embedded object's kept Native data becomes the server's current one.
// Its presentation becomes the server's current one too.
void RefreshPresentation(ClientObject* o) {
  OLECLIPFORMAT format = PresentationFormatOf(o);
  UINT native = RegisterClipboardFormat("Native");
  // For an embedded object, Native is already kept in o->native, so it is not kept a second time
  // as the presentation. A link has no such copy and may keep it.
  if (!format || !o->serverObject || (format == native && !o->linked)) return;
  HANDLE data;
  // On failure the earlier presentation stays. On success the handle the server gave becomes the
  // object's.
  if (o->serverObject->lpvtbl->GetData(o->serverObject, format, &data) != OLE_OK || !data) return;
  KeepPresentation(o, format, data);
}

// Brings the presentation up to date and then, for an embedded object, the Native data, replacing
// the old block only when the server delivers a new one. A link stops after the presentation,
// since its data lives in its file.
void RefreshNative(ClientObject* o) {
  RefreshPresentation(o);
  if (o->linked || !o->serverObject) return;
  UINT native = RegisterClipboardFormat("Native");
  HANDLE data;
  if (o->serverObject->lpvtbl->GetData(o->serverObject, native, &data) != OLE_OK || !data) return;
  FreeNative(o);
  o->native = data;
}

// Undoes Connect on the library's side only: the server is not told here, which is why DefClose
// saves serverObject first and releases it itself. A second call does nothing.
void Disconnect(ClientObject* o) {
  if (LibDocument* d = DocumentOf(o->document)) {
    auto& c = d->clients;
    c.erase(std::remove(c.begin(), c.end(), o), c.end());
  }
  o->document = 0;
  o->serverObject = nullptr;
}

// Receives the server's notifications. The third argument, the server's own object, is ignored,
// because the client has to be shown the object it knows.
int CALLBACK ProxyCallBack(LPOLECLIENT client, OLE_NOTIFICATION code, LPOLEOBJECT) {
  ClientObject* o = reinterpret_cast<ProxyClient*>(client)->owner;
  if (!Live(o)) return 0;
  // Done before the client is told, so the client finds current data when it asks during the
  // callback, and while serverObject is still set to fetch it from.
  if (code == OLE_SAVED || code == OLE_CLOSED) RefreshNative(o);
  int answer = o->client && o->client->lpvtbl ? o->client->lpvtbl->CallBack(o->client, code, &o->base) : 0;
  // The client may have released the object in its callback, hence the second Live test.
  if (code == OLE_CLOSED && Live(o)) Disconnect(o);
  return answer;
}
OLECLIENTVTBL ProxyTable{ProxyCallBack};

// Tells every connected client of the document that it closed and cuts
// them off; true when there was one.
bool CloseClients(LHSERVERDOC h) {
  LibDocument* d = DocumentOf(h);
  if (!d) return false;
  // A copy, since Disconnect erases from d->clients and a callback may even revoke the document.
  std::vector<ClientObject*> clients = d->clients;
  for (ClientObject* o : clients) {
    // A callback for an earlier client may have freed this one.
    if (!Live(o)) continue;
    // Calls the client directly instead of through ProxyCallBack, so the kept data is not fetched
    // again from the document that is closing.
    if (o->client && o->client->lpvtbl) o->client->lpvtbl->CallBack(o->client, OLE_CLOSED, &o->base);
    if (Live(o)) Disconnect(o);
  }
  // Judged by the list as it was at the start. The callers use the answer to decide whether the
  // document's release is run now or owed.
  return !clients.empty();
}

// Runs a client request now, or queues it while the server is blocked.
OLESTATUS Request(LHSERVER server, ClientObject* o, std::function<OLESTATUS()> work) {
  LibServer* s = ServerOf(server);
  // The server may have been revoked since the caller looked it up.
  if (!s) return OLE_ERROR_NOT_OPEN;
  if (!s->blocked) return work();
  if (o) o->waiting = true;
  // The closure owns a copy of work, since the caller's stack is gone when it runs. Whatever it
  // captures must therefore outlast the call too, which is why callers capture a server handle and
  // not a LibServer pointer.
  s->requests.push_back([o, work] {
    OLESTATUS status = work();
    // The work calls out to server and client code, so the object is tested again before its
    // fields are written.
    if (Live(o)) {
      o->waiting = false;
      o->lastError = status;
    }
  });
  // Finish treats this status as success so far; the real result shows up later in lastError.
  return OLE_WAIT_FOR_RELEASE;
}

// Enters a document with no server document behind it yet. doc stays null until OpenDocument or
// OleRegisterServerDoc fills it.
LHSERVERDOC NewDocument(LHSERVER server, const std::string& name) {
  LHSERVERDOC h = Lib().nextHandle++;
  LibDocument& d = Lib().documents[h];
  d.handle = h;
  d.server = server;
  d.name = name;
  return h;
}

// Matches names without regard to case and skips entries whose doc is still null, so a link cannot
// attach to a document that is only being opened.
LibDocument* DocumentNamed(LHSERVER server, const std::string& name) {
  for (auto& [h, d] : Lib().documents)
    if (d.server == server && d.doc && lstrcmpi(d.name.c_str(), name.c_str()) == 0) return &d;
  return nullptr;
}

// Counts entries whose doc is still null as well, so a document in the middle of being opened
// already occupies its server.
bool HoldsDocument(LHSERVER server) {
  for (auto& [h, d] : Lib().documents)
    if (d.server == server) return true;
  return false;
}

// The document's names and the object the client asked for; the client is
// connected on success.
OLESTATUS Connect(ClientObject* o, LibDocument& d) {
  // Both are copied out because the calls below can revoke the document and destroy the record d
  // refers to.
  LPOLESERVERDOC doc = d.doc;
  LHSERVERDOC h = d.handle;
  // An embedded object's server learns the client's names; a link's
  // document keeps its file name.
  if (!o->linked) {
    OLESTATUS named = doc->lpvtbl->SetHostNames(doc, o->clientApp.c_str(), o->clientDoc.c_str());
    if (named != OLE_OK) return named;
  }
  OLESTATUS st;
  // Must be filled before GetObject, which hands the proxy's address to the server.
  o->proxy = ProxyClient{OLECLIENT{&ProxyTable}, o};
  LPOLEOBJECT object = nullptr;
  st = doc->lpvtbl->GetObject(doc, o->item.c_str(), &object, &o->proxy.base);
  // OLE_OK without an object is turned into OLE_ERROR_OBJECT, so success guarantees a usable
  // serverObject.
  if (st != OLE_OK || !object) return st != OLE_OK ? st : OLE_ERROR_OBJECT;
  // The server may have revoked the document during GetObject; joining the client to the old
  // record would then write into freed memory.
  LibDocument* now = DocumentOf(h);
  if (!now) return OLE_ERROR_NOT_OPEN;
  o->document = h;
  o->serverObject = object;
  now->clients.push_back(o);
  return OLE_OK;
}

// Asks the server for a document through one of its procedures.
OLESTATUS OpenDocument(ClientObject* o, LHSERVER server, const std::string& docName,
                       const std::function<OLESTATUS(LPOLESERVER, LHSERVERDOC, LPOLESERVERDOC*)>& call) {
  LibServer* s = ServerOf(server);
  if (!s) return OLE_ERROR_LAUNCH;
  // A server registered as OLE_SERVER_MULTI gets one document at a time here; a second open is
  // refused until the first has been revoked.
  if (s->use == OLE_SERVER_MULTI && HoldsDocument(server)) return OLE_ERROR_LAUNCH;
  LPOLESERVER srv = s->server;
  // The record comes before the call because the server's procedure is given the handle and may
  // already use it.
  LHSERVERDOC h = NewDocument(server, docName);
  LPOLESERVERDOC doc = nullptr;
  OLESTATUS st = call(srv, h, &doc);
  // Looked up after the call: the server may have revoked the handle meanwhile, and then d is
  // null.
  LibDocument* d = DocumentOf(h);
  if (st == OLE_OK && !doc) st = OLE_ERROR_OPEN;
  // The entry made above is removed on failure, so it no longer occupies the server. If the call
  // succeeded but the entry is gone, the result is OLE_ERROR_OPEN.
  if (st != OLE_OK || !d) {
    if (d) Lib().documents.erase(h);
    return st != OLE_OK ? st : OLE_ERROR_OPEN;
  }
  d->doc = doc;
  // Makes DefClose ask the server to close the document when its last client leaves.
  d->openedByLibrary = true;
  return Connect(o, *d);
}

// Declared ahead because NewObject needs the table, while the methods that fill it depend on the
// helpers below.
OLEOBJECTVTBL* DefaultObjectTable();

// Makes an object with the default methods and enters it among the live ones at once. An unknown
// doc handle is no error; the host names just stay empty.
ClientObject* NewObject(LPOLECLIENT client, const std::string& className, LHCLIENTDOC doc, LPCSTR objectName) {
  auto* o = new ClientObject;
  o->base.lpvtbl = DefaultObjectTable();
  o->client = client;
  o->className = className;
  auto it = Lib().clientDocs.find(doc);
  if (it != Lib().clientDocs.end()) {
    o->clientApp = it->second.className;
    o->clientDoc = it->second.name;
  }
  o->objectName = objectName ? objectName : "";
  Lib().objects.push_back(o);
  return o;
}

// Frees what the object owns and ends its membership in the live list. It does not close a
// connection, which DefRelease does beforehand, nor unload handlerModule, which is left to
// EndObject and OleTestReset.
void FreeObject(ClientObject* o) {
  auto& v = Lib().objects;
  v.erase(std::remove(v.begin(), v.end(), o), v.end());
  FreeNative(o);
  FreePresentation(o);
  FreeServed(o);
  if (o->linkData) GlobalFree(o->linkData);
  delete o;
}

// The class a file's extension is registered for.
std::string ClassOfFile(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("/\\");
  // A dot in a directory name is no extension: in "C:\A.B\FILE" the dot is at 4 and the last slash
  // at 6, so the result is empty.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  char value[128] = "";
  LONG bytes = sizeof value;
  // The dot is part of the key, so "REPORT.TXT" is looked up as ".TXT".
  if (RegQueryValue(HKEY_CLASSES_ROOT, path.substr(dot).c_str(), value, &bytes) != ERROR_SUCCESS) return {};
  return value;
}

// The common end of the creation functions: on a real failure the object is freed and *out keeps
// the null its caller stored; otherwise the object is handed out. OLE_WAIT_FOR_RELEASE counts as
// success, since the queued request still needs the object.
OLESTATUS Finish(ClientObject* o, OLESTATUS st, LPOLEOBJECT FAR* out) {
  if (st != OLE_OK && st != OLE_WAIT_FOR_RELEASE) {
    if (Live(o)) FreeObject(o);
    return st;
  }
  *out = &o->base;
  return st;
}

// Sends the release the library owes the server, once its clients are
// gone.
void ReleaseServerWhenIdle(LHSERVER server) {
  // A handle of 0 or of a revoked server finds nothing, so no release is sent for it here.
  LibServer* s = ServerOf(server);
  if (!s) return;
  for (auto& [h, d] : Lib().documents)
    if (d.server == server && !d.clients.empty()) return;
  // The server stays registered. A later connection that ends leads to another Release call.
  s->server->lpvtbl->Release(s->server);
}

}  // namespace

// ---- The server library ---------------------------------------------------------------

OLESTATUS OleRegisterServer(LPCSTR className, LPOLESERVER server, LHSERVER FAR* out, HINSTANCE, OLE_SERVER_USE use) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = 0;
  if (!className || !*className) return OLE_ERROR_CLASS;
  if (!server || !server->lpvtbl) return OLE_ERROR_HANDLE;
  // Keeps classes unique, which ServerOfClass relies on.
  if (ServerOfClass(className)) return OLE_ERROR_CLASS;
  LHSERVER h = Lib().nextHandle++;
  LibServer& s = Lib().servers[h];
  s.handle = h;
  s.className = className;
  s.server = server;
  s.use = use;
  *out = h;
  return OLE_OK;
}

// Closes the server's documents, telling their clients, and then releases the server itself.
// Releases that must not run yet go into the shared queue, and the status says whether the caller
// has to wait for them.
OLESTATUS OleRevokeServer(LHSERVER server) {
  LibServer* s = ServerOf(server);
  if (!s) return OLE_ERROR_HANDLE;
  // Kept aside because the record is erased before the server's Release is called.
  LPOLESERVER srv = s->server;
  bool owed = false;
  // Handles are collected first: the callbacks and releases below can change the documents map,
  // which would upset a loop over it.
  std::vector<LHSERVERDOC> docs;
  for (auto& [h, d] : Lib().documents)
    if (d.server == server) docs.push_back(h);
  for (LHSERVERDOC h : docs) {
    LibDocument* d = DocumentOf(h);
    // An earlier callback or release may already have revoked this document.
    if (!d) continue;
    LPOLESERVERDOC doc = d->doc;
    bool connected = CloseClients(h);
    Lib().documents.erase(h);
    if (!doc) continue;
    // With clients told of the closing, the release waits for OleUnblockServer; a document nobody
    // was connected to is released at once.
    if (connected) {
      owed = true;
      Lib().releases.emplace_back(server, [doc] { doc->lpvtbl->Release(doc); });
    } else {
      doc->lpvtbl->Release(doc);
    }
  }
  Lib().servers.erase(server);
  // The server's own release comes after those still owed for its
  // documents, so that it never frees a document the library will call.
  for (auto& [owner, release] : Lib().releases) owed = owed || owner == server;
  // Releases left by an earlier OleRevokeServerDoc count too. With one connected document, the
  // queue receives the document's release and then the server's, and the caller gets
  // OLE_WAIT_FOR_RELEASE.
  if (owed) {
    Lib().releases.emplace_back(server, [srv] { srv->lpvtbl->Release(srv); });
    return OLE_WAIT_FOR_RELEASE;
  }
  srv->lpvtbl->Release(srv);
  return OLE_OK;
}

OLESTATUS OleBlockServer(LHSERVER server) {
  LibServer* s = ServerOf(server);
  if (!s) return OLE_ERROR_HANDLE;
  s->blocked = true;
  return OLE_OK;
}

// Runs the owed releases, of whichever server, and then one waiting request of the given server.
// With three requests waiting and no new ones arriving, successive calls set more to TRUE, TRUE
// and FALSE, and the third lifts the block.
OLESTATUS OleUnblockServer(LHSERVER server, BOOL FAR* more) {
  if (more) *more = FALSE;
  while (!Lib().holdReleases && !Lib().releases.empty()) {
    auto release = std::move(Lib().releases.front().second);
    // Removed before it runs, so a release that calls back into this function does not meet itself
    // again.
    Lib().releases.pop_front();
    release();
  }
  LibServer* s = ServerOf(server);
  // A handle of 0 is allowed and means that only the releases were wanted.
  if (!s) return server ? OLE_ERROR_HANDLE : OLE_OK;
  if (!s->requests.empty()) {
    auto request = std::move(s->requests.front());
    // Taken off the queue first, for the request may re-enter the library or revoke the server,
    // which would destroy the queue.
    s->requests.pop_front();
    request();
    // The request may have revoked the server, so the old pointer is not used again.
    s = ServerOf(server);
  }
  if (!s) return OLE_OK;
  // The server stays blocked while requests remain, so newer ones line up behind them and keep
  // their order.
  if (s->requests.empty()) s->blocked = false;
  if (more) *more = s->requests.empty() ? FALSE : TRUE;
  return OLE_OK;
}

OLESTATUS OleRegisterServerDoc(LHSERVER server, LPCSTR docName, LPOLESERVERDOC doc, LHSERVERDOC FAR* out) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = 0;
  if (!ServerOf(server) || !doc) return OLE_ERROR_HANDLE;
  if (!docName) return OLE_ERROR_NAME;
  LHSERVERDOC h = NewDocument(server, docName);
  // From here on DocumentNamed can find the document, so links to that name connect to it.
  // openedByLibrary stays false, which keeps it open when its last client leaves.
  DocumentOf(h)->doc = doc;
  *out = h;
  return OLE_OK;
}

OLESTATUS OleRevokeServerDoc(LHSERVERDOC document) {
  LibDocument* d = DocumentOf(document);
  if (!d) return OLE_ERROR_HANDLE;
  // Saved because the entry is erased before the release is run or queued.
  LPOLESERVERDOC doc = d->doc;
  LHSERVER server = d->server;
  // Must come before the erase, as the list of clients is in the entry.
  bool connected = CloseClients(document);
  Lib().documents.erase(document);
  // Null while the server's procedure that opens the document is still running; there is nothing
  // to release yet.
  if (!doc) return OLE_OK;
  if (connected) {
    Lib().releases.emplace_back(server, [doc] { doc->lpvtbl->Release(doc); });
    return OLE_WAIT_FOR_RELEASE;
  }
  doc->lpvtbl->Release(doc);
  return OLE_OK;
}

namespace {
OLESTATUS NotifyClients(LHSERVERDOC document, OLE_NOTIFICATION code) {
  LibDocument* d = DocumentOf(document);
  if (!d) return OLE_ERROR_HANDLE;
  // A copy, because OLE_CLOSED disconnects clients and any callback may free objects.
  std::vector<ClientObject*> clients = d->clients;
  for (ClientObject* o : clients)
    if (Live(o)) ProxyCallBack(&o->proxy.base, code, o->serverObject);
  return OLE_OK;
}
}  // namespace

OLESTATUS OleRenameServerDoc(LHSERVERDOC document, LPCSTR newName) {
  LibDocument* d = DocumentOf(document);
  if (!d) return OLE_ERROR_HANDLE;
  if (!newName || !*newName) return OLE_ERROR_NAME;
  // Links created or activated later are matched against this name, so the links already connected
  // have their path changed with it.
  d->name = newName;
  for (ClientObject* o : d->clients)
    if (o->linked) o->path = newName;
  return NotifyClients(document, OLE_RENAMED);
}

OLESTATUS OleSavedServerDoc(LHSERVERDOC document) { return NotifyClients(document, OLE_SAVED); }
// Only checks the handle; the clients are not notified of a revert.
OLESTATUS OleRevertServerDoc(LHSERVERDOC document) { return DocumentOf(document) ? OLE_OK : OLE_ERROR_HANDLE; }

// ---- The client library ---------------------------------------------------------------

OLESTATUS OleRegisterClientDoc(LPCSTR className, LPCSTR docName, LONG, LHCLIENTDOC FAR* out) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = 0;
  if (!className || !docName) return OLE_ERROR_NAME;
  LHCLIENTDOC h = Lib().nextHandle++;
  // The strings are copied, so the caller's buffers need not outlive the call.
  Lib().clientDocs[h] = ClientDocument{className, docName};
  *out = h;
  return OLE_OK;
}

// Objects made for the document are not released; they keep their copies of its names.
OLESTATUS OleRevokeClientDoc(LHCLIENTDOC doc) { return Lib().clientDocs.erase(doc) ? OLE_OK : OLE_ERROR_HANDLE; }

namespace {

bool IsEditingProtocol(LPCSTR protocol) { return protocol && lstrcmpi(protocol, "StdFileEditing") == 0; }

// Turns a caller's pointer into the record, or null if it is not a live object. The cast holds
// because base is the first member, and nothing is read through it before Live has found the
// address.
ClientObject* LiveObject(LPOLEOBJECT object) {
  auto* o = reinterpret_cast<ClientObject*>(object);
  return Live(o) ? o : nullptr;
}

void SetRender(ClientObject* o, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  o->render = render;
  o->renderFormat = render == olerender_format ? format : 0;
}

// The three strings of OwnerLink or ObjectLink data: class, document, item.
bool ReadLinkData(HGLOBAL data, std::string* parts) {
  // parts must have room for three strings. For "Cls\0F.TXT\0R1\0" the terminators are found at 3,
  // 9 and 12, so the strings start at 0, 4 and 10.
  DWORD size = data ? GlobalSize(data) : 0;
  const char* p = size ? static_cast<const char*>(GlobalLock(data)) : nullptr;
  if (!p) return false;
  DWORD at = 0;
  bool whole = true;
  for (int i = 0; i < 3; ++i) {
    DWORD end = at;
    while (end < size && p[end]) ++end;
    // The block ended before a terminator. The strings read so far stay in parts although the
    // result is false.
    if (end == size) {
      whole = false;
      break;
    }
    parts[i].assign(p + at, end - at);
    at = end + 1;
  }
  GlobalUnlock(data);
  return whole && !parts[0].empty();
}

HGLOBAL MakeLinkData(const ClientObject* o) {
  // Each string has its terminator, and one more zero ends the block: "Cls", "F.TXT" and "R1" take
  // 4 + 6 + 3 + 1 = 14 bytes.
  std::string bytes = o->className + '\0' + o->path + '\0' + o->item + '\0' + '\0';
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size());
  void* p = h ? GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return HGLOBAL();
  }
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

// A copy of data of a format; a METAFILEPICT gets its own metafile.
HGLOBAL CopyData(OLECLIPFORMAT format, HGLOBAL from) {
  HGLOBAL to = CopyBlock(from);
  if (!to || format != CF_METAFILEPICT) return to;
  bool ok = GlobalSize(to) >= sizeof(METAFILEPICT);
  auto* mfp = ok ? static_cast<METAFILEPICT*>(GlobalLock(to)) : nullptr;
  if (mfp) {
    // After the byte copy both blocks name the same metafile. Without its own copy, freeing one
    // block would delete the picture of the other.
    mfp->hMF = mfp->hMF ? CopyMetaFile(mfp->hMF, nullptr) : HMETAFILE();
    ok = bool(mfp->hMF);
    GlobalUnlock(to);
  }
  if (!mfp || !ok) {
    // GlobalFree is enough, because on this path the new block has no metafile of its own.
    GlobalFree(to);
    return HGLOBAL();
  }
  return to;
}

// The presentation the render option asks for, from the open clipboard: a
// missing metafile leaves none, a missing format is refused.
OLESTATUS TakeClipboardPresentation(ClientObject* o) {
  OLECLIPFORMAT format = PresentationFormatOf(o);
  // An embedded object gets its Native data from the clipboard separately, so it is not taken
  // again as the presentation.
  if (!format || (format == RegisterClipboardFormat("Native") && !o->linked)) return OLE_OK;
  HANDLE data = GetClipboardData(format);
  if (!data) return format == CF_METAFILEPICT ? OLE_OK : OLE_ERROR_FORMAT;
  // The clipboard owns the handle it gives out, so the object keeps a copy.
  HGLOBAL copy = CopyData(format, data);
  if (!copy) return OLE_ERROR_MEMORY;
  KeepPresentation(o, format, copy);
  return OLE_OK;
}

// ---- The handler a class's registration entry names ----

HINSTANCE LoadHandlerOf(const std::string& className) {
  if (className.empty()) return HINSTANCE();
  char path[260] = "";
  LONG bytes = sizeof path;
  std::string key = className + "\\protocol\\StdFileEditing\\handler";
  if (RegQueryValue(HKEY_CLASSES_ROOT, key.c_str(), path, &bytes) != ERROR_SUCCESS || !*path) return HINSTANCE();
  // Stops the system's message box when the handler's file cannot be found; the previous mode is
  // put back right after the load.
  UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HINSTANCE module = LoadLibrary(path);
  SetErrorMode(oldMode);
  // In 16-bit Windows a LoadLibrary result below 32 is an error code, not a module.
  return static_cast<UINT>(module) < 32 ? HINSTANCE() : module;
}

// Creates through the class's handler entry when it has one, else through
// the default handler. The handler stays loaded for the object it made.
template <class Proc>
OLESTATUS CreateThrough(const std::string& className, LPCSTR entry, LPOLEOBJECT FAR* out,
                        const std::function<OLESTATUS(Proc)>& viaHandler, const std::function<OLESTATUS()>& byDefault) {
  HINSTANCE module = LoadHandlerOf(className);
  FARPROC proc = module ? GetProcAddress(module, entry) : nullptr;
  if (!proc) {
    // The module lacks this entry, so the reference taken by LoadHandlerOf is given back before
    // the default is used.
    if (module) FreeLibrary(module);
    return byDefault();
  }
  OLESTATUS st = viaHandler(reinterpret_cast<Proc>(proc));
  // *out is looked at only after a success status, and only counts if it is one of this library's
  // live objects.
  ClientObject* o = (st == OLE_OK || st == OLE_WAIT_FOR_RELEASE) && out ? LiveObject(*out) : nullptr;
  // The module reference passes to the object, and EndObject gives it back later. If there is no
  // such object, or it already has a handler, the reference is dropped here.
  if (o && !o->handlerModule) o->handlerModule = module;
  else FreeLibrary(module);
  return st;
}

// ---- The default handler's methods ----

void FAR* CALLBACK DefQueryProtocol(LPOLEOBJECT object, LPCSTR protocol) {
  return LiveObject(object) && IsEditingProtocol(protocol) ? object : nullptr;
}

// Ends the connection in a fixed order: fetch the latest data, disconnect, release the server's
// object, close the document if it is unused, and release the server if it is idle. An object that
// is not connected succeeds without any of this.
OLESTATUS CALLBACK DefClose(LPOLEOBJECT object) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!o->serverObject) return OLE_OK;
  // The last moment at which the server can still supply the data the object will keep.
  RefreshNative(o);
  // serverObject, the document handle and the server are saved because Disconnect clears the
  // object's fields.
  LPOLEOBJECT serverObject = o->serverObject;
  LHSERVERDOC h = o->document;
  LibDocument* d = DocumentOf(h);
  LHSERVER server = d ? d->server : 0;
  Disconnect(o);
  serverObject->lpvtbl->Release(serverObject);
  // The server may have revoked the document while releasing its object.
  d = DocumentOf(h);
  // The last client of a document the library asked for closes it; a
  // document the server registered itself stays open.
  if (d && d->clients.empty() && d->doc && d->openedByLibrary) d->doc->lpvtbl->Close(d->doc);
  ReleaseServerWhenIdle(server);
  return OLE_OK;
}

OLESTATUS CALLBACK DefRelease(LPOLEOBJECT object) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  // Closing calls into the server, which can end in the object being freed, so Live is asked again
  // before FreeObject.
  OLESTATUS st = DefClose(object);
  if (Live(o)) FreeObject(o);
  return st;
}

// Connects the object if needed and then carries out the verb. The window and the bounds are not
// used.
OLESTATUS CALLBACK DefActivate(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus, HWND, const RECT FAR*) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  LibServer* s = ServerOfClass(o->className);
  if (!o->serverObject && !s) return OLE_ERROR_LAUNCH;
  // A connected object stays with the server of its document; otherwise the server registered for
  // the class is used.
  LHSERVER server = o->serverObject ? DocumentOf(o->document)->server : s->handle;
  return Request(server, o, [o, server, verb, show, takeFocus] {
    if (!o->serverObject) {
      OLESTATUS r;
      // A link first looks for an open document of its file's name and has the server open the
      // file only if there is none.
      if (o->linked) {
        LibDocument* d = DocumentNamed(server, o->path);
        r = d ? Connect(o, *d)
              : OpenDocument(o, server, o->path, [o](LPOLESERVER srv, LHSERVERDOC h, LPOLESERVERDOC* doc) {
                  return srv->lpvtbl->Open(srv, h, o->path.c_str(), doc);
                });
      } else {
        // An embedded object has no file: Edit gives it an empty document, which is then filled
        // with the kept Native data through SetData.
        r = OpenDocument(o, server, o->objectName, [o](LPOLESERVER srv, LHSERVERDOC h, LPOLESERVERDOC* doc) {
          return srv->lpvtbl->Edit(srv, h, o->className.c_str(), o->objectName.c_str(), doc);
        });
        // The server takes a copy of the kept data and frees it.
        HGLOBAL data = r == OLE_OK ? CopyBlock(o->native) : HGLOBAL();
        if (r == OLE_OK && !data) r = OLE_ERROR_MEMORY;
        if (r == OLE_OK) r = o->serverObject->lpvtbl->SetData(o->serverObject, RegisterClipboardFormat("Native"), data);
      }
      if (r != OLE_OK) return r;
    }
    // Reached with a connection in either case: one that existed before, or one made just above
    // with OLE_OK.
    return o->serverObject->lpvtbl->DoVerb(o->serverObject, verb, show, takeFocus);
  });
}

OLESTATUS CALLBACK DefShow(LPOLEOBJECT object, BOOL takeFocus) {
  // Verb 0 is the object's primary verb.
  return DefActivate(object, 0, TRUE, takeFocus, HWND(), nullptr);
}

OLESTATUS CALLBACK DefDoVerb(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus) {
  return DefActivate(object, verb, show, takeFocus, HWND(), nullptr);
}

// The answer belongs to the object, as every handle GetData gives does;
// the caller reads it and does not free it. A connected object answers
// with its server's data, kept until the next request of that format or
// the object's end; one that is not answers from what it keeps: an
// embedded object's Native data (0 while none is kept), a link's
// ObjectLink data, its presentation.
OLESTATUS CALLBACK DefGetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE FAR* out) {
  ClientObject* o = LiveObject(object);
  if (!out) return OLE_ERROR_HANDLE;
  *out = HANDLE();
  if (!o) return OLE_ERROR_OBJECT;
  if (o->serverObject) {
    HANDLE data = HANDLE();
    OLESTATUS st = o->serverObject->lpvtbl->GetData(o->serverObject, format, &data);
    if (st != OLE_OK || !data) return st;
    // Creates an empty entry on the first request for a format; FreeData ignores the null handle
    // in it.
    HGLOBAL& kept = o->served[format];
    // A server may hand out the same block again; freeing it then would leave the caller with a
    // dead handle.
    if (kept != data) FreeData(format, kept);
    kept = data;
    *out = data;
    return OLE_OK;
  }
  // The test for a non-zero format keeps a format of 0 from matching a registration that failed
  // and also gave 0.
  if (format && format == RegisterClipboardFormat("Native") && !o->linked) {
    *out = o->native;
    return OLE_OK;
  }
  if (format && format == o->presentationFormat && o->presentation) {
    *out = o->presentation;
    return OLE_OK;
  }
  if (format && format == RegisterClipboardFormat("ObjectLink") && o->linked) {
    // Made once and kept as the object's presentation of its link.
    if (!o->linkData) o->linkData = MakeLinkData(o);
    *out = o->linkData;
    return o->linkData ? OLE_OK : OLE_ERROR_MEMORY;
  }
  return OLE_ERROR_NOT_OPEN;
}

OLESTATUS CALLBACK DefSetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!o->serverObject) return OLE_ERROR_NOT_OPEN;
  return o->serverObject->lpvtbl->SetData(o->serverObject, format, data);
}

OLESTATUS CALLBACK DefSetBounds(LPOLEOBJECT object, const RECT FAR* bounds) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!o->serverObject) return OLE_ERROR_NOT_OPEN;
  return o->serverObject->lpvtbl->SetBounds(o->serverObject, bounds);
}

// The formats the object offers: its server's while connected, else the
// ones it keeps, Native or ObjectLink first.
OLECLIPFORMAT CALLBACK DefEnumFormats(LPOLEOBJECT object, OLECLIPFORMAT format) {
  ClientObject* o = LiveObject(object);
  if (!o) return 0;
  if (o->serverObject) return o->serverObject->lpvtbl->EnumFormats(o->serverObject, format);
  std::vector<OLECLIPFORMAT> formats;
  if (o->linked) formats.push_back(RegisterClipboardFormat("ObjectLink"));
  else if (o->native) formats.push_back(RegisterClipboardFormat("Native"));
  if (o->presentation) formats.push_back(o->presentationFormat);
  // Format 0 starts the list and 0 also ends it. An embedded object with Native data and a
  // metafile answers 0 with Native, Native with CF_METAFILEPICT, and that with 0. An unknown
  // format ends the list as well.
  if (!format) return formats.empty() ? 0 : formats.front();
  auto at = std::find(formats.begin(), formats.end(), format);
  return at == formats.end() || at + 1 == formats.end() ? 0 : *(at + 1);
}

OLESTATUS CALLBACK DefSetHostNames(LPOLEOBJECT object, LPCSTR clientName, LPCSTR docName) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!clientName || !docName) return OLE_ERROR_NAME;
  // Only stored: the server of an embedded object receives the names at the next Connect.
  o->clientApp = clientName;
  o->clientDoc = docName;
  return OLE_OK;
}

// The metafile of a METAFILEPICT block drawn into the bounds.
OLESTATUS DrawPicture(HDC dc, const RECT FAR* bounds, HGLOBAL picture) {
  if (!bounds) return OLE_ERROR_HANDLE;
  if (GlobalSize(picture) < sizeof(METAFILEPICT)) return OLE_ERROR_METAFILE;
  auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(picture));
  if (!mfp) return OLE_ERROR_MEMORY;
  // A copy of the header, so that the block need not stay locked while the metafile plays.
  METAFILEPICT pict = *mfp;
  GlobalUnlock(picture);
  if (!pict.hMF) return OLE_ERROR_METAFILE;
  POINT corners[2] = {{bounds->left, bounds->top}, {bounds->right, bounds->bottom}};
  // The viewport below is set in device units, so the bounds are converted while the caller's
  // mapping is still in force. A metafile DC has no device to convert for and takes them as they
  // are.
  if (!OleIsDcMeta(dc)) LPtoDP(dc, corners, 2);
  int saved = SaveDC(dc);
  // Must precede the extents, which take effect only in a scalable mapping mode.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetViewportOrg(dc, corners[0].x, corners[0].y);
  // Bounds of (10, 20) to (110, 70) in device units give the origin (10, 20) and the extent (100,
  // 50), so the picture is stretched to fill them.
  SetViewportExt(dc, corners[1].x - corners[0].x, corners[1].y - corners[0].y);
  SetWindowOrg(dc, 0, 0);
  // The extents of a METAFILEPICT may be negative or zero; the sign is dropped, and 1 is the
  // least, since a window extent of zero cannot be scaled.
  SetWindowExt(dc, std::max(1, std::abs(pict.xExt)), std::max(1, std::abs(pict.yExt)));
  BOOL played = PlayMetaFile(dc, pict.hMF);
  RestoreDC(dc, saved);
  return played ? OLE_OK : OLE_ERROR_DRAW;
}

// Plays the kept metafile; a connected object without one asks its server.
OLESTATUS CALLBACK DefDraw(LPOLEOBJECT object, HDC dc, const RECT FAR* bounds, const RECT FAR*, HDC) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  // The kept picture comes first, even while connected, so drawing does not have to call the
  // server.
  if (o->presentationFormat == CF_METAFILEPICT && o->presentation) return DrawPicture(dc, bounds, o->presentation);
  if (!o->serverObject) return OLE_ERROR_BLANK;
  HANDLE picture;
  OLESTATUS st = o->serverObject->lpvtbl->GetData(o->serverObject, CF_METAFILEPICT, &picture);
  if (st != OLE_OK) return st;
  if (!picture) return OLE_ERROR_BLANK;
  st = DrawPicture(dc, bounds, picture);
  // Unlike DefGetData, which keeps the server's block in served, this one is used once and freed
  // here with its metafile.
  FreeData(CF_METAFILEPICT, picture);
  return st;
}

// The kept metafile's extent, (0, 0, width, -height) in 0.01 mm.
OLESTATUS CALLBACK DefQueryBounds(LPOLEOBJECT object, RECT FAR* bounds) {
  ClientObject* o = LiveObject(object);
  if (!bounds) return OLE_ERROR_HANDLE;
  *bounds = RECT{0, 0, 0, 0};
  if (!o) return OLE_ERROR_OBJECT;
  // The format is 0 when no presentation is kept, so that case ends here too.
  if (o->presentationFormat != CF_METAFILEPICT || GlobalSize(o->presentation) < sizeof(METAFILEPICT))
    return OLE_ERROR_BLANK;
  auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(o->presentation));
  if (!mfp) return OLE_ERROR_MEMORY;
  int width = std::abs(mfp->xExt), height = std::abs(mfp->yExt);
  GlobalUnlock(o->presentation);
  if (!width || !height) return OLE_ERROR_BLANK;
  *bounds = RECT{0, 0, width, -height};
  return OLE_OK;
}

OLESTATUS CALLBACK DefQueryType(LPOLEOBJECT object, LONG FAR* type) {
  ClientObject* o = LiveObject(object);
  if (!type) return OLE_ERROR_HANDLE;
  if (!o) return OLE_ERROR_OBJECT;
  *type = o->linked ? OT_LINK : OT_EMBEDDED;
  return OLE_OK;
}

OLESTATUS CALLBACK DefQueryName(LPOLEOBJECT object, LPSTR name, UINT FAR* size) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!name || !size || *size == 0) return OLE_ERROR_HANDLE;
  // On entry *size is the room including the terminator, on return the characters copied without
  // it: "Chart" with *size 4 gives "Cha" and 3.
  UINT n = std::min<UINT>(*size - 1, UINT(o->objectName.size()));
  std::memcpy(name, o->objectName.data(), n);
  name[n] = 0;
  *size = n;
  return OLE_OK;
}

OLESTATUS CALLBACK DefRename(LPOLEOBJECT object, LPCSTR newName) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!newName) return OLE_ERROR_NAME;
  o->objectName = newName;
  return OLE_OK;
}

// Adds up the sizes of the two kept blocks. For a metafile this is the METAFILEPICT block alone,
// not the metafile's own records. Nothing kept gives 0 and OLE_ERROR_BLANK.
OLESTATUS CALLBACK DefQuerySize(LPOLEOBJECT object, DWORD FAR* size) {
  ClientObject* o = LiveObject(object);
  if (!size) return OLE_ERROR_HANDLE;
  *size = 0;
  if (!o) return OLE_ERROR_OBJECT;
  *size = (o->native ? GlobalSize(o->native) : 0) + (o->presentation ? GlobalSize(o->presentation) : 0);
  return *size ? OLE_OK : OLE_ERROR_BLANK;
}

OLESTATUS CALLBACK DefQueryOpen(LPOLEOBJECT object) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  return o->serverObject ? OLE_OK : OLE_ERROR_NOT_OPEN;
}

OLESTATUS CALLBACK DefQueryReleaseStatus(LPOLEOBJECT object) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  return o->waiting ? OLE_BUSY : OLE_OK;
}

OLESTATUS CALLBACK DefQueryReleaseError(LPOLEOBJECT object) {
  ClientObject* o = LiveObject(object);
  return o ? o->lastError : OLE_ERROR_OBJECT;
}

OLE_RELEASE_METHOD CALLBACK DefQueryReleaseMethod(LPOLEOBJECT) { return OLE_NONE; }

OLESTATUS CALLBACK DefGetLinkUpdateOptions(LPOLEOBJECT object, OLEOPT_UPDATE FAR* out) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!o->linked) return OLE_ERROR_NOT_LINK;
  if (!out) return OLE_ERROR_HANDLE;
  *out = o->updateOptions;
  return OLE_OK;
}

OLESTATUS CALLBACK DefSetLinkUpdateOptions(LPOLEOBJECT object, OLEOPT_UPDATE options) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!o->linked) return OLE_ERROR_NOT_LINK;
  o->updateOptions = options;
  return OLE_OK;
}

// ---- The stream form of an object ----
// Version, type and class name; a link's document, item and update
// options, or an embedded object's Native size and bytes; then the
// presentation: its format (0 for none), for a metafile its mapping mode,
// extents, size and bits, for another format its name, size and bytes.
constexpr DWORD kStreamVersion = 0x0501;
// Limits checked when reading, so that a damaged length cannot cause a huge allocation. Strings
// count their terminator; blocks may reach 64 MB.
constexpr DWORD kMostStreamString = 4096;
constexpr DWORD kMostStreamData = 64u << 20;

// A length of zero succeeds without calling the stream; otherwise a short write counts as failure.
bool PutBytes(LPOLESTREAM s, const void* p, DWORD n) { return !n || s->lpstbl->Put(s, p, n) == n; }
// Numbers are little-endian in the stream whatever the host.
bool PutDword(LPOLESTREAM s, DWORD v) {
  // kStreamVersion, 0x0501, is written as the bytes 01 05 00 00.
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  return PutBytes(s, b, sizeof b);
}
bool PutString(LPOLESTREAM s, const std::string& v) {
  // The length includes the terminator: "Abc" is written as the number 4 and four bytes. GetString
  // depends on this.
  return PutDword(s, DWORD(v.size() + 1)) && PutBytes(s, v.c_str(), DWORD(v.size() + 1));
}
bool PutBlock(LPOLESTREAM s, HGLOBAL h) {
  // A null handle is written as size 0, which GetBlock reads back as a null handle.
  DWORD n = h ? GlobalSize(h) : 0;
  const void* p = n ? GlobalLock(h) : nullptr;
  if (n && !p) return false;
  bool ok = PutDword(s, n) && PutBytes(s, p, n);
  if (p) GlobalUnlock(h);
  return ok;
}

bool GetBytes(LPOLESTREAM s, void* p, DWORD n) { return !n || s->lpstbl->Get(s, p, n) == n; }
bool GetDword(LPOLESTREAM s, DWORD* v) {
  uint8_t b[4];
  if (!GetBytes(s, b, sizeof b)) return false;
  *v = DWORD(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
  return true;
}
bool GetString(LPOLESTREAM s, std::string* v) {
  DWORD n;
  // Zero is refused because even an empty string is written with length 1.
  if (!GetDword(s, &n) || n == 0 || n > kMostStreamString) return false;
  std::string bytes(n, '\0');
  // The last byte has to be the terminator PutString wrote; anything else means the stream is out
  // of step.
  if (!GetBytes(s, bytes.data(), n) || bytes.back() != '\0') return false;
  v->assign(bytes.c_str());
  return true;
}
// A block of the size the stream gives (0 for none); false when it cannot
// be read.
bool GetBlock(LPOLESTREAM s, HGLOBAL* out) {
  *out = HGLOBAL();
  DWORD n;
  if (!GetDword(s, &n) || n > kMostStreamData) return false;
  if (!n) return true;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n);
  void* p = h ? GlobalLock(h) : nullptr;
  // A short read frees the block again, so the caller owns something only when the result is true.
  bool ok = p && GetBytes(s, p, n);
  if (p) GlobalUnlock(h);
  if (!ok) {
    if (h) GlobalFree(h);
    return false;
  }
  *out = h;
  return true;
}

bool PutPresentation(LPOLESTREAM s, const ClientObject* o) {
  if (!o->presentation) return PutDword(s, 0);
  if (o->presentationFormat != CF_METAFILEPICT) {
    // The number of a registered format can differ between sessions, so its name is stored, with 1
    // as the mark for this kind of presentation.
    char name[128] = "";
    GetClipboardFormatName(o->presentationFormat, name, sizeof name);
    return PutDword(s, 1) && PutString(s, name) && PutBlock(s, o->presentation);
  }
  auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(o->presentation));
  if (!mfp) return false;
  METAFILEPICT pict = *mfp;
  GlobalUnlock(o->presentation);
  // GetMetaFileBits uses up the metafile it is given, so it gets a copy and the kept picture stays
  // usable.
  HGLOBAL bits = pict.hMF ? GetMetaFileBits(CopyMetaFile(pict.hMF, nullptr)) : HGLOBAL();
  bool ok = bits && PutDword(s, CF_METAFILEPICT) && PutDword(s, DWORD(pict.mm)) && PutDword(s, DWORD(pict.xExt)) &&
            PutDword(s, DWORD(pict.yExt)) && PutBlock(s, bits);
  if (bits) GlobalFree(bits);
  return ok;
}

OLESTATUS GetPresentation(LPOLESTREAM s, ClientObject* o) {
  DWORD kind;
  if (!GetDword(s, &kind)) return OLE_ERROR_STREAM;
  if (kind == 0) return OLE_OK;
  if (kind == 1) {
    std::string name;
    HGLOBAL data;
    if (!GetString(s, &name) || !GetBlock(s, &data)) return OLE_ERROR_STREAM;
    // Registering the name gives the number that this session uses for the format.
    UINT format = name.empty() ? 0 : RegisterClipboardFormat(name.c_str());
    if (!format) {
      if (data) GlobalFree(data);
      return OLE_ERROR_STREAM;
    }
    KeepPresentation(o, format, data);
    return OLE_OK;
  }
  if (kind != CF_METAFILEPICT) return OLE_ERROR_STREAM;
  DWORD mm, x, y;
  HGLOBAL bits;
  if (!GetDword(s, &mm) || !GetDword(s, &x) || !GetDword(s, &y) || !GetBlock(s, &bits) || !bits)
    return OLE_ERROR_STREAM;
  // On success the metafile takes over the memory in bits, so from here on exactly one of the two
  // has to be freed.
  HMETAFILE mf = SetMetaFileBits(bits);
  HGLOBAL picture = mf ? GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, sizeof(METAFILEPICT)) : HGLOBAL();
  auto* mfp = picture ? static_cast<METAFILEPICT*>(GlobalLock(picture)) : nullptr;
  // Reached when the conversion, the allocation or the lock failed. Deleting the metafile also
  // disposes of the bits; without a metafile, the bits are freed themselves.
  if (!mfp) {
    if (picture) GlobalFree(picture);
    if (mf) DeleteMetaFile(mf);
    else GlobalFree(bits);
    return OLE_ERROR_MEMORY;
  }
  *mfp = METAFILEPICT{int(mm), int(int32_t(x)), int(int32_t(y)), mf};
  GlobalUnlock(picture);
  KeepPresentation(o, CF_METAFILEPICT, picture);
  return OLE_OK;
}

OLESTATUS CALLBACK DefSaveToStream(LPOLEOBJECT object, LPOLESTREAM stream) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  if (!stream || !stream->lpstbl) return OLE_ERROR_STREAM;
  // While connected, the server has the latest state, so it is fetched before anything is written.
  if (o->serverObject) RefreshNative(o);
  // The order written here is the order read back: OleLoadFromStream takes the version, type and
  // class, and DefLoadFromStream takes the rest. A change on one side needs the same change on the
  // other.
  bool ok = PutDword(stream, kStreamVersion) && PutDword(stream, DWORD(o->linked ? OT_LINK : OT_EMBEDDED)) &&
            PutString(stream, o->className);
  if (o->linked) ok = ok && PutString(stream, o->path) && PutString(stream, o->item) && PutDword(stream, o->updateOptions);
  else ok = ok && PutBlock(stream, o->native);
  ok = ok && PutPresentation(stream, o);
  return ok ? OLE_OK : OLE_ERROR_STREAM;
}

OLESTATUS CALLBACK DefDelete(LPOLEOBJECT object) { return DefRelease(object); }

// The methods the reference library does not offer.
OLESTATUS CALLBACK NoClone(LPOLEOBJECT, LPOLECLIENT, LHCLIENTDOC, LPCSTR, LPOLEOBJECT FAR*) {
  return OLE_ERROR_GENERIC;
}
OLESTATUS CALLBACK NoObjectConvert(LPOLEOBJECT, LPCSTR, LPOLECLIENT, LHCLIENTDOC, LPCSTR, LPOLEOBJECT FAR*) {
  return OLE_ERROR_GENERIC;
}
OLESTATUS CALLBACK NoCall(LPOLEOBJECT) { return OLE_ERROR_GENERIC; }

// The entries are matched to OLEOBJECTVTBL by position, so their order must not change. Objects
// from NewObject share this one table: writing into it affects them all, while pointing an
// object's lpvtbl at another table affects that object alone.
OLEOBJECTVTBL g_defaultObjectTable = {
    DefQueryProtocol,
    DefRelease,
    DefShow,
    DefDoVerb,
    DefGetData,
    DefSetData,
    [](LPOLEOBJECT, HGLOBAL) -> OLESTATUS { return OLE_ERROR_GENERIC; },  // SetTargetDevice
    DefSetBounds,
    DefEnumFormats,
    [](LPOLEOBJECT, const LOGPALETTE FAR*) -> OLESTATUS { return OLE_ERROR_GENERIC; },  // SetColorScheme
    DefDelete,
    DefSetHostNames,
    DefSaveToStream,
    NoClone,
    NoClone,  // CopyFromLink
    [](LPOLEOBJECT, LPOLEOBJECT) -> OLESTATUS { return OLE_ERROR_GENERIC; },  // Equal
    NoCall,                                                                  // CopyToClipboard
    DefDraw,
    DefActivate,
    [](LPOLEOBJECT, HGLOBAL, UINT) -> OLESTATUS { return OLE_ERROR_GENERIC; },  // Execute
    DefClose,
    NoCall,  // Update
    NoCall,  // Reconnect
    NoObjectConvert,
    DefGetLinkUpdateOptions,
    DefSetLinkUpdateOptions,
    DefRename,
    DefQueryName,
    DefQueryType,
    DefQueryBounds,
    DefQuerySize,
    DefQueryOpen,
    NoCall,  // QueryOutOfDate
    DefQueryReleaseStatus,
    DefQueryReleaseError,
    DefQueryReleaseMethod,
    [](LPOLEOBJECT, OLECLIPFORMAT) -> OLESTATUS { return OLE_ERROR_GENERIC; },              // RequestData
    [](LPOLEOBJECT, UINT, LONG FAR*) -> OLESTATUS { return OLE_ERROR_GENERIC; },            // ObjectLong
    [](LPOLEOBJECT, HANDLE, LPOLECLIENT, BOOL) -> OLESTATUS { return OLE_ERROR_GENERIC; },  // ChangeData
};

OLEOBJECTVTBL* DefaultObjectTable() { return &g_defaultObjectTable; }

// The object's method table, when the object is the library's.
OLEOBJECTVTBL* TableOf(LPOLEOBJECT object) { return LiveObject(object) ? object->lpvtbl : nullptr; }

}  // namespace

// ---- The default handler's creation functions ---------------------------------------------

OLESTATUS DefCreate(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc, LPCSTR objectName,
                    LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!IsEditingProtocol(protocol)) return OLE_ERROR_PROTOCOL;
  if (!className || !client) return OLE_ERROR_HANDLE;
  LibServer* s = ServerOfClass(className);
  // The server has to be registered already; no program is started for it.
  if (!s) return OLE_ERROR_LAUNCH;
  ClientObject* o = NewObject(client, className, doc, objectName);
  SetRender(o, render, format);
  // The request may run much later, when the LibServer could be gone, so only its handle is kept.
  LHSERVER server = s->handle;
  OLESTATUS st = Request(server, o, [o, server] {
    OLESTATUS r = OpenDocument(o, server, o->objectName, [o](LPOLESERVER srv, LHSERVERDOC h, LPOLESERVERDOC* d) {
      return srv->lpvtbl->Create(srv, h, o->className.c_str(), o->objectName.c_str(), d);
    });
    // A new object is empty, so the server is asked to show it, with the focus, for the user to
    // fill in.
    if (r == OLE_OK) r = o->serverObject->lpvtbl->Show(o->serverObject, TRUE);
    return r;
  });
  return Finish(o, st, out);
}

OLESTATUS DefCreateFromTemplate(LPCSTR protocol, LPOLECLIENT client, LPCSTR templatePath, LHCLIENTDOC doc,
                                LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                                OLECLIPFORMAT format) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!IsEditingProtocol(protocol)) return OLE_ERROR_PROTOCOL;
  if (!templatePath || !client) return OLE_ERROR_HANDLE;
  std::string className = ClassOfFile(templatePath);
  LibServer* s = className.empty() ? nullptr : ServerOfClass(className);
  if (!s) return OLE_ERROR_LAUNCH;
  ClientObject* o = NewObject(client, className, doc, objectName);
  SetRender(o, render, format);
  // Carries the template's path to the request, which may run after the caller's string is gone.
  // The request clears it again, since an embedded object has no file of its own.
  o->path = templatePath;
  LHSERVER server = s->handle;
  OLESTATUS st = Request(server, o, [o, server] {
    OLESTATUS r = OpenDocument(o, server, o->objectName, [o](LPOLESERVER srv, LHSERVERDOC h, LPOLESERVERDOC* d) {
      return srv->lpvtbl->CreateFromTemplate(srv, h, o->className.c_str(), o->objectName.c_str(), o->path.c_str(),
                                             d);
    });
    o->path.clear();
    if (r == OLE_OK) r = o->serverObject->lpvtbl->Show(o->serverObject, TRUE);
    return r;
  });
  return Finish(o, st, out);
}

namespace {

// The server for an object made from a file: the class named, or the one
// the file's extension is registered for; the status that refuses the
// request otherwise.
OLESTATUS ServerOfFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path, LPOLEOBJECT FAR* out,
                       std::string& cls, LibServer*& server) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!IsEditingProtocol(protocol)) return OLE_ERROR_PROTOCOL;
  if (!path || !*path || !client) return OLE_ERROR_NAME;
  // A class given by the caller wins; only without one is the file's extension looked up.
  cls = className && *className ? className : ClassOfFile(path);
  server = cls.empty() ? nullptr : ServerOfClass(cls);
  return server ? OLE_OK : OLE_ERROR_LAUNCH;
}

}  // namespace

OLESTATUS DefCreateLinkFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path, LPCSTR item,
                                LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                                OLECLIPFORMAT format) {
  std::string cls;
  LibServer* s = nullptr;
  // OLE_OK is zero, so any refusal enters the branch and is returned before an object exists.
  if (OLESTATUS st = ServerOfFile(protocol, client, className, path, out, cls, s)) return st;
  ClientObject* o = NewObject(client, cls, doc, objectName);
  SetRender(o, render, format);
  o->linked = true;
  o->path = path;
  o->item = item ? item : "";
  LHSERVER server = s->handle;
  OLESTATUS st = Request(server, o, [o, server] {
    // A document the server registered under that name serves the link.
    OLESTATUS r = OLE_OK;
    if (LibDocument* d = DocumentNamed(server, o->path)) r = Connect(o, *d);
    else
      r = OpenDocument(o, server, o->path, [o](LPOLESERVER srv, LHSERVERDOC h, LPOLESERVERDOC* d) {
        return srv->lpvtbl->Open(srv, h, o->path.c_str(), d);
      });
    // Only the presentation is fetched, as a link keeps no Native data.
    if (r == OLE_OK) RefreshPresentation(o);
    return r;
  });
  return Finish(o, st, out);
}

// An embedded copy of the file: the server opens it, hands its Native data
// and presentation, and the connection ends.
OLESTATUS DefCreateFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path, LPCSTR item,
                            LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                            OLECLIPFORMAT format) {
  std::string cls;
  LibServer* s = nullptr;
  if (OLESTATUS st = ServerOfFile(protocol, client, className, path, out, cls, s)) return st;
  ClientObject* o = NewObject(client, cls, doc, objectName);
  SetRender(o, render, format);
  // The path and item serve to open the file and name the object in it. linked stays false, so
  // both are cleared once the data has been taken.
  o->path = path;
  o->item = item ? item : "";
  LHSERVER server = s->handle;
  OLESTATUS st = Request(server, o, [o, server] {
    OLESTATUS r = OpenDocument(o, server, o->path, [o](LPOLESERVER srv, LHSERVERDOC h, LPOLESERVERDOC* d) {
      return srv->lpvtbl->Open(srv, h, o->path.c_str(), d);
    });
    if (r != OLE_OK) return r;
    RefreshNative(o);
    // Decided before the connection is closed: without Native data the copy would be empty, and
    // Finish then frees the object.
    r = o->native ? OLE_OK : OLE_ERROR_BLANK;
    o->path.clear();
    o->item.clear();
    // Ends the connection and, as the library opened this document, asks the server to close it.
    DefClose(&o->base);
    return r;
  });
  return Finish(o, st, out);
}

OLESTATUS DefCreateFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                            LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format, LONG) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!IsEditingProtocol(protocol)) return OLE_ERROR_PROTOCOL;
  if (!client) return OLE_ERROR_HANDLE;
  std::string owner[3];
  // The caller must have the clipboard open, as GetClipboardData requires.
  HANDLE native = GetClipboardData(RegisterClipboardFormat("Native"));
  if (!native || !ReadLinkData(GetClipboardData(RegisterClipboardFormat("OwnerLink")), owner))
    return OLE_ERROR_CLIPBOARD;
  HGLOBAL copy = CopyBlock(native);
  if (!copy) return OLE_ERROR_MEMORY;
  ClientObject* o = NewObject(client, owner[0], doc, objectName);
  // Must come before TakeClipboardPresentation, which reads the render option to know which format
  // to fetch.
  SetRender(o, render, format);
  o->native = copy;
  // No server is needed here: the object starts unconnected, and DefActivate finds its server by
  // the class taken from OwnerLink.
  return Finish(o, TakeClipboardPresentation(o), out);
}

OLESTATUS DefCreateLinkFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                                LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!IsEditingProtocol(protocol)) return OLE_ERROR_PROTOCOL;
  if (!client) return OLE_ERROR_HANDLE;
  std::string link[3];
  if (!ReadLinkData(GetClipboardData(RegisterClipboardFormat("ObjectLink")), link)) return OLE_ERROR_CLIPBOARD;
  ClientObject* o = NewObject(client, link[0], doc, objectName);
  SetRender(o, render, format);
  o->linked = true;
  // link[0] is the class, link[1] the file and link[2] the item within it.
  o->path = link[1];
  o->item = link[2];
  return Finish(o, TakeClipboardPresentation(o), out);
}

OLESTATUS DefLoadFromStream(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                            LPCSTR objectName, LPOLEOBJECT FAR* out, LONG objectType, ATOM classAtom,
                            OLECLIPFORMAT) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!IsEditingProtocol(protocol)) return OLE_ERROR_PROTOCOL;
  if (!stream || !stream->lpstbl) return OLE_ERROR_STREAM;
  if (!client) return OLE_ERROR_HANDLE;
  if (objectType != OT_LINK && objectType != OT_EMBEDDED) return OLE_ERROR_STREAM;
  char className[256] = "";
  // The class name arrives as an atom, because the caller has already read it from the stream.
  if (!classAtom || !GlobalGetAtomName(classAtom, className, sizeof className)) return OLE_ERROR_CLASS;
  ClientObject* o = NewObject(client, className, doc, objectName);
  OLESTATUS st = OLE_OK;
  if (objectType == OT_LINK) {
    DWORD options;
    o->linked = true;
    if (!GetString(stream, &o->path) || !GetString(stream, &o->item) || !GetDword(stream, &options) ||
        options > oleupdate_oncall)
      st = OLE_ERROR_STREAM;
    else o->updateOptions = OLEOPT_UPDATE(options);
  } else if (!GetBlock(stream, &o->native)) {
    st = OLE_ERROR_STREAM;
  }
  // Read only if the part before it succeeded, since the stream's position is otherwise unknown.
  if (st == OLE_OK) st = GetPresentation(stream, o);
  if (st == OLE_OK && o->presentation) {
    bool picture = o->presentationFormat == CF_METAFILEPICT;
    // The stream does not record the render option; it is inferred from the kind of presentation
    // found, so that later refreshes keep the same format.
    SetRender(o, picture ? olerender_draw : olerender_format, o->presentationFormat);
  }
  return Finish(o, st, out);
}

// ---- The client calls -------------------------------------------------------------------

OLESTATUS OleCreate(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc, LPCSTR objectName,
                    LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  return CreateThrough<DLLCREATEPROC>(
      className ? className : "", "DllCreate", out,
      [&](DLLCREATEPROC p) { return p(protocol, client, className, doc, objectName, out, render, format); },
      [&] { return DefCreate(protocol, client, className, doc, objectName, out, render, format); });
}

OLESTATUS OleCreateFromTemplate(LPCSTR protocol, LPOLECLIENT client, LPCSTR templatePath, LHCLIENTDOC doc,
                                LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                                OLECLIPFORMAT format) {
  return CreateThrough<DLLCREATEFROMTEMPLATEPROC>(
      templatePath ? ClassOfFile(templatePath) : "", "DllCreateFromTemplate", out,
      [&](DLLCREATEFROMTEMPLATEPROC p) {
        return p(protocol, client, templatePath, doc, objectName, out, render, format);
      },
      [&] { return DefCreateFromTemplate(protocol, client, templatePath, doc, objectName, out, render, format); });
}

OLESTATUS OleCreateLinkFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path, LPCSTR item,
                                LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                                OLECLIPFORMAT format) {
  // The same choice of class as in ServerOfFile, so the handler and the default creation agree on
  // it.
  std::string cls = className && *className ? className : path ? ClassOfFile(path) : "";
  return CreateThrough<DLLCREATELINKFROMFILEPROC>(
      cls, "DllCreateLinkFromFile", out,
      [&](DLLCREATELINKFROMFILEPROC p) {
        return p(protocol, client, className, path, item, doc, objectName, out, render, format);
      },
      [&] {
        return DefCreateLinkFromFile(protocol, client, className, path, item, doc, objectName, out, render, format);
      });
}

OLESTATUS OleCreateFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path, LPCSTR item,
                            LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                            OLECLIPFORMAT format) {
  std::string cls = className && *className ? className : path ? ClassOfFile(path) : "";
  return CreateThrough<DLLCREATEFROMFILEPROC>(
      cls, "DllCreateFromFile", out,
      [&](DLLCREATEFROMFILEPROC p) {
        return p(protocol, client, className, path, item, doc, objectName, out, render, format);
      },
      [&] { return DefCreateFromFile(protocol, client, className, path, item, doc, objectName, out, render, format); });
}

OLESTATUS OleCreateFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                            LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  std::string owner[3];
  // The result may be ignored: with no class read, no handler is loaded, and DefCreateFromClip
  // reads the data again and reports the error.
  ReadLinkData(GetClipboardData(RegisterClipboardFormat("OwnerLink")), owner);
  return CreateThrough<DLLCREATEFROMCLIPPROC>(
      owner[0], "DllCreateFromClip", out,
      [&](DLLCREATEFROMCLIPPROC p) { return p(protocol, client, doc, objectName, out, render, format, OT_EMBEDDED); },
      [&] { return DefCreateFromClip(protocol, client, doc, objectName, out, render, format, OT_EMBEDDED); });
}

OLESTATUS OleCreateLinkFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                                LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  std::string link[3];
  ReadLinkData(GetClipboardData(RegisterClipboardFormat("ObjectLink")), link);
  return CreateThrough<DLLCREATELINKFROMCLIPPROC>(
      link[0], "DllCreateLinkFromClip", out,
      [&](DLLCREATELINKFROMCLIPPROC p) { return p(protocol, client, doc, objectName, out, render, format); },
      [&] { return DefCreateLinkFromClip(protocol, client, doc, objectName, out, render, format); });
}

OLESTATUS OleLoadFromStream(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                            LPCSTR objectName, LPOLEOBJECT FAR* out) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!stream || !stream->lpstbl) return OLE_ERROR_STREAM;
  DWORD version, type;
  std::string cls;
  // The class must be known before a handler can be chosen, so this part is read here, and the
  // creation function finds the stream just behind it.
  if (!GetDword(stream, &version) || version != kStreamVersion || !GetDword(stream, &type) ||
      !GetString(stream, &cls) || cls.empty())
    return OLE_ERROR_STREAM;
  // Passes the class name through the creation call. It is deleted afterwards, when
  // DefLoadFromStream has long copied the name.
  ATOM atom = GlobalAddAtom(cls.c_str());
  if (!atom) return OLE_ERROR_MEMORY;
  OLESTATUS st = CreateThrough<DLLLOADFROMSTREAMPROC>(
      cls, "DllLoadFromStream", out,
      [&](DLLLOADFROMSTREAMPROC p) { return p(stream, protocol, client, doc, objectName, out, LONG(type), atom, 0); },
      [&] { return DefLoadFromStream(stream, protocol, client, doc, objectName, out, LONG(type), atom, 0); });
  GlobalDeleteAtom(atom);
  return st;
}

OLESTATUS OleCreateFromNative(LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc, LPCSTR objectName,
                              HGLOBAL native, LPOLEOBJECT FAR* out) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!client || !className || !*className) return OLE_ERROR_HANDLE;
  if (!native || !GlobalSize(native)) return OLE_ERROR_BLANK;
  // The object gets its own copy, so the caller still owns native and must free it.
  HGLOBAL copy = CopyBlock(native);
  if (!copy) return OLE_ERROR_MEMORY;
  ClientObject* o = NewObject(client, className, doc, objectName);
  o->native = copy;
  *out = &o->base;
  return OLE_OK;
}

OLESTATUS OleActivate(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus, HWND window, const RECT FAR* bounds) {
  // Calls go through the object's table, so a method an object handler has replaced is the one
  // that runs. TableOf gives null for an object that is not live.
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->Activate(object, verb, show, takeFocus, window, bounds) : OLE_ERROR_OBJECT;
}

OLESTATUS OleGetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE FAR* out) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = HANDLE();
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->GetData(object, format, out) : OLE_ERROR_OBJECT;
}

OLESTATUS OleSetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data) {
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->SetData(object, format, data) : OLE_ERROR_OBJECT;
}

OLECLIPFORMAT OleEnumFormats(LPOLEOBJECT object, OLECLIPFORMAT format) {
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->EnumFormats(object, format) : 0;
}

OLESTATUS OleDraw(LPOLEOBJECT object, HDC dc, const RECT FAR* bounds, const RECT FAR* windowBounds, HDC formatDc) {
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->Draw(object, dc, bounds, windowBounds, formatDc) : OLE_ERROR_OBJECT;
}

OLESTATUS OleQueryBounds(LPOLEOBJECT object, RECT FAR* bounds) {
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->QueryBounds(object, bounds) : OLE_ERROR_OBJECT;
}

OLESTATUS OleQueryType(LPOLEOBJECT object, LONG FAR* type) {
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->QueryType(object, type) : OLE_ERROR_OBJECT;
}

OLESTATUS OleQueryName(LPOLEOBJECT object, LPSTR name, UINT FAR* size) {
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->QueryName(object, name, size) : OLE_ERROR_OBJECT;
}

OLESTATUS OleSaveToStream(LPOLEOBJECT object, LPOLESTREAM stream) {
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->SaveToStream(object, stream) : OLE_ERROR_OBJECT;
}

HGLOBAL OleQueryNative(LPOLEOBJECT object) {
  ClientObject* o = LiveObject(object);
  // Returns the kept block itself, not a copy. It belongs to the object and is replaced when newer
  // data arrives, so the caller must neither free it nor hold on to it.
  return o ? o->native : HGLOBAL();
}

OLESTATUS OleClose(LPOLEOBJECT object) {
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->Close(object) : OLE_ERROR_OBJECT;
}

namespace {
// Frees the object through its table; the handler that made it is let go
// once its own method has returned.
OLESTATUS EndObject(LPOLEOBJECT object, OLESTATUS(CALLBACK* OLEOBJECTVTBL::*method)(LPOLEOBJECT)) {
  ClientObject* o = LiveObject(object);
  if (!o) return OLE_ERROR_OBJECT;
  // Read beforehand, because the method normally frees the object.
  HINSTANCE handler = o->handlerModule;
  OLESTATUS st = (object->lpvtbl->*method)(object);
  // Unloading waits until the method has returned, since its code may lie in that very module. If
  // the object survived, it still needs the handler.
  if (handler && !Live(o)) FreeLibrary(handler);
  return st;
}
}  // namespace

OLESTATUS OleRelease(LPOLEOBJECT object) { return EndObject(object, &OLEOBJECTVTBL::Release); }
OLESTATUS OleDelete(LPOLEOBJECT object) { return EndObject(object, &OLEOBJECTVTBL::Delete); }

OLESTATUS OleQueryReleaseStatus(LPOLEOBJECT object) {
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->QueryReleaseStatus(object) : OLE_ERROR_OBJECT;
}

OLESTATUS OleQueryReleaseError(LPOLEOBJECT object) {
  OLEOBJECTVTBL* t = TableOf(object);
  return t ? t->QueryReleaseError(object) : OLE_ERROR_OBJECT;
}

BOOL OleIsDcMeta(HDC dc) { return dc && GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE; }

HMETAFILE SetMetaFileBitsBetter(HGLOBAL bits) { return SetMetaFileBits(bits); }

void OleTestReset() {
  Library& lib = Lib();
  // Works on a copy of the list, since FreeObject erases from the original.
  for (ClientObject* o : std::vector<ClientObject*>(lib.objects)) {
    HINSTANCE handler = o->handlerModule;
    FreeObject(o);
    if (handler) FreeLibrary(handler);
  }
  lib.servers.clear();
  lib.documents.clear();
  lib.clientDocs.clear();
  // The owed releases are dropped without being run, and the servers and clients are not called.
  // nextHandle is not set back, so handles from before the reset stay unknown.
  lib.releases.clear();
  lib.holdReleases = false;
}

// Concerns the releases only; OleUnblockServer still runs waiting requests while they are held.
void OleTestHoldReleases(BOOL hold) { Lib().holdReleases = hold != FALSE; }
