// The raster writers: rendered DIBs (a 40-byte BITMAPINFOHEADER, its colour
// table, then the rows bottom-up, each padded to 4 bytes, in one block) into
// 24-bit BMP, TIFF, PCX and GIF files.
#pragma once

#include <win16/win16.h>

#include <cstdint>

#include "exchange/rasteroutput.h"

enum RasterFileType : int16_t {
  RF_BMP = 3,  // 24-bit only, from three planes
  RF_TIFF = 4,
  RF_PCX = 5,
  RF_GIF = 6,
};

// The export colour types and the DIBs they come in.
enum RasterColourType : int16_t {
  RT_MONOCHROME = 0,    // 1 bit
  RT_GREYS16 = 1,       // 4 bits
  RT_GREYS256 = 2,      // 8 bits
  RT_COLOURS16_DITHERED = 6,  // 4 bits
  RT_COLOURS256 = 7,    // 8 bits
  RT_COLOURS16 = 10,    // 4 bits
  RT_TRUE_COLOUR = 11,  // three 8-bit planes: red, green, blue
};

// TIFF compression codes.
constexpr int16_t kTiffNoCompression = 123;
constexpr int16_t kTiffPackBits = 124;
constexpr int16_t kTiffLzw = 126;
// TIFF byte orders.
constexpr int16_t kTiffIntel = 0;
constexpr int16_t kTiffMotorola = 1;

// Writes the DIBs as a file of the type (RasterFileType) in the colour type;
// compression and byte order count for TIFF only; dib2 and dib3 are the green
// and blue planes of the true-colour type and of BMP, else none. The file is
// made beside `path` and takes its place only when it is whole, so a failure
// leaves neither a partial file nor a changed one. Returns a
// RasterWriteResult.
uint16_t WriteRasterFile(int16_t fileType, const char* path, int16_t colourType, int16_t dotsPerInch,
                         int16_t compression, int16_t byteOrder, HGLOBAL dib1, HGLOBAL dib2, HGLOBAL dib3);

// The same 8-bit DIB at half its width and height, each pixel the mean of
// four (an odd last column or row is dropped): the block reallocated, or the
// old one when it could not shrink; 0 when it cannot be locked.
HGLOBAL HalveDibResolution(HGLOBAL dib);
