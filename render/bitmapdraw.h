// What the bitmap drawer's files share: the DIB as it is drawn (a checked
// copy of its header with a full colour table) and the visible part of an
// image on the screen.
#pragma once

#include <win16/win16.h>

#include <cstdint>

constexpr int kDibHeaderBytes = 40;
constexpr int kDibTableEntries = 256;

struct DrawableDib {
  BITMAPINFOHEADER header;  // 40-byte header, uncompressed, bottom-up
  int32_t rowBytes;
  uint8_t info[kDibHeaderBytes + 4 * kDibTableEntries];  // header and colour table as drawn
};

// The source rectangle (x from the left, y from the bottom row) and where
// it lands in logical units.
struct VisiblePart {
  int32_t sourceX, sourceY, sourceWidth, sourceHeight;
  int32_t x, y, width, height;
};

// Bytes of one DIB row: whole 32-bit words.
int32_t DibRowBytes(int32_t width, int bitsPerPixel);
// Checks a DIB's header and rows blocks against each other (an information
// header, 1, 4, 8 or 24 bits, uncompressed, rows wholly inside the bits
// block) and fills the drawn copy; false when the DIB cannot be drawn.
bool ReadDrawableDib(HGLOBAL header, HGLOBAL bits, const uint8_t* headerBytes, DrawableDib* out);
const BITMAPINFO* DrawableInfo(const DrawableDib& dib);

// Draws the visible part of a DIB on a palette display (colour modes 7, 8
// and 10) from the render cache, dithering it when the cache has no valid
// copy; the copy is known by the image's bits handle and the part. Counts
// as drawn (1).
int DrawCachedBitmap(HDC dc, const DrawableDib& dib, HGLOBAL bitsHandle, const uint8_t* bits,
                     const VisiblePart& part, short mode, DWORD rop);
