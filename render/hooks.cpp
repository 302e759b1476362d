#include "render/hooks.h"

#include "render/bitmapobjects.h"
#include "render/palette.h"
#include "render/strokes.h"

namespace {

COLORREF UnseparatedColor(COLORREF colour) { return colour; }
void NoEnvelope(short*, short*) {}
short NoPlateLabel(char* buffer, short size) {
  if (size > 0) buffer[0] = 0;
  return 0;
}

int16_t NoWarp(uint16_t, const uint16_t*) { return 0; }
void DrawBitmapImage(const uint16_t* atom, HDC dc, double scale, short mode) { DrawBitmapObject(atom, dc, scale, mode); }
int16_t NoReferenceLock(const uint16_t*) { return 0; }
int32_t NoReferenceColor(short, short) { return -1; }
void NoReference() {}
void RebuildLogicalPalette() { InitLogicalPalette(); }
uint16_t NearestAppPaletteIndex(COLORREF colour) {
  return FindNearestPaletteEntry(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
int SystemMetric(int index) { return GetSystemMetrics(index); }
COLORREF SystemColor(int index) { return COLORREF(GetSysColor(index)); }
uint32_t UnseparatedDisplay(uint8_t, uint32_t display) { return display; }

constexpr RenderHooks kDefaults{UnseparatedColor,      NoEnvelope,             DrawLineEnd,
                                CreatePalettePen,      CreatePaletteBrush,     NoPlateLabel,
                                NoWarp,                DrawBitmapImage,               NoReferenceLock,
                                NoReferenceColor,      NoReference,            SelectRealizePalette,
                                RestoreOldPalette,     RebuildLogicalPalette,  PaletteEntriesInUse,
                                SetMaxFillSteps,       ColorsMatchAtStep,      NearestAppPaletteIndex,
                                SystemMetric,          SystemColor,
                                UnseparatedDisplay};

}  // namespace

RenderHooks RenderServices = kDefaults;

void ResetRenderHooks() { RenderServices = kDefaults; }
