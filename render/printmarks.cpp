// The shapes the device renderer places round a printed page: the
// registration target, the plate label and the grey wedge.
#include "render/hooks.h"
#include "render/strokes.h"

// Draws three page marks with GDI calls; the target and the wedge are scaled by integer division
// of the size given, and the label's text comes from a render service.
void DrawRegistrationMark(HDC hdc, short x, short y, short size) {
  int c = size / 8, h = c / 2, b = size / 6;
  Ellipse(hdc, x - c, y + c, x + c + 1, y - c - 1);
  Ellipse(hdc, x - h, y + h, x + h + 1, y - h - 1);
  MoveTo(hdc, x - b, y + 1);
  LineTo(hdc, x + b + 1, y + 1);
  MoveTo(hdc, x, y - b);
  LineTo(hdc, x, y + b + 1);
}

void DrawPlateLabel(HDC hdc, short x, short y) {
  char text[90];
  short length = RenderServices.plateLabelText(text, short(sizeof text));
  // The count is held to 0 to 90, the buffer's size, before TextOut reads that many characters.
  if (length < 0) length = 0;
  if (length > short(sizeof text)) length = short(sizeof text);
  TextOut(hdc, x, y, text, length);
}

void DrawGreyWedge(HDC hdc, short x, short y, short size) {
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  int d = size / 4;
  int left = x - 5 * d;
  int top = y + d / 2;
  HBRUSH made{};
  for (int g = 0; g < 250; g += 25) {
    HBRUSH brush = CreateSolidBrush(RGB(g, g, g));
    // The new brush is selected before the last one is deleted, since GDI cannot delete a brush in
    // use. If creation fails, the box takes the previous grey.
    if (brush) {
      SelectObject(hdc, brush);
      if (made) DeleteObject(made);
      made = brush;
    }
    Rectangle(hdc, left, top, left + d + 1, top - d - 1);
    left += d;
  }
  SelectObject(hdc, oldBrush);
  SelectObject(hdc, oldPen);
  if (made) DeleteObject(made);
}
