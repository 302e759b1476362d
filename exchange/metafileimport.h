// The metafile import: a placeable or standard Windows metafile file chosen
// in File > Import, or a CF_METAFILEPICT picture pasted from the clipboard,
// becomes drawing objects. GDI plays the metafile record by record into
// METAENUMFUNC, which keeps its own copy of the GDI state that matters
// (mapping, pens, brushes, fonts, text alignment, colours, current position,
// raster operation), maps every coordinate to drawing units and hands the
// shapes to the shape converters (exchange/metafilepaths.h), texts and
// bitmaps to the import object sink (exchange/importsink.h). Bands drawn
// twice in exclusive-or mode around a black mask, the way some programs draw
// gradient fills, become one object with a linear or radial gradient.
//
// The whole import is one undo step and one group; the drawing attributes
// are saved before it and put back after it.
//
// Metafiles come from outside: every count, index and length in a record is
// checked against the record, objects beyond the metafile's own table are
// refused, and records that cannot be converted within their bytes (a zero
// scale denominator, a DIB with a short colour table or compressed bits)
// are skipped.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "base/coord.h"

// Imports a clipboard picture (a global block holding a METAFILEPICT, which
// stays the caller's) centred in the current view, or with a null picture
// the metafile file at path. 0 when the metafile was converted (also when
// single records failed), 1 when it could not be read or Windows refused a
// resource (a message said so), or the file status of a failed copy into
// the temporary file.
uint16_t ImportMetafile(HGLOBAL picture, const char* path);

// The enumeration callback: converts one record. Always 1.
int METAENUMFUNC(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, void* data);

// 1 when the file opens, holds at least a metafile header and that header is
// sound (type 1 or 2, header of 9 words for version 3, a size that holds the
// header and the largest record, 1 to 32767 objects), else 0.
uint16_t IsValidMetafileHeader(const char* path);

// Copies the source from its position to its end into the destination in
// pieces of 1024 bytes: 0, FS_WRITE_ERROR when a write fails, FS_DISK_FULL
// when one is short. A failed read ends the copy.
uint16_t CopyFileData(HFILE destination, HFILE source);

// The origin (top-left corner) that centres a picture of the size in the
// visible drawing area of the view; the page's centre for no view.
CoordPoint CentreInView(int16_t view, Coord width, Coord height);
