// Loads arbitrary bytes as a client object through the OLE client
// library's stream loader, then draws, measures, enumerates, saves and
// frees what it made, as a client holding such a document would.
#include <win16/win16.h>
#include <win16/ole1.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Input {
  OLESTREAM base;
  const uint8_t* data;
  size_t size;
  size_t at;
};
DWORD CALLBACK Get(LPOLESTREAM s, void FAR* p, DWORD n) {
  auto* in = reinterpret_cast<Input*>(s);
  size_t k = n < in->size - in->at ? n : in->size - in->at;
  if (k) std::memcpy(p, in->data + in->at, k);
  in->at += k;
  return DWORD(k);
}
DWORD CALLBACK Put(LPOLESTREAM, const void FAR*, DWORD n) { return n; }
OLESTREAMVTBL g_streamTable{Get, Put};

int CALLBACK CallBack(LPOLECLIENT, OLE_NOTIFICATION, LPOLEOBJECT) { return 1; }
OLECLIENTVTBL g_clientTable{CallBack};
OLECLIENT g_client{&g_clientTable};

struct Target {
  HDC dc;
  LHCLIENTDOC doc = 0;
  Target() {
    dc = CreateCompatibleDC(HDC());
    SelectObject(dc, CreateBitmap(32, 32, 1, 24, nullptr));
    OleRegisterClientDoc("Fuzz", "fuzz.doc", 0, &doc);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Target t;
  Input in{{&g_streamTable}, data, size, 0};
  LPOLEOBJECT object = nullptr;
  if (OleLoadFromStream(&in.base, "StdFileEditing", &g_client, t.doc, "Fuzz", &object) != OLE_OK || !object)
    return 0;
  RECT bounds{0, 0, 32, 32};
  OleDraw(object, t.dc, &bounds, nullptr, HDC());
  OleQueryBounds(object, &bounds);
  for (OLECLIPFORMAT f = OleEnumFormats(object, 0), n = 0; f && n < 16; f = OleEnumFormats(object, f), ++n) {
    HANDLE h;
    OleGetData(object, f, &h);
  }
  Input out{{&g_streamTable}, nullptr, 0, 0};
  OleSaveToStream(object, &out.base);
  OleRelease(object);
  return 0;
}
