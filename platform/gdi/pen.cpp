// Pens: a style, a width in logical units (0 and 1 draw one device pixel)
// and a colour. Styled pens wider than one pixel draw solid, as on Win16.
#include "gdi/gdi_internal.h"

#include <cstdlib>

using namespace gdi;

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  uint16_t h = NewObj(OBJ_PEN);
  if (!h) return HPEN();
  Obj(h, OBJ_PEN)->pen.lp = LOGPEN{static_cast<UINT>(style), {std::abs(width), 0}, color};
  return HPEN(h);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return HPEN();
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}
