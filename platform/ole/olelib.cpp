// OLE 1 in the process: the server library's registry of servers and
// documents, and the client library's objects that reach them. The
// client's requests call the server's procedures directly; a blocked
// server's requests wait in its queue. See win16/ole1.h.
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

struct ClientObject;

struct LibDocument {
  LHSERVERDOC handle = 0;
  LHSERVER server = 0;
  LPOLESERVERDOC doc = nullptr;  // null until the server's procedure gave it
  std::string name;
  std::vector<ClientObject*> clients;
  bool openedByLibrary = false;  // made for a client, not registered by the server
};

struct LibServer {
  LHSERVER handle = 0;
  std::string className;
  LPOLESERVER server = nullptr;
  OLE_SERVER_USE use = OLE_SERVER_MULTI;
  bool blocked = false;
  std::deque<std::function<void()>> requests;
};

struct ClientDocument {
  std::string className;
  std::string name;
};

// The proxy client given to the server: it forwards the server's
// notifications to the client's own callback, naming the client's object.
struct ProxyClient {
  OLECLIENT base;
  ClientObject* owner;
};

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
  LHSERVERDOC document = 0;
  LPOLEOBJECT serverObject = nullptr;
  ProxyClient proxy{};
  bool waiting = false;
  OLESTATUS lastError = OLE_OK;
};

struct Library {
  LONG nextHandle = 1;
  std::map<LHSERVER, LibServer> servers;
  std::map<LHSERVERDOC, LibDocument> documents;
  std::map<LHCLIENTDOC, ClientDocument> clientDocs;
  std::vector<ClientObject*> objects;
  // Releases owed to servers whose clients were told OLE_CLOSED, with the
  // server they belong to.
  std::deque<std::pair<LHSERVER, std::function<void()>>> releases;
  bool holdReleases = false;
};

Library& Lib() {
  static Library lib;
  return lib;
}

LibServer* ServerOf(LHSERVER h) {
  auto it = Lib().servers.find(h);
  return it == Lib().servers.end() ? nullptr : &it->second;
}
LibDocument* DocumentOf(LHSERVERDOC h) {
  auto it = Lib().documents.find(h);
  return it == Lib().documents.end() ? nullptr : &it->second;
}
LibServer* ServerOfClass(const std::string& className) {
  for (auto& [h, s] : Lib().servers)
    if (lstrcmpi(s.className.c_str(), className.c_str()) == 0) return &s;
  return nullptr;
}
bool Live(const ClientObject* o) {
  return o && std::find(Lib().objects.begin(), Lib().objects.end(), o) != Lib().objects.end();
}

void FreeNative(ClientObject* o) {
  if (o->native) GlobalFree(o->native);
  o->native = HGLOBAL();
}

HGLOBAL CopyBlock(HGLOBAL from) {
  DWORD bytes = from ? GlobalSize(from) : 0;
  if (!bytes) return HGLOBAL();
  HGLOBAL to = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
  void* d = to ? GlobalLock(to) : nullptr;
  const void* s = GlobalLock(from);
  if (d && s) std::memcpy(d, s, bytes);
  if (s) GlobalUnlock(from);
  if (d) GlobalUnlock(to);
  if (!d || !s) {
    if (to) GlobalFree(to);
    return HGLOBAL();
  }
  return to;
}

// An embedded object's kept Native data becomes the server's current one.
void RefreshNative(ClientObject* o) {
  if (o->linked || !o->serverObject) return;
  UINT native = RegisterClipboardFormat("Native");
  HANDLE data;
  if (o->serverObject->lpvtbl->GetData(o->serverObject, native, &data) != OLE_OK || !data) return;
  FreeNative(o);
  o->native = data;
}

void Disconnect(ClientObject* o) {
  if (LibDocument* d = DocumentOf(o->document)) {
    auto& c = d->clients;
    c.erase(std::remove(c.begin(), c.end(), o), c.end());
  }
  o->document = 0;
  o->serverObject = nullptr;
}

int CALLBACK ProxyCallBack(LPOLECLIENT client, OLE_NOTIFICATION code, LPOLEOBJECT) {
  ClientObject* o = reinterpret_cast<ProxyClient*>(client)->owner;
  if (!Live(o)) return 0;
  if (code == OLE_SAVED || code == OLE_CLOSED) RefreshNative(o);
  int answer = o->client && o->client->lpvtbl ? o->client->lpvtbl->CallBack(o->client, code, &o->base) : 0;
  if (code == OLE_CLOSED && Live(o)) Disconnect(o);
  return answer;
}
OLECLIENTVTBL ProxyTable{ProxyCallBack};

// Tells every connected client of the document that it closed and cuts
// them off; true when there was one.
bool CloseClients(LHSERVERDOC h) {
  LibDocument* d = DocumentOf(h);
  if (!d) return false;
  std::vector<ClientObject*> clients = d->clients;
  for (ClientObject* o : clients) {
    if (!Live(o)) continue;
    if (o->client && o->client->lpvtbl) o->client->lpvtbl->CallBack(o->client, OLE_CLOSED, &o->base);
    if (Live(o)) Disconnect(o);
  }
  return !clients.empty();
}

// Runs a client request now, or queues it while the server is blocked.
OLESTATUS Request(LHSERVER server, ClientObject* o, std::function<OLESTATUS()> work) {
  LibServer* s = ServerOf(server);
  if (!s) return OLE_ERROR_NOT_OPEN;
  if (!s->blocked) return work();
  if (o) o->waiting = true;
  s->requests.push_back([o, work] {
    OLESTATUS status = work();
    if (Live(o)) {
      o->waiting = false;
      o->lastError = status;
    }
  });
  return OLE_WAIT_FOR_RELEASE;
}

LHSERVERDOC NewDocument(LHSERVER server, const std::string& name) {
  LHSERVERDOC h = Lib().nextHandle++;
  LibDocument& d = Lib().documents[h];
  d.handle = h;
  d.server = server;
  d.name = name;
  return h;
}

LibDocument* DocumentNamed(LHSERVER server, const std::string& name) {
  for (auto& [h, d] : Lib().documents)
    if (d.server == server && d.doc && lstrcmpi(d.name.c_str(), name.c_str()) == 0) return &d;
  return nullptr;
}

bool HoldsDocument(LHSERVER server) {
  for (auto& [h, d] : Lib().documents)
    if (d.server == server) return true;
  return false;
}

// The document's names and the object the client asked for; the client is
// connected on success.
OLESTATUS Connect(ClientObject* o, LibDocument& d) {
  LPOLESERVERDOC doc = d.doc;
  LHSERVERDOC h = d.handle;
  // An embedded object's server learns the client's names; a link's
  // document keeps its file name.
  if (!o->linked) {
    OLESTATUS named = doc->lpvtbl->SetHostNames(doc, o->clientApp.c_str(), o->clientDoc.c_str());
    if (named != OLE_OK) return named;
  }
  OLESTATUS st;
  o->proxy = ProxyClient{OLECLIENT{&ProxyTable}, o};
  LPOLEOBJECT object = nullptr;
  st = doc->lpvtbl->GetObject(doc, o->item.c_str(), &object, &o->proxy.base);
  if (st != OLE_OK || !object) return st != OLE_OK ? st : OLE_ERROR_OBJECT;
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
  if (s->use == OLE_SERVER_MULTI && HoldsDocument(server)) return OLE_ERROR_LAUNCH;
  LPOLESERVER srv = s->server;
  LHSERVERDOC h = NewDocument(server, docName);
  LPOLESERVERDOC doc = nullptr;
  OLESTATUS st = call(srv, h, &doc);
  LibDocument* d = DocumentOf(h);
  if (st == OLE_OK && !doc) st = OLE_ERROR_OPEN;
  if (st != OLE_OK || !d) {
    if (d) Lib().documents.erase(h);
    return st != OLE_OK ? st : OLE_ERROR_OPEN;
  }
  d->doc = doc;
  d->openedByLibrary = true;
  return Connect(o, *d);
}

ClientObject* NewObject(LPOLECLIENT client, const std::string& className, LHCLIENTDOC doc, LPCSTR objectName) {
  auto* o = new ClientObject;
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

void FreeObject(ClientObject* o) {
  auto& v = Lib().objects;
  v.erase(std::remove(v.begin(), v.end(), o), v.end());
  FreeNative(o);
  delete o;
}

// The class a file's extension is registered for.
std::string ClassOfFile(const std::string& path) {
  size_t dot = path.find_last_of('.');
  size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  char value[128] = "";
  LONG bytes = sizeof value;
  if (RegQueryValue(HKEY_CLASSES_ROOT, path.substr(dot).c_str(), value, &bytes) != ERROR_SUCCESS) return {};
  return value;
}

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
  LibServer* s = ServerOf(server);
  if (!s) return;
  for (auto& [h, d] : Lib().documents)
    if (d.server == server && !d.clients.empty()) return;
  s->server->lpvtbl->Release(s->server);
}

}  // namespace

// ---- The server library ---------------------------------------------------------------

OLESTATUS OleRegisterServer(LPCSTR className, LPOLESERVER server, LHSERVER FAR* out, HINSTANCE, OLE_SERVER_USE use) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = 0;
  if (!className || !*className) return OLE_ERROR_CLASS;
  if (!server || !server->lpvtbl) return OLE_ERROR_HANDLE;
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

OLESTATUS OleRevokeServer(LHSERVER server) {
  LibServer* s = ServerOf(server);
  if (!s) return OLE_ERROR_HANDLE;
  LPOLESERVER srv = s->server;
  bool owed = false;
  std::vector<LHSERVERDOC> docs;
  for (auto& [h, d] : Lib().documents)
    if (d.server == server) docs.push_back(h);
  for (LHSERVERDOC h : docs) {
    LibDocument* d = DocumentOf(h);
    if (!d) continue;
    LPOLESERVERDOC doc = d->doc;
    bool connected = CloseClients(h);
    Lib().documents.erase(h);
    if (!doc) continue;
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

OLESTATUS OleUnblockServer(LHSERVER server, BOOL FAR* more) {
  if (more) *more = FALSE;
  while (!Lib().holdReleases && !Lib().releases.empty()) {
    auto release = std::move(Lib().releases.front().second);
    Lib().releases.pop_front();
    release();
  }
  LibServer* s = ServerOf(server);
  if (!s) return server ? OLE_ERROR_HANDLE : OLE_OK;
  if (!s->requests.empty()) {
    auto request = std::move(s->requests.front());
    s->requests.pop_front();
    request();
    s = ServerOf(server);
  }
  if (!s) return OLE_OK;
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
  DocumentOf(h)->doc = doc;
  *out = h;
  return OLE_OK;
}

OLESTATUS OleRevokeServerDoc(LHSERVERDOC document) {
  LibDocument* d = DocumentOf(document);
  if (!d) return OLE_ERROR_HANDLE;
  LPOLESERVERDOC doc = d->doc;
  LHSERVER server = d->server;
  bool connected = CloseClients(document);
  Lib().documents.erase(document);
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
  d->name = newName;
  for (ClientObject* o : d->clients)
    if (o->linked) o->path = newName;
  return NotifyClients(document, OLE_RENAMED);
}

OLESTATUS OleSavedServerDoc(LHSERVERDOC document) { return NotifyClients(document, OLE_SAVED); }
OLESTATUS OleRevertServerDoc(LHSERVERDOC document) { return DocumentOf(document) ? OLE_OK : OLE_ERROR_HANDLE; }

// ---- The client library ---------------------------------------------------------------

OLESTATUS OleRegisterClientDoc(LPCSTR className, LPCSTR docName, LONG, LHCLIENTDOC FAR* out) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = 0;
  if (!className || !docName) return OLE_ERROR_NAME;
  LHCLIENTDOC h = Lib().nextHandle++;
  Lib().clientDocs[h] = ClientDocument{className, docName};
  *out = h;
  return OLE_OK;
}

OLESTATUS OleRevokeClientDoc(LHCLIENTDOC doc) { return Lib().clientDocs.erase(doc) ? OLE_OK : OLE_ERROR_HANDLE; }

OLESTATUS OleCreate(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc, LPCSTR objectName,
                    LPOLEOBJECT FAR* out, OLEOPT_RENDER, OLECLIPFORMAT) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!protocol || lstrcmpi(protocol, "StdFileEditing") != 0) return OLE_ERROR_PROTOCOL;
  if (!className || !client) return OLE_ERROR_HANDLE;
  LibServer* s = ServerOfClass(className);
  if (!s) return OLE_ERROR_LAUNCH;
  ClientObject* o = NewObject(client, className, doc, objectName);
  LHSERVER server = s->handle;
  OLESTATUS st = Request(server, o, [o, server] {
    OLESTATUS r = OpenDocument(o, server, o->objectName, [o](LPOLESERVER srv, LHSERVERDOC h, LPOLESERVERDOC* d) {
      return srv->lpvtbl->Create(srv, h, o->className.c_str(), o->objectName.c_str(), d);
    });
    if (r == OLE_OK) r = o->serverObject->lpvtbl->Show(o->serverObject, TRUE);
    return r;
  });
  return Finish(o, st, out);
}

OLESTATUS OleCreateFromTemplate(LPCSTR protocol, LPOLECLIENT client, LPCSTR templatePath, LHCLIENTDOC doc,
                                LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER, OLECLIPFORMAT) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!protocol || lstrcmpi(protocol, "StdFileEditing") != 0) return OLE_ERROR_PROTOCOL;
  if (!templatePath || !client) return OLE_ERROR_HANDLE;
  std::string className = ClassOfFile(templatePath);
  LibServer* s = className.empty() ? nullptr : ServerOfClass(className);
  if (!s) return OLE_ERROR_LAUNCH;
  ClientObject* o = NewObject(client, className, doc, objectName);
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

OLESTATUS OleCreateLinkFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path, LPCSTR item,
                                LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER,
                                OLECLIPFORMAT) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!protocol || lstrcmpi(protocol, "StdFileEditing") != 0) return OLE_ERROR_PROTOCOL;
  if (!path || !*path || !client) return OLE_ERROR_NAME;
  std::string cls = className && *className ? className : ClassOfFile(path);
  LibServer* s = cls.empty() ? nullptr : ServerOfClass(cls);
  if (!s) return OLE_ERROR_LAUNCH;
  ClientObject* o = NewObject(client, cls, doc, objectName);
  o->linked = true;
  o->path = path;
  o->item = item ? item : "";
  LHSERVER server = s->handle;
  OLESTATUS st = Request(server, o, [o, server] {
    // A document the server registered under that name serves the link.
    if (LibDocument* d = DocumentNamed(server, o->path)) return Connect(o, *d);
    return OpenDocument(o, server, o->path, [o](LPOLESERVER srv, LHSERVERDOC h, LPOLESERVERDOC* d) {
      return srv->lpvtbl->Open(srv, h, o->path.c_str(), d);
    });
  });
  return Finish(o, st, out);
}

OLESTATUS OleCreateFromNative(LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc, LPCSTR objectName,
                              HGLOBAL native, LPOLEOBJECT FAR* out) {
  if (!out) return OLE_ERROR_HANDLE;
  *out = nullptr;
  if (!client || !className || !*className) return OLE_ERROR_HANDLE;
  if (!native || !GlobalSize(native)) return OLE_ERROR_BLANK;
  HGLOBAL copy = CopyBlock(native);
  if (!copy) return OLE_ERROR_MEMORY;
  ClientObject* o = NewObject(client, className, doc, objectName);
  o->native = copy;
  *out = &o->base;
  return OLE_OK;
}

OLESTATUS OleActivate(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus, HWND, const RECT FAR*) {
  auto* o = reinterpret_cast<ClientObject*>(object);
  if (!Live(o)) return OLE_ERROR_OBJECT;
  LibServer* s = ServerOfClass(o->className);
  if (!o->serverObject && !s) return OLE_ERROR_LAUNCH;
  LHSERVER server = o->serverObject ? DocumentOf(o->document)->server : s->handle;
  OLESTATUS st = Request(server, o, [o, server, verb, show, takeFocus] {
    if (!o->serverObject) {
      OLESTATUS r;
      if (o->linked) {
        LibDocument* d = DocumentNamed(server, o->path);
        r = d ? Connect(o, *d)
              : OpenDocument(o, server, o->path, [o](LPOLESERVER srv, LHSERVERDOC h, LPOLESERVERDOC* doc) {
                  return srv->lpvtbl->Open(srv, h, o->path.c_str(), doc);
                });
      } else {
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
    return o->serverObject->lpvtbl->DoVerb(o->serverObject, verb, show, takeFocus);
  });
  return st;
}

OLESTATUS OleGetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE FAR* out) {
  auto* o = reinterpret_cast<ClientObject*>(object);
  if (!out) return OLE_ERROR_HANDLE;
  *out = HANDLE();
  if (!Live(o)) return OLE_ERROR_OBJECT;
  if (!o->serverObject) return OLE_ERROR_NOT_OPEN;
  return o->serverObject->lpvtbl->GetData(o->serverObject, format, out);
}

OLESTATUS OleSetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data) {
  auto* o = reinterpret_cast<ClientObject*>(object);
  if (!Live(o)) return OLE_ERROR_OBJECT;
  if (!o->serverObject) return OLE_ERROR_NOT_OPEN;
  return o->serverObject->lpvtbl->SetData(o->serverObject, format, data);
}

OLECLIPFORMAT OleEnumFormats(LPOLEOBJECT object, OLECLIPFORMAT format) {
  auto* o = reinterpret_cast<ClientObject*>(object);
  if (!Live(o) || !o->serverObject) return 0;
  return o->serverObject->lpvtbl->EnumFormats(o->serverObject, format);
}

HGLOBAL OleQueryNative(LPOLEOBJECT object) {
  auto* o = reinterpret_cast<ClientObject*>(object);
  return Live(o) ? o->native : HGLOBAL();
}

OLESTATUS OleClose(LPOLEOBJECT object) {
  auto* o = reinterpret_cast<ClientObject*>(object);
  if (!Live(o)) return OLE_ERROR_OBJECT;
  if (!o->serverObject) return OLE_OK;
  RefreshNative(o);
  LPOLEOBJECT serverObject = o->serverObject;
  LHSERVERDOC h = o->document;
  LibDocument* d = DocumentOf(h);
  LHSERVER server = d ? d->server : 0;
  Disconnect(o);
  serverObject->lpvtbl->Release(serverObject);
  d = DocumentOf(h);
  // The last client of a document the library asked for closes it; a
  // document the server registered itself stays open.
  if (d && d->clients.empty() && d->doc && d->openedByLibrary) d->doc->lpvtbl->Close(d->doc);
  ReleaseServerWhenIdle(server);
  return OLE_OK;
}

OLESTATUS OleRelease(LPOLEOBJECT object) {
  auto* o = reinterpret_cast<ClientObject*>(object);
  if (!Live(o)) return OLE_ERROR_OBJECT;
  OLESTATUS st = OleClose(object);
  if (Live(o)) FreeObject(o);
  return st;
}

OLESTATUS OleQueryReleaseStatus(LPOLEOBJECT object) {
  auto* o = reinterpret_cast<ClientObject*>(object);
  if (!Live(o)) return OLE_ERROR_OBJECT;
  return o->waiting ? OLE_BUSY : OLE_OK;
}

OLESTATUS OleQueryReleaseError(LPOLEOBJECT object) {
  auto* o = reinterpret_cast<ClientObject*>(object);
  return Live(o) ? o->lastError : OLE_ERROR_OBJECT;
}

HMETAFILE SetMetaFileBitsBetter(HGLOBAL bits) { return SetMetaFileBits(bits); }

void OleTestReset() {
  Library& lib = Lib();
  for (ClientObject* o : std::vector<ClientObject*>(lib.objects)) FreeObject(o);
  lib.servers.clear();
  lib.documents.clear();
  lib.clientDocs.clear();
  lib.releases.clear();
  lib.holdReleases = false;
}

void OleTestHoldReleases(BOOL hold) { Lib().holdReleases = hold != FALSE; }
