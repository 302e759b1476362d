// OLE 1: the server library (OLESVR) and the client library (OLECLI), in
// the process.
//
// A server program registers its class with OleRegisterServer and hands the
// library three tables of procedures: the server's (open, create, edit a
// document ...), each document's and each object's. A client program in the
// same process reaches the class's server through the client calls
// (OleCreate, OleCreateLinkFromFile, OleActivate ...); with no server of the
// class registered, they answer OLE_ERROR_LAUNCH. The library calls the
// server's procedures synchronously from inside the client call, unless the
// server is blocked (OleBlockServer): then the request waits in the
// server's queue, the client call answers OLE_WAIT_FOR_RELEASE, and
// OleUnblockServer delivers the requests one at a time (the client reads the
// request's status with OleQueryReleaseError).
//
// Revoking a document or the server that a client is still connected to
// tells the client OLE_CLOSED, and the release the library owes the server
// (the document's or the server's Release procedure) comes later, from the
// next OleUnblockServer; the revocation answers OLE_WAIT_FOR_RELEASE. With
// nobody connected the release is called before the revocation returns.
//
// One server of a class that registered as OLE_SERVER_MULTI serves one
// document at a time: a client request for a new document while the
// server holds another answers OLE_ERROR_LAUNCH (a second instance would
// be started, which one process cannot do).
//
// The client library's objects carry a method table (OLEOBJECTVTBL, the 39
// methods in their published order) and every client call on an object goes
// through it, so that an object handler's replacements take effect. The
// library fills it with its default handler (the Def functions below): an
// object keeps its Native data (embedded), its link data (linked) and the
// presentation its render option asked for, and draws and measures itself
// from a kept metafile. A class whose registration entry names a handler
// (CLASS\protocol\StdFileEditing\handler) is created and loaded through
// that library's entries DllCreate ... DllLoadFromStream, which take the
// Def functions' arguments; the library stays loaded while objects made by
// it exist.
#pragma once

#include <win16/types.h>

#pragma GCC visibility push(default)

typedef UINT OLESTATUS;
typedef UINT OLECLIPFORMAT;
typedef LONG LHSERVER;
typedef LONG LHSERVERDOC;
typedef LONG LHCLIENTDOC;

#define OLE_OK 0
#define OLE_WAIT_FOR_RELEASE 1
#define OLE_BUSY 2
#define OLE_ERROR_MEMORY 4
#define OLE_ERROR_STREAM 5
#define OLE_ERROR_STATIC 6
#define OLE_ERROR_BLANK 7
#define OLE_ERROR_DRAW 8
#define OLE_ERROR_METAFILE 9
#define OLE_ERROR_CLIPBOARD 11
#define OLE_ERROR_FORMAT 12
#define OLE_ERROR_OBJECT 13
#define OLE_ERROR_PROTOCOL 15
#define OLE_ERROR_HANDLE 18
#define OLE_ERROR_GENERIC 19
#define OLE_ERROR_CLASS 20
#define OLE_ERROR_NOT_LINK 24
#define OLE_ERROR_NAME 29
#define OLE_ERROR_OPEN 33
#define OLE_ERROR_NOT_OPEN 34
#define OLE_ERROR_LAUNCH 35
#define OLE_ERROR_COMMAND 38
#define OLE_ERROR_SETDATA_FORMAT 54

// What a server tells its clients (OLECLIENTVTBL CallBack).
typedef enum {
  OLE_CHANGED = 0,
  OLE_SAVED = 1,
  OLE_CLOSED = 2,
  OLE_RENAMED = 3,
  OLE_QUERY_PAINT = 4,
  OLE_RELEASE = 5,
  OLE_QUERY_RETRY = 6,
} OLE_NOTIFICATION;

typedef enum { OLE_SERVER_MULTI = 0, OLE_SERVER_SINGLE = 1 } OLE_SERVER_USE;
typedef enum { olerender_none = 0, olerender_draw = 1, olerender_format = 2 } OLEOPT_RENDER;
typedef enum { oleupdate_always = 0, oleupdate_onsave = 1, oleupdate_oncall = 2 } OLEOPT_UPDATE;
typedef enum { OLE_NONE = 0 } OLE_RELEASE_METHOD;

// The object types QueryType answers and a stream names.
#define OT_LINK 1L
#define OT_EMBEDDED 2L
#define OT_STATIC 3L

struct OLESERVER;
struct OLESERVERDOC;
struct OLEOBJECT;
struct OLECLIENT;
struct OLESTREAM;
typedef OLESERVER FAR* LPOLESERVER;
typedef OLESERVERDOC FAR* LPOLESERVERDOC;
typedef OLEOBJECT FAR* LPOLEOBJECT;
typedef OLECLIENT FAR* LPOLECLIENT;
typedef OLESTREAM FAR* LPOLESTREAM;
struct LOGPALETTE;

// The server's procedures, in slot order.
struct OLESERVERVTBL {
  OLESTATUS(CALLBACK* Open)(LPOLESERVER, LHSERVERDOC, LPCSTR path, LPOLESERVERDOC FAR* out);
  OLESTATUS(CALLBACK* Create)(LPOLESERVER, LHSERVERDOC, LPCSTR className, LPCSTR docName, LPOLESERVERDOC FAR* out);
  OLESTATUS(CALLBACK* CreateFromTemplate)(LPOLESERVER, LHSERVERDOC, LPCSTR className, LPCSTR docName,
                                          LPCSTR templatePath, LPOLESERVERDOC FAR* out);
  OLESTATUS(CALLBACK* Edit)(LPOLESERVER, LHSERVERDOC, LPCSTR className, LPCSTR docName, LPOLESERVERDOC FAR* out);
  OLESTATUS(CALLBACK* Exit)(LPOLESERVER);
  OLESTATUS(CALLBACK* Release)(LPOLESERVER);
  OLESTATUS(CALLBACK* Execute)(LPOLESERVER, HGLOBAL commands);
};
struct OLESERVER {
  OLESERVERVTBL FAR* lpvtbl;
};

// A document's procedures, in slot order.
struct OLESERVERDOCVTBL {
  OLESTATUS(CALLBACK* Save)(LPOLESERVERDOC);
  OLESTATUS(CALLBACK* Close)(LPOLESERVERDOC);
  OLESTATUS(CALLBACK* SetHostNames)(LPOLESERVERDOC, LPCSTR clientName, LPCSTR docName);
  OLESTATUS(CALLBACK* SetDocDimensions)(LPOLESERVERDOC, const RECT FAR* bounds);
  OLESTATUS(CALLBACK* GetObject)(LPOLESERVERDOC, LPCSTR item, LPOLEOBJECT FAR* out, LPOLECLIENT client);
  OLESTATUS(CALLBACK* Release)(LPOLESERVERDOC);
  OLESTATUS(CALLBACK* SetColorScheme)(LPOLESERVERDOC, const LOGPALETTE FAR* palette);
  OLESTATUS(CALLBACK* Execute)(LPOLESERVERDOC, HGLOBAL commands);
};
struct OLESERVERDOC {
  OLESERVERDOCVTBL FAR* lpvtbl;
};

// An object's procedures, in slot order. A server fills the first ten for
// the objects it gives the library; the client library's objects use all.
struct OLEOBJECTVTBL {
  void FAR*(CALLBACK* QueryProtocol)(LPOLEOBJECT, LPCSTR protocol);
  OLESTATUS(CALLBACK* Release)(LPOLEOBJECT);
  OLESTATUS(CALLBACK* Show)(LPOLEOBJECT, BOOL takeFocus);
  OLESTATUS(CALLBACK* DoVerb)(LPOLEOBJECT, UINT verb, BOOL show, BOOL takeFocus);
  OLESTATUS(CALLBACK* GetData)(LPOLEOBJECT, OLECLIPFORMAT format, HANDLE FAR* out);
  OLESTATUS(CALLBACK* SetData)(LPOLEOBJECT, OLECLIPFORMAT format, HANDLE data);
  OLESTATUS(CALLBACK* SetTargetDevice)(LPOLEOBJECT, HGLOBAL device);
  OLESTATUS(CALLBACK* SetBounds)(LPOLEOBJECT, const RECT FAR* bounds);
  OLECLIPFORMAT(CALLBACK* EnumFormats)(LPOLEOBJECT, OLECLIPFORMAT format);
  OLESTATUS(CALLBACK* SetColorScheme)(LPOLEOBJECT, const LOGPALETTE FAR* palette);
  OLESTATUS(CALLBACK* Delete)(LPOLEOBJECT);
  OLESTATUS(CALLBACK* SetHostNames)(LPOLEOBJECT, LPCSTR clientName, LPCSTR docName);
  OLESTATUS(CALLBACK* SaveToStream)(LPOLEOBJECT, LPOLESTREAM stream);
  OLESTATUS(CALLBACK* Clone)(LPOLEOBJECT, LPOLECLIENT, LHCLIENTDOC, LPCSTR objectName, LPOLEOBJECT FAR* out);
  OLESTATUS(CALLBACK* CopyFromLink)(LPOLEOBJECT, LPOLECLIENT, LHCLIENTDOC, LPCSTR objectName, LPOLEOBJECT FAR* out);
  OLESTATUS(CALLBACK* Equal)(LPOLEOBJECT, LPOLEOBJECT other);
  OLESTATUS(CALLBACK* CopyToClipboard)(LPOLEOBJECT);
  OLESTATUS(CALLBACK* Draw)(LPOLEOBJECT, HDC dc, const RECT FAR* bounds, const RECT FAR* windowBounds, HDC formatDc);
  OLESTATUS(CALLBACK* Activate)(LPOLEOBJECT, UINT verb, BOOL show, BOOL takeFocus, HWND window,
                                const RECT FAR* bounds);
  OLESTATUS(CALLBACK* Execute)(LPOLEOBJECT, HGLOBAL commands, UINT reserved);
  OLESTATUS(CALLBACK* Close)(LPOLEOBJECT);
  OLESTATUS(CALLBACK* Update)(LPOLEOBJECT);
  OLESTATUS(CALLBACK* Reconnect)(LPOLEOBJECT);
  OLESTATUS(CALLBACK* ObjectConvert)(LPOLEOBJECT, LPCSTR protocol, LPOLECLIENT, LHCLIENTDOC, LPCSTR objectName,
                                     LPOLEOBJECT FAR* out);
  OLESTATUS(CALLBACK* GetLinkUpdateOptions)(LPOLEOBJECT, OLEOPT_UPDATE FAR* out);
  OLESTATUS(CALLBACK* SetLinkUpdateOptions)(LPOLEOBJECT, OLEOPT_UPDATE options);
  OLESTATUS(CALLBACK* Rename)(LPOLEOBJECT, LPCSTR newName);
  OLESTATUS(CALLBACK* QueryName)(LPOLEOBJECT, LPSTR name, UINT FAR* size);
  OLESTATUS(CALLBACK* QueryType)(LPOLEOBJECT, LONG FAR* type);
  OLESTATUS(CALLBACK* QueryBounds)(LPOLEOBJECT, RECT FAR* bounds);
  OLESTATUS(CALLBACK* QuerySize)(LPOLEOBJECT, DWORD FAR* size);
  OLESTATUS(CALLBACK* QueryOpen)(LPOLEOBJECT);
  OLESTATUS(CALLBACK* QueryOutOfDate)(LPOLEOBJECT);
  OLESTATUS(CALLBACK* QueryReleaseStatus)(LPOLEOBJECT);
  OLESTATUS(CALLBACK* QueryReleaseError)(LPOLEOBJECT);
  OLE_RELEASE_METHOD(CALLBACK* QueryReleaseMethod)(LPOLEOBJECT);
  OLESTATUS(CALLBACK* RequestData)(LPOLEOBJECT, OLECLIPFORMAT format);
  OLESTATUS(CALLBACK* ObjectLong)(LPOLEOBJECT, UINT flags, LONG FAR* value);
  OLESTATUS(CALLBACK* ChangeData)(LPOLEOBJECT, HANDLE data, LPOLECLIENT, BOOL deleteData);
};
struct OLEOBJECT {
  OLEOBJECTVTBL FAR* lpvtbl;
};

struct OLECLIENTVTBL {
  int(CALLBACK* CallBack)(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT);
};
struct OLECLIENT {
  OLECLIENTVTBL FAR* lpvtbl;
};

// The client's stream: Get and Put answer the bytes moved.
struct OLESTREAMVTBL {
  DWORD(CALLBACK* Get)(LPOLESTREAM, void FAR* buffer, DWORD bytes);
  DWORD(CALLBACK* Put)(LPOLESTREAM, const void FAR* buffer, DWORD bytes);
};
struct OLESTREAM {
  OLESTREAMVTBL FAR* lpstbl;
};

// ---- The server library -------------------------------------------------------
OLESTATUS OleRegisterServer(LPCSTR className, LPOLESERVER server, LHSERVER FAR* out, HINSTANCE instance,
                            OLE_SERVER_USE use);
OLESTATUS OleRevokeServer(LHSERVER server);
OLESTATUS OleBlockServer(LHSERVER server);
// Delivers one waiting request (and any release the library owes); more
// tells whether further requests wait. The server stays blocked until its
// queue is empty.
OLESTATUS OleUnblockServer(LHSERVER server, BOOL FAR* more);
OLESTATUS OleRegisterServerDoc(LHSERVER server, LPCSTR docName, LPOLESERVERDOC doc, LHSERVERDOC FAR* out);
OLESTATUS OleRevokeServerDoc(LHSERVERDOC doc);
OLESTATUS OleRenameServerDoc(LHSERVERDOC doc, LPCSTR newName);
OLESTATUS OleSavedServerDoc(LHSERVERDOC doc);
OLESTATUS OleRevertServerDoc(LHSERVERDOC doc);

// ---- The client library -------------------------------------------------------
OLESTATUS OleRegisterClientDoc(LPCSTR className, LPCSTR docName, LONG reserved, LHCLIENTDOC FAR* out);
OLESTATUS OleRevokeClientDoc(LHCLIENTDOC doc);
// A new embedded object of the class: the server makes a document
// (Create), is told the client's names and shows the object.
OLESTATUS OleCreate(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc, LPCSTR objectName,
                    LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format);
// The same from a template file, whose extension names the class in the
// registration database.
OLESTATUS OleCreateFromTemplate(LPCSTR protocol, LPOLECLIENT client, LPCSTR templatePath, LHCLIENTDOC doc,
                                LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                                OLECLIPFORMAT format);
// A link to the file (item empty for the whole document).
OLESTATUS OleCreateLinkFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path, LPCSTR item,
                                LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                                OLECLIPFORMAT format);
// An embedded object of the class from the Native data the client kept:
// nothing reaches the server until OleActivate.
OLESTATUS OleCreateFromNative(LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc, LPCSTR objectName,
                              HGLOBAL native, LPOLEOBJECT FAR* out);
// Runs the verb. An embedded object that is not connected is opened first:
// the server makes a document for editing (Edit) and receives the kept
// Native data.
OLESTATUS OleActivate(LPOLEOBJECT object, UINT verb, BOOL show, BOOL takeFocus, HWND window, const RECT FAR* bounds);
// A connected object hands its server's data, which the caller frees; one
// that is not answers from what it keeps (Native for an embedded object,
// possibly 0; ObjectLink for a link; its presentation), which stays the
// object's, and OLE_ERROR_NOT_OPEN for any other format.
OLESTATUS OleGetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE FAR* out);
OLESTATUS OleSetData(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE data);
OLECLIPFORMAT OleEnumFormats(LPOLEOBJECT object, OLECLIPFORMAT format);
// The Native data the client keeps for an embedded object, brought up to
// date each time the server saves or closes it (0 for a link). The block
// stays the library's.
HGLOBAL OleQueryNative(LPOLEOBJECT object);
// Ends the connection to the server; the object stays.
OLESTATUS OleClose(LPOLEOBJECT object);
// Ends the connection and frees the object.
OLESTATUS OleRelease(LPOLEOBJECT object);
// OLE_OK when the object has no request waiting, else OLE_BUSY.
OLESTATUS OleQueryReleaseStatus(LPOLEOBJECT object);
// The status of the object's last request that waited for the server.
OLESTATUS OleQueryReleaseError(LPOLEOBJECT object);

// An embedded object from the clipboard's Native and OwnerLink (the
// clipboard open); a linked one from its ObjectLink. The render option
// chooses the presentation kept beside: the clipboard's metafile (draw) or
// its data of the format (format).
OLESTATUS OleCreateFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                            LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS OleCreateLinkFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                                LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format);
// An embedded object made from a file by the class's server.
OLESTATUS OleCreateFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path, LPCSTR item,
                            LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                            OLECLIPFORMAT format);
// An object as OleSaveToStream wrote it.
OLESTATUS OleLoadFromStream(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                            LPCSTR objectName, LPOLEOBJECT FAR* out);
OLESTATUS OleSaveToStream(LPOLEOBJECT object, LPOLESTREAM stream);
// Draws the object into the bounds (logical units of the DC).
OLESTATUS OleDraw(LPOLEOBJECT object, HDC dc, const RECT FAR* bounds, const RECT FAR* windowBounds, HDC formatDc);
// The object's size in 0.01 mm as (0, 0, width, -height).
OLESTATUS OleQueryBounds(LPOLEOBJECT object, RECT FAR* bounds);
OLESTATUS OleQueryType(LPOLEOBJECT object, LONG FAR* type);
OLESTATUS OleQueryName(LPOLEOBJECT object, LPSTR name, UINT FAR* size);
// Frees the object as OleRelease does, telling the server it is deleted.
OLESTATUS OleDelete(LPOLEOBJECT object);
// True for a DC that records a metafile.
BOOL OleIsDcMeta(HDC dc);

// ---- The default handler (for object handlers) ----------------------------------
OLESTATUS DefCreate(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc, LPCSTR objectName,
                    LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS DefCreateFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                            LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format, LONG objectType);
OLESTATUS DefCreateFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path, LPCSTR item,
                            LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                            OLECLIPFORMAT format);
OLESTATUS DefCreateFromTemplate(LPCSTR protocol, LPOLECLIENT client, LPCSTR templatePath, LHCLIENTDOC doc,
                                LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                                OLECLIPFORMAT format);
OLESTATUS DefCreateLinkFromClip(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                                LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS DefCreateLinkFromFile(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path, LPCSTR item,
                                LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                                OLECLIPFORMAT format);
// The stream stands after the object's type and class name, which the
// caller read (objectType, classAtom a global atom of the class name).
OLESTATUS DefLoadFromStream(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                            LPCSTR objectName, LPOLEOBJECT FAR* out, LONG objectType, ATOM classAtom,
                            OLECLIPFORMAT format);

// The handler entries' types, bound by name.
typedef OLESTATUS(CALLBACK* DLLCREATEPROC)(LPCSTR, LPOLECLIENT, LPCSTR, LHCLIENTDOC, LPCSTR, LPOLEOBJECT FAR*,
                                           OLEOPT_RENDER, OLECLIPFORMAT);
typedef OLESTATUS(CALLBACK* DLLCREATEFROMCLIPPROC)(LPCSTR, LPOLECLIENT, LHCLIENTDOC, LPCSTR, LPOLEOBJECT FAR*,
                                                   OLEOPT_RENDER, OLECLIPFORMAT, LONG);
typedef OLESTATUS(CALLBACK* DLLCREATEFROMFILEPROC)(LPCSTR, LPOLECLIENT, LPCSTR, LPCSTR, LPCSTR, LHCLIENTDOC,
                                                   LPCSTR, LPOLEOBJECT FAR*, OLEOPT_RENDER, OLECLIPFORMAT);
typedef OLESTATUS(CALLBACK* DLLCREATEFROMTEMPLATEPROC)(LPCSTR, LPOLECLIENT, LPCSTR, LHCLIENTDOC, LPCSTR,
                                                       LPOLEOBJECT FAR*, OLEOPT_RENDER, OLECLIPFORMAT);
typedef OLESTATUS(CALLBACK* DLLCREATELINKFROMCLIPPROC)(LPCSTR, LPOLECLIENT, LHCLIENTDOC, LPCSTR, LPOLEOBJECT FAR*,
                                                       OLEOPT_RENDER, OLECLIPFORMAT);
typedef DLLCREATEFROMFILEPROC DLLCREATELINKFROMFILEPROC;
typedef OLESTATUS(CALLBACK* DLLLOADFROMSTREAMPROC)(LPOLESTREAM, LPCSTR, LPOLECLIENT, LHCLIENTDOC, LPCSTR,
                                                   LPOLEOBJECT FAR*, LONG, ATOM, OLECLIPFORMAT);

// A metafile from its bits, for data handed between programs.
HMETAFILE SetMetaFileBitsBetter(HGLOBAL bits);

// ---- Test hooks -------------------------------------------------------------------
// Forgets every server, document and client object (not calling them).
void OleTestReset();

#pragma GCC visibility pop
