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

int16_t NoWarp(uint16_t, const uint16_t*) { return 0; }
void NoBitmap(const uint16_t*, HDC, double, short) {}
void NoReference() {}
void NoPalette(HDC) {}
void NoPaletteRebuild() {}
int NoPaletteEntries() { return 0; }
void NoFillSteps(short) {}
BOOL SameColour(COLORREF a, COLORREF b) { return a == b; }
uint16_t FirstEntry(COLORREF) { return 0; }
BOOL AlwaysShown(HWND) { return TRUE; }
// The screen of the headless display.
int StandardMetric(int index) { return index == kMetricScreenHeight ? 768 : 1024; }
// The standard button shadow grey.
COLORREF StandardSystemColor(int) { return RGB(128, 128, 128); }

constexpr RenderHooks kDefaults{UnseparatedColor, NoEnvelope,       NoLineEnd,      PlainPen,
                                PlainBrush,       NoPlateLabel,     NoTextOut,      NoWarp,
                                NoBitmap,         NoReference,      NoPalette,      NoPalette,
                                NoPaletteRebuild, NoPaletteEntries, NoFillSteps,    SameColour,
                                FirstEntry,       AlwaysShown,      StandardMetric, StandardSystemColor};

}  // namespace

RenderHooks RenderServices = kDefaults;

void ResetRenderHooks() { RenderServices = kDefaults; }
