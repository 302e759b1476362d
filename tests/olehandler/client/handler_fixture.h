// A client program of the object handler, over the platform alone: it
// registers the handler for the program's class in the registration
// database, puts drawings on the clipboard as the program does (Native,
// OwnerLink, ObjectLink, a picture) and creates objects through the client
// library, which loads the handler by that entry.
#pragma once

#include <gtest/gtest.h>
#include <win16/win16.h>
#include <win16/ole1.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace handlertest {

constexpr char kClassName[] = "OrlavanVexo";
constexpr char kHandlerKey[] = "OrlavanVexo\\protocol\\StdFileEditing\\handler";

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(unsigned(v) >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A drawing's RIFF form holding only its header chunk: the extent xmin,
// xmax, ymin, ymax (drawing units) at bytes 6-13 of the header's body.
inline Bytes DrawingForm(int xmin, int xmax, int ymin, int ymax) {
  Bytes header(6, 0);
  for (int v : {xmin, xmax, ymin, ymax}) Put16(header, v);
  header.resize(32, 0);
  Bytes form;
  PutId(form, "RIFF");
  Put32(form, uint32_t(4 + 8 + header.size()));
  PutId(form, "QWRW");
  PutId(form, "DRHD");
  Put32(form, uint32_t(header.size()));
  form.insert(form.end(), header.begin(), header.end());
  return form;
}

inline HGLOBAL BlockOf(const void* data, size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(bytes));
  void* p = GlobalLock(h);
  std::memcpy(p, data, bytes);
  GlobalUnlock(h);
  return h;
}
inline HGLOBAL BlockOf(const Bytes& b) { return BlockOf(b.data(), b.size()); }
inline HGLOBAL LinkBlock(const std::string& cls, const std::string& doc, const std::string& item) {
  std::string s = cls + '\0' + doc + '\0' + item + '\0' + '\0';
  return BlockOf(s.data(), s.size());
}

inline Bytes BytesOf(HGLOBAL h) {
  Bytes b(h ? GlobalSize(h) : 0);
  if (b.empty()) return b;
  const void* p = GlobalLock(h);
  std::memcpy(b.data(), p, b.size());
  GlobalUnlock(h);
  return b;
}

// A picture of a black rectangle over its whole 2000 x 1000 extent.
inline HGLOBAL PictureBlock(int xExt = 2000, int yExt = 1000) {
  HDC mdc = CreateMetaFile(nullptr);
  SetWindowOrg(mdc, 0, 0);
  SetWindowExt(mdc, 100, 100);
  SelectObject(mdc, GetStockObject(BLACK_BRUSH));
  Rectangle(mdc, 0, 0, 100, 100);
  HMETAFILE mf = CloseMetaFile(mdc);
  METAFILEPICT pict{MM_ANISOTROPIC, xExt, yExt, mf};
  return BlockOf(&pict, sizeof pict);
}

struct TestClient {
  OLECLIENT base;
  static int CALLBACK CallBack(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) { return 1; }
};
inline OLECLIENTVTBL g_clientTable{TestClient::CallBack};

// A memory stream for OleSaveToStream and OleLoadFromStream.
struct MemoryStream {
  OLESTREAM base;
  Bytes bytes;
  size_t at = 0;
  static DWORD CALLBACK Get(LPOLESTREAM s, void FAR* p, DWORD n) {
    auto* m = reinterpret_cast<MemoryStream*>(s);
    DWORD left = DWORD(m->bytes.size() - m->at);
    DWORD k = n < left ? n : left;
    if (k) std::memcpy(p, m->bytes.data() + m->at, k);
    m->at += k;
    return k;
  }
  static DWORD CALLBACK Put(LPOLESTREAM s, const void FAR* p, DWORD n) {
    auto* m = reinterpret_cast<MemoryStream*>(s);
    const auto* c = static_cast<const uint8_t*>(p);
    m->bytes.insert(m->bytes.end(), c, c + n);
    return n;
  }
};
inline OLESTREAMVTBL g_streamTable{MemoryStream::Get, MemoryStream::Put};

// A memory DC over a white bitmap of the screen's depth.
class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height) {
    HDC screen = GetDC(HWND());
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(HWND(), screen);
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  }
  ~MemoryCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

class HandlerClient : public ::testing::Test {
 protected:
  void SetUp() override {
    OleTestReset();
    native_ = RegisterClipboardFormat("Native");
    ownerLink_ = RegisterClipboardFormat("OwnerLink");
    objectLink_ = RegisterClipboardFormat("ObjectLink");
    private_ = RegisterClipboardFormat("OrlavanVexoPrivate");
    UseHandler(true);
    ASSERT_EQ(OleRegisterClientDoc("Client", "client.doc", 0, &doc_), OLE_OK);
  }
  void TearDown() override {
    for (LPOLEOBJECT o : objects_) OleRelease(o);
    OleRevokeClientDoc(doc_);
    OleTestReset();
    UseHandler(false);
  }

  static void UseHandler(bool on) {
    if (on)
      RegSetValue(HKEY_CLASSES_ROOT, kHandlerKey, REG_SZ, KWZ_QWHANDLE_LIBRARY, DWORD(sizeof KWZ_QWHANDLE_LIBRARY));
    else
      RegDeleteKey(HKEY_CLASSES_ROOT, kHandlerKey);
  }

  // The clipboard as the program leaves it after a Copy: Native and
  // OwnerLink, optionally ObjectLink and a picture.
  struct Clip {
    bool native = true;
    bool objectLink = false;
    bool picture = true;
    Bytes form = DrawingForm(0, 1151, 0, 575);
  };
  void PutOnClipboard(const Clip& c) {
    ASSERT_TRUE(OpenClipboard(HWND()));
    EmptyClipboard();
    if (c.native) SetClipboardData(native_, BlockOf(c.form));
    SetClipboardData(ownerLink_, LinkBlock(kClassName, "/tmp/plan.kwz", ""));
    if (c.objectLink) SetClipboardData(objectLink_, LinkBlock(kClassName, "/tmp/plan.kwz", "Area 1"));
    if (c.picture) SetClipboardData(CF_METAFILEPICT, PictureBlock());
    CloseClipboard();
  }

  LPOLEOBJECT Keep(LPOLEOBJECT o) {
    if (o) objects_.push_back(o);
    return o;
  }
  void Forget(LPOLEOBJECT o) { objects_.erase(std::remove(objects_.begin(), objects_.end(), o), objects_.end()); }

  // An object pasted from the clipboard the client way.
  OLESTATUS Paste(const Clip& c, bool link, OLEOPT_RENDER render, LPOLEOBJECT* out, OLECLIPFORMAT format = 0) {
    PutOnClipboard(c);
    EXPECT_TRUE(OpenClipboard(HWND()));
    OLESTATUS st = link ? OleCreateLinkFromClip("StdFileEditing", &client_.base, doc_, "Pasted", out, render, format)
                        : OleCreateFromClip("StdFileEditing", &client_.base, doc_, "Pasted", out, render, format);
    CloseClipboard();
    if (st == OLE_OK) Keep(*out);
    return st;
  }

  std::vector<OLECLIPFORMAT> Formats(LPOLEOBJECT o) {
    std::vector<OLECLIPFORMAT> formats;
    for (OLECLIPFORMAT f = OleEnumFormats(o, 0); f && formats.size() < 16; f = OleEnumFormats(o, f))
      formats.push_back(f);
    return formats;
  }

  // The four words of the private format.
  std::vector<int16_t> PrivateWords(LPOLEOBJECT o) {
    HANDLE data;
    EXPECT_EQ(OleGetData(o, private_, &data), OLE_OK);
    Bytes b = BytesOf(data);
    if (data) GlobalFree(data);
    std::vector<int16_t> words(b.size() / 2);
    std::memcpy(words.data(), b.data(), words.size() * 2);
    return words;
  }

  static FARPROC HandlerEntry(const char* name) {
    HMODULE m = GetModuleHandle("QWHANDLE");
    return m ? GetProcAddress(m, name) : nullptr;
  }

  TestClient client_{{&g_clientTable}};
  LHCLIENTDOC doc_ = 0;
  UINT native_ = 0, ownerLink_ = 0, objectLink_ = 0, private_ = 0;
  std::vector<LPOLEOBJECT> objects_;
};

}  // namespace handlertest
