// DrawFocusRect. Captions, message boxes and DrawText draw their text with
// the GDI's text output (platform/gdi/text.cpp).
#include "user/user_internal.h"

void DrawFocusRect(HDC dc, const RECT* r) {
  if (!r) return;
  // A dotted frame drawn by XOR, so that a second call removes it.
  int rop = SetROP2(dc, R2_NOT);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r->left, r->top, r->right, r->bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SetROP2(dc, rop);
}
