// The object handler's creation entries, its hook of an object's method
// table and the four methods it puts there. See qwhandle.h.
#include "olehandler/qwhandle.h"

#include <cstring>
#include <map>
#include <memory>

#include "olehandler/nativedraw.h"

namespace {

// The ids of the formats the handler names, registered at the start.
struct HandlerFormats {
  UINT objectLink = 0, ownerLink = 0, native = 0, privateFormat = 0;
};
HandlerFormats g_formats;
HINSTANCE g_instance;

// An object's own state: the table it points at, the default methods that
// table replaced, its enumeration flags and the bounds of its drawing as
// last measured or drawn (zeros before that).
struct HookedObject {
  OLEOBJECTVTBL table{};
  OLEOBJECTVTBL defaults{};
  bool nativeSeen = false;
  bool privateGiven = false;
  NativeBounds bounds{0, 0, 0, 0};
};

std::map<LPOLEOBJECT, std::unique_ptr<HookedObject>>& Hooked() {
  static std::map<LPOLEOBJECT, std::unique_ptr<HookedObject>> objects;
  return objects;
}

HookedObject* RecordOf(LPOLEOBJECT object) {
  auto it = Hooked().find(object);
  return it == Hooked().end() ? nullptr : it->second.get();
}

// An enumeration that never ends is cut off after this many formats.
constexpr int kMostFormats = 1024;

// The object is freed by its default method; its record goes with it.
OLESTATUS EndHooked(LPOLEOBJECT object, OLESTATUS(CALLBACK* OLEOBJECTVTBL::*method)(LPOLEOBJECT)) {
  HookedObject* r = RecordOf(object);
  if (!r) return OLE_ERROR_OBJECT;
  auto defaultMethod = r->defaults.*method;
  OLESTATUS st = defaultMethod(object);
  Hooked().erase(object);
  return st;
}

OLESTATUS CALLBACK ReleaseHooked(LPOLEOBJECT object) { return EndHooked(object, &OLEOBJECTVTBL::Release); }
OLESTATUS CALLBACK DeleteHooked(LPOLEOBJECT object) { return EndHooked(object, &OLEOBJECTVTBL::Delete); }

// Hooks the object a default creation function made when it succeeded or
// waits for its server; its status passes through.
OLESTATUS Hooking(OLESTATUS status, LPOLEOBJECT FAR* out) {
  if ((status == OLE_OK || status == OLE_WAIT_FOR_RELEASE) && out && *out) HookOleObject(*out);
  return status;
}

bool NativeOnClipboard() { return IsClipboardFormatAvailable(g_formats.native) != FALSE; }

// The object's Native data by its saved GetData: the status, the handle
// (possibly 0) through out.
OLESTATUS NativeOf(HookedObject* r, LPOLEOBJECT object, HANDLE* out) {
  *out = HANDLE();
  return r->defaults.GetData(object, g_formats.native, out);
}

}  // namespace

int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  g_instance = instance;
  g_formats.objectLink = RegisterClipboardFormat("ObjectLink");
  g_formats.ownerLink = RegisterClipboardFormat("OwnerLink");
  g_formats.native = RegisterClipboardFormat("Native");
  g_formats.privateFormat = RegisterClipboardFormat("OrlavanVexoPrivate");
  return 1;
}

int CALLBACK WEP(int) { return 1; }

// ---- Creation ------------------------------------------------------------------------

OLESTATUS CALLBACK DLLCREATE(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc,
                             LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  return Hooking(DefCreate(protocol, client, className, doc, objectName, out, render, format), out);
}

OLESTATUS CALLBACK DLLCREATEFROMCLIP(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                                     LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format,
                                     LONG objectType) {
  if (objectType == 1 && render == olerender_draw && NativeOnClipboard()) {
    render = olerender_format;
    format = g_formats.native;
  }
  return Hooking(DefCreateFromClip(protocol, client, doc, objectName, out, render, format, objectType), out);
}

OLESTATUS CALLBACK DLLCREATEFROMFILE(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path,
                                     LPCSTR item, LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out,
                                     OLEOPT_RENDER render, OLECLIPFORMAT format) {
  return Hooking(DefCreateFromFile(protocol, client, className, path, item, doc, objectName, out, render, format),
                 out);
}

OLESTATUS CALLBACK DLLCREATEFROMTEMPLATE(LPCSTR protocol, LPOLECLIENT client, LPCSTR templatePath, LHCLIENTDOC doc,
                                         LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                                         OLECLIPFORMAT format) {
  return Hooking(DefCreateFromTemplate(protocol, client, templatePath, doc, objectName, out, render, format), out);
}

OLESTATUS CALLBACK DLLCREATELINKFROMCLIP(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                                         LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format) {
  if (render == olerender_draw && NativeOnClipboard()) {
    render = olerender_format;
    format = g_formats.native;
  }
  return Hooking(DefCreateLinkFromClip(protocol, client, doc, objectName, out, render, format), out);
}

OLESTATUS CALLBACK DLLCREATELINKFROMFILE(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path,
                                         LPCSTR item, LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out,
                                         OLEOPT_RENDER render, OLECLIPFORMAT format) {
  if (render == olerender_draw) {
    render = olerender_format;
    format = g_formats.native;
  }
  return Hooking(
      DefCreateLinkFromFile(protocol, client, className, path, item, doc, objectName, out, render, format), out);
}

OLESTATUS CALLBACK DLLLOADFROMSTREAM(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                                     LPCSTR objectName, LPOLEOBJECT FAR* out, LONG objectType, ATOM classAtom,
                                     OLECLIPFORMAT format) {
  return Hooking(
      DefLoadFromStream(stream, protocol, client, doc, objectName, out, objectType, classAtom, format), out);
}

// ---- The hook ------------------------------------------------------------------------

bool IsNativeObject(LPOLEOBJECT object) {
  if (!object || !object->lpvtbl) return false;
  OLEOBJECTVTBL* t = object->lpvtbl;
  LONG type = 0;
  if (!t->QueryType || t->QueryType(object, &type) != OLE_OK) return false;
  if (type == OT_EMBEDDED) return true;
  if (!t->EnumFormats) return false;
  OLECLIPFORMAT format = 0;
  for (int i = 0; i < kMostFormats; ++i) {
    format = t->EnumFormats(object, format);
    if (!format) return false;
    if (format == g_formats.native) return true;
  }
  return false;
}

void HookOleObject(LPOLEOBJECT object) {
  if (!IsNativeObject(object)) return;
  auto record = std::make_unique<HookedObject>();
  record->defaults = *object->lpvtbl;
  record->table = *object->lpvtbl;
  record->table.GetData = DLLGETDATA;
  record->table.EnumFormats = DLLENUMFORMATS;
  record->table.Draw = DLLDRAW;
  record->table.QueryBounds = DLLQUERYBOUNDS;
  record->table.Release = ReleaseHooked;
  record->table.Delete = DeleteHooked;
  object->lpvtbl = &record->table;
  Hooked()[object] = std::move(record);
}

WORD GetLinkItemName(LPOLEOBJECT object, char* item) {
  item[0] = 0;
  HookedObject* r = RecordOf(object);
  if (!r) return OLE_ERROR_OBJECT;
  HANDLE link;
  if (r->defaults.GetData(object, g_formats.objectLink, &link) != OLE_OK) return OLE_OK;
  if (!link) return OLE_ERROR_BLANK;
  DWORD size = GlobalSize(link);
  const char* p = size ? static_cast<const char*>(GlobalLock(link)) : nullptr;
  if (!p) return OLE_ERROR_MEMORY;
  // Class name, document name, item name, each ended by a zero.
  DWORD at = 0;
  for (int skip = 0; skip < 2 && at < size; ++skip) {
    while (at < size && p[at]) ++at;
    ++at;
  }
  int n = 0;
  while (at < size && p[at] && n < kLinkItemChars - 1) item[n++] = p[at++];
  item[n] = 0;
  GlobalUnlock(link);
  return OLE_OK;
}

// ---- The methods ---------------------------------------------------------------------

OLESTATUS CALLBACK DLLQUERYBOUNDS(LPOLEOBJECT object, RECT FAR* bounds) {
  HookedObject* r = RecordOf(object);
  if (!bounds) return OLE_ERROR_HANDLE;
  *bounds = RECT{0, 0, 0, 0};
  if (!r) return OLE_ERROR_OBJECT;
  char item[kLinkItemChars];
  if (WORD st = GetLinkItemName(object, item)) return st;
  HANDLE native;
  if (OLESTATUS st = NativeOf(r, object, &native)) return st;
  if (!native) return r->defaults.QueryBounds(object, bounds);
  WORD st = NativeBoundsToHimetric(bounds, native, item, &r->bounds);
  if (st == OLE_ERROR_BLANK) *bounds = RECT{0, 0, 318, -318};
  return st;
}

OLESTATUS CALLBACK DLLDRAW(LPOLEOBJECT object, HDC dc, const RECT FAR* bounds, const RECT FAR* windowBounds,
                           HDC formatDc) {
  HookedObject* r = RecordOf(object);
  if (!r) return OLE_ERROR_OBJECT;
  char item[kLinkItemChars];
  if (GetLinkItemName(object, item) != OLE_OK) return OLE_ERROR_BLANK;
  HANDLE native;
  if (NativeOf(r, object, &native) != OLE_OK) return OLE_ERROR_BLANK;
  if (!native) return r->defaults.Draw(object, dc, bounds, windowBounds, formatDc);
  return DrawNative(dc, formatDc, bounds, item, native, &r->bounds);
}

// The object's own formats, then the private format once when Native was
// among them. A new enumeration (previous format 0) starts with clear
// flags, so one given up halfway does not change the next.
OLECLIPFORMAT CALLBACK DLLENUMFORMATS(LPOLEOBJECT object, OLECLIPFORMAT format) {
  HookedObject* r = RecordOf(object);
  if (!r) return 0;
  if (format == 0) r->nativeSeen = r->privateGiven = false;
  OLECLIPFORMAT answer = 0;
  if (r->defaults.EnumFormats) {
    answer = r->defaults.EnumFormats(object, format);
    if (format == g_formats.native) r->nativeSeen = true;
    if (format == g_formats.privateFormat) r->privateGiven = true;
  }
  if (answer == 0 && r->nativeSeen && !r->privateGiven) {
    answer = g_formats.privateFormat;
    r->privateGiven = true;
  }
  if (answer == 0) r->nativeSeen = r->privateGiven = false;
  return answer;
}

// The private format: the bounds of the object's drawing as last measured
// or drawn, as xmin, xmax, ymin, ymax in drawing units.
OLESTATUS CALLBACK DLLGETDATA(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE FAR* out) {
  HookedObject* r = RecordOf(object);
  if (!out) return OLE_ERROR_HANDLE;
  *out = HANDLE();
  if (!r) return OLE_ERROR_OBJECT;
  if (format != g_formats.privateFormat) return r->defaults.GetData(object, format, out);
  HGLOBAL block = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
  if (!block) return OLE_ERROR_FORMAT;
  *out = block;
  auto* words = static_cast<int16_t*>(GlobalLock(block));
  if (!words) return OLE_OK;
  const NativeBounds& b = r->bounds;
  const int16_t box[4] = {b.left, b.right, b.bottom, b.top};
  std::memcpy(words, box, sizeof box);
  GlobalUnlock(block);
  return OLE_OK;
}
