#pragma once
#include <win16/win16.h>
struct NativeBounds { short left, top, right, bottom; };   // drawing units, y up
WORD DrawNative(HDC dc, HDC formatDc, const RECT FAR* bounds, LPCSTR item, HGLOBAL native);
WORD ReadNativeBounds(LPCSTR item, HGLOBAL native, NativeBounds& out);
WORD NativeBoundsToHimetric(RECT FAR* out, HGLOBAL native, LPCSTR item);
int CALLBACK ENUMMETAFILEPROC(HDC dc, HDC referenceDc, HANDLETABLE FAR* table, METARECORD FAR* record,
                              int objectCount, WORD a, WORD b);
int CALLBACK PLAYMETAFILEDITHERED(WORD a, WORD b);
