// Import and export of other file formats. Until the readers and writers
// are built these are stand-ins (base/standins.h) that read or write nothing
// and fail.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// The importers: 0 when the file was read into the drawing; the stand-ins
// read nothing and fail (1).
uint16_t ImportIllustratorFile(const char* path);
uint16_t ImportMetafile(const char* path);
// The exporters: 0 when written, else 1 out of memory, 3 disk full or
// another error; the stand-ins write nothing and report a write error. (The
// Illustrator writer is exchange/aiwriter.h.)
uint16_t ExportEpsFile(const char* path, int16_t preview);
uint16_t ExportMetafileFile(const char* path);
uint16_t ExportBitmapFile(const char* path, int16_t type);
// The bitmap export options (the TIFF flag for TIFF files); IDOK or IDCANCEL.
int RunBitmapOptionsDialog(UINT templateId, BOOL tiff);
