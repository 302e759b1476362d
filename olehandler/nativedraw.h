#pragma once
#include <win16/win16.h>
struct NativeBounds { short left, top, right, bottom; };   // drawing units, y up
// 0 when the metafile was played; 4 when the Native data cannot be locked or has no "OWMF".
// measured, when given, receives the drawing's bounds read for the draw.
WORD DrawNative(HDC dc, HDC formatDc, const RECT FAR* bounds, LPCSTR item, HGLOBAL native,
                NativeBounds* measured = nullptr);
// 0, or 7 when the handle is 0 or cannot be locked (bounds all 0).
WORD ReadNativeBounds(LPCSTR item, HGLOBAL native, NativeBounds& out);
// Fills (0, 0, width, -height) in 0.01 mm; the status of ReadNativeBounds.
// measured, when given, receives the bounds in drawing units when they
// could be read and is left alone otherwise.
WORD NativeBoundsToHimetric(RECT FAR* out, HGLOBAL native, LPCSTR item, NativeBounds* measured = nullptr);
int CALLBACK ENUMMETAFILEPROC(HDC dc, HDC referenceDc, HANDLETABLE FAR* table, METARECORD FAR* record,
                              int objectCount, WORD a, WORD b);
int CALLBACK PLAYMETAFILEDITHERED(WORD a, WORD b);
