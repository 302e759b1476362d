// The export results and the rendered exports of other file formats.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// (The importers are exchange/aireader.h, Illustrator and EPS, and
// exchange/metafileimport.h, metafiles.)
// The exporters: 0 when written, else 1 out of memory, 3 disk full,
// kExportReported when the exporter has shown its own message, or another
// code for a write error. (The Illustrator writer is exchange/aiwriter.h.)
constexpr uint16_t kExportOutOfMemory = 1;
constexpr uint16_t kExportDiskFull = 3;
constexpr uint16_t kExportReported = 0xFFFF;
// The Encapsulated PostScript file (exchange/renderexport.cpp): preview 0
// none, 1 a Windows metafile, 2 a TIFF picture behind a DOS EPS header.
uint16_t ExportEpsFile(const char* path, int16_t preview);
// The rendered exports (exchange/renderexport.cpp): the drawing, or its
// selected objects with selectedOnly, as a placeable metafile file, and as
// a bitmap file of the type (a RasterFileType) with the bitmap options.
uint16_t ExportMetafileFile(const char* path, int16_t selectedOnly);
uint16_t ExportBitmapFile(const char* path, int16_t type, int16_t selectedOnly);
// The Bitmap Options dialog (the TIFF flag for TIFF files); IDOK or IDCANCEL.
int RunBitmapOptionsDialog(UINT templateId, BOOL tiff);
