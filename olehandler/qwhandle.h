// The program's OLE object handler: client programs load it through the
// client library to create, load, draw and measure the program's objects.
// Every object is created by the library's default handler; an embedded
// object, or one offering Native, then gets its own copy of its method
// table in which GetData, EnumFormats, Draw and QueryBounds are the
// handler's, so that it is drawn and measured from its Native data (the
// drawing itself) and offers the program's private format. Each object
// keeps its own table, the default methods it replaced, its enumeration
// state and the bounds last read from its data.
#pragma once

#include <win16/win16.h>
#include <win16/ole1.h>

// The ordinals of the export table (olehandler/exports.cpp).
enum QwhandleOrdinal : WORD {
  QWHANDLE_ORD_WEP = 1,
  QWHANDLE_ORD_DLLCREATE = 2,
  QWHANDLE_ORD_DLLCREATEFROMCLIP = 3,
  QWHANDLE_ORD_DLLCREATEFROMFILE = 4,
  QWHANDLE_ORD_DLLCREATEFROMTEMPLATE = 5,
  QWHANDLE_ORD_DLLCREATELINKFROMCLIP = 6,
  QWHANDLE_ORD_DLLCREATELINKFROMFILE = 7,
  QWHANDLE_ORD_DLLLOADFROMSTREAM = 8,
  QWHANDLE_ORD_DLLDRAW = 20,
  QWHANDLE_ORD_DLLQUERYBOUNDS = 21,
  QWHANDLE_ORD_DLLENUMFORMATS = 22,
  QWHANDLE_ORD_DLLGETDATA = 23,
  QWHANDLE_ORD_PLAYMETAFILEDITHERED = 50,
  QWHANDLE_ORD_ENUMMETAFILEPROC = 51,
};

// The library's start: registers the four clipboard formats; answers 1.
int LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);
int CALLBACK WEP(int exitType);

// The creation entries: the default handler's functions with their own
// arguments, the render option changed to Native where Native is at hand;
// the object made is hooked when the status is 0 or 1.
OLESTATUS CALLBACK DLLCREATE(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LHCLIENTDOC doc,
                             LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS CALLBACK DLLCREATEFROMCLIP(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                                     LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format,
                                     LONG objectType);
OLESTATUS CALLBACK DLLCREATEFROMFILE(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path,
                                     LPCSTR item, LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out,
                                     OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS CALLBACK DLLCREATEFROMTEMPLATE(LPCSTR protocol, LPOLECLIENT client, LPCSTR templatePath, LHCLIENTDOC doc,
                                         LPCSTR objectName, LPOLEOBJECT FAR* out, OLEOPT_RENDER render,
                                         OLECLIPFORMAT format);
OLESTATUS CALLBACK DLLCREATELINKFROMCLIP(LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc, LPCSTR objectName,
                                         LPOLEOBJECT FAR* out, OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS CALLBACK DLLCREATELINKFROMFILE(LPCSTR protocol, LPOLECLIENT client, LPCSTR className, LPCSTR path,
                                         LPCSTR item, LHCLIENTDOC doc, LPCSTR objectName, LPOLEOBJECT FAR* out,
                                         OLEOPT_RENDER render, OLECLIPFORMAT format);
OLESTATUS CALLBACK DLLLOADFROMSTREAM(LPOLESTREAM stream, LPCSTR protocol, LPOLECLIENT client, LHCLIENTDOC doc,
                                     LPCSTR objectName, LPOLEOBJECT FAR* out, LONG objectType, ATOM classAtom,
                                     OLECLIPFORMAT format);

// The four methods a hooked object's table holds instead of the defaults.
OLESTATUS CALLBACK DLLDRAW(LPOLEOBJECT object, HDC dc, const RECT FAR* bounds, const RECT FAR* windowBounds,
                           HDC formatDc);
OLESTATUS CALLBACK DLLQUERYBOUNDS(LPOLEOBJECT object, RECT FAR* bounds);
OLECLIPFORMAT CALLBACK DLLENUMFORMATS(LPOLEOBJECT object, OLECLIPFORMAT format);
OLESTATUS CALLBACK DLLGETDATA(LPOLEOBJECT object, OLECLIPFORMAT format, HANDLE FAR* out);

// True for an embedded object or one whose formats include Native.
bool IsNativeObject(LPOLEOBJECT object);
// Gives an accepted object its own method table with the four methods.
void HookOleObject(LPOLEOBJECT object);
// The item name of a link's ObjectLink data (empty for an embedded
// object): 0, 7 when the data is given without a handle, 4 when it cannot
// be read. At most 39 characters and the terminating zero.
constexpr int kLinkItemChars = 40;
WORD GetLinkItemName(LPOLEOBJECT object, char* item);
