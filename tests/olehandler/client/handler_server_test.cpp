// The creation entries that reach the class's server: a small server in
// the client's process serves one drawing and counts the formats it is
// asked for, which shows the render option each entry passed on.
#include <map>

#include "handler_fixture.h"

namespace handlertest {
namespace {

// What the callbacks below serve from. The library is given the addresses of server, doc and
// object, so the instance must stay in place while it is registered. A refused request is counted
// in asked too.
struct FakeServer {
  OLESERVER server;
  OLESERVERDOC doc;
  OLEOBJECT object;
  std::map<OLECLIPFORMAT, int> asked;
  Bytes form = DrawingForm(0, 1151, 0, 575);
  OLESTATUS nativeStatus = OLE_OK;  // what asking for Native answers
};
// The callbacks find the running test's server through this pointer, so it must be set before the
// library can call any of them.
FakeServer* g_server = nullptr;

// Open, create, create from template and edit all end here with the same document, so a made
// object and one read from a file show the same drawing.
OLESTATUS CALLBACK GiveDoc(LPOLESERVERDOC FAR* out) {
  *out = &g_server->doc;
  return OLE_OK;
}
OLESTATUS CALLBACK ServerOpen(LPOLESERVER, LHSERVERDOC, LPCSTR, LPOLESERVERDOC FAR* out) { return GiveDoc(out); }
OLESTATUS CALLBACK ServerCreate(LPOLESERVER, LHSERVERDOC, LPCSTR, LPCSTR, LPOLESERVERDOC FAR* out) {
  return GiveDoc(out);
}
OLESTATUS CALLBACK ServerFromTemplate(LPOLESERVER, LHSERVERDOC, LPCSTR, LPCSTR, LPCSTR, LPOLESERVERDOC FAR* out) {
  return GiveDoc(out);
}
OLESTATUS CALLBACK ServerDone(LPOLESERVER) { return OLE_OK; }
OLESTATUS CALLBACK ServerExecute(LPOLESERVER, HGLOBAL) { return OLE_ERROR_COMMAND; }
// The table is positional. ServerCreate stands in both the create and the edit slot, which share a
// signature, and ServerDone in both exit and release.
OLESERVERVTBL g_serverTable{ServerOpen, ServerCreate, ServerFromTemplate, ServerCreate, ServerDone, ServerDone,
                            ServerExecute};

OLESTATUS CALLBACK DocDone(LPOLESERVERDOC) { return OLE_OK; }
OLESTATUS CALLBACK DocNames(LPOLESERVERDOC, LPCSTR, LPCSTR) { return OLE_OK; }
OLESTATUS CALLBACK DocDimensions(LPOLESERVERDOC, const RECT FAR*) { return OLE_OK; }
// The item name is ignored, so a whole document and a named part yield the same object.
OLESTATUS CALLBACK DocObject(LPOLESERVERDOC, LPCSTR, LPOLEOBJECT FAR* out, LPOLECLIENT) {
  *out = &g_server->object;
  return OLE_OK;
}
OLESTATUS CALLBACK DocScheme(LPOLESERVERDOC, const LOGPALETTE FAR*) { return OLE_OK; }
OLESTATUS CALLBACK DocExecute(LPOLESERVERDOC, HGLOBAL) { return OLE_ERROR_COMMAND; }
// DocDone fills the save, close and release slots, which take the document alone.
OLESERVERDOCVTBL g_docTable{DocDone, DocDone, DocNames, DocDimensions, DocObject, DocDone, DocScheme, DocExecute};

void FAR* CALLBACK ObjectProtocol(LPOLEOBJECT o, LPCSTR) { return o; }
OLESTATUS CALLBACK ObjectDone(LPOLEOBJECT) { return OLE_OK; }
OLESTATUS CALLBACK ObjectShow(LPOLEOBJECT, BOOL) { return OLE_OK; }
OLESTATUS CALLBACK ObjectVerb(LPOLEOBJECT, UINT, BOOL, BOOL) { return OLE_OK; }
// Each successful answer is a newly allocated block. The count goes up before the format is looked
// at, so unsupported formats and refusals leave a trace as well, while out is left untouched for
// them.
OLESTATUS CALLBACK ObjectGetData(LPOLEOBJECT, OLECLIPFORMAT format, HANDLE FAR* out) {
  ++g_server->asked[format];
  if (format == RegisterClipboardFormat("Native")) {
    if (g_server->nativeStatus != OLE_OK) return g_server->nativeStatus;
    *out = BlockOf(g_server->form);
  }
  else if (format == CF_METAFILEPICT) *out = PictureBlock();
  else return OLE_ERROR_FORMAT;
  return OLE_OK;
}
// The block belongs to the receiver, which has no use for it and frees it.
OLESTATUS CALLBACK ObjectSetData(LPOLEOBJECT, OLECLIPFORMAT, HANDLE data) {
  GlobalFree(data);
  return OLE_OK;
}
OLESTATUS CALLBACK ObjectDevice(LPOLEOBJECT, HGLOBAL) { return OLE_OK; }
OLESTATUS CALLBACK ObjectBounds(LPOLEOBJECT, const RECT FAR*) { return OLE_OK; }
// An enumeration passes the previous format back in: 0 gives Native, Native gives the picture, and
// the picture or anything else gives 0, the end.
OLECLIPFORMAT CALLBACK ObjectFormats(LPOLEOBJECT, OLECLIPFORMAT format) {
  UINT native = RegisterClipboardFormat("Native");
  if (format == 0) return native;
  return format == native ? CF_METAFILEPICT : 0;
}
OLESTATUS CALLBACK ObjectScheme(LPOLEOBJECT, const LOGPALETTE FAR*) { return OLE_OK; }
// A server fills the first ten methods.
OLEOBJECTVTBL ServerObjectTable() {
  // Value initialisation leaves the slots after the ten filled here null.
  OLEOBJECTVTBL t{};
  t.QueryProtocol = ObjectProtocol;
  t.Release = ObjectDone;
  t.Show = ObjectShow;
  t.DoVerb = ObjectVerb;
  t.GetData = ObjectGetData;
  t.SetData = ObjectSetData;
  t.SetTargetDevice = ObjectDevice;
  t.SetBounds = ObjectBounds;
  t.EnumFormats = ObjectFormats;
  t.SetColorScheme = ObjectScheme;
  return t;
}
OLEOBJECTVTBL g_objectTable = ServerObjectTable();

class HandlerServer : public HandlerClient {
 protected:
  // The base class comes first because it resets the library and opens the client document. Tables
  // and g_server must be in place before registration, after which the library may call in.
  void SetUp() override {
    HandlerClient::SetUp();
    server_.server.lpvtbl = &g_serverTable;
    server_.doc.lpvtbl = &g_docTable;
    server_.object.lpvtbl = &g_objectTable;
    g_server = &server_;
    ASSERT_EQ(OleRegisterServer(kClassName, &server_.server, &handle_, HINSTANCE(), OLE_SERVER_SINGLE), OLE_OK);
  }
  // The base class releases the kept objects first, and callbacks run by that still need g_server,
  // so it is cleared last.
  void TearDown() override {
    HandlerClient::TearDown();
    g_server = nullptr;
  }
  FakeServer server_;
  LHSERVER handle_ = 0;
};

// A link from a file asks for Native in place of the picture; the other
// entries pass the option on unchanged.
TEST_F(HandlerServer, ALinkFromAFileIsMadeWithNativeInsteadOfThePicture) {
  struct Case {
    const char* what;
    bool handler;
    OLEOPT_RENDER render;
    // How often the server should be asked for each format while the link is made. Draw through
    // the handler gives 1 and 0, since Native replaces the picture; without it the counts are 0
    // and 1.
    int nativeAsked, pictureAsked;
  } cases[] = {
      {"draw through the handler", true, olerender_draw, 1, 0},
      {"draw without the handler", false, olerender_draw, 0, 1},
      {"none through the handler", true, olerender_none, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseHandler(c.handler);
    // Counts start afresh for each case. Looking up a format that was not asked for inserts a 0,
    // so the comparisons below need no separate check for a missing entry.
    server_.asked.clear();
    LPOLEOBJECT link;
    ASSERT_EQ(OleCreateLinkFromFile("StdFileEditing", &client_.base, kClassName, "/tmp/plan.kwz", "", doc_, "Link",
                                    &link, c.render, 0),
              OLE_OK);
    EXPECT_EQ(server_.asked[native_], c.nativeAsked);
    EXPECT_EQ(server_.asked[CF_METAFILEPICT], c.pictureAsked);
    // With no handler loaded HandlerEntry gives null, which differs from the link's own Draw, so
    // the comparison is false as that case expects.
    EXPECT_EQ(reinterpret_cast<FARPROC>(link->lpvtbl->Draw) == HandlerEntry("DLLDRAW"), c.handler);
    // Released within the pass rather than kept, so the handler can unload before the next case
    // changes the registration entry.
    OleRelease(link);
  }
}

// Unlike a link from a file, an embedded object asked for with draw has both the picture and
// Native, whether it is created new or from a file.
TEST_F(HandlerServer, EmbeddedObjectsFromTheServerKeepThePictureTheyAskedFor) {
  LPOLEOBJECT made, copied;
  ASSERT_EQ(OleCreate("StdFileEditing", &client_.base, kClassName, doc_, "New", &made, olerender_draw, 0), OLE_OK);
  Keep(made);
  ASSERT_EQ(reinterpret_cast<FARPROC>(made->lpvtbl->EnumFormats), HandlerEntry("DLLENUMFORMATS"));
  // Connected, it lists its server's formats and the private one.
  EXPECT_EQ(Formats(made), (std::vector<OLECLIPFORMAT>{native_, CF_METAFILEPICT, private_}));
  // Closing ends the connection, so the two requests that follow are answered from what the object
  // holds itself.
  ASSERT_EQ(OleClose(made), OLE_OK);
  HANDLE data;
  EXPECT_EQ(OleGetData(made, CF_METAFILEPICT, &data), OLE_OK);
  ASSERT_EQ(OleGetData(made, native_, &data), OLE_OK);
  EXPECT_EQ(BytesOf(data), server_.form);

  ASSERT_EQ(OleCreateFromFile("StdFileEditing", &client_.base, kClassName, "/tmp/plan.kwz", "", doc_, "Copy",
                              &copied, olerender_draw, 0),
            OLE_OK);
  Keep(copied);
  EXPECT_EQ(copied->lpvtbl->QueryOpen(copied), OLE_ERROR_NOT_OPEN) << "the copy is not connected";
  EXPECT_EQ(Formats(copied), (std::vector<OLECLIPFORMAT>{native_, CF_METAFILEPICT, private_}));
  LONG type = 0;
  EXPECT_EQ(OleQueryType(copied, &type), OLE_OK);
  EXPECT_EQ(type, OT_EMBEDDED);
}

// An object whose server is busy is hooked as soon as it exists; a
// creation that fails makes nothing and lets the handler go.
TEST_F(HandlerServer, ObjectsAreHookedWhenMadeOrWaitingAndNotWhenRefused) {
  ASSERT_EQ(OleBlockServer(handle_), OLE_OK);
  LPOLEOBJECT waiting;
  ASSERT_EQ(OleCreate("StdFileEditing", &client_.base, kClassName, doc_, "Later", &waiting, olerender_draw, 0),
            OLE_WAIT_FOR_RELEASE);
  Keep(waiting);
  EXPECT_EQ(reinterpret_cast<FARPROC>(waiting->lpvtbl->Draw), HandlerEntry("DLLDRAW"));
  EXPECT_EQ(OleQueryReleaseStatus(waiting), OLE_BUSY);
  // Starts TRUE so that at least one call is made. Each call lets queued requests through and
  // reports whether more remain, and the waiting creation completes on the way.
  BOOL more = TRUE;
  while (more) ASSERT_EQ(OleUnblockServer(handle_, &more), OLE_OK);
  EXPECT_EQ(OleQueryReleaseStatus(waiting), OLE_OK);
  EXPECT_EQ(OleQueryReleaseError(waiting), OLE_OK);
  // Taken off the list before the release, or TearDown would release it a second time. It is the
  // last hooked object, so the handler must be gone right after.
  Forget(waiting);
  OleRelease(waiting);
  ASSERT_FALSE(GetModuleHandle("QWHANDLE"));

  // A non-null start value shows that the failing call itself clears the pointer.
  LPOLEOBJECT refused = reinterpret_cast<LPOLEOBJECT>(1);
  EXPECT_EQ(OleCreate("StdFileEditing", &client_.base, "NoSuchClass", doc_, "x", &refused, olerender_draw, 0),
            OLE_ERROR_LAUNCH);
  EXPECT_EQ(refused, nullptr);
  // With the server revoked, the class that worked above fails as well. This class has a handler
  // entry, so the last check covers a handler loaded for a creation that then failed.
  ASSERT_EQ(OleRevokeServer(handle_), OLE_OK);
  handle_ = 0;
  EXPECT_EQ(OleCreate("StdFileEditing", &client_.base, kClassName, doc_, "x", &refused, olerender_draw, 0),
            OLE_ERROR_LAUNCH);
  EXPECT_EQ(refused, nullptr);
  EXPECT_FALSE(GetModuleHandle("QWHANDLE"));
}

// A connected object whose server refuses its Native data: drawing says
// blank, measuring passes the server's status on.
TEST_F(HandlerServer, AServerRefusingNativeMakesDrawBlankAndBoundsPassItsStatus) {
  LPOLEOBJECT o;
  ASSERT_EQ(OleCreate("StdFileEditing", &client_.base, kClassName, doc_, "New", &o, olerender_draw, 0), OLE_OK);
  Keep(o);
  // Set only after the creation, which therefore succeeds; the refusal meets the later requests
  // for Native.
  server_.nativeStatus = OLE_ERROR_MEMORY;
  MemoryCanvas canvas(8, 8);
  RECT into{0, 0, 8, 8};
  EXPECT_EQ(OleDraw(o, canvas.dc(), &into, nullptr, HDC()), OLE_ERROR_BLANK);
  // Starting from ones, the zeros checked below show that the rectangle is written even when
  // measuring fails.
  RECT bounds{1, 1, 1, 1};
  EXPECT_EQ(OleQueryBounds(o, &bounds), OLE_ERROR_MEMORY);
  EXPECT_EQ(bounds.right, 0);
  EXPECT_EQ(bounds.bottom, 0);
}

}  // namespace
}  // namespace handlertest
