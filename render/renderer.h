// The screen renderer: drawing the drawing, or a given array of object
// records, into a view.
//
// - redraw.cpp: the entries that draw several views at once (RenderAllViews
//   and its family), the per-view set-up (the integer ViewMapping of
//   render/viewmapping.h, the flattening routines, the curve-level table).
// - pageframe.cpp: the view's background: desk, pasteboard, page with its
//   shadow, slide frame, margins and the dot grid.
// - renderer.cpp: RenderView, the one entry through which views repaint and
//   feedback is drawn; it owns RenderState (render/renderstate.h) for the
//   duration of a call: the DC, the mapping, the point buffers, the pen,
//   brush and font caches, the clip regions and the colour mode.
// - outline.cpp: path objects in outline style, the exclusive-or point,
//   handle and selection marks, bitmap frames and crosses.
// - preview.cpp: path objects in Preview style, their fills in tiles and
//   the envelope grid.
// - textdraw.cpp: text objects as device text, glyph outlines or greeked
//   boxes, and the marks of selected text lines.
//
// RenderView is not re-entrant: its state is module state.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"
#include "base/viewtable.h"
#include "model/viewservices.h"
#include "render/renderstate.h"
#include "render/viewmapping.h"

// ------------------------------------------------------------- requests

// RenderRequest and the RenderView modes: model/viewservices.h.

// Object flags the renderer reads.
constexpr uint8_t kObjectShown = 0x80;
constexpr uint8_t kObjectOpen = 0x10;
constexpr uint8_t kObjectSelected = 0x20;

// ------------------------------------------------------ renderer.cpp

// Draws as the mode says. Returns 0; nothing is drawn for a view whose
// window is iconic or hidden (ViewWindows.windowShown).
uint16_t RenderView(short mode, RenderRequest* request);
// RenderView with the view drawn as one of the given kind instead of its
// own (a Preview view drawn as an Outline one).
uint16_t RenderViewOfKind(short mode, RenderRequest* request, short viewKind);
// RenderView through the given record instead of the slot's own: its
// window, drawing area and kind (a rendition's own copy of a view; the
// slot's record is left as it is).
uint16_t RenderViewThrough(short mode, RenderRequest* request, const ViewSlot& view);
// The layer colour of a layer's descriptor as a COLORREF.
COLORREF LayerDisplayColor(short layer);
// In colour modes 7 and 8 the palette-index colour of the nearest palette
// entry; otherwise the colour unchanged.
COLORREF TextColorForMode(short colorMode, COLORREF colour);

// The point block (two buffers of 4096 device points, each with room for
// the points a closing or clipping step adds) and the glyph block: made
// at start-up, locked only inside a redraw. RenderView makes them when the
// start-up has not. 1 when memory fails, else 0.
extern HGLOBAL PointBlock;
extern HGLOBAL GlyphBlock;
constexpr int kPointBufferRoom = kPointBufferPoints + 4;
constexpr DWORD kGlyphBlockBytes = 4096;
uint16_t AllocRenderBlocks();
void FreeRenderBlocks();

// --------------------------------------------------------- redraw.cpp

// RenderView for every used view slot; see the modes for which slots.
void RenderAllViews(short mode, RenderRequest* request);
// RenderView for the request's slot, a Preview view drawn as an Outline one.
void RenderViewAsOutline(short mode, RenderRequest* request);
// As RenderAllViews over slots 0 to 5 only, Preview views drawn as Outline.
void RenderViewsAsOutline(short mode, RenderRequest* request);
// Invalidates (with erase) every used view but the active one.
void InvalidateOtherViews();
// Sets CurrentViewMapping for the slot's zoom and origin.
void SetupViewTransform(short viewSlot);
// The curve-level increment of a view: its largest subdivision level.
short ViewCurveLevel(short viewSlot);

// ------------------------------------------------------ pageframe.cpp

// Desk, pasteboard, page, shadow, slide frame, margins and grid of a drawing
// view; hdc 0 draws into the view window's own DC.
void DrawPageArea(short viewSlot, HDC hdc);
void DrawPasteboard(HDC hdc, short viewSlot, short pageHeight, short pageWidth);
void GridSubdivision(double stepsPerUnit, double step, short viewSlot, short* count, short* divs,
                     short* sub);
short GridStepMultiple(double step, short minPixels, short viewSlot);
short RoundUpToInt(double v);
void FloorDivMod(short a, short b, short* q, short* r);

// -------------------------------------------------------- outline.cpp

// One path object in outline style (mode: the RenderMode; 2 and 5 skip the
// culling, 5 draws marks only).
void DrawPathOutline(const uint16_t* object, short mode);
// The selection mark of a point at device (x, y): a filled square of side
// 2 (hs / 2) + 1, in exclusive-or.
void DrawSelectionMark(HDC dc, int x, int y);

// -------------------------------------------------------- preview.cpp

// One path object in Preview style: each subpath filled, then stroked.
// Returns the result of the last fill (nonzero stops the renderer's walk:
// the user stopped a fill).
uint16_t DrawPathPreview(const uint16_t* object, short viewSlot);
// Fills the children of container from firstChild on as one even-odd
// polygon (subpaths bridged to its first point, open ones closed), each
// point offset by (offsetX, offsetY) and, with envelopeFlag, mapped through
// the active envelope. The fill atom's kind decides how (none or the layer
// colour override: a solid polygon in the brush the caller selected); object
// is what the special fills are given. Bitmap children are painted, or
// locked as the colour reference when the container has SF_COLOR_REFERENCE.
// Returns 1 when the user stopped the fill, else the last special fill's
// result. The pen and brush colours found are selected again at the end.
uint16_t FillPathOnScreen(const uint16_t* container, const uint16_t* object, const uint16_t* firstChild,
                          const uint16_t* fill, short offsetX, short offsetY, short viewSlot, short envelopeFlag);
// The dotted outline of the envelopes of an object open for point editing;
// nothing for other objects.
void DrawEnvelopeGrid(HDC dc, const uint16_t* object, short viewSlot);

// ------------------------------------------------------- textdraw.cpp

// Text objects: in outline style (mode: the RenderMode; 2 and 5 skip the
// culling, 5 draws marks only; in the second pass of a Preview view only
// the marks and greeked boxes are left out) and in the first pass of a
// Preview view (nonzero: a glyph fill stopped by the user). Characters are
// device text in a font made for the run, glyph outlines from the font
// engine, or grey boxes below kGreekBelowPixels.
void DrawTextOutline(const uint16_t* object, short mode);
uint16_t DrawTextPreview(const uint16_t* object, short viewSlot);
// The exclusive-or marks of one selected text line: squares at the four
// corners and its outline p1, p2, p4, p3, p1.
void DrawTextLineMarks(HDC dc, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4);
// Characters whose run size maps to fewer pixels are drawn as grey boxes.
constexpr int kGreekBelowPixels = 7;

// Draws the circle of CircleBezierPoints into hdc in the active view's mapping, clipped to the
// view's drawing area, each quarter one Polyline; 0 without drawing when the
// two points coincide, else 1.
short DrawCircle(HDC hdc, short cx, short cy, short px, short py);

// Makes the renderer's redraws and view mapping the model's view services.
void InstallViewServices();
