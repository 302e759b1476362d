// Rendering to devices: the drawing (or the clipboard copy) drawn onto a
// printer page, a metafile or a device-independent bitmap, in real device
// units through one scale factor, with fills chosen so that they survive
// the target:
//   - printer and bitmap targets: fills cut into horizontal bands, each
//     special fill clipped by the region of its band (devicefills.cpp);
//   - "METAFILE": fills that need no clip region (gradients masked by two
//     exclusive-or passes, pattern and textured fills as grey placeholders);
//   - "OBJHANDLER": the object handler's metafile, special fills inside the
//     private comment brackets its reader acts on.
//
// device.cpp holds RenderToDC (set-up, the object walk, text, the printer
// marks); devicefills.cpp the outline builders and the fills.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// ---------------------------------------------------------------- targets

enum DeviceTargetKind : short {
  kTargetPrinter = 0,
  kTargetMetafile = 1,     // "METAFILE"
  kTargetObjHandler = 2,   // "OBJHANDLER"
  kTargetBitmap = 3,       // "BITMAP" + the output colour mode
};

// The kind of a target name, compared over the characters shown; any
// other name is a printer's driver name.
DeviceTargetKind DeviceTargetOf(const char* target);
// The output colour mode of a "BITMAP" target name: its digits (7 becomes
// 8 with the Dither preference on); 11 for other names.
short BitmapTargetColorMode(const char* target);

// ----------------------------------------------------------- work blocks

// Each point buffer: outlines stay below this many points, with room for
// the points the closing and clipping steps add.
constexpr int kDevicePointLimit = 8192;
constexpr int kDevicePointRoom = kDevicePointLimit + 8;
constexpr int kDeviceGlyphBytes = 32768;
// A polygon set: at most this many polygons.
constexpr int kMaxPolygons = 4096;

struct DevicePointBuffers {
  POINT* polygon;   // the outline of BuildFillPolygon
  POINT* second;    // band polygons, polygon sets, strokes
  int* counts;      // the point counts of a polygon set
};

// ------------------------------------------------------------- the state

// Called before each object while a print job runs: 0 stops the walk.
typedef BOOL (*DeviceAbortProc)(HDC dc, int code);

// The device renderer's state for one RenderToDC call; the fills read it.
struct DeviceRenderState {
  HDC dc;
  DeviceTargetKind kind;
  const char* target;
  double scale;             // logical units per drawing unit
  short curveLevel;         // 4 for a rendering
  short visible[4];         // left, top, right, bottom: x min, y min, x max, y max (logical)
  HRGN pageClip;
  COLORREF brushColor, penColor;
  short penWidth;           // drawing units of the cached pen
  HBRUSH brush;
  HPEN pen;
  short layerColorOn;
  COLORREF layerColor;
  short referenceLocked;
  short lineWidth;          // drawing units, of the subpath or text line drawn
  DevicePointBuffers buffers;
  uint8_t* glyphBuffer;
};
extern DeviceRenderState DeviceRender;
// Set by the print command for the length of a job; null otherwise.
extern DeviceAbortProc DeviceAbortCallback;

// Frees the renderer's work blocks (made on first use, kept for later calls).
void FreeDeviceRenderBlocks();

// Forgets the cached pen and brush colours (a fill or effect renderer may
// have selected its own).
void InvalidateDeviceCaches();

// -------------------------------------------------------------- device.cpp

// Draws layers 1 to 250 (source 0) or the clipboard copy, list 257
// (source 1), onto dc for the target. area: left (x min), top (y max),
// right (x max), bottom (y min) in drawing units. scale: the print scale
// for printers, pixels per metre for "BITMAP...", 1.0 for metafiles.
void RenderToDC(HDC dc, double scale, short source, const char* target, const Coord area[4]);

// Crop and registration marks, the plate label and the colour bars round
// the page of width W and height H (drawing units) at scale s, inch being
// one inch in device units; as the print settings' mark flags ask.
void DrawPrinterMarks(HDC dc, short pageWidth, short pageHeight, double scale, short inch);
void DrawColorBars(HDC dc, short x, short y, short inch);

// The COLORREF of a 4-byte display form (blue, black, red, green) at an
// atom's byte offset: red, green and blue less black, floored at 0.
COLORREF DeviceDisplayColor(const uint16_t* atom, int byteOffset);

// -------------------------------------------------------- devicefills.cpp

// One polygon of all the subpaths of container's children from firstChild
// on, each further subpath joined through the first point, open ones
// closed; points offset by (dx, dy) drawing units, through the active
// envelope with warp set, scaled. Returns the index of the last point
// (0 or 1: nothing to fill); *firstIndex gets 0.
short BuildFillPolygon(HDC dc, const uint16_t* container, const uint16_t* firstChild, short dx, short dy,
                       double scale, short warp, short bitmapMode, POINT* buffer, short* firstIndex,
                       const char* target);
// Each subpath its own polygon into buffers->second with the counts in
// buffers->counts (closed again with close set); *polygons gets their
// number. Returns the point count minus one.
short BuildPolyPolygon(HDC dc, const uint16_t* container, const uint16_t* firstChild, short dx, short dy,
                       double scale, short warp, short bitmapMode, DevicePointBuffers* buffers, int* polygons,
                       short curveLevel, short close, const char* target);
// Fill one outline on the metafile kinds or on printers and bitmaps: the
// point count of the outline minus one when nothing was filled, -1 after a
// fill.
short FillPathForMetafile(HDC dc, const uint16_t* container, const uint16_t* firstChild, short dx, short dy,
                          const uint16_t* fill, DevicePointBuffers* buffers, double scale, short warp,
                          const char* target);
short FillPathBanded(HDC dc, const uint16_t* container, const uint16_t* firstChild, short dx, short dy,
                     const uint16_t* fill, DevicePointBuffers* buffers, double scale, short warp,
                     const char* target);
// The band height of banded fills: [Print] "Band" of the settings file in
// inches (default 1.0), one inch when not above 0 or above 4 inches; in
// drawing units.
int BandHeightUnits();
// A text run's font on a device at scale (pixels per drawing unit): the
// request its glyph outlines are built from (the run's font, its size,
// escapement and scaled width in drawing units) and, outside an envelope,
// the GDI font the font engine makes for it; 0 when it makes none.
struct FontRequest;
HFONT MakeRunDeviceFont(const uint16_t* run, int16_t escapement, double scale, bool envelope,
                        FontRequest* outlineRequest);
// Writes the private comment "ZMC " + tag (four letters) with the data.
void WriteMetaComment(HDC dc, const char* tag, const uint8_t* data, int bytes);

// ------------------------------------------------------ filerenditions.cpp

// The native file's renditions of the drawing (the model's thumbnail and
// object-handler metafile hooks, set by InstallFileRenditions): the
// 100 x 100 thumbnail, a packed DIB at the display's depth, drawn through
// the active drawing view as a Preview (white when there is no view); the
// object handler's metafile over area (left, top, right, bottom), only the
// selection when selectedOnly, as the bytes of a memory metafile.
HGLOBAL MakeThumbnail();
HGLOBAL MakeObjectHandlerMetafile(Coord* area, uint16_t selectedOnly);
void InstallFileRenditions();
