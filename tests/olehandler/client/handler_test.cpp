// The object handler as a client program meets it: loaded through the
// registration database, its exports, the objects it hooks and the methods
// it puts in their tables, the render options it changes, its formats and
// its private data, and the objects it leaves to the default handler.
#include <algorithm>

#include "handler_fixture.h"

namespace handlertest {
namespace {

TEST_F(HandlerClient, ExportsEveryEntryAtItsOrdinalAndName) {
  HINSTANCE h = LoadLibrary(KWZ_QWHANDLE_LIBRARY);
  ASSERT_GE(UINT(h), 32u);
  const struct {
    WORD ordinal;
    const char* name;
  } entries[] = {{1, "WEP"},
                 {2, "DLLCREATE"},
                 {3, "DLLCREATEFROMCLIP"},
                 {4, "DLLCREATEFROMFILE"},
                 {5, "DLLCREATEFROMTEMPLATE"},
                 {6, "DLLCREATELINKFROMCLIP"},
                 {7, "DLLCREATELINKFROMFILE"},
                 {8, "DLLLOADFROMSTREAM"},
                 {20, "DLLDRAW"},
                 {21, "DLLQUERYBOUNDS"},
                 {22, "DLLENUMFORMATS"},
                 {23, "DLLGETDATA"},
                 {50, "PLAYMETAFILEDITHERED"},
                 {51, "ENUMMETAFILEPROC"}};
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    FARPROC byOrdinal = GetProcAddress(h, MAKEINTRESOURCE(e.ordinal));
    ASSERT_TRUE(byOrdinal);
    EXPECT_EQ(byOrdinal, GetProcAddress(h, e.name));
  }
  EXPECT_EQ(reinterpret_cast<int (*)(int)>(GetProcAddress(h, "WEP"))(0), 1);
  FreeLibrary(h);
}

// The client library loads the handler for the class's objects and lets it
// go with the last of them; without the registration entry the default
// handler alone makes them.
TEST_F(HandlerClient, TheRegistrationEntryLoadsTheHandlerForTheClassesObjects) {
  LPOLEOBJECT first, second;
  ASSERT_EQ(Paste({}, false, olerender_draw, &first), OLE_OK);
  ASSERT_EQ(Paste({}, false, olerender_draw, &second), OLE_OK);
  ASSERT_TRUE(GetModuleHandle("QWHANDLE"));
  EXPECT_EQ(reinterpret_cast<FARPROC>(first->lpvtbl->Draw), HandlerEntry("DLLDRAW"));
  EXPECT_EQ(reinterpret_cast<FARPROC>(first->lpvtbl->QueryBounds), HandlerEntry("DLLQUERYBOUNDS"));
  EXPECT_EQ(reinterpret_cast<FARPROC>(first->lpvtbl->EnumFormats), HandlerEntry("DLLENUMFORMATS"));
  EXPECT_EQ(reinterpret_cast<FARPROC>(first->lpvtbl->GetData), HandlerEntry("DLLGETDATA"));
  // Each object has a table of its own.
  EXPECT_NE(first->lpvtbl, second->lpvtbl);
  Forget(first);
  EXPECT_EQ(OleRelease(first), OLE_OK);
  EXPECT_TRUE(GetModuleHandle("QWHANDLE"));
  // The other object still answers through its own table.
  EXPECT_EQ(Formats(second), (std::vector<OLECLIPFORMAT>{native_, CF_METAFILEPICT, private_}));
  Forget(second);
  EXPECT_EQ(OleDelete(second), OLE_OK);
  EXPECT_FALSE(GetModuleHandle("QWHANDLE"));

  // No entry, or one naming a library that is not there: the default
  // handler alone.
  const char missing[] = "/nonexistent/QWHANDLE.DLL";
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "a missing library" : "no entry");
    UseHandler(false);
    if (named) RegSetValue(HKEY_CLASSES_ROOT, kHandlerKey, REG_SZ, missing, sizeof missing);
    LPOLEOBJECT plain;
    ASSERT_EQ(Paste({}, false, olerender_draw, &plain), OLE_OK);
    EXPECT_FALSE(GetModuleHandle("QWHANDLE"));
    EXPECT_EQ(Formats(plain), (std::vector<OLECLIPFORMAT>{native_, CF_METAFILEPICT}));
  }
}

// Whether an object is made with the picture it asked for or with Native
// in its place: the change needs "draw" and Native on the clipboard, and
// for an embedded object the object type 1.
TEST_F(HandlerClient, CreationFromTheClipboardKeepsNativeInsteadOfThePicture) {
  LPOLEOBJECT keep;
  ASSERT_EQ(Paste({}, false, olerender_none, &keep), OLE_OK);  // loads the handler
  using FromClip = OLESTATUS (*)(LPCSTR, LPOLECLIENT, LHCLIENTDOC, LPCSTR, LPOLEOBJECT*, OLEOPT_RENDER,
                                 OLECLIPFORMAT, LONG);
  using LinkFromClip = OLESTATUS (*)(LPCSTR, LPOLECLIENT, LHCLIENTDOC, LPCSTR, LPOLEOBJECT*, OLEOPT_RENDER,
                                     OLECLIPFORMAT);
  auto fromClip = reinterpret_cast<FromClip>(HandlerEntry("DLLCREATEFROMCLIP"));
  auto linkFromClip = reinterpret_cast<LinkFromClip>(HandlerEntry("DLLCREATELINKFROMCLIP"));
  ASSERT_TRUE(fromClip && linkFromClip);
  struct Case {
    const char* what;
    bool link;
    LONG type;
    OLEOPT_RENDER render;
    bool nativeOnClipboard;
    bool keepsPicture;
    bool keepsNative;
  } cases[] = {
      {"embedded, type 1, draw", false, 1, olerender_draw, true, false, true},
      {"embedded, type 2, draw", false, 2, olerender_draw, true, true, true},
      {"embedded, type 1, none", false, 1, olerender_none, true, false, true},
      {"link, draw, Native there", true, 0, olerender_draw, true, false, true},
      {"link, draw, no Native", true, 0, olerender_draw, false, true, false},
      {"link, none", true, 0, olerender_none, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clip clip;
    clip.native = c.nativeOnClipboard;
    clip.objectLink = true;
    PutOnClipboard(clip);
    ASSERT_TRUE(OpenClipboard(HWND()));
    LPOLEOBJECT o = nullptr;
    OLESTATUS st = c.link ? linkFromClip("StdFileEditing", &client_.base, doc_, "x", &o, c.render, 0)
                          : fromClip("StdFileEditing", &client_.base, doc_, "x", &o, c.render, 0, c.type);
    CloseClipboard();
    ASSERT_EQ(st, OLE_OK);
    HANDLE data;
    EXPECT_EQ(OleGetData(o, CF_METAFILEPICT, &data) == OLE_OK, c.keepsPicture);
    HANDLE native;
    OLESTATUS nativeStatus = OleGetData(o, native_, &native);
    EXPECT_EQ(nativeStatus == OLE_OK && native, c.keepsNative);
    if (c.keepsNative) {
      EXPECT_EQ(BytesOf(native), clip.form);
    }
    OleRelease(o);
  }
}

// Own formats, then the private one once, then 0; an enumeration given up
// halfway does not change the next one.
TEST_F(HandlerClient, FormatsEndWithThePrivateFormatOnceEachTime) {
  LPOLEOBJECT withPicture, nativeOnly, link;
  ASSERT_EQ(Paste({}, false, olerender_draw, &withPicture), OLE_OK);
  ASSERT_EQ(Paste({}, false, olerender_none, &nativeOnly), OLE_OK);
  Clip clip;
  clip.objectLink = true;
  ASSERT_EQ(Paste(clip, true, olerender_draw, &link), OLE_OK);
  const std::vector<OLECLIPFORMAT> picture{native_, CF_METAFILEPICT, private_};
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Formats(withPicture), picture);
    EXPECT_EQ(Formats(nativeOnly), (std::vector<OLECLIPFORMAT>{native_, private_}));
    EXPECT_EQ(Formats(link), (std::vector<OLECLIPFORMAT>{objectLink_, native_, private_}));
  }
  // Two enumerations interleaved, and one left after the private format.
  EXPECT_EQ(OleEnumFormats(withPicture, 0), native_);
  EXPECT_EQ(OleEnumFormats(nativeOnly, 0), native_);
  EXPECT_EQ(OleEnumFormats(withPicture, native_), UINT(CF_METAFILEPICT));
  EXPECT_EQ(OleEnumFormats(nativeOnly, native_), private_);
  EXPECT_EQ(OleEnumFormats(withPicture, CF_METAFILEPICT), private_);
  EXPECT_EQ(Formats(nativeOnly), (std::vector<OLECLIPFORMAT>{native_, private_}));
  EXPECT_EQ(Formats(withPicture), picture);
}

TEST_F(HandlerClient, PrivateDataBeforeAnyMeasurementIsFourZeroWords) {
  LPOLEOBJECT o;
  ASSERT_EQ(Paste({}, false, olerender_draw, &o), OLE_OK);
  HANDLE data;
  ASSERT_EQ(OleGetData(o, private_, &data), OLE_OK);
  ASSERT_TRUE(data);
  EXPECT_EQ(GlobalSize(data), 8u);
  EXPECT_EQ(BytesOf(data), Bytes(8, 0));
  GlobalFree(data);
  // Other formats are the default handler's.
  ASSERT_EQ(OleGetData(o, native_, &data), OLE_OK);
  EXPECT_EQ(BytesOf(data), DrawingForm(0, 1151, 0, 575));
  EXPECT_EQ(OleGetData(o, CF_DIB, &data), OLE_ERROR_NOT_OPEN);
}

// An embedded object whose Native data is not kept: the stream form with
// no Native and a picture.
Bytes EmbeddedWithoutNative() {
  Bytes s;
  Put32(s, 0x0501);
  Put32(s, 2);
  std::string cls = kClassName;
  Put32(s, uint32_t(cls.size() + 1));
  s.insert(s.end(), cls.begin(), cls.end());
  s.push_back(0);
  Put32(s, 0);  // no Native
  HGLOBAL pictureBlock = PictureBlock();
  auto* pict = static_cast<METAFILEPICT*>(GlobalLock(pictureBlock));
  Bytes bits = BytesOf(GetMetaFileBits(pict->hMF));
  GlobalUnlock(pictureBlock);
  Put32(s, CF_METAFILEPICT);
  for (int v : {MM_ANISOTROPIC, 2000, 1000}) Put32(s, uint32_t(v));
  Put32(s, uint32_t(bits.size()));
  s.insert(s.end(), bits.begin(), bits.end());
  return s;
}

TEST_F(HandlerClient, AnObjectWithoutNativeIsDrawnAndMeasuredByTheDefaultHandler) {
  MemoryStream stream{{&g_streamTable}, EmbeddedWithoutNative()};
  LPOLEOBJECT o;
  ASSERT_EQ(OleLoadFromStream(&stream.base, "StdFileEditing", &client_.base, doc_, "Loaded", &o), OLE_OK);
  Keep(o);
  ASSERT_EQ(reinterpret_cast<FARPROC>(o->lpvtbl->Draw), HandlerEntry("DLLDRAW"));
  RECT bounds{1, 1, 1, 1};
  EXPECT_EQ(OleQueryBounds(o, &bounds), OLE_OK);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.right, 2000);
  EXPECT_EQ(bounds.bottom, -1000);

  MemoryCanvas canvas(40, 40);
  RECT into{10, 10, 30, 30};
  EXPECT_EQ(OleDraw(o, canvas.dc(), &into, nullptr, HDC()), OLE_OK);
  EXPECT_EQ(canvas.At(20, 20), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(5, 5), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(35, 20), RGB(255, 255, 255));
}

TEST_F(HandlerClient, AnObjectSavedToAStreamIsHookedAgainWhenLoaded) {
  LPOLEOBJECT o;
  Clip clip;
  clip.form = DrawingForm(-100, 2203, -50, 1101);
  ASSERT_EQ(Paste(clip, false, olerender_draw, &o), OLE_OK);
  MemoryStream stream{{&g_streamTable}, {}};
  ASSERT_EQ(OleSaveToStream(o, &stream.base), OLE_OK);
  LPOLEOBJECT loaded;
  ASSERT_EQ(OleLoadFromStream(&stream.base, "StdFileEditing", &client_.base, doc_, "Again", &loaded), OLE_OK);
  Keep(loaded);
  EXPECT_EQ(reinterpret_cast<FARPROC>(loaded->lpvtbl->GetData), HandlerEntry("DLLGETDATA"));
  HANDLE native;
  ASSERT_EQ(OleGetData(loaded, native_, &native), OLE_OK);
  EXPECT_EQ(BytesOf(native), clip.form);
  EXPECT_EQ(Formats(loaded), (std::vector<OLECLIPFORMAT>{native_, CF_METAFILEPICT, private_}));

  // A stream cut short, or naming no class, makes no object.
  const size_t cuts[] = {0, 6, 12, stream.bytes.size() - 1};
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    MemoryStream part{{&g_streamTable}, Bytes(stream.bytes.begin(), stream.bytes.begin() + long(cut))};
    LPOLEOBJECT none = reinterpret_cast<LPOLEOBJECT>(1);
    EXPECT_EQ(OleLoadFromStream(&part.base, "StdFileEditing", &client_.base, doc_, "Cut", &none), OLE_ERROR_STREAM);
    EXPECT_EQ(none, nullptr);
  }
}

// A linked object of a class whose objects offer no Native is left
// entirely to the default handler.
TEST_F(HandlerClient, ALinkWithoutNativeIsNotHooked) {
  Clip clip;
  clip.native = false;
  clip.objectLink = true;
  LPOLEOBJECT link;
  ASSERT_EQ(Paste(clip, true, olerender_draw, &link), OLE_OK);
  EXPECT_NE(reinterpret_cast<FARPROC>(link->lpvtbl->Draw), HandlerEntry("DLLDRAW"));
  EXPECT_EQ(Formats(link), (std::vector<OLECLIPFORMAT>{objectLink_, CF_METAFILEPICT}));
  RECT bounds;
  EXPECT_EQ(OleQueryBounds(link, &bounds), OLE_OK);
  EXPECT_EQ(bounds.right, 2000);
}

}  // namespace
}  // namespace handlertest
