// Stand-ins for the handler's drawing of Native data until that unit is
// built: each answers failure, so a client falls back to its own picture
// or sees the blank status.
#include "olehandler/nativedraw.h"

WORD DrawNative(HDC, HDC, const RECT FAR*, LPCSTR, HGLOBAL) { return 4; }

WORD ReadNativeBounds(LPCSTR, HGLOBAL, NativeBounds& out) {
  out = NativeBounds{0, 0, 0, 0};
  return 7;
}

WORD NativeBoundsToHimetric(RECT FAR* out, HGLOBAL, LPCSTR) {
  if (out) *out = RECT{0, 0, 0, 0};
  return 7;
}

int CALLBACK ENUMMETAFILEPROC(HDC, HDC, HANDLETABLE FAR*, METARECORD FAR*, int, WORD, WORD) { return 0; }

int CALLBACK PLAYMETAFILEDITHERED(WORD, WORD) { return 0; }
