#include "render/hooks.h"

#include "render/palette.h"

namespace {

COLORREF UnseparatedColor(COLORREF colour) { return colour; }
void NoEnvelope(short*, short*) {}
void NoLineEnd(HDC, short, short, short, short, int32_t, double, short, short) {}
short NoPlateLabel(char* buffer, short size) {
  if (size > 0) buffer[0] = 0;
  return 0;
}

BOOL NoTextOut(HDC, int, int, const char*, int) { return FALSE; }

int16_t NoWarp(uint16_t, const uint16_t*) { return 0; }
void NoBitmap(const uint16_t*, HDC, double, short) {}
void NoReference() {}
void RebuildLogicalPalette() { InitLogicalPalette(); }
uint16_t NearestAppPaletteIndex(COLORREF colour) {
  return FindNearestPaletteEntry(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
BOOL AlwaysShown(HWND) { return TRUE; }
// The screen of the headless display.
int StandardMetric(int index) { return index == kMetricScreenHeight ? 768 : 1024; }
// The standard button shadow grey.
COLORREF StandardSystemColor(int) { return RGB(128, 128, 128); }

constexpr RenderHooks kDefaults{UnseparatedColor,      NoEnvelope,           NoLineEnd,
                                CreatePalettePen,      CreatePaletteBrush,   NoPlateLabel,
                                NoTextOut,             NoWarp,               NoBitmap,
                                NoReference,           SelectRealizePalette, RestoreOldPalette,
                                RebuildLogicalPalette, PaletteEntriesInUse,  SetMaxFillSteps,
                                ColorsMatchAtStep,     NearestAppPaletteIndex, AlwaysShown,
                                StandardMetric,        StandardSystemColor};

}  // namespace

RenderHooks RenderServices = kDefaults;

void ResetRenderHooks() { RenderServices = kDefaults; }
