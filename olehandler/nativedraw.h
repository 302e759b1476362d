#pragma once
#include <win16/win16.h>
struct NativeBounds { short left, top, right, bottom; };   // drawing units, y up
// 0 when the metafile was played; 4 when the Native data cannot be locked or has no "OWMF".
WORD DrawNative(HDC dc, HDC formatDc, const RECT FAR* bounds, LPCSTR item, HGLOBAL native);
// 0, or 7 when the handle is 0 or cannot be locked (bounds all 0).
WORD ReadNativeBounds(LPCSTR item, HGLOBAL native, NativeBounds& out);
// Fills (0, 0, width, -height) in 0.01 mm; the status of ReadNativeBounds.
WORD NativeBoundsToHimetric(RECT FAR* out, HGLOBAL native, LPCSTR item);
int CALLBACK ENUMMETAFILEPROC(HDC dc, HDC referenceDc, HANDLETABLE FAR* table, METARECORD FAR* record,
                              int objectCount, WORD a, WORD b);
int CALLBACK PLAYMETAFILEDITHERED(WORD a, WORD b);
