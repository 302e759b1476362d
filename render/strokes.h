// Strokes of one subpath or glyph outline: thin lines as GDI polylines, wide
// or dashed lines as filled polygons with their own caps, joins and dash
// pattern, and the line-end decorations of open subpaths. One algorithm, two
// twins: StrokePathOnScreen draws into a view through the view's integer
// mapping and the renderer's pen and brush caches; StrokePathAtoms draws into
// a printer, bitmap or metafile DC at a floating scale. A negative width only
// flattens the subpath into the caller's point buffer.
//
// Also here: the line style set-up for imported pictures (standard line
// types, imported line-end markers, the line and edge attribute bundles) and
// the mark shapes placed round printed pages.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// Point buffers the stroke routines fill: the screen's second point buffer
// and the device renderer's buffer.
constexpr int kScreenStrokePoints = 4096;
constexpr int kDeviceStrokePoints = 8192;

// The argument block of both stroke routines.
struct StrokeRequest {
  HDC hdc;
  const uint16_t* container;   // SubpathAtom or glyph container; its length ends the children
  POINT* points;               // device point buffer (kScreenStrokePoints or kDeviceStrokePoints)
  const uint16_t* firstChild;  // the first child to walk
  COLORREF colour;
  int16_t width;               // drawing units; negative = flatten only
  const uint16_t* line;        // LineStyleAtom or LineEffectAtom: dash, capJoin, startEnd, endEnd
  int16_t offsetX;             // added to every coordinate
  int16_t offsetY;
  double scale;                // device units per drawing unit (StrokePathAtoms only)
  uint16_t envelopeFlag;       // nonzero: every point goes through the active envelope
};

// Strokes into the view being rendered (uses and restores the renderer's
// caches). In flatten-only mode returns the index of the last point written
// (-1 for none), subpaths separated by the point (-1, -1).
short StrokePathOnScreen(HDC hdc, const uint16_t* container, POINT* points, const uint16_t* firstChild,
                         COLORREF colour, int16_t width, const uint16_t* line, int16_t offsetX,
                         int16_t offsetY, uint16_t envelopeFlag);
// The device twin; a null line returns 0 at once. Deletes every GDI object it
// made before it returns.
short StrokePathAtoms(const StrokeRequest* request);

// The device renderer's state that the device twin reads: the layer colour
// (replacing the stroke colour while on) and its cached brush, selected
// again at the end of a stroke when it has one.
struct DeviceStrokeState {
  short layerColorOn;
  COLORREF layerColor;
  HBRUSH cachedBrush;
};
extern DeviceStrokeState DeviceStroke;

// ------------------------------------------------------ import line styles

// Imported pictures set the line fields of the current attribute state
// (CurrentAttributes) from their line and edge bundles.

// The import device's attribute state: the bundle tables and selectors of
// its line and edge attribute blocks, the import scale and colour table.
struct ImportBundleEntry {
  int16_t lineType;
  int16_t width;
  int16_t colorIndex;
};
struct ImportLineBlock {
  const ImportBundleEntry* bundles;
  int16_t bundleCount;
  int16_t typeSelector, widthSelector, colorSelector;
  int16_t capCode, joinCode, startMarker, endMarker;
};
struct ImportEdgeBlock {
  const ImportBundleEntry* bundles;
  int16_t bundleCount;
  int16_t visible, joinCode;
  int16_t typeSelector, widthSelector, colorSelector;
};
struct ImportAttributeState {
  double scale;               // drawing units per imported unit
  const uint8_t* colorTable;  // 4 bytes per colour index: red, green, blue, unused
  int16_t colorCount;
};

// Writes the dash bytes of a standard line type, then a terminating 0.
void SetDashFromLineType(short lineType);
// The LineEndStyle code for an imported line-end marker kind.
uint8_t MarkerToLineEnd(short markerKind);
void ApplyImportLineBundle(const ImportLineBlock* block, const ImportAttributeState* state);
void ApplyImportEdgeBundle(const ImportEdgeBlock* block, const ImportAttributeState* state);

// ------------------------------------------------------- printed marks

// In the device's logical coordinates, with the pen and brush the caller
// selected (the wedge selects its own).
void DrawRegistrationMark(HDC hdc, short x, short y, short size);
void DrawPlateLabel(HDC hdc, short x, short y);
void DrawGreyWedge(HDC hdc, short x, short y, short size);
