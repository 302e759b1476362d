// The client library's default handler, which makes every object the
// handler hooks and answers for those it does not: its method table, its
// refusals, the stream form and the calls on an object already freed.
#include "handler_fixture.h"

namespace handlertest {
namespace {

// Switches the client fixture to the library's own handler for each test here, after the base
// setup has run.
class DefaultHandler : public HandlerClient {
 protected:
  void SetUp() override {
    HandlerClient::SetUp();
    UseHandler(false);
  }
};

TEST_F(DefaultHandler, EveryOneOfTheThirtyNineMethodsIsThere) {
  // The table has to be exactly 39 pointers wide. The loop below reads it as a plain array of
  // pointers, which would run past its end or miss slots if the struct had another size.
  static_assert(sizeof(OLEOBJECTVTBL) == 39 * sizeof(void*));
  LPOLEOBJECT o;
  ASSERT_EQ(Paste({}, false, olerender_draw, &o), OLE_OK);
  auto* slots = reinterpret_cast<void* const*>(o->lpvtbl);
  for (int i = 0; i < 39; ++i) EXPECT_TRUE(slots[i]) << "slot " << i;
  // The published order, by what the slots answer.
  EXPECT_EQ(o->lpvtbl->QueryProtocol(o, "StdFileEditing"), o);
  EXPECT_EQ(o->lpvtbl->QueryProtocol(o, "Static"), nullptr);
  LONG type = 0;
  EXPECT_EQ(o->lpvtbl->QueryType(o, &type), OLE_OK);
  EXPECT_EQ(type, OT_EMBEDDED);
  char name[16];
  UINT size = sizeof name;
  EXPECT_EQ(o->lpvtbl->QueryName(o, name, &size), OLE_OK);
  EXPECT_STREQ(name, "Pasted");
  EXPECT_EQ(o->lpvtbl->Rename(o, "Renamed"), OLE_OK);
  // The size goes in as the room available, so it is set anew before the second query. Four bytes
  // hold three letters and the closing zero, which cuts "Renamed" to "Ren".
  size = 4;
  EXPECT_EQ(OleQueryName(o, name, &size), OLE_OK);
  EXPECT_STREQ(name, "Ren");
  EXPECT_EQ(o->lpvtbl->QueryOpen(o), OLE_ERROR_NOT_OPEN);
  // The object is embedded, so the call is refused for not being a link and the null output
  // pointer does not matter.
  EXPECT_EQ(o->lpvtbl->GetLinkUpdateOptions(o, nullptr), OLE_ERROR_NOT_LINK);
  // What the reference library does not offer says so.
  EXPECT_EQ(o->lpvtbl->Update(o), OLE_ERROR_GENERIC);
  EXPECT_EQ(o->lpvtbl->CopyToClipboard(o), OLE_ERROR_GENERIC);
}

TEST_F(DefaultHandler, CreationFromTheClipboardNeedsItsFormats) {
  struct Case {
    const char* what;
    bool link;
    const char* protocol;
    Clip clip;
    OLEOPT_RENDER render;
    OLECLIPFORMAT format;
    OLESTATUS status;
  } cases[] = {
      {"no Native", false, "StdFileEditing", {false, false, true}, olerender_draw, 0, OLE_ERROR_CLIPBOARD},
      {"a format not there", false, "StdFileEditing", {}, olerender_format, CF_DIB, OLE_ERROR_FORMAT},
      {"no picture leaves none", false, "StdFileEditing", {true, false, false}, olerender_draw, 0, OLE_OK},
      {"another protocol", false, "Static", {}, olerender_draw, 0, OLE_ERROR_PROTOCOL},
      {"a link without ObjectLink", true, "StdFileEditing", {}, olerender_draw, 0, OLE_ERROR_CLIPBOARD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutOnClipboard(c.clip);
    ASSERT_TRUE(OpenClipboard(HWND()));
    // The pointer starts out as a value that is not null. A null after a refused creation was
    // therefore stored by the call, and the check below ties a non-null object to OLE_OK.
    LPOLEOBJECT o = reinterpret_cast<LPOLEOBJECT>(1);
    OLESTATUS st = c.link ? OleCreateLinkFromClip(c.protocol, &client_.base, doc_, "x", &o, c.render, c.format)
                          : OleCreateFromClip(c.protocol, &client_.base, doc_, "x", &o, c.render, c.format);
    CloseClipboard();
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(o != nullptr, st == OLE_OK);
    if (o) OleRelease(o);
  }
}

TEST_F(DefaultHandler, ObjectsWithoutAPictureAreBlankAndFreedObjectsAreRefused) {
  LPOLEOBJECT o;
  // No rendering was asked for, so there is nothing to draw or measure. The status is "blank"
  // while the object lives and changes to "object" once it is released.
  ASSERT_EQ(Paste({}, false, olerender_none, &o), OLE_OK);
  MemoryCanvas canvas(8, 8);
  RECT into{0, 0, 8, 8};
  RECT bounds;
  EXPECT_EQ(OleDraw(o, canvas.dc(), &into, nullptr, HDC()), OLE_ERROR_BLANK);
  EXPECT_EQ(OleQueryBounds(o, &bounds), OLE_ERROR_BLANK);
  Forget(o);
  ASSERT_EQ(OleRelease(o), OLE_OK);
  HANDLE data;
  LONG type;
  EXPECT_EQ(OleDraw(o, canvas.dc(), &into, nullptr, HDC()), OLE_ERROR_OBJECT);
  EXPECT_EQ(OleQueryBounds(o, &bounds), OLE_ERROR_OBJECT);
  EXPECT_EQ(OleGetData(o, native_, &data), OLE_ERROR_OBJECT);
  EXPECT_EQ(OleQueryType(o, &type), OLE_ERROR_OBJECT);
  // This call returns a format and no status, so 0 is its way of refusing a freed object.
  EXPECT_EQ(OleEnumFormats(o, 0), 0u);
  EXPECT_EQ(OleRelease(o), OLE_ERROR_OBJECT);
}

// A link saved to a stream comes back with its document, item and update
// options; its link data names all three.
TEST_F(DefaultHandler, ALinkSurvivesTheStream) {
  // The clipboard offers no Native data here, so the link has to be made from its ObjectLink data.
  Clip clip;
  clip.native = false;
  clip.objectLink = true;
  LPOLEOBJECT link;
  ASSERT_EQ(Paste(clip, true, olerender_draw, &link), OLE_OK);
  ASSERT_EQ(link->lpvtbl->SetLinkUpdateOptions(link, oleupdate_oncall), OLE_OK);
  MemoryStream stream{{&g_streamTable}, {}};
  ASSERT_EQ(OleSaveToStream(link, &stream.base), OLE_OK);
  LPOLEOBJECT loaded;
  ASSERT_EQ(OleLoadFromStream(&stream.base, "StdFileEditing", &client_.base, doc_, "Again", &loaded), OLE_OK);
  Keep(loaded);
  // Starts as a value other than the saved one, so the comparison fails if the call leaves it
  // untouched.
  OLEOPT_UPDATE options = oleupdate_always;
  EXPECT_EQ(loaded->lpvtbl->GetLinkUpdateOptions(loaded, &options), OLE_OK);
  EXPECT_EQ(options, oleupdate_oncall);
  HANDLE data;
  ASSERT_EQ(OleGetData(loaded, objectLink_, &data), OLE_OK);
  // Class, document and item each end in a zero, and one more zero closes the list. The zeros are
  // appended as characters because a single literal would be cut at the first of them.
  const std::string expected = std::string(kClassName) + '\0' + "/tmp/plan.kwz" + '\0' + "Area 1" + '\0' + '\0';
  EXPECT_EQ(BytesOf(data), Bytes(expected.begin(), expected.end()));
  RECT bounds;
  EXPECT_EQ(OleQueryBounds(loaded, &bounds), OLE_OK);
  // The picture's size survives the stream as well. The bottom is negative because y points
  // upwards in these units.
  EXPECT_EQ(bounds.right, 2000);
  EXPECT_EQ(bounds.bottom, -1000);
}

// Builds a string as the stream holds it: a 32-bit length that counts the closing zero, the text,
// then the zero. "abc" gives the length 4, and an empty text gives the length 1 and a single zero
// byte.
Bytes StreamString(const std::string& text) {
  Bytes b;
  Put32(b, uint32_t(text.size() + 1));
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
  return b;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Bytes Dword(uint32_t v) {
  Bytes b;
  Put32(b, v);
  return b;
}

// Streams a client read from its documents are outside data: each fault
// is refused with the stream status and makes no object.
TEST_F(DefaultHandler, AMalformedStreamMakesNoObject) {
  // Version 0x0501, then the object's type, 2 for embedded and 1 for a link, then the class name.
  // Most of the cases below reuse this beginning and go wrong in a later field.
  const Bytes header = Joined({Dword(0x0501), Dword(2), StreamString(kClassName)});
  const Bytes native = Joined({Dword(4), Bytes{1, 2, 3, 4}});
  // The faults are lengths that do not fit the bytes behind them, such as 100 announced with 2
  // present or 4000 with 1, values outside the known ones, and streams that end too early. In the
  // case without a closing zero, the length 3 covers just the letters a, b and c.
  struct Case {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"another version", Joined({Dword(0x0500), Dword(2), StreamString(kClassName), native, Dword(0)})},
      {"an unknown type", Joined({Dword(0x0501), Dword(5), StreamString(kClassName), native, Dword(0)})},
      {"a class name without its zero", Joined({Dword(0x0501), Dword(2), Dword(3), Bytes{'a', 'b', 'c'}})},
      {"a class name longer than the stream", Joined({Dword(0x0501), Dword(2), Dword(4000), Bytes{'a'}})},
      {"a huge Native size", Joined({header, Dword(0x7FFFFFFF)})},
      {"Native cut short", Joined({header, Dword(100), Bytes{1, 2}})},
      {"an unknown presentation", Joined({header, native, Dword(7)})},
      {"a presentation format without a name", Joined({header, native, Dword(1), StreamString(""), native})},
      {"a picture without bits", Joined({header, native, Dword(CF_METAFILEPICT), Dword(8), Dword(1), Dword(1),
                                         Dword(0)})},
      {"a link cut after its document", Joined({Dword(0x0501), Dword(1), StreamString(kClassName),
                                                StreamString("/tmp/plan.kwz")})},
      {"a link with unknown update options", Joined({Dword(0x0501), Dword(1), StreamString(kClassName),
                                                     StreamString("/tmp/plan.kwz"), StreamString(""), Dword(9),
                                                     Dword(0)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new stream for each case, so reading starts at the first byte whatever the previous case
    // consumed.
    MemoryStream stream{{&g_streamTable}, c.stream};
    LPOLEOBJECT o = reinterpret_cast<LPOLEOBJECT>(1);
    EXPECT_EQ(OleLoadFromStream(&stream.base, "StdFileEditing", &client_.base, doc_, "x", &o), OLE_ERROR_STREAM);
    EXPECT_EQ(o, nullptr);
  }
  // The same header with a whole body loads.
  MemoryStream whole{{&g_streamTable}, Joined({header, native, Dword(0)})};
  // The last zero stands where a presentation's format would be and means that none follows. That
  // is a complete object, and its four Native bytes come back unchanged.
  LPOLEOBJECT o = nullptr;
  ASSERT_EQ(OleLoadFromStream(&whole.base, "StdFileEditing", &client_.base, doc_, "x", &o), OLE_OK);
  Keep(o);
  HANDLE data;
  ASSERT_EQ(OleGetData(o, native_, &data), OLE_OK);
  EXPECT_EQ(BytesOf(data), (Bytes{1, 2, 3, 4}));
}

TEST_F(DefaultHandler, OnlyAMetafileDcIsMeta) {
  // A null file name keeps the metafile in memory. Its device context is compared with one that
  // draws to a bitmap and with a null handle.
  HDC meta = CreateMetaFile(nullptr);
  MemoryCanvas canvas(4, 4);
  EXPECT_TRUE(OleIsDcMeta(meta));
  EXPECT_FALSE(OleIsDcMeta(canvas.dc()));
  EXPECT_FALSE(OleIsDcMeta(HDC()));
  // Closing ends the device context and returns the metafile's own handle, which then has to be
  // deleted separately.
  DeleteMetaFile(CloseMetaFile(meta));
}

}  // namespace
}  // namespace handlertest
