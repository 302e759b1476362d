/*
 * Builds the renderer's table of default routines and puts it back on request. Routines whose
 * signatures fit are entered directly; small adapters reshape the arguments of the others. The
 * envelope adapters look up EnvelopeServices at each call, so the effects can install their
 * dispatcher after this table is set.
 */
#include "render/hooks.h"

#include "effects/pixelview.h"
#include "model/envelopeservices.h"
#include "render/bitmapobjects.h"
#include "render/outputpalette.h"
#include "render/separation.h"
#include "render/strokes.h"

namespace {

// The envelope mapping is the effects' dispatcher, reached through the
// model's table that the effects install.
void EnvelopePoint(short* x, short* y) {
  // The command rewrites the pair in place, so both words are copied back to the caller
  // afterwards.
  int16_t xy[2] = {*x, *y};
  WarpRequest rq{1, xy, {}};
  EnvelopeServices.warpCommand(WC_MAP_POINTS, &rq);
  *x = xy[0];
  *y = xy[1];
}

int16_t EnvelopeWarp(uint16_t code, const uint16_t* envelope) {
  // Building, activating and popping grids only read the envelope.
  WarpRequest rq{0, const_cast<uint16_t*>(envelope), {}};
  return EnvelopeServices.warpCommand(code, &rq);
}
void DrawBitmapImage(const uint16_t* atom, HDC dc, double scale, short mode) { DrawBitmapObject(atom, dc, scale, mode); }
void RebuildLogicalPalette() { InitLogicalPalette(); }
uint16_t NearestAppPaletteIndex(COLORREF colour) {
  return FindNearestPaletteEntry(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
int SystemMetric(int index) { return GetSystemMetrics(index); }
COLORREF SystemColor(int index) { return COLORREF(GetSysColor(index)); }

// Entries are matched by position and must follow the field order of RenderHooks. Neighbours of
// one signature, such as SelectRealizePalette and RestoreOldPalette, could be swapped without a
// compile error.
constexpr RenderHooks kDefaults{SeparateRgbColor,      EnvelopePoint,             DrawLineEnd,
                                CreatePalettePen,      CreatePaletteBrush,     PlateLabelText,
                                EnvelopeWarp,          DrawBitmapImage,        LockReferenceBitmap,
                                GetBitmapColorAt,      UnlockReferenceBitmap,            SelectRealizePalette,
                                RestoreOldPalette,     RebuildLogicalPalette,  PaletteEntriesInUse,
                                SetMaxFillSteps,       ColorsMatchAtStep,      NearestAppPaletteIndex,
                                SystemMetric,          SystemColor,
                                SeparateDisplayColor};

}  // namespace

// Copied from a constant, so the pointers are set before any start-up code runs.
RenderHooks RenderServices = kDefaults;

void ResetRenderHooks() { RenderServices = kDefaults; }
