#include "render/hooks.h"

namespace {

COLORREF UnseparatedColor(COLORREF colour) { return colour; }
void NoEnvelope(short*, short*) {}
void NoLineEnd(HDC, short, short, short, short, int32_t, double, short, short) {}
HPEN PlainPen(int style, int width, COLORREF colour) { return CreatePen(style, width, colour); }
HBRUSH PlainBrush(COLORREF colour) { return CreateSolidBrush(colour); }
short NoPlateLabel(char* buffer, short size) {
  if (size > 0) buffer[0] = 0;
  return 0;
}

BOOL NoTextOut(HDC, int, int, const char*, int) { return FALSE; }

constexpr RenderHooks kDefaults{UnseparatedColor, NoEnvelope, NoLineEnd, PlainPen, PlainBrush, NoPlateLabel, NoTextOut};

}  // namespace

RenderHooks RenderServices = kDefaults;

void ResetRenderHooks() { RenderServices = kDefaults; }
