#include "render/hooks.h"

#include "render/bitmapobjects.h"
#include "render/outputpalette.h"
#include "render/separation.h"
#include "render/strokes.h"

namespace {

void NoEnvelope(short*, short*) {}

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

constexpr RenderHooks kDefaults{SeparateRgbColor,      NoEnvelope,             DrawLineEnd,
                                CreatePalettePen,      CreatePaletteBrush,     PlateLabelText,
                                NoWarp,                DrawBitmapImage,        NoReferenceLock,
                                NoReferenceColor,      NoReference,            SelectRealizePalette,
                                RestoreOldPalette,     RebuildLogicalPalette,  PaletteEntriesInUse,
                                SetMaxFillSteps,       ColorsMatchAtStep,      NearestAppPaletteIndex,
                                SystemMetric,          SystemColor,
                                SeparateDisplayColor};

}  // namespace

RenderHooks RenderServices = kDefaults;

void ResetRenderHooks() { RenderServices = kDefaults; }
