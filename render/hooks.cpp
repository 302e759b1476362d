#include "render/hooks.h"

namespace {

uint16_t NoUserAbort() { return 0; }
int NoErrorBox(UINT, UINT, const char*, int, UINT) { return 0; }
COLORREF UnseparatedColor(COLORREF colour) { return colour; }
void NoEnvelope(short*, short*) {}
void NoLineEnd(HDC, short, short, short, short, int32_t, double, short, short) {}
HPEN PlainPen(int style, int width, COLORREF colour) { return CreatePen(style, width, colour); }
HBRUSH PlainBrush(COLORREF colour) { return CreateSolidBrush(colour); }
short NoPlateLabel(char* buffer, short size) {
  if (size > 0) buffer[0] = 0;
  return 0;
}

void NoColorValue(const uint8_t*, uint8_t value[6]) {
  for (int i = 0; i < 6; ++i) value[i] = 0;
}
BOOL NoTextOut(HDC, int, int, const char*, int) { return FALSE; }

constexpr RenderHooks kDefaults{NoUserAbort, NoErrorBox, UnseparatedColor, NoEnvelope,
                                NoLineEnd,   PlainPen,   PlainBrush,       NoPlateLabel, NoColorValue, NoTextOut};

}  // namespace

RenderHooks RenderServices = kDefaults;

void ResetRenderHooks() { RenderServices = kDefaults; }
