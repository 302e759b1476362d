// The raster file reader that bitmap objects are loaded through: Windows and
// OS/2 bitmaps, PCX and its multi-page DCX wrapper, MacPaint with or without
// a MacBinary header, TIFF and GIF, recognised by their contents, never by
// the file's name.
#pragma once

#include <win16/win16.h>

#include <cstdint>

enum RasterReadResult : uint16_t {
  RR_OK = 0,
  RR_NO_MEMORY = 1,       // or the "HUFFMAN" resource is missing
  RR_READ_ERROR = 2,      // the file is empty or cannot be read
  RR_NOT_RECOGNISED = 3,  // not a format the reader knows
  RR_TOO_LARGE = 4,       // sides over 32767, or rows beyond the largest block
  RR_UNSUPPORTED = 5,     // bits, planes, colours, photometric or predictor
  RR_COMPRESSION = 6,     // a compression the reader does not decode
};

// Reads the image of an open file (from its start; the file stays open) into
// a DIB: a header block (a 40-byte BITMAPINFOHEADER and the colour table) and
// a block of rows, both moveable and the caller's. `instance` is the module
// whose resources hold "HUFFMAN". Damaged image data does not fail the read:
// what was decoded stays and the rest of the rows are zero. On failure no
// block is returned.
uint16_t ReadRasterFile(HINSTANCE instance, HFILE file, HGLOBAL* header, HGLOBAL* bits);
