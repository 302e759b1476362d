// The raster file reader that bitmap objects are loaded through.
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Reads the image of an open file (from its start; the file stays open) into
// a DIB: a header block (a 40-byte BITMAPINFOHEADER and the colour table)
// and a block of rows, both moveable and the caller's. 0 on success, else 1
// out of memory, 2 read error, 3 not a format it reads, 4 too large, 5 an
// unsupported variant, 6 an unsupported compression; then no block is
// returned.
uint16_t ReadTiffFile(HINSTANCE instance, HFILE file, HGLOBAL* header, HGLOBAL* bits);
