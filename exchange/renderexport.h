// Rendered exports: the drawing drawn by the device renderer (RenderToDC)
// into a packed DIB at a chosen resolution and colour type, or into a
// placeable metafile file; the bitmap export File Export runs; and the
// Bitmap Options and Encapsulated PostScript dialogs that set the options.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// The export options, kept while the program runs; -1 is "not chosen yet"
// (the defaults: colour type 7, 75 dots per inch).
struct BitmapExportOptions {
  int16_t colourType = -1;   // a RasterColourType (exchange/rasterwrite.h)
  int16_t resolution = -1;   // dots per inch, above 0
  int16_t antiAliased = 0;   // 24-bit colour only: rendered at twice the resolution, then halved
  int16_t compression = 123; // TIFF: 123 none, 126 LZW, 124 PackBits
  int16_t byteOrder = 0;     // TIFF: 0 Intel, 1 Motorola
};
extern BitmapExportOptions ExportOptions;
constexpr int16_t kDefaultExportColourType = 7;
constexpr int16_t kDefaultExportResolution = 75;

// CreateDib's colour types past the export ones: the red, green and blue
// planes of a 24-bit export, and the 256-entry colour cube.
constexpr int16_t kDibRedPlane = 3;
constexpr int16_t kDibGreenPlane = 4;
constexpr int16_t kDibBluePlane = 5;
constexpr int16_t kDibColourCube = 8;

// A zero-filled packed DIB (40-byte header, 2^bits colour entries, the rows)
// of the colour type's depth and colour table; the table also becomes the
// DIB palette RenderToDib selects. 0 when it cannot be allocated.
HGLOBAL CreateDib(int width, int height, int16_t colourType, int32_t pixelsPerMetre);
// The entries of the table CreateDib made last (the DIB palette).
int DibPaletteEntries(PALETTEENTRY* entries, int most);

// The drawing (or the objects inside box, grown by their strokes; box in
// the Box order) rendered into a packed DIB: dpi below 0 is 75, a type
// below 0 is 7, and 7 is the colour cube (8) unless the display has exactly
// 256 colours. Without a box the area is the drawing's bounds (the selected
// objects' with selectedOnly). 0 after an "Out of memory." message.
// What a rendition draws: the drawing's layers, or the clipboard's copy of
// the drawing put on the clipboard (the clipboard list).
constexpr int16_t kRenderDrawing = 0;
constexpr int16_t kRenderClipboardCopy = 1;
HGLOBAL RenderToDib(int16_t dotsPerInch, int16_t colourType, const Box* box = nullptr, int16_t selectedOnly = 0,
                    int16_t source = kRenderDrawing);

// The metafile renditions: kind 1 puts the clipboard's copy of the drawing
// on the open clipboard as CF_METAFILEPICT, drawn inside its extents; kind 2
// writes a placeable metafile file at path (the drawing, or its selection
// with selectedOnly); kind 3 returns a CF_METAFILEPICT block of the drawing
// through picture. 0 when done, else 1 after its message.
constexpr int16_t kMetafileClipboard = 1;
constexpr int16_t kMetafileFile = 2;
constexpr int16_t kMetafilePicture = 3;
uint16_t RenderToMetafile(int16_t kind, const char* path, HGLOBAL* picture, int16_t selectedOnly = 0);

// The placeable header's facts: its key, size and units per inch.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kPlaceableHeaderBytes = 22;
constexpr int kPlaceableUnitsPerInch = 1152;

// The dialog procedures of "Bitmap Options" (2009; the parameter is
// non-zero for a file type with compression options, TIFF) and of
// "Encapsulated PostScript" (2010; the parameter points at the preview
// choice it shows and sets).
BOOL BITOPTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL EPSOPTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int RunEpsOptionsDialog(HWND owner, int16_t* preview);
